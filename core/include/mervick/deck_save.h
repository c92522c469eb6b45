#pragma once
// Turning built DeckLines back into a deck list file.

#include <filesystem>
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

/// Writes the deck list through ReplaceFile (file_writer.h): only a file
/// the user may write is replaced, a link is followed to its target, a
/// device or FIFO is written in place, and on any failure the old file is
/// untouched. Throws IoError carrying the system's error text.
void SaveDeckFile(const std::filesystem::path& path, const std::vector<std::string>& deckLines);

}  // namespace mervick
