// The file primitives on POSIX (platform/file_primitives.h).

#include "../file_primitives.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mervick::platform {
namespace {

FileKind KindOf(mode_t mode) noexcept {
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::Directory;
    }
    if (S_ISFIFO(mode)) {
        return FileKind::Fifo;
    }
    if (S_ISCHR(mode)) {
        return FileKind::CharacterDevice;
    }
    return FileKind::Other;  // a socket, a block device
}

void StatusOf(const struct stat& info, FileStatus& status) noexcept {
    status.kind = KindOf(info.st_mode);
    status.links = static_cast<std::uint64_t>(info.st_nlink);
    status.device = static_cast<std::uint64_t>(info.st_dev);
    status.file = static_cast<std::uint64_t>(info.st_ino);
    status.attributes = static_cast<std::uint32_t>(info.st_mode & 07777);
    status.owner = static_cast<std::uint32_t>(info.st_uid);
    status.group = static_cast<std::uint32_t>(info.st_gid);
}

/// The folder's entry for a rename reaches the disk with the folder.
void SyncFolder(const fs::path& folder) {
    const posix::Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsValid()) {
        ::fsync(dir.Get());
    }
}

/// A descriptor's number as a name of it ends, or -1.
int DescriptorNumber(const std::string& digits) {
    int value = -1;
    const char* end = digits.data() + digits.size();
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::from_chars(digits.data(), end, value).ptr != end) {
        return -1;
    }
    return value;
}

/// The descriptor a name is spelled as, or -1. "." and doubled slashes
/// do not change what a name means and are skipped; ".." may, through a
/// link, so a name holding it is not one of these spellings.
int SpelledDescriptor(const fs::path& path) {
    if (!path.is_absolute()) {
        return -1;
    }
    std::vector<std::string> parts;
    for (const fs::path& part : path.relative_path()) {
        const std::string& name = part.native();
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            return -1;
        }
        parts.push_back(name);
    }
    if (parts.size() == 2 && parts[0] == "dev") {
        if (parts[1] == "stdin") {
            return STDIN_FILENO;
        }
        if (parts[1] == "stdout") {
            return STDOUT_FILENO;
        }
        if (parts[1] == "stderr") {
            return STDERR_FILENO;
        }
    }
    if (parts.size() == 3 && parts[0] == "dev" && parts[1] == "fd") {
        return DescriptorNumber(parts[2]);
    }
    if (parts.size() == 4 && parts[0] == "proc" && parts[2] == "fd" &&
        (parts[1] == "self" || parts[1] == "thread-self" ||
         parts[1] == std::to_string(::getpid()))) {
        return DescriptorNumber(parts[3]);
    }
    return -1;
}

