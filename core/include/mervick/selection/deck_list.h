#pragma once
// The deck list text format: "count<TAB>name<CR><LF>" lines, read leniently
// and written strictly.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/files/file_io.h>
#include <mervick/selection/name_table.h>

namespace mervick {

class CardData;

/// The display form of a counted card: the count, spaces up to five
/// characters, the name. FormatDeckLine(3, "Alpha") == "3    Alpha".
std::string FormatDeckLine(std::int32_t count, std::string_view name);

/// The largest deck list a load reads: 128 MiB. A list naming each card of
/// the largest card data file the program reads (kMaxCardDataBytes, about
/// 600,000 cards) once, at the longest name, is about 30 MiB; real
/// collections are a few hundred KiB at most. The cap bounds what a load may
/// hold in memory (see DeckLineList) and how long it may take.
inline constexpr std::uint64_t kMaxDeckListBytes = std::uint64_t{128} << 20;

/// The cause of a refused load of a list of `bytes` bytes from `source` (a
/// name already shown as PathForMessage shows it): "'…' is too large for a
/// deck list: 200000000 bytes, at most 134217728 (128 MiB)"; for a file that
/// grew past the cap while it was read, "more than 134217728 bytes".
std::string DeckListTooLargeMessage(std::string_view source, std::uint64_t bytes,
                                    bool stillGrowing = false);

/// The found lines of a loaded deck list in line order, as the card list
/// shows them: a count and the card's name per line. Each distinct name is
/// kept once, so a line costs 8 bytes (plus the vector's growth) however long
/// its name is: a list of millions of lines stays small.
class DeckLineList final {
public:
    void Add(std::int32_t count, std::string_view name);
    /// For a load that fills several structures over one table: the table to
    /// share (after Clear), and a line by its name's number in it.
    void ShareNames(std::shared_ptr<NameTable> names);
    void AddNumbered(std::int32_t count, std::uint32_t name) {
        m_lines.push_back(Line{count, name});
    }
    void Clear();

    std::size_t Size() const { return m_lines.size(); }
    bool Empty() const { return m_lines.empty(); }
    std::int32_t Count(std::size_t line) const { return m_lines[line].count; }
    std::string_view Name(std::size_t line) const { return (*m_names)[m_lines[line].name]; }
    /// FormatDeckLine of line `line`: "3    Alpha".
    std::string Text(std::size_t line) const;
    /// Every line's Text, for a short list (tests, small outputs).
    std::vector<std::string> Texts() const;

private:
    struct Line final {
        std::int32_t count;
        std::uint32_t name;  ///< number in m_names
    };
    std::vector<Line> m_lines;
    std::shared_ptr<NameTable> m_names;
};

/// Opens a deck list file for reading as plain bytes, as outside input
/// (file_io.h: without waiting, judged a regular file on the open handle).
/// Throws IoError when it does not exist, is a directory, a FIFO or a
/// device, or cannot be opened.
InputStream OpenDeckListFile(const std::filesystem::path& path);
/// The same, naming the file `named` in every message (see InputFile).
InputStream OpenDeckListFile(const std::filesystem::path& path, const std::filesystem::path& named);

/// The deck list a load of `path`, or a deck to start from, reads and names:
/// the full name the system opens (ShownFullPath, native_path.h), so a
/// message names one file one way whichever folder the player loaded it from.
std::filesystem::path LoadedPath(const std::filesystem::path& path);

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
    /// `source` names the stream in failure messages (normally the file's
    /// path). Reading past `byteLimit` bytes throws IoError with
    /// DeckListTooLargeMessage, so a file that grows while it is read stops
    /// at the cap too.
    DeckListReader(std::istream& in, std::string source,
                   std::uint64_t byteLimit = kMaxDeckListBytes);

    ~DeckListReader();
    DeckListReader(const DeckListReader&) = delete;
    DeckListReader& operator=(const DeckListReader&) = delete;

    /// Whether unread bytes remain.
    bool AtEnd();

    /// Reads the next line by ParseDeckLine's rule, streaming: a count field
    /// of any length costs no memory. Throws ConversionError (the line number
    /// is LineNumber()) or IoError.
    DeckLineText ReadDeckLineText();
    /// The same, the name as a view that holds until the next call of the
    /// reader (of its buffer, or of a text of its own that serves line after
    /// line); returns the count.
    std::int32_t ReadDeckLineText(std::string_view& name);

    /// ReadDeckLineText, then the name looked up with cards.CardLookup.
    DeckLineRead ReadDeckLine(CardData& cards);

    /// The 1-based number of the line ReadDeckLine read last.
    std::int64_t LineNumber() const { return m_lineNumber; }
    /// The bytes read so far.
    std::uint64_t BytesRead() const { return m_fetchedBefore + m_at; }
    const std::string& Source() const { return m_source; }

private:
    struct BufferSource;
    /// Replaces the buffer's bytes, all read, with the stream's next ones;
    /// leaves it empty at the end.
    void Fill();
    /// Reads the next line into `name` and `count` when it is a common one
    /// held whole in the buffer; false, with nothing read, otherwise.
    bool ReadWholeLine(std::string_view& name, std::int32_t& count);

    // Lines are read from a buffer of the stream's bytes, a piece at a time,
    // rather than byte by byte through the stream; a large one keeps the
    // reads of a long list few.
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    std::istream& m_in;
    std::string m_source;
    std::int64_t m_lineNumber = 0;
    std::string m_name;  ///< a name read piece by piece
    std::uint64_t m_byteLimit;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_at = 0;               ///< the next unread byte in m_buffer
    std::size_t m_end = 0;              ///< the end of the bytes in m_buffer
    std::uint64_t m_fetchedBefore = 0;  ///< bytes taken from the stream before m_buffer's
};

}  // namespace mervick
