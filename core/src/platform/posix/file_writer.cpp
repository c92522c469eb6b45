#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <mervick/file_writer.h>
#include <mervick/system_error.h>

namespace mervick {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWhat = "Cannot save";

/// A descriptor that closes itself.
class Descriptor final {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    /// Closes now and returns close's error (0 when none).
    int Close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

/// The fault a test asked for at `step`, or 0.
int Injected(const std::optional<WriteFault>& fault, WriteStep step) {
    return fault && fault->step == step ? fault->code : 0;
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int Write(int fd, std::string_view bytes, const std::optional<WriteFault>& fault) {
    if (const int code = Injected(fault, WriteStep::Write); code != 0) {
        WriteAll(fd, bytes.substr(0, bytes.size() / 2));
        return code;
    }
    return WriteAll(fd, bytes);
}

/// The final target of a chain of symbolic links ending at `path` (the
/// last element only: folders on the way are the system's to follow).
fs::path FinalTarget(const fs::path& path) {
    fs::path at = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return at;
        }
        if (hops == 40) {
            throw SystemError(kWhat, path, ELOOP);
        }
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
        if (length < 0) {
            throw SystemError(kWhat, path, errno);
        }
        target.resize(static_cast<std::size_t>(length));
        const fs::path next(std::move(target));
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
}

/// Creates an empty file of a short unique name in `folder`: exclusively,
/// so it is never an existing file nor followed through a link.
Descriptor CreateTemporary(const fs::path& folder, fs::path& name, const fs::path& shown) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::minstd_rand random(device());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string leaf = ".mervick-";
        for (int i = 0; i < 8; ++i) {
            leaf += kLetters[pick(random)];
        }
        name = folder / leaf;
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return Descriptor(fd);
        }
        if (errno != EEXIST) {
            throw SystemError(kWhat, shown, errno);
        }
    }
    throw SystemError(kWhat, shown, EEXIST);
}

void SyncFolder(const fs::path& folder);

/// Writes the bytes to a temporary beside `target` and renames it over
/// `target`. `old` is the file being replaced, when there is one.
void WriteAndRename(const fs::path& shown, const fs::path& target, std::string_view bytes,
                    const struct stat* old, const std::optional<WriteFault>& fault) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (const int code = Injected(fault, WriteStep::Create); code != 0) {
        throw SystemError(kWhat, shown, code);
    }
    fs::path temporary;
    Descriptor fd = CreateTemporary(folder, temporary, shown);
    const auto fail = [&](int code) {
        fd.Close();
        ::unlink(temporary.c_str());
        throw SystemError(kWhat, shown, code);
    };
    if (old != nullptr) {
        // Owner first: a change of owner clears set-user-ID bits that the
        // mode below then puts back.
        if (::geteuid() == 0 && ::fchown(fd.Get(), old->st_uid, old->st_gid) != 0) {
            fail(errno);
        }
        if (::fchmod(fd.Get(), old->st_mode & 07777) != 0) {
            fail(errno);
        }
    }
    if (const int code = Write(fd.Get(), bytes, fault); code != 0) {
        fail(code);
    }
    if (const int code = Injected(fault, WriteStep::Flush); code != 0) {
        fail(code);
    }
    if (::fsync(fd.Get()) != 0) {
        fail(errno);
    }
    if (const int code = fd.Close(); code != 0) {
        fail(code);
    }
    if (old != nullptr) {
        // The target must still be the file judged above: a file swapped in
        // meanwhile (a link, another user's file) is not replaced.
        struct stat now {};
        if (::lstat(target.c_str(), &now) != 0 || now.st_dev != old->st_dev ||
            now.st_ino != old->st_ino) {
            ::unlink(temporary.c_str());
            throw FileError(kWhat, shown, "the file was replaced while it was saved");
        }
    }
    if (const int code = Injected(fault, WriteStep::Replace); code != 0) {
        fail(code);
    }
    if (old == nullptr) {
        // A new file must not replace whatever appeared there meanwhile.
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
            0) {
            return SyncFolder(folder);
        }
        if (errno != EINVAL && errno != ENOSYS) {  // EINVAL: the file system cannot say
            fail(errno);
        }
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        fail(errno);
    }
    SyncFolder(folder);
}

/// The rename itself reaches the disk with the folder.
void SyncFolder(const fs::path& folder) {
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

void ReplaceFile(const fs::path& path, std::string_view bytes) {
    ReplaceFile(path, bytes, std::nullopt);
}

void ReplaceFile(const fs::path& path, std::string_view bytes,
                 const std::optional<WriteFault>& fault) {
    // Opening for writing asks the system whether this user may write the
    // file, and opens a FIFO or device without waiting; nothing is written
    // through this descriptor unless the file is to be written in place.
    int raw = -1;
    do {
        raw = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0) {
        const int error = errno;
        struct stat info {};
        if (error == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
            throw FileError(kWhat, path, "it is a FIFO that no program is reading");
        }
        if (error != ENOENT) {
            throw SystemError(kWhat, path, error);
        }
        // Nothing there, or a link to nothing: the file is made new where
        // the link points.
        WriteAndRename(path, FinalTarget(path), bytes, nullptr, fault);
        return;
    }
    Descriptor target(raw);
    struct stat info {};
    if (::fstat(target.Get(), &info) != 0) {
        throw SystemError(kWhat, path, errno);
    }
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
        ::fcntl(target.Get(), F_SETFL, ::fcntl(target.Get(), F_GETFL) & ~O_NONBLOCK);
        if (const int code = Write(target.Get(), bytes, fault); code != 0) {
            throw SystemError(kWhat, path, code);
        }
        if (const int code = target.Close(); code != 0) {
            throw SystemError(kWhat, path, code);
        }
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        throw FileError(kWhat, path, "not a regular file");
    }
    if (info.st_nlink > 1) {
        throw FileError(kWhat, path,
                        "it has " + std::to_string(info.st_nlink) +
                            " hard links; replacing it would split them, so save it under "
                            "another name");
    }
    const fs::path final = FinalTarget(path);
    struct stat judged {};
    if (::lstat(final.c_str(), &judged) != 0 || judged.st_dev != info.st_dev ||
        judged.st_ino != info.st_ino) {
        throw FileError(kWhat, path, "the file was replaced while it was saved");
    }
    target.Close();
    WriteAndRename(path, final, bytes, &info, fault);
}

}  // namespace mervick
