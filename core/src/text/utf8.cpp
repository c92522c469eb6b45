/*
 * Encodes code points as UTF-8 and narrows UTF-8 text to one byte per character for card text. The
 * narrowing walks its input from the front: ASCII bytes pass straight through, and any other byte
 * is handed to the sequence decoder, which returns the length to advance by, or 0 when the bytes
 * are malformed. Malformed bytes and characters above U+00FF both end the conversion with a
 * FormatError that names the offender. Nothing is kept between calls.
 */
#include <cstdio>

#include <mervick/text/errors.h>
#include <mervick/text/utf8.h>

namespace mervick {

// The value is not checked, so callers pass a valid code point up to U+10FFFF. U+00E9 becomes 0xC0
// | 3 and 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(std::string& out, char32_t character) {
    const auto c = static_cast<std::uint32_t>(character);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Needs at < bytes.size(), since the lead byte is read before any length check. An ASCII lead also
// returns 0, so callers handle ASCII first. codePoint may be overwritten on failure and means
// something only with a nonzero result.
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at, std::uint32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    // C0 and C1 could only start overlong forms, so two-byte leads begin at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07u, minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 gives
    // 0x110000 and fails the upper bound.
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

std::string Latin1FromUtf8(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            bytes += static_cast<char>(byte);
            ++at;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(text, at, codePoint);
        char shown[32];
        if (length == 0) {
            std::snprintf(shown, sizeof shown, "a byte 0x%02X", static_cast<unsigned>(byte));
            throw FormatError(std::string("holds ") + shown +
                              " that begins no character, which no card's text can hold");
        }
        if (codePoint > 0xFF) {
            std::snprintf(shown, sizeof shown, "U+%04X", static_cast<unsigned>(codePoint));
            throw FormatError(std::string("holds ") + shown +
                              ", a character beyond Latin-1, which no card's text can hold");
        }
        bytes += static_cast<char>(codePoint);
        at += length;
    }
    return bytes;
}

}  // namespace mervick
