#include <card_fixtures.h>
#include <card_writer.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <scratch_dir.h>
#include <sstream>
#include <string>
#include <vector>

#include <mervick/cards/global.h>
#include <mervick/commands/commands.h>
#include <mervick/deck/counts.h>
#include <mervick/deck/deck_build.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/deck_list.h>
#include <mervick/selection/selection.h>
#include <mervick/text/errors.h>

namespace mervick {
namespace {

using testing::ScratchDir;

const std::string kLongAsset = "Quartermaster of the Long Forty-Char Name";  // 41 bytes
const std::string kLongHq = "Headquarters With a Name of Forty Chars!";      // 40 bytes

struct Expected {
    std::array<std::vector<CardEntry>, 5> lists;
    std::array<std::int32_t, 5> totals{};
    std::vector<CardEntry> hqList{CardEntry{}};
    std::vector<std::string> cardList;
    std::vector<std::string> hqItems{"Normal HQ"};
};

class SelectionTest : public ::testing::Test {
protected:
    SelectionTest() {
        std::vector<tools::CardFields> cards = {
            {.name = "Alpha", .cardType = 'A'},    {.name = "Beta", .cardType = 'B'},
            {.name = "Cobalt", .cardType = 'E'},   {.name = "Delta", .cardType = 'I'},
            {.name = "Echo", .cardType = 'P'},     {.name = "Haven", .cardType = 'H'},
            {.name = "Keep", .cardType = 'H'},     {.name = "Odd", .cardType = 'a'},
            {.name = kLongAsset, .cardType = 'A'}, {.name = kLongHq, .cardType = 'H'},
        };
        tools::SortForLookup(cards);
        m_global.SetCardDataPath(m_dir.Write("CardStat.Dat", tools::CardDataBytes(cards)));
    }

    void Load(const std::string& deck) {
        std::istringstream in(deck);
        DeckListReader reader(in, "deck.txt");
        CardData cards(m_global);
        LoadSelection(reader, cards, m_selection, m_cardList, m_hqChoices);
    }

    void TestDeck(const std::string& deck, const Expected& expected) {
        SCOPED_TRACE(::testing::PrintToString(deck));
        // Something from an earlier load must not survive the next one.
        m_selection.lists[0].push_back({9, "Stale"});
        m_selection.totals[1] = 99;
        m_selection.hqList.push_back({1, "Stale"});
        m_cardList.Add(1, "stale");
        Load(deck);
        EXPECT_EQ(m_selection.lists, expected.lists);
        EXPECT_EQ(m_selection.totals, expected.totals);
        EXPECT_EQ(m_selection.hqList, expected.hqList);
        EXPECT_EQ(m_cardList.Texts(), expected.cardList);
        EXPECT_EQ(m_hqChoices.items, expected.hqItems);
        EXPECT_EQ(m_hqChoices.text, "Normal HQ");
    }

