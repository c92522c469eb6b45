#include <algorithm>
#include <limits>

#include <mervick/cards/card_record.h>
#include <mervick/cards/global.h>
#include <mervick/files/native_path.h>
#include <mervick/selection/deck_list.h>
#include <mervick/text/errors.h>
#include <mervick/text/text_to_integer.h>

namespace mervick {
namespace {

constexpr int kEof = std::char_traits<char>::eof();

/// The one reading of the line format, over any source of bytes with Get()
/// and Peek() that answer kEof at the end.
template <class Source>
DeckLineText ParseLine(Source& in) {
    // The count is judged as it streams past, so a count field of any
    // length (a blank line runs on to the next TAB) costs no memory.
    detail::IntegerParser count;
    for (int byte = in.Get(); byte != kEof && byte != '\t'; byte = in.Get()) {
        count.Feed(static_cast<char>(byte));
    }
    const std::optional<std::int32_t> value = count.Finish();
    if (!value) {
        throw ConversionError(count.Shown());
    }

    DeckLineText line;
    line.count = *value;
    // One byte past the capacity is enough: a longer name can equal no
    // `Name`, and it orders against any stored name as its whole would.
    constexpr std::size_t kKept = kNameCapacity + 1;
    for (int byte = in.Get(); byte != kEof; byte = in.Get()) {
        if (byte == '\r') {
            if (in.Peek() == '\n') {
                in.Get();
            }
            break;
        }
        if (byte == '\n') {
            break;
        }
        if (line.name.size() < kKept) {
            line.name.push_back(static_cast<char>(byte));
        }
    }
    return line;
}

struct BytesSource final {
    std::string_view bytes;
    std::size_t& position;
    int Peek() const {
        return position < bytes.size() ? static_cast<unsigned char>(bytes[position]) : kEof;
    }
    int Get() {
        const int byte = Peek();
        if (byte != kEof) {
            ++position;
        }
        return byte;
    }
};

}  // namespace

/// The reader's stream as a source for ParseLine.
struct DeckListReader::StreamSource final {
    DeckListReader& reader;
    int Get() { return reader.Get(); }
    int Peek() { return reader.Peek(); }
};

DeckLineText ParseDeckLine(std::string_view bytes, std::size_t& position) {
    BytesSource source{bytes, position};
    return ParseLine(source);
}

std::string FormatDeckLine(std::int32_t count, std::string_view name) {
    const std::string number = IntegerToText(count);
    std::string line;
    line.reserve(std::max<std::size_t>(number.size(), 5) + name.size());
    line.append(number);
    if (line.size() < 5) {
        line.append(5 - line.size(), ' ');
    }
    line.append(name);
    return line;
}

std::string DeckListTooLargeMessage(std::string_view source, std::uint64_t bytes,
                                    bool stillGrowing) {
    return "'" + std::string(source) +
           "' is too large for a deck list: " + (stillGrowing ? "more than " : "") +
           std::to_string(bytes) + " bytes, at most " + std::to_string(kMaxDeckListBytes) + " (" +
           std::to_string(kMaxDeckListBytes >> 20) + " MiB)";
}

void DeckLineList::Add(std::int32_t count, std::string_view name) {
    // Lists repeat a card line after line far more often than they switch,
    // so the last line's name is tried before the table.
    std::uint32_t index = 0;
    if (!m_lines.empty() && m_names[m_lines.back().name] == name) {
        index = m_lines.back().name;
    } else if (const auto known = m_nameIndex.find(std::string(name)); known != m_nameIndex.end()) {
        index = known->second;
    } else {
        // Distinct names are found cards, so their number stays far below
        // the index's range (a card data file holds at most ~600,000).
        index = static_cast<std::uint32_t>(m_names.size());
        m_names.emplace_back(name);
        m_nameIndex.emplace(m_names.back(), index);
    }
    m_lines.push_back(Line{count, index});
}

void DeckLineList::Clear() {
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_names.clear();
    m_nameIndex.clear();
}

std::string DeckLineList::Text(std::size_t line) const {
    return FormatDeckLine(m_lines[line].count, m_names[m_lines[line].name]);
}

std::vector<std::string> DeckLineList::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        texts.push_back(Text(i));
    }
    return texts;
}

std::filesystem::path LoadedPath(const std::filesystem::path& path) {
    return ShownFullPath(path);
}

InputStream OpenDeckListFile(const std::filesystem::path& path) {
    return InputStream(path);
}

InputStream OpenDeckListFile(const std::filesystem::path& path,
                             const std::filesystem::path& named) {
    return InputStream(path, named);
}

DeckListReader::DeckListReader(std::istream& in, std::string source, std::uint64_t byteLimit)
    : m_in(in), m_source(std::move(source)), m_byteLimit(byteLimit) {
    if (m_in.rdbuf() == nullptr) {
        throw IoError("Read error in '" + m_source + "': the stream has no buffer");
    }
}

// A stream buffer reports a failed read(2) by throwing std::ios_base::failure;
// it leaves here as the program's own I/O failure, naming the file.
int DeckListReader::Get() {
    int byte = kEof;
    try {
        byte = m_in.rdbuf()->sbumpc();
    } catch (const IoError&) {
        throw;  // names the file already
    } catch (const std::exception& e) {
        throw IoError("Read error in '" + m_source + "': " + e.what());
    }
    if (byte != kEof && ++m_bytesRead > m_byteLimit) {
        throw IoError(DeckListTooLargeMessage(m_source, m_byteLimit, true));
    }
    return byte;
}
int DeckListReader::Peek() {
    try {
        return m_in.rdbuf()->sgetc();
    } catch (const IoError&) {
        throw;
    } catch (const std::exception& e) {
        throw IoError("Read error in '" + m_source + "': " + e.what());
    }
}

bool DeckListReader::AtEnd() {
    return Peek() == std::char_traits<char>::eof();
}

DeckLineText DeckListReader::ReadDeckLineText() {
    ++m_lineNumber;
    StreamSource source{*this};
    return ParseLine(source);
}

DeckLineRead DeckListReader::ReadDeckLine(CardData& cards) {
    DeckLineText text = ReadDeckLineText();
    const bool found = cards.CardLookup(text.name);
    return DeckLineRead{text.count, std::move(text.name), found};
}

}  // namespace mervick
