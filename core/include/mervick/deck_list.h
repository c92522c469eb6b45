#pragma once
// The deck list text format: "count<TAB>name<CR><LF>" lines, read leniently
// and written strictly.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/file_io.h>

namespace mervick {

class CardData;

/// The display form of a counted card: the count, spaces up to five
/// characters, the name. FormatDeckLine(3, "Alpha") == "3    Alpha".
std::string FormatDeckLine(std::int32_t count, std::string_view name);

/// Opens a deck list file for reading as plain bytes, as outside input
/// (file_io.h: without waiting, judged a regular file on the open handle).
/// Throws IoError when it does not exist, is a directory, a FIFO or a
/// device, or cannot be opened.
InputStream OpenDeckListFile(const std::filesystem::path& path);

/// One line's count and name as the text gives them, before any lookup.
struct DeckLineText final {
    std::int32_t count = 0;
    std::string name;  ///< at most kNameCapacity + 1 bytes: a longer name can match no card
    friend bool operator==(const DeckLineText&, const DeckLineText&) = default;
};

/// The text format alone, over bytes already in memory: reads the line that
/// starts at `position` and moves `position` past it. The count runs to the
/// next TAB (a blank line runs on to the following line's TAB); the name ends
/// at CR, LF or the end, and a CR's following LF belongs to the same line.
/// Throws ConversionError for a count that is not a whole number.
///   std::size_t at = 0; ParseDeckLine("3\tAlpha\r\n", at) == {3, "Alpha"}, at == 9
DeckLineText ParseDeckLine(std::string_view bytes, std::size_t& position);

/// One line as ReadDeckLine returns it.
struct DeckLineRead final {
    std::int32_t count = 0;
    std::string name;  ///< as DeckLineText::name
    bool found = false;
};

/// Reads deck list lines from a byte stream, one at a time.
class DeckListReader final {
public:
    /// `source` names the stream in failure messages (normally the file's path).
    DeckListReader(std::istream& in, std::string source);

    /// Whether unread bytes remain.
    bool AtEnd();

    /// Reads the next line by ParseDeckLine's rule, streaming: a count field
    /// of any length costs no memory. Throws ConversionError (the line number
    /// is LineNumber()) or IoError.
    DeckLineText ReadDeckLineText();

    /// ReadDeckLineText, then the name looked up with cards.CardLookup.
    DeckLineRead ReadDeckLine(CardData& cards);

    /// The 1-based number of the line ReadDeckLine read last.
    std::int64_t LineNumber() const { return m_lineNumber; }
    const std::string& Source() const { return m_source; }

private:
    struct StreamSource;
    int Get();
    int Peek();

    std::istream& m_in;
    std::string m_source;
    std::int64_t m_lineNumber = 0;
};

}  // namespace mervick
