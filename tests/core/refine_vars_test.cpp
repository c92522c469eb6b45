/*
 * Checks the refine settings: resetting them, setting one by name from text, and testing min/max
 * pairs for reversal. RefineFields ties a name to a member pointer, to a flag or to a bound, and a
 * field with neither is the rarity text. Many cases reset a RefineSettings, copy it and compare
 * whole structs after a call, so a stray write to another member shows. Setting and checking both
 * answer with a Problem, whose empty text means success.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>

#include <mervick/refine/refine_vars.h>

namespace mervick {
namespace {

// Moves members of all three kinds (flags, bounds, rarity) off their defaults. -7 and 1234 are
// assigned directly, since SetRefineField would refuse them as outside 1..99; the reset must
// therefore work from values that are out of range too.
RefineSettings Scrambled() {
    RefineSettings settings;
    settings.BaseNoResource = false;
    settings.GlobalCyb = false;
    settings.AssetMinStealth = -7;
    settings.ProgramMaxCa = 1234;
    settings.MaxRarity = "Common";
    return settings;
}

TEST(ResetRefineSettings, RestoresEveryDefault) {
    RefineSettings settings = Scrambled();
    ResetRefineSettings(settings);

    for (const RefineField& field : RefineFields()) {
        SCOPED_TRACE(std::string(field.name));
        if (field.flag != nullptr) {
            EXPECT_TRUE(settings.*field.flag);
        } else if (field.bound != nullptr) {
            // The expected default comes from the name: BaseMaxHp must be 99, BaseMinHp 1.
            // MaxRarity also contains "Max" but has no bound pointer, so it never gets here.
            const bool isMaximum = field.name.find("Max") != std::string_view::npos;
            EXPECT_EQ(settings.*field.bound, isMaximum ? 99 : 1);
        } else {
            EXPECT_EQ(settings.MaxRarity, "Very Rare");
        }
    }
    // Spot checks that do not go through the field table.
    EXPECT_TRUE(settings.BaseNoResource);
    EXPECT_TRUE(settings.IntervenCyb);
    EXPECT_EQ(settings.AssetMinStealth, 1);
    EXPECT_EQ(settings.ProgramMaxCa, 99);
}

TEST(RefineFields, EachNameReachesItsOwnMemberOnly) {
    const auto fields = RefineFields();
    // Asserted rather than expected, because fields[16] below would read past the end of a shorter
    // table. The three names pin the table's order at its start, middle and end.
    ASSERT_EQ(fields.size(), 33u);
    EXPECT_EQ(fields.front().name, "BaseNoResource");
    EXPECT_EQ(fields[16].name, "BaseMaxHp");
    EXPECT_EQ(fields.back().name, "MaxRarity");

    std::set<std::string_view> names;
    for (const RefineField& field : fields) {
        SCOPED_TRACE(std::string(field.name));
        EXPECT_TRUE(names.insert(field.name).second) << "duplicate name";

        RefineSettings settings;
        ResetRefineSettings(settings);
        const RefineSettings before = settings;
        // Each value must differ from the default of its kind (true, 1 or 99, "Very Rare");
        // otherwise the EXPECT_NE below could not tell a write from no write.
        const char* value = field.flag != nullptr    ? "false"
                            : field.bound != nullptr ? "42"
                                                     : "Rare";
        ASSERT_EQ(SetRefineField(settings, field.name, value).text(), "");
        EXPECT_NE(settings, before);

        // Undoing exactly the named member must give back the defaults, so
        // nothing else was touched.
        if (field.flag != nullptr) {
            EXPECT_FALSE(settings.*field.flag);
            settings.*field.flag = true;
        } else if (field.bound != nullptr) {
            EXPECT_EQ(settings.*field.bound, 42);
            // A bound's default is 1 or 99 depending on the field, so it is taken from the copy,
            // while a flag's is true for each field.
            settings.*field.bound = before.*field.bound;
        } else {
            EXPECT_EQ(settings.MaxRarity, "Rare");
            settings.MaxRarity = before.MaxRarity;
        }
        EXPECT_EQ(settings, before);
    }
}

TEST(SetRefineField, NamesMapToTheFieldsTheyName) {
    RefineSettings settings;
    ResetRefineSettings(settings);
    ASSERT_EQ(SetRefineField(settings, "AssetMinStealth", "5").text(), "");
    ASSERT_EQ(SetRefineField(settings, "BaseCov", "0").text(), "");
    // A leading $ marks hexadecimal, so "$10" is read as 1 * 16 + 0 = 16.
    ASSERT_EQ(SetRefineField(settings, "ProgramMinCa", "$10").text(), "");
    ASSERT_EQ(SetRefineField(settings, "GlobalCyb", "false").text(), "");
    EXPECT_EQ(settings.AssetMinStealth, 5);
    EXPECT_FALSE(settings.BaseCov);
    EXPECT_EQ(settings.ProgramMinCa, 16);
    EXPECT_FALSE(settings.GlobalCyb);
    // Set while the flag is false, so that "1" has to turn it back on to pass.
    ASSERT_EQ(SetRefineField(settings, "GlobalCyb", "1").text(), "");
    EXPECT_TRUE(settings.GlobalCyb);
}

TEST(SetRefineField, RarityTakesAnyTextAsIs) {
    RefineSettings settings;
    // The trailing blank in "Very Rare " must survive, and neither empty nor unknown text is
    // refused. No reset is needed, since only MaxRarity is looked at.
    for (const char* text : {"", "rare", "Very Rare ", "anything at all"}) {
        ASSERT_EQ(SetRefineField(settings, "MaxRarity", text).text(), "");
        EXPECT_EQ(settings.MaxRarity, text);
    }
}

TEST(SetRefineField, RejectsBadInputAndLeavesSettingsAlone) {
    struct Case {
        const char* name;
        const char* value;
        // Text the error must contain: the field's name when the name is unknown or the value is
        // empty, otherwise the refused value.
        const char* mentioned;
    };
    const Case cases[] = {
        {"NoSuchField", "1", "NoSuchField"},
        {"assetmil", "1", "assetmil"},  // names are case-sensitive
        {"AssetMil", "yes", "yes"},
        {"AssetMil", "", "AssetMil"},
        {"AssetMil", "TRUE", "TRUE"},
        {"BaseMinHp", "12abc", "12abc"},
        {"BaseMinHp", "", "BaseMinHp"},
        {"BaseMinHp", "99999999999", "99999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        RefineSettings settings;
        ResetRefineSettings(settings);
        const RefineSettings before = settings;
        const Problem error = SetRefineField(settings, c.name, c.value);
        ASSERT_TRUE(error);
        EXPECT_NE(error.text().find(c.mentioned), std::string::npos) << error.text();
        EXPECT_EQ(settings, before);
    }
}

// The eight ranges as the filters read them; written out here rather than
// taken from RefineRanges, so a pair wired to the wrong partner shows.
struct RangeNames {
    const char* minimum;
    const char* maximum;
};
constexpr RangeNames kRangeNames[] = {
    {"BaseMinHp", "BaseMaxHp"},         {"AssetMinHp", "AssetMaxHp"},
    {"AssetMinFp", "AssetMaxFp"},       {"AssetMinStealth", "AssetMaxStealth"},
    {"AssetMinPerc", "AssetMaxPerc"},   {"AssetMinCa", "AssetMaxCa"},
    {"AssetMinArmor", "AssetMaxArmor"}, {"ProgramMinCa", "ProgramMaxCa"},
};

// Minimums and maximums take the same limits, whatever their partner holds. In the refusals, being
// a number is decided before the range: 99999999999 is out of range, but 99999999999x is not a
// number at all.
TEST(SetRefineField, BoundsTakeOneToNinetyNineOnly) {
    for (const RangeNames& range : kRangeNames) {
        for (const char* name : {range.minimum, range.maximum}) {
            SCOPED_TRACE(name);
            // "$63" is 6 * 16 + 3 = 99, the highest value taken; "$64" below is 100 and is
            // refused.
            for (const char* value : {"1", "99", "$63"}) {
                RefineSettings settings;
                ResetRefineSettings(settings);
                EXPECT_EQ(SetRefineField(settings, name, value).text(), "") << value;
            }
            // A number too large for 32 bits is still a number out of range.
            const std::pair<const char*, const char*> refused[] = {
                {"0", "0 is outside 1..99"},
                {"100", "100 is outside 1..99"},
                {"500", "500 is outside 1..99"},
                {"-1", "-1 is outside 1..99"},
                {"99999999999", "99999999999 is outside 1..99"},
                {"-2147483649", "-2147483649 is outside 1..99"},
                {"$64", "'$64' is outside 1..99"},
                {"$100000000", "'$100000000' is outside 1..99"},
                {"ten", "'ten' is not a whole number"},
                {"99999999999x", "'99999999999x' is not a whole number"},
                {"$100000000g", "'$100000000g' is not a whole number"},
            };
            for (const auto& [value, reason] : refused) {
                RefineSettings settings;
                ResetRefineSettings(settings);
                const RefineSettings before = settings;
                const Problem error = SetRefineField(settings, name, value);
                ASSERT_TRUE(error) << value;
                // The whole message is compared, for example "field BaseMinHp: 0 is outside
                // 1..99".
                EXPECT_EQ(error.text(), "field " + std::string(name) + ": " + reason);
                EXPECT_EQ(settings, before);
            }
        }
    }
}

TEST(CheckRefineRanges, NamesBothFieldsOfTheFirstReversedRange) {
    RefineSettings settings;
    ResetRefineSettings(settings);
    EXPECT_EQ(CheckRefineRanges(settings).text(), "");
    for (const RangeNames& range : kRangeNames) {
        SCOPED_TRACE(range.minimum);
        // Each range is reversed in its own copy, so that one reversed earlier in the loop cannot
        // be the one reported.
        RefineSettings reversed = settings;
        ASSERT_EQ(SetRefineField(reversed, range.maximum, "20").text(), "");
        ASSERT_EQ(SetRefineField(reversed, range.minimum, "20").text(), "");
        EXPECT_EQ(CheckRefineRanges(reversed).text(), "") << "equal bounds are a range";
        // SetRefineField accepts 21 above a maximum of 20, because it looks at one bound alone.
        // Only CheckRefineRanges compares the pair, so callers may set the two in either order but
        // must run the check afterwards.
        ASSERT_EQ(SetRefineField(reversed, range.minimum, "21").text(), "");
        EXPECT_EQ(CheckRefineRanges(reversed).text(),
                  std::string(range.minimum) + " 21 is above " + range.maximum +
                      " 20; a range needs its minimum at or below its maximum");
    }
    // With two ranges reversed, the first in the table is named.
    ASSERT_EQ(SetRefineField(settings, "ProgramMaxCa", "5").text(), "");
    ASSERT_EQ(SetRefineField(settings, "ProgramMinCa", "6").text(), "");
    // The base pair is reversed last yet must be reported first, which shows that the order of
    // setting plays no part.
    ASSERT_EQ(SetRefineField(settings, "BaseMaxHp", "7").text(), "");
    ASSERT_EQ(SetRefineField(settings, "BaseMinHp", "8").text(), "");
    // rfind with position 0 matches only at the very start, so this tests how the message begins.
    EXPECT_EQ(CheckRefineRanges(settings).text().rfind("BaseMinHp 8 is above BaseMaxHp 7", 0), 0u);
}

// The lookup goes by member pointer, and either end leads to its partner. A null pointer, which is
// what the rarity field has as its bound, gives nullptr instead of a range.
TEST(RangeOf, FindsTheRangeOfEitherBound) {
    EXPECT_EQ(RangeOf(&RefineSettings::AssetMaxPerc)->minimum->name, "AssetMinPerc");
    EXPECT_EQ(RangeOf(&RefineSettings::AssetMinPerc)->maximum->name, "AssetMaxPerc");
    EXPECT_EQ(RangeOf(&RefineSettings::ProgramMinCa)->maximum->name, "ProgramMaxCa");
    EXPECT_EQ(RangeOf(nullptr), nullptr);
}

}  // namespace
}  // namespace mervick
