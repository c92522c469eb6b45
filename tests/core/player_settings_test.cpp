// The player's settings are kept only in folders the user running the
// program owns: OpenSSH's rules for ~/.ssh, as root meeting another user's
// home and as that user.

#include <as_nobody.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <scratch_dir.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <mervick/files/locations.h>
#include <mervick/settings/ini_file.h>
#include <mervick/settings/player_settings.h>
#include <mervick/settings/recent_selections.h>

namespace mervick {
namespace {

namespace fs = std::filesystem;
using testing::Folder;
using ::testing::HasSubstr;
using testing::NobodyId;
using testing::ReadFileBytes;
using testing::ScratchDir;

// Lays a symbolic link that belongs to the given user. lchown changes the link itself, where chown
// would follow it and give the target away instead; the group id -1 leaves the group as it was. A
// failed ASSERT returns only from this helper, so the calling test goes on with its next step.
void Link(const fs::path& target, const fs::path& link, uid_t owner) {
    // Throws when something already has the link's name, so a caller that lays a second link there
    // removes the first one beforehand.
    fs::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), owner, static_cast<gid_t>(-1)), 0) << link;
}

// The permission bits with setuid, setgid and sticky (07777) of the path itself, as lstat does not
// follow a link. A path that cannot be looked at gives 0, so comparing with 0700 also proves that
// the folder exists.
mode_t Mode(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Shared ground for the tests that need root: here "the user" is root, uid 0, and "another user"
// is nobody. The fixture only names the paths below its scratch folder; each test lays the folders
// it needs.
class SettingsFolderTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running. The effective id is asked because it is
    // the one that decides whether chown is allowed.
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "giving folders to another user takes root";
        }
    }
    fs::path Home() const { return m_scratch / "home"; }
    fs::path Settings() const { return Home() / ".config/mervick"; }

    ScratchDir m_scratch;
};

