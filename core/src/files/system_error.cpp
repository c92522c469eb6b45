/*
 * Turns file paths, system error codes and reasons into the exceptions the program throws for
 * failed file work. A path is first made printable, then quoted and joined to what was attempted
 * and why it failed. The functions return the exception object and leave the throw to their
 * caller.
 */
#include <cstdint>
#include <cstdio>

#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>
#include <mervick/text/messages.h>
#include <mervick/text/terminal_text.h>
#include <mervick/text/utf8.h>

#include "platform/file_primitives.h"

namespace mervick {
namespace {

void AppendEscaped(std::string& out, const char* format, unsigned value) {
    char buffer[16];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    out.append(buffer, static_cast<std::size_t>(length));
}

}  // namespace

std::string PathForMessage(const std::filesystem::path& path) {
    const std::string bytes = PathBytes(path);
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        // Where the backslash is an ordinary character of a name it is doubled, so it can't be
        // mistaken for an escape: the byte 0xFF is shown as \xFF, a name spelling those four
        // characters as \\xFF.
        if (byte == '\\' && std::filesystem::path::preferred_separator != '\\') {
            shown += "\\\\";
            ++at;
            continue;
        }
        if (byte < 0x80) {
            AppendToMessage(shown, byte);
            ++at;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(bytes, at, codePoint);
        // A zero length marks a byte that starts no sequence. Stepping over just that byte lets
        // decoding pick up again at the next one.
        if (length == 0) {
            AppendEscaped(shown, "\\x%02X", byte);
            ++at;
        } else {
            AppendToMessage(shown, codePoint);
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

IoError FileError(std::string_view what, const std::filesystem::path& path, const Problem& reason) {
    // The other overload words the message; the exception is then built again from that text so
    // that it also carries the reason's kind.
    return IoError(FileError(what, path, reason.text()).what(), reason.kind());
}

OutputError StandardOutputError(int code) {
    return OutputError(std::string(kStandardOutputFailedMessage) + ": " + SystemErrorText(code),
                       platform::IsClosedPipe(code));
}

}  // namespace mervick
