/*
 * Turns built decks into deck list text and writes them to one file, to standard output, or to a
 * series of numbered files in a folder. Text is made in full before the writer is called, and a
 * line that cannot be expressed raises a FormatError that gains the destination's name on its way
 * out. A series goes through three stages in order: all bytes, then a judgement of all paths, then
 * the writes. JudgeSeveralDeckPaths produces the list of replaceable files that SaveSeveralDecks
 * later takes as its permission to replace.
 */
#include <algorithm>
#include <filesystem>
#include <functional>

#include <mervick/deck/deck_save.h>
#include <mervick/files/file_writer.h>
#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>
#include <mervick/selection/deck_list.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>
#include <mervick/text/text_to_integer.h>

namespace mervick {
namespace {

// Doubles as the index of the first character past the count field, which CountOverflows tests
// first.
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
    // The field itself must also read as a number, with a sign allowed only in its first column.
    // "100000Alpha" overflows: five digits, then a 0 at index 5. "    17th" does not: its leading
    // space ends the check, so a name that starts with a digit is not taken for more count.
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

// Checks one form and writes another: FormatDeckLine's text serves only the overflow test and its
// message, while the file gets count, tab, name and CRLF. An entry of 3 Alpha becomes "3", a tab,
// "Alpha" and the line end.
std::string DeckFileLine(const CardEntry& entry) {
    // A lone CR or LF is enough to refuse, since the rest of the name would start a line of its
    // own in the file.
    if (HoldsLineBreak(entry.name)) {
        throw FormatError("the name " + Quoted(entry.name) +
                          " holds a line break, which a deck list line cannot hold");
    }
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

// Keeps the deck's order and ends every line, the last included, with CRLF. An empty deck gives no
// bytes at all.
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
        // Rethrown as the same type, so callers still catch FormatError; exceptions of other types
        // pass through unchanged.
        throw FormatError("Cannot save " + std::string(where) + ": " + error.what());
    }
}

}  // namespace

std::filesystem::path SaveDeckFile(const std::filesystem::path& path, const BuiltDeck& deck,
                                   std::optional<std::chrono::milliseconds> readerDeadline) {
    const std::filesystem::path target = SavedPath(path);
    ReplaceFile(target, BytesToSave(deck, QuotedPath(target)),
                WriteOptions{.readerDeadline = readerDeadline});
    // The path as SavedPath settled it, so the caller can name the file that was written.
    return target;
}

// File numbers start at 1 while indices start at 0, so paths[i] belongs to deck i + 1. A count of
// zero or less gives an empty list.
std::vector<std::filesystem::path> SeveralDeckPaths(const std::filesystem::path& folder,
                                                    std::int32_t decks) {
    std::vector<std::filesystem::path> paths;
    for (std::int32_t deck = 1; deck <= decks; ++deck) {
        paths.push_back(folder / SeveralDeckFileName(deck));
    }
    return paths;
}

namespace {

/// Every path judged by the writer's rules before anything is written, so
/// that what can be refused is refused before any deck is saved; whether
/// each holds a file to replace. `mayReplace`: whether a file at that path
/// may be replaced at all.
std::vector<bool> JudgeAll(const std::vector<std::filesystem::path>& paths,
                           const std::function<bool(const std::filesystem::path&)>& mayReplace) {
    // Stays parallel to the paths: entry i answers for paths[i], which the callers index by.
    std::vector<bool> there;
    for (const std::filesystem::path& path : paths) {
        there.push_back(JudgeTarget(
            path, mayReplace(path) ? ExistingFile::OwnRegularFile : ExistingFile::Refuse));
    }
    return there;
}

}  // namespace

std::vector<std::filesystem::path> JudgeSeveralDeckPaths(const std::filesystem::path& folder,
                                                         std::int32_t decks, bool replace) {
    const auto paths = SeveralDeckPaths(folder, decks);
    const std::vector<bool> there = JudgeAll(paths, [replace](const auto&) { return replace; });
    std::vector<std::filesystem::path> replaceable;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (there[i]) {
            replaceable.push_back(paths[i]);
        }
    }
    return replaceable;
}

