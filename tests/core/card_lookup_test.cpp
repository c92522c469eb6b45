#include <card_writer.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <scratch_dir.h>
#include <string>
#include <system_codes.h>
#include <vector>

#include <mervick/errors.h>
#include <mervick/file_writer.h>
#include <mervick/global.h>
#include <mervick/system_error.h>

namespace mervick {
namespace {

using ::testing::HasSubstr;
using testing::ScratchDir;

std::string Cards(const std::vector<std::string>& names) {
    std::vector<tools::CardFields> cards;
    for (const auto& name : names) {
        cards.push_back({.name = name});
    }
    return tools::CardDataBytes(cards);
}

class CardLookupTest : public ::testing::Test {
protected:
    /// Writes the card data file in place and points the Global at it.
    void UseFile(const std::string& bytes) {
        m_path = m_dir.Write("CardStat.Dat", bytes);
        m_global.SetCardDataPath(m_path);
    }

    ScratchDir m_dir;
    std::filesystem::path m_path;
    Global m_global;
};

struct Step {
    std::string name;
    bool found;
    std::int32_t resume;  // the lookup state after the step
    std::string last;
    std::string current;  // the current record's Name after the step
};

struct Scenario {
    std::string label;
    std::vector<std::string> file;
    std::vector<Step> steps;
};

TEST_F(CardLookupTest, ResumeRule) {
    const std::vector<std::string> sorted = {"Alpha", "Beta", "Delta", "Gamma", "Omega"};
    const Scenario scenarios[] = {
        {"first and last record",
         sorted,
         {{"Alpha", true, 1, "Alpha", "Alpha"}, {"Omega", true, 5, "Omega", "Omega"}}},
        {"last record first", sorted, {{"Omega", true, 5, "Omega", "Omega"}}},
        // After the last record nothing is read: record 0 stays current.
        {"after the last record",
         sorted,
         {{"Omega", true, 5, "Omega", "Omega"}, {"Zeta", false, 5, "Omega", "Alpha"}}},
        {"forward then back",
         sorted,
         {{"Beta", true, 2, "Beta", "Beta"},
          {"Gamma", true, 4, "Gamma", "Gamma"},
          {"Beta", true, 2, "Beta", "Beta"}}},
        // A miss reads on to the end and changes no state.
        {"miss keeps the state",
         sorted,
         {{"Beta", true, 2, "Beta", "Beta"}, {"Bz", false, 2, "Beta", "Omega"}}},
        {"case and trailing space",
         sorted,
         {{"alpha", false, 0, "", "Omega"},
          {"Alpha ", false, 0, "", "Omega"},
          {"", false, 0, "", "Omega"}}},
        {"same name twice",
         sorted,
         {{"Gamma", true, 4, "Gamma", "Gamma"}, {"Gamma", true, 4, "Gamma", "Gamma"}}},
        // Unsorted: a greater name before the resume position is missed,
        // a smaller one is searched from record 0.
        {"unsorted",
         {"Omega", "Alpha", "Mu"},
         {{"Mu", true, 3, "Mu", "Mu"},
          {"Omega", false, 3, "Mu", "Omega"},
          {"Alpha", true, 2, "Alpha", "Alpha"},
          {"Omega", false, 2, "Alpha", "Mu"}}},
        {"two records Omega and Mu",
         {"Omega", "Mu"},
         {{"Mu", true, 2, "Mu", "Mu"}, {"Omega", false, 2, "Mu", "Omega"}}},
        // With a name given twice, the first one at or after the start wins.
        {"twin records",
         {"Beta", "Alpha", "Beta"},
         {{"Beta", true, 1, "Beta", "Beta"},
          {"Alpha", true, 2, "Alpha", "Alpha"},
          {"Beta", true, 3, "Beta", "Beta"},
          {"Beta", true, 1, "Beta", "Beta"}}},
        {"single record",
         {"Solo"},
         {{"Solo", true, 1, "Solo", "Solo"}, {"Solo", true, 1, "Solo", "Solo"}}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.label);
        Global global;
        global.SetCardDataPath(m_dir.Write("CardStat.Dat", Cards(scenario.file)));
        for (const auto& step : scenario.steps) {
            SCOPED_TRACE("lookup of '" + step.name + "'");
            EXPECT_EQ(global.CardLookup(step.name), step.found);
            EXPECT_EQ(global.Lookup().resumePosition, step.resume);
            EXPECT_EQ(global.Lookup().lastFoundName, step.last);
            EXPECT_EQ(global.Current().Name(), step.current);
        }
    }
}

TEST_F(CardLookupTest, FoundRecordIsCurrentWithAllItsBytes) {
    tools::CardFields beta{.name = "Beta", .rarity = 'V', .cardType = 'P', .cyberAffinity = "12"};
    UseFile(Cards({"Alpha"}) + tools::CardDataBytes({beta}) + Cards({"Gamma"}));
    ASSERT_TRUE(m_global.CardLookup("Beta"));
    EXPECT_EQ(m_global.Current().bytes, tools::EncodeRecord(beta));
}

TEST_F(CardLookupTest, ShortOrPartialFilesFailWithAReadError) {
    struct Case {
        std::string label;
        std::string bytes;
        std::vector<std::pair<std::string, bool>> fine;  // lookups that succeed first
        std::string failing;
    };
    const std::string two = Cards({"Alpha", "Beta"});
    const std::string partial = two + std::string(40, 'x');
    const Case cases[] = {
        {"empty file", "", {}, "Alpha"},
        {"50 bytes", std::string(50, 'A'), {}, "Alpha"},
        {"111 bytes", Cards({"Alpha"}).substr(0, 111), {}, "Alpha"},
        // Cards found before the partial record are fine; reaching it fails.
        {"partial record reached by a miss", partial, {{"Alpha", true}, {"Beta", true}}, "Alpha2"},
        {"partial record reached after a resume", partial, {{"Beta", true}}, "Gamma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Global global;
        global.SetCardDataPath(m_dir.Write("CardStat.Dat", c.bytes));
        for (const auto& [name, found] : c.fine) {
            EXPECT_EQ(global.CardLookup(name), found) << name;
        }
        const LookupState before = global.Lookup();
        try {
            global.CardLookup(c.failing);
            ADD_FAILURE() << "no read error";
        } catch (const IoError& error) {
            EXPECT_THAT(error.what(), HasSubstr("Read error in '" + m_dir.Path().string()));
        }
        EXPECT_EQ(global.Lookup().lastFoundName, before.lastFoundName);
        EXPECT_EQ(global.Lookup().resumePosition, before.resumePosition);
    }
}

TEST_F(CardLookupTest, MissingFileOrDirectoryFailsNamingThePath) {
    struct Case {
        std::string label;
        std::filesystem::path path;
        std::string reason;
    };
    std::filesystem::create_directory(m_dir.Path() / "Folder.Dat");
    const Case cases[] = {
        {"missing", m_dir.Path() / "None.Dat", SystemErrorText(testing::kNoSuchFile)},
        {"directory", m_dir.Path() / "Folder.Dat", "Is a directory"},
        // (Windows finds no folder in an empty name.)
        {"never set", std::filesystem::path(), SystemErrorText(testing::kNoSuchFolder)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Global global;
        global.SetCardDataPath(c.path);
        try {
            global.CardLookup("Alpha");
            ADD_FAILURE() << "no error";
        } catch (const IoError& error) {
            EXPECT_THAT(error.what(), HasSubstr("'" + c.path.string() + "'"));
            EXPECT_THAT(error.what(), HasSubstr(c.reason));
        }
    }
}

TEST_F(CardLookupTest, SeesTheFilesCurrentContentsAtEveryLookup) {
    UseFile(Cards({"Alpha", "Beta"}));
    ASSERT_TRUE(m_global.CardLookup("Beta"));

    // Rewritten in place, same size, same file.
    m_dir.Write("CardStat.Dat", Cards({"Able", "Alpha"}));
    EXPECT_FALSE(m_global.CardLookup("Beta"));
    EXPECT_TRUE(m_global.CardLookup("Able"));

    // Replaced by a new file through a rename.
    ReplaceFile(m_path, Cards({"Carbon", "Dune", "Echo"}));
    EXPECT_TRUE(m_global.CardLookup("Echo"));
    EXPECT_FALSE(m_global.CardLookup("Alpha"));

    // Cut short in place: the lookup must read the new size, not the old.
    m_dir.Write("CardStat.Dat", Cards({"Carbon"}));
    EXPECT_FALSE(m_global.CardLookup("Dune"));
    EXPECT_EQ(m_global.Current().Name(), "Carbon");

    m_dir.Write("CardStat.Dat", "");
    EXPECT_THROW(m_global.CardLookup("Carbon"), IoError);

    std::filesystem::remove(m_path);
    EXPECT_THROW(m_global.CardLookup("Carbon"), IoError);

    m_dir.Write("CardStat.Dat", Cards({"Carbon"}));
    EXPECT_TRUE(m_global.CardLookup("Carbon"));
}

TEST_F(CardLookupTest, ASessionKeepsItsFileButReadsItsBytesAfresh) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows refuses to shorten or rewrite a file while it is mapped "
                    "(WindowsMapping.MapsTheWholeFileAndTheSystemKeepsItsLength)";
#else
    UseFile(Cards({"Alpha", "Beta"}));
    {
        const Global::Session session(m_global);
        ASSERT_TRUE(m_global.CardLookup("Alpha"));

        // Rewritten in place: the held mapping shows the new bytes at once.
        m_dir.Write("CardStat.Dat", Cards({"Able", "Beta"}));
        EXPECT_TRUE(m_global.CardLookup("Able"));

        // Replaced through a rename: the command goes on with the file it opened.
        ReplaceFile(m_path, Cards({"Aardvark", "Zulu"}));
        EXPECT_FALSE(m_global.CardLookup("Aardvark"));
        EXPECT_TRUE(m_global.CardLookup("Beta"));
    }
    // The next command asks the path again and sees the new file.
    EXPECT_TRUE(m_global.CardLookup("Aardvark"));
#endif
}

TEST_F(CardLookupTest, AFileCutShortDuringASessionIsAReadError) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows refuses to shorten or rewrite a file while it is mapped "
                    "(WindowsMapping.MapsTheWholeFileAndTheSystemKeepsItsLength)";
#else
    UseFile(Cards({"Alpha", "Beta"}));
    {
        const Global::Session session(m_global);
        ASSERT_TRUE(m_global.CardLookup("Alpha"));
        // Truncated in place while the command holds it mapped: its pages are gone.
        std::filesystem::resize_file(m_path, 0);
        EXPECT_THROW(m_global.CardLookup("Beta"), IoError);
        EXPECT_THROW(m_global.CardLookup("Beta"), IoError);
    }
    m_dir.Write("CardStat.Dat", Cards({"Alpha", "Beta"}));
    EXPECT_TRUE(m_global.CardLookup("Beta"));
#endif
}

TEST(CardRecord, DamagedLengthBytesAreClampedToTheField) {
    tools::RecordBytes bytes = tools::EncodeRecord({.name = "x"});
    const std::string longName(45, 'N');
    tools::PutRawShortText(bytes, layout::kName, 200, longName + "\x01");
    tools::PutRawShortText(bytes, layout::kHp, 9, "12");
    tools::PutRawShortText(bytes, layout::kMilitaryCost, 3, "0");
    tools::PutRawShortText(bytes, layout::kCovertCost, 0, "0");
    tools::PutRawShortText(bytes, layout::kCyberopsCost, 3, "05");
    const CardRecord record = CardRecord::FromBytes(bytes);
    EXPECT_EQ(record.Name(), longName);
    EXPECT_EQ(record.Hp(), "12");
    EXPECT_EQ(record.MilitaryCost().size(), 2u);
    EXPECT_FALSE(record.MilitaryCostIsZero());
    EXPECT_EQ(record.CovertCost(), "");
    EXPECT_FALSE(record.CovertCostIsZero());
    EXPECT_EQ(record.CyberopsCost(), "0?");
    EXPECT_FALSE(record.CyberopsCostIsZero());
    EXPECT_EQ(record.RawLength(layout::kName), 200);
}

TEST(CardRecord, OnlyTheOneCharacterZeroIsAFreeCost) {
    struct Case {
        std::string cost;
        bool zero;
        std::string cyberopsShown;
    };
    const Case cases[] = {{"0", true, "0"},  {"", false, ""},     {"00", false, "0?"},
                          {"1", false, "1"}, {"10", false, "1?"}, {" 0", false, " ?"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("cost '" + c.cost + "'");
        const CardRecord record = CardRecord::FromBytes(tools::EncodeRecord(
            {.name = "x", .militaryCost = c.cost, .covertCost = c.cost, .cyberopsCost = c.cost}));
        EXPECT_EQ(record.MilitaryCostIsZero(), c.zero);
        EXPECT_EQ(record.CovertCostIsZero(), c.zero);
        EXPECT_EQ(record.CyberopsCostIsZero(), c.zero);
        EXPECT_EQ(record.CyberopsCost(), c.cyberopsShown);
    }
}

TEST_F(CardLookupTest, ClampedNameIsFoundByItsFirst45Bytes) {
    tools::RecordBytes damaged = tools::EncodeRecord({.name = "x"});
    const std::string name(45, 'K');
    tools::PutRawShortText(damaged, layout::kName, 255, name);
    UseFile(tools::JoinRecords({damaged}));
    EXPECT_TRUE(m_global.CardLookup(name));
    EXPECT_FALSE(m_global.CardLookup(name + "K"));
}

TEST(CompareNames, UnsignedByteOrderShorterPrefixFirst) {
    using detail::CompareNames;
    EXPECT_LT(CompareNames("", "A"), 0);
    EXPECT_LT(CompareNames("Alpha", "Alphabet"), 0);
    EXPECT_LT(CompareNames("Zeta", "alpha"), 0);
    EXPECT_LT(CompareNames("zeta", "\xC3\xA9"), 0);  // bytes above 0x7F sort last
    EXPECT_GT(CompareNames("Beta", "Alpha"), 0);
    EXPECT_EQ(CompareNames("Mu", "Mu"), 0);
}

}  // namespace
}  // namespace mervick
