/*
 * Builds the IoError for a failed file operation from what was tried, the path and the reason.
 * SystemError gets the reason from an error code and hands it to FileError, which puts the path in
 * through QuotedPath. The path is rewritten on the way by PathForMessage, which decodes its bytes
 * as UTF-8 and leaves a text of single bytes with escapes for the rest. The errors are returned,
 * not thrown, so a caller has to write the throw itself.
 */
#include <cstdint>
#include <cstdio>

#include <mervick/messages.h>
#include <mervick/native_path.h>
#include <mervick/system_error.h>

namespace mervick {
namespace {

void AppendEscaped(std::string& out, const char* format, unsigned value) {
    char buffer[16];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    out.append(buffer, static_cast<std::size_t>(length));
}

/// The length of the UTF-8 sequence at `at` and its code point, or 0 when
/// the bytes there are no well-formed sequence.
std::size_t DecodeUtf8(std::string_view bytes, std::size_t at, std::uint32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // The smallest code point that needs this length. It refuses overlong forms: E0 80 AF decodes
    // to 0x2F, which is below 0x800.
    std::uint32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07u, minimum = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop, which reads up to `length` bytes from `at`. A sequence cut off by
    // the end of the path is not well formed.
    if (at + length > bytes.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        // Each further byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

}  // namespace

std::string PathForMessage(const std::filesystem::path& path) {
    const std::string bytes = PathBytes(path);
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        // Doubled so that a backslash in a name cannot be taken for the start of an escape. Where
        // it is the separator it stays single, and paths look as usual.
        if (byte == '\\' && std::filesystem::path::preferred_separator != '\\') {
            shown += "\\\\";
            ++at;
            continue;
        }
        if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
            ++at;
            continue;
        }
        if (byte < 0x80) {
            // Control bytes look as in every other message.
            shown += EscapeControlBytes(std::string_view(&bytes[at], 1));
            ++at;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(bytes, at, codePoint);
        // Only one byte is given up, so a good sequence right after a bad byte is still decoded.
        if (length == 0) {
            AppendEscaped(shown, "\\x%02X", byte);
            ++at;
        } else if (codePoint >= 0xA0 && codePoint <= 0xFF) {
            // One Latin-1 byte, not UTF-8: the path's C3 A9 becomes E9.
            shown += static_cast<char>(codePoint);
            at += length;
        } else {
            AppendEscaped(shown, "\\u{%x}", codePoint);
            at += length;
        }
    }
    return shown;
}

std::string QuotedPath(const std::filesystem::path& path) {
    return "'" + PathForMessage(path) + "'";
}

IoError SystemError(std::string_view what, const std::filesystem::path& path, int code) {
    return FileError(what, path, SystemErrorText(code));
}

IoError FileError(std::string_view what, const std::filesystem::path& path,
                  std::string_view reason) {
    std::string message(what);
    message += ' ';
    message += QuotedPath(path);
    message += ": ";
    message += reason;
    return IoError(message);
}

}  // namespace mervick
