/*
 * Exercises the draw filters on card records built byte by byte, and checks which of three results
 * each gives: pass, refusal, or ConversionError. Two small writers put text into the raw record.
 * From them comes a plain card that passes under the default settings, so when a test changes one
 * field or one setting, a different result can be traced to that change. Blank or non-numeric
 * fields show the order of checks: they throw only when a filter gets as far as converting them,
 * so a plain refusal proves that an earlier check ended the filter.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/refine/filters.h>
#include <mervick/text/errors.h>

namespace mervick {
namespace {

// Writes a length-prefixed text: the count goes in the byte at the offset, the characters follow
// with no terminator. "12" at offset p gives p = 2, p+1 = '1', p+2 = '2'. Bytes past a shorter new
// text keep their old content, so the length alone marks the end. The caller must choose text that
// fits its field.
void SetShort(CardRecord& card, std::size_t offset, std::string_view text) {
    card.bytes[offset] = static_cast<unsigned char>(text.size());
    std::copy(text.begin(), text.end(), card.bytes.begin() + static_cast<long>(offset) + 1);
}

// For fields that are one bare character without a length byte. Writing such a field with SetShort
// would leave the length, not the character, at the offset.
void SetChar(CardRecord& card, std::size_t offset, char c) {
    card.bytes[offset] = static_cast<unsigned char>(c);
}

/// A common card that passes every filter under the default settings: all
/// statistics inside 1..99, every cost "0", producing military only.
CardRecord PlainCard() {
    CardRecord card;
    SetChar(card, layout::kRarity, 'C');
    SetShort(card, layout::kHp, "3");
    SetShort(card, layout::kFirepower, "2");
    SetShort(card, layout::kArmor, "4");
    SetChar(card, layout::kStealth, '1');
    SetChar(card, layout::kPerception, '2');
    SetShort(card, layout::kCyberAffinity, "5");
    // Exactly "0" counts as free, so a test can switch a cost permission off without this card
    // being refused for its cost.
    SetShort(card, layout::kMilitaryCost, "0");
    SetShort(card, layout::kCovertCost, "0");
    SetShort(card, layout::kCyberopsCost, "0");
    SetChar(card, layout::kMilitaryProduced, 'M');
    // Covert and cyberops need a real space here: another byte, even a zero, counts as production
    // and would bring in their permissions.
    SetChar(card, layout::kCovertProduced, ' ');
    SetChar(card, layout::kCyberopsProduced, ' ');
    return card;
}

// Returns a fresh copy, so a test may change its settings without affecting the next one.
RefineSettings Defaults() {
    RefineSettings settings;
    ResetRefineSettings(settings);
    return settings;
}

// The ceiling is matched as exact text, so a change of case or an extra space makes a ceiling that
// nothing passes. The letter X shows how an unlisted rarity is treated: "Common" and "Uncommon"
// refuse it, "Rare" and "Very Rare" let it through.
TEST(RarityCeilingTest, MatchesTheCeilingTable) {
    // Columns: the letters C, U, R, V and X (a letter outside the four).
    struct Row {
        const char* ceiling;
        const char* passes;  // one of 'y'/'n' per letter
    };
    const Row rows[] = {
        {"Common", "ynnnn"},     {"Uncommon", "yynnn"}, {"Rare", "yyyny"},
        {"Very Rare", "yyyyy"},  {"rare", "nnnnn"},     {"Very rare", "nnnnn"},
        {"Very Rare ", "nnnnn"}, {"", "nnnnn"},         {" Rare", "nnnnn"},
    };
    const std::string_view letters = "CURVX";
    for (const Row& row : rows) {
        // The index pairs a letter with its mark, so each passes string needs one mark per letter.
        // For "Rare", index 3 pairs V with 'n', a refusal, and index 4 pairs X with 'y'.
        for (std::size_t i = 0; i < letters.size(); ++i) {
            SCOPED_TRACE(std::string("ceiling '") + row.ceiling + "', letter " + letters[i]);
            CardRecord card = PlainCard();
            SetChar(card, layout::kRarity, letters[i]);
            RefineSettings settings = Defaults();
            settings.MaxRarity = row.ceiling;
            EXPECT_EQ(RarityCeilingTest(card, settings), row.passes[i] == 'y');
        }
    }
}

// The other tests lean on this one: a refusal after a single change means something only because
// the unchanged card passes.
TEST(Filters, EveryTypePassesAPlainCardUnderDefaults) {
    const CardRecord card = PlainCard();
    const RefineSettings settings = Defaults();
    for (const DrawType type : kDrawTypes) {
        SCOPED_TRACE(std::string(TypeName(type)));
        EXPECT_TRUE(PassesFilter(type, card, settings));
    }
}

// The plain card is common, the lowest rarity, and still fails, because "very rare" differs from
// the known ceiling in case. This holds for the types without ranged statistics too.
TEST(Filters, AnUnknownRarityCeilingStopsEveryType) {
    const CardRecord card = PlainCard();
    RefineSettings settings = Defaults();
    settings.MaxRarity = "very rare";
    for (const DrawType type : kDrawTypes) {
        SCOPED_TRACE(std::string(TypeName(type)));
        EXPECT_FALSE(PassesFilter(type, card, settings));
    }
}

TEST(Filters, OnlyTheExactTextZeroIsAFreeCost) {
    struct CostField {
        std::size_t offset;
        // Member pointers let one loop switch the same cost's permission for all three card types
        // that have one.
        bool RefineSettings::*asset;
        bool RefineSettings::*enhance;
        bool RefineSettings::*interven;
    };
    const CostField fields[] = {
        {layout::kMilitaryCost, &RefineSettings::AssetMil, &RefineSettings::EnhanceMil,
         &RefineSettings::IntervenMil},
        {layout::kCovertCost, &RefineSettings::AssetCov, &RefineSettings::EnhanceCov,
         &RefineSettings::IntervenCov},
        {layout::kCyberopsCost, &RefineSettings::AssetCyb, &RefineSettings::EnhanceCyb,
         &RefineSettings::IntervenCyb},
    };
    struct Cost {
        std::string_view text;
        bool free;
    };
    // The comparison is on text, not on value: "00" and " 0" are not free although both look like
    // zero. A blank cost is likewise just not free; it raises no conversion failure.
    const Cost costs[] = {{"0", true}, {"00", false}, {" 0", false},
                          {"", false}, {"1", false},  {"0 ", false}};
    for (const CostField& field : fields) {
        for (const Cost& cost : costs) {
            for (const bool permitted : {true, false}) {
                SCOPED_TRACE("offset " + std::to_string(field.offset) + " cost '" +
                             std::string(cost.text) + "' permitted " + std::to_string(permitted));
                // A new card for each combination keeps the other two costs at "0", so only the
                // field under test can cause a refusal.
                CardRecord card = PlainCard();
                SetShort(card, field.offset, cost.text);
                RefineSettings settings = Defaults();
                settings.*field.asset = permitted;
                settings.*field.enhance = permitted;
                settings.*field.interven = permitted;
                // A refusal needs both a cost other than "0" and a permission that is off. Cost
                // "1" passes when permitted, and cost "0" passes even when not.
                const bool expected = cost.free || permitted;
                EXPECT_EQ(AssetFilter(card, settings), expected);
                EXPECT_EQ(EnhanceFilter(card, settings), expected);
                EXPECT_EQ(IntervenFilter(card, settings), expected);
            }
        }
    }
}

// The covert cost of "2" makes the covert permission matter. Only the asset one is switched off,
// so the enhancement and intervention filters still pass the same card.
TEST(Filters, PermissionOfOneTypeDoesNotGateAnother) {
    CardRecord card = PlainCard();
    SetShort(card, layout::kCovertCost, "2");
    RefineSettings settings = Defaults();
    settings.AssetCov = false;
    settings.GlobalCov = false;  // read by no filter
    EXPECT_FALSE(AssetFilter(card, settings));
    EXPECT_TRUE(EnhanceFilter(card, settings));
    EXPECT_TRUE(IntervenFilter(card, settings));
}

// Runs every statistic through the same bounds. The other five keep their plain values and default
// ranges, so the one being changed decides the result.
TEST(AssetFilter, EachStatisticIsBoundedInclusively) {
    struct Stat {
        const char* name;
        std::size_t offset;
        // Chooses the writer. A one-character statistic holds the digit itself, the others a
        // length byte and then the digits.
        bool oneCharacter;
        std::int32_t RefineSettings::*minimum;
        std::int32_t RefineSettings::*maximum;
    };
    using RS = RefineSettings;
    const Stat stats[] = {
        {"Hp", layout::kHp, false, &RS::AssetMinHp, &RS::AssetMaxHp},
        {"Firepower", layout::kFirepower, false, &RS::AssetMinFp, &RS::AssetMaxFp},
        {"Armor", layout::kArmor, false, &RS::AssetMinArmor, &RS::AssetMaxArmor},
        {"Stealth", layout::kStealth, true, &RS::AssetMinStealth, &RS::AssetMaxStealth},
        {"Perception", layout::kPerception, true, &RS::AssetMinPerc, &RS::AssetMaxPerc},
        {"CyberAffinity", layout::kCyberAffinity, false, &RS::AssetMinCa, &RS::AssetMaxCa},
    };
    struct Bounds {
        int minimum, maximum;
        char value;
        bool passes;
    };
    // A range of 4..4 accepts '4' and refuses both neighbours, and 2..6 accepts each of its ends,
    // so an exclusive comparison on either side would fail here.
    const Bounds cases[] = {
        {1, 99, '0', false},  // the default minimum is 1, so a 0 never passes by default
        {0, 99, '0', true},  {4, 4, '4', true}, {4, 4, '3', false},
        {4, 4, '5', false},  {2, 6, '2', true}, {2, 6, '6', true},
    };
    for (const Stat& stat : stats) {
        for (const Bounds& c : cases) {
            SCOPED_TRACE(std::string(stat.name) + " " + c.value + " in " +
                         std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
            CardRecord card = PlainCard();
            if (stat.oneCharacter) {
                SetChar(card, stat.offset, c.value);
            } else {
                SetShort(card, stat.offset, std::string(1, c.value));
            }
            RefineSettings settings = Defaults();
            settings.*stat.minimum = c.minimum;
            settings.*stat.maximum = c.maximum;
            EXPECT_EQ(AssetFilter(card, settings), c.passes);
        }
    }
}

// Compared as text, "12" would sort before "9" and pass a maximum of 9. As a number it is refused
// there, and accepted once the maximum is 12.
TEST(AssetFilter, TwoDigitStatisticsCompareAsNumbers) {
    CardRecord card = PlainCard();
    SetShort(card, layout::kHp, "12");
    RefineSettings settings = Defaults();
    settings.AssetMaxHp = 9;
    EXPECT_FALSE(AssetFilter(card, settings));
    settings.AssetMaxHp = 12;
    EXPECT_TRUE(AssetFilter(card, settings));
}

// Fixes the order of the asset checks: costs first, then Hp, then Firepower. Moving a conversion
// ahead of these would turn the refusals below into exceptions.
TEST(AssetFilter, ABlankStatisticFailsOnlyWhenItIsReached) {
    CardRecord card = PlainCard();
    SetShort(card, layout::kFirepower, "");
    RefineSettings settings = Defaults();
    EXPECT_THROW(AssetFilter(card, settings), ConversionError);

    // Hp above its range ends the filter before Firepower is read.
    settings.AssetMaxHp = 2;
    EXPECT_FALSE(AssetFilter(card, settings));
    // So does a cost that is not permitted, the very first test.
    settings = Defaults();
    // The reset brought Hp back into range and Firepower is still blank, so the refusal below can
    // only come from the cost. Were AssetMil left on, the filter would go on and throw.
    SetShort(card, layout::kMilitaryCost, "3");
    settings.AssetMil = false;
    EXPECT_FALSE(AssetFilter(card, settings));
}

// Text that is not wholly a number throws instead of counting as out of range. That includes a
// good digit with a space after it, as in "3 ", and a lone sign.
TEST(AssetFilter, NonNumericStatisticsAreConversionFailures) {
    struct Case {
        std::size_t offset;
        bool oneCharacter;
        const char* text;
    };
    const Case cases[] = {
        {layout::kHp, false, " "},        {layout::kHp, false, "3 "},
        {layout::kArmor, false, "x"},     {layout::kStealth, true, " "},
        {layout::kPerception, true, "-"}, {layout::kCyberAffinity, false, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("offset ") + std::to_string(c.offset) + " '" + c.text + "'");
        CardRecord card = PlainCard();
        if (c.oneCharacter) {
            SetChar(card, c.offset, c.text[0]);
        } else {
            SetShort(card, c.offset, c.text);
        }
        EXPECT_THROW(AssetFilter(card, Defaults()), ConversionError);
    }
}

// The card data check reports a record by RangedStatistics; a load's count
// fails on exactly the statistics the type's filter converts. The two agree.
TEST(RangedStatistics, AreTheStatisticsEachFilterConverts) {
    struct Field {
        const char* name;
        std::size_t offset;
        bool oneCharacter;
    };
    const Field fields[] = {
        {"Hp", layout::kHp, false},
        {"Firepower", layout::kFirepower, false},
        {"Armor", layout::kArmor, false},
        {"Stealth", layout::kStealth, true},
        {"Perception", layout::kPerception, true},
        {"CyberAffinity", layout::kCyberAffinity, false},
    };
    struct Case {
        DrawType type;
        // Listed in the order RangedStatistics gives them, because the two vectors are compared
        // element by element.
        std::vector<std::string> needed;
    };
    const Case cases[] = {
        {DrawType::Asset, {"Hp", "Firepower", "Armor", "Stealth", "Perception", "CyberAffinity"}},
        {DrawType::Base, {"Hp"}},
        {DrawType::Enhancement, {}},
        {DrawType::Intervention, {}},
        {DrawType::Program, {"CyberAffinity"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(TypeName(c.type)));
        std::vector<std::string> listed;
        for (const RangedStatistic& statistic : RangedStatistics(TypeLetter(c.type))) {
            listed.emplace_back(statistic.field);
        }
        EXPECT_EQ(listed, c.needed);
        for (const Field& field : fields) {
            SCOPED_TRACE(field.name);
            CardRecord card = PlainCard();
            if (field.oneCharacter) {
                // One field at a time becomes 'x', which cannot be converted. For a base, 'x' in
                // Hp must throw while 'x' in Armor must go unnoticed.
                SetChar(card, field.offset, 'x');
            } else {
                SetShort(card, field.offset, "x");
            }
            const bool needed =
                std::find(c.needed.begin(), c.needed.end(), field.name) != c.needed.end();
            if (needed) {
                EXPECT_THROW(PassesFilter(c.type, card, Defaults()), ConversionError);
            } else {
                // Expects a pass, not merely the absence of an exception: a field the type does
                // not use must not lead to a refusal either.
                EXPECT_TRUE(PassesFilter(c.type, card, Defaults()));
            }
        }
    }
    // A headquarters card has a type letter but is not among the draw types tested above, so its
    // empty list is checked separately.
    EXPECT_TRUE(RangedStatistics(card_type::kHeadquarters).empty());
}

// Each resource produced needs its own permission, and a base producing nothing needs
// BaseNoResource instead. "MC " with covert off fails though military is on; with only cyberops
// off it passes, since its third mark is a space.
TEST(BaseFilter, ProductionNeedsEachOfItsPermissions) {
    struct Case {
        const char* produced;  // military, covert, cyberops marks
        // The first flag counts only when all three marks are spaces: "   " fails without it even
        // if the other three are on, and "M  " passes without it.
        bool noResource, mil, cov, cyb;
        bool passes;
    };
    const Case cases[] = {
        {"   ", true, false, false, false, true},    {"   ", false, true, true, true, false},
        {"M  ", false, true, true, true, true},      {"M  ", true, false, true, true, false},
        {"MC ", true, true, false, true, false},     {"MC ", false, true, true, false, true},
        {" CY", true, true, true, false, false},     {"  Y", false, false, false, true, true},
        {"\x01  ", false, true, false, false, true},  // any byte but a space produces
        {"0  ", false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("produced '") + c.produced + "'");
        CardRecord card = PlainCard();
        SetChar(card, layout::kMilitaryProduced, c.produced[0]);
        SetChar(card, layout::kCovertProduced, c.produced[1]);
        SetChar(card, layout::kCyberopsProduced, c.produced[2]);
        RefineSettings settings = Defaults();
        settings.BaseNoResource = c.noResource;
        settings.BaseMil = c.mil;
        settings.BaseCov = c.cov;
        settings.BaseCyb = c.cyb;
        EXPECT_EQ(BaseFilter(card, settings), c.passes);
    }
}

// Separates the results for a bad Hp: "0" is a number below the default minimum of 1 and is
// refused, while a blank has no number and throws.
TEST(BaseFilter, HpRangeAndItsBlankField) {
    CardRecord card = PlainCard();
    SetShort(card, layout::kHp, "0");
    EXPECT_FALSE(BaseFilter(card, Defaults()));
    SetShort(card, layout::kHp, "");
    EXPECT_THROW(BaseFilter(card, Defaults()), ConversionError);
    // A refused production comes first, so the blank Hp is never read.
    RefineSettings settings = Defaults();
    settings.BaseMil = false;
    EXPECT_FALSE(BaseFilter(card, settings));
    // Base filters ignore the other statistics and the costs.
    card = PlainCard();
    SetShort(card, layout::kFirepower, "");
    SetShort(card, layout::kMilitaryCost, "9");
    settings = Defaults();
    settings.AssetMil = false;
    // The asset filter would refuse this card for its cost of "9" with AssetMil off, so the pass
    // shows that neither that cost nor the blank Firepower is consulted.
    EXPECT_TRUE(BaseFilter(card, settings));
}

// With GlobalCyb off the filter returns before it converts the blank affinity; with it on, the
// same card throws.
TEST(ProgramFilter, GeneralCyberopsGatesBeforeCyberAffinityIsRead) {
    CardRecord card = PlainCard();
    SetShort(card, layout::kCyberAffinity, "");
    RefineSettings settings = Defaults();
    settings.GlobalCyb = false;
    EXPECT_FALSE(ProgramFilter(card, settings));
    settings.GlobalCyb = true;
    EXPECT_THROW(ProgramFilter(card, settings), ConversionError);

    // Only the card is renewed. The settings carry on with GlobalCyb on, which the passes below
    // depend on.
    card = PlainCard();
    SetShort(card, layout::kCyberAffinity, "7");
    SetShort(card, layout::kCyberopsCost, "3");
    settings.AssetCyb = settings.EnhanceCyb = settings.IntervenCyb = false;
    EXPECT_TRUE(ProgramFilter(card, settings)) << "a program's costs are not looked at";
    // The range 7..7 holds just the card's affinity of 7, and 8..99 below begins one above it.
    settings.ProgramMinCa = settings.ProgramMaxCa = 7;
    EXPECT_TRUE(ProgramFilter(card, settings));
    settings.ProgramMinCa = 8;
    settings.ProgramMaxCa = 99;
    EXPECT_FALSE(ProgramFilter(card, settings));
    // Restores the default minimum of 1, so an affinity of "0" is refused for its value.
    settings = Defaults();
    SetShort(card, layout::kCyberAffinity, "0");
    EXPECT_FALSE(ProgramFilter(card, settings));
}

}  // namespace
}  // namespace mervick
