#include <algorithm>
#include <gtest/gtest.h>
#include <run_program.h>
#include <utility>
#include <vector>

#include <mervick/commands/build_command.h>
#include <mervick/files/locations.h>
#include <mervick/files/native_path.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>
#include <mervick/text/terminal_text.h>
#include <mervick/text/utf8.h>

namespace mervick {
namespace {

using Sets = std::vector<std::pair<std::string, std::string>>;

}  // namespace

void PrintTo(const CommandArgument& argument, std::ostream* out) {
    *out << ::testing::PrintToString(argument.bytes)
         << (argument.text == ArgumentText::Card ? " (card)" : "");
}

namespace {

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
            ASSERT_EQ(ApplyRefineField(reached, name, value).text(), "") << name;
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
    command.settings.MaxRarity = "R\xE4re";
    command.rules.maxCopies = 2;
    command.rules.startFrom = StartDeck{"mine.txt", {}};
    command.seed = 4'294'967'295u;
    // A card's text is told from a path's: the shells write their bytes
    // beyond ASCII differently.
    constexpr ArgumentText kCard = ArgumentText::Card;
    const std::vector<CommandArgument> expected = {{"build"},
                                                   {"--cards=/data/Card Stat.dat"},
                                                   {"--assets=3"},
                                                   {"--bases=2"},
                                                   {"--enhancements=0"},
                                                   {"--interventions=-1"},
                                                   {"--programs=9999"},
                                                   {"--hq=-Keep", kCard},
                                                   {"--set=ProgramMaxCa=7", kCard},
                                                   {"--set=MaxRarity=R\xE4re", kCard},
                                                   {"--max-copies=2"},
                                                   {"--start-from=mine.txt"},
                                                   {"--seed=4294967295"},
                                                   {"--"},
                                                   {"-odd.txt"}};
    EXPECT_EQ(BuildCommandArguments(command), expected);

    // Several decks saved into a folder: the same build, then how many and
    // where, before the selection.
    command.decks = 4;
    command.outDir = "-my decks";
    std::vector<CommandArgument> several = expected;
    several.insert(several.end() - 2, {{"--decks=4"}, {"--out-dir=-my decks"}});
    EXPECT_EQ(BuildCommandArguments(command), several);

