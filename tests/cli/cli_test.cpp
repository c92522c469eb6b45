#include <as_nobody.h>
#include <card_fixtures.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory_bounds.h>
#include <nlohmann/json.hpp>
#include <run_program.h>
#include <scratch_dir.h>
#include <set>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/build_command.h>
#include <mervick/commands.h>
#include <mervick/deck_build.h>
#include <mervick/deck_rules.h>
#include <mervick/global.h>
#include <mervick/native_path.h>
#include <mervick/refine_vars.h>
#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using mervick::testing::ScratchDir;
using Lines = std::vector<std::string>;

const fs::path kSelections = fs::path(MERVICK_SAMPLE_DATA_DIR) / "selections";
const std::string kStarter = (kSelections / "starter.txt").string();

Lines SplitLines(const std::string& text) {
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

using CliRun = mervick::testing::ProgramRun;
using CliOptions = mervick::testing::ProgramOptions;

CliRun Cli(const Lines& args, const CliOptions& options = {}) {
    return mervick::testing::RunProgram(MERVICK_CLI, args, options);
}

nlohmann::json Json(const CliRun& run) {
    EXPECT_EQ(run.code, 0) << run.err;
    return nlohmann::json::parse(run.out);
}

const char* const kTypes[] = {"asset", "base", "enhancement", "intervention", "program"};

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

TEST(CliArguments, EmptyValuesWordsAndPlacesOfCards) {
    struct Case {
        const char* what;
        Lines args;
        std::string err;  // the start of stderr
    };
    const std::string cards = (fs::path(MERVICK_CLI).parent_path() / "CardStat.Dat").string();
    const Case cases[] = {
        {"empty seed", {"build", kStarter, "--seed", ""}, "--seed: the value is empty"},
        {"empty out", {"build", kStarter, "--out", ""}, "--out: the value is empty"},
        {"empty cards", {"--cards", "", "load", kStarter}, "--cards: the value is empty"},
        {"empty selection", {"load", ""}, "SELECTION: the value is empty"},
        {"empty hq", {"build", kStarter, "--hq", ""}, "--hq: the value is empty"},
        {"a line of its own in the hq",
         {"build", kStarter, "--hq", "Zz\r\n9999\tKiln Forge Works"},
         "--hq: 'Zz\\r\\n9999\\tKiln Forge Works' holds a line break, which a deck list line "
         "cannot hold"},
        {"a lone LF in the hq",
         {"build", kStarter, "--hq", "Zz\n"},
         "--hq: 'Zz\\n' holds a line break, which a deck list line cannot hold"},
        {"a word as a limit",
         {"build", kStarter, "--assets", "abc"},
         "--assets: 'abc' is not a whole number"},
        {"a word as a seed",
         {"build", kStarter, "--seed", "12x"},
         "--seed: '12x' is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
    }
    // --cards may follow the subcommand as well as precede it.
    const CliRun after = Cli({"load", kStarter, "--cards", cards, "--json"});
    EXPECT_EQ(after.code, 0) << after.err;
    EXPECT_EQ(Json(after), Json(Cli({"--cards", cards, "load", kStarter, "--json"})));
    const CliRun check = Cli({"check", "--cards", cards});
    EXPECT_EQ(check.code, 0) << check.err;
}

// A number out of range says so and names the range, however large it is;
// a quoted text shows its backslashes doubled, so none reads as an escape.
TEST(CliArguments, MessagesNameTheRangeAndTellABackslashFromAnEscape) {
    struct Case {
        Lines args;
        int code;
        std::string err;  // the first line of stderr, after a build's seed note
    };
    std::vector<Case> cases = {
        {{"build", kStarter, "--seed", "4294967296"},
         2,
         "--seed: 4294967296 is outside 0..4294967295"},
        {{"build", kStarter, "--seed", "-1"}, 2, "--seed: -1 is outside 0..4294967295"},
        {{"build", kStarter, "--seed", "99999999999999999999999"},
         2,
         "--seed: 99999999999999999999999 is outside 0..4294967295"},
        {{"build", kStarter, "--seed", "12x"}, 2, "--seed: '12x' is not a whole number"},
        {{"build", kStarter, "--assets", "10000"}, 2, "--assets: 10000 is outside -999..9999"},
        {{"build", kStarter, "--programs", "-1000"}, 2, "--programs: -1000 is outside -999..9999"},
        {{"build", kStarter, "--bases", "99999999999"},
         2,
         "--bases: 99999999999 is outside -999..9999"},
        {{"load", kStarter, "--set", "AssetMinHp=99999999999"},
         2,
         "--set AssetMinHp=99999999999: field AssetMinHp: 99999999999 is outside 1..99"},
        {{"load", kStarter, "--set", "AssetMinHp=500"},
         2,
         "--set AssetMinHp=500: field AssetMinHp: 500 is outside 1..99"},
        {{"load", kStarter, "--set", "AssetMinHp=$FFFFFFFFF"},
         2,
         "--set AssetMinHp=$FFFFFFFFF: field AssetMinHp: '$FFFFFFFFF' is outside 1..99"},
        {{"load", kStarter, "--set", "AssetMinHp=ten"},
         2,
         "--set AssetMinHp=ten: field AssetMinHp: 'ten' is not a whole number"},
        {{"load", kStarter, "--set", "Back\\slash=1"},
         2,
         "--set Back\\slash=1: unknown refinement field 'Back\\\\slash'"},
        {{"build", kStarter, "--hq", "Back\\r\r\n"},
         2,
         "--hq: 'Back\\\\r\\r\\n' holds a line break, which a deck list line cannot hold"},
    };
#ifndef _WIN32  // there the backslash is the separator, shown as it is
    cases.push_back({{"load", "/nonexistent/Back\\slash.txt"},
                     3,
                     "File '/nonexistent/Back\\\\slash.txt' is not a valid deck file."});
    cases.push_back({{"build", kStarter, "--bases", "1", "--out", "/nonexistent/Back\\x41.txt"},
                     5,
                     "Cannot save '/nonexistent/Back\\\\x41.txt': No such file or directory"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        std::string err = run.err;
        if (err.rfind("Seed ", 0) == 0) {
            err = err.substr(err.find('\n') + 1);
        }
        EXPECT_EQ(err.substr(0, err.find('\n')), c.err);
    }
    // A leading zero is decimal, not octal: 010 is ten.
    const CliRun ten = Cli({"build", kStarter, "--seed", "010"});
    EXPECT_EQ(ten.err.substr(0, ten.err.find('\n')), "Seed 10 (repeat this build with --seed 10)");
}

TEST(CliArguments, EveryPrintedLineShowsControlBytesEscaped) {
#ifdef _WIN32
    GTEST_SKIP() << "control bytes, which Windows file names cannot hold";
#else
    ScratchDir dir;
    const fs::path out = dir / "deck\x1b[31m\r.txt";
    const CliRun run =
        Cli({"build", kStarter, "--bases", "1", "--seed", "3", "--out", out.string()});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("Saved 1 lines to '" + (dir / "deck\\x1B[31m\\r.txt").string() + "'"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::exists(out));

    fs::copy_file(fs::path(MERVICK_CLI).parent_path() / "CardStat.Dat", dir / "cards\t.dat");
    const CliRun check = Cli({"check", "--cards", (dir / "cards\t.dat").string()});
    EXPECT_NE(check.out.find("'" + (dir / "cards\\t.dat").string() + "': "), std::string::npos)
        << check.out;

    const CliRun bad = Cli({"load", kStarter, "--set", std::string("AssetMil=\x07", 10)});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("not '\\x07'"), std::string::npos) << bad.err;

    // mervick-carddata cleans its lines the same way: the output's name, a
    // missing table's name and a table's cell in its error.
    const std::string header =
        "Name\tRarity\tCardType\tHp\tFirepower\tArmor\tStealth\tPerception\tCyberAffinity\t"
        "MilitaryCost\tCovertCost\tCyberopsCost\tMilitaryProduced\tCovertProduced\t"
        "CyberopsProduced\n";
    dir.Write("cards.tsv", header + "Drone\tC\tA\t1\t1\t1\t1\t1\t1\t\t\t\t\t\t\n");
    dir.Write("bad.tsv", header + "Drone\tC\t\x1b]0;x\x07\t1\t1\t1\t1\t1\t1\t\t\t\t\t\t\n");
    struct Case {
        Lines args;
        int code;
        std::string shown;  // in stdout or stderr
    };
    const Case cases[] = {
        {{(dir / "cards.tsv").string(), (dir / "out\x1b[31m.dat").string()},
         0,
         "Wrote 1 cards to " + (dir / "out\\x1B[31m.dat").string()},
        {{(dir / "no\x07such.tsv").string(), (dir / "out.dat").string()},
         2,
         (dir / "no\\x07such.tsv").string()},
        {{(dir / "bad.tsv").string(), (dir / "out.dat").string()}, 1, "not '\\x1B]0;x\\x07'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const CliRun tool = mervick::testing::RunProgram(MERVICK_CARDDATA, c.args);
        EXPECT_EQ(tool.code, c.code) << tool.err;
        const std::string shown = tool.out + tool.err;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_EQ(shown.find_first_of("\x07\x1b\r"), std::string::npos) << shown;
    }
#endif
}

TEST(CliBuild, AFixedSeedRepeatsTheDeck) {
    const Lines args = {"build",      kStarter, "--bases", "2",      "--enhancements", "3",
                        "--programs", "2",      "--hq",    "Random", "--seed",         "424242"};
    const CliRun first = Cli(args);
    const CliRun second = Cli(args);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.err.find("424242"), std::string::npos) << first.err;

    std::size_t drawn = 0;
    for (const std::string& line : SplitLines(first.out)) {
        drawn += static_cast<std::size_t>(std::stoi(line.substr(0, 5)));
    }
    EXPECT_GE(drawn, 7u);
    EXPECT_LE(drawn, 8u);  // plus the headquarters unless it came up normal

    Lines jsonArgs = args;
    jsonArgs.push_back("--json");
    const nlohmann::json json = Json(Cli(jsonArgs));
    EXPECT_EQ(json.at("seed"), 424242);
    EXPECT_EQ(json.at("deck").get<Lines>(), SplitLines(first.out));
}

TEST(CliBuild, WithoutASeedTheClockSeedIsReported) {
    const CliRun run = Cli({"build", kStarter, "--bases", "1"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::size_t at = run.err.find("--seed ");
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::string seed = run.err.substr(at + 7, run.err.find_first_of(")\n", at) - at - 7);
    EXPECT_LT(std::stoul(seed), 86'400'000u);
    EXPECT_EQ(Cli({"build", kStarter, "--bases", "1", "--seed", seed}).out, run.out);
}

TEST(CliBuild, ASavedDeckLoadsBackAsTheDrawnCards) {
    ScratchDir dir;
    const std::string saved = (dir / "deck.txt").string();
    const CliRun built =
        Cli({"build", kStarter, "--bases", "4", "--enhancements", "3", "--interventions", "2",
             "--programs", "2", "--hq", "Random", "--seed", "77", "--out", saved});
    ASSERT_EQ(built.code, 0) << built.err;
    const Lines deck = SplitLines(built.out);

    std::string expected;
    for (const std::string& line : deck) {
        const std::string count = line.substr(0, line.find(' '));
        expected += count + "\t" + line.substr(5) + "\r\n";
    }
    EXPECT_EQ(mervick::testing::ReadFileBytes(saved), expected);

    const nlohmann::json loaded = Json(Cli({"load", saved, "--json"}));
    EXPECT_EQ(loaded.at("cardList").get<Lines>(), deck);
    // Loading the deck again gives every drawn copy back as available.
    EXPECT_EQ(loaded.at("available").at("base"), 4);
    EXPECT_EQ(loaded.at("available").at("enhancement"), 3);
}

std::string Abs(const fs::path& path) {
    return fs::absolute(path).string();
}

/// Copies of each card over the lines "count    name" of one or more decks.
std::map<std::string, int> CopiesOf(const Lines& lines) {
    std::map<std::string, int> copies;
    for (const std::string& line : lines) {
        copies[line.substr(5)] += std::stoi(line.substr(0, 5));
    }
    return copies;
}

TEST(CliRules, TheCapNarrowsTheCountsAndHoldsInTheBuild) {
    const nlohmann::json capped = Json(Cli({"load", kStarter, "--json", "--max-copies", "1"}));
    const nlohmann::json plain = Json(Cli({"load", kStarter, "--json"}));
    // The sample's 16 bases are five cards: one copy of each under a cap of 1.
    EXPECT_EQ(capped.at("available").at("base"), 5);
    EXPECT_EQ(plain.at("available").at("base"), 16);
    EXPECT_EQ(Json(Cli({"load", kStarter, "--json", "--max-copies", "4"})).at("available"),
              plain.at("available"));

    const nlohmann::json deck = Json(
        Cli({"build", kStarter, "--json", "--bases", "5", "--max-copies", "1", "--seed", "12"}));
    EXPECT_EQ(deck.at("deck").size(), 5u);
    for (const auto& [name, copies] : CopiesOf(deck.at("deck").get<Lines>())) {
        EXPECT_EQ(copies, 1) << name;
    }
    const CliRun over =
        Cli({"build", kStarter, "--bases", "6", "--max-copies", "1", "--seed", "12"});
    EXPECT_EQ(over.code, 1);
    EXPECT_NE(over.err.find("no base left to draw: the limit asks for 6, 16 pass the filters, a "
                            "cap of 1 per card allows 5"),
              std::string::npos)
        << over.err;
    for (const char* bad : {"0", "100", "two"}) {
        const CliRun run = Cli({"load", kStarter, "--max-copies", bad});
        EXPECT_EQ(run.code, 2) << bad;
        EXPECT_NE(run.err.find("--max-copies"), std::string::npos) << run.err;
    }
}

TEST(CliRules, AStartDeckGoesInFirstOrIsRefusedByLine) {
    ScratchDir dir;
    const std::string start =
        dir.Write("start.txt", "2\tKiln Forge Works\r\n1\tSaltmarsh Free Company\r\n").string();
    const nlohmann::json built = Json(Cli({"build", kStarter, "--json", "--bases", "3", "--hq",
                                           "Random", "--start-from", start, "--seed", "3"}));
    const auto copies = CopiesOf(built.at("deck").get<Lines>());
    EXPECT_GE(copies.at("Kiln Forge Works"), 2);
    EXPECT_EQ(copies.at("Saltmarsh Free Company"), 1);
    int total = 0;
    for (const auto& [name, count] : copies) {
        total += count;
    }
    EXPECT_EQ(total, 4);  // three bases and the start deck's headquarters

    struct Case {
        const char* what;
        const char* bytes;
        Lines extra;
        int code;
        std::string message;
    };
    const std::string named = "deck to start from '" + start + "', ";
    const Case cases[] = {
        {"a card the selection lacks",
         "1\tKiln Forge Works\r\n1\tNo Such Card\r\n",
         {},
         1,
         named + "line 2: 'No Such Card': the card is not in the selection"},
        {"more copies than the selection",
         "5\tKiln Forge Works\r\n",
         {"--bases", "9"},
         1,
         named + "line 1: 'Kiln Forge Works': 5 copies, the selection holds 4"},
        {"more than the limit",
         "2\tKiln Forge Works\r\n1\tOssuary Archive\r\n",
         {"--bases", "2"},
         1,
         named + "line 2: 'Ossuary Archive' makes 3 base cards, above the base limit of 2"},
        {"above the cap",
         "3\tKiln Forge Works\r\n",
         {"--bases", "3", "--max-copies", "2"},
         1,
         named + "line 1: 'Kiln Forge Works': 3 copies in all, above the cap of 2 per card"},
        {"a negative count",
         "-1\tKiln Forge Works\r\n",
         {},
         3,
         "line 1: count -1 of 'Kiln Forge Works': a deck to start from needs counts above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("start.txt", c.bytes);
        Lines args = {"build", kStarter, "--start-from", start, "--seed", "3"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun run = Cli(args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.message + "\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(CliRules, SeveralDecksShareNoCopyAndPrintAsOneList) {
    const Lines args = {"build", kStarter, "--bases", "4",   "--programs", "2",
                        "--hq",  "Random", "--seed",  "808", "--decks",    "3"};
    Lines jsonArgs = args;
    jsonArgs.push_back("--json");
    const nlohmann::json json = Json(Cli(jsonArgs));
    EXPECT_EQ(json.at("seed"), 808);
    const auto& decks = json.at("decks");
    ASSERT_EQ(decks.size(), 3u);

    const auto held = CopiesOf(Json(Cli({"load", kStarter, "--json"})).at("cardList").get<Lines>());
    Lines all;
    std::set<std::string> headquarters;
    for (const auto& deck : decks) {
        const Lines lines = deck.get<Lines>();
        all.insert(all.end(), lines.begin(), lines.end());
        for (const std::string& line : lines) {
            if (line.find("Vault Nine") != std::string::npos ||
                line.find("Intelligence Bureau") != std::string::npos ||
                line.find("Saltmarsh") != std::string::npos) {
                EXPECT_TRUE(headquarters.insert(line).second) << "two decks head with " << line;
            }
        }
    }
    for (const auto& [name, copies] : CopiesOf(all)) {
        EXPECT_LE(copies, held.at(name)) << name;
    }
    // Deck 1 is the deck of a plain build with the seed.
    const Lines one(args.begin(), args.end() - 2);
    Lines oneJson = one;
    oneJson.push_back("--json");
    EXPECT_EQ(decks[0], Json(Cli(oneJson)).at("deck"));

    // The plain text is the same decks under their headings.
    const CliRun plain = Cli(args);
    ASSERT_EQ(plain.code, 0) << plain.err;
    Lines expected;
    for (std::size_t i = 0; i < decks.size(); ++i) {
        expected.push_back("Deck " + std::to_string(i + 1) + ":");
        for (const auto& line : decks[i]) {
            expected.push_back("  " + line.get<std::string>());
        }
    }
    EXPECT_EQ(SplitLines(plain.out), expected);

    const CliRun dry = Cli({"build", kStarter, "--bases", "5", "--decks", "4", "--seed", "1"});
    EXPECT_EQ(dry.code, 1);
    EXPECT_NE(dry.err.find("deck 4 of 4: no base left to draw: the limit asks for 5, 16 pass the "
                           "filters, decks 1 to 3 took 15, 1 is left for this deck\n"),
              std::string::npos)
        << dry.err;
    for (const Lines& bad :
         {Lines{"--decks", "1"}, Lines{"--decks", "100"}, Lines{"--out-dir", "x"},
          Lines{"--decks", "2", "--out", "x"}, Lines{"--decks", "2", "--force"}}) {
        Lines badArgs = {"build", kStarter, "--bases", "1"};
        badArgs.insert(badArgs.end(), bad.begin(), bad.end());
        EXPECT_EQ(Cli(badArgs).code, 2) << bad[0] << " " << bad[1];
    }
}

TEST(CliRules, OutDirSavesNewFilesAndReplacesOnlyOwnFilesWithForce) {
    ScratchDir dir;
    const fs::path folder = dir / "decks";
    fs::create_directory(folder);
    const Lines args = {"build", kStarter,  "--bases", "3",         "--seed",
                        "21",    "--decks", "2",       "--out-dir", folder.string()};
    Lines jsonArgs = args;
    jsonArgs.push_back("--json");
    const CliRun saved = Cli(jsonArgs);
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_NE(saved.err.find("Saved 2 decks to '" + folder.string() + "'"), std::string::npos)
        << saved.err;
    const auto decks = nlohmann::json::parse(saved.out).at("decks");
    for (int i = 0; i < 2; ++i) {
        std::string bytes;
        for (const auto& line : decks[static_cast<std::size_t>(i)]) {
            const std::string text = line.get<std::string>();
            bytes += text.substr(0, text.find(' ')) + "\t" + text.substr(5) + "\r\n";
        }
        EXPECT_EQ(
            mervick::testing::ReadFileBytes(folder / ("deck-" + std::to_string(i + 1) + ".txt")),
            bytes);
    }

    // Again without --force: refused before anything is written.
    mervick::testing::WriteBytes(folder / "deck-1.txt", "mine\r\n");
    const CliRun again = Cli({"build", kStarter, "--bases", "3", "--seed", "22", "--decks", "2",
                              "--out-dir", folder.string()});
    EXPECT_EQ(again.code, 5);
    EXPECT_NE(again.err.find("deck-1.txt': it already exists"), std::string::npos) << again.err;
    EXPECT_EQ(mervick::testing::ReadFileBytes(folder / "deck-1.txt"), "mine\r\n");
    Lines forced = args;
    forced.push_back("--force");
    EXPECT_EQ(Cli(forced).code, 0);
    EXPECT_NE(mervick::testing::ReadFileBytes(folder / "deck-1.txt"), "mine\r\n");
#ifndef _WIN32
    // With --force still: a FIFO and another user's file are never written.
    fs::remove(folder / "deck-2.txt");
    ASSERT_EQ(::mkfifo((folder / "deck-2.txt").c_str(), 0666), 0);
    const CliRun fifo = Cli(forced);
    EXPECT_EQ(fifo.code, 5);
    EXPECT_NE(fifo.err.find("deck-2.txt': it is there and is not a plain file"), std::string::npos)
        << fifo.err;
    EXPECT_TRUE(fs::is_fifo(folder / "deck-2.txt"));
    fs::remove(folder / "deck-2.txt");
    mervick::testing::WriteBytes(folder / "deck-1.txt", "nobody's\r\n");
    ASSERT_EQ(::chown((folder / "deck-1.txt").c_str(), 65534, 65534), 0);
    const CliRun theirs = Cli(forced);
    EXPECT_EQ(theirs.code, 5);
    EXPECT_NE(theirs.err.find("deck-1.txt': it belongs to "), std::string::npos) << theirs.err;
    EXPECT_EQ(mervick::testing::ReadFileBytes(folder / "deck-1.txt"), "nobody's\r\n");
#endif
}

// --force judges every deck file before it writes one: a file the user may
// not write stops the save as --out stops it, with deck-1.txt untouched.
TEST(CliRules, ForceWritesNoDeckWhenOneMayNotBeWritten) {
#ifdef _WIN32
    GTEST_SKIP() << "runs as the user nobody; Windows read-only files are WindowsWriter cases";
#else
    ScratchDir dir;
    fs::permissions(dir / "", fs::perms::owner_all | fs::perms::group_exec |
                                  fs::perms::others_exec);  // nobody may pass
    const fs::path folder = dir / "decks";
    fs::create_directory(folder);
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    // Files nobody could replace but for the permission bits of deck-2.txt.
    for (const char* name : {"deck-1.txt", "deck-2.txt"}) {
        mervick::testing::WriteBytes(folder / name, "mine\r\n");
        ASSERT_EQ(::chown((folder / name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    fs::permissions(folder / "deck-2.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const CliRun run = Cli({"build", kStarter, "--bases", "3", "--seed", "21", "--decks", "2",
                            "--out-dir", folder.string(), "--force"},
                           {.asNobody = true});
    EXPECT_EQ(run.code, 5) << run.err;
    EXPECT_NE(run.err.find("deck-2.txt': Permission denied\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("--force replaces"), std::string::npos) << run.err;
    for (const char* name : {"deck-1.txt", "deck-2.txt"}) {
        EXPECT_EQ(mervick::testing::ReadFileBytes(folder / name), "mine\r\n") << name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
#endif
}

// The command line the window copies, run through the system's shell as
// the player pastes it, builds the deck the core builds in process from the
// same values, from a folder whose name is full of the shell's characters.
TEST(CliRules, TheBuildCommandLineRepeatsTheBuild) {
    ScratchDir dir;
#ifdef _WIN32
    // No Windows name holds a double quote; cmd's own characters and letters
    // beyond ASCII instead.
    const fs::path folder =
        dir.Path() / mervick::PathFromBytes("it's (a) 100% & Zo\xC3\xAB \xE6\x97\xA5 folder!");
#else
    const fs::path folder = dir / "it's a \"folder\"";
#endif
    fs::create_directory(folder);
    fs::copy_file(kStarter, folder / "-my selection.txt");
    mervick::testing::WriteBytes(folder / "start $HOME.txt", "1\tKiln Forge Works\r\n");
    const fs::path cards = fs::path(MERVICK_CLI).parent_path() / "CardStat.Dat";

    mervick::BuildCommand command;
    command.program = mervick::FullPath(MERVICK_CLI);
    command.cards = cards;
    command.limits = {2, 2, 2, 1, 1};
    command.hqText = "Random";
    command.rules.maxCopies = 2;
    command.rules.startFrom = mervick::ReadStartDeck(folder / "start $HOME.txt");
    command.seed = 45'296'789;

    mervick::Global global;
    global.SetCardDataPath(cards);
    const mervick::LoadedSelection loaded =
        mervick::LoadSelectionFile(folder / "-my selection.txt", command.settings, global);
    mervick::SetGeneralPermission(command.settings, mervick::Resource::Covert, false);
    command.settings.AssetCov = true;
    command.settings.BaseMinHp = 2;
    mervick::BuildRequest request =
        mervick::MakeBuildRequest(command.hqText, command.limits, command.seed);
    request.rules = command.rules;
    const Lines expected =
        mervick::DeckLines(mervick::BuildDeck(loaded.selection, command.settings, global, request));

#ifdef _WIN32
    // As typed at the Command Prompt: /s takes off the outer quotes and runs
    // the rest as it is.
    command.selection = folder / "-my selection.txt";
    const std::string line = mervick::BuildCommandLine(command, mervick::CommandShell::Cmd);
    const wchar_t* comspec = _wgetenv(L"ComSpec");
    const CliRun run = mervick::testing::RunProgram(
        mervick::BytesFromWide(comspec != nullptr ? comspec : L"C:\\windows\\system32\\cmd.exe"),
        {"/d", "/s", "/c", "\"" + line + "\""}, {.verbatim = true});
#else
    command.selection = "-my selection.txt";  // relative: the shell starts in the folder
    const std::string line = mervick::BuildCommandLine(command, mervick::CommandShell::Posix);
    const CliRun run = mervick::testing::RunProgram(
        "/bin/sh", {"-c", line}, {},
        {.environment = {"PATH=/usr/bin:/bin", "HOME=" + dir.Path().string()},
         .workingDirectory = folder});
#endif
    ASSERT_EQ(run.code, 0) << line << "\n" << run.err;
    EXPECT_EQ(SplitLines(run.out), expected) << line;
    EXPECT_NE(line.find("--set=GlobalCov=false"), std::string::npos) << line;
    EXPECT_NE(line.find("--set=AssetCov=true"), std::string::npos) << line;
}

TEST(CliFailures, MessagesAndExitCodes) {
    ScratchDir dir;
    mervick::testing::WriteBytes(dir / "bad.txt",
                                 "1\tBrightmoor Depot\r\n2\tHoneypot\r\n7x\tHoneypot\r\n");
    const std::string bad = (dir / "bad.txt").string();
    const std::string missingFolderOut = (dir / "no-folder" / "deck.txt").string();
    const std::string invalidBad = "File '" + Abs(bad) + "' is not a valid deck file.\n";
    const std::string invalidMissing =
        "File '" + Abs(dir / "missing.txt") + "' is not a valid deck file.\n";
    const std::string problem =
        "Problem generating deck. Please check that the settings do not conflict.\n";

    struct Case {
        const char* what;
        Lines args;
        int code;
        std::string errStart;  // the whole first line(s) expected on stderr
    };
    const Case cases[] = {
        {"missing card data",
         {"--cards", (dir / "none.dat").string(), "load", kStarter},
         4,
         "You must have a Tandrel card data file in order to use this program!\n"},
        {"card data is a folder",
         {"--cards", (dir / "").string(), "check"},
         6,
         "Cannot use '" + (dir / "").string() + "': it is a folder, not a card data file\n"},
        {"bad count", {"load", bad}, 3, invalidBad + "line 3: '7x' is not a valid integer value\n"},
        {"bad count when building", {"build", bad, "--bases", "1"}, 3, invalidBad + "line 3: "},
        {"missing deck list", {"load", (dir / "missing.txt").string()}, 3, invalidMissing},
        {"exhausted pool",
         {"build", kStarter, "--bases", "999", "--seed", "1"},
         1,
         problem + "no base left to draw: the limit asks for 999, "},
        {"unknown field", {"load", kStarter, "--set", "NoSuchField=1"}, 2, "--set NoSuchField=1"},
        {"bad boolean", {"load", kStarter, "--set", "AssetMil=maybe"}, 2, "--set AssetMil=maybe"},
        {"bad bound", {"build", kStarter, "--set", "BaseMinHp=ten"}, 2, "--set BaseMinHp=ten"},
        {"no equals sign", {"load", kStarter, "--set", "GlobalCyb"}, 2, "--set expects"},
        // The window's range controls stop at 1 and 99; the command line
        // stores nothing they could not show.
        {"bound above the range",
         {"load", kStarter, "--set", "AssetMinHp=500"},
         2,
         "--set AssetMinHp=500: field AssetMinHp: 500 is outside 1..99\n"},
        {"bound one above the range",
         {"build", kStarter, "--set", "BaseMaxHp=100"},
         2,
         "--set BaseMaxHp=100: field BaseMaxHp: 100 is outside 1..99\n"},
        {"bound below the range",
         {"load", kStarter, "--set", "ProgramMinCa=0"},
         2,
         "--set ProgramMinCa=0: field ProgramMinCa: 0 is outside 1..99\n"},
        {"minimum above its maximum",
         {"load", kStarter, "--set", "AssetMinFp=50", "--set", "AssetMaxFp=20"},
         2,
         "--set: AssetMinFp 50 is above AssetMaxFp 20; a range needs its minimum at or below "
         "its maximum\n"},
        {"maximum lowered below the minimum",
         {"build", kStarter, "--bases", "1", "--set", "AssetMinStealth=2", "--set",
          "AssetMaxStealth=1"},
         2,
         "--set: AssetMinStealth 2 is above AssetMaxStealth 1;"},
        {"no command", {}, 2, ""},
        {"unknown option", {"load", kStarter, "--frobnicate"}, 2, ""},
        {"bad limit", {"build", kStarter, "--assets", "many"}, 2, ""},
        // Five digits would leave no room between a saved count and its name.
        {"limit beyond four characters",
         {"build", kStarter, "--assets", "10000"},
         2,
         "--assets: 10000 is outside -999..9999\n"},
        {"save into a missing folder",
         {"build", kStarter, "--bases", "1", "--seed", "3", "--out", missingFolderOut},
         5,
         "Cannot save '" + missingFolderOut + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        // The seed note may come first on a build; the message follows it.
        std::string err = run.err;
        if (err.rfind("Seed ", 0) == 0) {
            err = err.substr(err.find('\n') + 1);
        }
        EXPECT_EQ(err.substr(0, c.errStart.size()), c.errStart) << run.err;
        if (c.code == 3 || c.code == 1) {
            EXPECT_EQ(run.out, "") << "a failed command prints no result";
        }
    }
    EXPECT_FALSE(fs::exists(missingFolderOut));
}

TEST(CliFailures, AnExhaustedPoolNamesTheCopiesThatPass) {
    const nlohmann::json loaded = Json(Cli({"load", kStarter, "--json"}));
    const int bases = loaded.at("available").at("base");
    const CliRun run =
        Cli({"build", kStarter, "--bases", std::to_string(bases + 1), "--seed", "5"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("no base left to draw: the limit asks for " + std::to_string(bases + 1) +
                           ", " + std::to_string(bases) + " pass the filters"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Cli({"build", kStarter, "--bases", std::to_string(bases), "--seed", "5"}).code, 0);
}

TEST(CliHelp, HelpAndVersion) {
    const CliRun version = Cli({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "Version 2.0\n");
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* word : {"load", "build", "check", "--cards"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    // The player's card data folder as this system names it.
#ifdef _WIN32
    EXPECT_NE(help.out.find("%LOCALAPPDATA%\\Mervick\\CardStat.Dat"), std::string::npos);
    EXPECT_EQ(help.out.find("XDG"), std::string::npos);
#else
    EXPECT_NE(help.out.find("$XDG_DATA_HOME/mervick/CardStat.Dat"), std::string::npos);
#endif
    // How a card's name is given on this system's command line.
#ifdef _WIN32
    EXPECT_NE(help.out.find("--hq \"Zo\xC3\xAB\" finds the card Zo\xC3\xAB"), std::string::npos)
        << help.out;
#else
    EXPECT_NE(help.out.find("\"Zo$(printf '\\353')\" for Zo\xC3\xAB"), std::string::npos)
        << help.out;
#endif
    const CliRun buildHelp = Cli({"build", "--help"});
    EXPECT_EQ(buildHelp.code, 0);
    EXPECT_NE(buildHelp.out.find("--seed"), std::string::npos);
    EXPECT_NE(Cli({"load", "--help"}).out.find("takes 1 to 99"), std::string::npos);
}

using mervick::tools::CardDataBytes;
using mervick::tools::CardFields;
using mervick::tools::EncodeRecord;
using mervick::tools::JoinRecords;
using mervick::tools::PutRawShortText;

CardFields Asset(std::string name) {
    return mervick::testing::CardWithStatistics(std::move(name), 'A', '1');
}

TEST(CliCheck, SampleDataIsWhole) {
    const CliRun run = Cli({"check"});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(" 0 damaged"), std::string::npos) << run.out;
}

TEST(CliCheck, ReportsEveryDamagedRecord) {
    ScratchDir dir;
    CardFields blankHp = Asset("Blank Hp");
    blankHp.hp = "";
    CardFields program = Asset("Prog");
    program.cardType = 'P';
    program.cyberAffinity = "x";
    program.hp = "";  // a program's Hp is never read
    CardFields base = Asset("Wall");
    base.cardType = 'B';
    base.firepower = "";  // nor a base's firepower
    auto longName = EncodeRecord(Asset("Long"));
    PutRawShortText(longName, 0, 50, std::string(45, 'L'));
    auto wideHp = EncodeRecord(Asset("Wide"));
    PutRawShortText(wideHp, 49, 3, "12");
    std::string bytes = JoinRecords({EncodeRecord(Asset("Alpha")), EncodeRecord(blankHp),
                                     EncodeRecord(program), EncodeRecord(base), longName, wideHp});
    bytes += JoinRecords({EncodeRecord(Asset("Tail"))}).substr(0, 60);
    mervick::testing::WriteBytes(dir / "cards.dat", bytes);

    const CliRun run = Cli({"--cards", (dir / "cards.dat").string(), "check"});
    EXPECT_EQ(run.code, 1);
    const Lines expected = {
        "record 1 'Blank Hp': Hp '' is not a number",
        "record 2 'Prog': CyberAffinity 'x' is not a number",
        "record 4 '" + std::string(45, 'L') + "': Name length 50 is over its capacity 45",
        "record 5 'Wide': Hp length 3 is over its capacity 2",
        "record 6 'Tail': partial record of 60 bytes (a record is 112)",
        "'" + (dir / "cards.dat").string() + "': 6 whole records, 5 damaged",
    };
    EXPECT_EQ(SplitLines(run.out), expected);

    mervick::testing::WriteBytes(dir / "empty.dat", "");
    EXPECT_EQ(Cli({"--cards", (dir / "empty.dat").string(), "check"}).code, 1);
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

// Every reader refuses a card data file above kMaxCardDataBytes: the check
// says so, the load fails on it, and the card data writer refuses a table of
// more cards than such a file holds instead of writing one. Sparse files of
// zero records stand for the files at the limit and one record beyond.
TEST(CliCheck, ReadersCheckAndWriterShareTheSizeLimit) {
    ScratchDir dir;
    const std::uint64_t limit = mervick::kMaxCards;
    mervick::testing::WriteBytes(dir / "list.txt", "1\tAlpha\r\n");
    struct Case {
        std::uint64_t records;
        int checkCode;
        int loadCode;
    };
    for (const Case& c : {Case{limit, 0, 0}, Case{limit + 1, 1, 3}}) {
        SCOPED_TRACE(c.records);
        const fs::path cards = dir / ("cards-" + std::to_string(c.records) + ".dat");
        { std::ofstream(cards) << ""; }
        fs::resize_file(cards, c.records * 112);
        const std::string tooLarge = mervick::CardDataTooLarge(c.records * 112);
        const CliRun check = Cli({"--cards", cards.string(), "check"});
        EXPECT_EQ(check.code, c.checkCode) << check.out;
        EXPECT_EQ(check.out.find(tooLarge) != std::string::npos, c.checkCode != 0) << check.out;
        const CliRun load = Cli({"--cards", cards.string(), "load", (dir / "list.txt").string()});
        EXPECT_EQ(load.code, c.loadCode) << load.err;
        EXPECT_EQ(load.err.find(tooLarge) != std::string::npos, c.loadCode != 0) << load.err;
    }

    // A table of the most cards a file holds is written and checks whole;
    // one row more is refused at that row, and nothing is written.
    {
        std::ofstream table(dir / "cards.tsv", std::ios::binary);
        table << "Name\tRarity\tCardType\tHp\tFirepower\tArmor\tStealth\tPerception\t"
                 "CyberAffinity\tMilitaryCost\tCovertCost\tCyberopsCost\tMilitaryProduced\t"
                 "CovertProduced\tCyberopsProduced\n";
        char name[16];
        for (std::uint64_t i = 0; i < limit; ++i) {
            std::snprintf(name, sizeof name, "c%07llu", static_cast<unsigned long long>(i));
            table << name << "\tC\tH\n";  // a headquarters reads no statistic
        }
    }
    const fs::path written = dir / "written.dat";
    const CliRun atLimit = mervick::testing::RunProgram(
        MERVICK_CARDDATA, {(dir / "cards.tsv").string(), written.string()});
    EXPECT_EQ(atLimit.code, 0) << atLimit.err;
    EXPECT_EQ(fs::file_size(written), limit * 112);
    EXPECT_EQ(Cli({"--cards", written.string(), "check"}).code, 0);
    fs::remove(written);

    { std::ofstream(dir / "cards.tsv", std::ios::binary | std::ios::app) << "d\tC\tH\n"; }
    const CliRun beyond = mervick::testing::RunProgram(
        MERVICK_CARDDATA, {(dir / "cards.tsv").string(), written.string()});
    EXPECT_EQ(beyond.code, 1);
    EXPECT_EQ(beyond.err, "mervick-carddata: " + (dir / "cards.tsv").string() + ":" +
                              std::to_string(limit + 2) + ": more than " + std::to_string(limit) +
                              " cards; every reader refuses the file they would make: " +
                              mervick::CardDataTooLarge((limit + 1) * 112) + "\n");
    EXPECT_FALSE(fs::exists(written));
}

// A table that is one line of a gigabyte (a sparse file of zero bytes) is
// judged by its start: refused at once, in small memory.
TEST(CliCardData, ATableIsJudgedByItsHeaderBeforeItIsReadOn) {
    ScratchDir dir;
    const fs::path table = dir / "huge.tsv";
    { std::ofstream(table) << ""; }
    fs::resize_file(table, std::uintmax_t{1} << 30);
    const CliRun run = mervick::testing::RunProgram(MERVICK_CARDDATA,
                                                    {table.string(), (dir / "out.dat").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "mervick-carddata: " + table.string() +
                           ":1: the line is longer than 65536 bytes; no header of a card table "
                           "is\n");
#ifndef _WIN32  // the peak comes from wait4
    if (mervick::testing::kPeakMemoryIsMeaningful) {
        EXPECT_LT(run.peakKiB, 64 * 1024) << "the table was read on";
    }
#endif
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
}

TEST(CliNames, Latin1NamesBecomeUtf8) {
    ScratchDir dir;
    const std::string name = "Caf\xE9 \xFF\x80";
    mervick::testing::WriteBytes(dir / "cards.dat", CardDataBytes({Asset(name), Asset("Plain")}));
    mervick::testing::WriteBytes(dir / "list.txt", "2\t" + name + "\r\n1\tPlain\r\n");
    const Lines args = {"--cards", (dir / "cards.dat").string(), "load",
                        (dir / "list.txt").string()};
    Lines jsonArgs = args;
    jsonArgs.push_back("--json");
    const nlohmann::json json = Json(Cli(jsonArgs));
    EXPECT_EQ(json.at("cardList")[0], "2    Caf\u00E9 \u00FF\u0080");
    EXPECT_EQ(json.at("available").at("asset"), 3);
    // The terminal sees no control character, even a C1 one: it is escaped.
    const CliRun plain = Cli(args);
    EXPECT_NE(plain.out.find("2    Caf\u00E9 \u00FF\\x80"), std::string::npos) << plain.out;
}

// A player's folder named in any script is named in the messages by its own
// letters (a Windows console gets them through its UTF-16 path); only what
// would turn the line around is escaped.
TEST(CliNames, FoldersOfEveryScriptAreNamedByTheirOwnLetters) {
    ScratchDir dir;
    struct Case {
        const char* folder;
        const char* shown;
    };
    const Case cases[] = {
        {"\xd0\x9f\xd1\x91\xd1\x82\xd1\x80", "\xd0\x9f\xd1\x91\xd1\x82\xd1\x80"},
        {"\xce\x91\xce\xbb\xce\xad\xce\xbe\xce\xb7\xcf\x82",
         "\xce\x91\xce\xbb\xce\xad\xce\xbe\xce\xb7\xcf\x82"},
        {"\xc5\x81\xc3\xb3"
         "d\xc5\xba",
         "\xc5\x81\xc3\xb3"
         "d\xc5\xba"},
        {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"a\xe2\x80\xaegpj.exe", "a\\u{202e}gpj.exe"},
    };
    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const fs::path folder = dir.Path() / mervick::PathFromBytes(c.folder);
        fs::create_directory(folder);
        const std::string shown = mervick::PathBytes(dir.Path()) + separator + c.shown + separator;
        const CliRun saved = Cli({"build", kStarter, "--bases", "1", "--seed", "3", "--out",
                                  mervick::PathBytes(folder / "deck.txt")});
        EXPECT_EQ(saved.code, 0) << saved.err;
        EXPECT_NE(saved.err.find("Saved 1 lines to '" + shown + "deck.txt'"), std::string::npos)
            << saved.err;
        const CliRun missing = Cli({"load", mervick::PathBytes(folder / "missing.txt")});
        EXPECT_EQ(missing.code, 3);
        EXPECT_NE(missing.err.find("'" + shown + "missing.txt'"), std::string::npos) << missing.err;
    }
}

// A card's text reaches the build as the card data's bytes however the
// system's command line carries it: on POSIX as the bytes themselves (which
// the copied line has the shell make), on Windows as letters, each turned
// back into its Latin-1 byte.
TEST(CliNames, ACardsTextArrivesAsTheCardDataHoldsIt) {
#ifdef _WIN32
    const std::string hq = "Zo\xC3\xAB Tower";  // ë, in UTF-16 on the command line
    const std::string rarity = "R\xC3\xA4re";
#else
    const std::string hq = "Zo\xEB Tower";
    const std::string rarity = "R\xE4re";
#endif
    const CliRun built = Cli({"build", kStarter, "--bases", "1", "--hq", hq, "--out", "-"});
    ASSERT_EQ(built.code, 0) << built.err;
    // The deck file's line, wherever the sorted deck puts it.
    const auto holdsLine = [](const CliRun& run, const std::string& line) {
        return ("\n" + run.out).find("\n" + line + "\r\n") != std::string::npos;
    };
    EXPECT_TRUE(holdsLine(built, "1\tZo\xEB Tower")) << built.out;
    // A --set value too: the warning shows the ceiling's one letter as one.
    const CliRun set = Cli({"load", kStarter, "--set", "MaxRarity=" + rarity});
    EXPECT_NE(set.err.find("MaxRarity 'R\xC3\xA4re' is none of"), std::string::npos) << set.err;
#ifdef _WIN32
    const CliRun beyond = Cli({"build", kStarter, "--bases", "1", "--hq", "Zo\xE6\x97\xA5"});
    EXPECT_EQ(beyond.code, 2);
    EXPECT_NE(beyond.err.find("--hq: the value holds U+65E5"), std::string::npos) << beyond.err;
#else
    // Bytes that happen to spell UTF-8 are still taken as they are.
    const CliRun utf8 =
        Cli({"build", kStarter, "--bases", "1", "--hq", "Zo\xC3\xAB", "--out", "-"});
    EXPECT_TRUE(holdsLine(utf8, "1\tZo\xC3\xAB")) << utf8.out;
#endif
}

TEST(CliSave, OutNamesWhatEverKindOfFile) {
#ifdef _WIN32
    GTEST_SKIP()
        << "POSIX devices, FIFOs and links as --out; Windows devices are WindowsWriter cases";
#else
    // --out on each kind of name: a device or FIFO is never replaced by a
    // plain file, a link is followed, and any legal name saves.
    ScratchDir dir;
    const std::string null = (dir / "null").string();
    const std::string full = (dir / "full").string();
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    const std::string fifo = (dir / "pipe.txt").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    mervick::testing::WriteBytes(dir / "real.txt", "old");
    fs::create_symlink("real.txt", dir / "link.txt");
    fs::create_symlink("nowhere.txt", dir / "dangling.txt");
    const std::string longName = (dir / std::string(250, 'd')).string();
    struct Case {
        const char* label;
        std::string out;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {"null device", null, 0, "Saved"},
        {"full device", full, 5, "No space left on device"},
        {"FIFO without reader", fifo, 5, "no program is reading"},
        {"link", (dir / "link.txt").string(), 0, "Saved"},
        {"dangling link", (dir / "dangling.txt").string(), 0, "Saved"},
        {"250-byte name", longName, 0, "Saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CliRun run = Cli({"build", kStarter, "--bases", "2", "--seed", "9", "--out", c.out});
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    struct stat info {};
    EXPECT_TRUE(::lstat(null.c_str(), &info) == 0 && S_ISCHR(info.st_mode));
    EXPECT_TRUE(::lstat(full.c_str(), &info) == 0 && S_ISCHR(info.st_mode));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.txt"));
    const std::string saved = mervick::testing::ReadFileBytes(dir / "real.txt");
    EXPECT_NE(saved.find("\t"), std::string::npos) << saved;
    EXPECT_EQ(mervick::testing::ReadFileBytes(dir / "nowhere.txt"), saved);
    EXPECT_EQ(mervick::testing::ReadFileBytes(longName), saved);

    // Standard output is a device or FIFO too: the deck file follows the
    // printed deck there.
    const CliRun toStdout =
        Cli({"build", kStarter, "--bases", "2", "--seed", "9", "--out", "/dev/stdout"});
    EXPECT_EQ(toStdout.code, 0) << toStdout.err;
    EXPECT_NE(toStdout.out.find(saved), std::string::npos) << toStdout.out;
#endif
}

TEST(CliSave, OutDashAndStandardOutputAreWrittenInPlace) {
    ScratchDir dir;
    const Lines build = {"build", kStarter, "--bases", "2", "--seed", "9"};
    const auto with = [&](Lines extra) {
        Lines args = build;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const CliRun toFile = Cli(with({"--out", (dir / "deck.txt").string()}));
    ASSERT_EQ(toFile.code, 0) << toFile.err;
    const std::string saved = mervick::testing::ReadFileBytes(dir / "deck.txt");
    ASSERT_NE(saved.find("\r\n"), std::string::npos) << saved;

    // "-": the file's bytes are the whole of standard output.
    const CliRun dash = Cli(with({"--out", "-"}));
    EXPECT_EQ(dash.code, 0) << dash.err;
    EXPECT_EQ(dash.out, saved);
    EXPECT_NE(dash.err.find("lines to standard output"), std::string::npos) << dash.err;
    EXPECT_FALSE(fs::exists("-"));

    const CliRun json = Cli(with({"--out", "-", "--json"}));
    EXPECT_EQ(json.code, 2) << json.err;
    EXPECT_EQ(json.out, "");
    EXPECT_NE(json.err.find("--out - and --json"), std::string::npos) << json.err;

#ifndef _WIN32
    // Appended to a log through /dev/stdout: the log keeps its earlier lines
    // and the printed deck, and the file follows them.
    const fs::path log = dir / "log.txt";
    mervick::testing::WriteBytes(log, "earlier lines\n");
    std::string command = "'" + std::string(MERVICK_CLI) + "'";
    for (const std::string& arg : with({"--out", "/dev/stdout"})) {
        command += " '" + arg + "'";
    }
    const CliRun shell =
        mervick::testing::RunProgram("/bin/sh", {"-c", command + " >> '" + log.string() + "'"});
    EXPECT_EQ(shell.code, 0) << shell.err;
    EXPECT_EQ(mervick::testing::ReadFileBytes(log), "earlier lines\n" + toFile.out + saved);
#endif
}

TEST(CliSave, ARelativeNameIsNamedAsGiven) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows may write another name than the one given; WindowsPaths cases";
#else
    // The system opens exactly the name given, trailing dot and all, so
    // the message repeats it.
    ScratchDir dir;
    const CliRun run = mervick::testing::RunProgram(
        MERVICK_CLI, {"build", kStarter, "--assets", "2", "--seed", "5", "--out", "deck.txt."}, {},
        {.environment = {}, .workingDirectory = dir.Path()});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.err.ends_with("\nSaved 2 lines to 'deck.txt.'\n")) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "deck.txt."));
#endif
}

TEST(CliSave, AFileTheUserMayNotWriteIsRefusedAndKept) {
#ifdef _WIN32
    GTEST_SKIP() << "runs as the user nobody; Windows read-only files are WindowsWriter cases";
#else
    ScratchDir dir;
    fs::permissions(dir / "", fs::perms::owner_all | fs::perms::group_exec |
                                  fs::perms::others_exec);  // nobody may pass
    const fs::path folder = dir / "shared";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::all);
    const fs::path deck = folder / "deck.txt";
    mervick::testing::WriteBytes(deck, "root's\r\n");
    fs::permissions(deck, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    const CliRun run =
        Cli({"build", kStarter, "--bases", "2", "--seed", "9", "--out", deck}, {.asNobody = true});
    EXPECT_EQ(run.code, 5) << run.err;
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
    EXPECT_EQ(mervick::testing::ReadFileBytes(deck), "root's\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(deck.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
#endif
}

TEST(CliCheck, AnUnreadableFileIsNotAMissingOne) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits as the user nobody";
#else
    ScratchDir dir;
    fs::permissions(dir / "", fs::perms::owner_all | fs::perms::group_exec |
                                  fs::perms::others_exec);  // nobody may pass
    const fs::path cards = dir / "cards.dat";
    mervick::testing::WriteBytes(cards, CardDataBytes({Asset("Alpha")}));
    fs::permissions(cards, fs::perms::owner_read | fs::perms::owner_write);
    const CliRun run = Cli({"--cards", cards.string(), "check"}, {.asNobody = true});
    EXPECT_EQ(run.code, 6) << run.err;
    EXPECT_EQ(run.err, "Cannot open '" + cards.string() + "': Permission denied\n");

    const CliRun missing = Cli({"--cards", (dir / "none.dat").string(), "check"});
    EXPECT_EQ(missing.code, 4);
    EXPECT_NE(missing.err.find("You must have"), std::string::npos) << missing.err;
#endif
}

TEST(CliCards, WhatStandsInTheWayIsNamedNotCalledMissing) {
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs and POSIX permission bits as the user nobody";
#else
    ScratchDir dir;
    fs::permissions(dir / "", fs::perms::owner_all | fs::perms::group_exec |
                                  fs::perms::others_exec);  // nobody may pass
    fs::create_directory(dir / "closed");
    fs::permissions(dir / "closed", fs::perms::owner_all);  // nobody may not enter
    mervick::testing::WriteBytes(dir / "closed" / "cards.dat", CardDataBytes({Asset("Alpha")}));
    mervick::testing::WriteBytes(dir / "private.dat", CardDataBytes({Asset("Alpha")}));
    fs::permissions(dir / "private.dat", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    struct Case {
        fs::path cards;
        bool asNobody;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {dir / "closed" / "cards.dat", true, 6,
         "Cannot open '" + (dir / "closed" / "cards.dat").string() + "': Permission denied\n"},
        // A file there that cannot be read is no deck list's fault.
        {dir / "private.dat", true, 6,
         "Cannot open '" + (dir / "private.dat").string() + "': Permission denied\n"},
        {dir / "folder", false, 6,
         "Cannot use '" + (dir / "folder").string() + "': it is a folder, not a card data file\n"},
        {dir / "fifo", false, 6,
         "Cannot use '" + (dir / "fifo").string() + "': it is a FIFO, not a card data file\n"},
        {dir / "none.dat", false, 4,
         "You must have a Tandrel card data file in order to use this program!\n"},
        {dir / "closed" / "cards.dat", false, 0, ""},  // root may enter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards.string());
        const CliRun run =
            Cli({"--cards", c.cards.string(), "load", kStarter}, {.asNobody = c.asNobody});
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_EQ(run.err, c.err);
    }
#endif
}

TEST(CliCheck, AGigabyteFileIsCheckedInSmallMemory) {
#ifdef _WIN32
    GTEST_SKIP() << "measures the child's peak memory with wait4";
#else
    // A sparse file of 1 GiB of zero records: every record is whole and
    // sound, the check must not hold the file in memory, and it says that no
    // lookup reads a file this large.
    ScratchDir dir;
    const fs::path cards = dir / "huge.dat";
    constexpr std::uintmax_t kSize = std::uintmax_t{1} << 30;
    { std::ofstream(cards) << ""; }
    fs::resize_file(cards, kSize - kSize % 112);
    const CliRun run = Cli({"--cards", cards.string(), "check"});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.out.find(std::to_string(kSize / 112) + " whole records, 0 damaged; " +
                           std::to_string(kSize - kSize % 112) +
                           " bytes is too large for a card data file"),
              std::string::npos)
        << run.out;
    // Measured against the same program checking a one-record file, so the
    // figure is the file's share alone (a sanitizer build starts larger).
    mervick::testing::WriteBytes(dir / "small.dat", CardDataBytes({Asset("Alpha")}));
    const CliRun small = Cli({"--cards", (dir / "small.dat").string(), "check"});
    std::fprintf(stderr, "check: peak resident memory %ld KiB for 1 GiB, %ld KiB for 112 bytes\n",
                 run.peakKiB, small.peakKiB);
    EXPECT_LT(run.peakKiB - small.peakKiB, 16 * 1024);
#endif
}

// A list of a million lines of one card: the card list keeps a count and a
// name number per line (8 bytes; README "Limits"), so the program's peak
// grows by well under 24 bytes a line over a list of one line, in plain text
// and in JSON alike. A list above the 128 MiB cap is refused unread (a
// sparse file: no disk, no time) with exit 3.
TEST(CliLoad, AMillionLinesInSmallMemoryAndAListAboveTheCapRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "measures the child's peak memory with wait4";
#else
    ScratchDir dir;
    mervick::testing::WriteBytes(dir / "cards.dat", CardDataBytes({Asset("Alpha")}));
    const std::string cards = (dir / "cards.dat").string();
    constexpr long kLines = 1'000'000;
    constexpr long kBytesPerLine = 24;  // 8 documented, the rest for the vector's growth
    {
        std::ofstream out(dir / "million.txt", std::ios::binary);
        const std::string line = "1\tAlpha\r\n";
        for (long i = 0; i < kLines; ++i) {
            out << line;
        }
    }
    mervick::testing::WriteBytes(dir / "one.txt", "1\tAlpha\r\n");
    // The child's peak counts this process's memory at the fork, so every
    // run starts while this process holds no earlier run's output.
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "plain");
        Lines arguments = {"--cards", cards, "load", (dir / "million.txt").string()};
        Lines small = {"--cards", cards, "load", (dir / "one.txt").string()};
        if (json) {
            arguments.push_back("--json");
            small.push_back("--json");
        }
        const CliRun one = Cli(small);
        ASSERT_EQ(one.code, 0) << one.err;
        long peakKiB = 0;
        std::size_t shown = 0;
        {
            const CliRun run = Cli(arguments);
            ASSERT_EQ(run.code, 0) << run.err;
            peakKiB = run.peakKiB;
            // Counted in place: parsing a million lines here would leave
            // this process larger for the next fork.
            const std::string_view line = json ? "\n    \"1    Alpha\"" : "\n  1    Alpha\n";
            for (std::size_t at = run.out.find(line); at != std::string::npos;
                 at = run.out.find(line, at + 1)) {
                ++shown;
            }
        }
        EXPECT_EQ(shown, static_cast<std::size_t>(kLines));
        std::fprintf(stderr, "load: peak %ld KiB for %ld lines, %ld KiB for one\n", peakKiB, kLines,
                     one.peakKiB);
        if (mervick::testing::kPeakMemoryIsMeaningful) {
            EXPECT_LT((peakKiB - one.peakKiB) * 1024, kLines * kBytesPerLine);
        }
    }

    const fs::path huge = dir / "huge.txt";
    { std::ofstream(huge) << ""; }
    fs::resize_file(huge, (std::uintmax_t{128} << 20) + 1);
    const CliRun refused = Cli({"--cards", cards, "load", huge.string()});
    EXPECT_EQ(refused.code, 3);
    EXPECT_EQ(refused.err, "File '" + huge.string() + "' is not a valid deck file.\n'" +
                               huge.string() +
                               "' is too large for a deck list: 134217729 bytes, at most "
                               "134217728 (128 MiB)\n");
#endif
}

// Memory that runs out during a load is the list's fault, told as an
// invalid deck list (exit 3) with a reason, never a bare std::bad_alloc. The
// address space is capped by the shell's ulimit; the list alternates two
// long names of one type, the most a line can cost (about 120 bytes).
TEST(CliLoad, MemoryRunningOutIsAnInvalidDeckListWithAReason) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "caps the address space with ulimit -v (a sanitizer reserves more)";
#else
    ScratchDir dir;
    const std::string first(44, 'A');
    const std::string second(44, 'B');
    mervick::testing::WriteBytes(dir / "cards.dat", CardDataBytes({Asset(first), Asset(second)}));
    {
        std::ofstream out(dir / "alternating.txt", std::ios::binary);
        for (int i = 0; i < 1'000'000; ++i) {
            out << "1\t" << first << "\r\n1\t" << second << "\r\n";
        }
    }
    mervick::testing::WriteBytes(dir / "one.txt", "1\t" + first + "\r\n");
    const auto capped = [&](const fs::path& list) {
        return mervick::testing::RunProgram(
            "/bin/sh", {"-c", "ulimit -v 60000 && exec \"$0\" --cards \"$1\" load \"$2\"",
                        MERVICK_CLI, (dir / "cards.dat").string(), list.string()});
    };
    const CliRun small = capped(dir / "one.txt");
    EXPECT_EQ(small.code, 0) << "the cap leaves room for a list of one line: " << small.err;
    const CliRun run = capped(dir / "alternating.txt");
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.err, "File '" + (dir / "alternating.txt").string() +
                           "' is not a valid deck file.\nthere is not enough memory to hold the "
                           "list\n");
#endif
}

// The JSON listing writes the headquarters choices a line at a time, as the
// plain one does, so it needs no more memory: under an address space cap
// (the shell's ulimit) both succeed or both fail alike, as a list memory
// cannot hold (exit 3) or with memory gone later (7), never with an abort. A million headquarters
// lines alternating two long names are a choice each, about 200 bytes a line.
TEST(CliLoad, JsonNeedsTheMemoryOfThePlainListing) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "caps the address space with ulimit -v (a sanitizer reserves more)";
#else
    ScratchDir dir;
    const std::string first = "North " + std::string(38, 'N');
    const std::string second = "South " + std::string(38, 'S');
    mervick::tools::CardFields north = mervick::testing::PassingCard(first, 'H');
    mervick::tools::CardFields south = mervick::testing::PassingCard(second, 'H');
    mervick::testing::WriteBytes(dir / "cards.dat", CardDataBytes({north, south}));
    {
        std::ofstream out(dir / "hq.txt", std::ios::binary);
        for (int i = 0; i < 500'000; ++i) {
            out << "1\t" << first << "\r\n1\t" << second << "\r\n";
        }
    }
    const auto run = [&](const std::string& cap, bool json) {
        return mervick::testing::RunProgram(
            "/bin/sh", {"-c", "ulimit -v " + cap + " && exec \"$0\" --cards \"$1\" load \"$2\" $3",
                        MERVICK_CLI, (dir / "cards.dat").string(), (dir / "hq.txt").string(),
                        json ? "--json" : ""});
    };
    // The peaks first, each run while this process holds no earlier output
    // (a child's peak counts this process's memory at the fork).
    long plainKiB = 0;
    long jsonKiB = 0;
    {
        const CliRun plain = run("unlimited", false);
        ASSERT_EQ(plain.code, 0) << plain.err;
        plainKiB = plain.peakKiB;
    }
    {
        const CliRun json = run("unlimited", true);
        ASSERT_EQ(json.code, 0) << json.err;
        jsonKiB = json.peakKiB;
        std::size_t choices = 0;
        const std::string choice = "\"" + first + "\"";
        for (std::size_t at = json.out.find(choice); at != std::string::npos;
             at = json.out.find(choice, at + 1)) {
            ++choices;
        }
        EXPECT_EQ(choices, 500'000u);
    }
    std::fprintf(stderr, "load of 1 M headquarters lines: peak %ld KiB plain, %ld KiB JSON\n",
                 plainKiB, jsonKiB);
    if (mervick::testing::kPeakMemoryIsMeaningful) {
        EXPECT_LT(jsonKiB, plainKiB + 16 * 1024);
    }
    for (const char* cap : {"220000", "300000"}) {
        SCOPED_TRACE(cap);
        const CliRun plain = run(cap, false);
        const CliRun json = run(cap, true);
        EXPECT_EQ(json.code, plain.code) << json.err;
        for (const CliRun* each : {&plain, &json}) {
            EXPECT_TRUE(each->code == 0 || each->code == 3 || each->code == 7)
                << each->code << ": " << each->err;
            if (each->code == 7) {
                EXPECT_EQ(each->err, "mervick-cli: there is not enough memory to go on\n");
            } else if (each->code == 3) {
                EXPECT_EQ(each->err, "File '" + (dir / "hq.txt").string() +
                                         "' is not a valid deck file.\nthere is not enough "
                                         "memory to hold the list\n");
            }
        }
    }
#endif
}

}  // namespace