/// While it lives, a write into a pipe or socket whose reader is gone
/// fails with EPIPE instead of ending the program by SIGPIPE: a reader that
/// quits must fail the save, not close the window. Only this thread's mask
/// changes, and only a SIGPIPE that our own write raised is taken away.
class BrokenPipeAsError final {
public:
    BrokenPipeAsError() noexcept {
        ::sigemptyset(&m_pipe);
        ::sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        ::sigpending(&pending);
        m_wasPending = ::sigismember(&pending, SIGPIPE) == 1;
        ::pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~BrokenPipeAsError() {
        sigset_t pending;
        if (!m_wasPending && ::sigpending(&pending) == 0 && ::sigismember(&pending, SIGPIPE) == 1) {
            const timespec none{};
            ::sigtimedwait(&m_pipe, nullptr, &none);
        }
        ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_old{};
    bool m_wasPending = false;
};

/// The descriptor a name stands for when its folder is this process's own
/// descriptor folder by another name (a link of the user's to /dev/fd), or
/// -1.
int DescriptorInOwnFolder(const fs::path& path) {
    const int number = DescriptorNumber(path.filename().native());
    if (number < 0 || !path.has_parent_path()) {
        return -1;
    }
    const std::unique_ptr<char, decltype(&std::free)> folder(
        ::realpath(path.parent_path().c_str(), nullptr), &std::free);
    if (folder == nullptr) {
        return -1;
    }
    const std::string process = "/proc/" + std::to_string(::getpid());
    const std::string real = folder.get();
    return real == process + "/fd" ||
                   real == process + "/task/" + std::to_string(::gettid()) + "/fd"
               ? number
               : -1;
}

/// Waits until `fd` takes bytes: 0, kReaderStopped after `idle`, or errno.
int WaitUntilWritable(int fd, std::optional<std::chrono::milliseconds> idle) {
    pollfd wanted{.fd = fd, .events = POLLOUT, .revents = 0};
    const int timeout =
        idle ? static_cast<int>(std::min<std::chrono::milliseconds::rep>(idle->count(), INT_MAX))
             : -1;
    const int ready = posix::RetryOnInterrupt([&] { return ::poll(&wanted, 1, timeout); });
    if (ready < 0) {
        return errno;
    }
    return ready == 0 ? kReaderStopped : 0;  // an error or hang-up shows in the write
}

}  // namespace

OpenedForWriting OpenForWriting(const fs::path& path) {
    OpenedForWriting opened;
    opened.file = posix::Descriptor(posix::RetryOnInterrupt(
        [&] { return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
    if (opened.file.IsValid()) {
        return opened;
    }
    opened.error = errno;
    struct stat info {};
    if (opened.error == ENOENT) {
        opened.failure = OpenFailure::Missing;
    } else if (opened.error == EISDIR) {
        opened.failure = OpenFailure::Directory;
    } else if (opened.error == ENXIO && ::stat(path.c_str(), &info) == 0 &&
               S_ISFIFO(info.st_mode)) {
        opened.failure = OpenFailure::FifoWithoutReader;
    } else if (opened.error == ENXIO && ::stat(path.c_str(), &info) == 0 &&
               S_ISSOCK(info.st_mode)) {
        opened.failure = OpenFailure::Socket;
    } else {
        opened.failure = OpenFailure::Other;
    }
    return opened;
}

int NamedDescriptor(const fs::path& path) {
    // Link by link, as far as a spelling of ours: /dev/stdout is itself a
    // link to /proc/self/fd/1, which leads on to the file, and the file is
    // what must not be reached by name.
    fs::path at = path;
    for (int hops = 0; hops <= 40; ++hops) {
        if (const int number = SpelledDescriptor(at); number >= 0) {
            return number;
        }
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return -1;
        }
        if (const int number = DescriptorInOwnFolder(at); number >= 0) {
            return number;
        }
        std::string next(static_cast<std::size_t>(info.st_size) + PATH_MAX, '\0');
        const ssize_t length = ::readlink(at.c_str(), next.data(), next.size());
        if (length < 0) {
            return -1;
        }
        next.resize(static_cast<std::size_t>(length));
        const fs::path hop(std::move(next));
        at = hop.is_absolute() ? hop : at.parent_path() / hop;
    }
    return -1;
}

const int kNotOpenForWriting = EBADF;

int DuplicateForWriting(int number, NativeFile& file) {
    const int flags = ::fcntl(number, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || (flags & O_PATH) != 0) {
        return kNotOpenForWriting;
    }
    file = posix::Descriptor(::fcntl(number, F_DUPFD_CLOEXEC, 0));
    return file.IsValid() ? 0 : errno;
}

int StandardOutput(NativeFile& file) {
    return DuplicateForWriting(STDOUT_FILENO, file);
}

bool IsClosedPipe(int code) {
    return code == EPIPE;
}

bool IsConsole(const NativeFile& /*file*/) {
    return false;
}

int StatHandle(const NativeFile& file, FileStatus& status) {
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        return errno;
    }
    StatusOf(info, status);
    return 0;
}

int StatName(const fs::path& path, FileStatus& status) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno;
    }
    StatusOf(info, status);
    return 0;
}

int FinalTarget(const fs::path& path, fs::path& target) {
    fs::path at = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = at;
            return 0;
        }
        if (hops == 40) {
            return ELOOP;
        }
        std::string next(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(at.c_str(), next.data(), next.size());
        if (length < 0) {
            return errno;
        }
        next.resize(static_cast<std::size_t>(length));
        const fs::path hop(std::move(next));
        at = hop.is_absolute() ? hop : at.parent_path() / hop;
    }
}

const int kNameTaken = EEXIST;

int CreateNew(const fs::path& path, NativeFile& file) {
    file = posix::Descriptor(posix::RetryOnInterrupt([&] {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }));
    return file.IsValid() ? 0 : errno;
}

const int kReaderStopped = ETIMEDOUT;