    ScratchDir m_dir;
    Global m_global;
    Selection m_selection;
    DeckLineList m_cardList;
    HqChoices m_hqChoices;
};

TEST_F(SelectionTest, ListsTotalsAndCardList) {
    TestDeck("", {});
    {
        Expected e;
        e.lists = {{{{2, "Alpha"}}, {{3, "Beta"}}, {{1, "Cobalt"}}, {{4, "Delta"}}, {{2, "Echo"}}}};
        e.totals = {2, 3, 1, 4, 2};
        e.cardList = {"2    Alpha", "3    Beta", "1    Cobalt", "4    Delta", "2    Echo"};
        TestDeck("2\tAlpha\r\n3\tBeta\r\n1\tCobalt\r\n4\tDelta\r\n2\tEcho\r\n", e);
    }
    {
        // Deck list order, duplicates kept, zero and negative counts summed as they are.
        Expected e;
        e.lists[0] = {{3, "Alpha"}, {-1, "Alpha"}, {0, "Alpha"}};
        e.totals[0] = 2;
        e.cardList = {"3    Alpha", "-1   Alpha", "0    Alpha"};
        TestDeck("3\tAlpha\r\n-1\tAlpha\r\n0\tAlpha\r\n", e);
    }
    {
        // Unknown names are skipped; a card of no known type is shown only.
        Expected e;
        e.lists[4] = {{1, "Echo"}};
        e.totals[4] = 1;
        e.cardList = {"2    Odd", "1    Echo"};
        TestDeck("4\tNobody\r\n2\tOdd\r\n3\techo\r\n1\tEcho\r\n", e);
    }
    {
        // Neighbours in a type's list after the first of their run are one
        // entry; the card list keeps every line. Lines of another type
        // between them do not part them.
        Expected e;
        e.lists[0] = {{2, "Alpha"}, {7, "Alpha"}};
        e.lists[1] = {{1, "Beta"}, {-3, "Beta"}};
        e.totals = {9, -2, 0, 0, 0};
        e.cardList = {"2    Alpha", "3    Alpha", "1    Beta",
                      "-1   Beta",  "-2   Beta",  "4    Alpha"};
        TestDeck("2\tAlpha\r\n3\tAlpha\r\n1\tBeta\r\n-1\tBeta\r\n-2\tBeta\r\n4\tAlpha\r\n", e);
    }
    {
        Expected e;
        e.lists[0] = {{2147483647, "Alpha"}, {1, "Alpha"}};
        e.totals[0] = -2147483647 - 1;  // the sum wraps like a 32-bit register
        e.cardList = {"2147483647Alpha", "1    Alpha"};
        TestDeck("2147483647\tAlpha\r\n1\tAlpha\r\n", e);
    }
}

TEST_F(SelectionTest, HeadquartersChoices) {
    {
        Expected e;
        e.hqList = {{}, {1, "Haven"}};
        e.cardList = {"3    Haven"};
        e.hqItems = {"Random", "Normal HQ", "Haven"};
        TestDeck("3\tHaven\r\n", e);
    }
    {
        Expected e;
        e.hqList = {{}, {1, "Keep"}, {1, "Haven"}, {1, "Keep"}};
        e.lists[0] = {{1, "Alpha"}};
        e.totals[0] = 1;
        e.cardList = {"1    Keep", "1    Alpha", "-5   Haven", "2    Keep"};
        e.hqItems = {"Random", "Normal HQ", "Keep", "Haven", "Keep"};
        TestDeck("1\tKeep\r\n1\tAlpha\r\n-5\tHaven\r\n2\tKeep\r\n", e);
    }
    {
        // Neighbouring lines of one headquarters are one entry of as many
        // choices; the box still offers each line.
        Expected e;
        e.hqList = {{}, {3, "Keep"}, {1, "Haven"}, {1, "Keep"}};
        e.cardList = {"1    Keep", "1    Keep", "7    Keep", "1    Haven", "1    Keep"};
        e.hqItems = {"Random", "Normal HQ", "Keep", "Keep", "Keep", "Haven", "Keep"};
        TestDeck("1\tKeep\r\n1\tKeep\r\n7\tKeep\r\n1\tHaven\r\n1\tKeep\r\n", e);
    }
}

// The box asks for rows one by one, by number: each row is its run's name,
// at either edge of a run; a copy that grows leaves the rows it came from.
TEST(HqItemsTest, EveryRowByNumberIsItsRunsName) {
    struct Case {
        std::vector<std::pair<std::string, std::uint32_t>> runs;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{}, {}},
        {{{"Keep", 1}}, {"Keep"}},
        {{{"Keep", 3}, {"Haven", 1}, {"Keep", 2}},
         {"Keep", "Keep", "Keep", "Haven", "Keep", "Keep"}},
        {{{"Random", 1}, {"Haven", 0}, {kLongHq, 2}, {"", 1}}, {"Random", kLongHq, kLongHq, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rows));
        HqItems items;
        for (const auto& [name, copies] : c.runs) {
            items.Append(name, copies);
        }
        ASSERT_EQ(items.size(), c.rows.size());
        for (std::size_t row = 0; row < c.rows.size(); ++row) {
            EXPECT_EQ(items[row], c.rows[row]) << row;
        }
        EXPECT_EQ(items, c.rows);
        HqItems grown = items;
        grown.Append("Tower", 2);
        EXPECT_EQ(items, c.rows);
        EXPECT_EQ(grown.size(), c.rows.size() + 2);
        EXPECT_EQ(grown[c.rows.size() + 1], "Tower");
    }
}

TEST_F(SelectionTest, LongNamesAreKeptWhole) {
    Expected e;
    e.lists[0] = {{2, kLongAsset}};
    e.totals[0] = 2;
    e.hqList = {{}, {1, kLongHq}};
    e.cardList = {"1    " + kLongHq, "2    " + kLongAsset};
    e.hqItems = {"Random", "Normal HQ", kLongHq};
    TestDeck("1\t" + kLongHq + "\r\n2\t" + kLongAsset + "\r\n", e);
    // The stored name finds its card again, as counts and builds will ask.
    CardData cards(m_global);
    EXPECT_TRUE(cards.CardLookup(m_selection.List(DrawType::Asset)[0].name));
}

TEST_F(SelectionTest, FailureStopsAtTheBadLineAndKeepsWhatWasRead) {
    m_hqChoices.items = {"before"};
    EXPECT_THROW(Load("1\tHaven\r\n2\tAlpha\r\nx\tBeta\r\n1\tEcho\r\n"), ConversionError);
    EXPECT_EQ(m_cardList.Texts(), (std::vector<std::string>{"1    Haven", "2    Alpha"}));
    EXPECT_EQ(m_selection.List(DrawType::Asset), (std::vector<CardEntry>{{2, "Alpha"}}));
    EXPECT_TRUE(m_selection.List(DrawType::Program).empty());
    EXPECT_EQ(m_hqChoices.items, std::vector<std::string>{"before"});

    m_dir.Write("CardStat.Dat", "");
    EXPECT_THROW(Load("1\tAlpha\r\n"), IoError);
}

TEST_F(SelectionTest, LoadingTwiceGivesTheSameResult) {
    const std::string deck = "2\tAlpha\r\n1\tHaven\r\n3\tBeta\r\n";
    Load(deck);
    const Selection first = m_selection;
    const auto firstCards = m_cardList.Texts();
    const HqChoices firstChoices = m_hqChoices;
    Load(deck);
    EXPECT_EQ(m_selection.lists, first.lists);
    EXPECT_EQ(m_selection.totals, first.totals);
    EXPECT_EQ(m_selection.hqList, first.hqList);
    EXPECT_EQ(m_cardList.Texts(), firstCards);
    EXPECT_EQ(m_hqChoices, firstChoices);
}

TEST_F(SelectionTest, LookupStateCarriesOverFromTheLastLoad) {
    // In an unsorted file the carried-over resume position hides a card.
    m_dir.Write("CardStat.Dat", tools::CardDataBytes({{.name = "Omega"}, {.name = "Mu"}}));
    Load("1\tMu\r\n");
    EXPECT_EQ(m_cardList.Texts(), std::vector<std::string>{"1    Mu"});
    Load("1\tOmega\r\n");
    EXPECT_TRUE(m_cardList.Empty());
    EXPECT_EQ(m_global.Lookup().lastFoundName, "Mu");
}

// A card data file holding one name twice, out of order: record 0 is a
// program of cyber affinity 5, record 3 a base of the same name whose
// affinity 0 fails the program filter, as Null's does.
const std::string kRook = "Rook Xeno Gale";

std::vector<tools::CardFields> RepeatedNameCards() {
    tools::CardFields program = testing::PassingCard(kRook, 'P');
    program.cyberAffinity = "5";
    tools::CardFields null = testing::PassingCard("Null", 'P');
    null.cyberAffinity = "0";
    tools::CardFields base = testing::PassingCard(kRook, 'B');
    base.cyberAffinity = "0";
    return {program, null, testing::PassingCard("Rook Flint Kite Umbra", 'H'), base};
}

TEST(RepeatedNames, CountsAndPoolsLookEveryLineUpAsTheLinesWould) {
    ScratchDir dir;
    Global global;
    global.SetCardDataPath(dir.Write("CardStat.Dat", tools::CardDataBytes(RepeatedNameCards())));
    dir.Write("list.txt",
              testing::DeckListBytes({{2, "Null"}, {1, kRook}, {1, kRook}, {2, kRook}}));
    RefineSettings settings;
    const LoadedSelection loaded = LoadSelectionFile(dir / "list.txt", settings, global);

    // The load: Null is record 1 (the lookup goes on from record 2); the first
    // Rook Xeno Gale sorts after Null, so its lookup resumes at record 2 and
    // finds the base; the next two ask for the name just found, start at
    // record 0 and find the program.
    EXPECT_EQ(loaded.selection.List(DrawType::Base), (std::vector<CardEntry>{{1, kRook}}));
    EXPECT_EQ(loaded.selection.List(DrawType::Program),
              (std::vector<CardEntry>{{2, "Null"}, {1, kRook}, {2, kRook}}));
    EXPECT_EQ(loaded.selection.totals, (std::array<std::int32_t, 5>{0, 1, 0, 0, 5}));

    // The counts start where the load left off (Rook Xeno Gale, record 0).
    // The base's lookup asks for that name again, starts at record 0 and
    // finds the program, which passes the base filter too (2 hit points, no
    // resource). Among the programs Null fails on its affinity; the first
    // Rook Xeno Gale resumes after it at record 2 and finds the base, which
    // fails on the same; the second starts at record 0 and finds the program
    // of affinity 5: its 2 copies are the program count.
    EXPECT_EQ(loaded.available, (Availability{std::nullopt, 1, std::nullopt, std::nullopt, 2}));

    // The build's pools look up the same way from the same state.
    CardData cards(global);
    const PoolRuns runs = BuildPoolRuns(loaded.selection, settings, cards);
    EXPECT_EQ(runs[Index(DrawType::Base)], (std::vector<CardEntry>{{1, kRook}}));
    EXPECT_EQ(runs[Index(DrawType::Program)], (std::vector<CardEntry>{{2, kRook}}));
}

// Whatever the card data file holds, a loaded Selection counts, pools and
// moves the lookup state exactly as its lines one by one would. Small files
// and lists drawn from three names make repeats in every order common.
TEST(RepeatedNames, EntriesCountAndPoolAsTheirLinesOneByOne) {
    const std::string names[] = {"Ash", "Birch", "Cedar", "Dogwood"};  // no card is Dogwood
    const char types[] = {'A', 'B', 'P', 'H'};
    std::mt19937 random(20261217);
    const auto pick = [&random](std::size_t count) {
        return static_cast<std::size_t>(random() % count);
    };
    RefineSettings settings;
    ResetRefineSettings(settings);
    ScratchDir dir;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<tools::CardFields> cards;
        for (std::size_t i = 0, n = 2 + pick(4); i < n; ++i) {
            cards.push_back(testing::CardWithStatistics(names[pick(3)], types[pick(4)],
                                                        pick(2) == 0 ? '0' : '2'));
        }
        std::vector<testing::DeckListEntry> lines;
        for (std::size_t i = 0, n = 1 + pick(8); i < n; ++i) {
            lines.push_back({static_cast<std::int32_t>(pick(5)) - 1, names[pick(4)]});
        }
        const auto path =
            dir.Write("cards-" + std::to_string(round) + ".dat", tools::CardDataBytes(cards));
        Global folded;
        Global oneByOne;
        folded.SetCardDataPath(path);
        oneByOne.SetCardDataPath(path);

        Selection selection;
        {
            std::istringstream in(testing::DeckListBytes(lines));
            DeckListReader reader(in, "list.txt");
            CardData cardData(folded);
            DeckLineList cardList;
            HqChoices hq;
            LoadSelection(reader, cardData, selection, cardList, hq);
        }
        Selection lineByLine;
        {
            CardData cardData(oneByOne);
            for (const testing::DeckListEntry& line : lines) {
                if (!cardData.CardLookup(line.name)) {
                    continue;
                }
                for (const DrawType type : kDrawTypes) {
                    if (cardData.Current().CardType() == TypeLetter(type)) {
                        lineByLine.lists[Index(type)].push_back({line.count, line.name});
                        lineByLine.totals[Index(type)] += line.count;
                    }
                }
            }
        }
        ASSERT_EQ(selection.totals, lineByLine.totals);
        const auto sameState = [&] {
            EXPECT_EQ(folded.Lookup().lastFoundName, oneByOne.Lookup().lastFoundName);
            EXPECT_EQ(folded.Lookup().resumePosition, oneByOne.Lookup().resumePosition);
        };
        sameState();
        {
            CardData foldedCards(folded);
            CardData lineCards(oneByOne);
            for (const DrawType type : kDrawTypes) {
                EXPECT_EQ(CountAvailable(type, selection, settings, foldedCards),
                          CountAvailable(type, lineByLine, settings, lineCards))
                    << TypeName(type);
                sameState();
            }
        }
        CardData foldedCards(folded);
        CardData lineCards(oneByOne);
        EXPECT_EQ(BuildPools(selection, settings, foldedCards),
                  BuildPools(lineByLine, settings, lineCards));
        sameState();
    }
}

