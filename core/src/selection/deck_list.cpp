#include <algorithm>
#include <limits>
#include <memory>

#include <mervick/cards/card_record.h>
#include <mervick/cards/global.h>
#include <mervick/files/native_path.h>
#include <mervick/selection/deck_list.h>
#include <mervick/text/errors.h>
#include <mervick/text/text_to_integer.h>

namespace mervick {
namespace {

/// The one reading of the line format, over any source of bytes that shows
/// the bytes it holds ahead in one piece (Ahead(), empty only at the end)
/// and moves past them (Skip()). Returns the count and leaves the name, cut
/// after kNameCapacity + 1 bytes, in `name`.
template <class Source>
std::int32_t ParseLine(Source& in, std::string& name) {
    // The count is judged as it streams past, so a count field of any
    // length (a blank line runs on to the next TAB) costs no memory.
    detail::IntegerParser count;
    for (std::string_view ahead = in.Ahead(); !ahead.empty(); ahead = in.Ahead()) {
        const std::size_t tab = ahead.find('\t');
        const std::string_view field = ahead.substr(0, tab);
        for (const char byte : field) {
            count.Feed(byte);
        }
        if (tab != std::string_view::npos) {
            in.Skip(tab + 1);
            break;
        }
        in.Skip(field.size());
    }
    const std::optional<std::int32_t> value = count.Finish();
    if (!value) {
        throw ConversionError(count.Shown());
    }

    // One byte past the capacity is enough: a longer name can equal no
    // `Name`, and it orders against any stored name as its whole would.
    constexpr std::size_t kKept = kNameCapacity + 1;
    name.clear();
    for (std::string_view ahead = in.Ahead(); !ahead.empty(); ahead = in.Ahead()) {
        std::size_t end = 0;
        while (end < ahead.size() && ahead[end] != '\r' && ahead[end] != '\n') {
            ++end;
        }
        name.append(ahead.substr(0, std::min(end, kKept - std::min(kKept, name.size()))));
        if (end == ahead.size()) {
            in.Skip(end);
            continue;
        }
        in.Skip(end + 1);
        if (ahead[end] == '\r') {
            const std::string_view next = in.Ahead();
            if (!next.empty() && next.front() == '\n') {
                in.Skip(1);
            }
        }
        break;
    }
    return *value;
}

struct BytesSource final {
    std::string_view bytes;
    std::size_t& position;
    std::string_view Ahead() const { return bytes.substr(std::min(position, bytes.size())); }
    void Skip(std::size_t count) { position += count; }
};

}  // namespace

/// The reader's buffer as a source for ParseLine.
struct DeckListReader::BufferSource final {
    DeckListReader& reader;
    std::string_view Ahead() {
        if (reader.m_at == reader.m_end) {
            reader.Fill();
        }
        return {reader.m_buffer.get() + reader.m_at, reader.m_end - reader.m_at};
    }
    void Skip(std::size_t count) {
        reader.m_at += count;
        if (reader.BytesRead() > reader.m_byteLimit) {
            throw IoError(DeckListTooLargeMessage(reader.m_source, reader.m_byteLimit, true));
        }
    }
};

DeckLineText ParseDeckLine(std::string_view bytes, std::size_t& position) {
    BytesSource source{bytes, position};
    DeckLineText line;
    line.count = ParseLine(source, line.name);
    return line;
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
    if (!m_lines.empty() && (*m_names)[m_lines.back().name] == name) {
        m_lines.push_back(Line{count, m_lines.back().name});
        return;
    }
    m_lines.push_back(Line{count, OwnNames(m_names).Add(name)});
}

void DeckLineList::ShareNames(std::shared_ptr<NameTable> names) {
    m_names = std::move(names);
}

void DeckLineList::Clear() {
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_names.reset();
}

std::string DeckLineList::Text(std::size_t line) const {
    return FormatDeckLine(m_lines[line].count, (*m_names)[m_lines[line].name]);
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
    : m_in(in),
      m_source(std::move(source)),
      m_byteLimit(byteLimit),
      m_buffer(std::make_unique<char[]>(kBufferBytes)) {
    if (m_in.rdbuf() == nullptr) {
        throw IoError("Read error in '" + m_source + "': the stream has no buffer");
    }
}

DeckListReader::~DeckListReader() = default;

// Takes what the stream buffer holds already, or what its next read brings,
// so the stream reads the file exactly when a byte at a time would have,
// and a read error stops the load at the same line. Never more than one
// byte past the limit: that byte is the one Skip refuses.
// A stream buffer reports a failed read(2) by throwing std::ios_base::failure;
// it leaves here as the program's own I/O failure, naming the file.
void DeckListReader::Fill() {
    m_fetchedBefore += m_end;
    m_at = 0;
    m_end = 0;
    const std::uint64_t room = m_byteLimit + 1 - std::min(m_byteLimit + 1, m_fetchedBefore);
    try {
        std::streambuf& stream = *m_in.rdbuf();
        if (room == 0 || stream.sgetc() == std::char_traits<char>::eof()) {
            return;
        }
        const std::streamsize held = std::max<std::streamsize>(stream.in_avail(), 1);
        const auto wanted = static_cast<std::streamsize>(
            std::min<std::uint64_t>({static_cast<std::uint64_t>(held), kBufferBytes, room}));
        m_end = static_cast<std::size_t>(stream.sgetn(m_buffer.get(), wanted));
    } catch (const IoError&) {
        throw;  // names the file already
    } catch (const std::exception& e) {
        throw IoError("Read error in '" + m_source + "': " + e.what());
    }
}

bool DeckListReader::AtEnd() {
    if (m_at == m_end) {
        Fill();
    }
    return m_at == m_end;
}

std::int32_t DeckListReader::ReadDeckLineText(std::string& name) {
    ++m_lineNumber;
    BufferSource source{*this};
    return ParseLine(source, name);
}

DeckLineText DeckListReader::ReadDeckLineText() {
    DeckLineText line;
    line.count = ReadDeckLineText(line.name);
    return line;
}

DeckLineRead DeckListReader::ReadDeckLine(CardData& cards) {
    DeckLineText text = ReadDeckLineText();
    const bool found = cards.CardLookup(text.name);
    return DeckLineRead{text.count, std::move(text.name), found};
}

}  // namespace mervick
