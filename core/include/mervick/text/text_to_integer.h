#pragma once
// The one text-to-number conversion of the program: deck list counts, card
// statistics and the window's total all go through it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mervick {

/// Reads a whole signed 32-bit number: leading spaces (not TABs), then either
/// an optional sign and decimal digits, or one of the prefixes "$", "x", "X",
/// "0x", "0X" and at most eight significant hexadecimal digits (80000000 to
/// FFFFFFFF read as the negative numbers with the same bits), then nothing.
///
///   TextToInteger("  007") == 7, TextToInteger("$10") == 16,
///   TextToInteger("12abc") throws ConversionError.
std::int32_t TextToInteger(std::string_view text);

/// The same rule without an exception: std::nullopt where TextToInteger throws.
std::optional<std::int32_t> TryTextToInteger(std::string_view text) noexcept;

/// Whether TryTextToInteger refuses `text` only for its size: a whole number
/// in its spelling beyond the signed 32-bit range, decimal ("99999999999",
/// "-2147483649") or hexadecimal with more than eight significant digits
/// ("$100000000"). A message can then say the number is out of range
/// instead of calling it no number.
bool IsBeyondIntegerRange(std::string_view text) noexcept;

/// Decimal text of a number, as the program writes counts and totals.
std::string IntegerToText(std::int32_t value);

namespace detail {

/// TextToInteger fed one byte at a time, so a count field of any length is
/// judged without being stored; keeps the first bytes for the message.
class IntegerParser final {
public:
    void Feed(char byte) noexcept;
    /// The value of everything fed so far, or std::nullopt.
    std::optional<std::int32_t> Finish() const noexcept;
    /// Whether everything fed so far is a whole number too large for 32 bits.
    bool BeyondRange() const noexcept;
    /// What was fed, cut after kKeptBytes bytes (with "..." added when cut).
    std::string Shown() const;

    static constexpr std::size_t kKeptBytes = 64;

private:
    enum class State : std::uint8_t {
        Spaces,
        Sign,
        Decimal,
        Zero,  // a lone "0", which may still become the "0x" prefix
        HexPrefix,
        Hex,
        Bad,
    };
    State m_state = State::Spaces;
    bool m_negative = false;
    std::uint64_t m_magnitude = 0;
    int m_hexDigits = 0;  // significant hexadecimal digits so far, up to 9
    std::string m_kept;
    bool m_cut = false;
};

}  // namespace detail
}  // namespace mervick
