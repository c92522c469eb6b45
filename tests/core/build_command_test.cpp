#include <gtest/gtest.h>
#include <run_program.h>
#include <utility>
#include <vector>

#include <mervick/build_command.h>
#include <mervick/errors.h>
#include <mervick/refine_vars.h>

namespace mervick {
namespace {

using Sets = std::vector<std::pair<std::string, std::string>>;

RefineSettings Defaults() {
    RefineSettings settings;
    ResetRefineSettings(settings);
    return settings;
}

// The --set list must bring the load's reset back to the window's settings
// when applied in its order, the way mervick-cli applies it.
TEST(RefineSetArguments, ReachTheSettingsFromTheReset) {
    struct Case {
        const char* label;
        void (*change)(RefineSettings&);
        Sets sets;
    };
    const std::vector<Case> cases = {
        {"defaults", [](RefineSettings&) {}, {}},
        {"a range and the ceiling",
         [](RefineSettings& s) {
             s.AssetMinHp = 3;
             s.MaxRarity = "Rare";
         },
         {{"AssetMinHp", "3"}, {"MaxRarity", "Rare"}}},
        // The general permission closes every type's; one type opened again
        // must follow it, or the general --set would close it too.
        {"general closed, assets opened again",
         [](RefineSettings& s) {
             SetGeneralPermission(s, Resource::Military, false);
             s.AssetMil = true;
         },
         {{"GlobalMil", "false"}, {"AssetMil", "true"}}},
        {"one type closed alone",
         [](RefineSettings& s) { s.BaseCov = false; },
         {{"BaseCov", "false"}}},
        {"a ceiling no card passes",
         [](RefineSettings& s) { s.MaxRarity = "very rare"; },
         {{"MaxRarity", "very rare"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RefineSettings wanted = Defaults();
        c.change(wanted);
        const Sets sets = RefineSetArguments(wanted);
        EXPECT_EQ(sets, c.sets);
        RefineSettings reached = Defaults();
        for (const auto& [name, value] : sets) {
            ASSERT_EQ(ApplyRefineField(reached, name, value), std::nullopt) << name;
        }
        EXPECT_EQ(RefineSetArguments(reached), sets);
        for (const RefineField& field : RefineFields()) {
            if (field.flag != nullptr) {
                EXPECT_EQ(reached.*field.flag, wanted.*field.flag) << field.name;
            } else if (field.bound != nullptr) {
                EXPECT_EQ(reached.*field.bound, wanted.*field.bound) << field.name;
            }
        }
        EXPECT_EQ(reached.MaxRarity, wanted.MaxRarity);
    }
}

TEST(BuildCommandArguments, EveryPartOfTheBuildInOrder) {
    BuildCommand command;
    command.cards = "/data/Card Stat.dat";
    command.selection = "-odd.txt";
    command.limits = {3, 2, 0, -1, 9999};
    command.hqText = "-Keep";
    command.settings = Defaults();
    command.settings.ProgramMaxCa = 7;
    command.rules.maxCopies = 2;
    command.rules.startFrom = StartDeck{"mine.txt", {}};
    command.seed = 4'294'967'295u;
    const std::vector<std::string> expected = {"build",
                                               "--cards=/data/Card Stat.dat",
                                               "--assets=3",
                                               "--bases=2",
                                               "--enhancements=0",
                                               "--interventions=-1",
                                               "--programs=9999",
                                               "--hq=-Keep",
                                               "--set=ProgramMaxCa=7",
                                               "--max-copies=2",
                                               "--start-from=mine.txt",
                                               "--seed=4294967295",
                                               "--",
                                               "-odd.txt"};
    EXPECT_EQ(BuildCommandArguments(command), expected);

    // Several decks saved into a folder: the same build, then how many and
    // where, before the selection.
    command.decks = 4;
    command.outDir = "-my decks";
    std::vector<std::string> several = expected;
    several.insert(several.end() - 2, {"--decks=4", "--out-dir=-my decks"});
    EXPECT_EQ(BuildCommandArguments(command), several);

    command.hqText.clear();
    EXPECT_THROW(BuildCommandArguments(command), FormatError);
}

const std::vector<std::string> kHostileArguments = {
    "",       "plain-1.txt", "two words",   "it's",    "\"quoted\"", "$HOME `id` $(id)",
    "a\\b\\", "tab\there",   "line\nbreak", "caf\xE9", "100%",       "^&|<>()!;*?~#",
};

#ifndef _WIN32
TEST(QuoteArgument, PosixShellReadsEveryArgumentBackByteForByte) {
    std::string script = "printf '%s\\0'";
    std::string expected;
    for (const std::string& argument : kHostileArguments) {
        script += ' ' + QuoteArgument(argument, CommandShell::Posix);
        expected += argument + '\0';
    }
    const testing::ProgramRun run = testing::RunProgram("/bin/sh", {"-c", script});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(QuoteArgument("--assets=3", CommandShell::Posix), "--assets=3");
}
#endif

TEST(QuoteArgument, CmdEscapesItsOwnCharactersOutsideTheRuntimeQuotes) {
    struct Case {
        const char* argument;
        const char* quoted;
    };
    for (const Case& c : {
             Case{"plain", "^\"plain^\""},
             Case{"two words", "^\"two words^\""},
             Case{"say \"hi\"", "^\"say \\^\"hi\\^\"^\""},
             Case{"C:\\dir\\", "^\"C:\\dir\\\\^\""},
             Case{"a\\\"b", "^\"a\\\\\\^\"b^\""},
             Case{"100% & more", "^\"100^% ^& more^\""},
             Case{"<(|!^)>", "^\"^<^(^|^!^^^)^>^\""},
         }) {
        EXPECT_EQ(QuoteArgument(c.argument, CommandShell::Cmd), c.quoted) << c.argument;
    }
    EXPECT_THROW(QuoteArgument("line\nbreak", CommandShell::Cmd), FormatError);
}

}  // namespace
}  // namespace mervick
