/*
 * Turns a tab-separated table of cards into fixed-size binary records laid end to end.
 * ReadCardTable draws lines from TableLines, finds the columns by the header's names and has
 * ReadCard build each card, which is encoded once on the spot just to have its lengths checked.
 * CardDataBytes later encodes the cards for real, in the order it is given them. Sorting and the
 * refusal of duplicate names happen only in SortForLookup, which neither of them calls, so a
 * caller that needs lookup order must run it in between.
 */
#include "card_writer.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <mervick/cards/global.h>
#include <mervick/text/messages.h>

namespace mervick::tools {
namespace {

/// How much of a cell a message quotes: more than any field holds, so a
/// valid name is always shown whole.
constexpr std::size_t kQuotedCharacters = 60;

/// A cell as a message quotes it: a long one by its start and its length,
/// so a name of megabytes makes a message of a line.
std::string QuotedCell(std::string_view cell) {
    if (cell.size() <= kQuotedCharacters) {
        return Quoted(cell);
    }
    return Quoted(cell.substr(0, kQuotedCharacters)) + "... (" + std::to_string(cell.size()) +
           " characters)";
}

// The length is checked before anything is written, so a refused text leaves the record untouched.
// The cast to one byte loses nothing only while capacity is at most 255.
void PutText(RecordBytes& record, std::size_t offset, std::size_t capacity, std::string_view field,
             std::string_view text, std::string_view cardName) {
    if (text.size() > capacity) {
        // A Name too long is its own card's name: quoted once.
        const std::string owner = field == "Name" ? "" : " of " + QuotedCell(cardName);
        // QuotedCell adds the length only past kQuotedCharacters, so a shorter text gets its
        // length here.
        const std::string shown =
            text.size() <= kQuotedCharacters
                ? Quoted(text) + ", " + std::to_string(text.size()) + " characters"
                : QuotedCell(text);
        throw CardTableError("the " + std::string(field) + owner + " is " + shown +
                             "; the field holds at most " + std::to_string(capacity));
    }
    PutRawShortText(record, offset, static_cast<std::uint8_t>(text.size()), text);
}

// A line with n tabs gives n + 1 fields, empty ones kept: "a", tab, tab, "b" gives "a", "" and
// "b". An empty line gives one empty field, never none.
std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', begin);
        if (tab == std::string_view::npos) {
            fields.emplace_back(line.substr(begin));
            return fields;
        }
        fields.emplace_back(line.substr(begin, tab - begin));
        begin = tab + 1;
    }
}

/// A one-character column: `blank` stands for an empty cell when allowed.
char OneCharacter(const std::string& cell, std::optional<char> blank, std::string_view column) {
    // Without a `blank`, an empty cell falls through to the size check and is refused. Size counts
    // bytes, so a letter that takes two bytes in UTF-8 is refused too.
    if (cell.empty() && blank) {
        return *blank;
    }
    if (cell.size() != 1) {
        throw CardTableError(std::string(column) + " must be one character, not " +
                             QuotedCell(cell));
    }
    return cell[0];
}

}  // namespace

// Writes the length byte as given, without comparing it to the characters. The copy is cut off at
// the end of the record, not of the field, so keeping within a field is up to the caller, as
// PutText does.
void PutRawShortText(RecordBytes& record, std::size_t offset, std::uint8_t lengthByte,
                     std::string_view characters) {
    // The checked at() comes first: an offset beyond the record throws here, before the
    // subtraction below could wrap around.
    record.at(offset) = lengthByte;
    const std::size_t room = kRecordSize - offset - 1;
    const std::size_t count = std::min(room, characters.size());
    std::memcpy(record.data() + offset + 1, characters.data(), count);
}