// Each case lays a home, asks for the problem once and compares the text, then looks at which
// folders were made or left out. Most layouts differ from an accepted one in a single owner, mode
// or kind, so the refusal can have only that cause.
TEST_F(SettingsFolderTest, OnlyFoldersOfTheUserAndRootOnTheWay) {
    const uid_t nobody = NobodyId();
    struct Case {
        const char* what;
        // Is called when no home exists, so it has to lay everything the case needs.
        std::function<void(const fs::path& home)> lay;
        // Lets the check make missing folders; only the last three cases set it.
        bool create;
        // Part of the message: the end of the blamed path, its closing quote and the reason. It
        // thus also fixes which folder on the way is blamed, "home'" or "mervick'".
        const char* refusal;            // "" when the folder may be used
        std::vector<const char*> made;  // below the home, 0700 each
        // Below the home as well, where "" stands for the home itself.
        std::vector<const char*> absent;
    };
    // Lays the three folders from the top down, the upper two private, so that only the mode of
    // the last one varies.
    const auto own = [](const fs::path& home, mode_t settings) {
        Folder(home, 0700);
        Folder(home / ".config", 0700);
        Folder(home / ".config/mervick", settings);
    };
    const Case cases[] = {
        {"the user's private folder", [&](const fs::path& h) { own(h, 0700); }, false, "", {}, {}},
        {"the user's folder others may read",
         [&](const fs::path& h) { own(h, 0755); },
         false,
         "",
         {},
         {}},
        {"the group may write the folder",
         [&](const fs::path& h) { own(h, 0770); },
         false,
         "mervick' may be written by other users",
         {},
         {}},
        {"others may write the folder",
         [&](const fs::path& h) { own(h, 0707); },
         false,
         "mervick' may be written by other users",
         {},
         {}},
        {"a sticky folder others may write",
         [&](const fs::path& h) { own(h, 01777); },
         false,
         "mervick' may be written by other users",
         {},
         {}},
        {"the folder is another user's",
         [&](const fs::path& h) {
             own(h, 0700);
             // Gives the folder just laid to nobody and keeps 0700, so the mode cannot be the
             // reason for the refusal.
             Folder(h / ".config/mervick", 0700, nobody);
         },
         false,
         "mervick' belongs to another user",
         {},
         {}},
        {"the home is another user's",
         [&](const fs::path& h) {
             own(h, 0700);
             // The settings folder stays as it was and only the home changes hands: the folders
             // above are judged too. 0755 gives others no right to write, which leaves the owner
             // as the reason.
             Folder(h, 0755, nobody);
         },
         false,
         "home' belongs to another user",
         {},
         {}},
        {"others may write a folder above",
         [&](const fs::path& h) {
             own(h, 0700);
             // Whoever may write the home can rename .config away and put another in its place,
             // however private the folders below are.
             Folder(h, 0777);
         },
         false,
         "home' may be written by other users",
         {},
         {}},
        {"a sticky folder above, as /tmp",
         [&](const fs::path& h) {
             own(h, 0700);
             // In a sticky folder an entry can be renamed or removed only by its owner, the
             // folder's owner or root, so others cannot swap .config. The same 01777 on the
             // settings folder itself is refused in a case above.
             Folder(h, 01777);
         },
         false,
         "",
         {},
         {}},
        {"the folder is another user's link",
         [&](const fs::path& h) {
             Folder(h / ".config", 0700);
             Folder(h / "real", 0700);
             // The target is laid as in the accepted link case below; the owner of the link is the
             // one difference.
             Link(h / "real", h / ".config/mervick", nobody);
         },
         false,
         "mervick' is a link that belongs to another user",
         {},
         {}},
        {"the user's link to another user's folder",
         [&](const fs::path& h) {
             Folder(h / ".config", 0700);
             Folder(h / "real", 0700, nobody);
             // The reverse: the link is root's and its target is nobody's. The refusal names
             // "real'", so the link is followed and the folder it leads to is judged as well.
             Link(h / "real", h / ".config/mervick", 0);
         },
         false,
         "real' belongs to another user",
         {},
         {}},
        {"the user's link to a folder of the user's",
         [&](const fs::path& h) {
             Folder(h / ".config", 0700);
             Folder(h / "real", 0700);
             Link(h / "real", h / ".config/mervick", 0);
         },
         false,
         "",
         {},
         {}},
        {"a file in the folder's place",
         [&](const fs::path& h) {
             Folder(h / ".config", 0700);
             testing::WriteBytes(h / ".config/mervick", "x");
         },
         false,
         "mervick' is not a folder",
         {},
         {}},
        {"missing folders in the user's home are made",
         [&](const fs::path& h) { Folder(h, 0700); },
         true,
         "",
         {".config", ".config/mervick"},
         {}},
        {"nothing is made in another user's fresh home",
         [&](const fs::path& h) { Folder(h, 0755, nobody); },
         true,
         "home' belongs to another user",
         {},
         {".config"}},
        {"a missing home is not made",
         [](const fs::path&) {},
         true,
         "home' does not exist, and a home is not the program's to make",
         {},
         {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away what the last case laid; a link is removed without its target, and a home
        // that is not there yet is no error.
        fs::remove_all(Home());
        c.lay(Home());
        // Joining "" adds the closing separator, ".config/mervick/", yet the messages name the
        // folder without it, as in "mervick' is not a folder".
        const std::string problem = SettingsFolderProblem(Settings() / "", Home(), c.create).text();
        // Accepted cases need a comparison of their own: every text contains "", so HasSubstr
        // would let any problem pass.
        if (*c.refusal == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_THAT(problem, HasSubstr(c.refusal));
        }
        for (const char* folder : c.made) {
            EXPECT_EQ(Mode(Home() / folder), 0700u) << folder;
        }
        for (const char* folder : c.absent) {
            // symlink_status does not follow links, so even a link that leads nowhere would count
            // as something made.
            EXPECT_FALSE(fs::exists(fs::symlink_status(Home() / folder))) << folder;
        }
    }
}

// With both paths empty there is nothing to look at or make, even though making folders is
// allowed.
TEST_F(SettingsFolderTest, NoFolderAtAllIsSaid) {
    EXPECT_THAT(SettingsFolderProblem({}, {}, true).text(),
                HasSubstr("neither HOME nor XDG_CONFIG_HOME is set"));
}

TEST_F(SettingsFolderTest, ASettingsFileLinkMustBeTheUsers) {
    Folder(Settings(), 0700);
    const fs::path file = Settings() / "KESTRIN.INI";
    // A missing file is no problem, as the first write has yet to make it.
    EXPECT_EQ(SettingsFileProblem(file).text(), "") << "no file yet";
    // The target lies outside the settings folder and stays the same for both links, so only the
    // owner of the link decides.
    testing::WriteBytes(m_scratch / "elsewhere.ini", "");
    Link(m_scratch / "elsewhere.ini", file, 0);
    EXPECT_EQ(SettingsFileProblem(file).text(), "") << "the user's own link";
    // Removes the link and not its target, which the next link needs again.
    fs::remove(file);
    Link(m_scratch / "elsewhere.ini", file, NobodyId());
    EXPECT_THAT(SettingsFileProblem(file).text(),
                HasSubstr("KESTRIN.INI' is a link that belongs to another user"));
}

TEST_F(SettingsFolderTest, ARefusedFolderIsNeitherReadNorWrittenAndToldOnce) {
    // Anyone may write the folder: what it holds may be anyone's.
    const std::string planted = "[DIRECTORIES]\r\nDeck Directory=/planted/\r\n";
    Folder(Home(), 0700);
    Folder(Home() / ".config", 0700);
    // Only the last folder is open to others; those above it are private, so the refusal must name
    // this one.
    Folder(Settings(), 0777);
    testing::WriteBytes(Settings() / "KESTRIN.INI", planted);
    Locations locations;
    locations.settingsDirectory = Settings() / "";
    locations.settingsHome = Home();
    std::vector<std::string> lines;
    // The lambda holds a reference to lines, which is therefore declared first and outlives the
    // settings.
    PlayerSettings settings(locations, [&](const std::string& line) { lines.push_back(line); });

    // An empty answer, not "/planted/", shows that the file's content was not used.
    EXPECT_EQ(settings.DeckDirectory(), "");
    settings.RememberDeckDirectory(m_scratch / "decks");
    EXPECT_EQ(settings.DeckDirectory(), "");
    EXPECT_EQ(ReadFileBytes(Settings() / "KESTRIN.INI"), planted);
    // One entry, the planted file: the refused write left no second file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Settings()), fs::directory_iterator()), 1);
    // Two reads and one write were refused by now, and one line was told.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("mervick: the deck folder is not remembered: '"));
    EXPECT_THAT(lines[0], HasSubstr("mervick' may be written by other users"));

    // Once the folder is the user's alone, the same settings are used again.
    ASSERT_EQ(::chmod(Settings().c_str(), 0700), 0);
    // The folder is judged again at a later call, not once for the object. The planted file is
    // still there, so its value now shows.
    EXPECT_EQ(settings.DeckDirectory(), "/planted/");
}

// Root running with another user's HOME reads the player's card data only
// where it would keep settings: a link another user placed could lead it to
// a file only root may read, whose bytes a failed lookup would then show.
TEST_F(SettingsFolderTest, ThePlayersCardDataIsTrustedAsTheSettingsAre) {
    const uid_t nobody = NobodyId();
    // The program's own folder has a CardStat.Dat too, which is the one to fall back on when the
    // player's is refused.
    const fs::path program = m_scratch / "program";
    Folder(program, 0755);
    testing::WriteBytes(program / "mervick.installed", "installed\n");
    testing::WriteBytes(program / "CardStat.Dat", "sample");
    testing::WriteBytes(m_scratch / "secret", "root's alone");
    ASSERT_EQ(::chmod((m_scratch / "secret").c_str(), 0600), 0);
    const fs::path data = Home() / ".local/share/mervick";
    const fs::path cards = data / "CardStat.Dat";
    struct Case {
        const char* what;
        std::function<void()> lay;
        const char* refusal;  // "" when the player's file is read
    };
    // Lays each folder from the home down to the data folder with the same owner, so a case has to
    // change only what it is about.
    const auto folders = [&](uid_t owner) {
        Folder(Home(), 0700, owner);
        Folder(Home() / ".local", 0700, owner);
        Folder(Home() / ".local/share", 0700, owner);
        Folder(data, 0700, owner);
    };
    const Case cases[] = {
        {"the user's own file",
         [&] {
             folders(0);
             testing::WriteBytes(cards, "mine");
         },
         ""},
        {"the user's own link",
         [&] {
             folders(0);
             // Accepted although the target is 0600 and lies elsewhere: what counts is whose link
             // it is. The next case differs only in that owner.
             Link(m_scratch / "secret", cards, 0);
         },
         ""},
        {"a link another user placed",
         [&] {
             folders(0);
             Link(m_scratch / "secret", cards, nobody);
         },
         "CardStat.Dat' is a link that belongs to another user"},
        {"another user's home",
         [&] {
             folders(nobody);
             // Both the folders and the link are nobody's, and the reason given is the folder's,
             // not the link's.
             Link(m_scratch / "secret", cards, nobody);
         },
         "mervick' belongs to another user"},
        {"a folder others may write",
         [&] {
             folders(0);
             // Opens the data folder after it was laid as 0700; its owner stays the same.
             Folder(data, 0777);
             testing::WriteBytes(cards, "planted");
         },
         "mervick' may be written by other users"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Home());
        c.lay();
        LocationEnvironment environment;
        environment.home = Home().string();
        const Locations found = FindLocations(program, environment);
        // The player's path is reported whether or not it may be read. Checked first, since the
        // cases below compare against it.
        ASSERT_EQ(found.userCardDataFile, cards);
        if (*c.refusal == '\0') {
            EXPECT_EQ(found.cardDataFile, cards);
            EXPECT_EQ(found.userCardDataProblem.text(), "");
        } else {
            // A refusal does not end the lookup: the program's own file is used and the reason is
            // kept beside it.
            EXPECT_EQ(found.cardDataFile, program / "CardStat.Dat");
            EXPECT_THAT(found.userCardDataProblem.text(),
                        HasSubstr("the card data file '" + cards.string() + "' is not read: "));
            EXPECT_THAT(found.userCardDataProblem.text(), HasSubstr(c.refusal));
        }
    }
}

// A settings file is a few hundred bytes: a huge one (here sparse, so it
// costs no disk) is neither read into memory nor rewritten, and the player
// is told which file it is.
TEST_F(SettingsFolderTest, AFileTooLargeForSettingsIsToldAndLeftAlone) {
    Folder(Home(), 0700);
    Folder(Home() / ".config", 0700);
    Folder(Settings(), 0700);
    const fs::path file = Settings() / "KESTRIN.INI";
    // A complete setting at the very start: a file that is read gives "/kept/", one that is not
    // gives "".
    const std::string head = "[DIRECTORIES]\r\nDeck Directory=/kept/\r\n";
    Locations locations;
    locations.settingsDirectory = Settings() / "";
    locations.settingsHome = Home();
    struct Case {
        const char* what;
        // 64 bits wide, as the largest case is 2 << 30 = 2147483648, one more than a signed 32-bit
        // number holds.
        std::uint64_t size;
        bool read;
    };
    // The bound itself is still allowed: with 65536 as the most, 65536 bytes are read and 65537
    // are refused.
    const Case cases[] = {
        {"at the bound", kMaxSettingsBytes, true},
        {"a byte over it", kMaxSettingsBytes + 1, false},
        {"two GiB", std::uint64_t{2} << 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::WriteBytes(file, head);
        // Lengthens the file without writing: the added bytes read as zeros, and the setting at
        // the start stays in place.
        ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(c.size)), 0);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        std::vector<std::string> lines;
        // New settings for each case, since a problem is told once per object and each refused
        // size must be told anew.
        PlayerSettings settings(locations, [&](const std::string& line) { lines.push_back(line); });

        EXPECT_EQ(settings.DeckDirectory(), c.read ? "/kept/" : "");
        if (c.read) {
            EXPECT_THAT(lines, ::testing::IsEmpty());
            continue;
        }
        // The second refusal after the read above; together they still give one line.
        settings.RememberDeckDirectory(m_scratch / "decks");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr("mervick: the deck folder is not remembered: '" +
                                        file.string() + "' is too large for a settings file: " +
                                        std::to_string(c.size) + " bytes, at most 65536"));
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        // A new file renamed over the old one would have another inode. Writing the zeros out in
        // place would keep inode and size but fill the hole, which the block count below would
        // show.
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_blocks, before.st_blocks) << "written out in full";
        EXPECT_EQ(std::distance(fs::directory_iterator(Settings()), fs::directory_iterator()), 1);
    }
}

