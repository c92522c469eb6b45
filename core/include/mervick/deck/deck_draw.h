#pragma once
// The steps DrawDecks takes, each callable alone: a type's Pool and the
// start copies it gives every deck, a deck's headquarters, one type's draw
// under the cap, and the cause of a Pool that runs out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <mervick/deck/deck_build.h>
#include <mervick/deck/deck_rules.h>
#include <mervick/selection/selection.h>
#include <mervick/text/errors.h>

namespace mervick::detail {

/// A run of a type's Pool during a draw: its copies left and the card it
/// is a copy of.
struct Run final {
    std::uint32_t count;
    std::uint32_t card;
};

/// One type's Pool as the draw works on it. It points into the runs it was
/// made from, which must outlive it.
struct TypePool final {
    std::vector<Run> runs;
    std::vector<const std::string*> names;  ///< by card
    std::unordered_map<std::string_view, std::uint32_t> cardOf;
    /// Under a cap, by card: where its runs are. A capped Pool keeps its
    /// emptied runs (a run of no copies is never chosen), so these stay put.
    std::vector<std::vector<std::size_t>> runsOf;
    std::uint64_t left = 0;
};

/// A card's copies in each deck from the deck to start from, by card of its
/// type's Pool.
struct StartCopy final {
    std::uint32_t card;
    std::uint64_t copies;
};

/// One type as every deck of a build draws it: the Pool once each deck's
/// start copies have left it, and for the message of a Pool that runs out,
/// the copies that pass the filters and those the start copies took.
struct TypeSource final {
    TypePool pool;
    std::vector<StartCopy> startCopies;
    std::uint64_t passed = 0;
    std::uint64_t reserved = 0;
};

/// The runs of a count above 0 as a Pool. Each run is a card of its own
/// unless `byName` (the cap and the start deck need a card across its runs).
TypePool MakeTypePool(const std::vector<CardEntry>& runs, bool byName);

/// The start lines' copies per card of `pool` in the order the cards first
/// come; a line whose card is not in the Pool (it did not pass the filters)
/// has no copies there to take.
std::vector<StartCopy> StartCopiesIn(const TypePool& pool, const std::vector<StartLine>& lines);

/// Takes `copies` of `card` out of the Pool, from its first runs on.
void TakeOut(TypePool& pool, std::uint32_t card, std::uint64_t copies);

/// One type ready for `decks` decks: its Pool, with `lines`' copies for
/// every deck taken out before the first draw.
TypeSource PrepareType(const std::vector<CardEntry>& runs, const std::vector<StartLine>& lines,
                       std::optional<std::int32_t> cap, std::int32_t decks);

/// The headquarters choices of a Random draw still open across the decks of
/// one build: the normal headquarters (entry 0 of the HQ list) is one
/// choice, every other entry as many as its lines.
class HqChoices final {
public:
    explicit HqChoices(const CardEntries& hqList);
    /// Takes the open choice the uniform number `m` lands on, so no later
    /// deck gets it: its name (a view into the HQ list's table), or none for
    /// the normal headquarters (also once every choice is taken).
    std::optional<std::string_view> Take(std::uint32_t m);

private:
    CardEntries m_hqList;               ///< a copy of numbers: the names stay in the shared table
    std::vector<std::uint32_t> m_open;  ///< by entry of the HQ list
};

/// One deck's headquarters, or none: the start deck's, else the HQ text's
/// ("Normal HQ" is none, "Random" takes one of `choices` with one number of
/// `random`, any other text is a name). The view lives as long as its source.
std::optional<std::string_view> DeckHeadquarters(const std::string& hqText,
                                                 const std::optional<StartLine>& startHq,
                                                 HqChoices& choices, DeckRandom& random);

/// The copies one deck may draw from `pool`: all of them without a cap;
/// under a cap K, per card no more than K less its `startCopies`.
std::uint64_t AllowedCopies(const TypePool& pool, const std::vector<StartCopy>& startCopies,
                            std::optional<std::int32_t> cap);

/// Draws `count` (at most AllowedCopies) copies from `pool` without
/// replacement onto `names`. Under a cap, a card that reaches it in this
/// deck (its start copies counted) leaves the Pool, so each draw stays
/// uniform among the copies still allowed; its other copies come back for
/// the next deck.
void DrawCopies(TypePool& pool, const std::vector<StartCopy>& startCopies, std::int64_t count,
                std::optional<std::int32_t> cap, DeckRandom& random,
                std::vector<std::string>& names);

/// How one type's Pool stood when it ran out in a deck.
struct Shortage final {
    std::string_view type;
    std::int32_t deck = 1;
    std::int32_t decks = 1;
    std::int32_t limit = 0;
    std::int64_t started = 0;    ///< this deck's copies from the deck to start from
    std::uint64_t passed = 0;    ///< copies that pass the filters, in all
    std::uint64_t reserved = 0;  ///< start copies taken out for every deck
    std::uint64_t left = 0;      ///< copies left for this deck, before a cap
    std::optional<std::int32_t> cap{};
    std::uint64_t allowed = 0;  ///< of `left`, what the cap allows
    /// Where `started` and `reserved` came from, as the cause names them.
    std::string_view startedFrom = "the deck to start from";
};

/// The cause of a Pool that ran out, naming what took the copies: the
/// filters, the earlier decks, the deck to start from and the cap (only
/// when it held copies back). Of several decks, the summary says which deck
/// ran out of which type.
BuildError ShortageError(const Shortage& shortage);

}  // namespace mervick::detail
