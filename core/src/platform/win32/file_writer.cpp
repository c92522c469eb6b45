// The one writer on Windows. The same rules as on POSIX where Windows has
// the same things:
//
// - A symbolic link (a reparse point of the symlink kind) is followed to its
//   final target (GetFinalPathNameByHandleW), which is written by these
//   rules; the link stays a link. A link whose target is missing is refused:
//   Windows gives no plain way to read where it points.
// - An existing regular file must open for writing (GENERIC_WRITE, checked
//   on that handle): a read-only file or one whose access list denies
//   writing is refused with the system's text and left untouched.
// - A file with more than one hard link is refused, as on POSIX.
// - A character device (CON, NUL, a serial port) and a named pipe are
//   written in place: their own errors reach the caller.
// - A regular file is replaced whole: the bytes go to a temporary file with
//   a short name of its own, created exclusively (CREATE_NEW, which never
//   opens through a link) in the target's folder, are flushed
//   (FlushFileBuffers), and ReplaceFileW puts the temporary in the target's
//   place keeping the target's attributes, access list and streams. A new
//   file is moved in place with MoveFileExW and MOVEFILE_WRITE_THROUGH, and
//   takes the access list its folder gives new files (Windows' counterpart
//   of 0666 less the umask). Any failure leaves the old file whole and
//   removes the temporary.
//
// Owner and group as POSIX keeps them for root have no counterpart here.

#include <windows.h>
// <windows.h> names ReplaceFileA or ReplaceFileW ReplaceFile; ours is the one writer.
#undef ReplaceFile

#include <atomic>
#include <cstdio>
#include <limits>
#include <string>

#include <mervick/errors.h>
#include <mervick/file_writer.h>
#include <mervick/system_error.h>

#include "handle.h"

namespace mervick {
namespace {

constexpr std::string_view kSave = "Cannot save";

struct Target final {
    std::filesystem::path path;  ///< what is written: the final target of links
    bool exists = false;
};

std::filesystem::path FinalPath(HANDLE file, const std::filesystem::path& shown) {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            file, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            throw SystemError(kSave, shown, LastSystemError());
        }
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name);
        }
        name.resize(length);
    }
}