RecordBytes EncodeRecord(const CardFields& card) {
    // Starting from zeros leaves the unused tail of each short text zero, since PutText writes
    // only the length and the characters present.
    RecordBytes record{};
    PutText(record, layout::kName, kNameCapacity, "Name", card.name, card.name);
    record[layout::kRarity] = static_cast<unsigned char>(card.rarity);
    record[layout::kCardType] = static_cast<unsigned char>(card.cardType);
    const std::size_t stat = layout::kStatCapacity;
    PutText(record, layout::kHp, stat, "Hp", card.hp, card.name);
    PutText(record, layout::kFirepower, stat, "Firepower", card.firepower, card.name);
    PutText(record, layout::kArmor, stat, "Armor", card.armor, card.name);
    record[layout::kStealth] = static_cast<unsigned char>(card.stealth);
    record[layout::kPerception] = static_cast<unsigned char>(card.perception);
    PutText(record, layout::kCyberAffinity, stat, "CyberAffinity", card.cyberAffinity, card.name);
    PutText(record, layout::kMilitaryCost, stat, "MilitaryCost", card.militaryCost, card.name);
    PutText(record, layout::kCovertCost, stat, "CovertCost", card.covertCost, card.name);
    // The limit is a literal 2 here, so a change to kStatCapacity doesn't reach this field.
    PutText(record, layout::kCyberopsCost, 2, "CyberopsCost", card.cyberopsCost, card.name);
    record[layout::kMilitaryProduced] = static_cast<unsigned char>(card.militaryProduced);
    record[layout::kCovertProduced] = static_cast<unsigned char>(card.covertProduced);
    record[layout::kCyberopsProduced] = static_cast<unsigned char>(card.cyberopsProduced);
    return record;
}

