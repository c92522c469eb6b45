#pragma once
// The settings file: a Windows-style INI file of "[section]" headers and
// "key=value" lines. Only single keys are read and written; a write keeps
// every other line of the file byte for byte, with the file's own line ends.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mervick {

inline constexpr std::string_view kDirectoriesSection = "DIRECTORIES";
inline constexpr std::string_view kDeckDirectoryKey = "Deck Directory";

/// The largest settings file read or rewritten. The program's own is a few
/// hundred bytes; a file far larger is none of its writing, and reading it
/// whole would take memory of its size (and rewriting it, its disk space).
inline constexpr std::uint64_t kMaxSettingsBytes = std::uint64_t{64} << 10;

/// The value of `key` in `section` (both matched without regard to ASCII
/// case), trimmed of surrounding blanks and of one pair of enclosing double
/// quotes. A missing or unreadable file, section or key gives `fallback`,
/// and so does anything but a regular file (opened without waiting).
/// Values are bytes: a folder named in any encoding is kept as it is.
/// Throws IoError when the file is larger than kMaxSettingsBytes (or grows
/// past it while it is read) or a read fails once it is open.
std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view fallback);

/// Sets `key` in `section` to `value`, creating the file, the section or the
/// key as needed. The file is written by ReplaceFile (file_writer.h), so a
/// failed write leaves the old file whole. Throws IoError when
/// the file cannot be read or written, is larger than kMaxSettingsBytes
/// (then it is left as it is), or when a name or the value holds a line
/// break (it would add lines of its own to the file).
void WriteIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value);

/// The values of `keys` in `section`, each as ReadIniString reads it and ""
/// for a missing one, from one read of the file. Throws as ReadIniString.
std::vector<std::string> ReadIniStrings(const std::filesystem::path& file, std::string_view section,
                                        std::span<const std::string> keys);

/// One key of a write of several: its new value, or none to take every
/// line of the key out of the section.
struct IniChange final {
    std::string key;
    std::optional<std::string> value;
};

/// Makes every change of `changes` in `section` as WriteIniString makes
/// one, in one write of the file, so a failure leaves none of them made.
/// Throws as WriteIniString.
void WriteIniStrings(const std::filesystem::path& file, std::string_view section,
                     std::span<const IniChange> changes);

/// How `value` is written so that ReadIniString gives it back as it is:
/// in double quotes when it starts or ends with a blank or a double quote,
/// which the reader would otherwise take off.
std::string IniValue(std::string_view value);

}  // namespace mervick