int WriteAll(const NativeFile& file, std::string_view bytes,
             std::optional<std::chrono::milliseconds> idle) {
    const int fd = file.Get();
    // A descriptor we opened is non-blocking. One we share (standard
    // output) keeps the flags its owner gave it, since they are its
    // owner's too: waited on with a deadline, it is written no more than
    // a pipe takes at once once it is writable, so no write can hang.
    const int flags = ::fcntl(fd, F_GETFL);
    const bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
    const BrokenPipeAsError noSignal;
    while (!bytes.empty()) {
        if (idle && blocking) {
            if (const int code = WaitUntilWritable(fd, idle); code != 0) {
                return code;
            }
        }
        const std::size_t chunk =
            idle && blocking ? std::min<std::size_t>(bytes.size(), PIPE_BUF) : bytes.size();
        const ssize_t written =
            posix::RetryOnInterrupt([&] { return ::write(fd, bytes.data(), chunk); });
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const int code = WaitUntilWritable(fd, idle); code != 0) {
                return code;
            }
            continue;
        }
        if (written < 0) {
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int Flush(const NativeFile& file) {
    return ::fsync(file.Get()) == 0 ? 0 : errno;
}

int CopyAttributes(const NativeFile& file, const FileStatus& old) {
    // Owner first: a change of owner clears set-user-ID bits that the mode
    // below then puts back. Only root may give a file away; another user
    // may give it a group it belongs to, and where it may not, the writer
    // refuses the replacement.
    if (::geteuid() == 0) {
        if (::fchown(file.Get(), old.owner, old.group) != 0) {
            return errno;
        }
    } else {
        ::fchown(file.Get(), static_cast<uid_t>(-1), old.group);
    }
    return ::fchmod(file.Get(), static_cast<mode_t>(old.attributes)) == 0 ? 0 : errno;
}

std::string UserName(std::uint32_t owner) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
        return found->pw_name;
    }
    return "user " + std::to_string(owner);
}

std::string GroupName(std::uint32_t group) {
    std::vector<char> buffer(16384);
    ::group entry{};
    ::group* found = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
        return found->gr_name;
    }
    return "group " + std::to_string(group);
}

std::uint32_t OwnerOfNewFiles() {
    return static_cast<std::uint32_t>(::geteuid());
}

namespace {

/// Whether link() failed because the file system makes no hard links.
bool WithoutHardLinks(int code) {
    return code == EPERM || code == EOPNOTSUPP || code == ENOTSUP || code == ENOSYS;
}

/// Puts `temporary` where nothing is on a file system that cannot rename
/// without replacing: rename() would replace a file that appeared
/// meanwhile, a hard link never does.
int PlaceByLink(const fs::path& temporary, const fs::path& target, const PlaceFaults& faults) {
    const int linked = faults.hardLink != 0                             ? faults.hardLink
                       : ::link(temporary.c_str(), target.c_str()) == 0 ? 0
                                                                        : errno;
    if (linked == 0) {
        // The file is in place under its name; should this fail, the
        // temporary stays a second name of the same bytes, nothing worse.
        ::unlink(temporary.c_str());
        return 0;
    }
    if (!WithoutHardLinks(linked)) {
        return linked;
    }
    // No hard links either: the name is taken by an empty file made
    // exclusively, so what the rename then replaces is that file of ours.
    const posix::Descriptor placeholder(posix::RetryOnInterrupt([&] {
        return ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }));
    struct stat ours {};
    if (!placeholder.IsValid() || ::fstat(placeholder.Get(), &ours) != 0) {
        return errno;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        struct stat now {};
        if (::lstat(target.c_str(), &now) == 0 && now.st_dev == ours.st_dev &&
            now.st_ino == ours.st_ino) {
            ::unlink(target.c_str());
        }
        return code;
    }
    return 0;
}

}  // namespace

int Rename(const fs::path& temporary, const fs::path& target, bool replacing,
           const PlaceFaults& faults) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    int code = 0;
    if (!replacing) {
        // A new file must not replace whatever appeared there meanwhile.
        code = faults.hardLink != 0 ? EINVAL : faults.noReplace;
        if (code == 0 && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(),
                                     RENAME_NOREPLACE) != 0) {
            code = errno;
        }
        if (code == EINVAL || code == ENOSYS) {  // EINVAL: the file system cannot say
            code = PlaceByLink(temporary, target, faults);
        }
    } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
        code = errno;
    }
    if (code == 0) {
        SyncFolder(folder);
    }
    return code;
}

void Remove(const fs::path& path) noexcept {
    ::unlink(path.c_str());
}

}  // namespace mervick::platform
