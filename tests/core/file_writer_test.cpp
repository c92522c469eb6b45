// The one writer: what it does with each kind of thing a chosen name can
// stand for, and that nothing but the chosen file ever changes.

#include <algorithm>
#include <as_nobody.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <poll.h>
#include <pwd.h>
#include <scratch_dir.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <mervick/deck/deck_save.h>
#include <mervick/files/file_writer.h>
#include <mervick/settings/ini_file.h>
#include <mervick/text/errors.h>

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
    // One text line per name, so two snapshots compare with == and a mismatch prints the name that
    // differs. The folder itself is not listed, so an empty folder gives an empty vector, which
    // later tests use to show that nothing was left behind.
    std::vector<std::string> entries;
    // By default this iterator does not descend through links to folders. A link to /dev/fd made
    // by one of the descriptor cases is therefore listed as a link, and the process's own
    // descriptors stay out of the result.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path& path = entry.path();
        // Names are matched by their whole path below the folder, so a file in a subfolder would
        // have to be given as "sub/hop". A skipped name is left out entirely, its mode and owner
        // included, not just its contents.
        if (std::find(skip.begin(), skip.end(), path.lexically_relative(folder)) != skip.end()) {
            continue;
        }
        struct stat info {};
        ::lstat(path.c_str(), &info);
        // st_mode carries the kind as well as the permission bits and is printed in decimal: a
        // plain file of mode 0644 is octal 0100644, so its line reads "mode 33188". Inode and
        // times are not recorded, so a file replaced by an identical one looks unchanged here;
        // tests that care compare st_ino themselves.
        std::string line = path.lexically_relative(folder).string() + " mode " +
                           std::to_string(info.st_mode) + " owner " + std::to_string(info.st_uid) +
                           ":" + std::to_string(info.st_gid);
        // The data comes from lstat, so a link is described as a link and a changed link text
        // shows. Only regular files are read: opening a FIFO here would wait for a writer, and a
        // device may have no end.
        if (S_ISLNK(info.st_mode)) {
            line += " -> " + fs::read_symlink(path).string();
        } else if (S_ISREG(info.st_mode)) {
            line += " = " + ReadFileBytes(path);
        }
        entries.push_back(line);
    }
    // The order of directory iteration is unspecified, so without sorting two snapshots of the
    // same folder could differ.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// `kind` is S_IFCHR or S_IFBLK, and the umask may take bits from 0666. Making device nodes needs
// privilege; a false result leads the caller to report errno, so nothing that could overwrite
// errno should come after mknod.
bool MakeNode(const fs::path& path, mode_t kind, unsigned major, unsigned minor) {
    return ::mknod(path.c_str(), kind | 0666, makedev(major, minor)) == 0;
}

// Returns void because a gtest ASSERT leaves its function with a plain return. The path has to fit
// in sun_path, which is far shorter than the longest path a file may have.
void MakeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the array is copied into a zeroed structure, so the name stays terminated
    // even when it fills the array.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind is what creates the name in the folder. The name outlives the close of the descriptor,
    // so the save meets a socket file that nobody is listening on.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

constexpr const char* kOld = "old bytes\r\n";
constexpr const char* kNew = "1\tNew Card\r\n";

// One row of the table run by WhatEachKindOfTargetGets: `make` sets the scene, the save goes to
// "target", then `after` looks at the result. Names in `changes` are left out of both snapshots.
// "target" itself is never among them, so for the link cases the snapshot also shows that the link
// was not replaced.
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

