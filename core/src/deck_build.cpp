#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>

#include <mervick/deck_build.h>
#include <mervick/deck_list.h>
#include <mervick/errors.h>
#include <mervick/filters.h>
#include <mervick/global.h>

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

BuiltDeck DrawDeck(PoolRuns pools, const std::vector<CardEntry>& hqList,
                   const BuildRequest& request, const StartCards& start) {
    std::vector<std::string> names;
    DeckRandom random(request.seed);
    // A run of no copies offers nothing to draw.
    for (std::vector<CardEntry>& pool : pools) {
        std::erase_if(pool, [](const CardEntry& run) { return run.count <= 0; });
    }

    if (request.hqText == kRandomHq) {
        // Entry 0 is the placeholder for the normal headquarters, one choice
        // that adds nothing; every other entry is as many choices as lines.
        std::uint32_t choices = hqList.empty() ? 0 : 1;
        for (std::size_t i = 1; i < hqList.size(); ++i) {
            choices += static_cast<std::uint32_t>(std::max(hqList[i].count, 0));
        }
        std::uint32_t index = DrawIndex(random.NextUniform(), choices);
        if (index > 0) {
            for (std::size_t i = 1; i < hqList.size(); ++i) {
                const auto lines = static_cast<std::uint32_t>(std::max(hqList[i].count, 0));
                if (index <= lines) {
                    if (!hqList[i].name.empty()) {
                        names.push_back(hqList[i].name);
                    }
                    break;
                }
                index -= lines;
            }
        }
    } else if (request.hqText != kNormalHq) {
        names.push_back(request.hqText);
    }

    for (const DrawType type : kDrawTypes) {
        std::vector<CardEntry>& pool = pools[Index(type)];
        std::uint64_t left = 0;
        for (const CardEntry& run : pool) {
            left += static_cast<std::uint64_t>(run.count);
        }
        const std::uint64_t passed = left;
        const std::int32_t limit = request.limits[Index(type)];
        if (limit > 0 && passed > UINT32_MAX) {
            throw BuildError("too many " + std::string(TypeName(type)) + " copies to draw from: " +
                             std::to_string(passed) + " pass the filters");
        }
        for (std::int32_t draw = 0; draw < limit; ++draw) {
            if (left == 0) {
                throw BuildError("no " + std::string(TypeName(type)) +
                                 " left to draw: the limit asks for " + std::to_string(limit) +
                                 ", " + std::to_string(passed) + " pass the filters");
            }
            std::uint32_t index = DrawIndex(random.NextUniform(), static_cast<std::uint32_t>(left));
            auto run = pool.begin();
            while (index >= static_cast<std::uint32_t>(run->count)) {
                index -= static_cast<std::uint32_t>(run->count);
                ++run;
            }
            // Copies of one run are alike, so taking one from a run and
            // dropping the run when it empties leaves the same sequence as
            // erasing the chosen copy from the list of all copies.
            names.push_back(run->name);
            if (--run->count == 0) {
                pool.erase(run);
            }
            --left;
        }
    }

    const NameOrder& order = request.order ? request.order : NameOrder(DefaultNameOrder);
    std::stable_sort(names.begin(), names.end(),
                     [&order](const std::string& a, const std::string& b) { return order(a, b); });
    return CompactResult(names);
}

BuiltDeck BuildDeck(const Selection& selection, const RefineSettings& settings, Global& global,
                    const BuildRequest& request) {
    CardData cards(global);
    return DrawDeck(BuildPoolRuns(selection, settings, cards), selection.hqList, request);
}

}  // namespace mervick