TEST(SampleData, EverySelectionLineNamesASampleCard) {
    ScratchDir dir;
    std::ifstream table(std::string(MERVICK_SAMPLE_DATA_DIR) + "/cards.tsv", std::ios::binary);
    ASSERT_TRUE(table.is_open());
    std::vector<tools::CardFields> cards = tools::ReadCardTable(table, "cards.tsv");
    tools::SortForLookup(cards);
    Global global;
    global.SetCardDataPath(dir.Write("CardStat.Dat", tools::CardDataBytes(cards)));

    const auto folder = std::filesystem::path(MERVICK_SAMPLE_DATA_DIR) / "selections";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt") {
            continue;
        }
        ++files;
        SCOPED_TRACE(entry.path().string());
        InputStream in = OpenDeckListFile(entry.path());
        std::stringstream whole;
        whole << in.rdbuf();
        const std::string text = whole.str();
        const auto lines = std::count(text.begin(), text.end(), '\n');
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')),
                  static_cast<std::size_t>(lines))
            << "deck lists end their lines in CR LF";

        std::istringstream again(text);
        DeckListReader reader(again, entry.path().string());
        Selection selection;
        DeckLineList cardList;
        HqChoices choices;
        CardData cardData(global);
        LoadSelection(reader, cardData, selection, cardList, choices);
        EXPECT_EQ(static_cast<std::int64_t>(cardList.Size()), lines);
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace mervick
