#include <mervick/refine/filters.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>
#include <mervick/text/text_to_integer.h>

namespace mervick {

bool RarityCeilingTest(const CardRecord& card, const RefineSettings& settings) {
    const char rarity = card.Rarity();
    const std::string& ceiling = settings.MaxRarity;
    if (ceiling == kCommon) {
        return rarity == 'C';
    }
    if (ceiling == kUncommon) {
        return rarity == 'C' || rarity == 'U';
    }
    // The one ceiling written as an exclusion: letters outside C, U, R and V
    // count as rare and pass it.
    if (ceiling == kRare) {
        return rarity != 'V';
    }
    return ceiling == kVeryRare;
}

namespace {

/// A statistic read as a whole number; a failure names the card and the
/// field, so the player knows which record to mend.
std::int32_t Statistic(const CardRecord& card, std::string_view field,
                       const std::string& statistic) {
    const std::optional<std::int32_t> value = TryTextToInteger(statistic);
    if (!value) {
        throw ConversionError(statistic,
                              "card " + Quoted(card.NameView()) + ", field " + std::string(field));
    }
    return *value;
}

bool InRange(const CardRecord& card, std::string_view field, const std::string& statistic,
             std::int32_t minimum, std::int32_t maximum) {
    // Two conversions, as two separate tests: a value below the minimum ends
    // the filter before the maximum is compared.
    if (Statistic(card, field, statistic) < minimum) {
        return false;
    }
    return Statistic(card, field, statistic) <= maximum;
}

using RS = RefineSettings;

constexpr RangedStatistic kAssetStatistics[] = {
    {"Hp", &CardRecord::Hp, &RS::AssetMinHp, &RS::AssetMaxHp},
    {"Firepower", &CardRecord::Firepower, &RS::AssetMinFp, &RS::AssetMaxFp},
    {"Armor", &CardRecord::Armor, &RS::AssetMinArmor, &RS::AssetMaxArmor},
    {"Stealth", &CardRecord::Stealth, &RS::AssetMinStealth, &RS::AssetMaxStealth},
    {"Perception", &CardRecord::Perception, &RS::AssetMinPerc, &RS::AssetMaxPerc},
    {"CyberAffinity", &CardRecord::CyberAffinity, &RS::AssetMinCa, &RS::AssetMaxCa},
};
constexpr RangedStatistic kBaseStatistics[] = {
    {"Hp", &CardRecord::Hp, &RS::BaseMinHp, &RS::BaseMaxHp},
};
constexpr RangedStatistic kProgramStatistics[] = {
    {"CyberAffinity", &CardRecord::CyberAffinity, &RS::ProgramMinCa, &RS::ProgramMaxCa},
};

/// Each statistic a card of type `cardType` needs in its range, in the
/// table's order: the first outside ends the test before the next is read.
bool StatisticsInRange(char cardType, const CardRecord& card, const RefineSettings& settings) {
    for (const RangedStatistic& statistic : RangedStatistics(cardType)) {
        if (!InRange(card, statistic.field, (card.*statistic.read)(), settings.*statistic.minimum,
                     settings.*statistic.maximum)) {
            return false;
        }
    }
    return true;
}

bool Produces(char mark) {
    return mark != ' ';
}

}  // namespace

std::span<const RangedStatistic> RangedStatistics(char cardType) {
    switch (cardType) {
        case card_type::kAsset:
            return kAssetStatistics;
        case card_type::kBase:
            return kBaseStatistics;
        case card_type::kProgram:
            return kProgramStatistics;
        default:
            return {};
    }
}

bool AssetFilter(const CardRecord& card, const RefineSettings& settings) {
    return CostTest(card.MilitaryCostIsZero(), settings.AssetMil) &&
           CostTest(card.CovertCostIsZero(), settings.AssetCov) &&
           CostTest(card.CyberopsCostIsZero(), settings.AssetCyb) &&
           StatisticsInRange(card_type::kAsset, card, settings) &&
           RarityCeilingTest(card, settings);
}

bool BaseFilter(const CardRecord& card, const RefineSettings& settings) {
    const bool military = Produces(card.MilitaryProduced());
    const bool covert = Produces(card.CovertProduced());
    const bool cyberops = Produces(card.CyberopsProduced());
    if (!military && !covert && !cyberops && !settings.BaseNoResource) {
        return false;
    }
    return (!military || settings.BaseMil) && (!covert || settings.BaseCov) &&
           (!cyberops || settings.BaseCyb) && StatisticsInRange(card_type::kBase, card, settings) &&
           RarityCeilingTest(card, settings);
}

bool EnhanceFilter(const CardRecord& card, const RefineSettings& settings) {
    return CostTest(card.MilitaryCostIsZero(), settings.EnhanceMil) &&
           CostTest(card.CovertCostIsZero(), settings.EnhanceCov) &&
           CostTest(card.CyberopsCostIsZero(), settings.EnhanceCyb) &&
           RarityCeilingTest(card, settings);
}

bool IntervenFilter(const CardRecord& card, const RefineSettings& settings) {
    return CostTest(card.MilitaryCostIsZero(), settings.IntervenMil) &&
           CostTest(card.CovertCostIsZero(), settings.IntervenCov) &&
           CostTest(card.CyberopsCostIsZero(), settings.IntervenCyb) &&
           RarityCeilingTest(card, settings);
}

bool ProgramFilter(const CardRecord& card, const RefineSettings& settings) {
    // Without the general cyberops permission no program passes, and its
    // cyber affinity is never read.
    return settings.GlobalCyb && StatisticsInRange(card_type::kProgram, card, settings) &&
           RarityCeilingTest(card, settings);
}

bool PassesFilter(DrawType type, const CardRecord& card, const RefineSettings& settings) {
    switch (type) {
        case DrawType::Asset:
            return AssetFilter(card, settings);
        case DrawType::Base:
            return BaseFilter(card, settings);
        case DrawType::Enhancement:
            return EnhanceFilter(card, settings);
        case DrawType::Intervention:
            return IntervenFilter(card, settings);
        case DrawType::Program:
            return ProgramFilter(card, settings);
    }
    return false;
}

}  // namespace mervick
