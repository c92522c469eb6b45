// The file primitives on Windows (platform/file_primitives.h), where
// Windows has the same things as POSIX:
//
// - A symbolic link is a reparse point of the symlink kind; its final target
//   comes from GetFinalPathNameByHandleW. Windows gives no plain way to read
//   where a link to nothing points, so FinalTarget cannot name it.
// - Opening for writing (GENERIC_WRITE) is the permission check, made on the
//   handle: a read-only file or one whose access list denies writing fails.
// - A character device (CON, NUL, a serial port) and a named pipe are what
//   POSIX calls a character device and a FIFO.
// - The temporary is made with CREATE_NEW, which never opens through a link;
//   FlushFileBuffers flushes it; ReplaceFileW puts it in the target's place
//   keeping the target's attributes, access list and streams. A new file is
//   moved in place with MoveFileExW and MOVEFILE_WRITE_THROUGH, and takes
//   the access list its folder gives new files (Windows' counterpart of 0666
//   less the umask).
//
// Owner and group as POSIX keeps them for root have no counterpart here:
// the replacement takes its access list from the old file, not a new owner.
// Names such as /dev/stdout, which name one of the program's own open
// descriptors, do not exist either; standard output is the console's or
// the redirection's handle. A write to a named pipe or a device waits for
// its reader, with or without a deadline: an overlapped handle would be
// needed to give up on it.
// Every name is made a full path with backslashes (GetFullPathNameW):
// ReplaceFileW takes its folder apart and fails on "/"-separated names ("The
// directory name is invalid"), which Wine's Unix paths are, and "NUL"
// becomes the device "\\.\NUL".

#include "../file_primitives.h"

#include <algorithm>
#include <limits>
#include <string>
#include <windows.h>

#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>

