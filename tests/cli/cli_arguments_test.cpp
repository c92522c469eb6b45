// mervick-cli's arguments, messages and exit codes, and its --help and
// --version.

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <scratch_dir.h>
#include <string>
#include <vector>

#include "cli_run.h"

namespace {

namespace fs = std::filesystem;
using mervick::testing::ScratchDir;
using namespace mervick::testing::cli;  // the shared helpers of these tests

// Runs mervick-cli with one argument list after another and compares the exit code, stdout and
// stderr with fixed expectations. Most tests hold a table of cases and a loop that runs them;
// where a build may print its seed note first, the loop removes the note before it compares. Bad
// arguments end with 2, while deck lists, card data, drawing and saving have failure codes of
// their own. The texts are compared literally, so rewording a message means changing its case
// here.
TEST(CliArguments, EmptyValuesWordsAndPlacesOfCards) {
    struct Case {
        const char* what;
        Lines args;
        std::string err;  // the start of stderr
    };
    const std::string cards = (fs::path(MERVICK_CLI).parent_path() / "CardStat.Dat").string();
    // The expected messages show control characters as escapes: the real CR, LF and TAB in a
    // headquarters name come back as \r, \n and \t, which keeps the message on one line.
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
        // The cases share the checks below, so the trace is what tells which case failed.
        SCOPED_TRACE(c.what);
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.code, 2);
        // Compares as many characters as the case gives, so stderr may go on after them. A shorter
        // stderr fails the comparison without an exception, because substr from 0 accepts a length
        // beyond the end.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
    }
    // --cards may follow the subcommand as well as precede it.
    const CliRun after = Cli({"load", kStarter, "--cards", cards, "--json"});
    EXPECT_EQ(after.code, 0) << after.err;
    // Both orders must give the same parsed JSON, not just succeed.
    EXPECT_EQ(Json(after), Json(Cli({"--cards", cards, "load", kStarter, "--json"})));
    const CliRun check = Cli({"check", "--cards", cards});
    EXPECT_EQ(check.code, 0) << check.err;
}

// A number out of range says so and names the range, however large it is;
// a quoted text shows its backslashes doubled, so none reads as an escape.
TEST(CliArguments, MessagesNameTheRangeAndTellABackslashFromAnEscape) {
    // There is no label field here; the last argument serves as the label in the loop.
    struct Case {
        Lines args;
        int code;
        std::string err;  // the first line of stderr, after a build's seed note
    };
    // The 23-digit seed must come back digit for digit, although it fits no 64-bit integer. In the
    // Back\slash case the echoed argument keeps its single backslash, while the quoted field name
    // shows two. A hex value out of range is quoted as typed, where a decimal one appears bare.
    const Case cases[] = {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        const std::string err = AfterSeedNote(run.err);
        // The first line must match in full, unlike the prefix comparison of the test above, so
        // extra words at its end fail. Without a line break, find gives npos and the whole text is
        // compared.
        EXPECT_EQ(err.substr(0, err.find('\n')), c.err);
    }
    // A leading zero is decimal, not octal: 010 is ten.
    const CliRun ten = Cli({"build", kStarter, "--seed", "010"});
    // Read as octal, 010 would show up here as seed 8.
    EXPECT_EQ(ten.err.substr(0, ten.err.find('\n')), "Seed 10 (repeat this build with --seed 10)");
}

TEST(CliFailures, MessagesAndExitCodes) {
    ScratchDir dir;
    mervick::testing::WriteBytes(dir / "bad.txt",
                                 "1\tBrightmoor Depot\r\n2\tHoneypot\r\n7x\tHoneypot\r\n");
    const std::string bad = (dir / "bad.txt").string();
    // The folder no-folder is not created, so opening the output file has to fail. The last check
    // of this test relies on that too.
    const std::string missingFolderOut = (dir / "no-folder" / "deck.txt").string();
    // The message gives the path in the form Abs returns, so the expectation is built with the
    // same helper.
    const std::string invalidBad = "File '" + Abs(bad) + "' is not a valid deck file.\n";
    const std::string invalidMissing =
        "File '" + Abs(dir / "missing.txt") + "' is not a valid deck file.\n";
    const std::string problem =
        "Problem generating deck. Please check that the settings do not conflict.\n";

    // An empty errStart matches any stderr; such a case tests just the exit code.
    struct Case {
        const char* what;
        Lines args;
        int code;
        std::string errStart;  // the whole first line(s) expected on stderr
    };
    // Both values of the pair AssetMinFp=50 and AssetMaxFp=20 lie within 1..99, so it is their
    // combination that is refused, and the message begins with "--set:" without naming one
    // assignment. BaseMaxHp=100 and ProgramMinCa=0 sit one step outside the two ends of the range.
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
        // rfind with position 0 looks at the start of the text alone, so it works as a starts-with
        // test.
        if (err.rfind("Seed ", 0) == 0) {
            // If the note had no line break, npos + 1 would wrap to 0 and the text would stay
            // whole.
            err = err.substr(err.find('\n') + 1);
        }
        EXPECT_EQ(err.substr(0, c.errStart.size()), c.errStart) << run.err;
        // Codes 1 and 3 come from commands that had valid arguments and then failed; stdout has to
        // be empty for them. For the other codes this loop does not look at stdout.
        if (c.code == 3 || c.code == 1) {
            EXPECT_EQ(run.out, "") << "a failed command prints no result";
        }
    }
    // A failed save must not create the missing folder or leave a file behind.
    EXPECT_FALSE(fs::exists(missingFolderOut));
}

TEST(CliHelp, HelpAndVersion) {
    const CliRun version = Cli({"--version"});
    EXPECT_EQ(version.code, 0);
    // Compared whole, so a new version number has to be entered here as well.
    EXPECT_EQ(version.out, "Version 2.0\n");
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* word : {"load", "build", "check", "--cards"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    // The player's card data folder as this system names it.
#ifdef _WIN32
    EXPECT_NE(help.out.find("%LOCALAPPDATA%\\Mervick\\CardStat.Dat"), std::string::npos);
    // The Windows help must not mention the variable that the other systems use for the data
    // folder.
    EXPECT_EQ(help.out.find("XDG"), std::string::npos);
#else
    EXPECT_NE(help.out.find("$XDG_DATA_HOME/mervick/CardStat.Dat"), std::string::npos);
#endif
    // How a card's name is given on this system's command line.
#ifdef _WIN32
    EXPECT_NE(help.out.find("--hq \"Zo\xC3\xAB\" finds the card Zo\xC3\xAB"), std::string::npos)
        << help.out;
#else
    // Octal 353 is the single byte EB, which is ë in Latin-1, while the help itself prints ë as
    // the two UTF-8 bytes C3 AB. The doubled backslash in this literal stands for one in the help
    // text.
    EXPECT_NE(help.out.find("\"Zo$(printf '\\353')\" for Zo\xC3\xAB"), std::string::npos)
        << help.out;
#endif
    const CliRun buildHelp = Cli({"build", "--help"});
    EXPECT_EQ(buildHelp.code, 0);
    EXPECT_NE(buildHelp.out.find("--seed"), std::string::npos);
    // The same 1 to 99 that the refusals of --set name, so the help and the messages have to
    // change together.
    EXPECT_NE(Cli({"load", "--help"}).out.find("takes 1 to 99"), std::string::npos);
}

}  // namespace
