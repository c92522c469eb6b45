#pragma once
// One card of the card data file: a fixed 112-byte record written by Tandrel.
// Fields are read straight from the bytes; a length byte above its field's
// capacity is taken as the capacity, so nothing beyond the record is read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mervick {

inline constexpr std::size_t kRecordSize = 112;
/// Capacity of a card's `Name` and of every name the program stores.
inline constexpr std::size_t kNameCapacity = 45;

/// Card type letters.
namespace card_type {
inline constexpr char kAsset = 'A';
inline constexpr char kBase = 'B';
inline constexpr char kEnhancement = 'E';
inline constexpr char kHeadquarters = 'H';
inline constexpr char kIntervention = 'I';
inline constexpr char kProgram = 'P';
}  // namespace card_type

/// Byte offsets and capacities of the record's fields.
namespace layout {
inline constexpr std::size_t kName = 0;  // short text, capacity 45
inline constexpr std::size_t kRarity = 46;
inline constexpr std::size_t kCardType = 47;
inline constexpr std::size_t kHp = 49;  // short texts of capacity 2 ...
inline constexpr std::size_t kFirepower = 52;
inline constexpr std::size_t kArmor = 55;
inline constexpr std::size_t kStealth = 58;     // one character
inline constexpr std::size_t kPerception = 59;  // one character
inline constexpr std::size_t kCyberAffinity = 60;
inline constexpr std::size_t kMilitaryCost = 63;
inline constexpr std::size_t kCovertCost = 66;
inline constexpr std::size_t kCyberopsCost = 69;  // length byte and first character only
inline constexpr std::size_t kMilitaryProduced = 81;
inline constexpr std::size_t kCovertProduced = 85;
inline constexpr std::size_t kCyberopsProduced = 89;
inline constexpr std::size_t kStatCapacity = 2;
}  // namespace layout

/// The in-memory copy of one record, in the file's own 112-byte form.
struct CardRecord final {
    std::array<unsigned char, kRecordSize> bytes{};

    std::string Name() const { return ShortText(layout::kName, kNameCapacity); }
    std::string_view NameView() const { return ShortTextView(layout::kName, kNameCapacity); }
    char Rarity() const { return Char(layout::kRarity); }
    char CardType() const { return Char(layout::kCardType); }
    std::string Hp() const { return ShortText(layout::kHp, layout::kStatCapacity); }
    std::string Firepower() const { return ShortText(layout::kFirepower, layout::kStatCapacity); }
    std::string Armor() const { return ShortText(layout::kArmor, layout::kStatCapacity); }
    /// One-character statistics, as a text of that one character.
    std::string Stealth() const { return std::string(1, Char(layout::kStealth)); }
    std::string Perception() const { return std::string(1, Char(layout::kPerception)); }
    std::string CyberAffinity() const {
        return ShortText(layout::kCyberAffinity, layout::kStatCapacity);
    }
    std::string MilitaryCost() const { return ShortText(layout::kMilitaryCost, 2); }
    std::string CovertCost() const { return ShortText(layout::kCovertCost, 2); }
    /// Only the length byte and the first character are stored for this cost;
    /// a longer length shows as the first character followed by "?" so that
    /// it never reads as the free cost "0".
    std::string CyberopsCost() const;
    char MilitaryProduced() const { return Char(layout::kMilitaryProduced); }
    char CovertProduced() const { return Char(layout::kCovertProduced); }
    char CyberopsProduced() const { return Char(layout::kCyberopsProduced); }

    /// Whether a cost field holds exactly the one-character text "0".
    bool MilitaryCostIsZero() const { return CostIsZero(layout::kMilitaryCost); }
    bool CovertCostIsZero() const { return CostIsZero(layout::kCovertCost); }
    bool CyberopsCostIsZero() const { return CostIsZero(layout::kCyberopsCost); }

    /// The length byte of the short text at offset, unclamped (for damage reports).
    std::uint8_t RawLength(std::size_t offset) const { return bytes[offset]; }

    static CardRecord FromBytes(std::span<const unsigned char> record);

private:
    char Char(std::size_t offset) const { return static_cast<char>(bytes[offset]); }
    std::string_view ShortTextView(std::size_t offset, std::size_t capacity) const;
    std::string ShortText(std::size_t offset, std::size_t capacity) const {
        return std::string(ShortTextView(offset, capacity));
    }
    bool CostIsZero(std::size_t offset) const {
        return bytes[offset] == 1 && bytes[offset + 1] == '0';
    }
};

}  // namespace mervick
