#pragma once
// The per-type card filters. Each reads only the current CardRecord and the
// settings; its tests run in a fixed order and the first failing test ends
// it, so a field behind a failing test is never converted.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <mervick/cards/card_record.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/selection.h>

namespace mervick {

/// Whether the card's rarity letter lies under the MaxRarity ceiling.
bool RarityCeilingTest(const CardRecord& card, const RefineSettings& settings);

/// Passes when the cost is exactly "0" or the resource is permitted.
inline bool CostTest(bool costIsZero, bool permission) {
    return costIsZero || permission;
}

/// A statistic a filter reads as a whole number and holds to a range of the
/// settings: the field as messages name it, its reader, the range's bounds.
struct RangedStatistic final {
    std::string_view field;
    std::string (CardRecord::*read)() const;
    std::int32_t RefineSettings::*minimum;
    std::int32_t RefineSettings::*maximum;
};

/// Which statistics a card type needs: those the filter of a card whose type
/// letter is `cardType` reads, in the order it reads them. An asset's Hp,
/// Firepower, Armor, Stealth, Perception and CyberAffinity, a base's Hp, a
/// program's CyberAffinity; none for any other letter. The filters and the
/// card data check both follow this table.
std::span<const RangedStatistic> RangedStatistics(char cardType);

/// These three throw ConversionError for a statistic they must read that is
/// not a whole number.
bool AssetFilter(const CardRecord& card, const RefineSettings& settings);
bool BaseFilter(const CardRecord& card, const RefineSettings& settings);
bool ProgramFilter(const CardRecord& card, const RefineSettings& settings);
bool EnhanceFilter(const CardRecord& card, const RefineSettings& settings);
bool IntervenFilter(const CardRecord& card, const RefineSettings& settings);

/// The filter of a drawable type.
bool PassesFilter(DrawType type, const CardRecord& card, const RefineSettings& settings);

}  // namespace mervick
