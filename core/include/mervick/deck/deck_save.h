#pragma once
// Writing a built deck as a deck list file.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/deck/deck_build.h>
#include <mervick/files/file_writer.h>
#include <mervick/selection/selection.h>

namespace mervick {

/// Whether `name` holds a CR or LF, which would end its deck list line and
/// begin another: a typed headquarters name could smuggle in a line of its
/// own ("Zz\r\n9999\tKiln Forge Works"). A loaded name never holds one.
bool HoldsLineBreak(std::string_view name) noexcept;

/// One file line: the count, a TAB, the name unchanged, CR LF. The result
/// list gives a count five characters: FormatError refuses an entry whose
/// line there reads as another count, one of 100000 or more (-10000 or
/// less), or a five-digit count before a name that starts with a digit
/// ("123457Up"), so that a saved deck is always the one the list shows; and
/// a name that HoldsLineBreak.
std::string DeckFileLine(const CardEntry& entry);

/// The whole file's bytes.
std::string DeckFileBytes(const BuiltDeck& deck);

/// Writes the deck list through ReplaceFile (file_writer.h): only a file
/// the user may write and owns is replaced, a link is followed to its
/// target, a device, FIFO or open descriptor of the program is written in
/// place, and on any failure the old file is untouched. With a
/// `readerDeadline`, a FIFO's or device's reader that takes nothing for
/// that long fails the save. Throws IoError carrying the system's error
/// text or the writer's reason, and FormatError naming the file for a line
/// DeckFileLine refuses (nothing is written then). Every message names the
/// file as SavedPath(`path`) gives it (native_path.h), and so does the
/// result, for the message that tells where the deck went.
std::filesystem::path SaveDeckFile(
    const std::filesystem::path& path, const BuiltDeck& deck,
    std::optional<std::chrono::milliseconds> readerDeadline = std::nullopt);

/// The paths a build of `decks` decks saves to in `folder`:
/// folder/SeveralDeckFileName(1) ... in deck order.
std::vector<std::filesystem::path> SeveralDeckPaths(const std::filesystem::path& folder,
                                                    std::int32_t decks);

/// Every path of SeveralDeckPaths(folder, decks) judged by JudgeTarget
/// (file_writer.h) before anything is written: with `replace`, under
/// ExistingFile::OwnRegularFile, otherwise under Refuse. Returns the paths
/// where a file stands that a save with leave to replace them would
/// replace, for a window that asks first; throws the IoError of the first
/// path refused ("Cannot save '…/deck-2.txt': it already exists").
std::vector<std::filesystem::path> JudgeSeveralDeckPaths(const std::filesystem::path& folder,
                                                         std::int32_t decks, bool replace);

/// Saves each deck as SeveralDeckPaths(folder, decks.size()) through
/// ReplaceFile, replacing only the files `replaceable` names (as
/// JudgeSeveralDeckPaths gave them and the player agreed): every other path
/// is written only where nothing is, so a file that appeared since is left
/// alone. Every path is judged again before the first deck is written;
/// what is refused then writes nothing. A failure that still comes midway
/// (a full disk) names the decks saved before it, and which of them
/// replaced a file. `fault` stands in for the system's failure at the save
/// of deck `faultAt` (1-based), for tests. The folder must exist. Throws
/// IoError, and FormatError as SaveDeckFile does (before anything is
/// written). Returns the paths written.
std::vector<std::filesystem::path> SaveSeveralDecks(
    const std::filesystem::path& folder, const std::vector<BuiltDeck>& decks,
    const std::vector<std::filesystem::path>& replaceable,
    const std::optional<WriteFault>& fault = std::nullopt, std::int32_t faultAt = 0);

/// JudgeSeveralDeckPaths, then SaveSeveralDecks replacing what it found:
/// without `replace` nothing may be at any of the paths, with it only
/// regular files of the user's own that the user may write are replaced (a
/// FIFO, a device, a link or another user's file never is).
std::vector<std::filesystem::path> SaveSeveralDecks(const std::filesystem::path& folder,
                                                    const std::vector<BuiltDeck>& decks,
                                                    bool replace);

/// The same bytes written to the program's standard output in place
/// (`mervick-cli build --out -`), waiting for its reader as long as it takes.
void SaveDeckToStandardOutput(const BuiltDeck& deck);

}  // namespace mervick
