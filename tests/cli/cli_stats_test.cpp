// mervick-cli --stats: the figures of a built deck, of each of several decks
// and of what a loaded selection offers, plain and in JSON.

#include <algorithm>
#include <card_fixtures.h>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <scratch_dir.h>
#include <string>
#include <vector>

#include "cli_run.h"

namespace {

using mervick::testing::ScratchDir;
using namespace mervick::testing::cli;  // the shared helpers of these tests
using mervick::tools::CardFields;

/// A card data file of two assets, a base and a headquarters, and a
/// selection of all of them: 2 Alpha, 1 Bravo, 3 Delta, the Kilo line.
struct StatsFixture final {
    // Declared first because the two path initializers below use it, and members are initialized
    // in declaration order.
    ScratchDir dir;
    std::string cards = (dir / "CardStat.Dat").string();
    std::string selection = (dir / "selection.txt").string();

    // Gives each card a distinct Hp and spreads the costs, production and rarities over different
    // cards, so a wrong figure points to the card that was miscounted.
    StatsFixture() {
        CardFields alpha = mervick::testing::PassingCard("Alpha");
        alpha.hp = "3";
        alpha.militaryCost = "2";
        CardFields bravo = mervick::testing::PassingCard("Bravo");
        bravo.rarity = 'U';
        bravo.hp = "5";
        // A cost that is no number: the tests expect it to count as costing covert, yet to add
        // nothing to the sum.
        bravo.covertCost = "X";
        CardFields delta = mervick::testing::PassingCard("Delta", 'B');
        delta.hp = "7";
        delta.militaryProduced = 'M';
        CardFields kilo = mervick::testing::PassingCard("Kilo", 'H');
        kilo.rarity = 'U';
        mervick::testing::WriteCardData(cards, {alpha, bravo, delta, kilo});
        // The stream is a temporary, closed at the end of this statement, so the list is fully on
        // disk before a run reads it.
        std::ofstream(selection, std::ios::binary) << mervick::testing::DeckListBytes(
            {{2, "Alpha"}, {1, "Bravo"}, {3, "Delta"}, {1, "Kilo"}});
    }

    // Takes the arguments by value, so a test can reuse its own list for the next run without a
    // second --cards in it.
    CliRun Run(Lines args) const {
        args.insert(args.end(), {"--cards", cards});
        return Cli(args);
    }
};

// The limits of 3 assets and 3 bases equal what the selection holds, so every copy must be drawn
// and the expected figures follow from the fixture whatever the seed.
TEST(CliStats, ABuiltDecksFiguresPlainAndJson) {
    const StatsFixture fixture;
    const Lines build = {"build", fixture.selection, "--assets", "3", "--bases", "3", "--hq",
                         "Kilo",  "--seed",          "5"};
    Lines withStats = build;
    withStats.push_back("--stats");
    Lines json = withStats;
    json.push_back("--json");

    const nlohmann::json stats = Json(fixture.Run(json)).at("stats");
    // 3 assets, 3 bases and the headquarters; byType below adds up to 6 because the headquarters
    // is counted apart.
    EXPECT_EQ(stats.at("copies"), 7);
    EXPECT_EQ(
        stats.at("byType"),
        (nlohmann::json{
            {"asset", 3}, {"base", 3}, {"enhancement", 0}, {"intervention", 0}, {"program", 0}}));
    EXPECT_EQ(stats.at("headquarters"), 1);
    EXPECT_EQ(stats.at("notFound"), 0);
    // Common: 2 Alpha and 3 Delta make 5. Uncommon: 1 Bravo and the Kilo headquarters make 2, so
    // rarity counts the headquarters too.
    EXPECT_EQ(stats.at("byRarity"), (nlohmann::json{{"C", 5}, {"U", 2}}));
    // Figures count copies, not names: 2 Alpha at a cost of 2 sum to 4, and the 3 Delta are the
    // producers.
    EXPECT_EQ(
        stats.at("resources").at("military"),
        (nlohmann::json{{"costing", 2}, {"costSum", 4}, {"costNotANumber", 0}, {"producing", 3}}));
    EXPECT_EQ(
        stats.at("resources").at("covert"),
        (nlohmann::json{{"costing", 1}, {"costSum", 0}, {"costNotANumber", 1}, {"producing", 0}}));
    const nlohmann::json& spreads = stats.at("statistics");
    ASSERT_EQ(spreads.size(), 8u);
    // The Hp values are 3, 3 and 5, from two Alpha and one Bravo, so the median is 3. Each
    // histogram entry is a pair of value and copies.
    EXPECT_EQ(spreads[0], (nlohmann::json{{"type", "asset"},
                                          {"field", "Hp"},
                                          {"copies", 3},
                                          {"notANumber", 0},
                                          {"minimum", 3},
                                          {"median", 3},
                                          {"maximum", 5},
                                          {"histogram", {{3, 2}, {5, 1}}}}));
    // The three Delta, all with Hp 7.
    EXPECT_EQ(spreads[6].at("histogram"), (nlohmann::json{{7, 3}}));
    EXPECT_EQ(spreads[7].at("type"), "program");
    // The deck has no program, so its spread is still listed but has a null median instead of a
    // number.
    EXPECT_TRUE(spreads[7].at("median").is_null());

    // Plain: the deck as without --stats, then the table under a heading.
    const CliRun plain = fixture.Run(withStats);
    ASSERT_EQ(plain.code, 0) << plain.err;
    const std::string deck = fixture.Run(build).out;
    // Must stop the test on failure: the substr below throws if the output is shorter than the
    // deck.
    ASSERT_EQ(plain.out.substr(0, deck.size()), deck);
    const Lines table = SplitLines(plain.out.substr(deck.size()));
    ASSERT_GT(table.size(), 2u);
    EXPECT_EQ(table[0], "Statistics:");
    EXPECT_EQ(table[1], "  Copies                            7");
    for (const char* line :
         {"    asset                           3", "    headquarters                    1",
          "    military              2            4            0            3",
          "    covert                1            0            1            0",
          "    asset Hp                        3            0      3      3      5",
          "      value x copies: 3x2 5x1"}) {
        // Rows are matched whole, column spacing included, but may stand anywhere in the table.
        EXPECT_NE(std::find(table.begin(), table.end(), line), table.end()) << line << plain.out;
    }
    Lines toStandardOutput = withStats;
    toStandardOutput.insert(toStandardOutput.end(), {"--out", "-"});
    // With --out - standard output is to hold the deck file alone, so a table there is refused as
    // a usage error.
    const CliRun refused = fixture.Run(toStandardOutput);
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find("--out - and --stats"), std::string::npos) << refused.err;
}

