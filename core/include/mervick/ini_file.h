#pragma once
// The settings file: a Windows-style INI file of "[section]" headers and
// "key=value" lines. Only single keys are read and written; a write keeps
// every other line of the file byte for byte, with the file's own line ends.

#include <filesystem>
#include <string>
#include <string_view>

namespace mervick {

inline constexpr std::string_view kSettingsFileName = "KESTRIN.INI";
inline constexpr std::string_view kDirectoriesSection = "DIRECTORIES";
inline constexpr std::string_view kDeckDirectoryKey = "Deck Directory";

/// The value of `key` in `section` (both matched without regard to ASCII
/// case), trimmed of surrounding blanks and of one pair of enclosing double
/// quotes. A missing or unreadable file, section or key gives `fallback`,
/// and so does anything but a regular file (opened without waiting).
/// Values are bytes: a folder named in any encoding is kept as it is.
std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view fallback);

/// Sets `key` in `section` to `value`, creating the file, the section or the
/// key as needed. The file is written by ReplaceFile (file_writer.h), so a
/// failed write leaves the old file whole. Throws IoError when
/// the file cannot be read or written, or when a name or the value holds a
/// line break (it would add lines of its own to the file).
void WriteIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value);

}  // namespace mervick
