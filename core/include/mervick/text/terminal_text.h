#pragma once
// Turning the program's single-byte names and messages into text for a
// UTF-8 terminal, a window or a JSON document: what every program of ours
// shows goes through here.

#include <cstdint>
#include <string>
#include <string_view>

namespace mervick {

/// Every byte read as its Latin-1 character, encoded as UTF-8, so each of
/// the 256 byte values round-trips.
std::string Latin1ToUtf8(std::string_view bytes);

/// Latin1ToUtf8 with every control character escaped as the core's
/// EscapeControlBytes does ("\r", "\x1B"; the C1 controls of Latin-1 as
/// "\x80" to "\x9F"), so a name cannot steer the terminal that shows it.
std::string ForTerminal(std::string_view bytes);

/// ForTerminal for a text of several lines: the line ends are kept.
std::string ForTerminalLines(std::string_view text);

/// Messages are single-byte text, read as Latin-1 like the card names in
/// them. A character beyond Latin-1 (in a folder's name, in the system's
/// own text) travels in a message as its UTF-8 bytes between
/// kWideTextBegin (Shift Out) and kWideTextEnd (Shift In): control bytes
/// that Quoted, PathForMessage and EscapeControlBytes never leave in a
/// message, so no name can forge a run, and MessageToUtf8 shows a run only
/// when every character in it is safe to print.
inline constexpr char kWideTextBegin = '\x0E';
inline constexpr char kWideTextEnd = '\x0F';

/// Whether a character may be shown as itself: not a control character
/// and not a format character that reorders, hides or breaks the text
/// around it (the bidirectional overrides and isolates, zero-width space,
/// line and paragraph separators, the byte order mark, tags).
bool IsSafeToShow(char32_t character);

/// Appends a character of an outside name to a message: Latin-1 as its
/// byte, a character beyond it that is safe to show as wide text (joined
/// to a run just before), anything else as "\u{202e}". Control characters
/// below 0xA0 are the caller's to escape, as it escapes their bytes.
void AppendToMessage(std::string& message, char32_t character);

/// A message as UTF-8 for a terminal or a window: its single bytes as
/// ForTerminal shows them, its wide text as itself, its line ends kept.
std::string MessageToUtf8(std::string_view message);

/// EscapeControlBytes for a message that may hold wide text: its runs
/// stay, every other control byte is escaped.
std::string EscapeMessageControlBytes(std::string_view message);

}  // namespace mervick
