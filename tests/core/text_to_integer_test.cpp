/*
 * Pins down which texts convert to a 32-bit integer and what a refusal looks like. Two tables
 * drive the same three functions, so the throwing call, the optional-returning call and the range
 * query must agree on each text. Further tests check the exception's message and the text it
 * carries, and feed the incremental parser directly, byte by byte.
 */
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <string>

#include <mervick/text/errors.h>
#include <mervick/text/text_to_integer.h>

namespace mervick {
namespace {

struct Accepted {
    std::string text;
    std::int32_t value;
};

// Hexadecimal digits are taken as a 32-bit pattern: `$80000000` gives the minimum and `0xFFFFFFFF`
// gives -1, while decimal 2147483648 is refused in the next test. `$10` is 1 * 16 + 0 = 16.
TEST(TextToInteger, AcceptsEveryAllowedForm) {
    const Accepted cases[] = {
        {"0", 0},
        {"7", 7},
        {"  007", 7},
        {"+5", 5},
        {"-2", -2},
        {"-0", 0},
        {"0000000000000000000012", 12},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$10", 16},
        {"0x10", 16},
        {"0X10", 16},
        {"x1f", 31},
        {"XfF", 255},
        {" $0", 0},
        {"$7FFFFFFF", std::numeric_limits<std::int32_t>::max()},
        {"$80000000", std::numeric_limits<std::int32_t>::min()},
        {"0xFFFFFFFF", -1},
        {"$00000000ffffffff", -1},  // leading zeros are not significant digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: '" + c.text + "'");
        EXPECT_EQ(TextToInteger(c.text), c.value);
        // An empty optional compares unequal to a value, so a refusal fails here too.
        EXPECT_EQ(TryTextToInteger(c.text), c.value);
        EXPECT_FALSE(IsBeyondIntegerRange(c.text));
    }
}

TEST(TextToInteger, RejectsEverythingElse) {
    // Held as std::string, not as C strings, so the last case keeps its NUL byte. The byte order
    // mark stands apart from the "1" because a hexadecimal escape would otherwise swallow that
    // digit.
    const std::string cases[] = {
        "",
        " ",
        "+",
        "-",
        "$",
        "x",
        "0x",
        "12abc",
        "3 ",
        "\t3",
        "3\t",
        "3\r\n",
        "\r\n2",
        "1.5",
        "2147483648",
        "-2147483649",
        "99999999999999999999999",
        "$100000000",  // nine significant hexadecimal digits
        "0x1234567890ABCDEF0",
        "$100000000g",
        "2147483648x",
        "-$10",
        "+0x10",
        "-0x10",
        "00x10",
        "0$10",
        "0x-1",
        "$g",
        "\xEF\xBB\xBF"
        "1",
        std::string("1\0", 2),
    };
    // Refused only for its size: a number a message may call out of range.
    const std::set<std::string> beyondRange = {"2147483648", "-2147483649",
                                               "99999999999999999999999", "$100000000",
                                               "0x1234567890ABCDEF0"};
    for (const auto& text : cases) {
        SCOPED_TRACE("text: '" + text + "'");
        EXPECT_EQ(TryTextToInteger(text), std::nullopt);
        EXPECT_THROW(TextToInteger(text), ConversionError);
        // Text that is both too large and malformed, such as `2147483648x`, must not count as
        // beyond range.
        EXPECT_EQ(IsBeyondIntegerRange(text), beyondRange.contains(text));
    }
}

TEST(TextToInteger, FailureMessageQuotesTheText) {
    try {
        TextToInteger("12abc");
        FAIL() << "no exception";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "'12abc' is not a valid integer value");
        EXPECT_EQ(error.text(), "12abc");
    }
}

// The limit is 64 bytes: 100 nines are shown as 64 nines and "...".
TEST(TextToInteger, LongTextIsCutInTheMessage) {
    const std::string text(100, '9');
    try {
        TextToInteger(text);
        FAIL() << "no exception";
    } catch (const ConversionError& error) {
        const std::string shown = std::string(64, '9') + "...";
        EXPECT_EQ(error.text(), shown);
        EXPECT_EQ(std::string(error.what()), "'" + shown + "' is not a valid integer value");
    }
    // Exactly 64 bytes are shown whole.
    EXPECT_THROW(
        {
            try {
                TextToInteger(std::string(64, 'z'));
            } catch (const ConversionError& error) {
                EXPECT_EQ(error.text(), std::string(64, 'z'));
                // Rethrown because EXPECT_THROW must still see the exception after its text was
                // checked.
                throw;
            }
        },
        ConversionError);
}

TEST(IntegerParser, JudgesAStreamWithoutKeepingIt) {
    detail::IntegerParser parser;
    parser.Feed(' ');
    for (int i = 0; i < 1'000'000; ++i) {
        parser.Feed('0');
    }
    parser.Feed('4');
    parser.Feed('2');
    EXPECT_EQ(parser.Finish(), 42);
    // The space and 63 zeros fill the 64 bytes shown; the rest becomes "...".
    EXPECT_EQ(parser.Shown(), " " + std::string(63, '0') + "...");

    // Finish does not end the parse: a later byte can still turn 42 into a refusal.
    parser.Feed('!');
    EXPECT_EQ(parser.Finish(), std::nullopt);
}

}  // namespace
}  // namespace mervick
