/*
 * Covers how the number of available cards becomes the bound of a limit field. CountAvailable adds
 * up the copies of one draw type whose cards pass the refine settings, looking the cards up
 * through CardData; ApplyAvailability puts a count into a LimitState as its maximum, text and
 * enabled flag; Count does both in one call. The LimitState tests come first and pin its text,
 * clamping, stepping and notifications, on which the later results rest. The counting tests share
 * a fixture with a small card file, a selection and reset settings.
 */
#include <card_fixtures.h>
#include <climits>
#include <gtest/gtest.h>
#include <scratch_dir.h>

#include <mervick/cards/global.h>
#include <mervick/deck/counts.h>
#include <mervick/text/errors.h>
#include <mervick/text/text_to_integer.h>

namespace mervick {
namespace {

using testing::PassingCard;
using testing::ScratchDir;
using testing::UseCards;

// SetText takes the text as it is, even above the maximum, so a test can start from an
// out-of-range or unreadable limit.
LimitState Limit(std::int32_t maximum, const std::string& text, int* changes = nullptr) {
    LimitState limit;
    limit.SetMaximum(maximum);
    limit.SetText(text);
    if (changes != nullptr) {
        // Hooked up after the setup calls, so these do not count as changes. The counter is held
        // by pointer and must outlive the returned limit.
        limit.onChange = [changes] { ++*changes; };
    }
    return limit;
}

TEST(LimitState, ValueIsTheTextOrElseTheMinimum) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Reading does not clamp: "7" stays 7 under a maximum of 5. "$10" is hexadecimal, hence 16,
    // and text that is not wholly a number, such as "3a", falls back to the minimum.
    const Case cases[] = {{"7", 7}, {"  12", 12}, {"$10", 16}, {"-3", -3},
                          {"-", 0}, {"", 0},      {"3a", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Limit(5, c.text).Value(), c.value);
    }
    LimitState limit = Limit(5, "x");
    limit.SetMinimum(2);
    EXPECT_EQ(limit.Value(), 2);
}

TEST(LimitState, SetValueClampsOnlyWhileTheBoundsDiffer) {
    struct Case {
        std::int32_t minimum, maximum, set;
        const char* text;
    };
    // With a minimum of 0 and a maximum of -2 the bounds are crossed, and just one of them is
    // applied: 3 is above -2 and becomes -2, without then being raised to 0, while -5 is below 0
    // and becomes 0. std::clamp cannot stand in here, since it requires the low bound not to
    // exceed the high one.
    const Case cases[] = {
        {0, 5, 9, "5"},   {0, 5, -2, "0"},
        {0, 5, 3, "3"},   {0, 0, 9, "9"},  // equal bounds take any value
        {4, 4, -1, "-1"}, {0, -2, 3, "-2"},
        {0, -2, -5, "0"},  // a negative count: a value above it becomes it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " set " +
                     std::to_string(c.set));
        LimitState limit;
        limit.SetMinimum(c.minimum);
        limit.SetMaximum(c.maximum);
        limit.SetValue(c.set);
        EXPECT_EQ(limit.Text(), c.text);
    }
}

TEST(LimitState, AStepStaysWithinTheBoundsAndFourCharacters) {
    // A limit's field takes four typed characters; a step must not make a
    // fifth ("10000"), whatever count bounds it.
    struct Case {
        std::int32_t maximum;
        const char* text;
        std::int32_t steps;
        const char* after;
    };
    // The sign uses one of the four characters, so the range is -999 to 9999: 9998 + 10 = 10008
    // ends at 9999, and -990 - 10 = -1000 ends at -999. The count's bounds apply as well, so "9"
    // under a maximum of 5 steps to 5.
    const Case cases[] = {
        {20000, "9999", 1, "9999"},
        {20000, "9998", 10, "9999"},
        {20000, "9999", -1, "9998"},
        {0, "9999", 1, "9999"},  // equal bounds: no bound but the four characters
        {0, "-999", -1, "-999"},
        {0, "-990", -10, "-999"},
        {0, "-999", 1, "-998"},
        {20000, "12345", 1, "9999"},  // a longer value set by the program comes back
        {5, "9", 1, "5"},
        {5, "-", 1, "1"},
        {5, "3", -10, "0"},
        {0, "0", INT_MAX, "9999"},
        {0, "0", INT_MIN, "-999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " by " + std::to_string(c.steps) + " up to " +
                     std::to_string(c.maximum));
        LimitState limit = Limit(c.maximum, c.text);
        // SteppedValue must leave the limit as it is. If it stored its result, the Step below
        // would move a second time, and "9999" by -1 would end at 9997.
        EXPECT_EQ(IntegerToText(limit.SteppedValue(c.steps)), c.after);
        limit.Step(c.steps);
        EXPECT_EQ(limit.Text(), c.after);
    }
}

