#include <array>
#include <card_fixtures.h>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <scratch_dir.h>
#include <set>

#include <mervick/cards/global.h>
#include <mervick/deck/counts.h>
#include <mervick/deck/deck_build.h>
#include <mervick/deck/deck_rules.h>
#include <mervick/text/errors.h>

namespace mervick {
namespace {

using testing::DeckListBytes;
using testing::PassingCard;
using testing::ScratchDir;
using testing::UseCards;
using Lines = std::vector<std::string>;
using Limits5 = std::array<std::int32_t, 5>;

/// Copies of each card in a deck.
std::map<std::string, std::int32_t> Copies(const BuiltDeck& deck) {
    std::map<std::string, std::int32_t> copies;
    for (const CardEntry& entry : deck) {
        copies[entry.name] += entry.count;
    }
    return copies;
}

std::int32_t Size(const BuiltDeck& deck) {
    std::int32_t size = 0;
    for (const CardEntry& entry : deck) {
        size += entry.count;
    }
    return size;
}

BuildRequest Request(std::uint32_t seed, Limits5 limits, DeckRules rules = {},
                     std::string hq = std::string(kNormalHq)) {
    BuildRequest request;
    request.seed = seed;
    request.limits = limits;
    request.rules = std::move(rules);
    request.hqText = std::move(hq);
    return request;
}

DeckRules Cap(std::int32_t k) {
    DeckRules rules;
    rules.maxCopies = k;
    return rules;
}

StartDeck Start(std::vector<StartLine> lines) {
    return StartDeck{"start.txt", std::move(lines)};
}

/// Assets Alpha x3, Beta x1, Gamma x2 as runs, Alpha's copies in two runs.
const PoolRuns kAssets = {{{{2, "Alpha"}, {1, "Beta"}, {2, "Gamma"}, {1, "Alpha"}}}};

// The cap: no card past K copies, and the limit that fills the capped Pool
// exactly always succeeds while one more fails naming the cap.
TEST(CopyCap, DrawsNoCardPastTheCapAndFillsTheCappedPool) {
    struct Case {
        std::int32_t cap;
        std::int32_t allowed;  // sum of min(copies, K) over Alpha 3, Beta 1, Gamma 2
    };
    for (const Case& c : {Case{1, 3}, Case{2, 5}, Case{3, 6}, Case{99, 6}}) {
        SCOPED_TRACE("K " + std::to_string(c.cap));
        for (std::uint32_t seed = 0; seed < 200; ++seed) {
            const BuiltDeck deck = DrawDeck(kAssets, {CardEntry{}},
                                            Request(seed, {c.allowed, 0, 0, 0, 0}, Cap(c.cap)));
            ASSERT_EQ(Size(deck), c.allowed);
            for (const auto& [name, copies] : Copies(deck)) {
                ASSERT_LE(copies, c.cap) << name << " seed " << seed;
            }
        }
        try {
            DrawDeck(kAssets, {CardEntry{}}, Request(7, {c.allowed + 1, 0, 0, 0, 0}, Cap(c.cap)));
            ADD_FAILURE() << "one past the capped Pool drew";
        } catch (const BuildError& error) {
            // The cap is named only where it held copies back.
            EXPECT_EQ(std::string(error.what()),
                      "no asset left to draw: the limit asks for " + std::to_string(c.allowed + 1) +
                          ", 6 pass the filters" +
                          (c.allowed < 6 ? ", a cap of " + std::to_string(c.cap) +
                                               " per card allows " + std::to_string(c.allowed)
                                         : ""));
            EXPECT_EQ(error.summary(), "");
        }
    }
}

// Uniform among the copies still allowed: Alpha x2, Beta, Gamma with K = 1
// and two draws. The first draw takes Alpha with 1/2; once it has, Alpha's
// other copy is gone. So {Alpha, Beta} and {Alpha, Gamma} come up with 5/12
// each and {Beta, Gamma} with 1/6. Trimming Alpha to one copy before the
// draw would give 1/3 each; leaving its copy in would give {Alpha, Alpha}.
TEST(CopyCap, EveryAllowedOutcomeComesUpAtItsProbability) {
    const PoolRuns pools = {{{{2, "Alpha"}, {1, "Beta"}, {1, "Gamma"}}}};
    constexpr int kSeeds = 24'000;
    std::map<Lines, int> outcomes;
    for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
        ++outcomes[DeckLines(
            DrawDeck(pools, {CardEntry{}}, Request(seed, {2, 0, 0, 0, 0}, Cap(1))))];
    }
    const std::map<Lines, double> expected = {
        {{"1    Alpha", "1    Beta"}, 5.0 / 12},
        {{"1    Alpha", "1    Gamma"}, 5.0 / 12},
        {{"1    Beta", "1    Gamma"}, 1.0 / 6},
    };
    ASSERT_EQ(outcomes.size(), expected.size());
    for (const auto& [deck, p] : expected) {
        const double mean = kSeeds * p;
        const double band = 4.5 * std::sqrt(kSeeds * p * (1 - p));
        EXPECT_NEAR(outcomes[deck], mean, band) << deck[0] << " + " << deck[1];
    }
}

TEST(CopyCap, WithoutRulesTheDrawIsUnchanged) {
    // The same runs, seeds and limits with and without a cap of 99 (which
    // never binds here): the cap's bookkeeping must not move a draw.
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        EXPECT_EQ(DrawDeck(kAssets, {CardEntry{}}, Request(seed, {4, 0, 0, 0, 0})),
                  DrawDeck(kAssets, {CardEntry{}}, Request(seed, {4, 0, 0, 0, 0}, Cap(99))))
            << seed;
    }
}

