// The command flows and the texts the window and mervick-cli share.

#include <card_fixtures.h>
#ifndef _WIN32
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#endif
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <scratch_dir.h>
#include <string>
#include <system_codes.h>

#include <mervick/cards/global.h>
#include <mervick/commands/build_command.h>
#include <mervick/commands/command_texts.h>
#include <mervick/commands/commands.h>
#include <mervick/deck/deck_rules.h>
#include <mervick/deck/deck_save.h>
#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>
#include <mervick/text/terminal_text.h>

namespace mervick {
namespace {

using testing::DeckListBytes;
using ::testing::HasSubstr;
using testing::PassingCard;
using testing::ScratchDir;
using testing::UseCards;

TEST(EscapeControlBytes, EveryControlByteHasOneVisibleForm) {
    struct Case {
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {std::string("1\0x", 3), "1\\0x"},
        {"a\tb\r\nc", "a\\tb\\r\\nc"},
        {"\x1b[2J\x7f", "\\x1B[2J\\x7F"},
        {"\x01\x1f", "\\x01\\x1F"},
        {"back\\slash \xE9\x80", "back\\slash \xE9\x80"},  // only C0 and DEL change
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeControlBytes(c.bytes), c.shown);
        EXPECT_EQ(EscapeControlBytes(c.shown), c.shown) << "escaping twice changes nothing";
    }
    EXPECT_EQ(InvalidDeckFileMessage("/tmp/a\rb.txt"),
              "File '/tmp/a\\rb.txt' is not a valid deck file.");
}

TEST(Quoted, ABackslashCannotPassForAnEscape) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain", "'plain'"},
        {"Back\\slash", "'Back\\\\slash'"},
        {"Zz\\r", "'Zz\\\\r'"},  // a backslash and an "r"
        {"Zz\r", "'Zz\\r'"},     // a CR
        {"\\x1B and \x1b", "'\\\\x1B and \\x1B'"},
        {"\\", "'\\\\'"},
        {"", "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Quoted(c.text), c.quoted);
    }
}

TEST(OutsideRange, ShowsANumberAsItIsAndOtherTextQuoted) {
    EXPECT_EQ(OutsideRange("4294967296", 0, 4294967295), "4294967296 is outside 0..4294967295");
    EXPECT_EQ(OutsideRange("-1000", -999, 9999), "-1000 is outside -999..9999");
    EXPECT_EQ(OutsideRange("+100", 1, 99), "+100 is outside 1..99");
    EXPECT_EQ(OutsideRange(" $64", 1, 99), "' $64' is outside 1..99");
}

