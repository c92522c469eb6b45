// Where a portable and an installed program find their settings and card
// data, decided from the program folder and the environment alone.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <scratch_dir.h>
#include <string>
#include <utility>
#include <vector>

#include <mervick/files/locations.h>

namespace mervick {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

using Value = std::optional<std::string>;

// nullopt stands for a variable that is not set, "" for one set to nothing. The cases need both,
// even where the result is the same.
LocationEnvironment Env(Value home, Value config = std::nullopt, Value data = std::nullopt) {
    LocationEnvironment environment;
    environment.home = std::move(home);
    environment.xdgConfigHome = std::move(config);
    environment.xdgDataHome = std::move(data);
#ifdef _WIN32
    // Windows' counterparts: the roaming and the local application data.
    environment.appData = environment.xdgConfigHome;
    // Copied from the fields just filled, because the parameters config and data have already been
    // moved from.
    environment.localAppData = environment.xdgDataHome;
#endif
    return environment;
}

// The expected folders end in a separator, and an empty text means that no folder can be named.
struct BaseCase {
    const char* what;
    LocationEnvironment environment;
    const char* config;
    const char* data;
};

TEST(UserDirectories, FollowTheBaseDirectoryRules) {
#ifdef _WIN32
    GTEST_SKIP() << "the XDG base directory rules are POSIX's; Windows takes its known folders "
                    "(WindowsLocations in tests/windows)";
#endif
    // An XDG value counts only if it is absolute: "cfg" and "./dat" give way to the defaults below
    // HOME, as an empty value does. Absolute values work without HOME, but with neither there is
    // nothing to build on and both results are empty.
    const BaseCase cases[] = {
        {"only HOME", Env("/home/ann"), "/home/ann/.config/mervick/",
         "/home/ann/.local/share/mervick/"},
        {"XDG values win", Env("/home/ann", "/cfg", "/dat"), "/cfg/mervick/", "/dat/mervick/"},
        {"empty XDG values are unset", Env("/home/ann", "", ""), "/home/ann/.config/mervick/",
         "/home/ann/.local/share/mervick/"},
        {"relative XDG values are ignored", Env("/home/ann", "cfg", "./dat"),
         "/home/ann/.config/mervick/", "/home/ann/.local/share/mervick/"},
        {"XDG without HOME", Env(std::nullopt, "/cfg", "/dat"), "/cfg/mervick/", "/dat/mervick/"},
        {"nothing at all", Env(std::nullopt), "", ""},
        {"empty HOME", Env(""), "", ""},
        {"bytes that are not UTF-8", Env("/home/\xe9t\xe9"), "/home/\xe9t\xe9/.config/mervick/",
         "/home/\xe9t\xe9/.local/share/mervick/"},
    };
    for (const BaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as text, since comparing paths would accept a doubled separator as equal.
        EXPECT_EQ(UserConfigDirectory(c.environment).string(), c.config);
        EXPECT_EQ(UserDataDirectory(c.environment).string(), c.data);
    }
}

// Lays out a program folder with its sample card data, plus paths beside it for home, config and
// data. A test starts out portable and adds the marker or the player's own file as it needs them.
class FindLocationsTest : public ::testing::Test {
protected:
    FindLocationsTest() {
        fs::create_directories(m_program);
        m_scratch.Write("program/CardStat.Dat", "sample");
    }

    void MarkInstalled() const { m_scratch.Write("program/mervick.installed", "installed\n"); }
    // Names the place without creating it, so a test can leave it empty or put a folder there.
    fs::path UserCards() const {
        return m_scratch.Path() / "data" / std::string(kUserFolderName) / "CardStat.Dat";
    }
    void PutUserCards() const {
        fs::create_directories(UserCards().parent_path());
        m_scratch.Write("data/" + std::string(kUserFolderName) + "/CardStat.Dat", "mine");
    }
    // Config and data lie beside home, not below it, so these settings are never inside the home
    // folder. The test of settingsHome relies on that.
    LocationEnvironment Environment() const {
        return Env((m_scratch.Path() / "home").string(), (m_scratch.Path() / "config").string(),
                   (m_scratch.Path() / "data").string());
    }

