/*
 * Checks how a deck is built from a selection: filtered copies form one Pool per card type, a
 * seeded generator picks a headquarters and then copies without replacement, and the names are
 * sorted, merged and printed as count lines. The fixture writes a small card file and runs the
 * whole build, while the Draw helper enters after the filters with Pools given as runs. Both
 * compare the printed lines, so a change in how many random numbers a step uses, or in their
 * order, shows up as a different deck. The generator, the index rule, the name order and the
 * merging are also checked alone.
 */
#include <algorithm>
#include <array>
#include <card_fixtures.h>
#include <gtest/gtest.h>
#include <map>
#include <scratch_dir.h>
#include <set>

#include <mervick/cards/global.h>
#include <mervick/deck/deck_build.h>
#include <mervick/text/errors.h>

namespace mervick {
namespace {

using testing::PassingCard;
using testing::ScratchDir;
using testing::UseCards;
using Lines = std::vector<std::string>;

// The expected indexes fit number * size / 2^32, rounded down: 2,099,557,098 * 5 / 2^32 is about
// 2.44, so copy 2, and 1,162,356,371 * 4 / 2^32 is about 1.08, so copy 1. Other tests build on
// these two draws.
TEST(DeckRandom, KnownStatesAndDraws) {
    DeckRandom random(45'296'789);
    const std::uint32_t first = random.NextUniform();
    EXPECT_EQ(first, 2'099'557'098u);
    EXPECT_EQ(DrawIndex(first, 5), 2u);
    const std::uint32_t second = random.NextUniform();
    EXPECT_EQ(second, 1'162'356'371u);
    EXPECT_EQ(DrawIndex(second, 4), 1u);

    DeckRandom fromZero(0);
    const std::uint32_t one = fromZero.NextUniform();
    EXPECT_EQ(one, 1u);
    // A tiny number scales down to index 0 even for a huge size, which a remainder would not do: 1
    // % 1,000,000 is 1.
    EXPECT_EQ(DrawIndex(one, 1'000'000), 0u);
    EXPECT_EQ(DrawIndex(UINT32_MAX, 7), 6u);  // never past the end
    EXPECT_EQ(DrawIndex(UINT32_MAX, 1), 0u);
}

// A day has 24 * 60 * 60 * 1000 = 86,400,000 milliseconds, so 86,399,999 is the largest seed the
// clock can give. Read the same way, the seed 45,296,789 used throughout is 12:34:56.789.
TEST(DeckRandom, SeedFromClockIsAMillisecondOfTheDay) {
    EXPECT_LT(DeckRandom::SeedFromClock(), 86'400'000u);
}

TEST(DefaultNameOrder, FoldsCaseThenBreaksTiesByBytes) {
    // The names cover a prefix ("Al" before "Alpha"), punctuation, pairs that differ only in case,
    // an exact duplicate and a byte above 0x7F. The last must sort after "zeta", so bytes have to
    // compare as unsigned values; as a signed char, 0xE9 would be negative and come first.
    Lines names = {"beta", "Alpha", "alpha", "Beta", "alpha", "\xE9t\xE9", "zeta", "Al", "A-b"};
    std::stable_sort(names.begin(), names.end(), DefaultNameOrder);
    const Lines expected = {"A-b",  "Al",   "Alpha", "alpha",    "alpha",
                            "Beta", "beta", "zeta",  "\xE9t\xE9"};
    EXPECT_EQ(names, expected);
    // Equal names must compare as not less in either direction, since std::stable_sort requires a
    // strict weak ordering.
    EXPECT_FALSE(DefaultNameOrder("same", "same"));
}

// Only neighbours are merged, so the input has to be sorted first. "Alpha" and "alpha" stay apart
// because the comparison is by bytes, although the name order places them side by side.
TEST(CompactResult, MergesByteEqualNeighboursOnly) {
    const Lines sorted = {"", "Alpha", "Alpha", "alpha", "Beta", "Beta", "Beta"};
    const BuiltDeck expected = {{1, ""}, {2, "Alpha"}, {1, "alpha"}, {3, "Beta"}};
    EXPECT_EQ(CompactResult(sorted), expected);
    EXPECT_TRUE(CompactResult({}).empty());

    const std::string long50(50, 'x');
    // Names are cut to 45 bytes in the result, and the two equal names of 50 bytes still count as
    // one entry of 2.
    EXPECT_EQ(CompactResult({long50, long50}), (BuiltDeck{{2, std::string(45, 'x')}}));
    EXPECT_EQ(DeckLines(expected), (Lines{"1    ", "2    Alpha", "1    alpha", "3    Beta"}));
}

/// A selection of every type, with two headquarters cards:
/// asset Pool  Alpha Alpha Beta Gamma Gamma Gamma, base Pool  Depot Depot Citadel,
/// enhancement Edge, intervention Iris Iris, program Pulse Zap.
class BuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        tools::CardFields blank = PassingCard("Blank", card_type::kAsset);
        // An empty firepower cannot be converted to a number, so filtering this card throws. SetUp
        // leaves it out of the selection; only the test for filter failures adds it.
        blank.firepower = "";
        UseCards(
            m_dir, m_global,
            {PassingCard("Alpha", card_type::kAsset), PassingCard("Beta", card_type::kAsset),
             PassingCard("Gamma", card_type::kAsset), PassingCard("Depot", card_type::kBase),
             PassingCard("Citadel", card_type::kBase), PassingCard("Edge", card_type::kEnhancement),
             PassingCard("Iris", card_type::kIntervention),
             PassingCard("Pulse", card_type::kProgram), PassingCard("Zap", card_type::kProgram),
             PassingCard("Keep", card_type::kHeadquarters),
             PassingCard("Tower", card_type::kHeadquarters), blank});
        Set(DrawType::Asset, {{2, "Alpha"}, {1, "Beta"}, {3, "Gamma"}});
        Set(DrawType::Base, {{2, "Depot"}, {1, "Citadel"}});
        Set(DrawType::Enhancement, {{1, "Edge"}});
        Set(DrawType::Intervention, {{2, "Iris"}});
        Set(DrawType::Program, {{1, "Pulse"}, {1, "Zap"}});
        // Entry 0 stands for the normal headquarters, which adds no line to the deck. "Random"
        // therefore has three choices here: normal, Keep and Tower.
        m_selection.hqList = {{}, {1, "Keep"}, {1, "Tower"}};
        ResetRefineSettings(m_settings);
    }

    // Replaces one type's entries together with their total. The two must agree, because a type
    // whose total is 0 is skipped without a look at its entries.
    void Set(DrawType type, std::vector<CardEntry> entries) {
        std::uint32_t total = 0;  // wraps like the loader's total
        for (const CardEntry& entry : entries) {
            // Summing as unsigned makes overflow wrap instead of being undefined, and negative
            // counts subtract: 5 and -5 give 0.
            total += static_cast<std::uint32_t>(entry.count);
        }
        m_selection.lists[Index(type)] = std::move(entries);
        m_selection.totals[Index(type)] = static_cast<std::int32_t>(total);
    }

    // Runs the whole build, from card file to printed lines. The limits are in the order asset,
    // base, enhancement, intervention, program.
    Lines Build(std::uint32_t seed, std::array<std::int32_t, 5> limits,
                std::string hq = std::string(kNormalHq)) {
        BuildRequest request;
        request.seed = seed;
        request.limits = limits;
        request.hqText = std::move(hq);
        return DeckLines(BuildDeck(m_selection, m_settings, m_global, request));
    }

    ScratchDir m_dir;
    Global m_global;
    Selection m_selection;
    RefineSettings m_settings;
};

TEST_F(BuildTest, PoolsHoldPassingCopiesInSelectionOrder) {
    // The total is 2 + 0 + 1 - 1 + 1 = 3, so the type is looked at. Beta has no copies, Nowhere is
    // not in the card file, and the -1 entry offers nothing but does not take away the Gamma that
    // follows it.
    Set(DrawType::Asset, {{2, "Alpha"}, {0, "Beta"}, {1, "Nowhere"}, {-1, "Gamma"}, {1, "Gamma"}});
    Set(DrawType::Enhancement, {{5, "Edge"}, {-5, "Edge"}});  // total 0: never looked at
    // With this setting off no program passes, while the other types keep their copies.
    m_settings.GlobalCyb = false;
    CardData cards(m_global);
    const Pools pools = BuildPools(m_selection, m_settings, cards);
    EXPECT_EQ(pools[Index(DrawType::Asset)], (Lines{"Alpha", "Alpha", "Gamma"}));
    EXPECT_EQ(pools[Index(DrawType::Base)], (Lines{"Depot", "Depot", "Citadel"}));
    EXPECT_TRUE(pools[Index(DrawType::Enhancement)].empty());
    EXPECT_EQ(pools[Index(DrawType::Intervention)], (Lines{"Iris", "Iris"}));
    EXPECT_TRUE(pools[Index(DrawType::Program)].empty());
}

// Decks worked out by hand from the generator and the draw rule for this
// fixture; the whole sequence of random numbers decides each of them.
TEST_F(BuildTest, GoldenDecks) {
    struct Case {
        std::uint32_t seed;
        Lines deck;
    };
    // For seed 45,296,789 the headquarters takes the first number: 2,099,557,098 * 3 / 2^32 is
    // about 1.47, so choice 1, Keep. The second number picks from the six asset copies:
    // 1,162,356,371 * 6 / 2^32 is about 1.62, so copy 1, the second Alpha. Drawing the
    // headquarters after the cards would change these decks.
    const Case cases[] = {
        {0,
         {"2    Alpha", "1    Citadel", "1    Depot", "1    Edge", "1    Gamma", "1    Iris",
          "1    Pulse"}},
        {45'296'789,
         {"2    Alpha", "1    Beta", "1    Citadel", "1    Depot", "1    Edge", "1    Iris",
          "1    Keep", "1    Zap"}},
        {86'399'999,
         {"2    Alpha", "2    Depot", "1    Edge", "1    Gamma", "1    Iris", "1    Tower",
          "1    Zap"}},
        {1000,
         {"1    Alpha", "1    Citadel", "1    Depot", "1    Edge", "2    Gamma", "1    Iris",
          "1    Keep", "1    Zap"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        EXPECT_EQ(Build(c.seed, {3, 2, 1, 1, 1}, "Random"), c.deck);
        // The second build starts from the same fixture members, so it would differ if the first
        // had used up copies in the selection or kept generator state.
        EXPECT_EQ(Build(c.seed, {3, 2, 1, 1, 1}, "Random"), c.deck) << "not repeatable";
    }
}

/// The draw alone, over Pools given as runs: no card file.
Lines Draw(PoolRuns pools, std::uint32_t seed, std::array<std::int32_t, 5> limits,
           std::string hq = std::string(kNormalHq),
           const std::vector<CardEntry>& hqList = {CardEntry{}}) {
    return DeckLines(
        DrawDeck(std::move(pools), hqList,
                 BuildRequest{.hqText = std::move(hq), .limits = limits, .seed = seed}));
}

// Only the asset Pool is filled; the other four are empty, so their limits have to stay at 0 in
// the tests that use it.
const PoolRuns kFiveAssets = {{{{1, "A0"}, {1, "A1"}, {1, "A2"}, {1, "A3"}, {1, "A4"}}}};

TEST(DrawDeck, DrawsWithoutReplacementInTheKnownOrder) {
    // Seed 45,296,789 takes copy 2 of five, then copy 1 of the four left.
    EXPECT_EQ(Draw(kFiveAssets, 45'296'789, {2, 0, 0, 0, 0}), (Lines{"1    A1", "1    A2"}));
    // From state 0 the first draw takes the first copy.
    EXPECT_EQ(Draw(kFiveAssets, 0, {1, 0, 0, 0, 0}), (Lines{"1    A0"}));
    // Drawing everything yields every copy once.
    EXPECT_EQ(Draw(kFiveAssets, 77, {5, 0, 0, 0, 0}),
              (Lines{"1    A0", "1    A1", "1    A2", "1    A3", "1    A4"}));
    // Runs of several copies draw as the copies spelled out would; runs of no
    // copies offer nothing.
    const PoolRuns runs = {{{{0, "A0"}, {2, "A1"}, {-3, "A2"}, {1, "A3"}}}};
    // The same three copies as above without the empty runs. A run of 0 or -3 copies must not
    // shift the index of the copies behind it.
    const PoolRuns spelled = {{{{1, "A1"}, {1, "A1"}, {1, "A3"}}}};
    for (const std::uint32_t seed : {0u, 45'296'789u, 991u}) {
        EXPECT_EQ(Draw(runs, seed, {2, 0, 0, 0, 0}), Draw(spelled, seed, {2, 0, 0, 0, 0}));
    }
    // The runs hold 2 + 1 = 3 copies, so a limit of 4 cannot be met. The negative run neither adds
    // to that number nor lowers it.
    EXPECT_THROW(Draw(runs, 1, {4, 0, 0, 0, 0}), BuildError);
}

TEST_F(BuildTest, BuildDrawsFromThePoolsOfTheCardFile) {
    Set(DrawType::Asset, {{1, "A0"}, {1, "A1"}, {1, "A2"}, {1, "A3"}, {1, "A4"}});
    UseCards(m_dir, m_global,
             {PassingCard("A0", 'A'), PassingCard("A1", 'A'), PassingCard("A2", 'A'),
              PassingCard("A3", 'A'), PassingCard("A4", 'A')});
    // The composed build and the draw over the same Pools agree.
    for (const std::uint32_t seed : {0u, 45'296'789u, 77u}) {
        // The other types keep their entries from SetUp, but with a limit of 0 they draw nothing
        // and use no number, so both sides see the same sequence.
        EXPECT_EQ(Build(seed, {2, 0, 0, 0, 0}), Draw(kFiveAssets, seed, {2, 0, 0, 0, 0}));
    }
}

TEST(DrawDeck, EveryCopyIsTakenAboutEqually) {
    constexpr int kSeeds = 5'000;
    std::map<std::string, int> hits;
    for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
        // With one asset asked for and the normal headquarters, the deck has exactly one line, so
        // at(0) names the drawn copy.
        ++hits[Draw(kFiveAssets, seed, {1, 0, 0, 0, 0}).at(0)];
    }
    ASSERT_EQ(hits.size(), 5u);
    for (const auto& [line, count] : hits) {
        // 5,000 / 5 = 1,000 hits are expected for each copy, and the tolerance is 50 either way.
        // The seeds are fixed, so the result does not vary between runs.
        EXPECT_NEAR(count, kSeeds / 5, kSeeds / 5 * 0.05) << line;
    }
}

TEST(DrawIndex, EveryCopyOfAPoolOfFiveIsEquallyLikely) {
    // The first and the second draw from five copies over consecutive seeds,
    // with the taken copy removed in between as the build does.
    constexpr std::uint32_t kSeeds = 50'000;
    std::array<int, 5> first{};
    std::array<int, 5> second{};
    for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
        DeckRandom random(seed);
        std::vector<int> pool = {0, 1, 2, 3, 4};
        const std::uint32_t i = DrawIndex(random.NextUniform(), 5);
        ++first[static_cast<std::size_t>(pool[i])];
        pool.erase(pool.begin() + i);
        // The index counts within the four copies left, so it is looked up in the shortened pool
        // to find which original copy it means.
        ++second[static_cast<std::size_t>(pool[DrawIndex(random.NextUniform(), 4)])];
    }
    for (std::size_t copy = 0; copy < 5; ++copy) {
        SCOPED_TRACE("copy " + std::to_string(copy));
        EXPECT_NEAR(first[copy], kSeeds / 5, kSeeds / 5 * 0.05);
        EXPECT_NEAR(second[copy], kSeeds / 5, kSeeds / 5 * 0.05);
    }
}

// "Normal HQ" adds no line and "Random" draws, both matched with their exact case. Other text
// becomes a line of its own without being looked up in the HQ list, is cut to 45 bytes, and merges
// with a card of the same name: "Edge" plus the drawn Edge gives 2.
TEST(DrawDeck, HeadquartersByExactText) {
    struct Case {
        const char* text;
        Lines deck;
    };
    // The table keeps only a pointer into this string, so it has to outlive the cases.
    const std::string long50 = std::string(50, 'h');
    const Case cases[] = {
        {"Normal HQ", {"1    Edge"}},
        {"", {"1    ", "1    Edge"}},
        {"random", {"1    Edge", "1    random"}},
        {"normal hq", {"1    Edge", "1    normal hq"}},
        {"Edge", {"2    Edge"}},
        {"Nothing Real", {"1    Edge", "1    Nothing Real"}},
        {long50.c_str(), {"1    Edge", "1    " + std::string(45, 'h')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("HQ text '") + c.text + "'");
        EXPECT_EQ(Draw({{{}, {}, {{1, "Edge"}}, {}, {}}}, 5, {0, 0, 1, 0, 0}, c.text), c.deck);
    }
}

TEST(DrawDeck, RandomHeadquartersUsesOneNumberEvenWithoutCards) {
    // The asset draw after "Random" must be the draw of the next state.
    for (const std::uint32_t seed : {123u, 9u, 86'000'000u}) {
        DeckRandom stepped(seed);
        stepped.NextUniform();
        // The default HQ list holds just the normal headquarters, so the left side adds no line
        // but still spends one number. The generator's state can serve as a seed, which lets the
        // right side start exactly one step later.
        EXPECT_EQ(Draw(kFiveAssets, seed, {1, 0, 0, 0, 0}, "Random"),
                  Draw(kFiveAssets, stepped.State(), {1, 0, 0, 0, 0}));
    }
}

// An entry of several headquarters lines is drawn as that many entries of
// one line: the same choice for every seed, and the same numbers left for
// the cards after it.
TEST(DrawDeck, AHeadquartersRunDrawsAsItsLinesOneByOne) {
    // Both lists offer 1 + 2 + 1 + 3 = 7 choices in the same order, so one number must land on the
    // same name in either.
    const std::vector<CardEntry> runs = {{}, {2, "Keep"}, {1, "Tower"}, {3, "Keep"}};
    const std::vector<CardEntry> lines = {{},          {1, "Keep"}, {1, "Keep"}, {1, "Tower"},
                                          {1, "Keep"}, {1, "Keep"}, {1, "Keep"}};
    std::set<Lines> seen;
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        const Lines deck = Draw(kFiveAssets, seed, {2, 0, 0, 0, 0}, "Random", runs);
        EXPECT_EQ(deck, Draw(kFiveAssets, seed, {2, 0, 0, 0, 0}, "Random", lines));
        seen.insert(deck);
    }
    // Two of five assets make 10 pairs, and with three possible headquarters at most 30 different
    // decks exist. Reaching more than 20 shows that the comparison above was not made on a few
    // decks only.
    EXPECT_GT(seen.size(), 20u) << "the seeds reach many decks";
}

TEST_F(BuildTest, RandomHeadquartersReachesEveryChoice) {
    std::map<std::string, int> seen;
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        const Lines deck = Build(seed, {0, 0, 0, 0, 0}, "Random");
        // All card limits are 0, so the headquarters is the only possible line and an empty deck
        // means the normal one. Each choice should come up about 100 times in 300 seeds.
        seen[deck.empty() ? "normal" : deck.front()]++;
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_GT(seen["normal"], 60);
    EXPECT_GT(seen["1    Keep"], 60);
    EXPECT_GT(seen["1    Tower"], 60);
}

TEST_F(BuildTest, LimitsOfZeroOrLessDrawNothingAndUseNoNumber) {
    // If the limit of -4 used up a number, the program draw would get a later one and could pick
    // the other card.
    EXPECT_EQ(Build(31, {0, -4, 0, 0, 1}), Build(31, {0, 0, 0, 0, 1}));
    EXPECT_TRUE(Build(31, {-1, 0, INT32_MIN, 0, 0}).empty());
}

TEST_F(BuildTest, AnExhaustedPoolFailsNamingTypeLimitAndPassingCopies) {
    // Iris still passes under "Common", so the shortage comes from the limit alone: 3 asked for, 2
    // copies there.
    m_settings.MaxRarity = "Common";
    Set(DrawType::Intervention, {{2, "Iris"}});
    try {
        Build(1, {0, 0, 0, 3, 0});
        FAIL() << "no BuildError";
    } catch (const BuildError& error) {
        EXPECT_STREQ(error.what(),
                     "no intervention left to draw: the limit asks for 3, 2 pass the filters");
    }
    m_settings.GlobalCyb = false;
    EXPECT_THROW(Build(1, {0, 0, 0, 0, 1}), BuildError);
    // The rarity is matched with its case: the lower-case spelling lets no asset pass, and the
    // message reports 0 copies. GlobalCyb is still off from the step before, but that does not
    // affect assets.
    m_settings.MaxRarity = "common";
    try {
        Build(1, {1, 0, 0, 0, 0});
        FAIL() << "no BuildError";
    } catch (const BuildError& error) {
        EXPECT_STREQ(error.what(),
                     "no asset left to draw: the limit asks for 1, 0 pass the filters");
    }
}

TEST_F(BuildTest, FilterAndLookupFailuresPassOn) {
    Set(DrawType::Asset, {{1, "Alpha"}, {0, "Blank"}});
    // The error comes from the asset entry although only an enhancement is asked for, so a type is
    // filtered even when its limit is 0.
    EXPECT_THROW(Build(1, {0, 0, 1, 0, 0}), ConversionError)
        << "an entry without copies is still filtered";
    m_settings.AssetMaxHp = 1;
    EXPECT_TRUE(Build(1, {0, 0, 0, 0, 0}).empty());

    Global missing;
    missing.SetCardDataPath(m_dir / "gone");
    BuildRequest request;
    // A card file that cannot be read surfaces as IoError and is not turned into a BuildError.
    EXPECT_THROW(BuildDeck(m_selection, m_settings, missing, request), IoError);
}

TEST(DrawDeck, HugeCopyCountsCostNoMemory) {
    const Lines deck =
        Draw({{{{2'000'000'000, "Alpha"}, {100'000'000, "Beta"}}}}, 4, {4, 0, 0, 0, 0});
    std::int32_t drawn = 0;
    for (const std::string& line : deck) {
        // The count is padded to five characters, so the first five hold it, and std::stoi stops
        // at the padding. Only the sum is checked, since the split between the two names depends
        // on the seed.
        drawn += std::stoi(line.substr(0, 5));
    }
    EXPECT_EQ(drawn, 4);
}

TEST_F(BuildTest, TheRequestedOrderSortsTheResult) {
    BuildRequest request;
    request.limits = {0, 0, 0, 2, 1};
    request.seed = 8;
    request.hqText = "Keep";
    // Descending order still puts equal names next to each other, which the merging needs. The
    // headquarters is sorted in among the cards, so Keep lands between the program and Iris.
    request.order = [](std::string_view a, std::string_view b) { return a > b; };
    const Lines deck = DeckLines(BuildDeck(m_selection, m_settings, m_global, request));
    ASSERT_EQ(deck.size(), 3u);
    EXPECT_EQ(deck[1], "1    Keep");
    EXPECT_EQ(deck[2], "2    Iris");
    EXPECT_TRUE(deck[0] == "1    Zap" || deck[0] == "1    Pulse") << deck[0];
}

}  // namespace
}  // namespace mervick
