#pragma once
// The Selection: what a loaded deck list offers to draw from.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mervick {

class CardData;
class DeckLineList;
class DeckListReader;

/// The five drawable card types, always handled in this order.
enum class DrawType : std::uint8_t { Asset, Base, Enhancement, Intervention, Program };
inline constexpr std::array<DrawType, 5> kDrawTypes = {DrawType::Asset, DrawType::Base,
                                                       DrawType::Enhancement,
                                                       DrawType::Intervention, DrawType::Program};
inline constexpr std::size_t Index(DrawType type) {
    return static_cast<std::size_t>(type);
}
/// "asset", "base", "enhancement", "intervention", "program".
std::string_view TypeName(DrawType type);
/// The card type letter of a drawable type ('A', 'B', 'E', 'I', 'P').
char TypeLetter(DrawType type);

/// A counted card name; the name holds the card's whole `Name`.
struct CardEntry final {
    std::int32_t count = 0;
    std::string name;
    friend bool operator==(const CardEntry&, const CardEntry&) = default;
};

struct Selection final {
    /// By DrawType, in deck list order. Of a run of lines of one card in a
    /// type's list, the first is an entry of its own (its lookup may resume
    /// past a record of that name) and the rest are one entry of their
    /// summed count while their counts stay at or above 0 (or below) and the
    /// sum fits: each of them asks again for the name just asked for and
    /// finds what the line before it found. So every count, filter and draw
    /// comes out as it would from the lines one by one, in any card data
    /// file, and a list repeating a card millions of times holds two entries.
    std::array<std::vector<CardEntry>, 5> lists;
    std::array<std::int32_t, 5> totals{};  ///< sums of the lists' counts (wrapping)
    /// Entry 0 is the placeholder {0, ""} for the normal headquarters and one
    /// choice of the Random draw; then one entry per run of neighbouring
    /// headquarters lines naming one card, in line order, its count the
    /// number of those lines: as many choices, each one a line.
    std::vector<CardEntry> hqList{CardEntry{}};

    const std::vector<CardEntry>& List(DrawType type) const { return lists[Index(type)]; }
    std::int32_t Total(DrawType type) const { return totals[Index(type)]; }
};

inline constexpr std::string_view kRandomHq = "Random";
inline constexpr std::string_view kNormalHq = "Normal HQ";

/// What the headquarters box offers after a load.
struct HqChoices final {
    std::vector<std::string> items{std::string(kNormalHq)};
    std::string text{kNormalHq};
    friend bool operator==(const HqChoices&, const HqChoices&) = default;
};

/// Called now and then during a load with the lines read so far; returning
/// false stops the load (LoadSelection then throws LoadCancelled).
using LoadProgress = std::function<bool(std::int64_t linesRead)>;

/// A load stopped by its LoadProgress.
struct LoadCancelled final {};

/// Reads the whole deck list into `selection`, `cardList` (one line per
/// found card, with the card's full `Name`) and `hqChoices`. Lines whose name
/// matches no card are skipped. On a failure the outputs are left partly
/// filled and the exception (ConversionError or IoError) passes on.
void LoadSelection(DeckListReader& reader, CardData& cards, Selection& selection,
                   DeckLineList& cardList, HqChoices& hqChoices, const LoadProgress& progress = {});

}  // namespace mervick
