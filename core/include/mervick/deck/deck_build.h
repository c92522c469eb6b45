#pragma once
// The random deck build, without any window: from the Selection, the
// settings, the headquarters text, five limits and a seed to a BuiltDeck.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/deck/deck_rules.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/selection.h>

namespace mervick {

class CardData;
class Global;
struct CardRecord;

/// The build's pseudo-random source: a 32-bit linear congruential generator.
class DeckRandom final {
public:
    explicit DeckRandom(std::uint32_t seed = 0) : m_state(seed) {}
    /// Milliseconds since midnight UTC: 0 to 86,399,999.
    static std::uint32_t SeedFromClock();
    /// Advances the state (S = S * 134775813 + 1 mod 2^32) and returns it;
    /// the uniform number r is that state / 2^32.
    std::uint32_t NextUniform() {
        m_state = m_state * 134775813u + 1u;
        return m_state;
    }
    std::uint32_t State() const { return m_state; }

private:
    std::uint32_t m_state;
};

/// floor(r * n) for r = m / 2^32, exactly: every one of the n entries is
/// equally likely. DrawIndex(2099557098, 5) == 2.
inline std::uint32_t DrawIndex(std::uint32_t m, std::uint32_t n) {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(m) * n) >> 32);
}

/// A strict "less than" over names for the sorted result list.
using NameOrder = std::function<bool(std::string_view, std::string_view)>;

/// Case-insensitive order (ASCII letters folded), ties broken by byte order,
/// so names equal byte for byte are always neighbours.
bool DefaultNameOrder(std::string_view a, std::string_view b);

using Pools = std::array<std::vector<std::string>, 5>;

/// The Pools as runs: one entry per passing selection entry, its count the
/// number of copies, so a count of millions costs no more than a count of 1.
using PoolRuns = std::array<std::vector<CardEntry>, 5>;

/// Told of each run BuildPoolRuns takes, with the record its filter passed.
using PassingRun = std::function<void(DrawType, const CardEntry&, const CardRecord&)>;

/// The copies each type may draw, as runs: per entry of a type whose total is
/// above 0, found and passing its filter and of a count above 0, in selection
/// order. Throws ConversionError or IoError from the lookups and filters.
PoolRuns BuildPoolRuns(const Selection& selection, const RefineSettings& settings, CardData& cards,
                       const PassingRun& passing = {});

/// BuildPoolRuns with every copy spelled out.
Pools BuildPools(const Selection& selection, const RefineSettings& settings, CardData& cards);

/// A built deck: counted names in the order of the result list. The window
/// and `mervick-cli build` show it as DeckLines and save it from here.
using BuiltDeck = std::vector<CardEntry>;

/// Counts equal neighbours of the sorted names, each name cut to the
/// capacity of a card's name.
BuiltDeck CompactResult(const std::vector<std::string>& sortedNames);

/// The deck as the result list shows it: FormatDeckLine of each entry.
std::vector<std::string> DeckLines(const BuiltDeck& deck);

struct BuildRequest final {
    std::string hqText{kNormalHq};
    std::array<std::int32_t, 5> limits{};  ///< by DrawType; 0 or less draws nothing
    std::uint32_t seed = 0;
    NameOrder order = DefaultNameOrder;
    /// The copy cap and the deck to start from; the defaults change nothing.
    DeckRules rules{};
    /// Copies kept from a deck built before, which every deck begins with
    /// (PlaceStartCards); none changes nothing.
    std::vector<CardEntry> keep{};
};

/// How many decks one build of several deals: 2 to 99 (a build of one deck
/// is BuildDeck).
inline constexpr std::int32_t kLowestDeckCount = 2;
inline constexpr std::int32_t kHighestDeckCount = 99;

/// The draw alone, with no card file: the headquarters of `request.hqText`
/// (Random draws one of `hqList`'s choices: its placeholder or one line), then each type's limit
/// drawn from its Pool without replacement, the names sorted by `request.order` and compacted.
/// Throws BuildError when a Pool runs out.
///
/// Under `request.rules`: `start` (PlaceStartCards of the rules' start deck
/// and the request's kept copies) goes into the deck first, its copies taken
/// out of the Pools (from a card's first runs on) and counted toward their
/// type's limit, which then draws the rest; more of a type than its limit
/// is a BuildError naming the line and the card. Its headquarters replaces
/// the HQ text's (no random number is drawn for it). With a cap of K, a card
/// drawn K times in the deck (start copies included) leaves the Pool, so
/// each draw stays uniform among the copies still allowed; the
/// exhausted-pool error then names the cap. The headquarters is never
/// capped. With default rules and an empty `start` the deck is what it is
/// without rules, number for number.
BuiltDeck DrawDeck(PoolRuns pools, const CardEntries& hqList, const BuildRequest& request,
                   const StartCards& start = {});

/// Several decks (kLowestDeckCount..kHighestDeckCount, or 1) from one
/// collection: each deck as DrawDeck makes one under the same request, one
/// random sequence running on from deck to deck, and no copy in two decks:
/// a deck draws from what the earlier ones left. The cap holds per deck;
/// `start` goes into every deck (PlaceStartDeck with the same `decks` has
/// checked there are copies for all). The headquarters across decks:
/// - "Random": each deck draws among the choices no earlier deck took (the
///   normal headquarters is one choice, each HQ line another), so the decks
///   get different headquarters while the selection has enough; once every
///   choice is taken, a deck gets the normal headquarters.
/// - "Normal HQ": none in any deck. A typed name, or the start deck's
///   headquarters: the same in every deck (a chosen headquarters is a
///   choice, not a copy drawn from the selection).
/// A Pool that runs out is a BuildError naming the deck and the type ("deck
/// 3 of 4: no asset left to draw: ..."). Deck 1 is DrawDeck's deck.
std::vector<BuiltDeck> DrawDecks(PoolRuns pools, const CardEntries& hqList,
                                 const BuildRequest& request, std::int32_t decks,
                                 const StartCards& start = {});

/// The whole build, one command that reads the card data file once:
/// BuildPoolRuns, PlaceStartCards of the rules' start deck and the kept
/// copies, then DrawDeck, so a kept copy is never drawn a second time.
/// Throws BuildError when a Pool runs out or the start copies are refused,
/// ConversionError or IoError from the filters and lookups.
BuiltDeck BuildDeck(const Selection& selection, const RefineSettings& settings, Global& global,
                    const BuildRequest& request);

/// The build of several decks: BuildPoolRuns, PlaceStartCards of the rules'
/// start deck and the kept copies for `decks` decks (every deck begins with
/// them), then DrawDecks. Throws BuildError (a Pool that runs out, start
/// copies the selection cannot give every deck), ConversionError or IoError.
std::vector<BuiltDeck> BuildDecks(const Selection& selection, const RefineSettings& settings,
                                  Global& global, const BuildRequest& request, std::int32_t decks);

/// The files a build of several decks is saved as: "deck-1.txt" ...
std::string SeveralDeckFileName(std::int32_t deck);

}  // namespace mervick
