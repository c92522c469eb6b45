/*
 * Decides whether a card may be drawn under the player's refine settings. PassesFilter picks the
 * filter for the draw type, and each filter joins its tests with &&, so the first failed test
 * settles the answer. The order of the tests matters, because reading a statistic can throw: a
 * card turned down earlier never has its later statistics converted.
 */
#include <mervick/errors.h>
#include <mervick/filters.h>
#include <mervick/messages.h>
#include <mervick/text_to_integer.h>

namespace mervick {

// The ceiling is matched by its text, and one that equals none of the four names lets no card
// through. A letter such as 'X' fails the common and uncommon ceilings but passes the rare and
// very rare ones.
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

// Both bounds are inclusive: with 2 to 5, a value of 5 passes and 6 fails. A minimum above the
// maximum turns every number down. Text that is no whole number throws ConversionError instead of
// counting as out of range.
bool InRange(const CardRecord& card, std::string_view field, const std::string& statistic,
             std::int32_t minimum, std::int32_t maximum) {
    // Two conversions, as two separate tests: a value below the minimum ends
    // the filter before the maximum is compared.
    if (Statistic(card, field, statistic) < minimum) {
        return false;
    }
    return Statistic(card, field, statistic) <= maximum;
}

// A space is the mark for producing nothing; every other character counts as producing.
bool Produces(char mark) {
    return mark != ' ';
}

}  // namespace

// The cost tests come first, so a card they reject is dropped without an error even when its Hp is
// not a number. Moving a range test ahead of them would make such a card throw.
bool AssetFilter(const CardRecord& card, const RefineSettings& settings) {
    return CostTest(card.MilitaryCostIsZero(), settings.AssetMil) &&
           CostTest(card.CovertCostIsZero(), settings.AssetCov) &&
           CostTest(card.CyberopsCostIsZero(), settings.AssetCyb) &&
           InRange(card, "Hp", card.Hp(), settings.AssetMinHp, settings.AssetMaxHp) &&
           InRange(card, "Firepower", card.Firepower(), settings.AssetMinFp, settings.AssetMaxFp) &&
           InRange(card, "Armor", card.Armor(), settings.AssetMinArmor, settings.AssetMaxArmor) &&
           InRange(card, "Stealth", card.Stealth(), settings.AssetMinStealth,
                   settings.AssetMaxStealth) &&
           InRange(card, "Perception", card.Perception(), settings.AssetMinPerc,
                   settings.AssetMaxPerc) &&
           InRange(card, "CyberAffinity", card.CyberAffinity(), settings.AssetMinCa,
                   settings.AssetMaxCa) &&
           RarityCeilingTest(card, settings);
}

bool BaseFilter(const CardRecord& card, const RefineSettings& settings) {
    const bool military = Produces(card.MilitaryProduced());
    const bool covert = Produces(card.CovertProduced());
    const bool cyberops = Produces(card.CyberopsProduced());
    // A base that produces nothing would meet all three resource conditions below, so its own
    // setting has to decide here.
    if (!military && !covert && !cyberops && !settings.BaseNoResource) {
        return false;
    }
    // Each resource the base produces must be allowed, not just one of them: a base producing
    // military and covert fails when BaseMil is set and BaseCov is not. Resources it doesn't
    // produce have no say.
    return (!military || settings.BaseMil) && (!covert || settings.BaseCov) &&
           (!cyberops || settings.BaseCyb) &&
           InRange(card, "Hp", card.Hp(), settings.BaseMinHp, settings.BaseMaxHp) &&
           RarityCeilingTest(card, settings);
}

// No statistic is read here, so a malformed number in the record goes unnoticed for this type.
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
    return settings.GlobalCyb &&
           InRange(card, "CyberAffinity", card.CyberAffinity(), settings.ProgramMinCa,
                   settings.ProgramMaxCa) &&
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
    // Reached only by a value that matches none of the cases; such a card is turned down. A new
    // draw type needs its own case above, or all its cards end here.
    return false;
}

}  // namespace mervick
