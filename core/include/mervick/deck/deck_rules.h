#pragma once
// Rules a build may follow beside its limits and filters: a cap on the copies
// of any one card, and a deck to start from ("finish the deck I started").
// With neither, every count and draw is what it is without rules.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/selection/selection.h>
#include <mervick/text/errors.h>

namespace mervick {

/// The copy cap's bounds: at most K copies of one card, K in 1..99.
inline constexpr std::int32_t kLowestCopyCap = 1;
inline constexpr std::int32_t kHighestCopyCap = 99;

/// One card line of a deck to start from, as its file gives it.
struct StartLine final {
    std::int64_t line = 0;  ///< 1-based line number in the file
    std::int32_t count = 0;
    std::string name;
    /// A copy kept from a deck built before (PlaceStartCards), not a line of
    /// the file: `line` is then its place among the kept lines, from 1.
    bool kept = false;
    friend bool operator==(const StartLine&, const StartLine&) = default;
};

/// A deck list to start from: its lines of a count above 0, in file order,
/// names as the file spells them (no card data lookup is needed: the
/// Selection already says which type each of its cards is).
struct StartDeck final {
    std::filesystem::path file;  ///< as the player gave it; messages and commands name it
    std::vector<StartLine> lines;
    friend bool operator==(const StartDeck&, const StartDeck&) = default;
};

/// Reads a deck to start from, by the deck list format and OpenDeckListFile's
/// rules. A line of count 0 is left out; a negative count is refused. Every
/// failure is a DeckFileError naming the file, its cause the line when there
/// is one ("line 3: count -2 of 'Drone': a deck to start from needs counts
/// above 0").
StartDeck ReadStartDeck(const std::filesystem::path& path);

/// The rules of a build. The defaults (no cap, no start deck) change nothing.
struct DeckRules final {
    std::optional<std::int32_t> maxCopies{};  ///< kLowestCopyCap..kHighestCopyCap; none: no cap
    std::optional<StartDeck> startFrom{};     ///< none: every deck starts empty
    bool IsDefault() const { return !maxCopies && !startFrom; }
    friend bool operator==(const DeckRules&, const DeckRules&) = default;
};

/// "0 is outside 1..99" style check of a cap; no problem when it is within
/// the bounds.
Problem CheckCopyCap(std::int32_t maxCopies);

/// A deck to start from placed against a Selection: what each deck of a
/// build takes before it draws.
struct StartCards final {
    /// By DrawType: the start deck's lines of that type, in file order.
    std::array<std::vector<StartLine>, 5> lines;
    /// By DrawType: the copies those lines hold.
    std::array<std::int64_t, 5> counts{};
    /// Its headquarters line, when it has one: it becomes every deck's
    /// headquarters and the build's HQ text is not read.
    std::optional<StartLine> hq;
    bool Empty() const;
};

/// Places `start` against `selection` for `decks` decks that each begin with
/// it. Each card must be in the selection: in a drawable type's list, whose
/// entries of a count above 0 must hold its copies for every deck (filters
/// do not apply: the player chose these cards), or in the HQ list (the
/// headquarters, one line of count 1; a second one is refused). With
/// `maxCopies`, no card may take more than the cap in one deck. Throws
/// BuildError naming the file, the line and the card:
///   "deck to start from '/p/start.txt', line 4: 'Drone': 3 copies, the
///    selection holds 2"
///   "... line 2: 'Zz' is not in the selection"
///   "... line 5: 'Drone': 3 copies in all, above the cap of 2 per card"
StartCards PlaceStartDeck(const StartDeck& start, const Selection& selection,
                          std::optional<std::int32_t> maxCopies, std::int32_t decks = 1);

/// How a message names a start line: "deck to start from '/p/start.txt',
/// line 4" for a line of the file, "kept '3 Drone'" for a kept one.
std::string StartLinePlace(const StartLine& line, const std::filesystem::path& file);

/// What every deck of a build begins with: the deck to start from
/// (`rules.startFrom`, may be none) and the copies `keep` holds, kept from a
/// deck built before ("keep these, draw the rest"; count and name as the
/// result list shows them, the headquarters line among them when it is
/// kept). Kept copies are start copies in all but their origin, placed and
/// refused by PlaceStartDeck's rules, each message naming the kept line
/// ("kept '3 Drone': 3 copies, the selection holds 2"); a kept count below 1
/// is refused. A kept name that is in no list of the selection but is
/// `hqText`, a typed headquarters, is that headquarters: the result list
/// shows it as any other.
///
/// With both, the kept copies came from a deck that already began with the
/// start deck's, so per card the deck begins with the larger of the two
/// counts: the start deck's lines of the card when they hold at least as
/// many as the kept ones, otherwise the kept lines alone. A kept
/// headquarters other than the start deck's is a second headquarters, and
/// refused. With no copies kept this is PlaceStartDeck of the start deck.
StartCards PlaceStartCards(const DeckRules& rules, const std::vector<CardEntry>& keep,
                           const Selection& selection, std::int32_t decks = 1,
                           std::string_view hqText = kNormalHq);

}  // namespace mervick
