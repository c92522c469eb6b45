#pragma once
// The program's one error style: every failure is an exception of one of a
// few kinds, each carrying a message precise enough to fix the cause (which
// file, which line, which text). Command handlers catch them, show their own
// fixed message and offer this text as the detail.

#include <stdexcept>
#include <string>
#include <utility>

namespace mervick {

/// Base of every failure the core raises.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A file could not be opened, read or written.
/// Example: "Read error in '/opt/mervick/CardStat.Dat': record 3 is incomplete".
class IoError final : public Error {
public:
    using Error::Error;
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