/// Assets Alpha, Beta, Gamma, Hidden (filtered out by its HP), bases Depot
/// and Citadel, headquarters Keep and Tower.
class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        tools::CardFields hidden = PassingCard("Hidden", card_type::kAsset);
        hidden.hp = "9";
        UseCards(m_dir, m_global,
                 {PassingCard("Alpha", card_type::kAsset), PassingCard("Beta", card_type::kAsset),
                  PassingCard("Gamma", card_type::kAsset), hidden,
                  PassingCard("Depot", card_type::kBase), PassingCard("Citadel", card_type::kBase),
                  PassingCard("Keep", card_type::kHeadquarters),
                  PassingCard("Tower", card_type::kHeadquarters)});
        Set(DrawType::Asset,
            {{3, "Alpha"}, {1, "Beta"}, {2, "Hidden"}, {2, "Alpha"}, {4, "Gamma"}});
        Set(DrawType::Base, {{2, "Depot"}, {1, "Citadel"}});
        m_selection.hqList = {{}, {1, "Keep"}, {1, "Tower"}};
        ResetRefineSettings(m_settings);
        m_settings.AssetMaxHp = 5;
    }

    void Set(DrawType type, std::vector<CardEntry> entries) {
        std::int32_t total = 0;
        for (const CardEntry& entry : entries) {
            total += entry.count;
        }
        m_selection.lists[Index(type)] = std::move(entries);
        m_selection.totals[Index(type)] = total;
    }

    std::int32_t Available(const DeckRules& rules) {
        CardData cards(m_global);
        return CountAvailable(DrawType::Asset, m_selection, m_settings, cards, rules);
    }

    ScratchDir m_dir;
    Global m_global;
    Selection m_selection;
    RefineSettings m_settings;
};

TEST_F(RulesTest, AvailabilityIsTheCappedSumWithTheStartDeckCounted) {
    // Passing: Alpha 5 (two entries), Beta 1, Gamma 4; Hidden 2 fails its filter.
    struct Case {
        std::optional<std::int32_t> cap;
        std::vector<StartLine> start;
        std::int32_t available;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {}, 10},
        {1, {}, 3},
        {2, {}, 5},
        {4, {}, 9},
        {5, {}, 10},
        // Hidden counts though it fails its filter; two Alphas leave three.
        {std::nullopt, {{1, 2, "Hidden"}, {2, 2, "Alpha"}}, 2 + 2 + 3 + 1 + 4},
        // Under a cap of 3 the two start Alphas leave room for one more.
        {3, {{1, 2, "Alpha"}}, 2 + 1 + 1 + 3},
        // A start headquarters is no asset.
        {2, {{4, 1, "Keep"}}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cap " + (c.cap ? std::to_string(*c.cap) : "none") + ", " +
                     std::to_string(c.start.size()) + " start lines");
        DeckRules rules;
        rules.maxCopies = c.cap;
        if (!c.start.empty()) {
            rules.startFrom = Start(c.start);
        }
        EXPECT_EQ(Available(rules), c.available);
    }
    // No rules: the count as it always was, a negative entry included.
    Set(DrawType::Asset, {{3, "Alpha"}, {-1, "Beta"}});
    EXPECT_EQ(Available({}), 2);
}

