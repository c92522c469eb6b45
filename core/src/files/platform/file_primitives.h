#pragma once
// The few file operations whose system calls differ between systems, as the
// shared rules (the one writer, the making of the player's folders) use
// them. Each system's folder (posix/, win32/) implements them; the rules
// themselves, their order and every message live in the shared files.
//
// A primitive reports a failure as the system's error code (errno, or
// GetLastError()), 0 when it succeeded; the caller words the message.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// This system's handle.h, from the system's folder on the include path: it
// names the self-closing handle platform::NativeFile.
#include "handle.h"

namespace mervick::platform {

namespace fs = std::filesystem;

enum class FileKind { Regular, Directory, Fifo, CharacterDevice, Other };

/// What the writer needs to know of a file, asked of an open handle or of
/// a name without following it.
struct FileStatus final {
    FileKind kind = FileKind::Other;
    std::uint64_t links = 1;
    /// Which file it is: equal for two names of one file.
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    /// What a replacement carries over: the permission bits (POSIX) or the
    /// file attributes (Windows), and the owner and group (POSIX).
    std::uint32_t attributes = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

/// Why a name could not be opened for writing, where the writer answers
/// it with a rule rather than with the system's text.
enum class OpenFailure {
    None,
    Missing,            ///< nothing there, or a link to nothing
    Directory,          ///< a folder
    FifoWithoutReader,  ///< a FIFO no program has open for reading
    Socket,             ///< a socket, which a name cannot open
    Other,              ///< see the error code
};

struct OpenedForWriting final {
    NativeFile file;
    OpenFailure failure = OpenFailure::None;
    int error = 0;
};

/// Opens what `path` names, links followed, for writing in place: it asks
/// the system whether this user may write it, never waits (a FIFO, a
/// device), never truncates and never makes a terminal the controlling one.
/// The handle stays non-blocking: WriteAll waits for the reader itself.
OpenedForWriting OpenForWriting(const fs::path& path);

/// The descriptor number `path` stands for when it names one of this
/// program's own open descriptors, itself or through the links it leads
/// through (POSIX: /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N,
/// /proc/self/fd/N, or N in a folder that is the process's descriptor
/// folder by another name); -1 for any other name (always on Windows).
/// Opening such a name would open its file anew (at its start, not
/// appending; a socket not at all), so it is written through the
/// descriptor instead. The same file reached by another name is not one.
int NamedDescriptor(const fs::path& path);
/// The error code of a descriptor that is not open for writing.
extern const int kNotOpenForWriting;
/// A handle of our own on open descriptor `number`, sharing its position
/// and flags; closing it leaves the descriptor open.
int DuplicateForWriting(int number, NativeFile& file);
/// A handle of our own on the program's standard output, as above.
int StandardOutput(NativeFile& file);
/// Whether a write failed with `code` because the reader closed the pipe.
bool IsClosedPipe(int code);
/// Whether a handle is a console, which takes text rather than bytes
/// (Windows: written as UTF-16 by UseStandardStreamsAsBytes' writer). Never
/// on POSIX, where a terminal takes the bytes as they are.
bool IsConsole(const NativeFile& file);

/// The status of an open file.
int StatHandle(const NativeFile& file, FileStatus& status);
/// The status of what `path` names itself: a link is not followed.
int StatName(const fs::path& path, FileStatus& status);

/// The name `path` leads to after the links of its last element (folders
/// on the way are the system's to follow). Empty when `path` is a link the
/// system cannot read the target of.
int FinalTarget(const fs::path& path, fs::path& target);

/// The error code of a name that is taken.
extern const int kNameTaken;
/// Creates `path` exclusively for writing: never an existing file, never
/// through a link.
int CreateNew(const fs::path& path, NativeFile& file);

/// The error code of a reader that took nothing for the whole deadline.
extern const int kReaderStopped;
/// Writes all of `bytes`. With `idle`, a reader (a FIFO's, a device's)
/// that takes nothing for that long ends the write with kReaderStopped;
/// without, it waits as long as the reader does (Windows always waits).
int WriteAll(const NativeFile& file, std::string_view bytes,
             std::optional<std::chrono::milliseconds> idle = std::nullopt);
/// Puts what was written on the disk.
int Flush(const NativeFile& file);
/// Gives the new file `old`'s permissions (POSIX: mode, and owner and
/// group where the program may set them: root gives both, another user
/// only a group it belongs to; Windows: the attributes a replacement
/// keeps). Whether the owner and group took is for the caller to check.
int CopyAttributes(const NativeFile& file, const FileStatus& old);
/// The names of a user and a group for messages ("root"), or their numbers.
std::string UserName(std::uint32_t owner);
std::string GroupName(std::uint32_t group);

/// The owner a file this program makes gets (POSIX: the effective user;
/// Windows, which keeps no such number: 0, as StatHandle gives every file).
std::uint32_t OwnerOfNewFiles();

/// Failures a test stands in for the system's when a new file is put in
/// place (0: none); see WriteStep.
struct PlaceFaults final {
    /// The rename that never replaces (POSIX: renameat2 RENAME_NOREPLACE;
    /// EINVAL as a file system that cannot do it, which takes the fallback).
    int noReplace = 0;
    /// POSIX: that rename taken as unsupported, the fallback's hard link
    /// (EPERM as a file system without hard links). Windows has no fallback.
    int hardLink = 0;
};

/// Puts `temporary` in `target`'s place: over the file judged before when
/// `replacing`, otherwise only where nothing is, on every file system (a
/// file that appeared meanwhile fails it with kNameTaken); the change
/// reaches the disk.
int Rename(const fs::path& temporary, const fs::path& target, bool replacing,
           const PlaceFaults& faults = {});
/// Removes a temporary file of ours.
void Remove(const fs::path& path) noexcept;

/// Closes a handle InputFile held (-1: none).
void CloseNativeHandle(std::intptr_t handle) noexcept;

/// Makes one folder for the player alone; an existing one is not an error.
int MakeFolder(const fs::path& folder);

}  // namespace mervick::platform