// Nothing is drawn here: the figures cover the copies that pass the settings.
TEST(CliStats, WhatTheSelectionOffersUnderTheSettings) {
    const StatsFixture fixture;
    const Lines load = {"load", fixture.selection, "--set", "AssetMil=false"};
    Lines json = load;
    json.insert(json.end(), {"--stats", "--json"});
    const nlohmann::json listing = Json(fixture.Run(json));
    // Alpha costs military: only Bravo is offered, beside the bases and the
    // headquarters line.
    const nlohmann::json& stats = listing.at("stats");
    EXPECT_EQ(stats.at("byType").at("asset"), 1);
    EXPECT_EQ(stats.at("byType").at("base"), 3);
    EXPECT_EQ(stats.at("headquarters"), 1);
    // Alpha's Hp of 3 is gone along with its two copies, leaving Bravo's 5.
    EXPECT_EQ(stats.at("statistics")[0].at("histogram"), (nlohmann::json{{5, 1}}));
    // The rest of the listing is what it is without --stats.
    nlohmann::json without = listing;
    // Erases from a copy, because stats above still refers into listing.
    without.erase("stats");
    Lines plainJson = load;
    plainJson.push_back("--json");
    EXPECT_EQ(without, Json(fixture.Run(plainJson)));

    Lines withStats = load;
    withStats.push_back("--stats");
    const CliRun plain = fixture.Run(withStats);
    ASSERT_EQ(plain.code, 0) << plain.err;
    const std::string listed = fixture.Run(load).out;
    ASSERT_EQ(plain.out.substr(0, listed.size()), listed);
    const Lines table = SplitLines(plain.out.substr(listed.size()));
    ASSERT_GT(table.size(), 1u);
    EXPECT_EQ(table[0], "Statistics of the copies the selection offers:");
    // 1 Bravo, 3 Delta and 1 Kilo make 5; the two Alpha are filtered out.
    EXPECT_EQ(table[1], "  Copies                            5");
}

// Three decks of one asset and one base use up exactly the 3 assets and 3 Delta held, so the total
// of Alpha is known although the deck that gets Bravo is not.
TEST(CliStats, SeveralDecksGetOneEach) {
    const StatsFixture fixture;
    const Lines build = {"build",  fixture.selection, "--assets", "1",      "--bases",
                         "1",      "--decks",         "3",        "--seed", "9",
                         "--stats"};
    Lines json = build;
    json.push_back("--json");
    const nlohmann::json result = Json(fixture.Run(json));
    const nlohmann::json& stats = result.at("stats");
    // With several decks, stats is an array in the order of decks, and the loop uses one index for
    // both.
    ASSERT_EQ(stats.size(), 3u);
    std::int64_t alphas = 0;
    for (std::size_t i = 0; i < stats.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stats[i].at("byType").at("asset"), 1);
        EXPECT_EQ(stats[i].at("byType").at("base"), 1);
        // An asset costing military is an Alpha: the figures follow each deck.
        const auto copies = CopiesOf(result.at("decks")[i].get<Lines>());
        // The deck that drew Bravo has no Alpha entry, and at() would throw for it.
        const std::int64_t alpha = copies.count("Alpha") != 0 ? copies.at("Alpha") : 0;
        // Expects 1 for a deck with Alpha and 0 for the one with Bravo, so figures summed over all
        // decks or shifted by one would fail.
        EXPECT_EQ(stats[i].at("resources").at("military").at("costing"), alpha);
        alphas += alpha;
    }
    EXPECT_EQ(alphas, 2);  // three decks, one asset each, from 2 Alpha and 1 Bravo

    const CliRun plain = fixture.Run(build);
    ASSERT_EQ(plain.code, 0) << plain.err;
    const Lines lines = SplitLines(plain.out);
    // The first and last headings show that numbering starts at 1 and reaches the third deck.
    for (const char* heading : {"Statistics of deck 1:", "Statistics of deck 3:"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), heading), lines.end()) << plain.out;
    }
}

}  // namespace
