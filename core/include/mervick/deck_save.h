#pragma once
// Turning built DeckLines back into a deck list file.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mervick {

/// One file line from a DeckLine: its first five characters trimmed of
/// spaces and control bytes, a TAB, the rest unchanged, CR LF. Throws
/// FormatError for a count that runs on past the five characters (a count of
/// 100000 or more), which the file could only hold cut; a five-digit count
/// before a name that starts with a digit reads the same and is refused too.
std::string DeckFileLine(const std::string& deckLine);

/// The whole file's bytes.
std::string DeckFileBytes(const std::vector<std::string>& deckLines);

/// Writes the deck list safely: into a temporary file in the target's
/// folder, flushed, then renamed over the target. On any failure the old
/// file is untouched, no temporary remains, and IoError carries the
/// system's error text.
void SaveDeckFile(const std::filesystem::path& path, const std::vector<std::string>& deckLines);

namespace detail {

/// Writes all of `bytes` to the open descriptor; returns 0 or an errno value.
using WriteAll = std::function<int(int fd, std::string_view bytes)>;

/// The plain write loop SaveDeckFile uses.
int WriteAllToFd(int fd, std::string_view bytes);

/// SaveDeckFile with the byte writer passed in, so a failing disk can be
/// stood in for by a writer that fails.
void SaveFileSafely(const std::filesystem::path& path, std::string_view bytes,
                    const WriteAll& writeAll);

}  // namespace detail
}  // namespace mervick