/// Where `path` leads, and whether a file is there.
Target Resolve(const std::filesystem::path& path) {
    // The name itself first, without following a link.
    win32::Handle self(::CreateFileW(path.c_str(), 0, win32::kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
    if (!self.IsValid()) {
        const int error = LastSystemError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return {path, false};
        }
        throw SystemError(kSave, path, error);
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    const bool isLink =
        ::GetFileInformationByHandleEx(self.Get(), FileAttributeTagInfo, &tag, sizeof tag) != 0 &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
    if (!isLink) {
        return {path, true};
    }
    win32::Handle target(::CreateFileW(path.c_str(), 0, win32::kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!target.IsValid()) {
        const int error = LastSystemError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            throw FileError(kSave, path, "the link's target does not exist");
        }
        throw SystemError(kSave, path, error);
    }
    return {FinalPath(target.Get(), path), true};
}

void WriteAll(HANDLE file, std::string_view bytes, const std::filesystem::path& shown,
              const std::optional<WriteFault>& fault) {
    const bool failHalfway = fault && fault->step == WriteStep::Write;
    std::string_view left = failHalfway ? bytes.substr(0, bytes.size() / 2) : bytes;
    while (!left.empty()) {
        const auto chunk = static_cast<DWORD>(
            std::min<std::size_t>(left.size(), std::numeric_limits<DWORD>::max() / 2));
        DWORD written = 0;
        if (::WriteFile(file, left.data(), chunk, &written, nullptr) == 0) {
            throw SystemError(kSave, shown, LastSystemError());
        }
        left.remove_prefix(written);
    }
    if (failHalfway) {
        throw SystemError(kSave, shown, fault->code);
    }
}

/// A short name of our own in `folder`, whatever the target's name length.
std::filesystem::path TemporaryName(const std::filesystem::path& folder, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    wchar_t name[40];
    std::swprintf(name, 40, L".mv%lx%x%x.tmp", static_cast<unsigned long>(::GetCurrentProcessId()),
                  counter.fetch_add(1), attempt);
    return folder / name;
}

/// `attributes` are the replaced file's (0 for a new file). ReplaceFileW
/// keeps them on Windows; Wine's does not, so the temporary carries them.
void ReplaceRegular(const std::filesystem::path& target, bool exists, DWORD attributes,
                    const std::filesystem::path& shown, std::string_view bytes,
                    const std::optional<WriteFault>& fault) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = L".";
    }
    const auto failAt = [&](WriteStep step) { return fault && fault->step == step; };

    win32::Handle temporary;
    std::filesystem::path temporaryPath;
    for (unsigned attempt = 0; !temporary.IsValid(); ++attempt) {
        temporaryPath = TemporaryName(folder, attempt);
        if (failAt(WriteStep::Create)) {
            throw SystemError(kSave, shown, fault->code);
        }
        temporary = win32::Handle(::CreateFileW(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr,
                                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!temporary.IsValid()) {
            const int error = LastSystemError();
            if (error != ERROR_FILE_EXISTS || attempt > 100) {
                throw SystemError(kSave, shown, error);
            }
        }
    }
    try {
        WriteAll(temporary.Get(), bytes, shown, fault);
        if (failAt(WriteStep::Flush)) {
            throw SystemError(kSave, shown, fault->code);
        }
        if (::FlushFileBuffers(temporary.Get()) == 0) {
            throw SystemError(kSave, shown, LastSystemError());
        }
        temporary.Close();
        const DWORD kept =
            attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept != 0) {
            ::SetFileAttributesW(temporaryPath.c_str(), kept);
        }
        if (failAt(WriteStep::Replace)) {
            throw SystemError(kSave, shown, fault->code);
        }
        const bool replaced =
            exists
                ? ::ReplaceFileW(target.c_str(), temporaryPath.c_str(), nullptr,
                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                : ::MoveFileExW(temporaryPath.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        if (!replaced) {
            throw SystemError(kSave, shown, LastSystemError());
        }
    } catch (...) {
        temporary.Close();
        ::DeleteFileW(temporaryPath.c_str());
        throw;
    }
}

}  // namespace

void ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
    ReplaceFile(path, bytes, std::nullopt);
}

void ReplaceFile(const std::filesystem::path& path, std::string_view bytes,
                 const std::optional<WriteFault>& fault) {
    // A full path with backslashes (GetFullPathNameW): ReplaceFileW takes
    // its folder apart and fails on "/"-separated names ("The directory name
    // is invalid"), which Wine's Unix paths are.
    std::error_code unresolved;
    std::filesystem::path full = std::filesystem::absolute(path, unresolved);
    if (unresolved) {
        full = path;
    }
    full.make_preferred();
    const Target target = Resolve(full);
    if (!target.exists) {
        ReplaceRegular(target.path, false, 0, path, bytes, fault);
        return;
    }
    // Opening for writing is the permission check, made on the handle; it
    // neither truncates nor waits.
    win32::Handle existing(::CreateFileW(target.path.c_str(), GENERIC_WRITE, win32::kShareAll,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!existing.IsValid()) {
        const int error = LastSystemError();
        const DWORD attributes = ::GetFileAttributesW(target.path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            throw FileError(kSave, path, "Is a directory");
        }
        throw SystemError(kSave, path, error);
    }
    switch (::GetFileType(existing.Get())) {
        case FILE_TYPE_CHAR:
        case FILE_TYPE_PIPE:
            WriteAll(existing.Get(), bytes, path, fault);
            return;
        case FILE_TYPE_DISK:
            break;
        default:
            throw FileError(kSave, path, "not a regular file");
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(existing.Get(), &info) == 0) {
        throw SystemError(kSave, path, LastSystemError());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw FileError(kSave, path, "Is a directory");
    }
    if (info.nNumberOfLinks > 1) {
        throw FileError(kSave, path,
                        "the file has other hard links, which a save would split from it");
    }
    existing.Close();  // ReplaceFileW needs the target free of our own writer
    ReplaceRegular(target.path, true, info.dwFileAttributes, path, bytes, fault);
}

}  // namespace mervick
