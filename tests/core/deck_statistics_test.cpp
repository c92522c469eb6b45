/*
 * Checks the figures worked out for a built deck, a selection or a bare list of copies, and the
 * text table made from them. Most tests put made-up cards behind a Global and look them up by name
 * through a CardData; others encode a record in memory and hand it straight to StatisticsOfCopies.
 * The Global remembers where the last lookup stopped, so with a name held twice the order of
 * lookups decides which record is found, and two tests pin down how the statistics deal with that.
 * The expected numbers are worked out by hand from the records.
 */
#include <card_fixtures.h>
#include <card_writer.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <scratch_dir.h>
#include <string>
#include <vector>

#include <mervick/cards/global.h>
#include <mervick/deck/deck_statistics.h>
#include <mervick/files/file_writer.h>
#include <mervick/refine/refine_vars.h>

namespace mervick {
namespace {

using testing::PassingCard;
using testing::ScratchDir;
using testing::UseCards;
using Histogram = std::map<std::int32_t, std::int64_t>;

// Fields not set afterwards keep PassingCard's values and are added up like any others, so a test
// that relies on a figure has to set its field or know the default.
tools::CardFields Card(std::string name, char type, char rarity) {
    tools::CardFields card = PassingCard(std::move(name), type);
    card.rarity = rarity;
    return card;
}

/// Every card of the small deck below, with the figures its checks add up.
std::vector<tools::CardFields> SmallDeckCards() {
    tools::CardFields alpha = Card("Alpha", 'A', 'C');
    alpha.hp = "3";
    alpha.firepower = "2";
    alpha.armor = "1";
    alpha.stealth = '1';
    alpha.perception = '2';
    alpha.cyberAffinity = "4";
    alpha.militaryCost = "2";
    tools::CardFields bravo = Card("Bravo", 'A', 'U');
    bravo.hp = "5";
    bravo.firepower = "1";
    bravo.armor = "1";
    bravo.stealth = '3';
    bravo.perception = '1';
    bravo.cyberAffinity = "1";
    bravo.covertCost = "X";  // costs covert, but no number
    tools::CardFields delta = Card("Delta", 'B', 'C');
    delta.hp = "7";
    // Producing two resources, Delta's copies count once under Military and once under Cyberops.
    delta.militaryProduced = 'M';
    delta.cyberopsProduced = 'Y';
    tools::CardFields foxtrot = Card("Foxtrot", 'B', 'R');
    foxtrot.hp = "9";
    foxtrot.covertProduced = 'C';
    tools::CardFields echo = Card("Echo", 'E', 'R');
    echo.militaryCost = "1";
    echo.covertCost = "3";
    echo.cyberopsCost = "4";
    tools::CardFields golf = Card("Golf", 'I', 'C');
    golf.covertCost = "00";  // a cost of 0, not the free cost
    tools::CardFields hotel = Card("Hotel", 'P', 'V');
    hotel.cyberAffinity = "2";
    hotel.militaryCost = "5";  // a program's cost is never read
    // There is no record for Nobody, which the selection and the deck below name on purpose.
    return {alpha, bravo, delta, foxtrot, echo, golf, hotel, Card("Kilo", 'H', 'U')};
}

// A selection made by hand, without the code that normally fills one. Its totals have to agree
// with the lists, so whoever changes a count afterwards must change the total too, as the next
// test does for Golf.
Selection SmallSelection() {
    Selection selection;
    selection.lists[Index(DrawType::Asset)] = {{4, "Alpha"}, {3, "Bravo"}, {5, "Nobody"}};
    selection.lists[Index(DrawType::Base)] = {{2, "Delta"}, {1, "Foxtrot"}};
    selection.lists[Index(DrawType::Enhancement)] = {{1, "Echo"}};
    selection.lists[Index(DrawType::Intervention)] = {{0, "Golf"}};
    selection.lists[Index(DrawType::Program)] = {{2, "Hotel"}};
    for (const DrawType type : kDrawTypes) {
        for (const CardEntry& entry : selection.List(type)) {
            // The totals count lines and not known cards: the assets come to 4 + 3 + 5 = 12,
            // Nobody's five included.
            selection.totals[Index(type)] += entry.count;
        }
    }
    selection.hqList.push_back({2, "Kilo"});
    return selection;
}

RefineSettings DefaultSettings() {
    RefineSettings settings;
    ResetRefineSettings(settings);
    return settings;
}

// Finds a spread by type and field, since "Hp" occurs for assets and bases alike. The result
// refers into the statistics passed in, which must outlive it.
const StatisticSpread& Spread(const DeckStatistics& statistics, DrawType type,
                              std::string_view field) {
    for (const StatisticSpread& spread : statistics.spreads) {
        if (spread.type == type && spread.field == field) {
            return spread;
        }
    }
    // A missing spread ends the test with the field's name instead of comparing against something
    // unrelated.
    throw std::runtime_error("no spread " + std::string(field));
}

TEST(DeckStatistics, EveryFigureOfASmallDeckWorkedOutByHand) {
    ScratchDir dir;
    Global global;
    UseCards(dir, global, SmallDeckCards());
    CardData cards(global);
    Selection selection = SmallSelection();
    // Golf's line offers no copies in the shared selection. Here it is raised to 2, with the total
    // to match, because the deck below holds two Golfs.
    selection.lists[Index(DrawType::Intervention)].SetCount(0, 2);
    selection.totals[Index(DrawType::Intervention)] = 2;
    // A deck entry has only a count and a name, and the names are sorted with the types mixed, so
    // the type of each card has to come from elsewhere.
    const BuiltDeck deck = {{2, "Alpha"}, {1, "Bravo"}, {2, "Delta"}, {1, "Echo"},  {2, "Foxtrot"},
                            {2, "Golf"},  {1, "Hotel"}, {1, "Kilo"},  {1, "Nobody"}};
    const DeckStatistics stats = BuiltDeckStatistics(deck, selection, DefaultSettings(), cards);

    // The 13 copies split into 11 of the five types, 1 headquarters and 1 not found, so every copy
    // lands in exactly one of these groups.
    EXPECT_EQ(stats.copies, 13);
    EXPECT_EQ(stats.byType, (std::array<std::int64_t, 5>{3, 4, 1, 2, 1}));
    EXPECT_EQ(stats.headquarters, 1);
    EXPECT_EQ(stats.otherType, 0);
    EXPECT_EQ(stats.notFound, 1);  // Nobody: in no other figure
    // These add up to 12, one less than all copies: Kilo's headquarters copy is among the U cards,
    // while Nobody has no record to take a rarity from.
    EXPECT_EQ(stats.byRarity,
              (std::map<char, std::int64_t>{{'C', 6}, {'R', 3}, {'U', 2}, {'V', 1}}));

    struct ResourceCase {
        Resource resource;
        ResourceFigures expected;
    };
    const ResourceCase resources[] = {
        // Alpha 2 x "2", Echo "1"; Hotel's "5" is a program's; Delta produces.
        {Resource::Military, {.costing = 3, .producing = 2, .costSum = 5, .costNotANumber = 0}},
        // Bravo's "X" costs but adds nothing to the sum; Echo "3", Golf's "00"
        // costs 0 twice; Foxtrot produces.
        {Resource::Covert, {.costing = 4, .producing = 2, .costSum = 3, .costNotANumber = 1}},
        // Echo "4"; Delta produces.
        {Resource::Cyberops, {.costing = 1, .producing = 2, .costSum = 4, .costNotANumber = 0}},
    };
    for (const ResourceCase& resource : resources) {
        EXPECT_EQ(stats.resources[Index(resource.resource)], resource.expected)
            << ResourceName(resource.resource);
    }

    struct SpreadCase {
        DrawType type;
        std::string_view field;
        std::int64_t copies;
        std::int32_t minimum, median, maximum;
        Histogram histogram;
    };
    const SpreadCase spreads[] = {
        {DrawType::Asset, "Hp", 3, 3, 3, 5, {{3, 2}, {5, 1}}},
        {DrawType::Asset, "Firepower", 3, 1, 2, 2, {{1, 1}, {2, 2}}},
        {DrawType::Asset, "Armor", 3, 1, 1, 1, {{1, 3}}},
        {DrawType::Asset, "Stealth", 3, 1, 1, 3, {{1, 2}, {3, 1}}},
        {DrawType::Asset, "Perception", 3, 1, 2, 2, {{1, 1}, {2, 2}}},
        {DrawType::Asset, "CyberAffinity", 3, 1, 4, 4, {{1, 1}, {4, 2}}},
        // 7 7 9 9: of an even number the lower middle value.
        {DrawType::Base, "Hp", 4, 7, 7, 9, {{7, 2}, {9, 2}}},
        {DrawType::Program, "CyberAffinity", 1, 2, 2, 2, {{2, 1}}},
    };
    // An ASSERT, because the loop below indexes stats.spreads by the table's length. As rows are
    // compared by position, the order of the spreads is part of what is tested.
    ASSERT_EQ(stats.spreads.size(), std::size(spreads));
    for (std::size_t i = 0; i < std::size(spreads); ++i) {
        const SpreadCase& want = spreads[i];
        const StatisticSpread& got = stats.spreads[i];
        SCOPED_TRACE(std::string(TypeName(want.type)) + " " + std::string(want.field));
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(got.field, want.field);
        EXPECT_EQ(got.copies, want.copies);
        // Every statistic of these cards is a number, so copies here is also the number of cards
        // of the type: 3 assets, 4 bases, 1 program.
        EXPECT_EQ(got.notANumber, 0);
        EXPECT_EQ(got.minimum, want.minimum);
        EXPECT_EQ(got.median, want.median);
        EXPECT_EQ(got.maximum, want.maximum);
        EXPECT_EQ(got.histogram, want.histogram);
    }
}

TEST(DeckStatistics, WhatASelectionOffersFollowsTheFilters) {
    ScratchDir dir;
    Global global;
    UseCards(dir, global, SmallDeckCards());
    const Selection selection = SmallSelection();
    struct Case {
        const char* name;
        // Each case changes a single setting on top of the defaults. Without military assets
        // Alpha's 4 copies go and Bravo's 3 stay; a least asset Hp of 4 has the same effect, as
        // Alpha has 3 and Bravo 5. With common cards only, Alpha's 4 and Delta's 2 remain. Without
        // cyberops Hotel's 2 programs go, but Echo stays although it costs cyberops.
        std::function<void(RefineSettings&)> change;
        // In the order asset, base, enhancement, intervention, program. By default that is 4 + 3
        // assets, 2 + 1 bases, 1 Echo, no Golf and 2 Hotels.
        std::array<std::int64_t, 5> byType;
        Histogram assetHp;
    };
    // Nobody is no card, and Golf's line of no copies offers nothing; the
    // headquarters choices have no filter.
    const Case cases[] = {
        {"defaults", [](RefineSettings&) {}, {7, 3, 1, 0, 2}, {{3, 4}, {5, 3}}},
        {"no military assets",
         [](RefineSettings& s) { s.AssetMil = false; },
         {3, 3, 1, 0, 2},
         {{5, 3}}},
        {"no cyberops",
         [](RefineSettings& s) { s.GlobalCyb = false; },
         {7, 3, 1, 0, 0},
         {{3, 4}, {5, 3}}},
        {"common only",
         [](RefineSettings& s) { s.MaxRarity = kCommon; },
         {4, 2, 0, 0, 0},
         {{3, 4}}},
        {"asset Hp 4 and up",
         [](RefineSettings& s) { s.AssetMinHp = 4; },
         {3, 3, 1, 0, 2},
         {{5, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefineSettings settings = DefaultSettings();
        c.change(settings);
        // The cases share one Global and so its lookup position. That does no harm here, because
        // each name has a single record and the starting point cannot change which one is found.
        CardData cards(global);
        const DeckStatistics stats = SelectionStatistics(selection, settings, cards);
        EXPECT_EQ(stats.byType, c.byType);
        // Kilo's two copies in every case, even with common cards only, although Kilo's rarity is
        // U.
        EXPECT_EQ(stats.headquarters, 2);
        // A name without a record is passed over in a selection, whereas the built deck above
        // counted it as not found.
        EXPECT_EQ(stats.notFound, 0);
        EXPECT_EQ(Spread(stats, DrawType::Asset, "Hp").histogram, c.assetHp);
    }
}

/// Card data whose records are written in the order given, a name twice.
void UseRecords(const ScratchDir& dir, Global& global,
                const std::vector<tools::CardFields>& records) {
    std::vector<tools::RecordBytes> bytes;
    for (const tools::CardFields& record : records) {
        bytes.push_back(tools::EncodeRecord(record));
    }
    const std::filesystem::path path = dir / "CardStat.Dat";
    // Writes the file anew on each call, so a test may call this again with the same folder and a
    // fresh Global.
    ReplaceFile(path, tools::JoinRecords(bytes));
    global.SetCardDataPath(path);
}

TEST(DeckStatistics, ANameGivenTwiceTakesTheRecordTheFilterJudged) {
    // Mike is records 0 and 2. The selection asks for Mike first (record 0,
    // Hp 1), then Lima; the sorted deck names Lima first, after which a
    // lookup of Mike would resume past Lima and find record 2 (Hp 8).
    tools::CardFields mikeFirst = PassingCard("Mike");
    mikeFirst.hp = "1";
    tools::CardFields lima = PassingCard("Lima");
    lima.hp = "2";
    tools::CardFields mikeAgain = PassingCard("Mike");
    mikeAgain.hp = "8";
    ScratchDir dir;
    Selection selection;
    selection.lists[Index(DrawType::Asset)] = {{1, "Mike"}, {1, "Lima"}};
    selection.totals[Index(DrawType::Asset)] = 2;
    // Mike's Hp of 1 and Lima's 2. Had the second Mike been taken, the histogram would be one copy
    // each of 2 and 8.
    const Histogram judged = {{1, 1}, {2, 1}};
    // Each as the first command of a run: the lookups resume from where the
    // command before left them.
    const auto hp = [&](const std::function<DeckStatistics(CardData&)>& statistics) {
        Global global;
        UseRecords(dir, global, {mikeFirst, lima, mikeAgain});
        CardData cards(global);
        // The statistics are a temporary that lasts until the end of this statement. The lambda
        // returns by value, so the histogram is copied out before they go.
        return Spread(statistics(cards), DrawType::Asset, "Hp").histogram;
    };
    const BuiltDeck deck = {{1, "Lima"}, {1, "Mike"}};
    EXPECT_EQ(hp([&](CardData& cards) {
                  // The deck alone would lead to the wrong Mike, as it names Lima first. The
                  // selection passed along tells the order in which the filter met the names.
                  return BuiltDeckStatistics(deck, selection, DefaultSettings(), cards);
              }),
              judged);
    EXPECT_EQ(hp([&](CardData& cards) {
                  return SelectionStatistics(selection, DefaultSettings(), cards);
              }),
              judged);
}

TEST(DeckStatistics, ATextThatIsNoNumberIsCountedNeverGuessed) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // A leading blank is skipped and a dollar sign marks hexadecimal, so "$A" is 10, while "1a"
    // without a mark is no number. A trailing blank spoils the number, a leading one does not.
    const Case cases[] = {
        {"7", 7},
        {" 7", 7},
        {"x7", 7},
        {"$A", 10},
        {"07", 7},
        {"7 ", std::nullopt},
        {"", std::nullopt},
        {"1a", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        tools::CardFields fields = PassingCard("Card");
        fields.firepower = c.text;
        fields.militaryCost = c.text;
        const CardRecord record = CardRecord::FromBytes(tools::EncodeRecord(fields));
        // Three copies of one card, so that a figure counting cards instead of copies would show
        // 1. The entry only points at the record, which has to outlive the call.
        const DeckStatistics stats = StatisticsOfCopies({{3, 'A', &record}});
        const StatisticSpread& firepower = Spread(stats, DrawType::Asset, "Firepower");
        const ResourceFigures& military = stats.resources[Index(Resource::Military)];
        EXPECT_EQ(military.costing, 3);  // none of these texts is the free "0"
        if (c.value) {
            EXPECT_EQ(firepower.histogram, (Histogram{{*c.value, 3}}));
            EXPECT_EQ(firepower.notANumber, 0);
            // The sum goes by copies: "$A" gives 3 x 10 = 30.
            EXPECT_EQ(military.costSum, 3 * *c.value);
            EXPECT_EQ(military.costNotANumber, 0);
        } else {
            EXPECT_TRUE(firepower.histogram.empty());
            // The spread's copies are just those with a number. The others stand in notANumber,
            // and the two together make the 3 copies of the type.
            EXPECT_EQ(firepower.copies, 0);
            EXPECT_EQ(firepower.notANumber, 3);
            EXPECT_EQ(military.costSum, 0);
            EXPECT_EQ(military.costNotANumber, 3);
        }
        // The other statistics of the card are numbers all the same.
        EXPECT_EQ(Spread(stats, DrawType::Asset, "Hp").copies, 3);
    }
    // A cyberops cost of two characters keeps only its first: no number.
    tools::CardFields twelve = PassingCard("Twelve", 'E');
    twelve.cyberopsCost = "12";
    const CardRecord record = CardRecord::FromBytes(tools::EncodeRecord(twelve));
    EXPECT_EQ(StatisticsOfCopies({{1, 'E', &record}}).resources[Index(Resource::Cyberops)],
              (ResourceFigures{.costing = 1, .producing = 0, .costSum = 0, .costNotANumber = 1}));
}

TEST(DeckStatistics, ACardTheSettingsNowRefuseIsReadFromItsOwnRecord) {
    // Zulu costs military, so with AssetMil off its filter stops before its
    // Hp; in a deck built before, it is looked up on its own and its blank
    // Hp is counted as no number instead of failing.
    tools::CardFields zulu = PassingCard("Zulu");
    zulu.militaryCost = "1";
    zulu.hp = "";
    ScratchDir dir;
    Global global;
    UseCards(dir, global, {zulu, Card("Kilo", 'H', 'U')});
    Selection selection;
    selection.lists[Index(DrawType::Asset)] = {{2, "Zulu"}};
    selection.totals[Index(DrawType::Asset)] = 2;
    RefineSettings settings = DefaultSettings();
    settings.AssetMil = false;
    CardData cards(global);
    const DeckStatistics stats =
        BuiltDeckStatistics({{1, "Kilo"}, {2, "Zulu"}}, selection, settings, cards);
    // The copies count although today's settings would refuse the card: the figures describe the
    // deck as it was built, not as it would be built now.
    EXPECT_EQ(stats.byType[Index(DrawType::Asset)], 2);
    EXPECT_EQ(stats.headquarters, 1);
    EXPECT_EQ(Spread(stats, DrawType::Asset, "Hp").notANumber, 2);
    // Only the Hp is blank. Firepower keeps PassingCard's 2 for both copies, so one unreadable
    // field does not take the card out of the other spreads.
    EXPECT_EQ(Spread(stats, DrawType::Asset, "Firepower").histogram, (Histogram{{2, 2}}));
    EXPECT_EQ(stats.resources[Index(Resource::Military)].costSum, 2);
}

TEST(DeckStatistics, CopiesBeyondThirtyTwoBitsAndTheMedianAmongThem) {
    const CardRecord low = CardRecord::FromBytes(tools::EncodeRecord(PassingCard("Low")));
    tools::CardFields highFields = PassingCard("High");
    highFields.hp = "9";
    const CardRecord high = CardRecord::FromBytes(tools::EncodeRecord(highFields));
    struct Case {
        std::int64_t low, high;
        std::int32_t median;
    };
    // Either count of three thousand million is beyond a signed 32-bit number. In the first case
    // there are 5,999,999,999 copies and the middle one is number 3,000,000,000, the last of the
    // low ones, so the median is 2. In the third the low ones end one earlier and the same place
    // holds a 9. With equal counts the lower middle value is taken, again 2.
    const Case cases[] = {{3'000'000'000, 2'999'999'999, 2},
                          {3'000'000'000, 3'000'000'000, 2},
                          {2'999'999'999, 3'000'000'000, 9},
                          {0, 5, 9}};
    for (const Case& c : cases) {
        const DeckStatistics stats = StatisticsOfCopies({{c.low, 'A', &low}, {c.high, 'A', &high}});
        const StatisticSpread& hp = Spread(stats, DrawType::Asset, "Hp");
        EXPECT_EQ(stats.copies, c.low + c.high);
        EXPECT_EQ(hp.copies, c.low + c.high);
        EXPECT_EQ(hp.median, c.median) << c.low << " + " << c.high;
        // A card with no copies may not set the minimum: in the last case Low is listed with 0
        // copies and the least Hp is 9.
        EXPECT_EQ(hp.minimum, c.low > 0 ? 2 : 9);
        EXPECT_EQ(hp.maximum, 9);
    }
}

TEST(StatisticsText, ReadableAsciiTable) {
    tools::CardFields odd = PassingCard("Odd");
    // A byte outside ASCII, which the table has to write as the four characters \xE9 to stay
    // readable on any terminal.
    odd.rarity = '\xE9';
    odd.hp = "12";
    const CardRecord record = CardRecord::FromBytes(tools::EncodeRecord(odd));
    const std::string text =
        StatisticsText(StatisticsOfCopies({{4, 'A', &record}, {1, 'H', nullptr}}));
    for (const char c : text) {
        // The byte E9 fails this test whether char is signed or not: it is either below 32 or
        // above 126.
        EXPECT_TRUE(c == '\n' || (c >= 32 && c < 127)) << static_cast<int>(c);
    }
    EXPECT_NE(text.find("  \\xE9 "), std::string::npos) << text;
    EXPECT_NE(text.find("  not found                       1\n"), std::string::npos) << text;
    // Each pair reads value x copies, so this is an Hp of 12 on 4 copies.
    EXPECT_NE(text.find("    value x copies: 12x4\n"), std::string::npos) << text;
    // A statistic of no copies shows no figures.
    EXPECT_NE(text.find("  base Hp                         0            0      -      -      -\n"),
              std::string::npos)
        << text;
}

TEST(DeckStatistics, LeaveTheLookupWhereTheLastCommandLeftIt) {
    // The window shows the figures after every build; were the lookups to
    // move on, the next build of a card data file holding a name twice would
    // find another record than it finds with the figures closed.
    ScratchDir dir;
    Global global;
    UseRecords(dir, global, {PassingCard("Mike"), PassingCard("Lima"), PassingCard("Mike")});
    Selection selection;
    selection.lists[Index(DrawType::Asset)] = {{1, "Mike"}, {1, "Lima"}};
    selection.totals[Index(DrawType::Asset)] = 2;
    // The headquarters list is looked up as well, so it gets an empty name and the doubled Mike,
    // two entries that could shift the position.
    selection.hqList = {{1, ""}, {1, "Mike"}};
    CardData cards(global);
    // Leaves the lookup at Lima, between the two Mikes. From here a lookup of Mike finds the later
    // record, so a position that moved would make a difference.
    ASSERT_TRUE(cards.CardLookup("Lima"));
    // Taken by value, so the copy keeps the old state while the views run.
    const LookupState before = global.Lookup();
    const auto record = global.Current().bytes;
    const std::function<void()> views[] = {
        [&] { SelectionStatistics(selection, DefaultSettings(), cards); },
        [&] {
            BuiltDeckStatistics({{1, "Lima"}, {1, "Mike"}}, selection, DefaultSettings(), cards);
        },
    };
    // The views run one after the other with no reset between them, so each has to put the state
    // back by itself.
    for (const auto& view : views) {
        view();
        EXPECT_EQ(global.Lookup().lastFoundName, before.lastFoundName);
        EXPECT_EQ(global.Lookup().resumePosition, before.resumePosition);
        // The current record is compared too: restoring only the name and the position would leave
        // another card's bytes for code that reads it next.
        EXPECT_EQ(global.Current().bytes, record);
    }
}

}  // namespace
}  // namespace mervick
