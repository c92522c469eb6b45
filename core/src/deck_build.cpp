#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <mervick/deck_build.h>
#include <mervick/deck_list.h>
#include <mervick/errors.h>
#include <mervick/filters.h>
#include <mervick/global.h>
#include <mervick/messages.h>
#include <mervick/system_error.h>

namespace mervick {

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

PoolRuns BuildPoolRuns(const Selection& selection, const RefineSettings& settings,
                       CardData& cards) {
    PoolRuns runs;
    for (const DrawType type : kDrawTypes) {
        if (selection.Total(type) <= 0) {
            continue;
        }
        for (const CardEntry& entry : selection.List(type)) {
            // An entry of no copies is still looked up and filtered: its
            // lookup moves the resume position and its filter may fail.
            if (cards.CardLookup(entry.name) && PassesFilter(type, cards.Current(), settings) &&
                entry.count > 0) {
                runs[Index(type)].push_back(entry);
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

/// A run of a type's Pool during a draw: its copies left and the card it
/// is a copy of.
struct Run final {
    std::uint32_t count;
    std::uint32_t card;
};

/// Copies the cap holds back from one deck: `count` of run `run`.
struct HeldBack final {
    std::size_t run;
    std::uint32_t count;
};

/// One type's Pool as the draw works on it.
struct TypePool final {
    std::vector<Run> runs;
    std::vector<const std::string*> names;  ///< by card
    std::unordered_map<std::string_view, std::uint32_t> cardOf;
    /// Under a cap, by card: where its runs are. A capped Pool keeps its
    /// emptied runs (a run of no copies is never chosen), so these stay put.
    std::vector<std::vector<std::size_t>> runsOf;
    std::uint64_t left = 0;
};

/// The runs of `pool` as Runs. Each run is a card of its own unless the
/// rules need to know a card across its runs (the cap, the start deck).
TypePool MakeTypePool(const std::vector<CardEntry>& pool, bool byName) {
    TypePool typePool;
    typePool.runs.reserve(pool.size());
    for (const CardEntry& run : pool) {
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

/// Takes `copies` of `card` out of the Pool, from its first runs on.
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
    std::erase_if(pool.runs, [](const Run& run) { return run.count == 0; });
}

/// Holds every copy of `card` back from the rest of the deck.
void HoldBack(TypePool& pool, std::uint32_t card, std::vector<HeldBack>& held) {
    for (const std::size_t at : pool.runsOf[card]) {
        Run& run = pool.runs[at];
        if (run.count > 0) {
            held.push_back(HeldBack{at, run.count});
            pool.left -= run.count;
            run.count = 0;
        }
    }
}

/// The headquarters choices of a Random draw: entry 0 (the normal
/// headquarters) is one choice, every other entry as many as its lines.
std::vector<std::uint32_t> HqChoiceCounts(const std::vector<CardEntry>& hqList) {
    std::vector<std::uint32_t> choices;
    for (std::size_t i = 0; i < hqList.size(); ++i) {
        choices.push_back(i == 0 ? 1 : static_cast<std::uint32_t>(std::max(hqList[i].count, 0)));
    }
    return choices;
}

/// Draws one of the remaining headquarters choices and uses it up; the name
/// to add, or nothing for the normal headquarters.
const std::string* DrawHeadquarters(const std::vector<CardEntry>& hqList,
                                    std::vector<std::uint32_t>& choices, DeckRandom& random) {
    std::uint32_t total = 0;
    for (const std::uint32_t count : choices) {
        total += count;
    }
    std::uint32_t index = DrawIndex(random.NextUniform(), total);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (index < choices[i]) {
            --choices[i];
            return i == 0 || hqList[i].name.empty() ? nullptr : &hqList[i].name;
        }
        index -= choices[i];
    }
    return nullptr;  // nothing left to choose: the normal headquarters
}

std::string DeckPrefix(std::int32_t deck, std::int32_t decks) {
    return decks > 1 ? "deck " + std::to_string(deck) + " of " + std::to_string(decks) + ": "
                     : std::string();
}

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
    std::optional<std::int32_t> cap;
    std::uint64_t allowed = 0;  ///< of `left`, what the cap allows
};

/// The cause of a Pool that ran out, naming what took the copies: the
/// filters, the earlier decks, the deck to start from and the cap (only
/// when it held copies back).
BuildError ShortageError(const Shortage& s) {
    const auto number = [](auto value) { return std::to_string(value); };
    const std::string typeName(s.type);
    const std::string capText =
        s.cap && s.allowed < s.left
            ? ", a cap of " + number(*s.cap) + " per card allows " + number(s.allowed)
            : std::string();
    if (s.decks == 1) {
        return BuildError("no " + typeName + " left to draw: the limit asks for " +
                          number(s.limit) + ", " + number(s.left) + " pass the filters" +
                          (s.started > 0
                               ? ", " + number(s.started) + " come from the deck to start from"
                               : std::string()) +
                          capText);
    }
    std::string cause = DeckPrefix(s.deck, s.decks) + "no " + typeName +
                        " left to draw: the limit asks for " + number(s.limit);
    if (s.started > 0) {
        cause += " (" + number(s.started) + " of them from the deck to start from)";
    }
    cause += ", " + number(s.passed) + " pass the filters";
    if (s.reserved > 0) {
        cause += ", the deck to start from holds " + number(s.reserved) + " of them for the " +
                 number(s.decks) + " decks";
    }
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

}  // namespace

BuiltDeck DrawDeck(PoolRuns pools, const std::vector<CardEntry>& hqList,
                   const BuildRequest& request, const StartCards& start) {
    return std::move(DrawDecks(std::move(pools), hqList, request, 1, start).front());
}

std::vector<BuiltDeck> DrawDecks(PoolRuns pools, const std::vector<CardEntry>& hqList,
                                 const BuildRequest& request, std::int32_t decks,
                                 const StartCards& start) {
    if (decks < 1) {
        throw BuildError("no deck to build");
    }
    const std::optional<std::int32_t> cap = request.rules.maxCopies;
    DeckRandom random(request.seed);
    std::array<TypePool, 5> typePools;
    // A start card's copies per deck, by card of the type's Pool; a card
    // that does not pass the filters has no copies there to take.
    std::array<std::vector<std::pair<std::uint32_t, std::uint64_t>>, 5> startCopies;
    // By type, for the message of a Pool that runs out: the copies that pass
    // the filters, and those the deck to start from holds for every deck.
    std::array<std::uint64_t, 5> passedAll{};
    std::array<std::uint64_t, 5> reservedAll{};
    for (const DrawType type : kDrawTypes) {
        std::vector<CardEntry>& pool = pools[Index(type)];
        // A run of no copies offers nothing to draw.
        std::erase_if(pool, [](const CardEntry& run) { return run.count <= 0; });
        const auto& lines = start.lines[Index(type)];
        TypePool& typePool = typePools[Index(type)];
        typePool = MakeTypePool(pool, cap.has_value() || !lines.empty());
        std::unordered_map<std::uint32_t, std::size_t> at;
        for (const StartLine& line : lines) {
            const auto card = typePool.cardOf.find(line.name);
            if (card == typePool.cardOf.end()) {
                continue;
            }
            const auto [place, added] =
                at.try_emplace(card->second, startCopies[Index(type)].size());
            if (added) {
                startCopies[Index(type)].emplace_back(card->second, 0);
            }
            startCopies[Index(type)][place->second].second +=
                static_cast<std::uint64_t>(line.count);
        }
        // Every deck's start copies leave the Pool before the first draw.
        passedAll[Index(type)] = typePool.left;
        for (const auto& [card, copies] : startCopies[Index(type)]) {
            TakeOut(typePool, card, copies * static_cast<std::uint64_t>(decks));
        }
        reservedAll[Index(type)] = passedAll[Index(type)] - typePool.left;
        if (cap) {
            typePool.runsOf.resize(typePool.names.size());
            for (std::size_t run = 0; run < typePool.runs.size(); ++run) {
                typePool.runsOf[typePool.runs[run].card].push_back(run);
            }
        }
    }

    std::vector<std::uint32_t> hqChoices = HqChoiceCounts(hqList);
    if (hqList.empty()) {
        hqChoices.clear();
    }
    const NameOrder& order = request.order ? request.order : NameOrder(DefaultNameOrder);
    std::vector<BuiltDeck> built;
    built.reserve(static_cast<std::size_t>(decks));
    for (std::int32_t deck = 1; deck <= decks; ++deck) {
        const std::string prefix = DeckPrefix(deck, decks);
        std::vector<std::string> names;
        if (start.hq) {
            names.push_back(start.hq->name);
        } else if (request.hqText == kRandomHq) {
            if (const std::string* hq = DrawHeadquarters(hqList, hqChoices, random)) {
                names.push_back(*hq);
            }
        } else if (request.hqText != kNormalHq) {
            names.push_back(request.hqText);
        }

        for (const DrawType type : kDrawTypes) {
            TypePool& pool = typePools[Index(type)];
            const std::int32_t limit = request.limits[Index(type)];
            const std::string typeName(TypeName(type));
            const auto& lines = start.lines[Index(type)];
            std::int64_t started = 0;
            for (const StartLine& line : lines) {
                started += line.count;
                if (started > limit) {
                    throw BuildError(
                        prefix + "deck to start from " +
                        QuotedPath(request.rules.startFrom ? request.rules.startFrom->file
                                                           : std::filesystem::path()) +
                        ", line " + std::to_string(line.line) + ": " + Quoted(line.name) +
                        " makes " + std::to_string(started) + " " + typeName +
                        " cards, above the " + typeName + " limit of " + std::to_string(limit));
                }
                names.insert(names.end(), static_cast<std::size_t>(line.count), line.name);
            }
            const std::uint64_t passed = pool.left;
            const std::int64_t toDraw = limit - started;
            if (toDraw > 0 && passed > UINT32_MAX) {
                throw BuildError(prefix + "too many " + typeName + " copies to draw from: " +
                                 std::to_string(passed) + " pass the filters");
            }
            std::vector<std::uint32_t> inDeck;
            std::vector<HeldBack> held;
            if (cap) {
                inDeck.assign(pool.names.size(), 0);
                for (const auto& [card, copies] : startCopies[Index(type)]) {
                    inDeck[card] = static_cast<std::uint32_t>(copies);
                    if (inDeck[card] >= static_cast<std::uint32_t>(*cap)) {
                        HoldBack(pool, card, held);
                    }
                }
            }
            std::uint64_t allowed = pool.left;
            if (cap) {
                std::vector<std::uint64_t> copies(pool.names.size(), 0);
                for (const Run& run : pool.runs) {
                    copies[run.card] += run.count;
                }
                allowed = 0;
                for (std::size_t card = 0; card < copies.size(); ++card) {
                    if (inDeck[card] < static_cast<std::uint32_t>(*cap)) {
                        allowed += std::min<std::uint64_t>(
                            copies[card], static_cast<std::uint32_t>(*cap) - inDeck[card]);
                    }
                }
            }
            for (std::int64_t draw = 0; draw < toDraw; ++draw) {
                if (pool.left == 0) {
                    throw ShortageError(Shortage{.type = TypeName(type),
                                                 .deck = deck,
                                                 .decks = decks,
                                                 .limit = limit,
                                                 .started = started,
                                                 .passed = passedAll[Index(type)],
                                                 .reserved = reservedAll[Index(type)],
                                                 .left = passed,
                                                 .cap = cap,
                                                 .allowed = allowed});
                }
                std::uint32_t index =
                    DrawIndex(random.NextUniform(), static_cast<std::uint32_t>(pool.left));
                auto run = pool.runs.begin();
                while (index >= run->count) {
                    index -= run->count;
                    ++run;
                }
                // Copies of one run are alike, so taking one from a run and
                // dropping the run when it empties leaves the same sequence as
                // erasing the chosen copy from the list of all copies.
                const std::uint32_t card = run->card;
                names.push_back(*pool.names[card]);
                if (--run->count == 0 && !cap) {
                    pool.runs.erase(run);
                }
                --pool.left;
                // At the cap, the card's other copies leave the Pool for
                // this deck, so the next draw is uniform among those allowed.
                if (cap && ++inDeck[card] >= static_cast<std::uint32_t>(*cap)) {
                    HoldBack(pool, card, held);
                }
            }
            // The next deck may draw them again.
            for (const HeldBack& back : held) {
                pool.runs[back.run].count = back.count;
                pool.left += back.count;
            }
        }

        std::stable_sort(
            names.begin(), names.end(),
            [&order](const std::string& a, const std::string& b) { return order(a, b); });
        built.push_back(CompactResult(names));
    }
    return built;
}

namespace {

StartCards PlaceRulesStart(const Selection& selection, const DeckRules& rules, std::int32_t decks) {
    return rules.startFrom ? PlaceStartDeck(*rules.startFrom, selection, rules.maxCopies, decks)
                           : StartCards{};
}

}  // namespace

BuiltDeck BuildDeck(const Selection& selection, const RefineSettings& settings, Global& global,
                    const BuildRequest& request) {
    const StartCards start = PlaceRulesStart(selection, request.rules, 1);
    CardData cards(global);
    return DrawDeck(BuildPoolRuns(selection, settings, cards), selection.hqList, request, start);
}

std::vector<BuiltDeck> BuildDecks(const Selection& selection, const RefineSettings& settings,
                                  Global& global, const BuildRequest& request, std::int32_t decks) {
    const StartCards start = PlaceRulesStart(selection, request.rules, decks);
    CardData cards(global);
    return DrawDecks(BuildPoolRuns(selection, settings, cards), selection.hqList, request, decks,
                     start);
}

std::string SeveralDeckFileName(std::int32_t deck) {
    return "deck-" + std::to_string(deck) + ".txt";
}

}  // namespace mervick