TEST_F(RulesTest, StartDeckGoesInFirstAndCountsTowardLimitAndCap) {
    DeckRules rules = Cap(2);
    rules.startFrom =
        Start({{1, 2, "Alpha"}, {3, 1, "Hidden"}, {5, 1, "Citadel"}, {6, 1, "Tower"}});
    for (std::uint32_t seed = 0; seed < 100; ++seed) {
        const BuiltDeck deck = BuildDeck(m_selection, m_settings, m_global,
                                         Request(seed, {5, 1, 0, 0, 0}, rules, "Random"));
        auto copies = Copies(deck);
        // Alpha is at its cap from the start; Hidden bypasses its filter.
        ASSERT_EQ(copies["Alpha"], 2) << seed;
        ASSERT_EQ(copies["Hidden"], 1) << seed;
        ASSERT_EQ(copies["Citadel"], 1) << seed;
        ASSERT_EQ(copies["Depot"], 0) << seed;  // the base limit is filled by the start deck
        ASSERT_EQ(copies["Tower"], 1) << seed;  // its headquarters, whatever Random says
        ASSERT_EQ(copies["Keep"], 0) << seed;
        ASSERT_EQ(copies["Beta"] + copies["Gamma"], 2) << seed;
        ASSERT_LE(copies["Gamma"], 2) << seed;
    }
    // The start headquarters takes no random number: the drawn assets are
    // those of a build with the normal headquarters.
    DeckRules noHq = rules;
    noHq.startFrom->lines.pop_back();
    auto withHq = Copies(BuildDeck(m_selection, m_settings, m_global,
                                   Request(41, {5, 1, 0, 0, 0}, rules, "Random")));
    withHq.erase("Tower");
    EXPECT_EQ(withHq, Copies(BuildDeck(m_selection, m_settings, m_global,
                                       Request(41, {5, 1, 0, 0, 0}, noHq))));
}

TEST_F(RulesTest, StartDeckErrorsNameTheFileLineAndCard) {
    struct Case {
        std::vector<StartLine> lines;
        std::optional<std::int32_t> cap;
        std::int32_t decks;
        std::string error;
    };
    const std::string file = "deck to start from 'start.txt', ";
    const std::vector<Case> cases = {
        {{{1, 1, "Alpha"}, {3, 1, "Nowhere"}},
         std::nullopt,
         1,
         "line 3: 'Nowhere': the card is not in the selection"},
        {{{2, 4, "Beta"}}, std::nullopt, 1, "line 2: 'Beta': 4 copies, the selection holds 1"},
        {{{1, 2, "Alpha"}, {7, 1, "Alpha"}},
         2,
         1,
         "line 7: 'Alpha': 3 copies in all, above the cap of 2 per card"},
        {{{1, 1, "Keep"}, {2, 1, "Tower"}},
         std::nullopt,
         1,
         "line 2: 'Tower': a second headquarters; a deck has one (the first is on line 1)"},
        {{{4, 2, "Keep"}},
         std::nullopt,
         1,
         "line 4: 'Keep': 2 copies of a headquarters; a deck has one"},
        {{{1, 2, "Depot"}},
         std::nullopt,
         2,
         "line 1: 'Depot': 2 copies in each of 2 decks, the selection holds 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            PlaceStartDeck(Start(c.lines), m_selection, c.cap, c.decks);
            ADD_FAILURE() << "placed";
        } catch (const BuildError& error) {
            EXPECT_EQ(error.what(), file + c.error);
        }
    }
    // More of a type than its limit fails the build at the line that passes it.
    DeckRules rules;
    rules.startFrom = Start({{1, 1, "Alpha"}, {2, 2, "Gamma"}});
    try {
        BuildDeck(m_selection, m_settings, m_global, Request(1, {2, 0, 0, 0, 0}, rules));
        ADD_FAILURE() << "built";
    } catch (const BuildError& error) {
        EXPECT_EQ(std::string(error.what()),
                  file + "line 2: 'Gamma' makes 3 asset cards, above the asset limit of 2");
    }
}

