/*
 * Turns Latin-1 bytes into UTF-8, with a variant that masks control bytes as '?' and another that
 * does so line by line, keeping line feeds.
 */
#include "display.h"

namespace mervick::cli {
namespace {

void AppendUtf8(std::string& out, unsigned char byte) {
    if (byte < 0x80) {
        out += static_cast<char>(byte);
    } else {
        // Two bytes reach 0xFF: 0xE9 gives 0xC3 0xA9.
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
}

bool IsControl(unsigned char byte) {
    // 0x7F is DEL; 0x80 to 0x9F are the C1 controls, which some terminals obey.
    return byte < 0x20 || (byte >= 0x7F && byte < 0xA0);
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
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsControl(byte)) {
            out += '?';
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
        // On the last piece end is npos, and substr clamps the oversized length to what remains.
        out += ForTerminal(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return out;
        }
        out += '\n';
        start = end + 1;
    }
}

}  // namespace mervick::cli
