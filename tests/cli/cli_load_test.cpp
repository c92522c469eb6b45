// mervick-cli load: the plain and the JSON listing of a selection, and the
// refinement settings given with --set.

#include <card_fixtures.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <scratch_dir.h>
#include <string>
#include <vector>

#include "cli_run.h"

namespace {

using mervick::testing::ScratchDir;
using namespace mervick::testing::cli;  // the shared helpers of these tests
using mervick::tools::CardDataBytes;
using mervick::tools::CardFields;

TEST(CliLoad, PlainAndJsonShowTheSameSelection) {
    const CliRun plain = Cli({"load", kStarter});
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    const nlohmann::json json = Json(Cli({"load", kStarter, "--json"}));

    // The plain card list is the JSON card list, indented.
    const Lines lines = SplitLines(plain.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Card list:");
    const auto& cardList = json.at("cardList");
    ASSERT_GT(cardList.size(), 5u);
    for (std::size_t i = 0; i < cardList.size(); ++i) {
        EXPECT_EQ(lines.at(i + 1), "  " + cardList[i].get<std::string>());
    }
    EXPECT_EQ(cardList[0], "1    Brightmoor Depot");
    EXPECT_EQ(lines.at(cardList.size() + 1), "Headquarters (shown: Normal HQ):");

    const auto& hq = json.at("hqChoices");
    EXPECT_EQ(hq.at("text"), "Normal HQ");
    ASSERT_GE(hq.at("items").size(), 3u);
    EXPECT_EQ(hq.at("items")[0], "Random");
    EXPECT_EQ(hq.at("items")[1], "Normal HQ");

    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        const int total = json.at("totals").at(type);
        const int available = json.at("available").at(type);
        EXPECT_GT(total, 0);
        EXPECT_GE(available, 0);
        EXPECT_LE(available, total);
        // The plain table row of the type carries both numbers.
        bool found = false;
        for (const std::string& line : lines) {
            if (line.rfind(type, 0) == 0 &&
                line.find(" " + std::to_string(total) + " ") != std::string::npos) {
                found = line.size() >= std::to_string(available).size() &&
                        line.substr(line.size() - std::to_string(available).size()) ==
                            std::to_string(available);
            }
        }
        EXPECT_TRUE(found) << plain.out;
    }
}

TEST(CliLoad, SetNarrowsTheAvailableCopies) {
    const nlohmann::json none =
        Json(Cli({"load", kStarter, "--json", "--set", "MaxRarity=very rare"}));
    for (const char* type : kTypes) {
        EXPECT_EQ(none.at("available").at(type), 0) << type;
    }
    EXPECT_NE(Cli({"load", kStarter, "--set", "MaxRarity=very rare"})
                  .err.find("warning: MaxRarity 'very rare' is none of"),
              std::string::npos);
    EXPECT_EQ(Cli({"load", kStarter, "--set", "MaxRarity=Rare"}).err, "");
    EXPECT_EQ(Cli({"load", kStarter, "--set", "MaxRarity=", "--set", "MaxRarity=Common"}).err, "")
        << "a later ceiling replaces the one warned about";
    EXPECT_NE(Cli({"load", kStarter, "--set", "MaxRarity="}).err.find("MaxRarity '' is none of"),
              std::string::npos);
}

// A general permission set on the command line does what the general
// dialog's Ok does: the four per-type fields of its resource follow, in the
// order of the --set options, so a later per-type field opens one type again.
// Ranges are judged after every --set is applied, so a range may pass through
// minimum > maximum on its way; the result is what the window could store.
TEST(CliLoad, RangesAreJudgedAfterEverySet) {
    const auto available = [](Lines sets) {
        Lines args = {"load", kStarter, "--json"};
        for (const std::string& set : sets) {
            args.push_back("--set");
            args.push_back(set);
        }
        const CliRun run = Cli(args);
        EXPECT_EQ(run.code, 0) << run.err;
        return Json(run).at("available");
    };
    EXPECT_EQ(available({"AssetMaxHp=2", "AssetMinHp=5", "AssetMaxHp=99"}),
              available({"AssetMinHp=5"}));
    EXPECT_EQ(available({"AssetMinHp=1", "AssetMaxHp=99"}), available({}));
    EXPECT_NE(available({"AssetMinHp=99"}), available({}))
        << "the starter selection has assets below 99 HP";
}

TEST(CliLoad, GeneralPermissionsApplyTheGeneralDialogsRule) {
    const auto available = [](Lines sets) {
        Lines args = {"load", kStarter, "--json"};
        for (const std::string& set : sets) {
            args.push_back("--set");
            args.push_back(set);
        }
        return Json(Cli(args)).at("available");
    };
    const nlohmann::json plain = available({});
    struct Case {
        const char* general;
        const char* resource;
    };
    const Case cases[] = {{"Global", "Mil"}, {"Global", "Cov"}, {"Global", "Cyb"}};
    for (const Case& c : cases) {
        const std::string r = c.resource;
        SCOPED_TRACE(r);
        const nlohmann::json closed = available({"Global" + r + "=false"});
        const nlohmann::json byHand =
            available({"Global" + r + "=false", "Asset" + r + "=false", "Base" + r + "=false",
                       "Enhance" + r + "=false", "Interven" + r + "=false"});
        EXPECT_EQ(closed, byHand);
        EXPECT_NE(closed, plain) << "the starter selection has costs of every resource";
        // A later per-type field wins; an earlier one is overruled.
        const nlohmann::json assetsAgain =
            available({"Global" + r + "=false", "Asset" + r + "=true"});
        EXPECT_EQ(assetsAgain.at("asset"), plain.at("asset"));
        EXPECT_EQ(assetsAgain.at("base"), closed.at("base"));
        EXPECT_EQ(available({"Asset" + r + "=true", "Global" + r + "=false"}), closed);
    }
}

// A card data file holding a name twice, out of order: record 0 a program
// of cyber affinity 5, record 3 a base of that name and affinity 0. The
// load finds the base for the first Rook Xeno Gale line (it resumes after
// Null) and the program for the next two (the same name again starts at
// record 0). The program count looks each line up again: Null fails on its
// affinity, the first Rook line resumes after Null and fails on the base's,
// the last line's 2 copies pass. The base's line, asked right after the
// load's last find, starts at record 0 and its program passes as a base.
TEST(CliLoad, ANameTheCardDataHoldsTwiceIsCountedLineByLine) {
    ScratchDir dir;
    const std::string rook = "Rook Xeno Gale";
    CardFields program = mervick::testing::PassingCard(rook, 'P');
    program.cyberAffinity = "5";
    CardFields null = mervick::testing::PassingCard("Null", 'P');
    null.cyberAffinity = "0";
    CardFields base = mervick::testing::PassingCard(rook, 'B');
    base.cyberAffinity = "0";
    mervick::testing::WriteBytes(
        dir / "cards.dat",
        CardDataBytes(
            {program, null, mervick::testing::PassingCard("Rook Flint Kite Umbra", 'H'), base}));
    mervick::testing::WriteBytes(
        dir / "list.txt",
        mervick::testing::DeckListBytes({{2, "Null"}, {1, rook}, {1, rook}, {2, rook}}));
    const nlohmann::json json = Json(Cli(
        {"--cards", (dir / "cards.dat").string(), "load", (dir / "list.txt").string(), "--json"}));
    EXPECT_EQ(json.at("totals").at("base"), 1);
    EXPECT_EQ(json.at("totals").at("program"), 5);
    EXPECT_EQ(json.at("available").at("base"), 1);
    EXPECT_EQ(json.at("available").at("program"), 2);
}

}  // namespace
