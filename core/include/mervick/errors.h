#pragma once
// The program's one error style: every failure is an exception of one of a
// few kinds, each carrying a message precise enough to fix the cause (which
// file, which line, which text). Command handlers catch them, show their own
// fixed message and offer this text as the detail.

#include <stdexcept>
#include <string>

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
/// message: "'12abc' is not a valid integer value".
class ConversionError final : public Error {
public:
    explicit ConversionError(const std::string& text);
    /// The offending text, as bytes (shortened when it was very long).
    const std::string& text() const noexcept { return m_text; }

private:
    std::string m_text;
};

/// A deck could not be built from the current selection, settings and limits.
/// Example: "no asset left to draw: the limit asks for 3, 2 pass the filters".
class BuildError final : public Error {
public:
    using Error::Error;
};

}  // namespace mervick
