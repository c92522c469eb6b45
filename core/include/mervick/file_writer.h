#pragma once
// The one writer of the program: deck lists, the settings file and card
// data files are all written through ReplaceFile, so they follow the same
// rules and none can damage something the user did not choose.

#include <filesystem>
#include <optional>
#include <string_view>

namespace mervick {

/// The steps of a replacement at which a test can make the system fail.
enum class WriteStep {
    Create,   ///< creating the temporary file
    Write,    ///< writing the bytes (fails after half of them are written)
    Flush,    ///< flushing them to the disk
    Replace,  ///< putting the temporary in the target's place
};

/// A failure to stand in for the system's: at `step`, the system error
/// `code` (an errno value on POSIX, a GetLastError() value on Windows), as
/// a full disk or a failing rename.
struct WriteFault final {
    WriteStep step;
    int code;
};

/// Writes `bytes` as the file `path` names. What is written depends on
/// what is there:
///
/// - Nothing: a new file, made as "replaced" below, with the permission
///   bits a plain create gives (0666 less the umask).
/// - A symbolic link: it is followed to its final target, which is written
///   by these same rules; the link stays a link, pointing where it did
///   (a dangling link gets its target created; on Windows, which gives no
///   plain way to read where it points, it is refused: "the link's target
///   does not exist").
/// - A regular file the user may write: replaced whole. The bytes go to a
///   temporary file with a short name of its own (created exclusively,
///   never through a link) in the target's folder, are flushed, and the
///   temporary is renamed over the target, so any legal file name can be
///   saved and a failure at any step leaves the old file whole and no
///   temporary behind. The new file keeps the old one's permission bits
///   and, when the program runs as root, its owner and group (on Windows:
///   its attributes, access list and streams).
/// - A regular file the user may not write: refused with the system's text
///   ("Permission denied"), even when the folder is writable; untouched.
/// - A regular file with more than one hard link: refused. Replacing it
///   would split it from its other names; writing it in place could leave
///   every name holding a cut file after a crash, and programs that map
///   the card data file would see it change under them.
/// - A character device (a terminal, /dev/stdout, /dev/null): written in
///   place, so its own errors reach the caller ("No space left on device").
/// - A FIFO: opened without waiting and written in place when a program
///   reads it; with no reader, refused ("no program is reading it").
/// - Anything else (a directory, a socket, a block device): refused.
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

}  // namespace mervick
