/*
 * Builds random decks by filtering the selection into pools of card copies and drawing each type's
 * share from them. BuildDeck and BuildDecks place the start cards, gather the passing runs and
 * hand both on to DrawDecks, which prepares one source per type and makes the decks in order. Each
 * deck takes its headquarters, start lines and random cards, and is then sorted and compacted. The
 * decks share the pools, the open headquarters and one random sequence, so a copy drawn for deck 1
 * is gone for deck 2, and a change in the order of random draws changes what a seed gives.
 */
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <mervick/cards/global.h>
#include <mervick/deck/deck_build.h>
#include <mervick/deck/deck_draw.h>
#include <mervick/files/system_error.h>
#include <mervick/refine/filters.h>
#include <mervick/selection/deck_list.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>

namespace mervick {

// The seed is the number of milliseconds since midnight UTC, 0 to 86,399,999, so the cast to 32
// bits loses nothing and the seeds repeat from day to day.
std::uint32_t DeckRandom::SeedFromClock() {
    using namespace std::chrono;
    constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
    const std::int64_t since =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The system clock counts UTC days of equal length, so the remainder is
    // the UTC time of day; the extra step keeps it positive before 1970.
    const std::int64_t ofDay =
        ((since % kMillisecondsPerDay) + kMillisecondsPerDay) % kMillisecondsPerDay;
    return static_cast<std::uint32_t>(ofDay);
}

namespace {

unsigned char Fold(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

// Compares without regard to ASCII case, so "ant" comes before "Bee" although 'B' is the smaller
// byte. CompareNames decides between names that are equal once folded.
bool DefaultNameOrder(std::string_view a, std::string_view b) {
    const auto folded = [](char x, char y) {
        return Fold(static_cast<unsigned char>(x)) < Fold(static_cast<unsigned char>(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) {
        return true;
    }
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) {
        return false;
    }
    return detail::CompareNames(a, b) < 0;
}

// The runs keep the selection's order, and the draw later turns a random index into a card by that
// order, so reordering them changes the deck a seed gives. A type with no copies in total is
// skipped before any lookup.
PoolRuns BuildPoolRuns(const Selection& selection, const RefineSettings& settings, CardData& cards,
                       const PassingRun& passing) {
    PoolRuns runs;
    for (const DrawType type : kDrawTypes) {
        if (selection.Total(type) <= 0) {
            continue;
        }
        for (const CardEntryRef entry : selection.List(type)) {
            // An entry of no copies is still looked up and filtered: its
            // lookup moves the resume position and its filter may fail.
            if (cards.CardLookup(entry.name) && PassesFilter(type, cards.Current(), settings) &&
                entry.count > 0) {
                runs[Index(type)].push_back(entry);
                if (passing) {
                    passing(type, entry, cards.Current());
                }
            }
        }
    }
    return runs;
}

Pools BuildPools(const Selection& selection, const RefineSettings& settings, CardData& cards) {
    Pools pools;
    const auto runs = BuildPoolRuns(selection, settings, cards);
    for (std::size_t type = 0; type < runs.size(); ++type) {
        for (const CardEntry& run : runs[type]) {
            pools[type].insert(pools[type].end(), static_cast<std::size_t>(run.count), run.name);
        }
    }
    return pools;
}

// Merges neighbours, so equal names must be adjacent: A, A, B gives 2 A and 1 B, but A, B, A gives
// three entries. The full names are compared and the stored name is cut to kNameCapacity
// afterwards, so two long names that differ past the cut stay separate entries.
BuiltDeck CompactResult(const std::vector<std::string>& sortedNames) {
    BuiltDeck compacted;
    const std::string* previous = nullptr;
    for (const std::string& name : sortedNames) {
        if (previous != nullptr && *previous == name) {
            ++compacted.back().count;
        } else {
            compacted.push_back(CardEntry{1, name.substr(0, kNameCapacity)});
        }
        previous = &name;
    }
    return compacted;
}

std::vector<std::string> DeckLines(const BuiltDeck& deck) {
    std::vector<std::string> lines;
    lines.reserve(deck.size());
    for (const CardEntry& entry : deck) {
        lines.push_back(FormatDeckLine(entry.count, entry.name));
    }
    return lines;
}

namespace {

/// Copies the cap holds back from one deck: `count` of run `run`.
struct HeldBack final {
    std::size_t run;
    std::uint32_t count;
};

/// Holds every copy of `card` back from the rest of the deck.
void HoldBack(detail::TypePool& pool, std::uint32_t card, std::vector<HeldBack>& held) {
    for (const std::size_t at : pool.runsOf[card]) {
        detail::Run& run = pool.runs[at];
        // Skipping empty runs keeps a record of 0 from overwriting a run's real count when the
        // held copies are put back.
        if (run.count > 0) {
            held.push_back(HeldBack{at, run.count});
            pool.left -= run.count;
            run.count = 0;
        }
    }
}

std::string DeckPrefix(std::int32_t deck, std::int32_t decks) {
    return decks > 1 ? "deck " + std::to_string(deck) + " of " + std::to_string(decks) + ": "
                     : std::string();
}

}  // namespace

namespace detail {

// By name, runs of one card share a number: runs of 3 A, 2 B and 1 A get cards 0, 1 and 0, with 6
// copies left. Otherwise each run is its own card and `cardOf` stays empty. `names` points into
// `runs`, which must outlive the pool and not be changed.
TypePool MakeTypePool(const std::vector<CardEntry>& runs, bool byName) {
    TypePool typePool;
    typePool.runs.reserve(runs.size());
    for (const CardEntry& run : runs) {
        // A run of no copies offers nothing to draw.
        if (run.count <= 0) {
            continue;
        }
        auto card = static_cast<std::uint32_t>(typePool.names.size());
        if (byName) {
            const auto [at, added] = typePool.cardOf.try_emplace(run.name, card);
            card = at->second;
            if (added) {
                typePool.names.push_back(&run.name);
            }
        } else {
            typePool.names.push_back(&run.name);
        }
        typePool.runs.push_back(Run{static_cast<std::uint32_t>(run.count), card});
        typePool.left += static_cast<std::uint32_t>(run.count);
    }
    return typePool;
}

std::vector<StartCopy> StartCopiesIn(const TypePool& pool, const std::vector<StartLine>& lines) {
    std::vector<StartCopy> startCopies;
    std::unordered_map<std::uint32_t, std::size_t> at;
    for (const StartLine& line : lines) {
        const auto card = pool.cardOf.find(line.name);
        // A start card with no passing run has no copies in the pool, so there is nothing to
        // reserve or cap for it.
        if (card == pool.cardOf.end()) {
            continue;
        }
        const auto [place, added] = at.try_emplace(card->second, startCopies.size());
        if (added) {
            startCopies.push_back(StartCopy{card->second, 0});
        }
        startCopies[place->second].copies += static_cast<std::uint64_t>(line.count);
    }
    return startCopies;
}

// Takes copies from the card's runs in order: 4 out of runs of 2 and 3 leaves 0 and 1. If the pool
// holds fewer than asked, it takes what is there without an error.
void TakeOut(TypePool& pool, std::uint32_t card, std::uint64_t copies) {
    for (Run& run : pool.runs) {
        if (copies == 0) {
            break;
        }
        if (run.card == card) {
            const std::uint64_t taken = std::min<std::uint64_t>(run.count, copies);
            run.count -= static_cast<std::uint32_t>(taken);
            pool.left -= taken;
            copies -= taken;
        }
    }
    // Erasing shifts the later runs, so this has to happen before PrepareType records run
    // positions in `runsOf`.
    std::erase_if(pool.runs, [](const Run& run) { return run.count == 0; });
}

TypeSource PrepareType(const std::vector<CardEntry>& runs, const std::vector<StartLine>& lines,
                       std::optional<std::int32_t> cap, std::int32_t decks) {
    TypeSource source;
    // Start lines are matched to the pool by name and the cap counts per name, so either one needs
    // the merged numbering.
    source.pool = MakeTypePool(runs, cap.has_value() || !lines.empty());
    source.startCopies = StartCopiesIn(source.pool, lines);
    source.passed = source.pool.left;
    for (const auto& [card, copies] : source.startCopies) {
        // Start copies for the whole build leave the pool now, or an early deck could draw copies
        // that a later one must start with. With 2 copies per deck and 3 decks, 6 go; a pool of 7
        // keeps 1.
        TakeOut(source.pool, card, copies * static_cast<std::uint64_t>(decks));
    }
    source.reserved = source.passed - source.pool.left;
    if (cap) {
        TypePool& pool = source.pool;
        pool.runsOf.resize(pool.names.size());
        for (std::size_t run = 0; run < pool.runs.size(); ++run) {
            pool.runsOf[pool.runs[run].card].push_back(run);
        }
    }
    return source;
}

HqChoices::HqChoices(const CardEntries& hqList) : m_hqList(hqList) {
    m_open.reserve(hqList.size());
    for (std::size_t i = 0; i < hqList.size(); ++i) {
        // Entry 0 is the normal headquarters and gets one chance whatever its count; a negative
        // count gives none. Counts of 0, 2 and -1 become 1, 2 and 0.
        m_open.push_back(i == 0 ? 1 : static_cast<std::uint32_t>(std::max(hqList[i].count, 0)));
    }
}

std::optional<std::string_view> HqChoices::Take(std::uint32_t m) {
    std::uint32_t total = 0;
    for (const std::uint32_t count : m_open) {
        total += count;
    }
    std::uint32_t index = DrawIndex(m, total);
    // Walks the open counts as one row of chances: with 1 and 2 open, index 2 passes entry 0 and
    // lands in entry 1. The pick is used up, so a later deck chooses among the rest. The returned
    // name is a view into the list given to the constructor.
    for (std::size_t i = 0; i < m_open.size(); ++i) {
        if (index < m_open[i]) {
            --m_open[i];
            const std::string_view name = m_hqList[i].name;
            if (i == 0 || name.empty()) {
                return std::nullopt;
            }
            return name;
        }
        index -= m_open[i];
    }
    return std::nullopt;  // nothing left to choose: the normal headquarters
}

std::optional<std::string_view> DeckHeadquarters(const std::string& hqText,
                                                 const std::optional<StartLine>& startHq,
                                                 HqChoices& choices, DeckRandom& random) {
    // A start headquarters wins over the requested one and uses no random number; the random
    // choice takes one, before the deck's cards are drawn.
    if (startHq) {
        return startHq->name;
    }
    if (hqText == kRandomHq) {
        return choices.Take(random.NextUniform());
    }
    if (hqText == kNormalHq) {
        return std::nullopt;
    }
    return hqText;
}

// Adds up what the cap lets this deck draw. With a cap of 3, a card with 5 copies gives 3, one
// with 4 copies and 2 already started gives 1, and one that starts with 3 gives 0: 4 in all. The
// caller refuses a larger draw up front, because DrawCopies would stop short without an error.
std::uint64_t AllowedCopies(const TypePool& pool, const std::vector<StartCopy>& startCopies,
                            std::optional<std::int32_t> cap) {
    if (!cap) {
        return pool.left;
    }
    const auto k = static_cast<std::uint32_t>(*cap);
    std::vector<std::uint32_t> inDeck(pool.names.size(), 0);
    for (const auto& [card, copies] : startCopies) {
        inDeck[card] = static_cast<std::uint32_t>(copies);
    }
    std::vector<std::uint64_t> copies(pool.names.size(), 0);
    for (const Run& run : pool.runs) {
        copies[run.card] += run.count;
    }
    std::uint64_t allowed = 0;
    for (std::size_t card = 0; card < copies.size(); ++card) {
        if (inDeck[card] < k) {
            allowed += std::min<std::uint64_t>(copies[card], k - inDeck[card]);
        }
    }
    return allowed;
}

// Expects the caller to have checked that `left` fits 32 bits and that `count` copies may be
// drawn; the loop ends quietly if the pool runs dry.
void DrawCopies(TypePool& pool, const std::vector<StartCopy>& startCopies, std::int64_t count,
                std::optional<std::int32_t> cap, DeckRandom& random,
                std::vector<std::string>& names) {
    std::vector<std::uint32_t> inDeck;
    std::vector<HeldBack> held;
    if (cap) {
        inDeck.assign(pool.names.size(), 0);
        for (const auto& [card, copies] : startCopies) {
            // Start copies count towards the cap, and a card that has reached it is held back
            // before the first draw.
            inDeck[card] = static_cast<std::uint32_t>(copies);
            if (inDeck[card] >= static_cast<std::uint32_t>(*cap)) {
                HoldBack(pool, card, held);
            }
        }
    }
    for (std::int64_t draw = 0; draw < count && pool.left > 0; ++draw) {
        std::uint32_t index =
            DrawIndex(random.NextUniform(), static_cast<std::uint32_t>(pool.left));
        auto run = pool.runs.begin();
        // Finds the run that covers the index: with runs of 3, 2 and 4, index 4 becomes 1 in the
        // second run. The walk stays inside the list because `left` equals the sum of the counts
        // and the index is below it; runs at 0 are stepped over.
        while (index >= run->count) {
            index -= run->count;
            ++run;
        }
        // Copies of one run are alike, so taking one from a run and dropping
        // the run when it empties leaves the same sequence as erasing the
        // chosen copy from the list of all copies.
        const std::uint32_t card = run->card;
        names.push_back(*pool.names[card]);
        // With a cap the empty run stays, since `runsOf` and `held` refer to runs by position.
        if (--run->count == 0 && !cap) {
            pool.runs.erase(run);
        }
        --pool.left;
        // At the cap, the card's other copies leave the Pool for this deck,
        // so the next draw is uniform among those allowed.
        if (cap && ++inDeck[card] >= static_cast<std::uint32_t>(*cap)) {
            HoldBack(pool, card, held);
        }
    }
    // The next deck may draw them again.
    for (const HeldBack& back : held) {
        // The record was made after the draws, so drawn copies stay gone: a run of 5 with a cap of
        // 2 is held at 3 and comes back as 3.
        pool.runs[back.run].count = back.count;
        pool.left += back.count;
    }
}

BuildError ShortageError(const Shortage& s) {
    const auto number = [](auto value) { return std::to_string(value); };
    const std::string typeName(s.type);
    // The cap is named if it forbids copies that are left; otherwise the pool itself is too small.
    const std::string capText =
        s.cap && s.allowed < s.left
            ? ", a cap of " + number(*s.cap) + " per card allows " + number(s.allowed)
            : std::string();
    if (s.decks == 1) {
        return BuildError(
            "no " + typeName + " left to draw: the limit asks for " + number(s.limit) + ", " +
            number(s.left) + " pass the filters" +
            (s.started > 0 ? ", " + number(s.started) + " come from " + std::string(s.startedFrom)
                           : std::string()) +
            capText);
    }
    std::string cause = DeckPrefix(s.deck, s.decks) + "no " + typeName +
                        " left to draw: the limit asks for " + number(s.limit);
    if (s.started > 0) {
        cause += " (" + number(s.started) + " of them from " + std::string(s.startedFrom) + ")";
    }
    cause += ", " + number(s.passed) + " pass the filters";
    if (s.reserved > 0) {
        cause += ", " + std::string(s.startedFrom) +
                 (s.startedFrom.ends_with("copies") ? " hold " : " holds ") + number(s.reserved) +
                 " of them for the " + number(s.decks) + " decks";
    }
    // Copies the earlier decks drew: with 20 passed, 6 reserved and 4 left, they took 10.
    const std::uint64_t taken = s.passed - s.reserved - s.left;
    if (s.deck == 2) {
        cause += ", deck 1 took " + number(taken);
    } else if (s.deck > 2) {
        cause += ", decks 1 to " + number(s.deck - 1) + " took " + number(taken);
    }
    cause += ", " + number(s.left) + (s.left == 1 ? " is" : " are") + " left for this deck";
    cause += capText;
    return BuildError(cause, "Deck " + number(s.deck) + " of " + number(s.decks) + " ran out of " +
                                 typeName + " cards.");
}

}  // namespace detail

namespace {

/// What the decks of one build share as they are drawn one after another:
/// the Pools, the headquarters still open and one random sequence.
struct DeckDraw final {
    const BuildRequest& request;
    const StartCards& start;
    std::int32_t decks;
    std::array<detail::TypeSource, 5> sources;
    detail::HqChoices hqChoices;
    DeckRandom random;
};

/// A deck's start lines of one type, refused past the type's limit: their
/// names onto `names`, and their copies.
std::int64_t PutStartLines(const std::vector<StartLine>& lines, std::int32_t limit,
                           const std::string& typeName, const DeckRules& rules,
                           const std::string& prefix, std::vector<std::string>& names) {
    std::int64_t started = 0;
    for (const StartLine& line : lines) {
        started += line.count;
        // Checked before the names go in: with a limit of 4, lines of 3 and 2 copies fail on the
        // second, which makes 5.
        if (started > limit) {
            throw BuildError(prefix +
                             StartLinePlace(line, rules.startFrom ? rules.startFrom->file
                                                                  : std::filesystem::path()) +
                             ": " + (line.kept ? std::string() : Quoted(line.name) + " ") +
                             "makes " + std::to_string(started) + " " + typeName +
                             " cards, above the " + typeName + " limit of " +
                             std::to_string(limit));
        }
        names.insert(names.end(), static_cast<std::size_t>(line.count), line.name);
    }
    return started;
}

/// Where a type's start lines came from, as a cause names it.
std::string_view StartOrigin(const std::vector<StartLine>& lines) {
    const bool kept = std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.kept; });
    const bool file =
        std::any_of(lines.begin(), lines.end(), [](const auto& l) { return !l.kept; });
    if (kept && file) {
        return "the deck to start from and the kept copies";
    }
    return kept ? "the kept copies" : "the deck to start from";
}

/// One type's part of deck `deck`: its start lines, then the rest of its
/// limit drawn under the cap.
void DrawTypeInto(DeckDraw& draw, DrawType type, std::int32_t deck,
                  std::vector<std::string>& names) {
    detail::TypeSource& source = draw.sources[Index(type)];
    const std::int32_t limit = draw.request.limits[Index(type)];
    const std::optional<std::int32_t> cap = draw.request.rules.maxCopies;
    const std::string typeName(TypeName(type));
    const std::string prefix = DeckPrefix(deck, draw.decks);
    const std::int64_t started = PutStartLines(draw.start.lines[Index(type)], limit, typeName,
                                               draw.request.rules, prefix, names);
    const std::int64_t toDraw = limit - started;
    // A type filled by its start lines ends here, so an empty pool is no error for it.
    if (toDraw <= 0) {
        return;
    }
    const std::uint64_t left = source.pool.left;
    // DrawCopies casts `left` to 32 bits to pick an index, so a larger pool has to be refused.
    if (left > UINT32_MAX) {
        throw BuildError(prefix + "too many " + typeName +
                         " copies to draw from: " + std::to_string(left) + " pass the filters");
    }
    const std::uint64_t allowed = detail::AllowedCopies(source.pool, source.startCopies, cap);
    if (static_cast<std::uint64_t>(toDraw) > allowed) {
        throw detail::ShortageError(
            detail::Shortage{.type = TypeName(type),
                             .deck = deck,
                             .decks = draw.decks,
                             .limit = limit,
                             .started = started,
                             .passed = source.passed,
                             .reserved = source.reserved,
                             .left = left,
                             .cap = cap,
                             .allowed = allowed,
                             .startedFrom = StartOrigin(draw.start.lines[Index(type)])});
    }
    detail::DrawCopies(source.pool, source.startCopies, toDraw, cap, draw.random, names);
}

/// Deck `deck` of the build: its headquarters, then each type in turn,
/// sorted and compacted.
BuiltDeck DrawNextDeck(DeckDraw& draw, std::int32_t deck, const NameOrder& order) {
    std::vector<std::string> names;
    if (const std::optional<std::string_view> hq = detail::DeckHeadquarters(
            draw.request.hqText, draw.start.hq, draw.hqChoices, draw.random)) {
        names.emplace_back(*hq);
    }
    for (const DrawType type : kDrawTypes) {
        DrawTypeInto(draw, type, deck, names);
    }
    // Stable, so names that the order treats as equal keep the order they were drawn in. A custom
    // order has to bring equal names together, or CompactResult lists them in separate entries.
    std::stable_sort(names.begin(), names.end(),
                     [&order](const std::string& a, const std::string& b) { return order(a, b); });
    return CompactResult(names);
}

}  // namespace

BuiltDeck DrawDeck(PoolRuns pools, const CardEntries& hqList, const BuildRequest& request,
                   const StartCards& start) {
    return std::move(DrawDecks(std::move(pools), hqList, request, 1, start).front());
}

std::vector<BuiltDeck> DrawDecks(PoolRuns pools, const CardEntries& hqList,
                                 const BuildRequest& request, std::int32_t decks,
                                 const StartCards& start) {
    if (decks < 1) {
        throw BuildError("no deck to build");
    }
    DeckDraw draw{request, start, decks, {}, detail::HqChoices(hqList), DeckRandom(request.seed)};
    for (const DrawType type : kDrawTypes) {
        // The sources point into `pools`, which outlives them.
        draw.sources[Index(type)] = detail::PrepareType(
            pools[Index(type)], start.lines[Index(type)], request.rules.maxCopies, decks);
    }
    // The conditional makes a new NameOrder in either case, and binding it to the reference keeps
    // it alive until the function returns.
    const NameOrder& order = request.order ? request.order : NameOrder(DefaultNameOrder);
    std::vector<BuiltDeck> built;
    built.reserve(static_cast<std::size_t>(decks));
    for (std::int32_t deck = 1; deck <= decks; ++deck) {
        built.push_back(DrawNextDeck(draw, deck, order));
    }
    return built;
}

namespace {

StartCards PlaceRequestStart(const Selection& selection, const BuildRequest& request,
                             std::int32_t decks) {
    return PlaceStartCards(request.rules, request.keep, selection, decks, request.hqText);
}

}  // namespace

BuiltDeck BuildDeck(const Selection& selection, const RefineSettings& settings, Global& global,
                    const BuildRequest& request) {
    // Placed before the filters run, so start cards that break a rule are reported without any
    // card lookup.
    const StartCards start = PlaceRequestStart(selection, request, 1);
    CardData cards(global);
    return DrawDeck(BuildPoolRuns(selection, settings, cards), selection.hqList, request, start);
}

std::vector<BuiltDeck> BuildDecks(const Selection& selection, const RefineSettings& settings,
                                  Global& global, const BuildRequest& request, std::int32_t decks) {
    const StartCards start = PlaceRequestStart(selection, request, decks);
    CardData cards(global);
    return DrawDecks(BuildPoolRuns(selection, settings, cards), selection.hqList, request, decks,
                     start);
}

std::string SeveralDeckFileName(std::int32_t deck) {
    return "deck-" + std::to_string(deck) + ".txt";
}

}  // namespace mervick