    command.hqText.clear();
    EXPECT_THROW(BuildCommandArguments(command), FormatError);
}

// The line repeats the build the window made of the same choices: its
// request's values, the selection's source, and several decks' folder by its
// full name, since the line may be pasted in any folder.
TEST(MakeBuildCommand, RepeatsTheRequestOfTheSameChoices) {
    BuildChoices choices;
    choices.hqText = "Random";
    choices.limits = {3, 2, 1, 0, 4};
    choices.seed = 86'399'999;
    choices.rules.maxCopies = 2;
    choices.rules.startFrom = StartDeck{"start.txt", {}};
    choices.decks = 5;
    choices.outDir = "dealt";
    RefineSettings settings = Defaults();
    settings.AssetMinHp = 3;
    const BuildSource source{.program = "/opt/mervick/mervick-cli",
                             .cards = "/opt/mervick/CardStat.Dat",
                             .selection = "/decks/all.txt",
                             .settings = settings};
    const BuildCommand command = MakeBuildCommand(choices, source);
    const BuildRequest request = MakeBuildRequest(choices);
    EXPECT_EQ(command.program, source.program);
    EXPECT_EQ(command.cards, source.cards);
    EXPECT_EQ(command.selection, source.selection);
    EXPECT_EQ(command.settings, settings);
    EXPECT_EQ(command.hqText, request.hqText);
    EXPECT_EQ(command.limits, request.limits);
    EXPECT_EQ(command.seed, request.seed);
    EXPECT_EQ(command.rules, request.rules);
    EXPECT_EQ(command.decks, std::optional<std::int32_t>(5));
    EXPECT_EQ(command.outDir, FullPath("dealt"));
    EXPECT_TRUE(command.outDir.is_absolute());

    // One deck: no --decks, no --out-dir.
    choices.decks.reset();
    choices.outDir.clear();
    const std::vector<CommandArgument> one =
        BuildCommandArguments(MakeBuildCommand(choices, source));
    for (const CommandArgument& argument : one) {
        EXPECT_FALSE(argument.bytes.starts_with("--decks")) << argument.bytes;
        EXPECT_FALSE(argument.bytes.starts_with("--out-dir")) << argument.bytes;
    }
}

// Each kept line is one --keep, after the start deck and before the seed,
// that mervick-cli reads back as the same count and name.
TEST(BuildCommandArguments, EachKeptLineIsAKeepThatReadsBack) {
    BuildChoices choices;
    choices.rules.startFrom = StartDeck{"start.txt", {}};
    choices.seed = 12;
    choices.keep = {{3, "Drone"}, {1, "Zo\xEB's  Keep"}, {12, "-1 Odd"}};
    const BuildRequest request = MakeBuildRequest(choices);
    EXPECT_EQ(request.keep, choices.keep);
    const BuildCommand command = MakeBuildCommand(
        choices, BuildSource{.program = "mervick-cli", .cards = {}, .selection = "all.txt"});
    EXPECT_EQ(command.keep, choices.keep);

    const std::vector<CommandArgument> arguments = BuildCommandArguments(command);
    const auto at = [&arguments](std::string_view prefix) {
        return std::find_if(
                   arguments.begin(), arguments.end(),
                   [prefix](const CommandArgument& a) { return a.bytes.starts_with(prefix); }) -
               arguments.begin();
    };
    const auto first = at("--keep=");
    ASSERT_EQ(first, at("--start-from=") + 1);
    ASSERT_EQ(at("--seed="), first + 3);
    for (std::size_t i = 0; i < choices.keep.size(); ++i) {
        const CommandArgument& argument = arguments[static_cast<std::size_t>(first) + i];
        EXPECT_EQ(argument.text, ArgumentText::Card);
        ASSERT_TRUE(argument.bytes.starts_with("--keep=")) << argument.bytes;
        EXPECT_EQ(ParseKeepArgument(argument.bytes.substr(7)), choices.keep[i]);
    }

    // What --keep could not give back is refused before it is copied.
    for (const CardEntry& bad :
         {CardEntry{0, "Drone"}, CardEntry{2, ""}, CardEntry{1, "Two\nLines"}}) {
        BuildCommand refused = command;
        refused.keep = {bad};
        EXPECT_THROW(BuildCommandArguments(refused), FormatError) << bad.name;
    }
}

TEST(ParseKeepArgument, TakesACountASpaceAndAName) {
    EXPECT_EQ(ParseKeepArgument("9999 A  B"), (CardEntry{9999, "A  B"}));
    EXPECT_EQ(ParseKeepArgument("007  Lead"), (CardEntry{7, " Lead"}));
    struct Case {
        const char* value;
        const char* why;
    };
    const std::string form = ": a kept card is a count of 1 to 9999, one space and its name";
    for (const Case& c :
         {Case{"0 Drone", ": the count 0 is outside 1..9999"},
          Case{"10000 Drone", ": the count 10000 is outside 1..9999"},
          Case{"99999999999999999999 Drone", ": the count 99999999999999999999 is outside 1..9999"},
          Case{"-1 Drone", form.c_str()}, Case{"+1 Drone", form.c_str()},
          Case{"two Drone", form.c_str()}, Case{" 1 Drone", form.c_str()}, Case{"", form.c_str()},
          Case{"3", ": no card name after the count"}, Case{"3 ", ": no card name after the count"},
          Case{"3 Two\rLines", ": the name holds a line break"}}) {
        SCOPED_TRACE(c.value);
        try {
            ParseKeepArgument(c.value);
            ADD_FAILURE() << "parsed";
        } catch (const FormatError& error) {
            const std::string what = error.what();
            EXPECT_TRUE(what.starts_with(Quoted(c.value) + c.why)) << what;
        }
    }
}

// The program is the mervick-cli beside the window, by its full name, so the
// line runs from a folder no PATH names.
TEST(CommandLineProgramIn, NamesTheProgramBesideTheWindowInFull) {
    const std::string name =
        kFolderRules == FolderRules::Windows ? "mervick-cli.exe" : "mervick-cli";
    const std::filesystem::path folder = FullPath("portable folder") / "";
    EXPECT_EQ(CommandLineProgramIn("portable folder/"), folder / name);
    EXPECT_TRUE(CommandLineProgramIn("portable folder/").is_absolute());
    EXPECT_EQ(CommandLineProgramIn(folder), folder / name);
    EXPECT_EQ(CommandLineProgramIn({}), name);
}

const std::vector<std::string> kHostileArguments = {
    "",       "plain-1.txt", "two words",   "it's",    "\"quoted\"", "$HOME `id` $(id)",
    "a\\b\\", "tab\there",   "line\nbreak", "caf\xE9", "100%",       "^&|<>()!;*?~#",
};

/// Bytes beyond ASCII: a UTF-8 folder ("Zoë 日本"), Latin-1 names, a name
/// whose Latin-1 bytes happen to spell UTF-8 ("Ã«"), and bytes in no
/// encoding.
const std::vector<std::string> kBeyondAscii = {
    "/tmp/Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC/deck.txt",
    "--hq=Zo\xEB Tower",
    "Zo\xC3\xAB",
    "\xFF\xFE'\x80",
    "\xEB",
};

#ifndef _WIN32
/// Whether `text` is ASCII and well-formed UTF-8 only: what a clipboard and a
/// terminal hand back unchanged.
bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length =
            static_cast<unsigned char>(text[at]) < 0x80 ? 1 : Utf8SequenceAt(text, at, codePoint);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

TEST(QuoteArgument, PosixShellReadsEveryArgumentBackByteForByte) {
    std::string script = "printf '%s\\0'";
    std::string expected;
    std::vector<std::string> arguments = kHostileArguments;
    arguments.insert(arguments.end(), kBeyondAscii.begin(), kBeyondAscii.end());
    for (const ArgumentText text : {ArgumentText::Path, ArgumentText::Card}) {
        for (const std::string& argument : arguments) {
            const std::string quoted = QuoteArgument(argument, CommandShell::Posix, text);
            // Clipboard text: the bytes that are no character in UTF-8, and
            // every one of a card's beyond ASCII, are written for the shell
            // to make.
            EXPECT_TRUE(IsUtf8(quoted)) << quoted;
            if (text == ArgumentText::Card) {
                EXPECT_TRUE(std::ranges::all_of(quoted, [](char c) {
                    return static_cast<unsigned char>(c) < 0x80;
                })) << quoted;
            }
            script += ' ' + quoted;
            expected += argument + '\0';
        }
    }
    const testing::ProgramRun run = testing::RunProgram("/bin/sh", {"-c", script});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, expected);
}
#endif

