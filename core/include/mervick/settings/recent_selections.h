#pragma once
// File > Recent Selections: the deck lists loaded last, newest first, as
// they are kept in a section of the settings file of their own.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mervick {

inline constexpr std::string_view kRecentSelectionsSection = "RECENT SELECTIONS";
/// How many selections the list keeps.
inline constexpr std::size_t kRecentSelectionCount = 8;

/// Whether `a` and `b` name one deck list as the program names a loaded
/// file: their full names without "." or ".." parts (NormalFullPath,
/// native_path.h) are the same bytes.
bool SameSelection(std::string_view a, std::string_view b);

/// `list` with `entry` first, no other entry naming the same file (the
/// newer name replaces the older) and at most kRecentSelectionCount long.
std::vector<std::string> WithSelectionFirst(std::vector<std::string> list, std::string entry);

/// `list` without the entries that name `entry`'s file.
std::vector<std::string> WithoutSelection(std::vector<std::string> list, std::string_view entry);

/// Whether `entry` may be kept: a name, without a CR or LF (which would end
/// its line in the settings file).
bool StorableSelection(std::string_view entry);

/// The list kept in the settings file `file`: its keys in order, empty and
/// unstorable values and second names of one file left out. Throws as
/// ReadIniString (ini_file.h).
std::vector<std::string> ReadRecentSelections(const std::filesystem::path& file);

/// Keeps `list` (storable entries, at most kRecentSelectionCount) in
/// `file`, in one write through WriteIniStrings: every other line of the
/// file stays as it was. Throws as WriteIniString.
void WriteRecentSelections(const std::filesystem::path& file, const std::vector<std::string>& list);

/// Whether nothing is there any more at `path`: neither a file nor a link,
/// or a link to nothing, or a folder on the way gone. A file that is there
/// but cannot be read is not gone: its load says why.
bool SelectionGone(const std::filesystem::path& path);

}  // namespace mervick