TEST_F(RulesTest, ReadStartDeckKeepsLineNumbersAndRefusesBadCounts) {
    const auto good = m_dir.Write("good.txt", "2\tAlpha\r\n0\tBeta\r\n1\tKeep\r\n");
    const StartDeck deck = ReadStartDeck(good);
    EXPECT_EQ(deck.file, good);
    EXPECT_EQ(deck.lines, (std::vector<StartLine>{{1, 2, "Alpha"}, {3, 1, "Keep"}}));

    struct Case {
        const char* bytes;
        const char* cause;
    };
    for (const Case& c :
         {Case{"1\tAlpha\r\n-2\tBeta\r\n",
               "line 2: count -2 of 'Beta': a deck to start from needs counts "
               "above 0"},
          Case{"1\tAlpha\r\nx\tBeta\r\n", "line 2: 'x' is not a valid integer value"}}) {
        const auto bad = m_dir.Write("bad.txt", c.bytes);
        try {
            ReadStartDeck(bad);
            ADD_FAILURE() << c.bytes;
        } catch (const DeckFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.cause);
            EXPECT_NE(error.message().find("bad.txt"), std::string::npos) << error.message();
        }
    }
    EXPECT_THROW(ReadStartDeck(m_dir / "missing.txt"), DeckFileError);
}

// Several decks share no copy, whatever the seed and rules.
TEST(DrawDecks, NoCopyIsInTwoDecks) {
    const PoolRuns pools = {
        {{{3, "Alpha"}, {1, "Beta"}, {4, "Gamma"}, {2, "Alpha"}}, {{3, "Depot"}, {2, "Citadel"}}}};
    const std::map<std::string, std::int32_t> held = {
        {"Alpha", 5}, {"Beta", 1}, {"Gamma", 4}, {"Depot", 3}, {"Citadel", 2}};
    for (const std::optional<std::int32_t> cap :
         {std::optional<std::int32_t>{}, std::optional<std::int32_t>{2}}) {
        DeckRules rules;
        rules.maxCopies = cap;
        for (std::uint32_t seed = 0; seed < 200; ++seed) {
            const auto decks =
                DrawDecks(pools, {CardEntry{}}, Request(seed, {2, 1, 0, 0, 0}, rules), 3);
            ASSERT_EQ(decks.size(), 3u);
            std::map<std::string, std::int32_t> dealt;
            for (const BuiltDeck& deck : decks) {
                ASSERT_EQ(Size(deck), 3);
                for (const auto& [name, copies] : Copies(deck)) {
                    dealt[name] += copies;
                    if (cap) {
                        ASSERT_LE(copies, *cap) << name;
                    }
                }
            }
            for (const auto& [name, copies] : dealt) {
                ASSERT_LE(copies, held.at(name)) << name << " seed " << seed;
            }
            // The first deck is the deck one build of the same request draws.
            ASSERT_EQ(decks[0],
                      DrawDeck(pools, {CardEntry{}}, Request(seed, {2, 1, 0, 0, 0}, rules)));
        }
    }
}

