// The installed window program, started as a player or a careless root
// would start it, loads a selection and so remembers its folder: where the
// settings folder is not the running user's, or there is none, it must
// change nothing at all. Everything it could touch lies in one folder
// watched through inotify for the whole run, so even a temporary file made
// and removed again is seen.

#include <as_nobody.h>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <run_program.h>
#include <scratch_dir.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mervick {
namespace {

namespace fs = std::filesystem;
using testing::Folder;
using ::testing::HasSubstr;
using testing::NobodyId;
using testing::ReadFileBytes;
using testing::WriteBytes;

/// Every change below a folder while it lives: "<path> <event>" each.
class ChangeWatch final {
public:
    explicit ChangeWatch(const fs::path& top) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        Watch(top);
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            if (entry.is_directory() && !entry.is_symlink()) {
                Watch(entry.path());
            }
        }
    }
    ~ChangeWatch() { ::close(m_fd); }
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    std::vector<std::string> Changes() const {
        std::vector<std::string> changes;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (const char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                const auto folder = m_folders.find(event->wd);
                changes.push_back(
                    (folder != m_folders.end() ? folder->second : fs::path("?")).string() + "/" +
                    (event->len > 0 ? event->name : "") + " event " + std::to_string(event->mask));
                at += sizeof(inotify_event) + event->len;
            }
        }
        return changes;
    }

private:
    void Watch(const fs::path& folder) {
        const int wd =
            ::inotify_add_watch(m_fd, folder.c_str(),
                                IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM |
                                    IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF);
        if (wd < 0) {
            throw std::runtime_error("cannot watch " + folder.string());
        }
        m_folders[wd] = folder;
    }

    int m_fd;
    std::map<int, fs::path> m_folders;
};

class SettingsProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "another user's home and running as nobody take root";
        }
    }
};

TEST_F(SettingsProgramTest, ChangesNothingOutsideTheUsersOwnSettingsFolder) {
    const uid_t nobody = NobodyId();
    struct Case {
        const char* what;
        bool asNobody;
        /// Lays out the home and the settings folders below `world`; returns
        /// the environment beyond the display's.
        std::function<std::vector<std::string>(const fs::path& world)> lay;
        /// The settings file that must remember the deck folder; empty when
        /// nothing may change.
        const char* remembered;
    };
    const std::string planted = "[DIRECTORIES]\r\nDeck Directory=/planted/\r\n";
    const auto home = [](const fs::path& world) { return "HOME=" + (world / "home").string(); };
    const Case cases[] = {
        {"root with another user's home and a planted link", false,
         [&](const fs::path& world) {
             Folder(world / "home", 0755, nobody);
             Folder(world / "home/.config", 0700, nobody);
             Folder(world / "home/.config/mervick", 0700, nobody);
             const fs::path link = world / "home/.config/mervick/KESTRIN.INI";
             fs::create_symlink(world / "victim/secret", link);
             EXPECT_EQ(::lchown(link.c_str(), nobody, static_cast<gid_t>(-1)), 0);
             return std::vector{home(world)};
         },
         ""},
        {"root with another user's fresh home", false,
         [&](const fs::path& world) {
             Folder(world / "home", 0755, nobody);
             return std::vector{home(world)};
         },
         ""},
        {"root with a settings folder others may write", false,
         [&](const fs::path& world) {
             Folder(world / "home", 0700);
             Folder(world / "cfg/mervick", 0777);
             WriteBytes(world / "cfg/mervick/KESTRIN.INI", planted);
             return std::vector{home(world), "XDG_CONFIG_HOME=" + (world / "cfg").string()};
         },
         ""},
        {"nobody with a settings folder others may write", true,
         [&](const fs::path& world) {
             Folder(world / "home", 0700, nobody);
             Folder(world / "home/.config/mervick", 0777, nobody);
             const fs::path file = world / "home/.config/mervick/KESTRIN.INI";
             WriteBytes(file, planted);
             EXPECT_EQ(::chown(file.c_str(), nobody, static_cast<gid_t>(-1)), 0);
             return std::vector{home(world)};
         },
         ""},
        {"no HOME and no XDG_CONFIG_HOME", false,
         [](const fs::path&) { return std::vector<std::string>{}; }, ""},
        // The same runs keep the settings where the user owns the folders.
        {"root in a fresh home of its own", false,
         [&](const fs::path& world) {
             Folder(world / "home", 0700);
             return std::vector{home(world)};
         },
         "home/.config/mervick/KESTRIN.INI"},
        {"nobody in a home of its own", true,
         [&](const fs::path& world) {
             Folder(world / "home", 0700, nobody);
             return std::vector{home(world)};
         },
         "home/.config/mervick/KESTRIN.INI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::ScratchDir scratch;
        // world/: all the program could write into. out/: its screenshot.
        // cache/: the fonts' cache, which is not the program's.
        const fs::path world = scratch / "world";
        Folder(world, 0755);
        Folder(world / "program", 0755);
        fs::copy_file(MERVICK_WINDOW, world / "program/mervick");
        fs::copy_file(MERVICK_SAMPLE_CARDS, world / "program/CardStat.Dat");
        WriteBytes(world / "program/mervick.installed", "installed\n");
        Folder(world / "decks/win1", 0755);
        fs::copy_file(MERVICK_SAMPLE_DATA_DIR "/selections/starter.txt",
                      world / "decks/starter.txt");
        Folder(world / "victim", 0700);
        WriteBytes(world / "victim/secret", "root's alone\n");
        ::chmod((world / "victim/secret").c_str(), 0600);
        Folder(world / "cwd", 0777);
        Folder(scratch / "out", 0777);
        Folder(scratch / "cache", 0777);

        // Only what the case sets, and the display: an emptied environment
        // stays empty but for that.
        std::vector<std::string> environment = c.lay(world);
        if (!environment.empty()) {
            environment.push_back("XDG_CACHE_HOME=" + (scratch / "cache").string());
        }
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        std::vector<std::string> changes;
        testing::ProgramRun run;
        {
            const ChangeWatch watch(world);
            run = testing::RunProgram(
                (world / "program/mervick").string(),
                {"--screenshot", (scratch / "out/shot.png").string(), "--selection",
                 (world / "decks/win1/../starter.txt").string(), "--limits", "0,0,0,0,0"},
                {.asNobody = c.asNobody},
                {.environment = environment, .workingDirectory = world / "cwd"});
            changes = watch.Changes();
        }
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(fs::exists(scratch / "out/shot.png")) << "the program did not run through";
        EXPECT_EQ(ReadFileBytes(world / "victim/secret"), "root's alone\n");
        const std::string line = "mervick: the deck folder is not remembered: ";
        std::size_t told = 0;
        for (std::size_t at = 0; (at = run.err.find(line, at)) != std::string::npos; ++at) {
            ++told;
        }
        if (*c.remembered == '\0') {
            EXPECT_THAT(changes, ::testing::IsEmpty());
            EXPECT_EQ(told, 1u) << run.err;
        } else {
            EXPECT_THAT(ReadFileBytes(world / c.remembered),
                        HasSubstr("Deck Directory=" + (world / "decks/").string() + "\r\n"));
            EXPECT_EQ(told, 0u) << run.err;
        }
    }
}

}  // namespace
}  // namespace mervick