// Without a current folder (it was removed, or swapped while the settings
// were looked at), the player reads what happened in the program's words,
// never the library's "filesystem error: cannot make absolute path".
TEST(PlayerSettingsNames, ThatCannotBeMadeFullAreToldInTheProgramsWords) {
    const ScratchDir scratch;
    Folder(scratch / "settings", 0700);
    // Asked while there is still a current folder to name, and set again before the results are
    // compared.
    const fs::path previous = fs::current_path();
    std::vector<std::string> lines;
    const auto collect = [&](const std::string& line) { lines.push_back(line); };
    Locations locations;
    locations.settingsDirectory = scratch / "settings/";
    // These settings have a full folder name, so only the deck folder given later can fail. In the
    // second object the settings folder itself is relative and fails first.
    PlayerSettings settings(locations, collect);
    Locations relative;
    relative.settingsDirectory = "cfg/mervick/";
    PlayerSettings lost(relative, collect);

    // A file named without a folder lies in the current one.
    fs::current_path(scratch / "settings");
    // The empty value stands for the current folder and comes back as a full name with its closing
    // separator.
    EXPECT_EQ(DeckDirectoryValue(""), (scratch / "settings/").string());
    fs::create_directory(scratch / "gone");
    // The folder is entered before it is removed: the process then stands in a folder without a
    // name, and asking for the current path fails with "No such file or directory".
    fs::current_path(scratch / "gone");
    fs::remove(scratch / "gone");
    EXPECT_EQ(lost.DeckDirectory(), "");
    settings.RememberDeckDirectory("decks");
    fs::current_path(previous);

    // Two lines, because each object tells its own problem once; they come in the order of the two
    // calls.
    EXPECT_THAT(lines, ::testing::ElementsAre(
                           "mervick: the deck folder is not remembered: Cannot tell the full name "
                           "of 'cfg/mervick/': No such file or directory",
                           "mervick: the deck folder is not remembered: Cannot tell the full name "
                           "of 'decks': No such file or directory"));
    EXPECT_FALSE(fs::exists(scratch / "settings/KESTRIN.INI"));
}