// A Pool that runs dry in a later deck names what took its copies: the
// filters, the earlier decks, the deck to start from, and the cap only
// where it held copies back; the player's sentence says which deck ran out
// of which type.
TEST(DrawDecks, AnExhaustedPoolNamesTheDeckTheTypeAndTheCause) {
    StartCards oneDepot;
    oneDepot.lines[Index(DrawType::Base)] = {StartLine{1, 1, "Depot"}};
    oneDepot.counts[Index(DrawType::Base)] = 1;
    struct Case {
        const char* label;
        PoolRuns pools;
        DeckRules rules;
        StartCards start;
        std::int32_t decks;
        std::string cause;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"the earlier decks took them",
         {{{{3, "Alpha"}}, {{5, "Depot"}}}},
         {},
         {},
         3,
         "deck 3 of 3: no base left to draw: the limit asks for 2, 5 pass the filters, decks 1 to "
         "2 took 4, 1 is left for this deck",
         "Deck 3 of 3 ran out of base cards."},
        {"a cap that holds nothing back is not named",
         {{{{3, "Alpha"}}, {{5, "Depot"}}}},
         Cap(99),
         {},
         3,
         "deck 3 of 3: no base left to draw: the limit asks for 2, 5 pass the filters, decks 1 to "
         "2 took 4, 1 is left for this deck",
         "Deck 3 of 3 ran out of base cards."},
        {"a cap that holds copies back",
         {{{{3, "Alpha"}}, {{3, "Depot"}, {1, "Citadel"}}}},
         Cap(1),
         {},
         2,
         "deck 2 of 2: no base left to draw: the limit asks for 2, 4 pass the filters, deck 1 "
         "took 2, 2 are left for this deck, a cap of 1 per card allows 1",
         "Deck 2 of 2 ran out of base cards."},
        {"the deck to start from holds copies for every deck",
         {{{{3, "Alpha"}}, {{5, "Depot"}}}},
         {},
         oneDepot,
         3,
         "deck 3 of 3: no base left to draw: the limit asks for 2 (1 of them from the deck to "
         "start from), 5 pass the filters, the deck to start from holds 3 of them for the 3 "
         "decks, decks 1 to 2 took 2, 0 are left for this deck",
         "Deck 3 of 3 ran out of base cards."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (std::uint32_t seed = 0; seed < 20; ++seed) {
            try {
                DrawDecks(c.pools, {CardEntry{}}, Request(seed, {1, 2, 0, 0, 0}, c.rules), c.decks,
                          c.start);
                ADD_FAILURE() << "dealt";
            } catch (const BuildError& error) {
                ASSERT_EQ(std::string(error.what()), c.cause) << seed;
                ASSERT_EQ(error.summary(), c.summary);
            }
        }
    }
}

TEST(DrawDecks, HeadquartersAcrossDecks) {
    const std::vector<CardEntry> hqList = {{}, {1, "Keep"}, {2, "Tower"}};
    const PoolRuns none{};
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        // Random: four choices (normal, Keep, Tower twice) for five decks;
        // every choice is taken once, and the fifth deck gets the normal one.
        const auto decks = DrawDecks(none, hqList, Request(seed, {}, {}, "Random"), 5);
        std::multiset<std::string> hqs;
        for (std::size_t i = 0; i < 4; ++i) {
            hqs.insert(decks[i].empty() ? std::string() : decks[i].at(0).name);
        }
        ASSERT_EQ(hqs, (std::multiset<std::string>{"", "Keep", "Tower", "Tower"})) << seed;
        ASSERT_TRUE(decks[4].empty()) << seed;
    }
    // A named headquarters heads every deck.
    for (const BuiltDeck& deck : DrawDecks(none, hqList, Request(1, {}, {}, "Keep"), 3)) {
        EXPECT_EQ(deck, (BuiltDeck{{1, "Keep"}}));
    }
}

TEST_F(RulesTest, SeveralDecksEachBeginWithTheStartDeck) {
    DeckRules rules;
    rules.startFrom = Start({{1, 1, "Depot"}, {2, 1, "Keep"}});
    const auto decks =
        BuildDecks(m_selection, m_settings, m_global, Request(9, {2, 1, 0, 0, 0}, rules), 2);
    ASSERT_EQ(decks.size(), 2u);
    for (const BuiltDeck& deck : decks) {
        auto copies = Copies(deck);
        EXPECT_EQ(copies["Depot"], 1);
        EXPECT_EQ(copies["Keep"], 1);
        EXPECT_EQ(Size(deck), 4);
    }
    // Three decks would need three Depots.
    EXPECT_THROW(
        BuildDecks(m_selection, m_settings, m_global, Request(9, {2, 1, 0, 0, 0}, rules), 3),
        BuildError);
}

