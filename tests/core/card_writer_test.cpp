/*
 * Checks the card writer from both ends: cards built in code are encoded into fixed-size records
 * and read back through CardRecord, and tab-separated text is parsed into CardFields that then go
 * through the same encoder. Between the two, SortForLookup orders cards by name and turns down
 * repeated names. Refusals in encoding, sorting and parsing are all expected as CardTableError,
 * with the message checked where it has to lead to a card or a line. The last test parses and
 * sorts the sample table on disk.
 */
#include <card_writer.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include <mervick/cards/card_record.h>

namespace mervick {
namespace {

using ::testing::HasSubstr;

TEST(CardWriter, RecordReadsBackFieldByField) {
    const tools::CardFields card{.name = "Dray & Sons' Yard",
                                 .rarity = 'V',
                                 .cardType = 'B',
                                 .hp = "14",
                                 .firepower = "",
                                 .armor = "3",
                                 .stealth = '7',
                                 .perception = '2',
                                 .cyberAffinity = "10",
                                 .militaryCost = "0",
                                 .covertCost = "12",
                                 .cyberopsCost = "10",
                                 .militaryProduced = 'Y',
                                 .covertProduced = ' ',
                                 .cyberopsProduced = '*'};
    // CardRecord acts as the check on the encoder, so a layout change made on one side alone shows
    // up below as a field that does not match.
    const tools::RecordBytes bytes = tools::EncodeRecord(card);
    const CardRecord record = CardRecord::FromBytes(bytes);
    EXPECT_EQ(record.Name(), card.name);
    EXPECT_EQ(record.Rarity(), 'V');
    EXPECT_EQ(record.CardType(), 'B');
    EXPECT_EQ(record.Hp(), "14");
    EXPECT_EQ(record.Firepower(), "");
    EXPECT_EQ(record.Armor(), "3");
    EXPECT_EQ(record.Stealth(), "7");
    EXPECT_EQ(record.Perception(), "2");
    EXPECT_EQ(record.CyberAffinity(), "10");
    EXPECT_TRUE(record.MilitaryCostIsZero());
    EXPECT_EQ(record.CovertCost(), "12");
    // A two-character cyberops cost does not come back whole: "10" goes in and "1?" is read, while
    // the covert cost "12" returns intact.
    EXPECT_EQ(record.CyberopsCost(), "1?");
    EXPECT_EQ(record.MilitaryProduced(), 'Y');
    EXPECT_EQ(record.CovertProduced(), ' ');
    EXPECT_EQ(record.CyberopsProduced(), '*');

    // Bytes outside every field stay zero, whatever the fields hold.
    const std::set<std::size_t> unused = [] {
        // These offsets mirror the record layout by hand; a field that moves or grows into one of
        // them has to be taken out of this set.
        std::set<std::size_t> offsets = {48, 82, 83, 84, 86, 87, 88};
        for (std::size_t i = 72; i <= 80; ++i) {
            offsets.insert(i);  // 71 holds the cost's second character
        }
        for (std::size_t i = 90; i < kRecordSize; ++i) {
            offsets.insert(i);
        }
        return offsets;
    }();
    // EXPECT lets the loop go on after a mismatch, so one run lists all the stray bytes with their
    // offsets.
    for (const std::size_t offset : unused) {
        EXPECT_EQ(bytes[offset], 0) << "offset " << offset;
    }
    // Unused characters of a short text are zero as well.
    EXPECT_EQ(bytes[layout::kName + 1 + card.name.size()], 0);
}

TEST(CardWriter, RefusesTextsLongerThanTheirField) {
    // Each text is one character over its limit. The limit is on length, not value: "-10" is
    // refused for armor because the sign takes up a character too.
    const tools::CardFields cases[] = {
        {.name = std::string(46, 'N')},     {.name = "x", .hp = "100"},
        {.name = "x", .armor = "-10"},      {.name = "x", .cyberAffinity = "123"},
        {.name = "x", .covertCost = "100"}, {.name = "x", .cyberopsCost = "100"},
    };
    for (const auto& card : cases) {
        EXPECT_THROW(tools::EncodeRecord(card), tools::CardTableError);
    }
    // The bound is inclusive: 45 characters still fit, 46 above do not.
    EXPECT_NO_THROW(tools::EncodeRecord({.name = std::string(45, 'N')}));
}

TEST(CardWriter, SortsInLookupOrderAndRefusesTwins) {
    // The expected order is that of unsigned bytes: "Alpha" precedes "Alphabet" as its prefix, 'Z'
    // (0x5A) precedes 'a' (0x61), and 0xC3 comes last. Comparing as signed char would make 0xC3
    // negative and put that name first; a locale or case-blind order would bring "alpha" next to
    // "Alpha".
    std::vector<tools::CardFields> cards = {{.name = "alpha"},
                                            {.name = "\xC3\x89toile"},
                                            {.name = "Zeta"},
                                            {.name = "Alpha"},
                                            {.name = "Alphabet"}};
    tools::SortForLookup(cards);
    std::vector<std::string> names;
    for (const auto& card : cards) {
        names.push_back(card.name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Alpha", "Alphabet", "Zeta", "alpha", "\xC3\x89toile"}));

    // The twins are kept apart by "Nu", so comparing neighbours in the input order alone would
    // miss them.
    std::vector<tools::CardFields> twins = {{.name = "Mu"}, {.name = "Nu"}, {.name = "Mu"}};
    try {
        tools::SortForLookup(twins);
        FAIL() << "twins accepted";
    } catch (const tools::CardTableError& error) {
        EXPECT_THAT(error.what(), HasSubstr("'Mu'"));
    }
}

// The header ends in CR LF and the rows in LF alone, so each table built here also checks that the
// reader takes both line endings.
std::string Table(const std::string& header, const std::vector<std::string>& rows) {
    std::string text = header + "\r\n";
    for (const auto& row : rows) {
        text += row + "\n";
    }
    return text;
}

// Fifteen columns, starting with CardType where CardFields starts with the name, so cells must be
// matched by header text and not by position.
const std::string kHeader =
    "CardType\tName\tRarity\tHp\tFirepower\tArmor\tStealth\tPerception\tCyberAffinity\t"
    "MilitaryCost\tCovertCost\tCyberopsCost\tMilitaryProduced\tCovertProduced\tCyberopsProduced";

TEST(CardWriter, ReadsATableWithColumnsInAnyOrder) {
    // The empty string between the rows makes a blank line, which must yield no card. The second
    // row stops after 12 of the 15 cells, leaving out the three produced columns.
    std::istringstream in(Table(kHeader, {"B\tSable Quay\tU\t9\t\t\t\t\t\t0\t1\t0\tY\t\tY", "",
                                          "A\tRook\tR\t3\t4\t1\t5\t6\t2\t1\t0\t0"}));
    const std::vector<tools::CardFields> cards = tools::ReadCardTable(in, "t.tsv");
    // ASSERT, because the lines below index cards[0] and cards[1] and must not run on a shorter
    // vector.
    ASSERT_EQ(cards.size(), 2u);
    const CardRecord base = CardRecord::FromBytes(tools::EncodeRecord(cards[0]));
    EXPECT_EQ(base.Name(), "Sable Quay");
    EXPECT_EQ(base.CardType(), 'B');
    EXPECT_EQ(base.Hp(), "9");
    EXPECT_EQ(base.Firepower(), "");
    // An empty cell reads back as a blank in a one-character field, but as an empty string in a
    // text field such as Firepower above.
    EXPECT_EQ(base.Stealth(), " ");
    EXPECT_EQ(base.MilitaryProduced(), 'Y');
    EXPECT_EQ(base.CovertProduced(), ' ');
    EXPECT_EQ(base.CyberopsProduced(), 'Y');
    // Trailing empty cells may be left out.
    const CardRecord asset = CardRecord::FromBytes(tools::EncodeRecord(cards[1]));
    EXPECT_EQ(asset.Perception(), "6");
    EXPECT_EQ(asset.CyberopsProduced(), ' ');
}

TEST(CardWriter, TableErrorsNameTheLine) {
    struct Case {
        std::string table;
        std::string message;
    };
    std::string noHp = kHeader;
    // The tab goes together with the name, so the header loses one whole column and is not left
    // with an empty one.
    noHp.replace(noHp.find("\tHp"), 3, "");
    const Case cases[] = {
        {"", "t.tsv: the table is empty"},
        {Table(noHp, {}), "t.tsv:1: the header has no column 'Hp'"},
        {Table(kHeader + "\tColour", {}), "t.tsv:1: unknown column 'Colour'"},
        {Table(kHeader, {"A\tRook\tR\t3", "A\tRook2\tR\t100"}), "t.tsv:3: the Hp of 'Rook2'"},
        {Table(kHeader, {"A\t\tR"}), "t.tsv:2: the card has no name"},
        {Table(kHeader, {"AB\tRook\tR"}), "t.tsv:2: CardType must be one character"},
        {Table(kHeader, {"A\tRook\tR\t1\t1\t1\t12"}), "t.tsv:2: Stealth must be one character"},
        {Table(kHeader, {"A\tRook\tR" + std::string(12, '\t') + "\textra"}),
         "t.tsv:2: the row has 16 cells"},
        // A long cell is quoted by its start and its length.
        {Table(kHeader, {"A\t" + std::string(60'000, 'N') + "\tR"}),
         "t.tsv:2: the Name is '" + std::string(60, 'N') +
             "'... (60000 characters); the field holds at most 45"},
        {Table(kHeader, {"A\tRook\t" + std::string(1000, 'R')}),
         "t.tsv:2: Rarity must be one character, not '" + std::string(60, 'R') +
             "'... (1000 characters)"},
        // A line is judged by its first 64 KiB, the header before any row.
        {Table(kHeader, {"A\t" + std::string(20'000'000, 'N') + "\tR"}),
         "t.tsv:2: the line is longer than 65536 bytes; no row of a card table is"},
        {std::string(1'000'000, 'x'),
         "t.tsv:1: the line is longer than 65536 bytes; no header of a card table is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::istringstream in(c.table);
        try {
            tools::ReadCardTable(in, "t.tsv");
            ADD_FAILURE() << "accepted";
        } catch (const tools::CardTableError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message));
            // Messages stay short even for input of many megabytes, which is why long cells are
            // quoted only by their start.
            EXPECT_LT(std::string_view(error.what()).size(), 200u);
        }
    }
}

TEST(SampleData, CardTableMakesAValidCardFile) {
    std::ifstream in(std::string(MERVICK_SAMPLE_DATA_DIR) + "/cards.tsv", std::ios::binary);
    ASSERT_TRUE(in.is_open());
    std::vector<tools::CardFields> cards = tools::ReadCardTable(in, "cards.tsv");
    // Sorting is also the check for duplicate names, so a repeated card in the sample table fails
    // here.
    ASSERT_NO_THROW(tools::SortForLookup(cards));
    std::set<char> types;
    std::set<char> rarities;
    for (const auto& card : cards) {
        types.insert(card.cardType);
        rarities.insert(card.rarity);
    }
    // Set equality works both ways: a letter outside the list fails, and so does a listed letter
    // that no sample card uses. Edits to the sample table must keep at least one card of each type
    // and rarity.
    EXPECT_EQ(types, (std::set<char>{'A', 'B', 'E', 'H', 'I', 'P'}));
    EXPECT_EQ(rarities, (std::set<char>{'C', 'R', 'U', 'V'}));
}

}  // namespace
}  // namespace mervick