TEST(LimitState, NotifiesOnlyWhenTheTextChanges) {
    int changes = 0;
    LimitState limit = Limit(5, "3", &changes);
    limit.SetValue(3);
    limit.SetText("3");
    EXPECT_EQ(changes, 0);
    limit.SetValue(9);  // clamped to 5
    EXPECT_EQ(changes, 1);
    limit.SetText("05");  // same value, new text
    EXPECT_EQ(changes, 2);
    limit.Clamp();  // "05" becomes "5"
    EXPECT_EQ(limit.Text(), "5");
    EXPECT_EQ(changes, 3);

    int enabledChanges = 0;
    limit.onEnabledChange = [&] { ++enabledChanges; };
    // Two notifications for three calls: the limit starts disabled, so the first call changes it,
    // the repeat is silent, and the last changes it back.
    limit.SetEnabled(true);
    limit.SetEnabled(true);
    limit.SetEnabled(false);
    EXPECT_EQ(enabledChanges, 2);
}

TEST(ApplyAvailability, BoundsTheLimitByTheCount) {
    struct Case {
        const char* text;
        std::int32_t count;
        const char* after;
        bool enabled;
        int changes;
    };
    // The text is rewritten only when its value is above the count, so "-" survives a count of 4.
    // A count of -2 becomes the maximum as given, yet the text ends at "0".
    const Case cases[] = {
        {"5", 0, "0", false, 1}, {"5", 3, "3", true, 1}, {"2", 3, "2", true, 0},
        {"3", 3, "3", true, 0},  {"-", 4, "-", true, 0},  // the typed text reads as 0
        {"3", -2, "0", true, 1},                          // a negative count enables
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with count " + std::to_string(c.count));
        int changes = 0;
        LimitState limit = Limit(99, c.text, &changes);
        // Starts from the opposite state, so the check below passes only if ApplyAvailability sets
        // the flag itself.
        limit.SetEnabled(!c.enabled);
        ApplyAvailability(limit, c.count);
        EXPECT_EQ(limit.Maximum(), c.count);
        EXPECT_EQ(limit.Enabled(), c.enabled);
        EXPECT_EQ(limit.Text(), c.after);
        EXPECT_EQ(changes, c.changes);
    }
}

class CountTest : public ::testing::Test {
protected:
    void SetUp() override {
        tools::CardFields blankFirepower = PassingCard("Blank", card_type::kAsset);
        blankFirepower.firepower = "";
        tools::CardFields rare = PassingCard("Rarest", card_type::kAsset);
        rare.rarity = 'V';
        UseCards(m_dir, m_global,
                 {PassingCard("Alpha", card_type::kAsset), PassingCard("Beta", card_type::kAsset),
                  PassingCard("Gamma", card_type::kAsset), blankFirepower, rare,
                  PassingCard("Depot", card_type::kBase)});
        // A default-built RefineSettings has an empty MaxRarity; the reset opens the range up to
        // very rare, which lets "Rarest" pass.
        ResetRefineSettings(m_settings);
    }

    // The total is passed separately and not summed from the entries, so a test can make the two
    // disagree.
    void SetAssets(std::vector<CardEntry> entries, std::int32_t total) {
        m_selection.lists[Index(DrawType::Asset)] = std::move(entries);
        m_selection.totals[Index(DrawType::Asset)] = total;
    }

