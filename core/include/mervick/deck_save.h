#pragma once
// Turning built DeckLines back into a deck list file.

#include <filesystem>
#include <string>
#include <vector>

namespace mervick {

/// One file line from a DeckLine: its first five characters trimmed of
/// spaces and control bytes, a TAB, the rest unchanged, CR LF.
std::string DeckFileLine(const std::string& deckLine);

/// The whole file's bytes.
std::string DeckFileBytes(const std::vector<std::string>& deckLines);

/// Writes the deck list safely: into a temporary file in the target's
/// folder, flushed, then renamed over the target. On any failure the old
/// file is untouched, no temporary remains, and IoError carries the
/// system's error text.
void SaveDeckFile(const std::filesystem::path& path, const std::vector<std::string>& deckLines);

}  // namespace mervick