// The window's and mervick-cli's texts, as the player reads them. A path is
// named as every message names one (QuotedPath), and the ellipsis is wide
// text, which MessageToUtf8 shows as itself.
TEST(WindowTexts, SayWhatWasDoneAndWhatIsInForce) {
    const std::filesystem::path folder = "/home/ann/my decks";
    EXPECT_EQ(SavedDecksMessage(3, folder) + SeedNote(4'294'967'295u) + ".",
              "Saved 3 decks to '/home/ann/my decks' (seed 4294967295).");
    EXPECT_EQ(ReplaceDecksQuestion({folder / "deck-2.txt"}, folder),
              "deck-2.txt already exists in '/home/ann/my decks'. Replace it?");
    EXPECT_EQ(ReplaceDecksQuestion({folder / "deck-1.txt", folder / "deck-3.txt"}, folder),
              "deck-1.txt, deck-3.txt already exist in '/home/ann/my decks'. Replace them?");

    EXPECT_EQ(CopyBuildCommandCaption(CommandShell::Posix, std::nullopt), "&Copy Build Command");
    EXPECT_EQ(CopyBuildCommandCaption(CommandShell::PowerShell, 7),
              "&Copy Build Command for PowerShell (seed 7)");
    EXPECT_EQ(CopyBuildCommandCaption(CommandShell::Cmd, 0),
              "Copy Build Command for Command &Prompt (seed 0)");
    EXPECT_EQ(MessageToUtf8(kDeckRulesCaption), "&Rules\u2026");
    EXPECT_EQ(MessageToUtf8(kBuildSeveralDecksCaption), "Build &Several Decks\u2026");

    struct Case {
        std::optional<std::int32_t> cap;
        std::optional<std::string> start;  // the start deck's file, as bytes
        std::string line;                  // as MessageToUtf8 shows it
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, ""},
        {1, std::nullopt, "Rules: at most 1 copy of a card (Deck > Rules\u2026)"},
        {3, "/decks/start.txt",
         "Rules: at most 3 copies of a card; starting from 'start.txt' (Deck > Rules\u2026)"},
        // A name beyond ASCII shows its letters; a control byte its escape.
        {std::nullopt, "/decks/Zo\xC3\xAB \xE6\x97\xA5\r.txt",
         "Rules: starting from 'Zo\xC3\xAB \xE6\x97\xA5\\r.txt' (Deck > Rules\u2026)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DeckRules rules;
        rules.maxCopies = c.cap;
        if (c.start) {
            rules.startFrom = StartDeck{PathFromBytes(*c.start), {}};
        }
        EXPECT_EQ(MessageToUtf8(RulesInForceLine(rules)), c.line);
    }
    EXPECT_EQ(StartHeadquartersNote("North \xCB"),
              "North \xCB from the deck to start from is the deck's headquarters: the HQ "
              "choice is not used.");
}

// Build Deck tells every failure as a problem with the settings; Build
// Several Decks names the deck and type that ran out and that nothing was
// saved, and tells a failure of its files by that failure's own message.
TEST(DescribeBuildFailure, OneDeckOrSeveral) {
    const BuildError ranOut("deck 4 of 6: no base left to draw",
                            "Deck 4 of 6 ran out of base cards.");
    const BuildError tooMany("too many asset copies to draw from: 3 asked");
    const IoError refused("Cannot save '/decks/deck-2.txt': it is there and is not a plain file");
    const std::string problem(kBuildProblemMessage);
    struct Case {
        const std::exception& error;
        std::optional<std::int32_t> decks;
        BuildFailureMessage shown;
    };
    const Case cases[] = {
        {ranOut, std::nullopt, {problem, ranOut.what()}},
        {refused, std::nullopt, {problem, refused.what()}},
        {ranOut, 6, {"Deck 4 of 6 ran out of base cards. No deck was saved.", ranOut.what()}},
        {tooMany, 6, {problem, tooMany.what()}},
        {refused, 6, {refused.what(), ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.text);
        const BuildFailureMessage shown = DescribeBuildFailure(c.error, {.decks = c.decks});
        EXPECT_EQ(shown.text, c.shown.text);
        EXPECT_EQ(shown.detail, c.shown.detail);
    }
}

TEST(ApplyRefineField, GeneralPermissionsFollowTheGeneralDialogsRule) {
    struct Case {
        const char* general;
        std::array<bool RefineSettings::*, 5> fields;  // the general one first
    };
    using RS = RefineSettings;
    const Case cases[] = {
        {"GlobalMil",
         {&RS::GlobalMil, &RS::AssetMil, &RS::BaseMil, &RS::EnhanceMil, &RS::IntervenMil}},
        {"GlobalCov",
         {&RS::GlobalCov, &RS::AssetCov, &RS::BaseCov, &RS::EnhanceCov, &RS::IntervenCov}},
        {"GlobalCyb",
         {&RS::GlobalCyb, &RS::AssetCyb, &RS::BaseCyb, &RS::EnhanceCyb, &RS::IntervenCyb}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.general);
        RefineSettings applied;
        ResetRefineSettings(applied);
        RefineSettings byHand = applied;
        ASSERT_EQ(ApplyRefineField(applied, c.general, "false").text(), "");
        for (bool RS::*field : c.fields) {
            byHand.*field = false;
        }
        EXPECT_EQ(applied, byHand);

        // The field alone, without the rule, changes the general flag only.
        RefineSettings alone;
        ResetRefineSettings(alone);
        ASSERT_EQ(SetRefineField(alone, c.general, "false").text(), "");
        EXPECT_FALSE(alone.*c.fields[0]);
        EXPECT_TRUE(alone.*c.fields[1]);

        // The general dialog's Ok writes the same.
        RefineSettings ok;
        ResetRefineSettings(ok);
        GeneralRefine general;
        general.mil = c.fields[0] != &RS::GlobalMil;
        general.cov = c.fields[0] != &RS::GlobalCov;
        general.cyb = c.fields[0] != &RS::GlobalCyb;
        ApplyGeneralRefine(ok, general);
        EXPECT_EQ(ok, byHand);
    }
    RefineSettings settings;
    EXPECT_THAT(ApplyRefineField(settings, "AssetMinHp", "ten").text(),
                HasSubstr("'ten' is not a whole number"));
    EXPECT_NE(ApplyRefineField(settings, "GlobalMil", "maybe").text(), "");
}

TEST(DeckFileLine, RefusesACountItsFieldCannotHold) {
    EXPECT_EQ(DeckFileLine({99999, "Alpha"}), "99999\tAlpha\r\n");
    EXPECT_EQ(DeckFileLine({-9999, "Alpha"}), "-9999\tAlpha\r\n");
    EXPECT_EQ(DeckFileLine({1234, "7Up"}), "1234\t7Up\r\n");
    struct Case {
        CardEntry entry;
        const char* shown;  // the line as the result list shows it
    };
    const Case cases[] = {{{100000, "Alpha"}, "100000Alpha"},
                          {{-10000, "Alpha"}, "-10000Alpha"},
                          {{2147483647, "Alpha"}, "2147483647Alpha"},
                          {{12345, "7Up"}, "123457Up"}};  // reads as 123457 "Up"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        try {
            DeckFileLine(c.entry);
            ADD_FAILURE() << "saved cut";
        } catch (const FormatError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "the count of '" + std::string(c.shown) +
                          "' does not fit a deck list's five-character count field");
        }
    }
    ScratchDir dir;
    EXPECT_THROW(SaveDeckFile(dir / "deck.txt", {{1, "A"}, {100000, "B"}}), FormatError);
    EXPECT_FALSE(std::filesystem::exists(dir / "deck.txt")) << "nothing written";
}

class LoadSelectionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        tools::CardFields blank = PassingCard("Blank", 'A');
        blank.hp = "x";
        UseCards(m_dir, m_global,
                 {PassingCard("Alpha", 'A'), PassingCard("Depot", 'B'), PassingCard("Keep", 'H'),
                  blank});
    }

    ScratchDir m_dir;
    Global m_global;
    RefineSettings m_settings;
};

TEST_F(LoadSelectionFileTest, ReadsResetsAndCountsTheTypesWithCopies) {
    const auto path =
        m_dir.Write("deck.txt", DeckListBytes({{3, "Alpha"}, {1, "Keep"}, {2, "Nope"}}));
    m_settings.MaxRarity = "Common";
    const LoadedSelection loaded = LoadSelectionFile(path, m_settings, m_global);
    EXPECT_EQ(m_settings.MaxRarity, kVeryRare) << "reset";
    EXPECT_EQ(loaded.cardList.Texts(), (std::vector<std::string>{"3    Alpha", "1    Keep"}));
    EXPECT_EQ(loaded.hqChoices.items, (std::vector<std::string>{"Random", "Normal HQ", "Keep"}));
    EXPECT_EQ(loaded.available[Index(DrawType::Asset)], 3);
    EXPECT_EQ(loaded.available[Index(DrawType::Base)], std::nullopt);

    // The adjustment comes after the reset and before the counts.
    const LoadedSelection adjusted =
        LoadSelectionFile(path, m_settings, m_global, [](RefineSettings& s) { s.AssetMinHp = 3; });
    EXPECT_EQ(adjusted.available[Index(DrawType::Asset)], 0);
}

