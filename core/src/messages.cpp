/*
 * Builds message text that stays on one line whatever bytes a path holds: Quoted puts single
 * quotes around what EscapeControlBytes returns, and InvalidDeckFileMessage sets that into its
 * sentence.
 */
#include <mervick/messages.h>

namespace mervick {

std::string InvalidDeckFileMessage(std::string_view path) {
    return "File " + Quoted(path) + " is not a valid deck file.";
}

std::string EscapeControlBytes(std::string_view bytes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // A negative char would fail the 0x20 test below; as unsigned, bytes from 0x80 up pass
        // unchanged, so UTF-8 text survives.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        out += '\\';
        switch (byte) {
            case 0x00:
                out += '0';
                break;
            case '\t':
                out += 't';
                break;
            case '\n':
                out += 'n';
                break;
            case '\r':
                out += 'r';
                break;
            default:
                out += 'x';
                // High half first: 0x1B gives digits 1 and B, so \x1B.
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
                break;
        }
    }
    return out;
}

std::string Quoted(std::string_view text) {
    return "'" + EscapeControlBytes(text) + "'";
}

}  // namespace mervick
