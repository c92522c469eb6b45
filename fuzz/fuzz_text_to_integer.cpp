// TextToInteger, its exception-free twin and the byte-fed parser must agree
// with each other and with a plain reading of the number rule written out
// independently here.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <mervick/text/errors.h>
#include <mervick/text/text_to_integer.h>

namespace {

// Puts the same bytes through several readings of the number rule and aborts when two of them
// disagree. Reference gives the expected result, empty for text that is not a number. The entry
// point compares it with TryTextToInteger, with a parser fed byte by byte, and then with the
// throwing TextToInteger, whose error text must equal what the parser shows.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> Reference(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string_view rest = text.substr(i);
    if (rest.empty())
        return std::nullopt;

    std::string_view hex;
    bool isHex = false;
    // A sign is not taken before a prefix: "-$10" matches neither hex form, goes on to the decimal
    // part and fails at its $.
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        hex = rest.substr(2);
        isHex = true;
    } else if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
        hex = rest.substr(1);
        isHex = true;
    }
    if (isHex) {
        if (hex.empty())
            return std::nullopt;
        std::uint64_t value = 0;
        int significant = 0;
        for (char c : hex) {
            const int digit = HexValue(c);
            if (digit < 0)
                return std::nullopt;
            // Leading zeros are free: "$00000001F" counts two significant digits and gives 31. A
            // ninth significant digit is refused, so value fits in 32 bits.
            if (significant > 0 || digit != 0)
                ++significant;
            if (significant > 8)
                return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(digit);
        }
        // The 32 bits are kept as they are, so "$FFFFFFFF" gives -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (rest[0] == '+' || rest[0] == '-') {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (char c : rest) {
        if (!IsDigit(c))
            return std::nullopt;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so a long input cannot wrap magnitude. 2147483648 passes here
        // because it is valid after a minus; the check below the loop refuses it without one.
        if (magnitude > 2147483648u)
            return std::nullopt;
    }
    if (!negative && magnitude > 2147483647u)
        return std::nullopt;
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::optional<std::int32_t> expected = Reference(text);
    const std::optional<std::int32_t> tried = mervick::TryTextToInteger(text);
    if (tried != expected)
        std::abort();

    mervick::detail::IntegerParser parser;
    for (char byte : text)
        parser.Feed(byte);
    if (parser.Finish() != expected)
        std::abort();
    const std::string shown = parser.Shown();
    if (shown.size() > mervick::detail::IntegerParser::kKeptBytes + 3)
        std::abort();
    if (size <= mervick::detail::IntegerParser::kKeptBytes && shown != text)
        std::abort();

    try {
        // An exception of a type other than ConversionError is not caught here and ends the run as
        // a failure too.
        const std::int32_t value = mervick::TextToInteger(text);
        if (!expected || value != *expected)
            std::abort();
        if (mervick::TextToInteger(mervick::IntegerToText(value)) != value)
            std::abort();
    } catch (const mervick::ConversionError& error) {
        if (expected)
            std::abort();
        if (error.text() != shown)
            std::abort();
    }
    return 0;
}
