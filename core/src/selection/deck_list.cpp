#include <algorithm>
#include <bit>
#include <limits>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <mervick/cards/card_record.h>
#include <mervick/cards/global.h>
#include <mervick/files/native_path.h>
#include <mervick/selection/deck_list.h>
#include <mervick/text/byte_order.h>
#include <mervick/text/errors.h>
#include <mervick/text/text_to_integer.h>

namespace mervick {
namespace {

/// How many bytes the count field and its TAB take at the start of `ahead`
/// when the field is one to nine decimal digits ending at a TAB within it, as
/// nearly every line's is, with the value TextToInteger gives those digits
/// in `count`; 0 for any other field, which the streaming parser reads.
std::size_t PlainCount(std::string_view ahead, std::int32_t& count) noexcept {
    std::int32_t value = 0;
    std::size_t i = 0;
    for (; i < ahead.size() && i < 9 && ahead[i] >= '0' && ahead[i] <= '9'; ++i) {
        value = value * 10 + (ahead[i] - '0');
    }
    if (i == 0 || i == ahead.size() || ahead[i] != '\t') {
        return 0;
    }
    count = value;
    return i + 1;
}

/// Where the first CR or LF of `bytes` lies, or its size when it holds
/// none. Every byte of every name passes through here, so the bytes are
/// tested 32 at a time where the processor allows it (SSE2, on every x86-64
/// processor): a name of a usual length is then found with no branch on its
/// length to guess wrong.
std::size_t LineEnd(std::string_view bytes) noexcept {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const auto ends = [&](const char* at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
    };
    for (; i + 32 <= bytes.size(); i += 32) {
        const std::uint32_t found = ends(bytes.data() + i) | (ends(bytes.data() + i + 16) << 16);
        if (found != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(found));
        }
    }
#endif
    for (; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            return i;
        }
    }
    return bytes.size();
}

/// The count field, from any source of bytes that shows the bytes it holds
/// ahead in one piece (Ahead(), empty only at the end) and moves past them
/// (Skip()). The field is judged as it streams past, so a count field of
/// any length (a blank line runs on to the next TAB) costs no memory.
template <class Source>
std::int32_t ParseCount(Source& in) {
    std::int32_t plain = 0;
    if (const std::size_t field = PlainCount(in.Ahead(), plain); field > 0) {
        in.Skip(field);
        return plain;
    }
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
    return *value;
}

/// The one reading of the line format over a source as ParseCount's.
/// Returns the count and leaves the name, cut after kNameCapacity + 1
/// bytes, in `name`.
template <class Source>
std::int32_t ParseLine(Source& in, std::string& name) {
    const std::int32_t count = ParseCount(in);
    // One byte past the capacity is enough: a longer name can equal no
    // `Name`, and it orders against any stored name as its whole would.
    constexpr std::size_t kKept = kNameCapacity + 1;
    name.clear();
    for (std::string_view ahead = in.Ahead(); !ahead.empty(); ahead = in.Ahead()) {
        const std::size_t end = LineEnd(ahead);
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
    return count;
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
      m_buffer(std::make_unique_for_overwrite<char[]>(kBufferBytes)) {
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

std::int32_t DeckListReader::ReadDeckLineText(std::string_view& name) {
    ++m_lineNumber;
    if (std::int32_t count = 0; ReadWholeLine(name, count)) {
        return count;
    }
    BufferSource source{*this};
    const std::int32_t count = ParseLine(source, m_name);
    name = m_name;
    return count;
}

// Nearly every line is a plain count, a TAB and a name ending in CR LF or LF,
// held whole in the buffer: read at once, with the same outcome as the
// piece by piece reading in ParseLine. Any other line (an unusual count, a
// line the buffer ends in, a line past the byte limit) is left to it.
bool DeckListReader::ReadWholeLine(std::string_view& name, std::int32_t& count) {
    const std::string_view ahead(m_buffer.get() + m_at, m_end - m_at);
    const std::size_t start = PlainCount(ahead, count);
    if (start == 0) {
        return false;
    }
    const std::size_t end = start + LineEnd(ahead.substr(start));
    // A CR's LF, or the end of the list, may lie beyond the buffer.
    if (end + 1 >= ahead.size() && !(end < ahead.size() && ahead[end] == '\n')) {
        return false;
    }
    std::size_t next = end + 1;
    if (ahead[end] == '\r' && ahead[next] == '\n') {
        ++next;
    }
    if (BytesRead() + next > m_byteLimit) {
        return false;
    }
    name = ahead.substr(start, std::min(end - start, kNameCapacity + 1));
    m_at += next;
    return true;
}

DeckLineText DeckListReader::ReadDeckLineText() {
    std::string_view name;
    const std::int32_t count = ReadDeckLineText(name);
    return DeckLineText{count, std::string(name)};
}

DeckLineRead DeckListReader::ReadDeckLine(CardData& cards) {
    DeckLineText text = ReadDeckLineText();
    const bool found = cards.CardLookup(text.name);
    return DeckLineRead{text.count, std::move(text.name), found};
}

}  // namespace mervick
