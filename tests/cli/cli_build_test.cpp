// mervick-cli build: a deck from a seed, the deck rules (the cap, a start
// deck), the window's copied command line, and an exhausted pool.

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <run_program.h>
#include <scratch_dir.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include <mervick/cards/global.h>
#include <mervick/commands/build_command.h>
#include <mervick/commands/commands.h>
#include <mervick/deck/deck_build.h>
#include <mervick/deck/deck_rules.h>
#include <mervick/files/native_path.h>
#include <mervick/refine/refine_vars.h>

#include "cli_run.h"

namespace {

namespace fs = std::filesystem;
using mervick::testing::ScratchDir;
using namespace mervick::testing::cli;  // the shared helpers of these tests

// Builds decks with mervick-cli from fixed seeds and checks that a seed repeats its deck, that a
// saved deck loads back, and that limits, the cap and a start deck hold. Results are read from the
// printed deck lines or from the JSON output, whose deck entries are the same lines. One test also
// builds a deck in process and compares it with what the copied command line prints when a shell
// runs it. Several expected counts, such as 16 bases, depend on the sample selection kStarter.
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
        // The first five characters of a deck line are the count column, padded with blanks, and
        // stoi stops at the first blank. The limits add up to 2 + 3 + 2 = 7 cards.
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
    // Skips the seven characters of "--seed " and stops at the closing bracket or the line end, so
    // "--seed 10)" gives "10".
    const std::string seed = run.err.substr(at + 7, run.err.find_first_of(")\n", at) - at - 7);
    EXPECT_LT(std::stoul(seed), 86'400'000u);
    // Building again with the reported seed must print the same deck, which shows that the note
    // names the seed that was really used.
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
        // Rebuilds the file from the printed lines: the count up to the first blank, a TAB, the
        // name from column 5 on, then CR LF. A printed "4", four blanks and a name become the
        // count, a TAB and that name.
        expected += count + "\t" + line.substr(5) + "\r\n";
    }
    EXPECT_EQ(mervick::testing::ReadFileBytes(saved), expected);

    const nlohmann::json loaded = Json(Cli({"load", saved, "--json"}));
    // The saved deck, read back as a selection, has to list the same lines in the same order.
    EXPECT_EQ(loaded.at("cardList").get<Lines>(), deck);
    // Loading the deck again gives every drawn copy back as available.
    EXPECT_EQ(loaded.at("available").at("base"), 4);
    EXPECT_EQ(loaded.at("available").at("enhancement"), 3);
}

