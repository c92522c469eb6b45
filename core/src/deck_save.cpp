#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <mervick/deck_save.h>
#include <mervick/errors.h>
#include <mervick/messages.h>

namespace mervick {
namespace {

constexpr std::size_t kCountWidth = 5;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Whether the count runs past its five-character field ("100000Alpha"):
/// cutting it there would save another count and a changed name.
bool CountOverflows(std::string_view deckLine) {
    if (deckLine.size() <= kCountWidth || !IsDigit(deckLine[kCountWidth])) {
        return false;
    }
    for (std::size_t i = 0; i < kCountWidth; ++i) {
        const char c = deckLine[i];
        if (!IsDigit(c) && !(i == 0 && (c == '-' || c == '+'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string DeckFileLine(const std::string& deckLine) {
    if (CountOverflows(deckLine)) {
        throw FormatError("the count of " + Quoted(deckLine) +
                          " does not fit a deck list's five-character count field");
    }
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::string_view count = std::string_view(deckLine).substr(0, kCountWidth);
    while (!count.empty() && isBlank(count.front())) {
        count.remove_prefix(1);
    }
    while (!count.empty() && isBlank(count.back())) {
        count.remove_suffix(1);
    }
    std::string line(count);
    line += '\t';
    if (deckLine.size() > kCountWidth) {
        line.append(deckLine, kCountWidth);
    }
    line += "\r\n";
    return line;
}

std::string DeckFileBytes(const std::vector<std::string>& deckLines) {
    std::string bytes;
    for (const std::string& deckLine : deckLines) {
        bytes += DeckFileLine(deckLine);
    }
    return bytes;
}

namespace detail {

int WriteAllToFd(int fd, std::string_view bytes) {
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

namespace {

/// The permission bits a plain create would give: 0666 less the umask. The
/// umask is read from /proc where possible, because setting it to read it
/// briefly changes it for every thread of the process.
mode_t NewFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

[[noreturn]] void Fail(const std::filesystem::path& path, const char* step, int error) {
    throw IoError("Cannot save '" + path.string() + "': " + step + ": " + std::strerror(error));
}

}  // namespace

void SaveFileSafely(const std::filesystem::path& path, std::string_view bytes,
                    const WriteAll& writeAll) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // The temporary lies in the target's own folder, so the final rename
    // stays on one file system and replaces the target in one step.
    // Built by appending: GCC 12 at -O3 misreports "." + string as an
    // overlapping memcpy (-Wrestrict), which breaks Release builds.
    std::string temporaryName = ".";
    temporaryName += path.filename().string();
    temporaryName += ".XXXXXX";
    std::string pattern = (folder / temporaryName).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        Fail(path, "cannot create a temporary file", errno);
    }
    const auto abandon = [&](const char* step, int error) {
        ::close(fd);
        ::unlink(pattern.c_str());
        Fail(path, step, error);
    };

    struct stat existing {};
    const mode_t mode = (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
                            ? static_cast<mode_t>(existing.st_mode & 07777)
                            : NewFileMode();
    if (::fchmod(fd, mode) != 0) {
        abandon("cannot set permissions", errno);
    }
    if (const int error = writeAll(fd, bytes); error != 0) {
        abandon("write failed", error);
    }
    if (::fsync(fd) != 0) {
        abandon("cannot flush to disk", errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        Fail(path, "write failed", error);
    }
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        Fail(path, "cannot replace the file", error);
    }
}

}  // namespace detail

void SaveDeckFile(const std::filesystem::path& path, const std::vector<std::string>& deckLines) {
    detail::SaveFileSafely(path, DeckFileBytes(deckLines), detail::WriteAllToFd);
}

}  // namespace mervick
