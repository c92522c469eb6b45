// Figures for the card data side: lookups through a sorted and a reversed
// deck list, the availability counts, the Pools and a large build, each next
// to the plain memory pass over the same card data bytes that bounds it.
//
// The data is generated at start: 100,000 cards (sorted, as Tandrel writes
// them) and deck lists of 5,000 lines, in a private temporary folder.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <card_writer.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <mervick/cards/global.h>
#include <mervick/deck/counts.h>
#include <mervick/deck/deck_build.h>
#include <mervick/deck/deck_statistics.h>
#include <mervick/files/file_writer.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/deck_list.h>
#include <mervick/selection/selection.h>

namespace {

namespace fs = std::filesystem;
using mervick::kRecordSize;

constexpr std::size_t kCards = 100'000;
constexpr std::size_t kLines = 5'000;
constexpr std::size_t kStride = kCards / kLines;
constexpr std::int32_t kCopiesPerLine = 10;  // 5,000 lines make Pools of 50,000 copies

constexpr char kTypes[] = {'A', 'B', 'E', 'I', 'P'};

std::string CardName(std::size_t i) {
    static const char* const kWords[] = {"Agent", "Bastion", "Cipher", "Drone",   "Echo",
                                         "Flux",  "Gambit",  "Relay",  "Sentinel"};
    char number[16];
    std::snprintf(number, sizeof number, "%06zu", i);
    // Appended piece by piece: GCC 12 at -O3 misreads "a" + b chains (-Wrestrict).
    std::string name = "Zv-";
    name += number;
    name += ' ';
    name += kWords[i % 9];
    return name;
}

struct Data final {
    fs::path dir;
    fs::path cards;
    fs::path sortedList;    // every 20th card, one of each type in turn
    fs::path reversedList;  // the same lines, last first
    fs::path shuffledList;  // the same lines in a fixed random order
    fs::path assetList;     // 5,000 assets, for the large build
    std::string cardBytes;
    std::vector<std::size_t> reversedPositions;  // record index per reversed line