TEST(CliRules, TheCapNarrowsTheCountsAndHoldsInTheBuild) {
    const nlohmann::json capped = Json(Cli({"load", kStarter, "--json", "--max-copies", "1"}));
    const nlohmann::json plain = Json(Cli({"load", kStarter, "--json"}));
    // The sample's 16 bases are five cards: one copy of each under a cap of 1.
    EXPECT_EQ(capped.at("available").at("base"), 5);
    EXPECT_EQ(plain.at("available").at("base"), 16);
    // A cap of 4 must leave every count as it is without a cap, so it takes nothing away from this
    // sample.
    EXPECT_EQ(Json(Cli({"load", kStarter, "--json", "--max-copies", "4"})).at("available"),
              plain.at("available"));

    // Five bases under a cap of 1 use up the five different cards, so the deck needs five lines
    // with one copy each, whatever the seed draws.
    const nlohmann::json deck = Json(
        Cli({"build", kStarter, "--json", "--bases", "5", "--max-copies", "1", "--seed", "12"}));
    EXPECT_EQ(deck.at("deck").size(), 5u);
    for (const auto& [name, copies] : CopiesOf(deck.at("deck").get<Lines>())) {
        EXPECT_EQ(copies, 1) << name;
    }
    const CliRun over =
        Cli({"build", kStarter, "--bases", "6", "--max-copies", "1", "--seed", "12"});
    // One base more than the cap allows. The message has to tell the three numbers apart: 6 asked
    // for, 16 that pass the filters, 5 left by the cap.
    EXPECT_EQ(over.code, 1);
    EXPECT_NE(over.err.find("no base left to draw: the limit asks for 6, 16 pass the filters, a "
                            "cap of 1 per card allows 5"),
              std::string::npos)
        << over.err;
    // Two numbers outside the accepted range and a word; each must be refused with the option
    // named.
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
    // The start deck fills two of the three base places and the third is drawn, possibly as
    // another Kiln Forge Works, hence at least 2. The headquarters of the start deck meets --hq
    // Random, so no second one is added.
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
    // Refusals that come from comparing the start deck with the selection or the rules begin with
    // this text and exit with 1. The negative count exits with 3 instead, and its message is
    // expected without this opening.
    const std::string named = "deck to start from '" + start + "', ";
    // The options of a case keep other rules out of the way: 5 copies are tried under a limit of
    // 9, so the 4 copies in the selection decide, and 3 copies under a limit of 3, so the cap of 2
    // decides. In the limit case 2 + 1 = 3 bases exceed 2, and the line that crosses the limit is
    // named.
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
        // Each case writes to the same path, so the messages built from start above fit them all.
        dir.Write("start.txt", c.bytes);
        Lines args = {"build", kStarter, "--start-from", start, "--seed", "3"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun run = Cli(args);
        EXPECT_EQ(run.code, c.code) << run.err;
        // The added line break pins the end of the message, so further words after it would fail.
        EXPECT_NE(run.err.find(c.message + "\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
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
    // The leading dash could be taken for an option, and the blank would split an unquoted name in
    // two.
    fs::copy_file(kStarter, folder / "-my selection.txt");
    // A shell that expanded $HOME would look for another file; the name must reach the program
    // unchanged.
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
    // Covert is off in general but on for assets, so the command line has to carry both settings;
    // the last two checks of this test look for them.
    command.settings.AssetCov = true;
    command.settings.BaseMinHp = 2;
    mervick::BuildRequest request =
        mervick::MakeBuildRequest(command.hqText, command.limits, command.seed);
    // MakeBuildRequest receives just the headquarters, the limits and the seed. Without this line
    // the expected deck would ignore the cap and the start deck.
    request.rules = command.rules;
    const Lines expected =
        mervick::DeckLines(mervick::BuildDeck(loaded.selection, command.settings, global, request));

#ifdef _WIN32
    // As typed at the Command Prompt: /s takes off the outer quotes and runs
    // the rest as it is.
    command.selection = folder / "-my selection.txt";
    // The selection must be set before this call, since the line is made from the fields of
    // command as they stand. The quotes added around it below are the outer pair that /s removes.
    const std::string line = mervick::BuildCommandLine(command, mervick::CommandShell::Cmd);
    const wchar_t* comspec = _wgetenv(L"ComSpec");
    const CliRun run = mervick::testing::RunProgram(
        mervick::BytesFromWide(comspec != nullptr ? comspec : L"C:\\windows\\system32\\cmd.exe"),
        {"/d", "/s", "/c", "\"" + line + "\""}, {.verbatim = true});
#else
    command.selection = "-my selection.txt";  // relative: the shell starts in the folder
    const std::string line = mervick::BuildCommandLine(command, mervick::CommandShell::Posix);
    // The shell gets just PATH and HOME, so the outcome does not depend on the variables of
    // whoever runs the tests. HOME is set so that a wrongly expanded $HOME would change the file
    // name.
    const CliRun run = mervick::testing::RunProgram(
        "/bin/sh", {"-c", line}, {},
        {.environment = {"PATH=/usr/bin:/bin", "HOME=" + dir.Path().string()},
         .workingDirectory = folder});
#endif
    // Stops here on failure, with the command line and stderr shown, as comparing the deck of a
    // failed run would add nothing.
    ASSERT_EQ(run.code, 0) << line << "\n" << run.err;
    EXPECT_EQ(SplitLines(run.out), expected) << line;
    EXPECT_NE(line.find("--set=GlobalCov=false"), std::string::npos) << line;
    EXPECT_NE(line.find("--set=AssetCov=true"), std::string::npos) << line;
}

TEST(CliFailures, AnExhaustedPoolNamesTheCopiesThatPass) {
    const nlohmann::json loaded = Json(Cli({"load", kStarter, "--json"}));
    // The size of the pool is taken from load, so the test follows the sample if it changes: one
    // base more than that must fail, and exactly that many must succeed in the last check.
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

}  // namespace