// A folder on the way the user may not enter: the library gives no real
// name, which must not be made full before its error is told.
TEST(PlayerSettingsAsNobody, AFolderThatCannotBeEnteredIsToldInTheProgramsWords) {
    const ScratchDir scratch;
    Folder(scratch / "closed", 0700);
    const fs::path folder = scratch / "closed/mervick";
    // The callback gives its finding back as text, "" when all is right, and the comparison is
    // made outside it.
    const std::string outcome = testing::AsNobody([&]() -> std::string {
        const std::string problem = SettingsFolderProblem(folder / "", {}, false).text();
        // The whole message is compared, so any words of the library's around it would fail. A
        // different text is returned as it is and shows up in the failure.
        return problem == "Cannot look at '" + folder.string() + "': Permission denied" ? ""
                                                                                        : problem;
    });
    EXPECT_EQ(outcome, "");
}

// The same rules for a user who is not root: nobody keeps settings in a
// home of nobody's own, and makes no folder in one that is not.
TEST(PlayerSettingsAsNobody, KeepsSettingsOnlyInFoldersOfItsOwn) {
    const ScratchDir scratch;
    const uid_t nobody = NobodyId();
    const fs::path home = scratch / "home";
    Folder(home, 0700, nobody);
    // Root's and sticky, as /tmp: nobody could make a folder in it, but the
    // folder is not nobody's to make settings folders in.
    Folder(scratch / "rootcfg", 01777);
    // Refused for the other reason: this folder is nobody's own, but anyone may write it, while
    // the one above has the wrong owner.
    Folder(scratch / "shared", 0777, nobody);
    const std::string outcome = testing::AsNobody([&]() -> std::string {
        std::vector<std::string> lines;
        const auto collect = [&](const std::string& line) { lines.push_back(line); };
        Locations own;
        own.settingsDirectory = home / ".config/mervick/";
        own.settingsHome = home;
        PlayerSettings mine(own, collect);
        // The name is kept in its shortest form: "decks/win1/../" comes back as "decks/". Neither
        // folder is made here, so the ".." is resolved from the text alone.
        mine.RememberDeckDirectory(scratch / "decks/win1/../");
        if (mine.DeckDirectory() != (scratch / "decks/").string() || !lines.empty()) {
            return "nobody's own home: '" + mine.DeckDirectory() + "'";
        }
        for (const fs::path& folder : {scratch / "rootcfg/mervick/", scratch / "shared/"}) {
            Locations other;
            other.settingsDirectory = folder;
            // The list is shared by all the settings in this callback, so each folder starts its
            // count at none.
            lines.clear();
            PlayerSettings refused(other, collect);
            refused.RememberDeckDirectory(scratch / "decks");
            // Looks for the folder as well as the file: under rootcfg the settings folder is
            // missing, and making it would already be wrong.
            if (lines.size() != 1 || fs::exists(folder / "KESTRIN.INI") ||
                fs::exists(scratch / "rootcfg/mervick")) {
                return folder.string() + ": written, or not told once";
            }
        }
        return "";
    });
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(Mode(home / ".config"), 0700u);
}