namespace mervick::platform {
namespace {

win32::Handle OpenName(const fs::path& path, DWORD access, DWORD flags) {
    return win32::Handle(::CreateFileW(path.c_str(), access, win32::kShareAll, nullptr,
                                       OPEN_EXISTING, flags, nullptr));
}

bool IsFolder(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

OpenedForWriting OpenForWriting(const fs::path& path) {
    const fs::path full = FullPath(path);
    OpenedForWriting opened;
    // Neither truncates nor waits.
    opened.file = OpenName(full, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL);
    if (opened.file.IsValid()) {
        // Windows refuses a read-only file here; Wine run as root opens it
        // all the same, so the attribute is asked as well.
        BY_HANDLE_FILE_INFORMATION info{};
        if (::GetFileType(opened.file.Get()) == FILE_TYPE_DISK &&
            ::GetFileInformationByHandle(opened.file.Get(), &info) != 0 &&
            (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            opened.file.Close();
            opened.error = ERROR_ACCESS_DENIED;
            opened.failure = OpenFailure::Other;
        }
        return opened;
    }
    opened.error = LastSystemError();
    if (opened.error == ERROR_FILE_NOT_FOUND) {
        opened.failure = OpenFailure::Missing;
    } else if (IsFolder(full)) {
        // A folder cannot be opened for writing; its attributes only word the
        // refusal.
        opened.failure = OpenFailure::Directory;
    } else {
        opened.failure = OpenFailure::Other;
    }
    return opened;
}

int NamedDescriptor(const fs::path&) {
    return -1;
}

const int kNotOpenForWriting = ERROR_INVALID_HANDLE;

int DuplicateForWriting(int, NativeFile&) {
    return kNotOpenForWriting;
}

int StandardOutput(NativeFile& file) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
        return kNotOpenForWriting;
    }
    HANDLE copy = nullptr;
    if (::DuplicateHandle(::GetCurrentProcess(), output, ::GetCurrentProcess(), &copy, 0, FALSE,
                          DUPLICATE_SAME_ACCESS) == 0) {
        return LastSystemError();
    }
    file = win32::Handle(copy);
    return 0;
}

bool IsClosedPipe(int code) {
    // ERROR_NO_DATA: the pipe is being closed; ERROR_BROKEN_PIPE: it is.
    return code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE;
}

bool IsConsole(const NativeFile& file) {
    DWORD mode = 0;
    return ::GetConsoleMode(file.Get(), &mode) != 0;
}

int StatHandle(const NativeFile& file, FileStatus& status) {
    switch (::GetFileType(file.Get())) {
        case FILE_TYPE_CHAR:
            status.kind = FileKind::CharacterDevice;
            return 0;
        case FILE_TYPE_PIPE:
            status.kind = FileKind::Fifo;
            return 0;
        case FILE_TYPE_DISK:
            break;
        default:
            status.kind = FileKind::Other;
            return 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file.Get(), &info) == 0) {
        return LastSystemError();
    }
    status.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory
                                                                          : FileKind::Regular;
    status.links = info.nNumberOfLinks;
    status.device = info.dwVolumeSerialNumber;
    status.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    status.attributes = info.dwFileAttributes;
    return 0;
}

int StatName(const fs::path& path, FileStatus& status) {
    const win32::Handle file =
        OpenName(FullPath(path), 0, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    return file.IsValid() ? StatHandle(file, status) : LastSystemError();
}

int FinalTarget(const fs::path& path, fs::path& target) {
    const fs::path full = FullPath(path);
    // The name itself first, without following a link.
    const win32::Handle self =
        OpenName(full, 0, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (!self.IsValid()) {
        const int error = LastSystemError();
        target = full;
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    const bool isLink =
        ::GetFileInformationByHandleEx(self.Get(), FileAttributeTagInfo, &tag, sizeof tag) != 0 &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
    if (!isLink) {
        target = full;
        return 0;
    }
    const win32::Handle followed = OpenName(full, 0, FILE_FLAG_BACKUP_SEMANTICS);
    if (!followed.IsValid()) {
        const int error = LastSystemError();
        target.clear();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
    }
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            followed.Get(), name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return LastSystemError();
        }
        if (length < name.size()) {
            name.resize(length);
            target = fs::path(name);
            return 0;
        }
        name.resize(length);
    }
}

const int kNameTaken = ERROR_FILE_EXISTS;

int CreateNew(const fs::path& path, NativeFile& file) {
    file = win32::Handle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid() ? 0 : LastSystemError();
}

const int kReaderStopped = ERROR_TIMEOUT;

int WriteAll(const NativeFile& file, std::string_view bytes,
             std::optional<std::chrono::milliseconds>) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(
            std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max() / 2));
        DWORD written = 0;
        if (::WriteFile(file.Get(), bytes.data(), chunk, &written, nullptr) == 0) {
            return LastSystemError();
        }
        bytes.remove_prefix(written);
    }
    return 0;
}

int Flush(const NativeFile& file) {
    return ::FlushFileBuffers(file.Get()) != 0 ? 0 : LastSystemError();
}

int CopyAttributes(const NativeFile& file, const FileStatus& old) {
    // ReplaceFileW keeps these on Windows; Wine's does not, so the
    // temporary carries them. A courtesy: a file system that holds no such
    // attributes fails no save over them.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes =
        old.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (basic.FileAttributes != 0) {
        ::SetFileInformationByHandle(file.Get(), FileBasicInfo, &basic, sizeof basic);
    }
    return 0;
}

std::string UserName(std::uint32_t owner) {
    return "user " + std::to_string(owner);
}

std::string GroupName(std::uint32_t group) {
    return "group " + std::to_string(group);
}

std::uint32_t OwnerOfNewFiles() {
    return 0;
}

int Rename(const fs::path& temporary, const fs::path& target, bool replacing,
           const PlaceFaults& faults) {
    // MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces, on
    // every file system; there is no fallback to fail.
    if (!replacing && faults.noReplace != 0) {
        return faults.noReplace;
    }
    const bool renamed =
        replacing ? ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                  : ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (renamed) {
        return 0;
    }
    const int error = LastSystemError();
    return error == ERROR_ALREADY_EXISTS ? kNameTaken : error;
}

void Remove(const fs::path& path) noexcept {
    ::DeleteFileW(path.c_str());
}

}  // namespace mervick::platform
