#include <card_writer.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <scratch_dir.h>
#include <sstream>
#include <streambuf>
#include <string>
#include <sys/stat.h>
#include <system_codes.h>
#include <vector>

#include <mervick/cards/global.h>
#include <mervick/files/system_error.h>
#include <mervick/selection/deck_list.h>
#include <mervick/text/errors.h>

namespace mervick {
namespace {

using ::testing::HasSubstr;
using testing::ScratchDir;

/// What a deck list's text reads as: its lines, or the line where it failed.
struct Outcome {
    std::vector<DeckLineText> lines;
    std::int64_t failedLine = 0;  // 0: read to the end
};

Outcome Parse(const std::string& bytes) {
    Outcome outcome;
    std::size_t position = 0;
    try {
        while (position < bytes.size()) {
            ++outcome.failedLine;
            outcome.lines.push_back(ParseDeckLine(bytes, position));
        }
        outcome.failedLine = 0;
    } catch (const ConversionError&) {
    }
    return outcome;
}

void TestText(const std::string& input, const std::vector<DeckLineText>& expected,
              std::int64_t failedLine = 0) {
    SCOPED_TRACE(::testing::PrintToString(input));
    const Outcome outcome = Parse(input);
    EXPECT_EQ(outcome.lines, expected);
    EXPECT_EQ(outcome.failedLine, failedLine);
}

TEST(ParseDeckLine, LineEnds) {
    TestText("", {});
    TestText("3\tAlpha\r\n1\tBeta\r\n", {{3, "Alpha"}, {1, "Beta"}});
    // A name also ends at a lone LF or a lone CR; only an LF after a CR goes with it.
    TestText("3\tAlpha\n1\tBeta\n", {{3, "Alpha"}, {1, "Beta"}});
    TestText("3\tAlpha\r1\tBeta\r", {{3, "Alpha"}, {1, "Beta"}});
    TestText("3\tAlpha\r\n\n1\tBeta", {{3, "Alpha"}}, 2);
    TestText("2\tGamma", {{2, "Gamma"}});
    TestText("2\tGamma\r", {{2, "Gamma"}});
    TestText("2\tAlpha\r\n2\tAlpha\r\n", {{2, "Alpha"}, {2, "Alpha"}});
}

TEST(ParseDeckLine, CountField) {
    TestText(" 3\tAlpha", {{3, "Alpha"}});
    TestText("0\tAlpha\r\n-2\tBeta\r\n+5\tGamma\r\n$10\tAlpha\r\n0x10\tBeta",
             {{0, "Alpha"}, {-2, "Beta"}, {5, "Gamma"}, {16, "Alpha"}, {16, "Beta"}});
    // Failures stop at once: the lines before stay read, the failing one is counted.
    TestText("1\tAlpha\r\n\r\n2\tBeta\r\n", {{1, "Alpha"}}, 2);         // blank line
    TestText("1\tAlpha\r\n3 Beta\r\n1\tGamma\r\n", {{1, "Alpha"}}, 2);  // no TAB
    TestText("3 Beta\r\n", {}, 1);  // no TAB before the end of the file
    TestText(
        "\xEF\xBB\xBF"
        "1\tAlpha\r\n",
        {}, 1);
    TestText("3 \tAlpha", {}, 1);
    TestText("\tAlpha", {}, 1);
    TestText("1\tAlpha\r\n12abc\tBeta", {{1, "Alpha"}}, 2);
    TestText("2147483648\tAlpha", {}, 1);
}

TEST(ParseDeckLine, NameField) {
    TestText("3\t Alpha\r\n1\tAlpha \r\n", {{3, " Alpha"}, {1, "Alpha "}});
    TestText("1\tAl\tpha\r\n", {{1, "Al\tpha"}});
    TestText("1\t\r\n1\tBeta\r\n", {{1, ""}, {1, "Beta"}});
    // A name past any card's length is kept to 46 bytes and matches nothing;
    // the next line still reads cleanly.
    TestText("1\t" + std::string(5000, 'N') + "\r\n2\tBeta",
             {{1, std::string(46, 'N')}, {2, "Beta"}});
}

TEST(ParseDeckLine, MessagesShowTheWholeCountText) {
    // The count text keeps every byte; the message shows control bytes
    // escaped, so a NUL cannot cut it short nor a CR break it over lines.
    struct Case {
        std::string input;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"\r\n2\tBeta", "\r\n2", "'\\r\\n2' is not a valid integer value"},
        {std::string("1\0\tAlpha", 8), std::string("1\0", 2),
         "'1\\0' is not a valid integer value"},
        {"1\x1b[2J\tAlpha", "1\x1b[2J", "'1\\x1B[2J' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        std::size_t position = 0;
        try {
            ParseDeckLine(c.input, position);
            ADD_FAILURE() << "no failure";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.text(), c.text);
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

class DeckListTest : public ::testing::Test {
protected:
    DeckListTest() {
        m_global.SetCardDataPath(m_dir.Write(
            "CardStat.Dat",
            tools::CardDataBytes({{.name = "Alpha"}, {.name = "Beta"}, {.name = "Gamma"}})));
    }

    ScratchDir m_dir;
    Global m_global;
};

TEST_F(DeckListTest, ReaderLooksEveryNameUpExactly) {
    std::istringstream in("3\tAlpha\r\n1\t Beta\n2\talpha\r2\tGamma\r\n1\tAlpha");
    DeckListReader reader(in, "deck.txt");
    std::vector<std::pair<DeckLineText, bool>> read;
    CardData cards(m_global);
    while (!reader.AtEnd()) {
        DeckLineRead line = reader.ReadDeckLine(cards);
        read.push_back({{line.count, line.name}, line.found});
    }
    const std::vector<std::pair<DeckLineText, bool>> expected = {
        {{3, "Alpha"}, true}, {{1, " Beta"}, false}, {{2, "alpha"}, false},
        {{2, "Gamma"}, true}, {{1, "Alpha"}, true},
    };
    EXPECT_EQ(read, expected);
    EXPECT_EQ(reader.LineNumber(), 5);
}

TEST_F(DeckListTest, ReaderCountsTheFailingLine) {
    std::istringstream in("1\tAlpha\r\n\r\n2\tBeta");
    DeckListReader reader(in, "deck.txt");
    CardData cards(m_global);
    reader.ReadDeckLine(cards);
    EXPECT_THROW(reader.ReadDeckLine(cards), ConversionError);
    EXPECT_EQ(reader.LineNumber(), 2);
}

/// A stream of `prefix` and then `size` copies of one byte that holds only a
/// small buffer, so reading it shows whether the reader keeps what it reads.
class RepeatingBuffer final : public std::streambuf {
public:
    RepeatingBuffer(std::string prefix, char byte, std::size_t size)
        : m_prefix(std::move(prefix)), m_block(4096, byte), m_left(size) {
        setg(m_prefix.data(), m_prefix.data(), m_prefix.data() + m_prefix.size());
    }

protected:
    int_type underflow() override {
        if (m_left == 0) {
            return traits_type::eof();
        }
        const std::size_t n = std::min(m_left, m_block.size());
        m_left -= n;
        setg(m_block.data(), m_block.data(), m_block.data() + n);
        return traits_type::to_int_type(m_block[0]);
    }

private:
    std::string m_prefix;
    std::string m_block;
    std::size_t m_left;
};

TEST_F(DeckListTest, HugeFieldsStayBounded) {
    CardData cards(m_global);
    {
        RepeatingBuffer garbage("", '7', 20'000'000);
        std::istream in(&garbage);
        DeckListReader reader(in, "garbage");
        try {
            reader.ReadDeckLine(cards);
            FAIL() << "no failure";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.text(), std::string(64, '7') + "...");
        }
        EXPECT_TRUE(reader.AtEnd());
    }
    {
        RepeatingBuffer longName("4\t", 'N', 20'000'000);
        std::istream in(&longName);
        DeckListReader reader(in, "long name");
        const DeckLineRead line = reader.ReadDeckLine(cards);
        EXPECT_EQ(line.count, 4);
        EXPECT_EQ(line.name, std::string(46, 'N'));
        EXPECT_FALSE(line.found);
        EXPECT_TRUE(reader.AtEnd());
    }
}

/// A stream that hands its text over `piece` bytes at a time, so every
/// line of it crosses the reader's buffer at some byte.
class PieceBuffer final : public std::streambuf {
public:
    PieceBuffer(std::string text, std::size_t piece) : m_text(std::move(text)), m_piece(piece) {
        setg(m_text.data(), m_text.data(), m_text.data());
    }

protected:
    int_type underflow() override {
        char* const end = m_text.data() + m_text.size();
        if (egptr() == end) {
            return traits_type::eof();
        }
        setg(egptr(), egptr(), egptr() + std::min<std::ptrdiff_t>(m_piece, end - egptr()));
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string m_text;
    std::ptrdiff_t m_piece;
};

// The reader takes the stream's bytes a buffer at a time: wherever a buffer
// ends (inside the count, on the TAB, inside the name, between a CR and its
// LF, inside a name longer than is kept), every line reads as it does whole.
// Lines held whole in a buffer take a quicker path than lines across its
// edge, so the long texts put every byte of the pattern on the edge of the
// reader's own buffer in turn, through a stream that holds them whole.
TEST(DeckListReaderBuffer, LinesAcrossTheBuffersEdgeReadAsWhole) {
    const std::string longName(60, 'L');
    const std::string text =
        "12\tAlpha\r\n3\tBeta\r7\tGamma\n 4\tDe\tlta\r\n-5\t" + longName + "\r\n0x1F\t\r\n6\tEcho";
    const std::vector<DeckLineText> expected = {
        {12, "Alpha"}, {3, "Beta"}, {7, "Gamma"}, {4, "De\tlta"}, {-5, longName.substr(0, 46)},
        {31, ""},      {6, "Echo"}};
    struct Case {
        std::string text;
        std::vector<DeckLineText> lines;
        std::size_t piece;
    };
    std::vector<Case> cases;
    for (const std::size_t piece : {1, 2, 3, 5, 7, 1000}) {
        cases.push_back({text, expected, piece});
    }
    // Past the reader's own buffer (64 KiB) twice, behind a first line that
    // moves the pattern along by one byte per case.
    const std::string filler = "1\tFiller name of some length\r\n";
    const std::string unit = filler + text + "\r\n";
    for (std::size_t shift = 0; shift <= unit.size(); ++shift) {
        Case large{"9\t" + std::string(shift, 'S') + "\n",
                   {{9, std::string(std::min<std::size_t>(shift, 46), 'S')}},
                   1u << 20};
        while (large.text.size() < 140'000) {
            large.text += unit;
            large.lines.push_back({1, "Filler name of some length"});
            large.lines.insert(large.lines.end(), expected.begin(), expected.end());
        }
        cases.push_back(std::move(large));
    }
    cases.push_back({cases.back().text, cases.back().lines, 29});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text.size() << " bytes by " << c.piece);
        PieceBuffer pieces(c.text, c.piece);
        std::istream in(&pieces);
        DeckListReader reader(in, "deck.txt");
        std::vector<DeckLineText> read;
        while (!reader.AtEnd()) {
            read.push_back(reader.ReadDeckLineText());
        }
        ASSERT_EQ(read, c.lines);
        EXPECT_EQ(reader.LineNumber(), static_cast<std::int64_t>(c.lines.size()));
        EXPECT_EQ(reader.BytesRead(), c.text.size());
    }
}

TEST_F(DeckListTest, OpenDeckListFile) {
    const auto deck = m_dir.Write("deck.txt", "3\tAlpha\r\n1\tBeta\r\n");
    {
        InputStream in = OpenDeckListFile(deck);
        DeckListReader reader(in, deck.string());
        CardData cards(m_global);
        EXPECT_EQ(reader.ReadDeckLine(cards).name, "Alpha");
        EXPECT_EQ(reader.ReadDeckLine(cards).name, "Beta");
        EXPECT_TRUE(reader.AtEnd());
    }

#ifdef _WIN32
    // No FIFOs on Windows: the null device is what is no file there, and
    // its name is refused before anything is opened.
    const std::filesystem::path fifo = L"NUL";
    const std::string noFile = "NUL is a device name Windows reserves";
#else
    const auto fifo = m_dir.Path() / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string noFile = "not a regular file";
#endif
    struct Case {
        std::filesystem::path path;
        std::string reason;
    };
    const Case cases[] = {
        {m_dir.Path() / "none.txt", SystemErrorText(testing::kNoSuchFile)},
        {m_dir.Path(), "Is a directory"},
        {fifo, noFile},  // opening it would wait for a writer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        try {
            OpenDeckListFile(c.path);
            ADD_FAILURE() << "opened";
        } catch (const IoError& error) {
            EXPECT_THAT(error.what(), HasSubstr("'" + c.path.string() + "'"));
            EXPECT_THAT(error.what(), HasSubstr(c.reason));
        }
    }
}

TEST_F(DeckListTest, CardDataFailurePassesThrough) {
    m_dir.Write("CardStat.Dat", "short");
    std::istringstream in("1\tAlpha\r\n");
    DeckListReader reader(in, "deck.txt");
    CardData cards(m_global);
    EXPECT_THROW(reader.ReadDeckLine(cards), IoError);
}

TEST(FormatDeckLine, PadsTheCountToFiveCharacters) {
    const std::pair<std::int32_t, std::string> cases[] = {
        {1, "1    Alpha"},    {12, "12   Alpha"},    {123, "123  Alpha"},
        {1234, "1234 Alpha"}, {12345, "12345Alpha"}, {-1234, "-1234Alpha"},
        {0, "0    Alpha"},    {-2, "-2   Alpha"},    {-2147483647 - 1, "-2147483648Alpha"},
    };
    for (const auto& [count, line] : cases) {
        EXPECT_EQ(FormatDeckLine(count, "Alpha"), line);
    }
}

// The reader's own cap holds for a file that grows while it is read: the
// byte past the limit throws, naming the source; up to it all is read.
TEST(DeckListReaderLimit, StopsOneBytePastTheLimit) {
    const std::string bytes = "1\tAlpha\r\n2\tBeta\r\n";  // 17 bytes
    for (const std::uint64_t limit : {std::uint64_t{17}, std::uint64_t{16}, std::uint64_t{3}}) {
        SCOPED_TRACE(limit);
        std::istringstream in(bytes);
        DeckListReader reader(in, "/d/deck.txt", limit);
        try {
            std::vector<std::string> names;
            while (!reader.AtEnd()) {
                names.push_back(reader.ReadDeckLineText().name);
            }
            EXPECT_EQ(limit, bytes.size());
            EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));
        } catch (const IoError& error) {
            EXPECT_LT(limit, bytes.size());
            EXPECT_EQ(std::string(error.what()),
                      "'/d/deck.txt' is too large for a deck list: more than " +
                          std::to_string(limit) + " bytes, at most 134217728 (128 MiB)");
        }
    }
}

// The card list keeps a name once, however many lines name it.
TEST(DeckLineListTest, ShowsEveryLineAndKeepsEachNameOnce) {
    DeckLineList list;
    list.Add(3, "Alpha");
    list.Add(-1, "Beta");
    list.Add(2147483647, "Alpha");
    EXPECT_EQ(list.Texts(),
              (std::vector<std::string>{"3    Alpha", "-1   Beta", "2147483647Alpha"}));
    EXPECT_EQ(list.Name(0).data(), list.Name(2).data());
    EXPECT_EQ(list.Count(1), -1);
    list.Clear();
    EXPECT_TRUE(list.Empty());
}

}  // namespace
}  // namespace mervick
