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

#ifdef _WIN32
/// The UTF-16 name for WTF-8 `bytes` (other bytes taken as Latin-1).
std::wstring WideFromBytes(std::string_view bytes);
/// The WTF-8 bytes of a UTF-16 name.
std::string BytesFromWide(std::wstring_view wide);
#endif

}  // namespace mervick