TEST_F(LoadSelectionFileTest, EveryFailureIsAnInvalidDeckFileWithItsCause) {
    struct Case {
        const char* what;
        std::string bytes;  // empty: no file at all
        std::string cause;
    };
    const Case cases[] = {
        {"missing file", "", SystemErrorText(testing::kNoSuchFile)},
        {"bad count", "1\tAlpha\r\n1\x1b\tDepot\r\n",
         "line 2: '1\\x1B' is not a valid integer value"},
        {"statistic not a number", DeckListBytes({{1, "Blank"}}),
         "counting the asset cards: card 'Blank', field Hp: 'x' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = m_dir / "deck.txt";
        std::filesystem::remove(path);
        if (!c.bytes.empty()) {
            m_dir.Write("deck.txt", c.bytes);
        }
        m_settings = RefineSettings{};
        try {
            LoadSelectionFile(path, m_settings, m_global);
            ADD_FAILURE() << "loaded";
        } catch (const DeckFileError& error) {
            EXPECT_EQ(error.path(), path.string());
            EXPECT_THAT(error.what(), HasSubstr(c.cause));
        }
        // The settings are reset only once the file is open.
        EXPECT_EQ(m_settings.MaxRarity.empty(), c.bytes.empty());
    }
}

// A list above the cap is refused from its size alone, before a byte is
// read or a setting reset; one that grows past the cap while it is read stops
// there (DeckListReader). The file is sparse: it takes no disk.
TEST_F(LoadSelectionFileTest, AListAboveTheSizeCapIsRefusedUnread) {
    const auto path = m_dir.Write("huge.txt", "");
    std::filesystem::resize_file(path, kMaxDeckListBytes + 1);
    m_settings = RefineSettings{};
    try {
        LoadSelectionFile(path, m_settings, m_global);
        ADD_FAILURE() << "loaded";
    } catch (const DeckFileError& error) {
        EXPECT_EQ(error.message(), "File '" + path.string() + "' is not a valid deck file.");
        EXPECT_EQ(std::string(error.what()),
                  "'" + path.string() +
                      "' is too large for a deck list: 134217729 bytes, at most 134217728 (128 "
                      "MiB)");
    }
    EXPECT_TRUE(m_settings.MaxRarity.empty()) << "settings reset by a refused load";
}

// A progress callback that answers false stops the load with LoadCancelled,
// which the window tells from a failure.
TEST_F(LoadSelectionFileTest, ProgressMayCancelTheLoad) {
    const auto path = m_dir.Write("deck.txt", DeckListBytes({{3, "Alpha"}, {1, "Keep"}}));
    std::vector<std::int64_t> reports;
    const auto stop = [&reports](std::int64_t lines) {
        reports.push_back(lines);
        return false;
    };
    EXPECT_THROW(LoadSelectionFile(path, m_settings, m_global, {}, stop), LoadCancelled);
    EXPECT_EQ(reports, std::vector<std::int64_t>{0}) << "asked before the first line";
    const auto go = [&reports](std::int64_t lines) {
        reports.push_back(lines);
        return true;
    };
    EXPECT_EQ(LoadSelectionFile(path, m_settings, m_global, {}, go).cardList.Size(), 2u);
}

// The window and mervick-cli show message() over what(), so both spell the
// file one way: its full path, with the system's separators.
TEST_F(LoadSelectionFileTest, ARelativeNameIsShownAsItsFullPath) {
    std::filesystem::create_directory(m_dir / "sub");
    m_dir.Write("sub/bad.txt", "x\tAlpha\r\n");
    const std::string missing = (m_dir / "sub" / "missing.txt").string();
    const std::string bad = (m_dir / "sub" / "bad.txt").string();
    struct Case {
        const char* name;
        std::string full;
        std::string causeStart;
    };
    const Case cases[] = {
        {"sub/missing.txt", missing, "Cannot open '" + missing + "': "},
        {"sub/bad.txt", bad, "line 1: 'x' is not a valid integer value"},
    };
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            LoadSelectionFile(c.name, m_settings, m_global);
            ADD_FAILURE() << "loaded";
        } catch (const DeckFileError& error) {
            EXPECT_EQ(error.message(), "File '" + c.full + "' is not a valid deck file.");
            EXPECT_THAT(error.what(), ::testing::StartsWith(c.causeStart));
        }
    }
    std::filesystem::current_path(before);
}