// The recent selections go through the same checks and the same file: a
// name they cannot hold and a file that cannot be written change nothing
// and fail nothing, and the reason is told once.
TEST(PlayerSettingsRecentSelections, KeepsWhatItCanAndToldWhatItCannot) {
    const ScratchDir scratch;
    Locations locations;
    // Not made beforehand: the first selection remembered below makes it.
    locations.settingsDirectory = scratch / "settings/";
    std::vector<std::string> lines;
    PlayerSettings settings(locations, [&](const std::string& line) { lines.push_back(line); });
    const fs::path a = scratch / "a.txt";
    settings.RememberSelection(a);
    // The file after one good entry, to show that the refused names leave every byte as it was.
    const std::string kept = ReadFileBytes(settings.File());
    // The settings file is made of lines, so a name with a line break in it could not be read back
    // as one entry.
    for (const char* name : {"b\nc.txt", "b\rc.txt"}) {
        settings.RememberSelection(scratch / name);
    }
    EXPECT_EQ(ReadFileBytes(settings.File()), kept);
    EXPECT_EQ(settings.RecentSelections(), std::vector<std::string>{a.string()});
    // A name that cannot be kept is passed over in silence, unlike the file that cannot be opened
    // below.
    EXPECT_THAT(lines, ::testing::IsEmpty());

    // A folder where the file should be: neither read nor replaced.
    fs::remove(settings.File());
    fs::create_directory(settings.File());
    settings.RememberSelection(a);
    // Forgetting fails for the same reason as remembering just before it, and the two together
    // give one line.
    settings.ForgetSelection(a.string());
    EXPECT_TRUE(fs::is_directory(settings.File()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("mervick: the recent selections are not remembered: "
                                    "Cannot open '" +
                                    settings.File().string() + "': Is a directory"));
}

// As nobody: the list is kept in nobody's own settings folder, found again
// by the next run, and never in a folder that is not nobody's; a deck list
// in a folder nobody may not enter is there all the same, not gone.
TEST(PlayerSettingsAsNobody, KeepsRecentSelectionsOnlyInFoldersOfItsOwn) {
    const ScratchDir scratch;
    const uid_t nobody = NobodyId();
    Folder(scratch / "own", 0700, nobody);
    Folder(scratch / "shared", 0777, nobody);
    // Nobody cannot enter this folder, so a look at the deck list in it fails for want of
    // permission, not because the file is missing.
    Folder(scratch / "closed", 0700);
    testing::WriteBytes(scratch / "closed/deck.txt", "1\tAlpha\r\n");
    const std::string outcome = testing::AsNobody([&]() -> std::string {
        const fs::path deck = scratch / "closed/deck.txt";
        Locations own;
        own.settingsDirectory = scratch / "own/";
        PlayerSettings(own, {}).RememberSelection(deck);
        // A new object without the first one's memory, as in a later run: the list can only come
        // from the file.
        if (PlayerSettings(own, {}).RecentSelections() != std::vector<std::string>{deck}) {
            return "not kept in nobody's own folder";
        }
        Locations shared;
        shared.settingsDirectory = scratch / "shared/";
        // No listener is given here, so the refusal has to pass without anyone to tell.
        PlayerSettings(shared, {}).RememberSelection(deck);
        if (fs::exists(scratch / "shared/KESTRIN.INI")) {
            return "written into a folder others may write";
        }
        // Only a file known to be missing counts as gone; one that cannot be looked at stays in
        // the list.
        return SelectionGone(deck) ? "a deck list nobody may not reach is taken as gone" : "";
    });
    EXPECT_EQ(outcome, "");
}

}  // namespace
}  // namespace mervick
