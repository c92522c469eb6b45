// The one writer: what it does with each kind of thing a chosen name can
// stand for, and that nothing but the chosen file ever changes.

#include <algorithm>
#include <as_nobody.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <scratch_dir.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <mervick/errors.h>
#include <mervick/file_writer.h>
#include <mervick/ini_file.h>

#include "card_writer.h"

namespace mervick {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using testing::ReadFileBytes;

/// Every name in the folder with its kind, owner, link target and
/// contents (but those in `skip`), so a test sees anything the writer
/// changed besides what it was asked to.
std::vector<std::string> Snapshot(const fs::path& folder,
                                  const std::vector<std::string>& skip = {}) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path& path = entry.path();
        if (std::find(skip.begin(), skip.end(), path.lexically_relative(folder)) != skip.end()) {
            continue;
        }
        struct stat info {};
        ::lstat(path.c_str(), &info);
        std::string line = path.lexically_relative(folder).string() + " mode " +
                           std::to_string(info.st_mode) + " owner " + std::to_string(info.st_uid) +
                           ":" + std::to_string(info.st_gid);
        if (S_ISLNK(info.st_mode)) {
            line += " -> " + fs::read_symlink(path).string();
        } else if (S_ISREG(info.st_mode)) {
            line += " = " + ReadFileBytes(path);
        }
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool MakeNode(const fs::path& path, mode_t kind, unsigned major, unsigned minor) {
    return ::mknod(path.c_str(), kind | 0666, makedev(major, minor)) == 0;
}

void MakeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

constexpr const char* kOld = "old bytes\r\n";
constexpr const char* kNew = "1\tNew Card\r\n";

struct TargetCase {
    const char* label;
    /// Makes "target" in the folder (and whatever it points at); false when
    /// the system does not let this test make it (no mknod).
    std::function<bool(const fs::path& folder)> make;
    /// Empty: the save succeeds; otherwise a text its message holds.
    std::string error;
    /// What must hold afterwards, beyond "nothing else changed".
    std::function<void(const fs::path& folder)> after;
    /// The names whose contents the save may change.
    std::vector<std::string> changes;
};

const std::vector<TargetCase>& TargetCases() {
    static const std::vector<TargetCase> cases = {
        {"symbolic link: the target is replaced, the link stays",
         [](const fs::path& f) {
             std::ofstream(f / "real.txt") << kOld;
             fs::create_symlink("real.txt", f / "target");
             return true;
         },
         "",
         [](const fs::path& f) {
             EXPECT_TRUE(fs::is_symlink(f / "target"));
             EXPECT_EQ(fs::read_symlink(f / "target"), "real.txt");
             EXPECT_EQ(ReadFileBytes(f / "real.txt"), kNew);
         },
         {"real.txt"}},
        {"chain of relative links through another folder",
         [](const fs::path& f) {
             fs::create_directory(f / "sub");
             std::ofstream(f / "real.txt") << kOld;
             fs::create_symlink("../real.txt", f / "sub" / "hop");
             fs::create_symlink("sub/hop", f / "target");
             return true;
         },
         "",
         [](const fs::path& f) {
             EXPECT_TRUE(fs::is_symlink(f / "target"));
             EXPECT_TRUE(fs::is_symlink(f / "sub" / "hop"));
             EXPECT_EQ(ReadFileBytes(f / "real.txt"), kNew);
         },
         {"real.txt"}},
        {"dangling link: its target is created, the link stays",
         [](const fs::path& f) {
             fs::create_symlink("made.txt", f / "target");
             return true;
         },
         "",
         [](const fs::path& f) {
             EXPECT_TRUE(fs::is_symlink(f / "target"));
             EXPECT_EQ(ReadFileBytes(f / "made.txt"), kNew);
         },
         {"made.txt"}},
        {"second hard link: refused, both names keep their bytes",
         [](const fs::path& f) {
             std::ofstream(f / "target") << kOld;
             fs::create_hard_link(f / "target", f / "other");
             return true;
         },
         "hard links",
         nullptr,
         {}},
        {"directory: refused",
         [](const fs::path& f) { return fs::create_directory(f / "target"); },
         "Is a directory",
         nullptr,
         {}},
        {"FIFO with no reader: refused at once",
         [](const fs::path& f) { return ::mkfifo((f / "target").c_str(), 0666) == 0; },
         "no program is reading",
         nullptr,
         {}},
        {"socket: refused",
         [](const fs::path& f) {
             MakeSocket(f / "target");
             return true;
         },
         "target'",
         nullptr,
         {}},
        {"null device: written in place, stays a device",
         [](const fs::path& f) { return MakeNode(f / "target", S_IFCHR, 1, 3); },
         "",
         [](const fs::path& f) {
             struct stat info {};
             ASSERT_EQ(::lstat((f / "target").c_str(), &info), 0);
             EXPECT_TRUE(S_ISCHR(info.st_mode));
         },
         {}},
        {"full device: the device's own error",
         [](const fs::path& f) { return MakeNode(f / "target", S_IFCHR, 1, 7); },
         "No space left on device",
         nullptr,
         {}},
        {"block device: refused",
         [](const fs::path& f) { return MakeNode(f / "target", S_IFBLK, 7, 0); },
         "target'",
         nullptr,
         {}},
    };
    return cases;
}

TEST(ReplaceFile, WhatEachKindOfTargetGets) {
    for (const TargetCase& c : TargetCases()) {
        SCOPED_TRACE(c.label);
        testing::ScratchDir dir;
        const fs::path folder = dir.Path() / "f";
        fs::create_directory(folder);
        if (!c.make(folder)) {
            ADD_FAILURE() << "cannot make the target here: " << std::strerror(errno);
            continue;
        }
        const std::vector<std::string> before = Snapshot(folder, c.changes);
        const auto started = std::chrono::steady_clock::now();
        try {
            ReplaceFile(folder / "target", kNew);
            EXPECT_EQ(c.error, "") << "saved";
        } catch (const IoError& error) {
            EXPECT_NE(c.error, "") << error.what();
            EXPECT_THAT(error.what(), HasSubstr(c.error));
            EXPECT_THAT(error.what(), HasSubstr("Cannot save '" + (folder / "target").string()));
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        if (c.after) {
            c.after(folder);
        }
        // Nothing but the chosen file changed, and no temporary is left.
        EXPECT_EQ(Snapshot(folder, c.changes), before);
    }
}

TEST(ReplaceFile, AFifoWithAReaderGetsTheBytes) {
    testing::ScratchDir dir;
    const fs::path fifo = dir.Path() / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);  // waits for the writer
        received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    // The reader may not have opened its end yet: try for a few seconds.
    bool saved = false;
    for (int attempt = 0; attempt < 500 && !saved; ++attempt) {
        try {
            ReplaceFile(fifo, kNew);
            saved = true;
        } catch (const IoError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!saved) {
        // Unblock the reader before failing.
        std::ofstream(fifo) << "";
    }
    reader.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(received, kNew);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(ReplaceFile, AReplacedFileKeepsItsPermissionsOwnerAndGroup) {
    // Root saving another user's file, and that user (nobody) saving its own.
    for (const bool asNobody : {false, true}) {
        SCOPED_TRACE(asNobody ? "as nobody" : "as root");
        testing::ScratchDir dir;
        const fs::path folder = dir.Path() / "shared";
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        const fs::path target = folder / "deck.txt";
        std::ofstream(target) << kOld;
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        if (::chown(target.c_str(), 65534, 65534) != 0) {
            GTEST_SKIP() << "only root can give the file to nobody";
        }
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        if (asNobody) {
            EXPECT_EQ(testing::AsNobody([&] {
                          ReplaceFile(target, kNew);
                          return std::string();
                      }),
                      "");
        } else {
            ReplaceFile(target, kNew);
        }
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(ReadFileBytes(target), kNew);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
    }
}

TEST(ReplaceFile, AFileTheUserMayNotWriteIsLeftAloneInAWritableFolder) {
    // Root's files in a folder anyone may write; the save runs as nobody.
    for (const mode_t mode : {0644, 0444}) {
        SCOPED_TRACE(mode);
        testing::ScratchDir dir;
        const fs::path folder = dir.Path() / "shared";
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        const fs::path deck = folder / "deck.txt";
        std::ofstream(deck) << kOld;
        ASSERT_EQ(::chmod(deck.c_str(), mode), 0);
        const fs::path ini = folder / "KESTRIN.INI";
        const std::string iniBytes = "[DIRECTORIES]\r\nDeck Directory=/old/\r\n";
        std::ofstream(ini) << iniBytes;
        ASSERT_EQ(::chmod(ini.c_str(), mode), 0);
        const std::vector<std::string> before = Snapshot(folder);

        const std::string outcome = testing::AsNobody([&]() -> std::string {
            const std::pair<const char*, std::function<void()>> saves[] = {
                {"deck", [&] { ReplaceFile(deck, kNew); }},
                {"settings", [&] { WriteIniString(ini, "DIRECTORIES", "Deck Directory", "/x/"); }},
            };
            std::string failures;
            for (const auto& [name, save] : saves) {
                try {
                    save();
                    failures += std::string(name) + " was saved; ";
                } catch (const IoError& error) {
                    if (std::string(error.what()).find("Permission denied") == std::string::npos) {
                        failures += std::string(name) + ": " + error.what() + "; ";
                    }
                }
            }
            return failures;
        });
        EXPECT_EQ(outcome, "");
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST(ReplaceFile, AnyLegalFileNameSaves) {
    testing::ScratchDir dir;
    for (const std::size_t length : {250u, 255u}) {
        const std::string name(length, 'n');
        ReplaceFile(dir.Path() / name, kOld);
        ReplaceFile(dir.Path() / name, kNew);  // over an existing file too
        EXPECT_EQ(ReadFileBytes(dir.Path() / name), kNew);
    }
    EXPECT_EQ(Snapshot(dir.Path()).size(), 2u);
}

TEST(CardDataWriter, NamesBesideTheTargetAreNeverWritten) {
    // The old writer wrote "<target>.partial" and followed a link there.
    testing::ScratchDir dir;
    const fs::path precious = dir.Write("precious.txt", "precious");
    fs::create_symlink("precious.txt", dir.Path() / "cards.dat.partial");
    dir.Write("cards.dat.tmp", "someone's");
    const std::vector<std::string> before = Snapshot(dir.Path(), {"cards.dat"});
    const std::string bytes = tools::CardDataBytes({tools::CardFields{.name = "Alpha"}});
    ReplaceFile(dir.Path() / "cards.dat", bytes);
    EXPECT_EQ(ReadFileBytes(dir.Path() / "cards.dat"), bytes);
    EXPECT_FALSE(fs::is_symlink(dir.Path() / "cards.dat"));
    EXPECT_EQ(Snapshot(dir.Path(), {"cards.dat"}), before);
}

}  // namespace
}  // namespace mervick
