#pragma once
// The one writer of the program: deck lists, the settings file and card
// data files are all written through ReplaceFile, so they follow the same
// rules and none can damage something the user did not choose.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace mervick {

/// The steps of a replacement at which a test can make the system fail.
enum class WriteStep {
    Create,   ///< creating the temporary file
    Write,    ///< writing the bytes (fails after half of them are written)
    Flush,    ///< flushing them to the disk
    Replace,  ///< putting the temporary in the target's place
    /// Putting a new file where nothing is, by the system's rename that never
    /// replaces (POSIX: EINVAL stands for a file system that cannot, which
    /// takes the fallback of a hard link).
    PlaceNew,
    /// POSIX: that rename taken as unsupported and the fallback's hard link
    /// failing (EPERM: a file system without hard links). Not on Windows.
    HardLink,
};

/// A failure to stand in for the system's: at `step`, the system error
/// `code` (an errno value on POSIX, a GetLastError() value on Windows), as
/// a full disk or a failing rename.
struct WriteFault final {
    WriteStep step;
    int code;
};

/// What a save may find at its path and still write.
enum class ExistingFile {
    /// Whatever the rules of ReplaceFile below allow.
    ByTheRules,
    /// Nothing: a file is only ever made new, put in place only where nothing
    /// is at that moment ("it already exists" otherwise, an IoError of kind
    /// ProblemKind::AlreadyExists).
    Refuse,
    /// Nothing, or a regular file that is no link, has one name, belongs
    /// to the user (root too keeps its hands off another user's file) and
    /// that the user may write; a FIFO, a device, a link or an open
    /// descriptor's name is refused.
    OwnRegularFile,
};

/// How a save is made beyond its target and bytes.
struct WriteOptions final {
    /// How long a FIFO's or device's reader may take nothing before the save
    /// gives up on it ("the program reading it stopped reading"); none: the
    /// save waits as long as the reader does, as a Unix tool writing into a
    /// pipe does. Windows always waits.
    std::optional<std::chrono::milliseconds> readerDeadline = std::nullopt;
    /// A failure to stand in for the system's, for tests.
    std::optional<WriteFault> fault = std::nullopt;
    /// What may be there already (a build of several decks into a folder
    /// writes only its own new files).
    ExistingFile existing = ExistingFile::ByTheRules;
    /// For tests: called when the bytes are written and flushed, just before
    /// they are put in place, to change what is there meanwhile.
    std::function<void()> beforePlacing = nullptr;
};

/// Writes `bytes` as the file `path` names. What is written depends on
/// what is there:
///
/// - One of the program's own open descriptors, by a name of the system's
///   spelled as one (POSIX: /dev/stdout, /dev/stderr, /dev/stdin,
///   /dev/fd/N, /proc/self/fd/N; or a link leading to such a name, or N
///   in a folder that is a link to /dev/fd):
///   written through that descriptor at its position, whatever it is open
///   on. A file the shell opened (`>> log.txt`, `> log.txt`) keeps what it
///   held and what was printed before; a pipe, a terminal or a socket gets
///   the bytes as printed output does. Opened by name it would be a file
///   replaced, or rewritten from its start. A descriptor not open for
///   writing is refused.
/// - Nothing: a new file, made as "replaced" below, with the permission
///   bits a plain create gives (0666 less the umask).
/// - A symbolic link: it is followed to its final target, which is written
///   by these same rules; the link stays a link, pointing where it did
///   (a dangling link gets its target created; on Windows, which gives no
///   plain way to read where it points, it is refused: "the link's target
///   does not exist").
/// - A regular file the user may write and owns: replaced whole. The bytes go to a
///   temporary file with a short name of its own (created exclusively,
///   never through a link) in the target's folder, are flushed, and the
///   temporary is renamed over the target, so any legal file name can be
///   saved and a failure at any step leaves the old file whole and no
///   temporary behind. The new file keeps the old one's permission bits
///   and, when the program runs as root, its owner and group (on Windows:
///   its attributes, access list and streams).
/// - A regular file the user may write but does not own, or whose group the
///   user cannot give a new file: refused, untouched. The replacement
///   would belong to the user ("it belongs to root; replacing it would make
///   it yours, so save it under another name"). Root may give a file to
///   anyone and is not refused.
/// - A regular file the user may not write: refused with the system's text
///   ("Permission denied"), even when the folder is writable; untouched.
/// - A regular file with more than one hard link: refused. Replacing it
///   would split it from its other names; writing it in place could leave
///   every name holding a cut file after a crash, and programs that map
///   the card data file would see it change under them.
/// - A character device (a terminal, /dev/null): written in place, so its
///   own errors reach the caller ("No space left on device").
/// - A FIFO: opened without waiting and written in place when a program
///   reads it; with no reader, refused ("no program is reading it"). A
///   reader that takes nothing for the options' deadline fails the save.
/// - A socket: refused ("it is a socket, not a file").
/// - Anything else (a directory, a block device): refused.
/// - On Windows, a name the system keeps for a device in every folder
///   ("nul.txt", "Con", "com1.deck"; device_names.h): refused before
///   anything is opened.
///
/// Throws IoError "Cannot save '<path>': <reason>" on every failure.
void ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

/// ReplaceFile with a failure put in at one step, for tests of what a
/// failing disk leaves behind.
void ReplaceFile(const std::filesystem::path& path, std::string_view bytes,
                 const std::optional<WriteFault>& fault);

void ReplaceFile(const std::filesystem::path& path, std::string_view bytes,
                 const WriteOptions& options);

/// What ReplaceFile under `existing` (Refuse or OwnRegularFile) makes of
/// what `path` names now, judged without writing anything: false when
/// nothing is there, true for a file it replaces. Whatever it refuses
/// throws the IoError it throws: something there at all (Refuse); a link, a
/// FIFO, a device or a folder, a file of several hard links, another
/// user's file, or one the user may not write (the system's "Permission
/// denied"; on Windows a read-only file too) under OwnRegularFile. A save
/// of several files judges them all before it writes the first.
bool JudgeTarget(const std::filesystem::path& path, ExistingFile existing);

/// Writes `bytes` to the program's standard output in place, as the rules
/// above write an open descriptor (`--out -`). Throws OutputError, as a
/// failed write to std::cout does (command_line.h).
void WriteStandardOutput(std::string_view bytes, const WriteOptions& options = {});

}  // namespace mervick
