#include <mervick/text/errors.h>
#include <mervick/text/text_to_integer.h>

namespace mervick {
namespace detail {
namespace {

int HexValue(char byte) noexcept {
    if (byte >= '0' && byte <= '9') {
        return byte - '0';
    }
    if (byte >= 'a' && byte <= 'f') {
        return byte - 'a' + 10;
    }
    if (byte >= 'A' && byte <= 'F') {
        return byte - 'A' + 10;
    }
    return -1;
}

bool IsDigit(char byte) noexcept {
    return byte >= '0' && byte <= '9';
}

// The largest magnitude a decimal number may reach while digits keep coming:
// 2147483648 for the negative side. Anything above can never come back into
// range, so the magnitude is capped there and the parser stays in 64 bits.
constexpr std::uint64_t kDecimalCap = 2147483648u;

}  // namespace

void IntegerParser::Feed(char byte) noexcept {
    if (m_kept.size() < kKeptBytes) {
        try {
            m_kept.push_back(byte);
        } catch (...) {
            // The kept text only decorates the message; losing a byte of it
            // must not change the verdict.
        }
    } else {
        m_cut = true;
    }

    switch (m_state) {
        case State::Spaces:
            if (byte == ' ') {
                return;
            }
            if (byte == '+' || byte == '-') {
                m_negative = byte == '-';
                m_state = State::Sign;
            } else if (byte == '0') {
                m_state = State::Zero;
            } else if (IsDigit(byte)) {
                m_magnitude = static_cast<std::uint64_t>(byte - '0');
                m_state = State::Decimal;
            } else if (byte == '$' || byte == 'x' || byte == 'X') {
                m_state = State::HexPrefix;
            } else {
                m_state = State::Bad;
            }
            return;
        case State::Sign:
        case State::Decimal:
        case State::Zero:
            if (IsDigit(byte)) {
                m_magnitude = m_magnitude * 10 + static_cast<std::uint64_t>(byte - '0');
                if (m_magnitude > kDecimalCap) {
                    m_magnitude = kDecimalCap + 1;
                }
                m_state = State::Decimal;
            } else if (m_state == State::Zero && (byte == 'x' || byte == 'X')) {
                m_state = State::HexPrefix;
            } else {
                m_state = State::Bad;
            }
            return;
        case State::HexPrefix:
        case State::Hex: {
            const int digit = HexValue(byte);
            if (digit < 0) {
                m_state = State::Bad;
                return;
            }
            m_state = State::Hex;
            if (m_hexDigits == 0 && digit == 0) {
                return;  // leading zeros are not significant
            }
            // A ninth significant digit can never come back into range;
            // the digits are still read, so that a letter after them is told
            // from a number that is merely too large.
            if (m_hexDigits < 9) {
                ++m_hexDigits;
                m_magnitude = (m_magnitude << 4) | static_cast<std::uint64_t>(digit);
            }
            return;
        }
        case State::Bad:
            return;
    }
}

std::optional<std::int32_t> IntegerParser::Finish() const noexcept {
    switch (m_state) {
        case State::Zero:
            return 0;
        case State::Decimal: {
            const std::uint64_t limit = m_negative ? kDecimalCap : kDecimalCap - 1;
            if (m_magnitude > limit) {
                return std::nullopt;
            }
            const auto magnitude = static_cast<std::int64_t>(m_magnitude);
            return static_cast<std::int32_t>(m_negative ? -magnitude : magnitude);
        }
        case State::Hex:
            if (m_hexDigits > 8) {
                return std::nullopt;
            }
            // Eight hex digits are the 32 bits as they stand; the upper half
            // of the range reads as the negative numbers with those bits.
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_magnitude));
        case State::Spaces:
        case State::Sign:
        case State::HexPrefix:
        case State::Bad:
            return std::nullopt;
    }
    return std::nullopt;
}

bool IntegerParser::BeyondRange() const noexcept {
    if (m_state == State::Hex) {
        return m_hexDigits > 8;
    }
    return m_state == State::Decimal && !Finish();
}

std::string IntegerParser::Shown() const {
    return m_cut ? m_kept + "..." : m_kept;
}

}  // namespace detail

std::optional<std::int32_t> TryTextToInteger(std::string_view text) noexcept {
    detail::IntegerParser parser;
    for (const char byte : text) {
        parser.Feed(byte);
    }
    return parser.Finish();
}

bool IsBeyondIntegerRange(std::string_view text) noexcept {
    detail::IntegerParser parser;
    for (const char byte : text) {
        parser.Feed(byte);
    }
    return parser.BeyondRange();
}

std::int32_t TextToInteger(std::string_view text) {
    detail::IntegerParser parser;
    for (const char byte : text) {
        parser.Feed(byte);
    }
    if (const auto value = parser.Finish()) {
        return *value;
    }
    throw ConversionError(parser.Shown());
}

std::string IntegerToText(std::int32_t value) {
    return std::to_string(value);
}

}  // namespace mervick
