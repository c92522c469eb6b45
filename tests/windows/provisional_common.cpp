// Stand-ins for the platform layer's shared part (messages, the stream
// over an InputFile) until it lands from the file-safety work; only the
// Windows platform test links this.

#include <cstdio>

#include <mervick/file_io.h>
#include <mervick/native_path.h>
#include <mervick/system_error.h>

namespace mervick {

// The path's bytes are read as UTF-8 and come out one byte per shown character: printable ASCII as
// it is, U+00A0 to U+00FF as the single byte of that value, anything else escaped.
std::string PathForMessage(const std::filesystem::path& path) {
    const std::string bytes = PathBytes(path);
    std::string shown;
    char escaped[16];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x20 && b < 0x7F) {
            shown += static_cast<char>(b);
            continue;
        }
        // Zero marks a byte that can't start a sequence, control characters and 0x7F included, so
        // a newline becomes \x0a and can't break the message's line.
        std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        char32_t c = length == 4 ? b & 0x07 : length == 3 ? b & 0x0F : b & 0x1F;
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Only this one byte is consumed; decoding starts afresh at the next.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", b);
            shown += escaped;
        } else if (c >= 0xA0 && c < 0x100) {
            shown += static_cast<char>(c);
            i += length - 1;
        } else {
            std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
            shown += escaped;
            i += length - 1;
        }
    }
    return shown;
}

IoError SystemError(std::string_view what, const std::filesystem::path& path, int code) {
    return IoError(std::string(what) + " '" + PathForMessage(path) + "': " + SystemErrorText(code));
}

IoError FileError(std::string_view what, const std::filesystem::path& path,
                  std::string_view reason) {
    return IoError(std::string(what) + " '" + PathForMessage(path) + "': " + std::string(reason));
}

}  // namespace mervick
