/*
 * Builds messages that can hold characters beyond Latin-1 and turns them into UTF-8 for a
 * terminal. A message is a string of Latin-1 bytes in which wider characters stand as UTF-8
 * between a begin and an end mark. AppendToMessage writes these runs, and WideTextRun checks them
 * again when MessageToUtf8 or EscapeMessageControlBytes reads the message. ForTerminal and
 * ForTerminalLines know no runs and take their input byte by byte, so they suit plain Latin-1
 * text.
 */
#include <cstdio>

#include <mervick/text/messages.h>
#include <mervick/text/terminal_text.h>
#include <mervick/text/utf8.h>

namespace mervick {
namespace {

/// The C1 controls, which are characters of their own in Latin-1.
bool IsC1Control(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0;
}

/// One single byte of a message or a name as a terminal may show it.
void AppendShown(std::string& out, unsigned char byte) {
    constexpr char kHex[] = "0123456789ABCDEF";
    if (byte < 0x20 || byte == 0x7F) {
        const char c = static_cast<char>(byte);
        // The length is given, so a zero byte is seen as well and becomes \0.
        out += EscapeControlBytes(std::string_view(&c, 1));
    } else if (IsC1Control(byte)) {
        // Written in the same style as the core escapes the C0 controls.
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    } else {
        AppendUtf8(out, char32_t{byte});
    }
}

/// The length of the wide text run that begins at `at` (marks included),
/// or 0 when there is none there or it holds anything not safe to show.
std::size_t WideTextRun(std::string_view message, std::size_t at) {
    // Reads the byte at `at`, which must lie inside the message.
    if (message[at] != kWideTextBegin) {
        return 0;
    }
    const std::size_t end = message.find(kWideTextEnd, at + 1);
    // A begin mark without an end, or with nothing before the end, opens no run; the callers then
    // treat it as a single byte.
    if (end == std::string_view::npos || end == at + 1) {
        return 0;
    }
    const std::string_view run = message.substr(at + 1, end - at - 1);
    for (std::size_t i = 0; i < run.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(run, i, codePoint);
        // Characters up to U+00FF have a single byte form in a message and do not belong in a run.
        // One bad character refuses the whole run, so a line feed or a reordering character
        // between marks is not passed through.
        if (length == 0 || codePoint <= 0xFF || !IsSafeToShow(codePoint)) {
            return 0;
        }
        i += length;
    }
    // Counts both marks: a run holding the three bytes of U+20AC has length 5.
    return end - at + 1;
}

}  // namespace

bool IsSafeToShow(char32_t character) {
    const auto c = static_cast<std::uint32_t>(character);
    struct Range {
        std::uint32_t first;
        std::uint32_t last;
    };
    // Controls, and the format characters that reorder the text around
    // them (U+202E shows "txt.exe" as "exe.txt"), hide text, or break a
    // line where the message has none.
    static constexpr Range kUnsafe[] = {
        {0x0000, 0x001F},   {0x007F, 0x009F},   {0x0600, 0x0605},   {0x061C, 0x061C},
        {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x180E, 0x180E},   {0x200B, 0x200B},
        {0x200E, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0xD800, 0xDFFF},
        {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0xFFFE, 0xFFFF},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE007F},
    };
    if (c > 0x10FFFF) {
        return false;
    }
    // Both ends of a range belong to it.
    for (const Range& range : kUnsafe) {
        if (c >= range.first && c <= range.last) {
            return false;
        }
    }
    return true;
}

void AppendToMessage(std::string& message, char32_t character) {
    const auto c = static_cast<std::uint32_t>(character);
    if (!IsSafeToShow(character)) {
        if (c < 0x80) {
            const char byte = static_cast<char>(c);
            message += EscapeControlBytes(std::string_view(&byte, 1));
        } else {
            char escaped[16];
            const int length = std::snprintf(escaped, sizeof escaped, "\\u{%x}", c);
            message.append(escaped, static_cast<std::size_t>(length));
        }
    } else if (c <= 0xFF) {
        message += static_cast<char>(c);
    } else {
        // A wide character right after another joins its run: the end mark is taken off and set
        // again behind the new character. Two in a row thus share one pair of marks.
        if (!message.empty() && message.back() == kWideTextEnd) {
            message.pop_back();
        } else {
            message += kWideTextBegin;
        }
        AppendUtf8(message, character);
        message += kWideTextEnd;
    }
}

std::string MessageToUtf8(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (std::size_t at = 0; at < message.size();) {
        if (const std::size_t run = WideTextRun(message, at); run != 0) {
            // Skips the begin mark and leaves out both marks from the count. The text between them
            // is UTF-8 already and must not be encoded again.
            out.append(message.substr(at + 1, run - 2));
            at += run;
        } else if (message[at] == '\n') {
            // A line feed stays a line break here, while EscapeMessageControlBytes writes it as
            // \n.
            out += '\n';
            ++at;
        } else {
            AppendShown(out, static_cast<unsigned char>(message[at]));
            ++at;
        }
    }
    return out;
}

std::string EscapeMessageControlBytes(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (std::size_t at = 0; at < message.size();) {
        const std::size_t run = WideTextRun(message, at);
        const std::size_t length = run != 0 ? run : 1;
        // The two branches meet as a string_view. The escaped string it may point to lives until
        // the end of this statement, so the append must stay in it.
        out += run != 0 ? message.substr(at, length) : EscapeControlBytes(message.substr(at, 1));
        at += length;
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        AppendUtf8(out, char32_t{static_cast<unsigned char>(c)});
    }
    return out;
}

std::string ForTerminal(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // A byte of UTF-8 input would be encoded a second time here: C3 A9 would come out as two
        // characters.
        AppendShown(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::string ForTerminalLines(std::string_view text) {
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // ForTerminal would escape a line feed, so it gets the text between them. After the last
        // one the count is cut down to the rest, and a text ending in a line feed adds an empty
        // last piece.
        out += ForTerminal(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return out;
        }
        out += '\n';
        start = end + 1;
    }
}

}  // namespace mervick