// There is no header and no separator, so record n starts at n * kRecordSize.
std::string JoinRecords(const std::vector<RecordBytes>& records) {
    std::string bytes;
    bytes.reserve(records.size() * kRecordSize);
    for (const RecordBytes& record : records) {
        bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    return bytes;
}

// Nothing is sorted, counted or checked for duplicates here; only a text too long for its field
// throws.
std::string CardDataBytes(const std::vector<CardFields>& cards) {
    std::vector<RecordBytes> records;
    records.reserve(cards.size());
    for (const CardFields& card : cards) {
        records.push_back(EncodeRecord(card));
    }
    return JoinRecords(records);
}

void SortForLookup(std::vector<CardFields>& cards) {
    // The sort is stable, so cards whose names compare equal keep their table order.
    std::stable_sort(cards.begin(), cards.end(), [](const CardFields& a, const CardFields& b) {
        return detail::CompareNames(a.name, b.name) < 0;
    });
    // adjacent_find compares neighbours only, so it has to follow the sort. When it leads to a
    // throw, the caller's vector has already been reordered.
    const auto twin = std::adjacent_find(
        cards.begin(), cards.end(),
        [](const CardFields& a, const CardFields& b) { return a.name == b.name; });
    if (twin != cards.end()) {
        throw CardTableError("the name " + Quoted(twin->name) +
                             " is given to two cards; a lookup would only ever find one");
    }
}

namespace {

/// The lines of a table, each read up to kMaxTableLineBytes and no further,
/// so a file that is no card table (one line of a gigabyte) is judged by its
/// start; failures name the file and the line.
class TableLines final {
public:
    // The stream is held by reference and must outlive this object; the source name is copied.
    TableLines(std::istream& in, std::string_view source) : m_in(in), m_where(source) {}

    const std::string& Where() const { return m_where; }
    // The reference shows the current line only: the following Next() overwrites it.
    const std::string& Line() const { return m_line; }

    // Builds the error but leaves the throwing to the caller. The number is that of the line last
    // read, as in "cards.txt:3: ...".
    CardTableError Failure(const std::string& what) const {
        return CardTableError(m_where + ":" + std::to_string(m_lineNumber) + ": " + what);
    }

    // Returns false only when the input ends with nothing gathered. A last line without a newline
    // is still delivered, and the call after it reports the end; a blank line gives true with an
    // empty Line().
    bool Next() {
        m_line.clear();
        std::streambuf& bytes = *m_in.rdbuf();
        for (;;) {
            const auto next = bytes.sbumpc();
            if (next == std::char_traits<char>::eof()) {
                if (m_line.empty()) {
                    m_in.setstate(std::ios::eofbit);
                    return false;
                }
                break;
            }
            if (next == '\n') {
                break;
            }
            // Tested after the newline and before the append, so a line of exactly
            // kMaxTableLineBytes passes and one more byte throws. A closing '\r' counts towards
            // the limit.
            if (m_line.size() == kMaxTableLineBytes) {
                // The normal count comes after the loop, so it is raised here for Failure to name
                // the line being read.
                ++m_lineNumber;
                throw Failure("the line is longer than " + std::to_string(kMaxTableLineBytes) +
                              " bytes; no " + (m_lineNumber == 1 ? "header" : "row") +
                              " of a card table is");
            }
            m_line.push_back(static_cast<char>(next));
        }
        ++m_lineNumber;
        // Drops the '\r' of a CRLF ending, which would otherwise stick to the last cell.
        if (!m_line.empty() && m_line.back() == '\r') {
            m_line.pop_back();
        }
        return true;
    }

private:
    std::istream& m_in;
    std::string m_where;
    std::string m_line;
    long m_lineNumber = 0;
};

using ColumnPlaces = std::array<std::size_t, kTableColumns.size()>;

/// Where each known column stands in `header`; every column named once.
ColumnPlaces ReadHeader(const TableLines& lines, const std::vector<std::string>& header) {
    // columnAt[c] is the header position of kTableColumns[c], so a table may order its columns
    // freely.
    ColumnPlaces columnAt{};
    for (std::size_t c = 0; c < kTableColumns.size(); ++c) {
        const auto found = std::find(header.begin(), header.end(), kTableColumns[c]);
        if (found == header.end()) {
            throw lines.Failure("the header has no column " + Quoted(kTableColumns[c]));
        }
        columnAt[c] = static_cast<std::size_t>(found - header.begin());
    }
    for (const std::string& name : header) {
        if (std::find(kTableColumns.begin(), kTableColumns.end(), name) == kTableColumns.end()) {
            throw lines.Failure("unknown column " + QuotedCell(name));
        }
    }
    // By now every known column is present and every name is known, so a differing count can only
    // come from a repeat.
    if (header.size() != kTableColumns.size()) {
        throw lines.Failure("a column is named twice in the header");
    }
    return columnAt;
}

/// One row's card, every length judged now, while the line is known.
CardFields ReadCard(const std::vector<std::string>& cells, const ColumnPlaces& columnAt) {
    // The numbers passed below are positions in kTableColumns, so reordering that list means
    // renumbering them too. The cells must be at least as many as the header's, which the caller's
    // resize ensures.
    auto cell = [&](std::size_t column) -> const std::string& { return cells[columnAt[column]]; };
    CardFields card;
    card.name = cell(0);
    if (card.name.empty()) {
        throw CardTableError("the card has no name");
    }
    card.rarity = OneCharacter(cell(1), std::nullopt, "Rarity");
    card.cardType = OneCharacter(cell(2), std::nullopt, "CardType");
    card.hp = cell(3);
    card.firepower = cell(4);
    card.armor = cell(5);
    card.stealth = OneCharacter(cell(6), ' ', "Stealth");
    card.perception = OneCharacter(cell(7), ' ', "Perception");
    card.cyberAffinity = cell(8);
    card.militaryCost = cell(9);
    card.covertCost = cell(10);
    card.cyberopsCost = cell(11);
    card.militaryProduced = OneCharacter(cell(12), ' ', "MilitaryProduced");
    card.covertProduced = OneCharacter(cell(13), ' ', "CovertProduced");
    card.cyberopsProduced = OneCharacter(cell(14), ' ', "CyberopsProduced");
    // The result is dropped: the call is made for the exception PutText throws on a text too long.
    EncodeRecord(card);
    return card;
}

}  // namespace

// Cards come back in table order, duplicates included; a table with only a header gives an empty
// vector.
std::vector<CardFields> ReadCardTable(std::istream& in, std::string_view source) {
    TableLines lines(in, source);
    if (!lines.Next()) {
        throw CardTableError(lines.Where() +
                             ": the table is empty; its first row names the columns");
    }
    const std::vector<std::string> header = SplitTabs(lines.Line());
    const ColumnPlaces columnAt = ReadHeader(lines, header);

    std::vector<CardFields> cards;
    while (lines.Next()) {
        // Rows of nothing but spaces and tabs are skipped, yet still counted in line numbers.
        // Testing this before the card limit lets blank lines follow a full table.
        if (lines.Line().find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        if (cards.size() == kMaxCards) {
            throw lines.Failure("more than " + std::to_string(kMaxCards) +
                                " cards; every reader refuses the file they would make: " +
                                CardDataTooLarge((kMaxCards + 1) * kRecordSize));
        }
        std::vector<std::string> cells = SplitTabs(lines.Line());
        // Surplus cells are refused even when empty, while a row two cells short is padded with
        // two empty ones, which ReadCard then judges like any others.
        if (cells.size() > header.size()) {
            throw lines.Failure("the row has " + std::to_string(cells.size()) +
                                " cells, the header " + std::to_string(header.size()));
        }
        cells.resize(header.size());  // editors drop trailing empty cells
        try {
            cards.push_back(ReadCard(cells, columnAt));
        } catch (const CardTableError& error) {
            // ReadCard and the helpers it calls don't know the line, so their message is wrapped
            // here with source and line number.
            throw lines.Failure(error.what());
        }
    }
    if (in.bad()) {
        throw IoError("Read error in '" + lines.Where() + "'");
    }
    return cards;
}

}  // namespace mervick::tools