// Keep and reroll: the kept copies are start copies, so the rest of a deck
// is drawn from what they leave. The assets hold Alpha 5 (two entries),
// Beta 1 and Gamma 4 that pass; the bases Depot 2 and Citadel 1.
TEST_F(RulesTest, KeptCopiesAreNeverDrawnAgainAndAllStayInTheDeck) {
    const std::map<std::string, std::int32_t> held = {
        {"Alpha", 5}, {"Beta", 1}, {"Gamma", 4}, {"Depot", 2}, {"Citadel", 1}};
    struct Case {
        const char* what;
        std::optional<std::int32_t> cap;
        std::vector<CardEntry> keep;
        Limits5 limits;
    };
    const Case cases[] = {
        // Every Alpha kept: none is left to draw, so Alpha stays at 5.
        {"all of a card", std::nullopt, {{5, "Alpha"}, {1, "Depot"}}, {8, 2, 0, 0, 0}},
        {"all of a card, capped", 5, {{5, "Alpha"}, {1, "Depot"}}, {8, 2, 0, 0, 0}},
        // Under a cap of 3 the kept Alphas reach it: no Alpha is drawn.
        {"up to the cap", 3, {{3, "Alpha"}, {2, "Gamma"}}, {6, 1, 0, 0, 0}},
        {"part of a card", std::nullopt, {{2, "Gamma"}, {1, "Beta"}}, {7, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeckRules rules;
        rules.maxCopies = c.cap;
        BuildRequest request = Request(0, c.limits, rules, "Random");
        request.keep = c.keep;
        request.keep.push_back({1, "Tower"});
        for (std::uint32_t seed = 0; seed < 300; ++seed) {
            request.seed = seed;
            auto copies = Copies(BuildDeck(m_selection, m_settings, m_global, request));
            for (const CardEntry& kept : c.keep) {
                ASSERT_GE(copies[kept.name], kept.count) << kept.name << " seed " << seed;
            }
            for (const auto& [name, most] : held) {
                ASSERT_LE(copies[name], c.cap ? std::min(most, *c.cap) : most)
                    << name << " seed " << seed;
            }
            // The kept headquarters, whatever Random would have drawn.
            ASSERT_EQ(copies["Tower"], 1) << seed;
            ASSERT_EQ(copies["Keep"], 0) << seed;
            copies.erase("Tower");
            std::int32_t size = 0;
            for (const auto& [name, count] : copies) {
                size += count;
            }
            ASSERT_EQ(size, c.limits[0] + c.limits[1]) << seed;
        }
    }
    // A kept headquarters draws no random number: the rest is the deck of
    // the same seed under the normal headquarters.
    BuildRequest keptHq = Request(41, {5, 1, 0, 0, 0}, {}, "Random");
    keptHq.keep = {{1, "Keep"}, {2, "Gamma"}};
    BuildRequest normal = keptHq;
    normal.hqText = kNormalHq;
    normal.keep.erase(normal.keep.begin());
    auto withHq = Copies(BuildDeck(m_selection, m_settings, m_global, keptHq));
    EXPECT_EQ(withHq["Keep"], 1);
    withHq.erase("Keep");
    EXPECT_EQ(withHq, Copies(BuildDeck(m_selection, m_settings, m_global, normal)));
}

TEST_F(RulesTest, KeptLinesAreRefusedByTheirLine) {
    struct Case {
        std::vector<CardEntry> keep;
        std::optional<std::int32_t> cap;
        std::int32_t decks;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{{1, "Alpha"}, {2, "Nowhere"}},
         std::nullopt,
         1,
         "kept '2 Nowhere': the card is not in the selection"},
        {{{2, "Beta"}}, std::nullopt, 1, "kept '2 Beta': 2 copies, the selection holds 1"},
        // The two entries of Alpha hold 5 between them.
        {{{6, "Alpha"}}, std::nullopt, 1, "kept '6 Alpha': 6 copies, the selection holds 5"},
        {{{3, "Gamma"}}, 2, 1, "kept '3 Gamma': 3 copies in all, above the cap of 2 per card"},
        {{{0, "Gamma"}}, std::nullopt, 1, "kept '0 Gamma': a kept card needs a count above 0"},
        {{{1, "Keep"}, {1, "Tower"}},
         std::nullopt,
         1,
         "kept '1 Tower': a second headquarters; a deck has one (the first is kept '1 Keep')"},
        {{{2, "Tower"}},
         std::nullopt,
         1,
         "kept '2 Tower': 2 copies of a headquarters; a deck has one"},
        {{{1, "Depot"}},
         std::nullopt,
         3,
         "kept '1 Depot': 1 copies in each of 3 decks, the selection holds 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            PlaceStartCards(Cap(c.cap.value_or(99)), c.keep, m_selection, c.decks);
            ADD_FAILURE() << "placed";
        } catch (const BuildError& error) {
            EXPECT_EQ(error.what(), c.error);
        }
    }
    // More kept copies of a type than its limit fail the build, naming the
    // kept line that passes the limit.
    BuildRequest request = Request(1, {2, 0, 0, 0, 0});
    request.keep = {{1, "Alpha"}, {2, "Gamma"}};
    try {
        BuildDeck(m_selection, m_settings, m_global, request);
        ADD_FAILURE() << "built";
    } catch (const BuildError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "kept '2 Gamma': makes 3 asset cards, above the asset limit of 2");
    }
    // A typed headquarters the selection lacks is kept as the result list
    // shows it.
    request = Request(1, {1, 0, 0, 0, 0}, {}, "Fortress");
    request.keep = {{1, "Fortress"}};
    EXPECT_EQ(Copies(BuildDeck(m_selection, m_settings, m_global, request))["Fortress"], 1);
}

