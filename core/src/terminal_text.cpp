/*
 * Turns Latin-1 text into UTF-8, with control characters made visible for a terminal.
 * ForTerminalLines cuts a text at its line feeds and passes the pieces to ForTerminal, which
 * escapes the controls and encodes the other bytes. Latin1ToUtf8 encodes without escaping.
 */
#include <mervick/messages.h>
#include <mervick/terminal_text.h>

namespace mervick {
namespace {

void AppendUtf8(std::string& out, unsigned char byte) {
    if (byte < 0x80) {
        out += static_cast<char>(byte);
    } else {
        // Two bytes hold any value from 0x80 to 0xFF: E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
}

/// The C1 controls, which are characters of their own in Latin-1.
bool IsC1Control(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0;
}

}  // namespace

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        AppendUtf8(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::string ForTerminal(std::string_view bytes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : EscapeControlBytes(bytes)) {
        const auto byte = static_cast<unsigned char>(c);
        // Tested on the Latin-1 byte, before encoding: a UTF-8 continuation byte can have the same
        // value as a C1 control.
        if (IsC1Control(byte)) {
            // Written in the same style as the core escapes the C0 controls.
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            AppendUtf8(out, byte);
        }
    }
    return out;
}

std::string ForTerminalLines(std::string_view text) {
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // For the last piece `end` is npos, and substr cuts the huge count down to the rest of the
        // text.
        out += ForTerminal(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return out;
        }
        out += '\n';
        start = end + 1;
    }
}

}  // namespace mervick