    Data() {
        std::string pattern = (fs::temp_directory_path() / "mervick-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;

        std::vector<mervick::tools::CardFields> all;
        all.reserve(kCards);
        for (std::size_t i = 0; i < kCards; ++i) {
            mervick::tools::CardFields card;
            card.name = CardName(i);
            card.cardType = kTypes[i % 5];
            card.hp = "5";
            card.firepower = "5";
            card.armor = "5";
            card.cyberAffinity = "5";
            card.stealth = card.perception = '3';
            card.militaryProduced = 'Y';
            all.push_back(std::move(card));
        }
        // The numbering already sorts by name; the writer confirms it.
        mervick::tools::SortForLookup(all);
        cardBytes = mervick::tools::CardDataBytes(all);
        cards = dir / "CardStat.Dat";
        mervick::ReplaceFile(cards, cardBytes);
        // A player's card data file was written long before the program
        // runs; wait until this one counts as settled, so that the loads
        // measure what a player's commands cost, not a file just changed.
        std::this_thread::sleep_for(mervick::kSettledAge + std::chrono::milliseconds(100));

        std::vector<std::size_t> picked;
        std::vector<std::size_t> assets;
        for (std::size_t k = 0; k < kLines; ++k) {
            picked.push_back(k * kStride + k % 5);
            assets.push_back(k * kStride);
        }
        sortedList = WriteList("sorted.txt", picked);
        std::reverse(picked.begin(), picked.end());
        reversedList = WriteList("reversed.txt", picked);
        reversedPositions = picked;
        std::shuffle(picked.begin(), picked.end(), std::mt19937(20261215));
        shuffledList = WriteList("shuffled.txt", picked);
        assetList = WriteList("assets.txt", assets);
    }
    ~Data() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    fs::path WriteList(const char* name, const std::vector<std::size_t>& indices) const {
        std::string bytes;
        for (std::size_t i : indices) {
            bytes += std::to_string(kCopiesPerLine);
            bytes += '\t';
            bytes += CardName(i);
            bytes += "\r\n";
        }
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

const Data& TheData() {
    static const Data data;
    return data;
}

void Load(const fs::path& list, mervick::CardData& cards, mervick::Selection& selection) {
    mervick::InputStream in = mervick::OpenDeckListFile(list);
    mervick::DeckListReader reader(in, list.string());
    mervick::DeckLineList cardList;
    mervick::HqChoices hq;
    mervick::LoadSelection(reader, cards, selection, cardList, hq);
    if (cardList.Size() != kLines)
        std::abort();
}

/// The Selection one load command makes of `list`, kept for the commands
/// that follow it, as the window keeps it.
mervick::Selection LoadedSelection(mervick::Global& global, const fs::path& list) {
    mervick::CardData cards(global);
    mervick::Selection selection;
    Load(list, cards, selection);
    return selection;
}

// --- The limits: plain passes over the card data bytes in memory ------------

/// One pass over every byte of the file, looking for a byte no record holds.
void BM_ReadPass(benchmark::State& state) {
    const std::string& bytes = TheData().cardBytes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memchr(bytes.data(), 0xFE, bytes.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadPass)->Unit(benchmark::kMicrosecond);

/// The bytes the reversed list makes the lookup pass over: each name below
/// the one before it is searched from record 0 up to its own record.
void BM_ReadReverseBytes(benchmark::State& state) {
    const Data& data = TheData();
    for (auto _ : state) {
        for (std::size_t position : data.reversedPositions) {
            benchmark::DoNotOptimize(
                std::memchr(data.cardBytes.data(), 0xFE, (position + 1) * kRecordSize));
        }
    }
}
BENCHMARK(BM_ReadReverseBytes)->Unit(benchmark::kMicrosecond)->Iterations(3);

// --- The program's own work --------------------------------------------------

/// The lookup rule alone over the bytes in memory, for the sorted list's
/// names: what the load costs without the file, the stat() per lookup and
/// the deck list reading.
void BM_LookupInBytesSorted(benchmark::State& state) {
    const Data& data = TheData();
    std::vector<std::string> names;
    for (std::size_t k = 0; k < kLines; ++k)
        names.push_back(CardName(k * kStride + k % 5));
    const mervick::CardBytes bytes(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(data.cardBytes.data()), data.cardBytes.size()));
    mervick::LookupState lookup;
    mervick::CardRecord current;
    for (auto _ : state) {
        for (const std::string& name : names) {
            if (!mervick::detail::LookupInBytes(bytes, name, lookup, current, "memory")) {
                std::abort();
            }
        }
    }
}
BENCHMARK(BM_LookupInBytesSorted)->Unit(benchmark::kMicrosecond);

/// 5,000 stat() calls: what asking the file system once per lookup would
/// cost, beside a command that asks the open file once (a yardstick kept
/// from earlier designs; no load makes these calls now).
void BM_StatPerLookup(benchmark::State& state) {
    const std::string path = TheData().cards.string();
    for (auto _ : state) {
        for (std::size_t k = 0; k < kLines; ++k) {
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0)
                std::abort();
            benchmark::DoNotOptimize(info.st_size);
        }
    }
}
BENCHMARK(BM_StatPerLookup)->Unit(benchmark::kMicrosecond);

void LoadBenchmark(benchmark::State& state, const fs::path& list) {
    mervick::Global global;
    global.SetCardDataPath(TheData().cards);
    for (auto _ : state) {
        mervick::Selection selection;
        mervick::CardData cards(global);
        Load(list, cards, selection);
        benchmark::DoNotOptimize(selection.totals);
    }
}

void BM_LoadSorted(benchmark::State& state) {
    LoadBenchmark(state, TheData().sortedList);
}
BENCHMARK(BM_LoadSorted)->Unit(benchmark::kMicrosecond);

/// The sorted load as a program's first command makes it: the card data
/// file read (and its lookup keys made) before the first lookup.
void BM_LoadSortedFirstCommand(benchmark::State& state) {
    for (auto _ : state) {
        mervick::Global global;
        global.SetCardDataPath(TheData().cards);
        mervick::Selection selection;
        mervick::CardData cards(global);
        Load(TheData().sortedList, cards, selection);
        benchmark::DoNotOptimize(selection.totals);
    }
}
BENCHMARK(BM_LoadSortedFirstCommand)->Unit(benchmark::kMicrosecond);

void BM_LoadReversed(benchmark::State& state) {
    LoadBenchmark(state, TheData().reversedList);
}
BENCHMARK(BM_LoadReversed)->Unit(benchmark::kMicrosecond)->Iterations(3);

/// The same list in a random order: about every other name restarts the
/// search from record 0.
void BM_LoadShuffled(benchmark::State& state) {
    LoadBenchmark(state, TheData().shuffledList);
}
BENCHMARK(BM_LoadShuffled)->Unit(benchmark::kMicrosecond)->Iterations(3);

/// A load and the five availability counts that follow it: six passes.
void BM_LoadAndCount(benchmark::State& state) {
    mervick::Global global;
    global.SetCardDataPath(TheData().cards);
    mervick::RefineSettings settings;
    mervick::ResetRefineSettings(settings);
    for (auto _ : state) {
        // One command, one read of the card data file, as LoadSelectionFile.
        mervick::CardData cards(global);
        mervick::Selection selection;
        Load(TheData().sortedList, cards, selection);
        std::int64_t available = 0;
        for (mervick::DrawType type : mervick::kDrawTypes) {
            available += mervick::CountAvailable(type, selection, settings, cards);
        }
        if (available != static_cast<std::int64_t>(kLines) * kCopiesPerLine)
            std::abort();
    }
}
BENCHMARK(BM_LoadAndCount)->Unit(benchmark::kMicrosecond);

/// The five Pools of a build: five passes.
void BM_BuildPools(benchmark::State& state) {
    mervick::Global global;
    global.SetCardDataPath(TheData().cards);
    const mervick::Selection selection = LoadedSelection(global, TheData().sortedList);
    mervick::RefineSettings settings;
    mervick::ResetRefineSettings(settings);
    for (auto _ : state) {
        mervick::CardData cards(global);  // one build command
        const mervick::Pools pools = mervick::BuildPools(selection, settings, cards);
        benchmark::DoNotOptimize(pools.data());
    }
}
BENCHMARK(BM_BuildPools)->Unit(benchmark::kMicrosecond);

/// Builds from the asset list, each with the next seed: `decks` decks of
/// `assets` copies each, under `rules`.
void RunAssetBuilds(benchmark::State& state, int assets, const mervick::DeckRules& rules,
                    int decks) {
    mervick::Global global;
    global.SetCardDataPath(TheData().cards);
    const mervick::Selection selection = LoadedSelection(global, TheData().assetList);
    mervick::RefineSettings settings;
    mervick::ResetRefineSettings(settings);
    mervick::BuildRequest request;
    request.limits = {assets, 0, 0, 0, 0};
    request.rules = rules;
    std::uint32_t seed = 1;
    for (auto _ : state) {
        request.seed = seed++;
        if (decks == 1) {
            const mervick::BuiltDeck deck =
                mervick::BuildDeck(selection, settings, global, request);
            benchmark::DoNotOptimize(deck.data());
        } else {
            const auto built = mervick::BuildDecks(selection, settings, global, request, decks);
            benchmark::DoNotOptimize(built.data());
        }
    }
}

/// A whole build drawing 10,000 copies from an asset Pool of 50,000.
void BM_BuildDeck10000(benchmark::State& state) {
    RunAssetBuilds(state, 10'000, {}, 1);
}
BENCHMARK(BM_BuildDeck10000)->Unit(benchmark::kMicrosecond);

/// The same build under a copy cap of 2: each card of the list has ten
/// copies, so the cap allows exactly 10,000 and holds every card back once
/// it is drawn twice, the cap's most work.
void BM_BuildDeck10000Capped(benchmark::State& state) {
    mervick::DeckRules rules;
    rules.maxCopies = 2;
    RunAssetBuilds(state, 10'000, rules, 1);
}
BENCHMARK(BM_BuildDeck10000Capped)->Unit(benchmark::kMicrosecond);

/// The same total as five decks of 2,000 from the one Pool.
void BM_BuildFiveDecks2000(benchmark::State& state) {
    RunAssetBuilds(state, 2'000, {}, 5);
}
BENCHMARK(BM_BuildFiveDecks2000)->Unit(benchmark::kMicrosecond);

/// The statistics of the deck BM_BuildDeck10000 builds first: the build's
/// filter pass again, then the figures of its names.
void BM_Statistics10000(benchmark::State& state) {
    mervick::Global global;
    global.SetCardDataPath(TheData().cards);
    const mervick::Selection selection = LoadedSelection(global, TheData().assetList);
    mervick::RefineSettings settings;
    mervick::ResetRefineSettings(settings);
    mervick::BuildRequest request;
    request.limits = {10'000, 0, 0, 0, 0};
    request.seed = 1;
    const mervick::BuiltDeck deck = mervick::BuildDeck(selection, settings, global, request);
    for (auto _ : state) {
        mervick::CardData cards(global);  // one statistics command
        const mervick::DeckStatistics statistics =
            mervick::BuiltDeckStatistics(deck, selection, settings, cards);
        benchmark::DoNotOptimize(statistics.copies);
    }
}
BENCHMARK(BM_Statistics10000)->Unit(benchmark::kMicrosecond);

/// The result list's ordering and compaction on 10,000 drawn names.
void BM_SortAndCompact10000(benchmark::State& state) {
    std::vector<std::string> drawn;
    mervick::DeckRandom random(42);
    for (int i = 0; i < 10'000; ++i) {
        drawn.push_back(CardName(mervick::DrawIndex(random.NextUniform(), 3'000) * 7));
    }
    for (auto _ : state) {
        std::vector<std::string> names = drawn;
        std::stable_sort(names.begin(), names.end(), mervick::DefaultNameOrder);
        const std::vector<std::string> lines = mervick::DeckLines(mervick::CompactResult(names));
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_SortAndCompact10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
