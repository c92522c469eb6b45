// mervick-cli build --keep: copies kept from a deck built before go in
// first and the rest is drawn again; bad values are refused before any file
// is read, copies the selection cannot give fail the build; and the copied
// command line names every kept line.

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <run_program.h>
#include <scratch_dir.h>
#include <string>
#include <vector>

#include <mervick/cards/global.h>
#include <mervick/commands/build_command.h>
#include <mervick/commands/commands.h>
#include <mervick/deck/deck_build.h>
#include <mervick/files/native_path.h>

#include "cli_run.h"

namespace {

namespace fs = std::filesystem;
using mervick::testing::ScratchDir;
using namespace mervick::testing::cli;  // the shared helpers of these tests

// The sample holds exactly four Kiln Forge Works among its 16 bases, and
// the headquarters Saltmarsh Free Company.
constexpr const char* kKiln = "Kiln Forge Works";

TEST(CliKeep, KeptCopiesStayAndAreNeverDrawnAgain) {
    for (const char* seed : {"1", "2", "3", "40", "500"}) {
        SCOPED_TRACE(seed);
        const nlohmann::json built = Json(
            Cli({"build", kStarter, "--json", "--bases", "7", "--hq", "Random", "--keep",
                 std::string("4 ") + kKiln, "--keep", "1 Saltmarsh Free Company", "--seed", seed}));
        const auto copies = CopiesOf(built.at("deck").get<Lines>());
        EXPECT_EQ(copies.at(kKiln), 4);
        EXPECT_EQ(copies.at("Saltmarsh Free Company"), 1);
        int total = 0;
        for (const auto& [name, count] : copies) {
            total += count;
        }
        EXPECT_EQ(total, 8);  // seven bases and the kept headquarters
    }
    // Several decks each begin with the kept copies, and share none.
    const nlohmann::json several =
        Json(Cli({"build", kStarter, "--json", "--bases", "4", "--decks", "2", "--keep",
                  std::string("2 ") + kKiln, "--seed", "8"}));
    ASSERT_EQ(several.at("decks").size(), 2u);
    for (const nlohmann::json& deck : several.at("decks")) {
        EXPECT_EQ(CopiesOf(deck.get<Lines>()).at(kKiln), 2);
    }
    const CliRun three = Cli({"build", kStarter, "--bases", "4", "--decks", "3", "--keep",
                              std::string("2 ") + kKiln, "--seed", "8"});
    EXPECT_EQ(three.code, 1);
    EXPECT_NE(three.err.find("kept '2 Kiln Forge Works': 2 copies in each of 3 decks, the "
                             "selection holds 4\n"),
              std::string::npos)
        << three.err;
}

TEST(CliKeep, BadValuesAreUsageAndMissingCopiesFailTheBuild) {
    struct Case {
        std::string keep;
        Lines extra;
        int code;
        std::string message;
    };
    const std::string kiln = kKiln;
    const Case cases[] = {
        {"0 " + kiln, {}, 2, "the count 0 is outside 1..9999"},
        {"-1 " + kiln, {}, 2, "a kept card is a count of 1 to 9999"},
        {"x " + kiln, {}, 2, "a kept card is a count of 1 to 9999"},
        {"3", {}, 2, "no card name after the count"},
        {"3 ", {}, 2, "no card name after the count"},
        {"1 No Such Card", {}, 1, "kept '1 No Such Card': the card is not in the selection\n"},
        {"5 " + kiln,
         {"--bases", "9"},
         1,
         "kept '5 " + kiln + "': 5 copies, the selection holds 4\n"},
        {"3 " + kiln,
         {"--bases", "2"},
         1,
         "kept '3 " + kiln + "': makes 3 base cards, above the base limit of 2\n"},
        {"3 " + kiln,
         {"--bases", "3", "--max-copies", "2"},
         1,
         "kept '3 " + kiln + "': 3 copies in all, above the cap of 2 per card\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        Lines args = {"build", kStarter, "--keep=" + c.keep, "--seed", "3"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun run = Cli(args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    const CliRun help = Cli({"build", "--help"});
    EXPECT_NE(help.out.find("--keep"), std::string::npos) << help.out;
}

// The line the window copies for a rebuild, run through the shell, builds
// the deck the core builds in process from the same choices.
TEST(CliKeep, TheCopiedLineRepeatsARebuild) {
    ScratchDir dir;
    const fs::path cards = fs::path(MERVICK_CLI).parent_path() / "CardStat.Dat";
    mervick::Global global;
    global.SetCardDataPath(cards);
    mervick::RefineSettings settings;
    const mervick::LoadedSelection loaded = mervick::LoadSelectionFile(kStarter, settings, global);

    mervick::BuildChoices choices{.hqText = "Random", .limits = {2, 6, 3, 1, 1}, .seed = 4321};
    choices.rules.maxCopies = 3;
    choices.keep = {{3, kKiln}, {1, "Saltmarsh Free Company"}, {1, "Whisper Blade"}};
    const Lines expected = mervick::DeckLines(
        mervick::BuildDeck(loaded.selection, settings, global, mervick::MakeBuildRequest(choices)));
    // Not the deck without the kept copies: the line must name them.
    choices.keep.clear();
    ASSERT_NE(expected, mervick::DeckLines(mervick::BuildDeck(loaded.selection, settings, global,
                                                              mervick::MakeBuildRequest(choices))));
    choices.keep = {{3, kKiln}, {1, "Saltmarsh Free Company"}, {1, "Whisper Blade"}};

    const mervick::BuildCommand command =
        mervick::MakeBuildCommand(choices, {.program = mervick::FullPath(MERVICK_CLI),
                                            .cards = cards,
                                            .selection = kStarter,
                                            .settings = settings});
#ifdef _WIN32
    const std::string line = mervick::BuildCommandLine(command, mervick::CommandShell::Cmd);
    const wchar_t* comspec = _wgetenv(L"ComSpec");
    const CliRun run = mervick::testing::RunProgram(
        mervick::BytesFromWide(comspec != nullptr ? comspec : L"C:\\windows\\system32\\cmd.exe"),
        {"/d", "/s", "/c", "\"" + line + "\""}, {.verbatim = true});
#else
    const std::string line = mervick::BuildCommandLine(command, mervick::CommandShell::Posix);
    const CliRun run = mervick::testing::RunProgram(
        "/bin/sh", {"-c", line}, {},
        {.environment = {"PATH=/usr/bin:/bin"}, .workingDirectory = dir.Path()});
#endif
    ASSERT_EQ(run.code, 0) << line << "\n" << run.err;
    EXPECT_EQ(SplitLines(run.out), expected) << line;
}

}  // namespace