// What the player reads and pastes: a path's characters stay themselves, a
// card's byte is made by printf.
TEST(QuoteArgument, PosixWritesAPathAsItsTextAndACardsByteForPrintf) {
    struct Case {
        const char* argument;
        ArgumentText text;
        const char* quoted;
    };
    for (const Case& c : {
             Case{"--assets=3", ArgumentText::Path, "--assets=3"},
             Case{"/tmp/Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC", ArgumentText::Path,
                  "'/tmp/Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC'"},
             Case{"--hq=Zo\xEB Tower", ArgumentText::Card,
                  "'--hq=Zo'\"$(printf '\\353')\"' Tower'"},
             Case{"Zo\xC3\xAB", ArgumentText::Card, "'Zo'\"$(printf '\\303\\253')\""},
             Case{"caf\xE9's", ArgumentText::Path, "'caf'\"$(printf '\\351')\"''\\''s'"},
         }) {
        EXPECT_EQ(QuoteArgument(c.argument, CommandShell::Posix, c.text), c.quoted) << c.argument;
    }
}

TEST(QuoteArgument, CmdEscapesItsOwnCharactersOutsideTheRuntimeQuotes) {
    struct Case {
        const char* argument;
        const char* quoted;
        ArgumentText text = ArgumentText::Path;
    };
    for (const Case& c : {
             Case{"plain", "^\"plain^\""},
             Case{"two words", "^\"two words^\""},
             Case{"say \"hi\"", "^\"say \\^\"hi\\^\"^\""},
             Case{"C:\\dir\\", "^\"C:\\dir\\\\^\""},
             Case{"a\\\"b", "^\"a\\\\\\^\"b^\""},
             Case{"100% & more", "^\"100^% ^& more^\""},
             Case{"<(|!^)>", "^\"^<^(^|^!^^^)^>^\""},
             // A card's Latin-1 byte goes as its character; a path's UTF-8 as it is.
             Case{"--hq=Zo\xEB", "^\"--hq=Zo\xC3\xAB^\"", ArgumentText::Card},
             Case{"C:\\Zo\xC3\xAB \xE6\x97\xA5", "^\"C:\\Zo\xC3\xAB \xE6\x97\xA5^\""},
         }) {
        EXPECT_EQ(QuoteArgument(c.argument, CommandShell::Cmd, c.text), c.quoted) << c.argument;
    }
    EXPECT_THROW(QuoteArgument("line\nbreak", CommandShell::Cmd), FormatError);
}

