// System error texts on Windows: GetLastError() codes, worded by the system.

#include <string>
#include <windows.h>

#include <mervick/files/system_error.h>
#include <mervick/text/terminal_text.h>

namespace mervick {
namespace {

/// Message text is single-byte; characters beyond Latin-1 travel in it as
/// wide text, as PathForMessage writes them, so a system worded in Greek
/// or Chinese reads as itself.
std::string MessageTextFromWide(std::wstring_view wide) {
    std::string text;
    for (std::size_t at = 0; at < wide.size(); ++at) {
        char32_t unit = static_cast<char16_t>(wide[at]);
        if (unit < 0x20) {
            text += ' ';
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < wide.size()) {
            const char32_t low = static_cast<char16_t>(wide[at + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++at;
            }
        }
        AppendToMessage(text, unit);
    }
    return text;
}

std::wstring FormatSystemMessage(DWORD code, DWORD language) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message;
    if (length != 0 && buffer != nullptr) {
        message.assign(buffer, length);
    }
    ::LocalFree(buffer);
    return message;
}

}  // namespace

std::string SystemErrorText(int code) {
    const auto error = static_cast<DWORD>(code);
    // English first, like the rest of the program's messages; the user's
    // language when the system has no English text.
    std::wstring message = FormatSystemMessage(error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (message.empty()) {
        message = FormatSystemMessage(error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT));
    }
    // "The system cannot find the file specified.\r\n": the program's
    // messages end without a full stop after the system's part.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    if (message.empty()) {
        return "Windows error " + std::to_string(error);
    }
    return MessageTextFromWide(message);
}

int LastSystemError() noexcept {
    return static_cast<int>(::GetLastError());
}

}  // namespace mervick