#ifndef _WIN32
/// The current folder made PATH_MAX and more deep below `top`, one short
/// name at a time (each step relative, so none needs the full name); the
/// folder before it is the current one again afterwards, and the chain
/// removed from the bottom up.
class DeepWorkingFolder final {
public:
    explicit DeepWorkingFolder(const std::filesystem::path& top)
        : m_previous(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        const int topFolder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool entered = topFolder >= 0 && ::fchdir(topFolder) == 0;
        if (topFolder >= 0) {
            ::close(topFolder);
        }
        for (std::size_t length = top.native().size(); entered && length <= PATH_MAX;
             length += kStep.size() + 1) {
            if (::mkdirat(AT_FDCWD, kStep.c_str(), 0700) != 0) {
                break;
            }
            ++m_depth;
            const int next = ::open(kStep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (next < 0 || ::fchdir(next) != 0) {
                break;
            }
            ::close(next);
            m_deep = length + kStep.size() + 1 > PATH_MAX;
        }
    }
    ~DeepWorkingFolder() {
        ::unlink("deck.txt");
        ::unlink("saved.txt");
        for (; m_depth > 0; --m_depth) {
            if (::chdir("..") != 0 || ::rmdir(kStep.c_str()) != 0) {
                break;
            }
        }
        if (m_previous >= 0) {
            (void)::fchdir(m_previous);
            ::close(m_previous);
        }
    }
    DeepWorkingFolder(const DeepWorkingFolder&) = delete;
    DeepWorkingFolder& operator=(const DeepWorkingFolder&) = delete;

    /// Whether the current folder's full name is longer than PATH_MAX.
    bool Deep() const { return m_deep; }

private:
    inline static const std::string kStep = std::string(200, 'd');
    int m_previous;
    int m_depth = 0;
    bool m_deep = false;
};

// A relative name opens below a working folder deeper than any full name the
// system accepts, as `cat deck.txt` opens it there.
TEST_F(LoadSelectionFileTest, RelativeNamesOpenBelowAWorkingFolderDeeperThanAFullName) {
    const DeepWorkingFolder deep(m_dir.Path());
    ASSERT_TRUE(deep.Deep());
    testing::WriteBytes("deck.txt", DeckListBytes({{3, "Alpha"}, {1, "Keep"}}));
    try {
        const LoadedSelection loaded = LoadSelectionFile("deck.txt", m_settings, m_global);
        EXPECT_EQ(loaded.cardList.Texts(), (std::vector<std::string>{"3    Alpha", "1    Keep"}));
        EXPECT_EQ(ReadStartDeck("deck.txt").lines.size(), 2u);
        EXPECT_EQ(SaveDeckFile("saved.txt", {{2, "Alpha"}}), "saved.txt");
        EXPECT_EQ(testing::ReadFileBytes("saved.txt"), DeckListBytes({{2, "Alpha"}}));
    } catch (const DeckFileError& error) {
        ADD_FAILURE() << error.message() << "\n" << error.what();
    }
}
#endif

}  // namespace
}  // namespace mervick
