#pragma once
// Writing a built deck as a deck list file.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <mervick/deck_build.h>
#include <mervick/selection.h>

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

/// The same bytes written to the program's standard output in place
/// (`mervick-cli build --out -`), waiting for its reader as long as it takes.
void SaveDeckToStandardOutput(const BuiltDeck& deck);

}  // namespace mervick