// Built once, on the first call, and shared by reference afterwards. A null `after` means the
// comparison of snapshots is the whole check.
const std::vector<TargetCase>& TargetCases() {
    static const std::vector<TargetCase> cases = {
        {"symbolic link: the target is replaced, the link stays",
         [](const fs::path& f) {
             // The stream is a temporary, destroyed at the end of the statement, so the bytes are
             // written and the file is closed before the next step.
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
             // A relative link is resolved from the folder that holds it. From "target" the chain
             // goes to sub/hop, and "../real.txt" seen from sub is real.txt beside "target";
             // resolved from the wrong folder, it would point outside the test's folder.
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
             // made.txt does not exist yet. It is listed in `changes` because it is missing from
             // the first snapshot and present in the second, which would otherwise count as a
             // stray file.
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
             // Both names stand for one inode. Renaming a new file over "target" would part them,
             // leaving the old bytes under "other". Since `changes` is empty, the snapshot covers
             // the contents of both names.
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
        {"socket: refused as a socket",
         [](const fs::path& f) {
             MakeSocket(f / "target");
             return true;
         },
         "target': it is a socket, not a file",
         nullptr,
         {}},
        {"null device: written in place, stays a device",
         [](const fs::path& f) { return MakeNode(f / "target", S_IFCHR, 1, 3); },
         "",
         [](const fs::path& f) {
             // lstat looks at the name itself, so neither a regular file put in the device's place
             // nor a link to a device would pass.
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

// Runs each row of TargetCases in a folder of its own. The save must either succeed or fail with
// the row's text, and apart from the names listed in `changes` the folder must look the same
// before and after.
TEST(ReplaceFile, WhatEachKindOfTargetGets) {
    for (const TargetCase& c : TargetCases()) {
        SCOPED_TRACE(c.label);
        testing::ScratchDir dir;
        const fs::path folder = dir.Path() / "f";
        fs::create_directory(folder);
        // A failure is recorded and the loop goes on, so one kind of target that cannot be made
        // here does not hide the results for the others.
        if (!c.make(folder)) {
            ADD_FAILURE() << "cannot make the target here: " << std::strerror(errno);
            continue;
        }
        // Taken after `make`, so whatever the case set up belongs to the expected state, and
        // before the save, so any temporary it leaves shows up as an extra line.
        const std::vector<std::string> before = Snapshot(folder, c.changes);
        const auto started = std::chrono::steady_clock::now();
        try {
            ReplaceFile(folder / "target", kNew);
            // This check and the first one in the handler cover both surprises: a save that went
            // through where a refusal was due, and a refusal where the save should have worked.
            EXPECT_EQ(c.error, "") << "saved";
        } catch (const IoError& error) {
            EXPECT_NE(c.error, "") << error.what();
            EXPECT_THAT(error.what(), HasSubstr(c.error));
            // The message must give the name the caller asked for, even when the problem lies with
            // something that name leads to.
            EXPECT_THAT(error.what(), HasSubstr("Cannot save '" + (folder / "target").string()));
        }
        // The bound matters most for the FIFO without a reader: a plain blocking open for writing
        // would wait there until some program opened the other end.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        if (c.after) {
            c.after(folder);
        }
        // Nothing but the chosen file changed, and no temporary is left.
        EXPECT_EQ(Snapshot(folder, c.changes), before);
    }
}

// Opening a FIFO for reading blocks until a writer comes, and a save without a reader is refused,
// so the two sides have to meet. The reader waits in its own thread while the main thread repeats
// the save.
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
    // 500 attempts with 10 ms between them give the reader about five seconds to open its end. An
    // IoError is taken to mean "no reader yet", so another cause shows only as `saved` still being
    // false at the end.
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
    // The reader reads up to end of file, which comes when the last writer has closed the FIFO.
    // `received` belongs to that thread until the join, so it must not be looked at earlier.
    reader.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(received, kNew);
    // The bytes have to go through the FIFO; a new file renamed over its name would leave a
    // regular file here.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(ReplaceFile, AReplacedFileKeepsItsPermissionsOwnerAndGroup) {
    // Root saving another user's file, and that user (nobody) saving its own.
    for (const bool asNobody : {false, true}) {
        SCOPED_TRACE(asNobody ? "as nobody" : "as root");
        testing::ScratchDir dir;
        const fs::path folder = dir.Path() / "shared";
        fs::create_directory(folder);
        // Set by chmod because the mode given at creation is cut by the umask. Nobody needs write
        // permission on the folder to create and rename files in it.
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        const fs::path target = folder / "deck.txt";
        std::ofstream(target) << kOld;
        // 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement
        // that did not copy the mode would be noticed.
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        // With nobody as owner, the pass run as root shows that ownership is carried over, since a
        // file created by root would be root's. GTEST_SKIP returns from the test, so without the
        // right to chown neither pass runs.
        if (::chown(target.c_str(), testing::NobodyId(), testing::NobodyGroupId()) != 0) {
            GTEST_SKIP() << "only root can give the file to nobody";
        }
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        if (asNobody) {
            // The callback has to return text, so it gives an empty string once the save is
            // through. The file is examined afterwards, outside the callback.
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

// Write permission on a folder without the sticky bit is enough to rename something over a file in
// it, whatever the file's own mode. These saves must therefore be refused because of the file's
// permissions, as the system would not stop the rename.
TEST(ReplaceFile, AFileTheUserMayNotWriteIsLeftAloneInAWritableFolder) {
    // Root's files in a folder anyone may write; the save runs as nobody.
    for (const mode_t mode : {0644, 0444}) {
        // The mode is printed in decimal: 0644 shows as 420 and 0444 as 292.
        SCOPED_TRACE(mode);
        testing::ScratchDir dir;
        const fs::path folder = dir.Path() / "shared";
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        const fs::path deck = folder / "deck.txt";
        std::ofstream(deck) << kOld;
        ASSERT_EQ(::chmod(deck.c_str(), mode), 0);
        const fs::path ini = folder / "KESTRIN.INI";
        // The key the save will set is already there with another value, so a save that went
        // through would change the bytes and show in the snapshot.
        const std::string iniBytes = "[DIRECTORIES]\r\nDeck Directory=/old/\r\n";
        std::ofstream(ini) << iniBytes;
        ASSERT_EQ(::chmod(ini.c_str(), mode), 0);
        const std::vector<std::string> before = Snapshot(folder);

        const std::string outcome = testing::AsNobody([&]() -> std::string {
            // The same rule is checked through two entries: ReplaceFile called directly, and
            // WriteIniString changing one key of a settings file.
            const std::pair<const char*, std::function<void()>> saves[] = {
                {"deck", [&] { ReplaceFile(deck, kNew); }},
                {"settings", [&] { WriteIniString(ini, "DIRECTORIES", "Deck Directory", "/x/"); }},
            };
            // Problems are gathered as text and judged outside the callback. Both saves are tried
            // even if the first goes wrong; a deck that was saved after all would give "deck was
            // saved; ".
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

/// Everything that can be read from `fd` within a short while.
std::string Drain(int fd) {
    // The test usually still holds the writing end, so end of file may never come and a plain read
    // loop would block. Instead, 200 ms without new bytes counts as the end; a closed peer or a
    // read error ends the loop too.
    std::string bytes;
    char buffer[4096];
    pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
    while (::poll(&ready, 1, 200) > 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

/// A descriptor of this process a save is pointed at, and where its bytes
/// are to be seen.
struct OpenDescriptor final {
    int fd = -1;     ///< named by the save
    int other = -1;  ///< the reading end (pipe, socket, terminal), or -1
};

// One row for OurOwnOpenDescriptorsAreWrittenInPlace. `open` runs first, because `name` needs the
// descriptor's number; `name` may also create links in the folder, so it has to run before the
// snapshot is taken.
struct DescriptorCase {
    const char* label;
    /// Opens the descriptor, in the folder when it needs a file.
    std::function<OpenDescriptor(const fs::path& folder)> open;
    /// How the save names descriptor N.
    std::function<std::string(int fd, const fs::path& folder)> name;
    /// Empty: the save succeeds; otherwise a text its message holds.
    std::string error;
    /// What the descriptor's file or reader holds afterwards.
    std::function<std::string(const OpenDescriptor&, const fs::path& folder)> seen;
    // Compared only when `seen` is set; the case of a descriptor that is not open has nothing to
    // look at.
    std::string expected;
};

// The folder is unused; the parameter is there so that the function fits DescriptorCase::name.
// ProcSelfFd follows the same pattern.
std::string DevFd(int fd, const fs::path&) {
    return "/dev/fd/" + std::to_string(fd);
}

std::string ProcSelfFd(int fd, const fs::path&) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Leaves a descriptor whose position is past a printed line. After emptying the file that position
// is 15, the length of "printed before\n", and the save has to go on from there. Opening
// /proc/self/fd/N anew on Linux starts at position 0, so a writer doing that would overwrite the
// line.
OpenDescriptor FileOpenedAs(const fs::path& folder, int flags) {
    // As a shell's ">> log.txt" (O_APPEND) or "> log.txt" (emptied) left
    // it, with a line printed through it.
    testing::WriteBytes(folder / "log.txt", "earlier lines\n");
    OpenDescriptor open{.fd = ::open((folder / "log.txt").c_str(), flags | O_CLOEXEC), .other = -1};
    // Without O_APPEND the file is emptied, as a shell's ">" does. Nothing has been written
    // through the descriptor yet, so its position is still 0 and the printed line starts the file.
    if ((flags & O_APPEND) == 0) {
        EXPECT_EQ(::ftruncate(open.fd, 0), 0);
    }
    const std::string printed = "printed before\n";
    EXPECT_EQ(::write(open.fd, printed.data(), printed.size()),
              static_cast<ssize_t>(printed.size()));
    return open;
}

// Reads by name, so it would also read a file put in the log's place; the inode comparison in the
// test is what tells the two apart.
std::string LogFile(const OpenDescriptor&, const fs::path& folder) {
    return ReadFileBytes(folder / "log.txt");
}

std::string ReadingEnd(const OpenDescriptor& open, const fs::path&) {
    return Drain(open.other);
}

const std::vector<DescriptorCase>& DescriptorCases() {
    static const std::vector<DescriptorCase> cases = {
        {"file opened for appending, as /dev/fd/N: it keeps what it held",
         [](const fs::path& f) { return FileOpenedAs(f, O_WRONLY | O_APPEND); }, DevFd, "", LogFile,
         std::string("earlier lines\nprinted before\n") + kNew},
        {"file opened without appending, as /proc/self/fd/N: written where it stands",
         [](const fs::path& f) { return FileOpenedAs(f, O_WRONLY); }, ProcSelfFd, "", LogFile,
         std::string("printed before\n") + kNew},
        {"a link of the user's to /dev/fd/N: still the descriptor",
         [](const fs::path& f) { return FileOpenedAs(f, O_WRONLY | O_APPEND); },
         [](int fd, const fs::path& f) {
             // Made while the name is being worked out, and so before the snapshot: the link
             // counts as part of the folder's expected state.
             fs::create_symlink(DevFd(fd, f), f / "out");
             return (f / "out").string();
         },
         "", LogFile, std::string("earlier lines\nprinted before\n") + kNew},
        {"a name in a folder of the user's that is a link to /dev/fd",
         [](const fs::path& f) { return FileOpenedAs(f, O_WRONLY | O_APPEND); },
         [](int fd, const fs::path& f) {
             // Here the link is in the middle of the path and its last part is a plain number, so
             // looking only at whether the final name is a link would miss the descriptor.
             fs::create_directory_symlink("/dev/fd", f / "fds");
             return (f / "fds" / std::to_string(fd)).string();
         },
         "", LogFile, std::string("earlier lines\nprinted before\n") + kNew},
        {"doubled slashes and dots spell the same name",
         [](const fs::path& f) { return FileOpenedAs(f, O_WRONLY | O_APPEND); },
         [](int fd, const fs::path&) { return "//dev/./fd//" + std::to_string(fd); }, "", LogFile,
         std::string("earlier lines\nprinted before\n") + kNew},
        {"pipe",
         [](const fs::path&) {
             int ends[2];
             EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
             // pipe2 puts the reading end first and the writing end second, hence the swapped
             // indexes.
             return OpenDescriptor{.fd = ends[1], .other = ends[0]};
         },
         DevFd, "", ReadingEnd, kNew},
        {"socket, which no name can open",
         [](const fs::path&) {
             int ends[2];
             EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
             // Both ends of a socket pair can read and write, so either could be the one the save
             // is pointed at.
             return OpenDescriptor{.fd = ends[0], .other = ends[1]};
         },
         ProcSelfFd, "", ReadingEnd, kNew},
        {"terminal",
         [](const fs::path&) {
             OpenDescriptor open;
             // `other` is the controlling side, which reads what programs print on the terminal.
             // grantpt and unlockpt must come before the terminal side is opened by its name.
             // O_NOCTTY keeps the test from acquiring it as its controlling terminal.
             open.other = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
             EXPECT_GE(open.other, 0);
             EXPECT_EQ(::grantpt(open.other), 0);
             EXPECT_EQ(::unlockpt(open.other), 0);
             open.fd = ::open(::ptsname(open.other), O_RDWR | O_NOCTTY | O_CLOEXEC);
             // A new terminal normally turns LF into CR LF on output. kNew already ends in CR LF,
             // so its end would arrive as CR CR LF and the comparison would fail.
             termios raw{};
             ::tcgetattr(open.fd, &raw);
             ::cfmakeraw(&raw);  // the bytes as written, no CR added before LF
             ::tcsetattr(open.fd, TCSANOW, &raw);
             return open;
         },
         DevFd, "", ReadingEnd, kNew},
        {"descriptor open only for reading: refused, the file untouched",
         [](const fs::path& f) {
             testing::WriteBytes(f / "log.txt", kOld);
             return OpenDescriptor{.fd = ::open((f / "log.txt").c_str(), O_RDONLY | O_CLOEXEC),
                                   .other = -1};
         },
         DevFd, "which this program does not have open for writing", LogFile, kOld},
        {"descriptor not open: refused, nothing made",
         [](const fs::path&) { return OpenDescriptor{}; },
         [](int, const fs::path&) { return std::string("/proc/self/fd/987"); },
         "descriptor 987, which this program does not have open", nullptr, ""},
    };
    return cases;
}

// Shows that a name leading to one of the process's own descriptors is written through that
// descriptor: position and append mode count, the file keeps its inode, and the descriptor stays
// open for its owner.
TEST(ReplaceFile, OurOwnOpenDescriptorsAreWrittenInPlace) {
    for (const DescriptorCase& c : DescriptorCases()) {
        SCOPED_TRACE(c.label);
        testing::ScratchDir dir;
        const fs::path folder = dir.Path() / "f";
        fs::create_directory(folder);
        const OpenDescriptor open = c.open(folder);
        const std::string name = c.name(open.fd, folder);
        // For the pipe, socket and terminal cases there is no log.txt and the structure stays
        // zeroed. Should a save create one, the inode comparison below would fail against that
        // zero.
        struct stat before {};
        ::stat((folder / "log.txt").c_str(), &before);
        // log.txt is left out because its contents are meant to change; its bytes are checked
        // through `seen` and its identity by inode.
        const std::vector<std::string> snapshot = Snapshot(folder, {"log.txt"});
        try {
            ReplaceFile(name, kNew);
            EXPECT_EQ(c.error, "") << "saved";
        } catch (const IoError& error) {
            EXPECT_NE(c.error, "") << error.what();
            // The message repeats the name as it was given to the save.
            EXPECT_THAT(error.what(), HasSubstr("Cannot save '" + name + "': "));
            EXPECT_THAT(error.what(), HasSubstr(c.error));
        }
        if (c.seen) {
            EXPECT_EQ(c.seen(open, folder), c.expected);
        }
        // The file the descriptor is open on is the same file, not a
        // replacement, and nothing else appeared.
        struct stat after {};
        if (::stat((folder / "log.txt").c_str(), &after) == 0) {
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
        EXPECT_EQ(Snapshot(folder, {"log.txt"}), snapshot);
        // The descriptor is still ours to use.
        if (open.fd >= 0) {
            // F_GETFD returns -1 for a closed descriptor, so this fails if the save closed
            // something that belongs to its caller.
            EXPECT_NE(::fcntl(open.fd, F_GETFD), -1);
            ::close(open.fd);
        }
        if (open.other >= 0) {
            ::close(open.other);
        }
    }
}

TEST(ReplaceFile, StandardOutputAppendingToAFileKeepsTheFile) {
    // mervick-cli build ... --out /dev/stdout >> log.txt, in a child whose
    // standard output is the log.
    testing::ScratchDir dir;
    const fs::path log = dir.Write("log.txt", "earlier lines\n");
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    // Done in a child because the test has to replace standard output, which the test program
    // needs for its own report. The child leaves through _exit, so it neither flushes output
    // buffers copied from the parent nor runs the parent's exit handlers.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened with O_APPEND, as a shell's ">>" does. Exit code 2 means the setup failed, 1 that
        // a save or write threw, and 0 that both went through.
        const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0 ||
            ::write(STDOUT_FILENO, "printed\n", 8) != 8) {
            ::_exit(2);
        }
        try {
            ReplaceFile("/dev/stdout", kNew);
            // A second write after the save shows that standard output is still open and that its
            // bytes land after the deck.
            WriteStandardOutput("and more\n");
        } catch (const std::exception&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    // The log may only be read once the child has ended, or the last lines could still be missing.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFileBytes(log), std::string("earlier lines\nprinted\n") + kNew + "and more\n");
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    // The same inode means the log was written in place and not replaced, so a shell still
    // appending to it would go on in the same file.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(ReplaceFile, AFileOfAnotherOwnerOrGroupIsNeverTakenOver) {
    // Saves as nobody, whose replacement would be nobody's; root keeps owner
    // and group (AReplacedFileKeepsItsPermissionsOwnerAndGroup).
    constexpr gid_t kShared = 4242;  // a group nobody is put in where a case says so
    const uid_t kNobody = testing::NobodyId();
    // One combination of folder, file and group membership. With `nobodyInShared` set, the save
    // runs with kShared among nobody's groups; otherwise it gets no additional groups.
    struct OwnerCase {
        const char* label;
        mode_t folderMode;
        gid_t folderGroup;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t fileMode;
        bool nobodyInShared;
        /// Empty: saved, keeping owner, group and mode.
        std::string error;
    };
    // A replacement is a new file owned by whoever saves, so write permission alone is not enough.
    // In the second case group membership gives nobody write access through 0664, yet the owner
    // would change from root. In the third nobody has only read access and the permission check
    // answers first. A group can be kept only if the saver may give files to it: kShared when
    // nobody is a member, but not root's.
    const OwnerCase cases[] = {
        {"root's 0666 file in a 0777 folder", 0777, 0, 0, 0, 0666, false,
         "it belongs to root; replacing it would make it yours, so save it under another name"},
        {"root's 0664 file in a 2775 shared folder, nobody in its group", 02775, kShared, 0,
         kShared, 0664, true, "it belongs to root; replacing it"},
        {"root's 0664 file in a 2775 shared folder, nobody not in its group", 02775, kShared, 0,
         kShared, 0664, false, "Permission denied"},
        {"nobody's own file in root's group, which nobody cannot give", 0777, 0, kNobody, 0, 0664,
         false, "its group is root, which you cannot give a file; replacing it would change"},
        {"nobody's own file in a group it is in: saved, group kept", 0777, 0, kNobody, kShared,
         0640, true, ""},
        {"nobody's own file in a 2775 shared folder: saved", 02775, kShared, kNobody, kShared, 0664,
         true, ""},
    };
    for (const OwnerCase& c : cases) {
        SCOPED_TRACE(c.label);
        testing::ScratchDir dir;
        const fs::path folder = dir.Path() / "shared";
        fs::create_directory(folder);
        // Giving folders and files to other owners needs root, so this test fails at this
        // assertion for an ordinary user.
        ASSERT_EQ(::chown(folder.c_str(), 0, c.folderGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const fs::path deck = folder / "deck.txt";
        testing::WriteBytes(deck, kOld);
        ASSERT_EQ(::chown(deck.c_str(), c.fileOwner, c.fileGroup), 0);
        ASSERT_EQ(::chmod(deck.c_str(), c.fileMode), 0);
        const std::vector<std::string> before = Snapshot(folder);
        const std::vector<gid_t> groups =
            c.nobodyInShared ? std::vector<gid_t>{kShared} : std::vector<gid_t>{};
        const std::string outcome = testing::AsNobody(
            [&]() -> std::string {
                // An empty result means the case went as expected. Otherwise the text says what
                // happened: "saved" for a save that should have been refused, or the message
                // itself for a refusal that was unexpected or gave another reason.
                try {
                    ReplaceFile(deck, kNew);
                    return c.error.empty() ? "" : "saved";
                } catch (const IoError& error) {
                    const std::string message = error.what();
                    // The reason has to follow directly after the quoted name, so a matching
                    // phrase further on in the message does not count.
                    if (c.error.empty() || message.find("Cannot save '" + deck.string() +
                                                        "': " + c.error) == std::string::npos) {
                        return message;
                    }
                    return "";
                }
            },
            groups);
        EXPECT_EQ(outcome, "");
        if (c.error.empty()) {
            struct stat after {};
            ASSERT_EQ(::stat(deck.c_str(), &after), 0);
            EXPECT_EQ(ReadFileBytes(deck), kNew);
            EXPECT_EQ(after.st_uid, c.fileOwner);
            EXPECT_EQ(after.st_gid, c.fileGroup);
            // The mask removes the file kind, leaving permission bits such as 0640 to compare.
            EXPECT_EQ(after.st_mode & 07777, c.fileMode);
            // deck.txt was the folder's one entry, so with it skipped the rest must be empty.
            EXPECT_EQ(Snapshot(folder, {"deck.txt"}), std::vector<std::string>{});
        } else {
            EXPECT_EQ(Snapshot(folder), before);  // untouched, no temporary left
        }
    }
}

TEST(ReplaceFile, AReaderThatStopsFailsTheSaveWithinTheDeadline) {
    // A deck far larger than a pipe holds, and a reader that keeps its end
    // open but never reads: the FIFO by name, and a pipe we were handed as
    // /dev/fd/N whose flags are its owner's (they stay blocking).
    const std::string bytes(256 * 1024, 'x');
    // Short, to keep the test quick. The 256 KiB deck is four times the 64 KiB a Linux pipe holds
    // by default, so the save is bound to stall.
    constexpr std::chrono::milliseconds kDeadline{300};
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "FIFO by name" : "pipe as /dev/fd/N");
        testing::ScratchDir dir;
        const fs::path folder = dir.Path() / "f";
        fs::create_directory(folder);
        fs::path target = folder / "pipe.txt";
        int ends[2] = {-1, -1};
        if (named) {
            ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
            // With O_NONBLOCK the open returns although there is no writer yet; a blocking one
            // would wait forever, as the writer comes later in this same thread. It must also come
            // before the save, which is refused when nobody has the FIFO open.
            ends[0] = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        } else {
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            target = "/dev/fd/" + std::to_string(ends[1]);
        }
        ASSERT_GE(ends[0], 0);
        const std::vector<std::string> before = Snapshot(folder);
        const auto started = std::chrono::steady_clock::now();
        try {
            ReplaceFile(target, bytes, WriteOptions{.readerDeadline = kDeadline});
            ADD_FAILURE() << "saved";
        } catch (const IoError& error) {
            EXPECT_THAT(error.what(),
                        HasSubstr("Cannot save '" + target.string() +
                                  "': the program reading it stopped reading (it took nothing "
                                  "for 300 ms)"));
        }
        const auto took = std::chrono::steady_clock::now() - started;
        // The lower bound shows that the writer really waited the 300 ms for the reader, the upper
        // one that it did not wait much longer.
        EXPECT_GE(took, kDeadline);
        EXPECT_LT(took, std::chrono::seconds(5));
        EXPECT_EQ(Snapshot(folder), before);
        if (!named) {
            // O_NONBLOCK belongs to the open file description, which other holders of the pipe may
            // share. Leaving it set would make their writes fail when the pipe is full instead of
            // waiting.
            EXPECT_EQ(::fcntl(ends[1], F_GETFL) & O_NONBLOCK, 0);
            ::close(ends[1]);
        }
        ::close(ends[0]);
    }
}

TEST(ReplaceFile, AReaderThatQuitsFailsTheSaveAndNotTheProgram) {
    // The reader takes a little and closes its end: the save fails with the
    // system's text, and this process, which the window would be, lives on.
    testing::ScratchDir dir;
    const fs::path folder = dir.Path() / "f";
    fs::create_directory(folder);
    const fs::path fifo = folder / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::vector<std::string> before = Snapshot(folder);
    std::thread quitter([&] {
        // The pause gives the save time to fill the pipe. The reading end is non-blocking, so
        // reading too early would find nothing and fail the check below; once the pipe is full,
        // the save still has bytes left when the reader closes.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        char buffer[1024];
        EXPECT_GT(::read(reader, buffer, sizeof buffer), 0);
        ::close(reader);
    });
    try {
        // Five seconds is far longer than the reader's 200 ms pause, so the save should end with
        // the broken pipe and not with the message about a reader that stopped.
        ReplaceFile(fifo, std::string(256 * 1024, 'x'),
                    WriteOptions{.readerDeadline = std::chrono::seconds(5)});
        ADD_FAILURE() << "saved";
    } catch (const IoError& error) {
        EXPECT_THAT(error.what(), HasSubstr("Cannot save '" + fifo.string() + "': Broken pipe"));
    }
    quitter.join();
    EXPECT_EQ(Snapshot(folder), before);
    // By default SIGPIPE ends the process. A writer that holds the signal back while it writes
    // must also take it off the pending set, or it would strike as soon as it was unblocked.
    sigset_t pending;
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_EQ(::sigismember(&pending, SIGPIPE), 0) << "a SIGPIPE was left pending";
}

TEST(ReplaceFile, AReaderThatKeepsTakingIsNotCutOffByTheDeadline) {
    // The deadline is for a reader that takes nothing, not for the whole
    // save: a slow reader that takes a little at a time gets everything.
    testing::ScratchDir dir;
    const fs::path fifo = dir.Path() / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string bytes;
    // Counting lines make every stretch of the data different, so a piece that was lost, repeated
    // or moved shows in the final comparison, which a run of one letter would not reveal.
    for (int i = 0; bytes.size() < 512 * 1024; ++i) {
        bytes += std::to_string(i) + '\n';
    }
    // The reader takes at most 64 KiB every 100 ms. With a pipe of 64 KiB, about 448 of the 512
    // KiB must be taken before the last bytes fit, so the save needs seven reads or some 700 ms.
    // That is more than 400 ms in all, while each single wait stays well below it.
    constexpr std::chrono::milliseconds kDeadline{400};
    std::string received;
    std::atomic<bool> done{false};
    std::thread slow([&] {
        char buffer[65536];
        // Before the save opens the FIFO, read returns 0, and when the pipe is empty it returns
        // -1; both just mean trying again while `done` is false. Once `done` is set, an empty read
        // ends the loop, so a failed save cannot keep the thread running.
        while (!done || received.size() < bytes.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0) {
                received.append(buffer, static_cast<std::size_t>(n));
            } else if (done) {
                break;
            }
        }
    });
    const auto started = std::chrono::steady_clock::now();
    // An exception must not leave the test here: `slow` is still joinable, and destroying a
    // joinable std::thread ends the program.
    EXPECT_NO_THROW(ReplaceFile(fifo, bytes, WriteOptions{.readerDeadline = kDeadline}));
    const auto took = std::chrono::steady_clock::now() - started;
    // Set once the save has returned, whether it succeeded or not, so an empty pipe from now on
    // means that nothing more will come.
    done = true;
    slow.join();
    ::close(reader);
    EXPECT_GT(took, kDeadline);  // longer than the deadline as a whole
    EXPECT_EQ(received.size(), bytes.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of half a megabyte
    // each.
    EXPECT_TRUE(received == bytes);
}

// 255 bytes is the usual limit for one name on Linux. A temporary named after the target would go
// over it: 250 characters plus ".partial" already make 258.
TEST(ReplaceFile, AnyLegalFileNameSaves) {
    testing::ScratchDir dir;
    for (const std::size_t length : {250u, 255u}) {
        const std::string name(length, 'n');
        ReplaceFile(dir.Path() / name, kOld);
        // The first save creates the name and the second replaces it, so both ways of putting the
        // file in place meet the long name.
        ReplaceFile(dir.Path() / name, kNew);  // over an existing file too
        EXPECT_EQ(ReadFileBytes(dir.Path() / name), kNew);
    }
    // Two lengths, two files: any further entry would be a temporary left behind.
    EXPECT_EQ(Snapshot(dir.Path()).size(), 2u);
}

TEST(CardDataWriter, NamesBesideTheTargetAreNeverWritten) {
    // The old writer wrote "<target>.partial" and followed a link there.
    testing::ScratchDir dir;
    const fs::path precious = dir.Write("precious.txt", "precious");
    // Writing through this link would change precious.txt, whose bytes are part of the snapshot.
    // The plain file cards.dat.tmp made next guards another likely name for a temporary.
    fs::create_symlink("precious.txt", dir.Path() / "cards.dat.partial");
    dir.Write("cards.dat.tmp", "someone's");
    const std::vector<std::string> before = Snapshot(dir.Path(), {"cards.dat"});
    const std::string bytes = tools::CardDataBytes({tools::CardFields{.name = "Alpha"}});
    ReplaceFile(dir.Path() / "cards.dat", bytes);
    EXPECT_EQ(ReadFileBytes(dir.Path() / "cards.dat"), bytes);
    // Had the link been written through and then renamed into place, cards.dat would now be a
    // link.
    EXPECT_FALSE(fs::is_symlink(dir.Path() / "cards.dat"));
    EXPECT_EQ(Snapshot(dir.Path(), {"cards.dat"}), before);
}

// A build of several decks writes only new files, or with leave to replace
// only plain files of the user's own: root too keeps off another's file,
// and nothing is written when a path is refused.
TEST(SaveSeveralDecks, WritesOnlyWhatItMayAndNothingWhenOneIsRefused) {
    // `prepare` arranges the second path while the first is left free. A writer that looked at
    // each path only when its turn came would already have made deck-1.txt by the time it met the
    // problem.
    const std::vector<BuiltDeck> decks = {{{2, "Alpha"}}, {{1, "Beta"}}};
    struct Case {
        const char* label;
        std::function<void(const fs::path&)> prepare;  // on deck-2.txt
        bool replace;
        std::string error;  // empty: both saved
    };
    const std::vector<Case> cases = {
        {"nothing there", [](const fs::path&) {}, false, ""},
        {"a file, no leave", [](const fs::path& p) { testing::WriteBytes(p, kOld); }, false,
         "it already exists"},
        {"a file, leave", [](const fs::path& p) { testing::WriteBytes(p, kOld); }, true, ""},
        {"a FIFO, leave", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, true,
         "it is there and is not a plain file"},
        {"a link to a file, leave",
         [](const fs::path& p) {
             testing::WriteBytes(p.parent_path() / "elsewhere", kOld);
             // ReplaceFile follows a link to its target, but a build of several decks refuses one
             // even with leave to replace.
             fs::create_symlink("elsewhere", p);
         },
         true, "it is there and is not a plain file"},
        {"a dangling link, no leave", [](const fs::path& p) { fs::create_symlink("nowhere", p); },
         false, "it already exists"},
        {"nobody's file, root with leave",
         [](const fs::path& p) {
             testing::WriteBytes(p, kOld);
             // A group of -1 leaves the group as it is, so the owner is the one thing that makes
             // this file someone else's.
             ASSERT_EQ(::chown(p.c_str(), testing::NobodyId(), static_cast<gid_t>(-1)), 0);
         },
         true, "it belongs to nobody, and only a file of your own is replaced here"},
        {"a file of two names, leave",
         [](const fs::path& p) {
             testing::WriteBytes(p, kOld);
             fs::create_hard_link(p, p.parent_path() / "other-name");
         },
         true, "it has 2 hard links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::ScratchDir dir;
        const fs::path second = dir / "deck-2.txt";
        c.prepare(second);
        const std::vector<std::string> before = Snapshot(dir.Path());
        try {
            const auto written = SaveSeveralDecks(dir.Path(), decks, c.replace);
            EXPECT_EQ(c.error, "") << "saved";
            // The returned paths are in deck order, numbered from 1.
            EXPECT_EQ(written, (std::vector<fs::path>{dir / "deck-1.txt", second}));
            EXPECT_EQ(ReadFileBytes(dir / "deck-1.txt"), "2\tAlpha\r\n");
            EXPECT_EQ(ReadFileBytes(second), "1\tBeta\r\n");
        } catch (const IoError& error) {
            // An ASSERT, so that an unexpected refusal ends the test here with its message.
            ASSERT_NE(c.error, "") << error.what();
            EXPECT_THAT(error.what(), ::testing::HasSubstr("deck-2.txt': " + c.error));
            // Refused before the first deck was written.
            EXPECT_EQ(Snapshot(dir.Path()), before);
        }
    }
}

// With leave to replace, a file the user may not write is refused as a save
// by the full rules refuses it, and before deck-1.txt is touched: a save
// that stopped at deck-2.txt would leave a set of decks mixed from two
// builds.
TEST(SaveSeveralDecks, AFileTheUserMayNotWriteStopsTheSaveBeforeAnyDeck) {
    testing::ScratchDir dir;
    const fs::path folder = dir / "decks";
    testing::Folder(dir.Path(), 0755);
    // The folder belongs to nobody, so creating and renaming files in it is allowed and the folder
    // cannot be the reason for the refusal.
    testing::Folder(folder, 0755, testing::NobodyId());
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Files nobody could replace but for the permission bits of deck-2.txt.
    for (const char* name : {"deck-1.txt", "deck-2.txt"}) {
        testing::WriteBytes(folder / name, kOld);
        // The group is set too: a file in a group nobody cannot give would be refused for that
        // reason instead.
        ASSERT_EQ(::chown((folder / name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    // The owner has no write bit either, so even nobody's own file counts as one it may not write.
    ASSERT_EQ(::chmod((folder / "deck-2.txt").c_str(), 0444), 0);
    const std::vector<std::string> before = Snapshot(folder);
    const std::vector<BuiltDeck> decks = {{{2, "Alpha"}}, {{1, "Beta"}}};
    EXPECT_EQ(testing::AsNobody([&]() -> std::string {
                  try {
                      SaveSeveralDecks(folder, decks, true);
                      return "saved";
                  } catch (const IoError& error) {
                      const std::string message = error.what();
                      // The message must end with the system's text right after deck-2.txt, so
                      // neither a refusal over deck-1.txt nor a longer explanation passes.
                      return message.ends_with("deck-2.txt': Permission denied") ? "" : message;
                  }
              }),
              "");
    EXPECT_EQ(Snapshot(folder), before);
}

// A save that still fails midway (a full disk) says which decks are saved
// and which of them replaced a file, so a mixed set is never silent.
TEST(SaveSeveralDecks, AFailureMidwayNamesTheDecksAlreadySaved) {
    const std::vector<BuiltDeck> decks = {
        {{1, "Alpha"}}, {{1, "Beta"}}, {{1, "Gamma"}}, {{1, "Delta"}}};
    struct Case {
        // Counted from 1, like the file names.
        std::int32_t failingDeck;
        std::string saved;  // what the message adds; empty: nothing saved
    };
    // Of the four paths, deck-1.txt and deck-3.txt exist beforehand. When deck 3 fails, decks 1
    // and 2 are saved but only deck 1 replaced something; when deck 4 fails, decks 1 and 3 did.
    // The wording follows the count: one name, two joined by "and", or a range.
    const std::vector<Case> cases = {
        {1, ""},
        {2,
         " (deck-1.txt is saved, this deck and those after it are not; deck-1.txt replaced "
         "the file that was there)"},
        {3,
         " (deck-1.txt and deck-2.txt are saved, this deck and those after it are not; "
         "deck-1.txt replaced the file that was there)"},
        {4,
         " (deck-1.txt to deck-3.txt are saved, this deck and those after it are not; "
         "deck-1.txt and deck-3.txt replaced the files that were there)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failingDeck);
        testing::ScratchDir dir;
        testing::WriteBytes(dir / "deck-1.txt", kOld);
        testing::WriteBytes(dir / "deck-3.txt", kOld);
        // Judging comes first and lists the files that would be replaced, in deck order. The save
        // is handed that list instead of a plain yes or no.
        const auto replaceable = JudgeSeveralDeckPaths(dir.Path(), 4, true);
        ASSERT_EQ(replaceable, (std::vector<fs::path>{dir / "deck-1.txt", dir / "deck-3.txt"}));
        const fs::path failing = dir / ("deck-" + std::to_string(c.failingDeck) + ".txt");
        try {
            // Makes the write of the one chosen deck fail as on a full disk, so the decks before
            // it go through normally.
            SaveSeveralDecks(dir.Path(), decks, replaceable, WriteFault{WriteStep::Write, ENOSPC},
                             c.failingDeck);
            ADD_FAILURE() << "saved";
        } catch (const IoError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot save '" + failing.string() + "': No space left on device" + c.saved);
        }
        // With deck 3 failing, decks 1 and 2 hold their new lines, deck-3.txt keeps its old bytes
        // because its replacement was never finished, and deck-4.txt does not exist.
        for (std::int32_t deck = 1; deck <= 4; ++deck) {
            const fs::path path = dir / ("deck-" + std::to_string(deck) + ".txt");
            if (deck < c.failingDeck) {
                EXPECT_EQ(ReadFileBytes(path), "1\t" + decks[deck - 1].front().name + "\r\n");
            } else if (deck == 1 || deck == 3) {
                EXPECT_EQ(ReadFileBytes(path), kOld);
            } else {
                EXPECT_FALSE(fs::exists(path));
            }
        }
    }
}

// Where the file system cannot rename without replacing, a new file still
// goes only where nothing is: a file that appears there meanwhile is left
// alone, with hard links or without them.
TEST(ReplaceFile, ANewFileNeverReplacesOneThatAppearedMeanwhile) {
    struct Case {
        const char* label;
        WriteFault fault;
    };
    // Each fault stands for what a system may answer: EINVAL where the file system does not
    // support the call's flag, ENOSYS where the kernel lacks the call, and EPERM where hard links
    // are not supported. The writer then has to place the file another way, still without
    // replacing anything.
    const std::vector<Case> cases = {
        {"no rename without replacing", {WriteStep::PlaceNew, EINVAL}},
        {"no such call", {WriteStep::PlaceNew, ENOSYS}},
        {"no hard links either", {WriteStep::HardLink, EPERM}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both policies are tried because they differ only over a file that is already there; for
        // a free name they must behave alike.
        for (const ExistingFile existing : {ExistingFile::ByTheRules, ExistingFile::Refuse}) {
            testing::ScratchDir dir;
            const fs::path deck = dir / "deck.txt";
            // Nothing appears: saved as usual, nothing else left behind.
            ReplaceFile(deck, kNew, WriteOptions{.fault = c.fault, .existing = existing});
            EXPECT_EQ(ReadFileBytes(deck), kNew);
            EXPECT_EQ(Snapshot(dir.Path(), {"deck.txt"}), std::vector<std::string>{});

            // The second half must start from a free name again, or the save would meet its own
            // earlier file instead of one that appears midway.
            fs::remove(deck);
            // The other file is created from inside the save, so the clash happens on every run
            // and does not depend on the timing of two programs.
            const WriteOptions options{
                .fault = c.fault,
                .existing = existing,
                .beforePlacing = [&] { testing::WriteBytes(deck, "theirs"); },
            };
            try {
                ReplaceFile(deck, kNew, options);
                ADD_FAILURE() << "replaced the file that appeared";
            } catch (const IoError& error) {
                // The whole message is compared, so it must name the deck and say that the other
                // file was left alone; the two checks that follow show that this is true and that
                // no temporary remains.
                EXPECT_EQ(std::string(error.what()),
                          "Cannot save '" + deck.string() +
                              "': a file appeared there while it was saved; it is left alone");
            }
            EXPECT_EQ(ReadFileBytes(deck), "theirs");
            EXPECT_EQ(Snapshot(dir.Path(), {"deck.txt"}), std::vector<std::string>{});
        }
    }
}

}  // namespace
}  // namespace mervick
