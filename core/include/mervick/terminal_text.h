#pragma once
// Turning the program's single-byte names into text for a UTF-8 terminal or
// a JSON document: what every program of ours prints goes through here.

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

}  // namespace mervick
