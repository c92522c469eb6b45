#pragma once
// UTF-8 in the program's bytes: where a well-formed sequence stands, and a
// card's single-byte text taken back from the characters a Windows command
// line carries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mervick {

/// The length of the well-formed UTF-8 sequence of two to four bytes at `at`
/// in `bytes`, with its code point in `codePoint`; 0 when the bytes there
/// begin none (an ASCII byte, a stray continuation byte, an overlong form, a
/// surrogate, or a sequence cut short).
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at, std::uint32_t& codePoint);

/// Appends the UTF-8 bytes of `character` (a surrogate keeps its own three
/// bytes, as WTF-8 writes an unpaired one).
void AppendUtf8(std::string& out, char32_t character);

/// The Latin-1 bytes of UTF-8 text: each character up to U+00FF becomes the
/// byte of its number, so Latin1FromUtf8(Latin1ToUtf8(b)) == b. Throws
/// FormatError naming the first character beyond U+00FF, or the first byte
/// that begins no character (WTF-8's unpaired surrogates among them).
std::string Latin1FromUtf8(std::string_view text);

}  // namespace mervick