    ScratchDir m_dir;
    Global m_global;
    Selection m_selection;
    RefineSettings m_settings;
};

TEST_F(CountTest, SumsTheCopiesThatPass) {
    // 3 - 1 + 0 + 2 = 4: negative copies subtract, and "Nowhere" adds nothing because the card
    // file has no such card. Under the "Rare" cap the two copies of "Rarest" drop out, leaving 2.
    SetAssets({{3, "Alpha"}, {-1, "Beta"}, {0, "Gamma"}, {4, "Nowhere"}, {2, "Rarest"}}, 8);
    CardData cards(m_global);
    EXPECT_EQ(CountAvailable(DrawType::Asset, m_selection, m_settings, cards), 4);
    m_settings.MaxRarity = "Rare";
    EXPECT_EQ(CountAvailable(DrawType::Asset, m_selection, m_settings, cards), 2);
    // Another type's list is never consulted.
    EXPECT_EQ(CountAvailable(DrawType::Base, m_selection, m_settings, cards), 0);
}

TEST_F(CountTest, NoLookupWhenTheTotalIsNotAboveZero) {
    Global missing;
    missing.SetCardDataPath(m_dir / "no-such-file");
    // Building CardData on a missing file does not throw; the file is needed at the first lookup.
    CardData cards(missing);
    SetAssets({{3, "Alpha"}, {-3, "Beta"}}, 0);
    EXPECT_EQ(CountAvailable(DrawType::Asset, m_selection, m_settings, cards), 0);
    // The counterpart with a total above zero shows that a lookup here really fails, so the 0
    // above proves that none took place.
    SetAssets({{3, "Alpha"}}, 3);
    EXPECT_THROW(CountAvailable(DrawType::Asset, m_selection, m_settings, cards), IoError);
}

TEST_F(CountTest, SumWrapsAsASigned32BitNumber) {
    // INT32_MAX + 1 wraps to INT32_MIN, and the last copy makes it INT32_MIN + 1. Signed overflow
    // is undefined in C++, so plain int addition cannot be relied on for this. The total of 1 is
    // there to get past the zero check.
    SetAssets({{INT32_MAX, "Alpha"}, {1, "Beta"}, {1, "Gamma"}}, 1);
    CardData cards(m_global);
    EXPECT_EQ(CountAvailable(DrawType::Asset, m_selection, m_settings, cards), INT32_MIN + 1);
}

TEST_F(CountTest, ABlankStatisticFailsTheCountOnlyWhenRead) {
    SetAssets({{1, "Alpha"}, {1, "Blank"}}, 2);
    LimitState limit = Limit(5, "4");
    CardData cards(m_global);
    EXPECT_THROW(Count(DrawType::Asset, m_selection, m_settings, cards, limit), ConversionError);
    EXPECT_EQ(limit.Maximum(), 5) << "a failed count leaves its limit alone";
    EXPECT_EQ(limit.Text(), "4");

    // Both cards now fail on Hp, so the empty Firepower of "Blank" is not converted. Checking
    // Firepower before Hp would bring the exception back.
    m_settings.AssetMaxHp = 1;  // Hp 2 fails before Firepower is read
    EXPECT_EQ(Count(DrawType::Asset, m_selection, m_settings, cards, limit), 0);
    EXPECT_FALSE(limit.Enabled());
    EXPECT_EQ(limit.Text(), "0");
}

TEST_F(CountTest, CountUpdatesTheLimit) {
    SetAssets({{2, "Alpha"}, {1, "Gamma"}}, 3);
    // The limit starts above the coming count, so the maximum has to drop from 99 to 3 and the
    // text from 10 to 3.
    LimitState limit = Limit(99, "10");
    CardData cards(m_global);
    EXPECT_EQ(Count(DrawType::Asset, m_selection, m_settings, cards, limit), 3);
    EXPECT_EQ(limit.Maximum(), 3);
    EXPECT_TRUE(limit.Enabled());
    EXPECT_EQ(limit.Value(), 3);
}

}  // namespace
}  // namespace mervick