    // Must stay declared before m_program, whose initialiser calls it: members are initialised in
    // the order of their declaration.
    ScratchDir m_scratch;
    fs::path m_program = m_scratch.Path() / "program";
};

TEST_F(FindLocationsTest, PortableKeepsEverythingBesideTheProgram) {
    // The player's own file is there, but a portable program never looks.
    PutUserCards();
    const Locations found = FindLocations(m_program, Environment());
    EXPECT_FALSE(found.installed);
    // Appending "" adds the trailing separator that the returned folders carry; without it the
    // paths would not compare equal.
    EXPECT_EQ(found.programDirectory, m_program / "");
    EXPECT_EQ(found.settingsDirectory, m_program / "");
    EXPECT_EQ(found.cardDataFile, m_program / "CardStat.Dat");
    EXPECT_TRUE(found.userCardDataFile.empty());
}

TEST_F(FindLocationsTest, InstalledPrefersThePlayersCardData) {
    MarkInstalled();
    PutUserCards();
    const Locations found = FindLocations(m_program, Environment());
    EXPECT_TRUE(found.installed);
    EXPECT_EQ(found.settingsDirectory,
              m_scratch.Path() / "config" / std::string(kUserFolderName) / "");
    // With the player's file present both fields name the same path; they differ only while the
    // sample stands in for it.
    EXPECT_EQ(found.cardDataFile, UserCards());
    EXPECT_EQ(found.userCardDataFile, UserCards());
}

TEST_F(FindLocationsTest, InstalledFallsBackToTheSample) {
    MarkInstalled();
    // A folder in the card data file's place is no card data file.
    fs::create_directories(UserCards());
    const Locations found = FindLocations(m_program, Environment());
    EXPECT_TRUE(found.installed);
    EXPECT_EQ(found.cardDataFile, m_program / "CardStat.Dat");
    // The player's path is still reported although the sample is used, so a caller can tell where
    // that file belongs.
    EXPECT_EQ(found.userCardDataFile, UserCards());
}

// No variable is set here, so neither the settings nor the player's cards have a place. The card
// data beside the program still works, as finding it needs no environment.
TEST_F(FindLocationsTest, InstalledWithoutAnyHomeRemembersNothing) {
    MarkInstalled();
    const Locations found = FindLocations(m_program, LocationEnvironment{});
    EXPECT_TRUE(found.installed);
    EXPECT_TRUE(found.settingsDirectory.empty());
    EXPECT_TRUE(found.userCardDataFile.empty());
    EXPECT_EQ(found.cardDataFile, m_program / "CardStat.Dat");
}

TEST_F(FindLocationsTest, TheHomeIsKnownOnlyWhenItHoldsTheSettings) {
    // Settings below the home: the home is the one folder never to be made.
    MarkInstalled();
    const fs::path home = m_scratch.Path() / "home";
    EXPECT_EQ(FindLocations(m_program, Env(home.string())).settingsHome,
              kFolderRules == FolderRules::Xdg ? home : fs::path());
    // HOME is set here too, but the settings go to the separate config folder, so no home is
    // reported.
    EXPECT_TRUE(FindLocations(m_program, Environment()).settingsHome.empty());
}

// Only a regular file marks an installed program; a folder of the same name leaves it portable.
TEST_F(FindLocationsTest, AFolderNamedLikeTheMarkerIsNoMarker) {
    fs::create_directories(m_program / "mervick.installed");
    EXPECT_FALSE(FindLocations(m_program, Environment()).installed);
}

// --help tells each system's player the folders FindLocations really uses.
TEST(FileLocationsHelp, NamesTheFoldersOfEachSystem) {
    // Both lists are searched in the same text. The absent one catches the other system's folders
    // slipping in and, for the command line, any talk of the settings file.
    struct Case {
        HelpFor program;
        FolderRules rules;
        std::vector<std::string> named;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {HelpFor::Window,
         FolderRules::Xdg,
         {"CardStat.Dat there", "KESTRIN.INI there", "$XDG_CONFIG_HOME/mervick/KESTRIN.INI",
          "~/.config/mervick/KESTRIN.INI", "$XDG_DATA_HOME/mervick/CardStat.Dat",
          "~/.local/share/mervick/CardStat.Dat", "must belong to the user running Mervick"},
         {"%", "\\"}},
        {HelpFor::Window,
         FolderRules::Windows,
         {"CardStat.Dat there", "KESTRIN.INI there", "%APPDATA%\\Mervick\\KESTRIN.INI",
          "%LOCALAPPDATA%\\Mervick\\CardStat.Dat"},
         {"XDG", "~/", "/mervick/"}},
        {HelpFor::CommandLine,
         FolderRules::Xdg,
         {"$XDG_DATA_HOME/mervick/CardStat.Dat", "~/.local/share/mervick/CardStat.Dat"},
         {"KESTRIN.INI", "%"}},
        {HelpFor::CommandLine,
         FolderRules::Windows,
         {"%LOCALAPPDATA%\\Mervick\\CardStat.Dat"},
         {"KESTRIN.INI", "XDG", "~/"}},
    };
    for (const Case& c : cases) {
        // The rules are passed in, so the texts for both systems are checked wherever the test
        // runs.
        const std::string help = FileLocationsHelp(c.program, c.rules);
        SCOPED_TRACE(help);
        // Phrases are looked for across the line ends the filling chose.
        std::string flowing;
        // Turns each run of spaces and line ends into one space and drops leading ones, so
        // "CardStat.Dat", a line end, an indent and "there" become "CardStat.Dat there".
        for (const char byte : help) {
            if (byte != ' ' && byte != '\n') {
                flowing += byte;
            } else if (!flowing.empty() && flowing.back() != ' ') {
                flowing += ' ';
            }
        }
        for (const std::string& text : c.named) {
            EXPECT_NE(flowing.find(text), std::string::npos) << text;
        }
        for (const std::string& text : c.absent) {
            EXPECT_EQ(flowing.find(text), std::string::npos) << text;
        }
        // Walks the lines by their ends; end - start is a line's length without its line end, at
        // most 78. Afterwards start is one past the last line end, which equals the size only if
        // no unfinished line follows.
        std::size_t start = 0;
        for (std::size_t end; (end = help.find('\n', start)) != std::string::npos;
             start = end + 1) {
            EXPECT_LE(end - start, 78u) << help.substr(start, end - start);
        }
        EXPECT_EQ(start, help.size()) << "ends with a line end";
    }
}

// The help file's paragraph on an installed program's files: the file holds
// the POSIX one, which the window replaces with this system's.
TEST(InstalledFilesHelpHtml, IsTheHelpFilesParagraphForEachSystem) {
    std::ifstream file(MERVICK_HELP_SOURCE_FILE, std::ios::binary);
    const std::string help((std::istreambuf_iterator<char>(file)), {});
    const std::size_t start = help.find(kInstalledFilesHelpStart);
    const std::size_t end = help.find(kInstalledFilesHelpEnd);
    // These must stop the test, not just report: with a marker missing, the positions computed
    // below would be meaningless. An unreadable help file ends here as well, since its text is
    // empty.
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // Skips the marker and the one character after it; the length below also drops the one
    // character before the end marker. With a 20-character marker at 100 and the end marker at
    // 200, from is 121 and the 78 characters from 121 to 198 are compared. The check that from is
    // below end keeps that unsigned length from wrapping round.
    const std::size_t from = start + kInstalledFilesHelpStart.size() + 1;
    ASSERT_LT(from, end);
    EXPECT_EQ(help.substr(from, end - 1 - from), InstalledFilesHelpHtml(FolderRules::Xdg));

    const std::string windows = InstalledFilesHelpHtml(FolderRules::Windows);
    for (const char* named : {"<tt>%APPDATA%\\Mervick\\</tt>",
                              "<tt>%LOCALAPPDATA%\\Mervick\\CardStat.Dat</tt>", "installer"}) {
        EXPECT_NE(windows.find(named), std::string::npos) << named;
    }
    // These belong to the POSIX wording. "package" is among them because the Windows text speaks
    // of an installer instead.
    for (const char* absent : {"XDG", "~/", "/mervick", "package"}) {
        EXPECT_EQ(windows.find(absent), std::string::npos) << absent;
    }
}

}  // namespace
}  // namespace mervick
