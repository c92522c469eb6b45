/*
 * Turns built decks into deck list text and saves it to one file, a numbered set of files or
 * standard output. Each save first builds its bytes in memory through BytesToSave, which adds the
 * destination to a format refusal, and only then hands them to the file writer. A deck that cannot
 * be put into text thus leaves its target untouched. A set of decks is also checked against what
 * stands in the folder before its first write.
 */
#include <filesystem>
#include <system_error>

#include <mervick/deck_list.h>
#include <mervick/deck_save.h>
#include <mervick/errors.h>
#include <mervick/file_writer.h>
#include <mervick/messages.h>
#include <mervick/system_error.h>
#include <mervick/text_to_integer.h>

namespace mervick {
namespace {

constexpr std::size_t kCountWidth = 5;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Whether the count runs past its five-character field ("100000Alpha"), so
/// that the line reads as another count and name.
bool CountOverflows(std::string_view deckLine) {
    if (deckLine.size() <= kCountWidth || !IsDigit(deckLine[kCountWidth])) {
        return false;
    }
    // A space among the first five characters ends the match, so "    41st" passes. A sign may
    // stand only first: "-100000Alpha" is caught, as its sixth character is still a digit.
    for (std::size_t i = 0; i < kCountWidth; ++i) {
        const char c = deckLine[i];
        if (!IsDigit(c) && !(i == 0 && (c == '-' || c == '+'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool HoldsLineBreak(std::string_view name) noexcept {
    return name.find_first_of("\r\n") != std::string_view::npos;
}

std::string DeckFileLine(const CardEntry& entry) {
    if (HoldsLineBreak(entry.name)) {
        throw FormatError("the name " + Quoted(entry.name) +
                          " holds a line break, which a deck list line cannot hold");
    }
    // This text serves only the width check and its message; the line returned has a tab after the
    // count instead.
    const std::string shown = FormatDeckLine(entry.count, entry.name);
    if (CountOverflows(shown)) {
        throw FormatError("the count of " + Quoted(shown) +
                          " does not fit a deck list's five-character count field");
    }
    std::string line = IntegerToText(entry.count);
    line += '\t';
    line += entry.name;
    line += "\r\n";
    return line;
}

std::string DeckFileBytes(const BuiltDeck& deck) {
    std::string bytes;
    for (const CardEntry& entry : deck) {
        bytes += DeckFileLine(entry);
    }
    return bytes;
}

namespace {

/// The file's bytes, a refusal naming where they were to go.
std::string BytesToSave(const BuiltDeck& deck, std::string_view where) {
    try {
        return DeckFileBytes(deck);
    } catch (const FormatError& error) {
        throw FormatError("Cannot save " + std::string(where) + ": " + error.what());
    }
}

}  // namespace

void SaveDeckFile(const std::filesystem::path& path, const BuiltDeck& deck,
                  std::optional<std::chrono::milliseconds> readerDeadline) {
    ReplaceFile(path, BytesToSave(deck, QuotedPath(path)),
                WriteOptions{.readerDeadline = readerDeadline});
}

std::vector<std::filesystem::path> SeveralDeckPaths(const std::filesystem::path& folder,
                                                    std::int32_t decks) {
    // Numbers start at 1, so paths[i] belongs to deck i + 1; a count of zero or less gives an
    // empty list.
    std::vector<std::filesystem::path> paths;
    for (std::int32_t deck = 1; deck <= decks; ++deck) {
        paths.push_back(folder / SeveralDeckFileName(deck));
    }
    return paths;
}

std::vector<std::filesystem::path> ExistingSeveralDeckPaths(const std::filesystem::path& folder,
                                                            std::int32_t decks) {
    std::vector<std::filesystem::path> existing;
    for (const std::filesystem::path& path : SeveralDeckPaths(folder, decks)) {
        std::error_code error;
        // Links are not followed, so a link to nothing still counts as existing. So does a path
        // whose status cannot be read, since only not_found leaves it out.
        if (std::filesystem::symlink_status(path, error).type() !=
            std::filesystem::file_type::not_found) {
            existing.push_back(path);
        }
    }
    return existing;
}

std::vector<std::filesystem::path> SaveSeveralDecks(const std::filesystem::path& folder,
                                                    const std::vector<BuiltDeck>& decks,
                                                    bool replace) {
    const auto paths = SeveralDeckPaths(folder, static_cast<std::int32_t>(decks.size()));
    // Every deck is formatted before the folder is examined, so one bad name in the last deck
    // stops the whole set.
    std::vector<std::string> bytes;
    for (std::size_t i = 0; i < decks.size(); ++i) {
        bytes.push_back(BytesToSave(decks[i], QuotedPath(paths[i])));
    }
    // Judged all before the first is written, so that what the player can
    // see is refused before any deck is saved.
    for (const std::filesystem::path& path :
         ExistingSeveralDeckPaths(folder, static_cast<std::int32_t>(decks.size()))) {
        std::error_code error;
        if (!replace) {
            throw FileError("Cannot save", path, "it already exists");
        }
        if (std::filesystem::symlink_status(path, error).type() !=
            std::filesystem::file_type::regular) {
            throw FileError("Cannot save", path,
                            "it is there and is not a plain file (a link, a FIFO, a device or "
                            "a folder), so it is left alone");
        }
    }
    // ReplaceFile judges each target again by this rule, since a file may appear or change after
    // the check above.
    const WriteOptions options{.existing =
                                   replace ? ExistingFile::OwnRegularFile : ExistingFile::Refuse};
    // Nothing is rolled back: if the third write throws, the first two decks stay saved.
    for (std::size_t i = 0; i < decks.size(); ++i) {
        ReplaceFile(paths[i], bytes[i], options);
    }
    return paths;
}

void SaveDeckToStandardOutput(const BuiltDeck& deck) {
    // The destination starts with "to" so that a refusal reads "Cannot save to standard output: ".
    WriteStandardOutput(BytesToSave(deck, "to standard output"));
}

}  // namespace mervick
