#pragma once
// The program's one error style. A failure is an exception of one of a few
// kinds below, carrying the finished message, precise enough to fix the
// cause (which file, which line, which text); command handlers catch them,
// show their own fixed message and offer this text as the detail. A check
// that may refuse, and whose caller goes on either way, answers a Problem
// instead: nothing when it passes, otherwise the finished sentence.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace mervick {

/// Which refusal a Problem or an IoError is, for the few callers that act
/// on which it is; a caller never tells them apart by their text.
enum class ProblemKind : std::uint8_t {
    Other,          ///< any refusal or failure no caller tells apart
    AlreadyExists,  ///< a save that only makes new files found one there
    Missing,        ///< nothing is there (no card data file)
};

/// The answer of a check that may refuse: empty when it passes, otherwise
/// the finished sentence ("it is a folder, not a card data file") and its
/// kind. `if (const Problem problem = Check(...))` reads it.
class Problem final {
public:
    Problem() = default;
    explicit Problem(std::string text, ProblemKind kind = ProblemKind::Other)
        : m_text(std::move(text)), m_kind(kind) {}

    /// Whether the check refused.
    explicit operator bool() const noexcept { return !m_text.empty(); }
    const std::string& text() const noexcept { return m_text; }
    ProblemKind kind() const noexcept { return m_kind; }

private:
    std::string m_text;
    ProblemKind m_kind = ProblemKind::Other;
};

/// Base of every failure the core raises.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A file could not be opened, read or written.
/// Example: "Read error in '/opt/mervick/CardStat.Dat': record 3 is incomplete".
/// kind() is ProblemKind::AlreadyExists for a save refused because a file
/// is there (which `--force` lifts), Other for every other failure.
class IoError final : public Error {
public:
    explicit IoError(const std::string& message, ProblemKind kind = ProblemKind::Other)
        : Error(message), m_kind(kind) {}
    ProblemKind kind() const noexcept { return m_kind; }

private:
    ProblemKind m_kind;
};

/// Standard output took not all it was given. what() is "cannot write to
/// standard output: <the system's text>"; readerGone() when the reader closed
/// its end of the pipe (`| head -1`), which wants no more and needs no
/// message.
class OutputError final : public Error {
public:
    OutputError(const std::string& message, bool readerGone)
        : Error(message), m_readerGone(readerGone) {}
    bool readerGone() const noexcept { return m_readerGone; }

private:
    bool m_readerGone;
};

/// A text is not a whole number. what() is the program's own conversion
/// message, the text's control bytes escaped: "'12abc' is not a valid integer
/// value"; with a context it leads: "card 'Drone', field Hp: '?' is not ...".
class ConversionError final : public Error {
public:
    explicit ConversionError(const std::string& text);
    ConversionError(const std::string& text, const std::string& context);
    /// The offending text, as bytes (shortened when it was very long).
    const std::string& text() const noexcept { return m_text; }

private:
    std::string m_text;
};

/// A deck could not be built from the current selection, settings and limits.
/// Example: "no asset left to draw: the limit asks for 3, 2 pass the filters".
/// A build of several decks that runs dry also says, in a sentence for the
/// player, which deck ran out of which type: summary() "Deck 4 of 6 ran out
/// of base cards." (empty for any other failure).
class BuildError final : public Error {
public:
    using Error::Error;
    BuildError(const std::string& cause, std::string summary)
        : Error(cause), m_summary(std::move(summary)) {}
    const std::string& summary() const noexcept { return m_summary; }

private:
    std::string m_summary;
};

/// A deck list file could not be loaded. message() is the player's message,
/// naming the file ("File '/home/ann/deck.txt' is not a valid deck file."),
/// what() the cause shown under it as the detail ("line 3: '1x' is not a
/// valid integer value"); path() is the file as both spell it.
class DeckFileError final : public Error {
public:
    DeckFileError(std::string path, const std::string& cause);
    const std::string& path() const noexcept { return m_path; }
    const std::string& message() const noexcept { return m_message; }

private:
    std::string m_path;
    std::string m_message;
};

/// A value the deck list format cannot hold, found before anything is written.
/// Example: "the count of '100000Drone' does not fit a deck list's
/// five-character count field".
class FormatError final : public Error {
public:
    using Error::Error;
};

}  // namespace mervick