// The kept copies came from a deck that began with the start deck's, so a
// card begins with the larger of its two counts, never their sum.
TEST_F(RulesTest, KeptCopiesWithAStartDeckTakeTheLargerCountPerCard) {
    DeckRules rules;
    rules.startFrom = Start({{1, 2, "Alpha"}, {2, 3, "Gamma"}, {3, 1, "Tower"}});
    BuildRequest request = Request(7, {6, 0, 0, 0, 0}, rules, "Random");
    // Alpha: 3 kept beat 2 started; Gamma: 3 started beat 1 kept; the
    // kept headquarters is the start deck's own.
    request.keep = {{3, "Alpha"}, {1, "Gamma"}, {1, "Tower"}};
    auto copies = Copies(BuildDeck(m_selection, m_settings, m_global, request));
    EXPECT_EQ(copies["Alpha"], 3);
    EXPECT_EQ(copies["Gamma"], 3);
    EXPECT_EQ(copies["Tower"], 1);
    copies.erase("Tower");
    std::int32_t assets = 0;
    for (const auto& [name, count] : copies) {
        assets += count;
    }
    EXPECT_EQ(assets, 6);  // the limit takes exactly the six: nothing is summed twice

    // A kept line past the start deck's count is refused by its own line.
    request.keep = {{6, "Alpha"}};
    try {
        BuildDeck(m_selection, m_settings, m_global, request);
        ADD_FAILURE() << "built";
    } catch (const BuildError& error) {
        EXPECT_EQ(std::string(error.what()), "kept '6 Alpha': 6 copies, the selection holds 5");
    }
    // Another headquarters than the start deck's is a second one.
    request.keep = {{1, "Keep"}};
    EXPECT_THROW(BuildDeck(m_selection, m_settings, m_global, request), BuildError);
}

TEST_F(RulesTest, SeveralDecksEachBeginWithTheKeptCopies) {
    BuildRequest request = Request(9, {2, 1, 0, 0, 0});
    request.keep = {{1, "Depot"}, {2, "Gamma"}};
    const auto decks = BuildDecks(m_selection, m_settings, m_global, request, 2);
    ASSERT_EQ(decks.size(), 2u);
    for (const BuiltDeck& deck : decks) {
        auto copies = Copies(deck);
        EXPECT_EQ(copies["Depot"], 1);
        EXPECT_EQ(copies["Gamma"], 2);
        EXPECT_EQ(Size(deck), 3);
    }
}

}  // namespace
}  // namespace mervick