namespace {

/// "deck-1.txt", "deck-1.txt and deck-2.txt", "deck-1.txt, deck-3.txt and
/// deck-4.txt".
std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The test for the first name comes before the one for the last, because a single name is
        // both and must get no separator.
        list += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    return list;
}

/// What a save that stopped at deck `stopped` (1-based) left: the decks
/// before it are saved, some of them over files that were there.
std::string SavedBefore(const std::vector<std::filesystem::path>& paths, std::size_t stopped,
                        const std::vector<bool>& replaced) {
    const auto name = [&](std::size_t i) { return PathForMessage(paths[i].filename()); };
    // Needs `stopped` to be at least 2, or `stopped - 2` would wrap around. At 5, the saved files
    // are indices 0 to 3, so the text runs from name(0) to name(3): "deck-1.txt to deck-4.txt
    // are".
    std::string text = stopped == 2   ? name(0) + " is"
                       : stopped == 3 ? name(0) + " and " + name(1) + " are"
                                      : name(0) + " to " + name(stopped - 2) + " are";
    text += " saved, this deck and those after it are not";
    std::vector<std::string> over;
    // Ends before the stopped deck, as `replaced` also has entries for files that were not
    // written.
    for (std::size_t i = 0; i + 1 < stopped; ++i) {
        if (replaced[i]) {
            over.push_back(name(i));
        }
    }
    if (!over.empty()) {
        text += "; " + NameList(over) +
                (over.size() == 1 ? " replaced the file" : " replaced the files") + " that " +
                (over.size() == 1 ? "was" : "were") + " there";
    }
    return text;
}

}  // namespace

std::vector<std::filesystem::path> SaveSeveralDecks(
    const std::filesystem::path& folder, const std::vector<BuiltDeck>& decks,
    const std::vector<std::filesystem::path>& replaceable, const std::optional<WriteFault>& fault,
    std::int32_t faultAt) {
    const auto paths = SeveralDeckPaths(folder, static_cast<std::int32_t>(decks.size()));
    std::vector<std::string> bytes;
    for (std::size_t i = 0; i < decks.size(); ++i) {
        bytes.push_back(BytesToSave(decks[i], QuotedPath(paths[i])));
    }
    // Judges again at save time. Paths are compared by their spelling, so the caller's list has to
    // be built from the same folder path.
    const std::vector<bool> replaced = JudgeAll(paths, [&replaceable](const auto& path) {
        return std::ranges::find(replaceable, path) != replaceable.end();
    });
    for (std::size_t i = 0; i < decks.size(); ++i) {
        // A path that held no file when judged is written with Refuse even if `replaceable` lists
        // it, so a file that turns up in between is not covered by the permission.
        WriteOptions options{.existing =
                                 replaced[i] ? ExistingFile::OwnRegularFile : ExistingFile::Refuse};
        // `faultAt` counts decks from 1, so 0 gives the fault to no deck.
        if (static_cast<std::int32_t>(i + 1) == faultAt) {
            options.fault = fault;
        }
        try {
            ReplaceFile(paths[i], bytes[i], options);
        } catch (const IoError& error) {
            // Nothing has been saved yet, so the writer's own error already tells the whole story.
            if (i == 0) {
                throw;
            }
            // Decks written earlier stay on disk, so the message has to say which ones they are.
            throw IoError(std::string(error.what()) + " (" + SavedBefore(paths, i + 1, replaced) +
                          ")");
        }
    }
    return paths;
}

std::vector<std::filesystem::path> SaveSeveralDecks(const std::filesystem::path& folder,
                                                    const std::vector<BuiltDeck>& decks,
                                                    bool replace) {
    // The list as third argument selects the overload above, so this is not a recursion.
    return SaveSeveralDecks(
        folder, decks,
        JudgeSeveralDeckPaths(folder, static_cast<std::int32_t>(decks.size()), replace));
}

void SaveDeckToStandardOutput(const BuiltDeck& deck) {
    // The phrase completes the message prefix: "Cannot save to standard output: ...".
    WriteStandardOutput(BytesToSave(deck, "to standard output"));
}

}  // namespace mervick
