#pragma once
// The figures of a built deck or of what a selection offers under the
// filters: copies per type and rarity, what the copies cost and produce, and
// the spread of each statistic the filters read. Computed without a window;
// the window's Statistics window and `mervick-cli --stats` show the same.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/cards/card_record.h>
#include <mervick/deck/deck_build.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/selection.h>

namespace mervick {

class CardData;

/// The three resources of refine_vars.h, in this order.
inline constexpr std::array<Resource, 3> kResources = {Resource::Military, Resource::Covert,
                                                       Resource::Cyberops};
inline constexpr std::size_t Index(Resource resource) {
    return static_cast<std::size_t>(resource);
}
/// "military", "covert", "cyberops".
std::string_view ResourceName(Resource resource);

/// One resource over the copies. A cost is read only of the types whose
/// filter reads it (asset, enhancement, intervention) and production only
/// of bases, as the filters do.
struct ResourceFigures final {
    /// Copies whose cost text is anything but the free cost "0" ("00", " 0"
    /// and the empty text cost it, as the filters count them).
    std::int64_t costing = 0;
    /// Bases whose production mark for it is not a space.
    std::int64_t producing = 0;
    /// The sum of the costs that are whole numbers, per copy.
    std::int64_t costSum = 0;
    /// Copies costing it whose cost text is no whole number: left out of
    /// costSum, never guessed.
    std::int64_t costNotANumber = 0;
    friend bool operator==(const ResourceFigures&, const ResourceFigures&) = default;
};

/// One statistic of one card type, over that type's copies.
struct StatisticSpread final {
    DrawType type = DrawType::Asset;
    /// As the filters and their messages name it: "Hp", "Firepower",
    /// "Armor", "Stealth", "Perception", "CyberAffinity".
    std::string_view field;
    /// Copies whose value is a whole number; minimum, median and maximum
    /// mean something only when this is above 0.
    std::int64_t copies = 0;
    /// Copies whose text is no whole number: in no other figure.
    std::int64_t notANumber = 0;
    std::int32_t minimum = 0;
    /// The middle copy's value in ascending order; of an even number of
    /// copies the lower of the two middle values (a value some card has,
    /// never a half between two).
    std::int32_t median = 0;
    std::int32_t maximum = 0;
    /// Value -> copies with that value.
    std::map<std::int32_t, std::int64_t> histogram;
    friend bool operator==(const StatisticSpread&, const StatisticSpread&) = default;
};

struct DeckStatistics final {
    /// Every copy counted, found or not.
    std::int64_t copies = 0;
    /// By DrawType.
    std::array<std::int64_t, 5> byType{};
    std::int64_t headquarters = 0;
    /// Copies of a card found but of no drawable type and no headquarters.
    std::int64_t otherType = 0;
    /// Copies of names no card of the card data has: in no other figure.
    std::int64_t notFound = 0;
    /// Rarity letter -> copies of found cards.
    std::map<char, std::int64_t> byRarity;
    /// By Resource.
    std::array<ResourceFigures, 3> resources{};
    /// One per statistic each drawable type's filter reads, type by type in
    /// DrawType order and in the filter's order within a type (RangedStatistics):
    /// the asset's six, the base's Hp, the program's CyberAffinity.
    std::vector<StatisticSpread> spreads;
    friend bool operator==(const DeckStatistics&, const DeckStatistics&) = default;
};

/// Copies of one card under one type letter; `record` null for a name no
/// card has.
struct CardCopies final {
    std::int64_t copies = 0;
    char type = card_type::kAsset;
    const CardRecord* record = nullptr;
};

/// The pure step under the two below: the figures of the copies, with no
/// lookup. The type letter says which figures a copy enters ('H' is the
/// headquarters).
DeckStatistics StatisticsOfCopies(const std::vector<CardCopies>& copies);

/// The copies the selection offers under `settings`: each Pool of
/// BuildPoolRuns and every headquarters choice (a line of one). Each
/// entry's figures come from the record its filter judged: the statistics
/// make BuildPoolRuns' own lookups, in its order. Throws ConversionError or
/// IoError as BuildPoolRuns does.
DeckStatistics SelectionStatistics(const Selection& selection, const RefineSettings& settings,
                                   CardData& cards);

/// A built deck's copies. A name's figures come from the record the build's
/// filters judged: the lookups of BuildPoolRuns over `selection` under
/// `settings` are made again, and a name takes the record of its first
/// passing entry. A name no passing entry has (the headquarters, a card the
/// settings refuse since the build) is looked up on its own afterwards and
/// counted under its record's type. Throws as SelectionStatistics does.
DeckStatistics BuiltDeckStatistics(const BuiltDeck& deck, const Selection& selection,
                                   const RefineSettings& settings, CardData& cards);

/// The figures as a readable plain-text table of ASCII lines, each ending
/// in '\n': what `mervick-cli --stats` prints and the Statistics window copies.
std::string StatisticsText(const DeckStatistics& statistics);

}  // namespace mervick
