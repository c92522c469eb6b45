#include <utility>
#include <windows.h>

#include <mervick/files/device_names.h>
#include <mervick/files/native_path.h>
#include <mervick/text/utf8.h>

namespace mervick {
namespace {

void AppendUtf16(std::wstring& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<wchar_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (c >> 10));
        out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    }
}

/// The code point of the WTF-8 sequence at bytes[i], and its length; a
/// length of 0 when no well-formed sequence starts there. Surrogate code
/// points are allowed (that is the difference from UTF-8), except a lead
/// followed by a trail: that pair is written as one four-byte sequence.
std::size_t DecodeOne(std::string_view bytes, std::size_t i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char first = byte(i);
    std::size_t length = 0;
    char32_t min = 0;
    if (first < 0x80) {
        c = first;
        return 1;
    }
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        c = first & 0x1F;
        min = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        c = first & 0x0F;
        min = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        c = first & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < min || c > 0x10FFFF) {
        return 0;
    }
    return length;
}

}  // namespace

std::wstring WideFromBytes(std::string_view bytes) {
    std::wstring wide;
    wide.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        std::size_t length = DecodeOne(bytes, i, c);
        if (length == 0) {
            c = static_cast<unsigned char>(bytes[i]);
            length = 1;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + length < bytes.size()) {
            // A lead surrogate spelled apart from its trail is not WTF-8 (the
            // pair is one four-byte sequence there): its bytes are Latin-1.
            char32_t next = 0;
            if (DecodeOne(bytes, i + length, next) == 3 && next >= 0xDC00 && next <= 0xDFFF) {
                c = static_cast<unsigned char>(bytes[i]);
                length = 1;
            }
        }
        AppendUtf16(wide, c);
        i += length;
    }
    return wide;
}

std::string BytesFromWide(std::wstring_view wide) {
    std::string bytes;
    bytes.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<char16_t>(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
            const char32_t trail = static_cast<char16_t>(wide[i + 1]);
            if (trail >= 0xDC00 && trail <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (trail - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(bytes, c);  // an unpaired surrogate keeps its own three bytes
    }
    return bytes;
}

std::filesystem::path PathFromBytes(std::string_view bytes) {
    return std::filesystem::path(WideFromBytes(bytes));
}

std::string PathBytes(const std::filesystem::path& path) {
    return BytesFromWide(path.native());
}

std::filesystem::path FullPath(const std::filesystem::path& path) {
    const std::wstring& name = path.native();
    // An extended name reaches the file system as it is: Windows resolves
    // no "." or ".." in it and turns no "/" into a separator.
    if (name.empty() || name.starts_with(LR"(\\?\)")) {
        return path;
    }
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return path;
        }
        if (length < full.size()) {
            full.resize(length);
            return std::filesystem::path(std::move(full));
        }
        full.resize(length);  // the size it needs, its terminating zero included
    }
}

std::filesystem::path NormalFullPath(const std::filesystem::path& path) {
    return FullPath(path);
}

std::filesystem::path ShownFullPath(const std::filesystem::path& path) {
    if (ReservedDeviceName(PathBytes(path)).empty()) {
        return FullPath(path);
    }
    // "C:con.txt" has the folder "C:", drive C's current folder.
    const std::filesystem::path folder = path.parent_path();
    return FullPath(folder.empty() ? std::filesystem::path(L".") : folder) / path.filename();
}

std::filesystem::path OpenedPath(const std::filesystem::path& path) {
    return ShownFullPath(path);
}

std::filesystem::path SavedPath(const std::filesystem::path& path) {
    return ShownFullPath(path);
}

}  // namespace mervick
