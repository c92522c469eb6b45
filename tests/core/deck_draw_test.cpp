#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

#include <mervick/deck/deck_build.h>
#include <mervick/deck/deck_draw.h>
#include <mervick/deck/deck_rules.h>

// The steps of the draw, each alone, on Pools written out in the test.
namespace mervick {
namespace {

using detail::TypePool;
using Lines = std::vector<std::string>;
using CountedNames = std::vector<std::pair<std::string, std::uint32_t>>;

/// The runs a Pool still holds, as (name, copies).
CountedNames RunsOf(const TypePool& pool) {
    CountedNames runs;
    for (const detail::Run& run : pool.runs) {
        runs.emplace_back(*pool.names[run.card], run.count);
    }
    return runs;
}

/// The start copies as (name, copies per deck).
CountedNames StartCopiesOf(const detail::TypeSource& source) {
    CountedNames copies;
    for (const detail::StartCopy& copy : source.startCopies) {
        copies.emplace_back(*source.pool.names[copy.card], copy.copies);
    }
    return copies;
}

// The start deck's copies for every deck leave the Pool before the first
// draw, taken from a card's first runs on; the draw that follows depends on
// which runs are left, so the runs are checked one by one.
TEST(PrepareType, StartCopiesLeaveThePoolForEveryDeckFromACardsFirstRuns) {
    struct Case {
        const char* label;
        std::vector<CardEntry> runs;
        std::vector<StartLine> lines;
        std::int32_t decks;
        CountedNames left;
        CountedNames startCopies;
        std::uint64_t passed;
        std::uint64_t reserved;
    };
    const Case cases[] = {
        {"runs of no copies offer nothing",
         {{2, "Alpha"}, {0, "Beta"}, {-1, "Gamma"}, {3, "Gamma"}},
         {},
         1,
         {{"Alpha", 2}, {"Gamma", 3}},
         {},
         5,
         0},
        {"a first run emptied is gone, the next run gives the rest",
         {{1, "Alpha"}, {1, "Beta"}, {2, "Alpha"}},
         {{1, 1, "Alpha"}},
         2,
         {{"Beta", 1}, {"Alpha", 1}},
         {{"Alpha", 1}},
         4,
         2},
        {"lines of one card add up; a card the filters left out takes nothing",
         {{4, "Alpha"}, {1, "Beta"}},
         {{1, 1, "Alpha"}, {2, 1, "Zed"}, {3, 2, "Alpha"}},
         1,
         {{"Alpha", 1}, {"Beta", 1}},
         {{"Alpha", 3}},
         5,
         3},
        {"the cards come in the order the lines name them",
         {{3, "Alpha"}, {3, "Beta"}},
         {{1, 1, "Beta"}, {2, 1, "Alpha"}},
         3,
         {},
         {{"Beta", 1}, {"Alpha", 1}},
         6,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const detail::TypeSource source = detail::PrepareType(c.runs, c.lines, {}, c.decks);
        EXPECT_EQ(RunsOf(source.pool), c.left);
        EXPECT_EQ(StartCopiesOf(source), c.startCopies);
        EXPECT_EQ(source.pool.left, c.passed - c.reserved);
        EXPECT_EQ(source.passed, c.passed);
        EXPECT_EQ(source.reserved, c.reserved);
    }
}

// What one deck may still draw of a type: a card counts across all its
// runs, and its start copies count toward the cap in every deck.
TEST(AllowedCopies, TheCapCountsACardAcrossItsRunsAndItsStartCopies) {
    struct Case {
        const char* label;
        std::vector<CardEntry> runs;
        std::vector<StartLine> lines;
        std::optional<std::int32_t> cap;
        std::int32_t decks;
        std::uint64_t allowed;
    };
    const std::vector<CardEntry> alpha3beta1 = {{3, "Alpha"}, {1, "Beta"}};
    const Case cases[] = {
        {"no cap: every copy", alpha3beta1, {}, {}, 1, 4},
        {"a cap of 2", alpha3beta1, {}, 2, 1, 3},
        {"a card split in runs is one card",
         {{1, "Alpha"}, {1, "Beta"}, {2, "Alpha"}},
         {},
         1,
         1,
         2},
        {"a start copy counts toward the cap", alpha3beta1, {{1, 1, "Alpha"}}, 2, 1, 2},
        {"a card at the cap from the start gives none", alpha3beta1, {{1, 1, "Alpha"}}, 1, 1, 1},
        {"only the copies every deck's start copies left",
         {{3, "Alpha"}, {2, "Beta"}},
         {{1, 1, "Alpha"}},
         3,
         2,
         3},
        {"no cap: start copies are simply gone", alpha3beta1, {{1, 2, "Alpha"}}, {}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const detail::TypeSource source = detail::PrepareType(c.runs, c.lines, c.cap, c.decks);
        EXPECT_EQ(detail::AllowedCopies(source.pool, source.startCopies, c.cap), c.allowed);
    }
}

// Under a cap, copies held back in one deck come back for the next; the
// card reaching the cap mid-draw leaves the rest of that deck's draws.
TEST(DrawCopies, CopiesTheCapHeldBackComeBackForTheNextDeck) {
    const std::vector<CardEntry> runs = {{3, "Alpha"}, {1, "Beta"}};
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        SCOPED_TRACE(seed);
        detail::TypeSource source = detail::PrepareType(runs, {}, 1, 2);
        DeckRandom random(seed);
        Lines first;
        detail::DrawCopies(source.pool, source.startCopies, 2, 1, random, first);
        std::sort(first.begin(), first.end());
        ASSERT_EQ(first, (Lines{"Alpha", "Beta"}));
        // Alpha's two other copies are back; Beta's only copy is gone.
        ASSERT_EQ(source.pool.left, 2u);
        ASSERT_EQ(detail::AllowedCopies(source.pool, source.startCopies, 1), 1u);
        Lines second;
        detail::DrawCopies(source.pool, source.startCopies, 1, 1, random, second);
        ASSERT_EQ(second, (Lines{"Alpha"}));
    }
    // Without a cap every copy is drawn once, and the Pool is empty.
    detail::TypeSource source = detail::PrepareType(runs, {}, {}, 1);
    DeckRandom random(7);
    Lines all;
    detail::DrawCopies(source.pool, source.startCopies, 4, {}, random, all);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (Lines{"Alpha", "Alpha", "Alpha", "Beta"}));
    EXPECT_EQ(source.pool.left, 0u);
}

/// A headquarters as the tables write it: "-" for the normal one.
std::string Shown(std::optional<std::string_view> hq) {
    return hq ? std::string(*hq) : "-";
}

// Across the decks of one build each choice goes to one deck: a line of
// the HQ list is one choice, entry 0 (the normal headquarters) another; a
// choice taken is skipped by the next number, and once none is open every
// deck gets the normal headquarters. The largest number takes the last open
// choice, 0 the first, 2^31 the middle.
TEST(HqChoices, EachChoiceGoesToOneDeckUntilAllAreTaken) {
    constexpr std::uint32_t kLast = UINT32_MAX;
    constexpr std::uint32_t kHalf = 1u << 31;
    struct Case {
        const char* label;
        std::vector<CardEntry> hqList;
        std::vector<std::uint32_t> numbers;  // one per deck
        Lines hqs;
    };
    const Case cases[] = {
        {"taken choices are skipped, then the normal one",
         {{}, {1, "Keep"}, {2, "Tower"}},
         {kLast, kLast, kLast, kLast, kLast, 0},
         {"Tower", "Tower", "Keep", "-", "-", "-"}},
        {"from the first choice on",
         {{}, {1, "Keep"}, {2, "Tower"}},
         {0, 0, 0, 0, 0},
         {"-", "Keep", "Tower", "Tower", "-"}},
        {"an entry of two lines is two choices",
         {{}, {2, "Keep"}, {1, "Tower"}},
         {kHalf, kHalf, kHalf},
         {"Keep", "Keep", "Tower"}},
        {"counts of 0 or less are no choice",
         {{}, {-3, "Keep"}, {0, "Tower"}, {1, "Gate"}},
         {kLast, kLast, kLast},
         {"Gate", "-", "-"}},
        {"an entry without a name is the normal headquarters",
         {{}, {1, ""}, {1, "Keep"}},
         {0, 0, kLast},
         {"-", "-", "Keep"}},
        {"no HQ list", {}, {0, kLast}, {"-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        detail::HqChoices choices(c.hqList);
        Lines hqs;
        for (const std::uint32_t m : c.numbers) {
            hqs.push_back(Shown(choices.Take(m)));
        }
        EXPECT_EQ(hqs, c.hqs);
    }
}

// One deck's headquarters: the start deck's wins over any text, the text is
// matched exactly, and only "Random" uses a number of the sequence (the
// cards' draws after it depend on that).
TEST(DeckHeadquarters, TheStartDeckThenTheExactTextAndOnlyRandomDrawsANumber) {
    const std::vector<CardEntry> hqList = {{}, {1, "Keep"}, {1, "Tower"}};
    constexpr std::uint32_t kSeed = 45'296'789;  // first number: choice 1 of 3
    struct Case {
        std::string text;
        std::optional<StartLine> startHq;
        std::string hq;
        int numbers;
    };
    const Case cases[] = {
        {"Random", {}, "Keep", 1},
        {"Random", StartLine{3, 1, "Gate"}, "Gate", 0},
        {"Keep", StartLine{3, 1, "Gate"}, "Gate", 0},
        {"Normal HQ", {}, "-", 0},
        {"normal hq", {}, "normal hq", 0},
        {"random", {}, "random", 0},
        {"", {}, "", 0},
        {"Nowhere", {}, "Nowhere", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'" + (c.startHq ? " with a start HQ" : ""));
        detail::HqChoices choices(hqList);
        DeckRandom random(kSeed);
        EXPECT_EQ(Shown(detail::DeckHeadquarters(c.text, c.startHq, choices, random)), c.hq);
        DeckRandom expected(kSeed);
        for (int i = 0; i < c.numbers; ++i) {
            expected.NextUniform();
        }
        EXPECT_EQ(random.State(), expected.State());
    }
}

// The cause of a Pool that ran out, word for word: the window and the CLI
// show it as it is.
TEST(ShortageError, TheCauseNamesWhatTookTheCopies) {
    struct Case {
        detail::Shortage shortage;
        const char* cause;
        const char* summary;
    };
    const Case cases[] = {
        {{.type = "asset", .limit = 3, .passed = 2, .left = 2},
         "no asset left to draw: the limit asks for 3, 2 pass the filters",
         ""},
        {{.type = "base",
          .limit = 4,
          .started = 1,
          .passed = 6,
          .reserved = 1,
          .left = 5,
          .cap = 1,
          .allowed = 2},
         "no base left to draw: the limit asks for 4, 5 pass the filters, 1 come from the deck to "
         "start from, a cap of 1 per card allows 2",
         ""},
        {{.type = "base", .limit = 6, .passed = 5, .left = 5, .cap = 2, .allowed = 5},
         "no base left to draw: the limit asks for 6, 5 pass the filters",
         ""},
        {{.type = "program", .deck = 1, .decks = 3, .limit = 2, .passed = 1, .left = 1},
         "deck 1 of 3: no program left to draw: the limit asks for 2, 1 pass the filters, 1 is "
         "left for this deck",
         "Deck 1 of 3 ran out of program cards."},
        {{.type = "intervention",
          .deck = 2,
          .decks = 2,
          .limit = 4,
          .started = 2,
          .passed = 10,
          .reserved = 4,
          .left = 1},
         "deck 2 of 2: no intervention left to draw: the limit asks for 4 (2 of them from the deck "
         "to start from), 10 pass the filters, the deck to start from holds 4 of them for the 2 "
         "decks, deck 1 took 5, 1 is left for this deck",
         "Deck 2 of 2 ran out of intervention cards."},
        {{.type = "enhancement",
          .deck = 4,
          .decks = 5,
          .limit = 3,
          .passed = 12,
          .left = 3,
          .cap = 1,
          .allowed = 2},
         "deck 4 of 5: no enhancement left to draw: the limit asks for 3, 12 pass the filters, "
         "decks 1 to 3 took 9, 3 are left for this deck, a cap of 1 per card allows 2",
         "Deck 4 of 5 ran out of enhancement cards."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        const BuildError error = detail::ShortageError(c.shortage);
        EXPECT_STREQ(error.what(), c.cause);
        EXPECT_EQ(error.summary(), c.summary);
    }
}

}  // namespace
}  // namespace mervick
