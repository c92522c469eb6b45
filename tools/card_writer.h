#pragma once
// Writes card data files: the readable card table turned into 112-byte
// records, and, for tests, records built field by field or damaged on
// purpose.

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/cards/card_record.h>
#include <mervick/text/errors.h>

namespace mervick::tools {

/// A card table that cannot become a card data file (a bad header, a field
/// too long for its record, a name given twice).
class CardTableError final : public Error {
public:
    using Error::Error;
};

/// The fields of one card as texts. The defaults make a plain common asset
/// whose statistics and costs are "0" and which produces nothing.
struct CardFields final {
    std::string name;
    char rarity = 'C';
    char cardType = card_type::kAsset;
    std::string hp = "0";
    std::string firepower = "0";
    std::string armor = "0";
    char stealth = '0';
    char perception = '0';
    std::string cyberAffinity = "0";
    std::string militaryCost = "0";
    std::string covertCost = "0";
    std::string cyberopsCost = "0";  ///< up to two characters
    char militaryProduced = ' ';     ///< a space: produces none
    char covertProduced = ' ';
    char cyberopsProduced = ' ';
};

using RecordBytes = std::array<unsigned char, kRecordSize>;

/// The record of `card`; every byte no field covers is zero. Throws
/// CardTableError when a text is longer than its field.
RecordBytes EncodeRecord(const CardFields& card);

/// Writes a short text without any check, so tests can store a length byte
/// above the field's capacity. The characters stop at the record's end.
void PutRawShortText(RecordBytes& record, std::size_t offset, std::uint8_t lengthByte,
                     std::string_view characters);

/// The records one after another, in the order given (sorted or not).
std::string JoinRecords(const std::vector<RecordBytes>& records);
std::string CardDataBytes(const std::vector<CardFields>& cards);

/// Orders the cards by `Name` in the lookup's byte order. Throws
/// CardTableError when two cards share a name.
void SortForLookup(std::vector<CardFields>& cards);

/// The longest line a card table may hold: a row of valid cells is about
/// 100 bytes, the header about 200.
inline constexpr std::size_t kMaxTableLineBytes = 64 * 1024;

/// Reads the tab-separated card table: a header row naming every column of
/// kTableColumns in any order, then one card per row. Blank rows are
/// skipped; a CR before the line end is dropped. `source` names the table in
/// messages ("cards.tsv:12: ..."). Refuses a line above kMaxTableLineBytes
/// before reading past it, and a card beyond kMaxCards (a file of more is
/// one no reader takes) before reading its row.
std::vector<CardFields> ReadCardTable(std::istream& in, std::string_view source);

inline constexpr std::array<std::string_view, 15> kTableColumns = {"Name",
                                                                   "Rarity",
                                                                   "CardType",
                                                                   "Hp",
                                                                   "Firepower",
                                                                   "Armor",
                                                                   "Stealth",
                                                                   "Perception",
                                                                   "CyberAffinity",
                                                                   "MilitaryCost",
                                                                   "CovertCost",
                                                                   "CyberopsCost",
                                                                   "MilitaryProduced",
                                                                   "CovertProduced",
                                                                   "CyberopsProduced"};

}  // namespace mervick::tools
