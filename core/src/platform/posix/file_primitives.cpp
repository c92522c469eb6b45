// The file primitives on POSIX (platform/file_primitives.h).

#include "../file_primitives.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
    // A symbolic link lands here too when the mode comes from StatName's lstat.
    return FileKind::Other;  // a socket, a block device
}

void StatusOf(const struct stat& info, FileStatus& status) noexcept {
    status.kind = KindOf(info.st_mode);
    status.links = static_cast<std::uint64_t>(info.st_nlink);
    status.device = static_cast<std::uint64_t>(info.st_dev);
    status.file = static_cast<std::uint64_t>(info.st_ino);
    // Drops the file type but keeps the set-ID and sticky bits with the permissions: 0100644
    // becomes 0644, ready for CopyAttributes.
    status.attributes = static_cast<std::uint32_t>(info.st_mode & 07777);
    status.owner = static_cast<std::uint32_t>(info.st_uid);
    status.group = static_cast<std::uint32_t>(info.st_gid);
}

/// The folder's entry for a rename reaches the disk with the folder.
void SyncFolder(const fs::path& folder) {
    // The rename has already happened by now, so a folder that cannot be opened or synced is not
    // reported as a failure.
    const posix::Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsValid()) {
        ::fsync(dir.Get());
    }
}

}  // namespace

OpenedForWriting OpenForWriting(const fs::path& path) {
    OpenedForWriting opened;
    // Without O_NONBLOCK a FIFO that nobody reads would block here; with it the open fails with
    // ENXIO. There is no O_CREAT or O_TRUNC, so a missing file stays missing and an existing one
    // keeps its contents.
    opened.file = posix::Descriptor(posix::RetryOnInterrupt(
        [&] { return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
    if (opened.file.IsValid()) {
        // Only the open must not wait: a device or a FIFO with a reader is
        // then written as any program writes it.
        const int fd = opened.file.Get();
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return opened;
    }
    // Saved before the stat below, which can overwrite errno.
    opened.error = errno;
    struct stat info {};
    if (opened.error == ENOENT) {
        opened.failure = OpenFailure::Missing;
    } else if (opened.error == EISDIR) {
        opened.failure = OpenFailure::Directory;
    } else if (opened.error == ENXIO && ::stat(path.c_str(), &info) == 0 &&
               S_ISFIFO(info.st_mode)) {
        // ENXIO can also come from a device file with no device behind it, hence the stat, which
        // follows links as the open did.
        opened.failure = OpenFailure::FifoWithoutReader;
    } else {
        opened.failure = OpenFailure::Other;
    }
    return opened;
}

// Describes the open file itself, even if its name has since been given to another; StatName
// describes whatever the name holds now. On failure both return errno and leave status untouched.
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

// Follows links in the last element only. A name that lstat cannot find ends the walk with
// success, so a link to nothing yields the missing path it points to.
int FinalTarget(const fs::path& path, fs::path& target) {
    fs::path at = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = at;
            return 0;
        }
        // Forty links are followed; a forty-first gives ELOOP, which also ends a cycle.
        if (hops == 40) {
            return ELOOP;
        }
        std::string next(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(at.c_str(), next.data(), next.size());
        if (length < 0) {
            return errno;
        }
        // readlink adds no terminator, so its returned length alone says where the text ends.
        next.resize(static_cast<std::size_t>(length));
        const fs::path hop(std::move(next));
        // A relative link counts from the folder that holds it: /a/link containing ../b becomes
        // /a/../b.
        at = hop.is_absolute() ? hop : at.parent_path() / hop;
    }
}

// What CreateNew returns when the name exists already, even as a link to nothing, because of
// O_EXCL.
const int kNameTaken = EEXIST;

int CreateNew(const fs::path& path, NativeFile& file) {
    file = posix::Descriptor(posix::RetryOnInterrupt([&] {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }));
    return file.IsValid() ? 0 : errno;
}

int WriteAll(const NativeFile& file, std::string_view bytes) {
    // One write may take only part: if 4 of 10 bytes go out, the next round sends the other 6.
    // Empty input succeeds without a call.
    while (!bytes.empty()) {
        const ssize_t written = posix::RetryOnInterrupt(
            [&] { return ::write(file.Get(), bytes.data(), bytes.size()); });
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
    // below then puts back. Only root may give a file away.
    if (::geteuid() == 0 && ::fchown(file.Get(), old.owner, old.group) != 0) {
        return errno;
    }
    // fchmod ignores the umask that reduced CreateNew's 0666, so the old mode is restored exactly.
    return ::fchmod(file.Get(), static_cast<mode_t>(old.attributes)) == 0 ? 0 : errno;
}

int Rename(const fs::path& temporary, const fs::path& target, bool replacing) {
    // A bare name such as deck.txt has no parent path, and SyncFolder needs a folder it can open.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!replacing) {
        // A new file must not replace whatever appeared there meanwhile.
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
            0) {
            SyncFolder(folder);
            return 0;
        }
        if (errno != EINVAL && errno != ENOSYS) {  // EINVAL: the file system cannot say
            // A taken name ends here with EEXIST, and the temporary stays for the caller to deal
            // with.
            return errno;
        }
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return errno;
    }
    SyncFolder(folder);
    return 0;
}

void Remove(const fs::path& path) noexcept {
    ::unlink(path.c_str());
}

}  // namespace mervick::platform