TEST(QuoteArgument, PowerShellTakesSingleQuotesWithTheirQuotesDoubled) {
    struct Case {
        const char* argument;
        const char* quoted;
        ArgumentText text = ArgumentText::Path;
    };
    for (const Case& c : {
             Case{"build", "build"},
             Case{"--", "'--'"},
             Case{"--assets=3", "'--assets=3'"},
             Case{"it's", "'it''s'"},
             Case{"$HOME `id` $(id) @a; & | # {x}", "'$HOME `id` $(id) @a; & | # {x}'"},
             // PowerShell ends a single-quoted string at any of its single
             // quotes, so each is doubled.
             Case{"C:\\\xE2\x80\x98x\xE2\x80\x99\\",
                  "'C:\\\xE2\x80\x98\xE2\x80\x98x\xE2\x80\x99\xE2\x80\x99\\'"},
             Case{"--hq=Zo\xEB's", "'--hq=Zo\xC3\xAB''s'", ArgumentText::Card},
             Case{"C:\\Zo\xC3\xAB \xE6\x97\xA5\\d.txt", "'C:\\Zo\xC3\xAB \xE6\x97\xA5\\d.txt'"},
             Case{"C:\\dir\\", "'C:\\dir\\'"},
         }) {
        EXPECT_EQ(QuoteArgument(c.argument, CommandShell::PowerShell, c.text), c.quoted)
            << c.argument;
    }
    // What Windows PowerShell 5.1 and PowerShell 7.3 hand a program unlike.
    for (const char* refused : {"say \"hi\"", "", "C:\\two words\\", "line\nbreak"}) {
        EXPECT_THROW(QuoteArgument(refused, CommandShell::PowerShell), FormatError) << refused;
    }
}

// Each Windows shell's whole line: the program named in full, as the shell
// runs a program whose name holds a space, a quote or cmd's characters.
TEST(BuildCommandLine, EachWindowsShellRunsTheProgramByItsFullName) {
    BuildCommand command;
    command.program =
        PathFromBytes("C:\\Program Files (x86)\\Zo\xC3\xAB's 100% Mervick!\\mervick-cli.exe");
    command.cards = PathFromBytes("C:\\Zo\xC3\xAB \xE6\x97\xA5\\CardStat.Dat");
    command.selection = PathFromBytes("C:\\Zo\xC3\xAB \xE6\x97\xA5\\collection.txt");
    command.limits = {3, 1, 0, 0, 2};
    command.hqText = "Zo\xEB Tower";
    command.settings = Defaults();
    command.seed = 7;
    EXPECT_EQ(BuildCommandLine(command, CommandShell::PowerShell),
              "& 'C:\\Program Files (x86)\\Zo\xC3\xAB''s 100% Mervick!\\mervick-cli.exe' build "
              "'--cards=C:\\Zo\xC3\xAB \xE6\x97\xA5\\CardStat.Dat' '--assets=3' '--bases=1' "
              "'--enhancements=0' '--interventions=0' '--programs=2' '--hq=Zo\xC3\xAB Tower' "
              "'--seed=7' 'C:\\Zo\xC3\xAB \xE6\x97\xA5\\collection.txt'");
    const std::string cmd = BuildCommandLine(command, CommandShell::Cmd);
    EXPECT_EQ(cmd.substr(0, cmd.find(" ^\"build^\" ")),
              "\"C:\\Program Files (x86)\\Zo\xC3\xAB's 100\"^%\" Mervick\"^!\"\\mervick-cli.exe\"");
    EXPECT_NE(cmd.find(" ^\"--hq=Zo\xC3\xAB Tower^\" "), std::string::npos) << cmd;
}

// mervick-cli on Windows reads a card's text back from the characters the
// line wrote; every Latin-1 byte survives, nothing beyond is taken.
TEST(Latin1FromUtf8, TakesBackEveryByteTheWindowsLineWrites) {
    std::string every;
    for (int byte = 1; byte < 256; ++byte) {
        every += static_cast<char>(byte);
    }
    EXPECT_EQ(Latin1FromUtf8(Latin1ToUtf8(every)), every);
    struct Case {
        const char* text;
        const char* named;
    };
    for (const Case& c : {
             Case{"Zo\xC3\xAB \xE6\x97\xA5", "U+65E5"}, Case{"\xF0\x9F\x82\xA1", "U+1F0A1"},
             Case{"caf\xE9", "0xE9"}, Case{"\xED\xA0\x80", "0xED"},  // WTF-8's unpaired surrogate
         }) {
        try {
            Latin1FromUtf8(c.text);
            ADD_FAILURE() << c.text;
        } catch (const FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace mervick
