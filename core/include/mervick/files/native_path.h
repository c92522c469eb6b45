#pragma once
// How the program's byte names meet the system's. The program keeps every
// name as bytes (card names, deck lines, paths in messages and settings).
//
// - POSIX: a path is its bytes; nothing is converted.
// - Windows: the system's names are UTF-16 and may hold unpaired surrogates.
//   Their bytes are WTF-8: UTF-8, with an unpaired surrogate written as the
//   three bytes UTF-8 would give its code point. Every Windows name has
//   exactly one such spelling and comes back from it unchanged, so a name
//   read from the system (the program's folder, an argument, a dialog's
//   choice, the settings file) always reaches the same file. Bytes that are
//   not WTF-8 can only come from outside (a file written elsewhere); each
//   such byte stands for the character of the same number (Latin-1), which
//   is how the program shows single-byte text anyway.

#include <filesystem>
#include <string>
#include <string_view>

namespace mervick {

/// The path that `bytes` name.
std::filesystem::path PathFromBytes(std::string_view bytes);

/// The bytes of `path`; PathFromBytes(PathBytes(p)) == p.
std::string PathBytes(const std::filesystem::path& path);

/// The full name the system opens for `path`, so that a message or the
/// settings file names the file that was really used. POSIX: the current
/// folder before a relative name. Windows: what GetFullPathNameW gives,
/// backslashes throughout: "C:x" against drive C's own current folder, "\x"
/// against the current drive's root, "." and ".." resolved; a network name
/// ("\\server\share\x") keeps its server and share, and an extended name
/// ("\\?\C:\x", "\\?\UNC\server\share\x") stays exactly as given, since
/// the system takes it so. (std::filesystem::absolute of this runtime makes
/// both a name on the current drive.) `path` itself when there is no current
/// folder to resolve it against; the open then reports what is wrong.
std::filesystem::path FullPath(const std::filesystem::path& path);

/// FullPath(`path`) without "." or ".." parts: the name a folder is kept
/// under. Throws IoError "Cannot tell the full name of '<path>': <system
/// text>" for an empty name and, for a relative one, without a current
/// folder (POSIX only; Windows keeps `path` as FullPath does).
std::filesystem::path NormalFullPath(const std::filesystem::path& path);

/// FullPath(`path`) as a message and the settings file name the file the
/// player gave. They differ only where Windows reserves the last part for a
/// device (device_names.h): the full name of "con.txt" is the console's,
/// "\\.\CON", so the folder's full path is followed by the last part as
/// given, which names the file the player meant and is refused.
std::filesystem::path ShownFullPath(const std::filesystem::path& path);

/// The name a read of `path` opens. POSIX: `path` as given, which the
/// system resolves against the current folder however deep that lies (its
/// full name may be longer than an open accepts). Windows:
/// ShownFullPath(`path`), for the reasons SavedPath gives.
std::filesystem::path OpenedPath(const std::filesystem::path& path);

/// The name a save of `path` writes and names in its messages. POSIX:
/// `path` as given, the very name the system opens. Windows:
/// ShownFullPath(`path`), since the system opens another name than the one
/// typed for one relative to a drive's own folder ("C:deck.txt") or one
/// ending in dots or spaces ("deck.txt." is deck.txt).
std::filesystem::path SavedPath(const std::filesystem::path& path);

#ifdef _WIN32
/// The UTF-16 name for WTF-8 `bytes` (other bytes taken as Latin-1).
std::wstring WideFromBytes(std::string_view bytes);
/// The WTF-8 bytes of a UTF-16 name.
std::string BytesFromWide(std::wstring_view wide);
#endif

}  // namespace mervick
