#include <card_writer.h>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <scratch_dir.h>
#include <string>
#include <system_codes.h>
#include <thread>
#include <vector>

#include <mervick/cards/global.h>
#include <mervick/files/file_io.h>
#include <mervick/files/file_writer.h>
#include <mervick/files/system_error.h>
#include <mervick/text/errors.h>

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

    /// A command of one lookup.
    bool LookupAlone(std::string_view name) {
        CardData cards(m_global);
        return cards.CardLookup(name);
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
    // Names as long as the field holds, alike but for their last byte.
    const std::string fullA = std::string(kNameCapacity - 1, 'N') + 'a';
    const std::string fullB = std::string(kNameCapacity - 1, 'N') + 'b';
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
        // The last found name is kept whole, up to its last byte.
        {"names that fill the field",
         {fullA, fullB},
         {{fullB, true, 2, fullB, fullB},
          {fullA, true, 1, fullA, fullA},
          {fullB, true, 2, fullB, fullB}}},
        {"single record",
         {"Solo"},
         {{"Solo", true, 1, "Solo", "Solo"}, {"Solo", true, 1, "Solo", "Solo"}}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.label);
        Global global;
        global.SetCardDataPath(m_dir.Write("CardStat.Dat", Cards(scenario.file)));
        CardData cards(global);
        for (const auto& step : scenario.steps) {
            SCOPED_TRACE("lookup of '" + step.name + "'");
            EXPECT_EQ(cards.CardLookup(step.name), step.found);
            EXPECT_EQ(global.Lookup().resumePosition, step.resume);
            EXPECT_EQ(global.Lookup().lastFoundName, step.last);
            EXPECT_EQ(global.Current().Name(), step.current);
        }
    }
}

// The scan turns records away by a key made of their name's length and last
// eight bytes before comparing a name whole. The key may not turn the match
// away nor let a near miss through: records that share the name's last eight
// bytes, its length or its first bytes, a shorter name with other bytes after
// it in its field, and a length byte above the capacity; the same past the
// first sixteen records, where the keys are compared sixteen at a time.
TEST_F(CardLookupTest, OnlyTheWholeNameMatchesWhateverTheRecordsShare) {
    const auto record = [](const std::string& field, std::uint8_t length) {
        tools::RecordBytes bytes = tools::EncodeRecord({.name = "x"});
        tools::PutRawShortText(bytes, layout::kName, length, field);
        return bytes;
    };
    const std::string full(45, 'N');
    // A near miss and the match in the third block of sixteen, more after.
    std::vector<tools::RecordBytes> many;
    for (int i = 0; i < 49; ++i) {
        many.push_back(record("Filler " + std::to_string(100 + i), 10));
    }
    many[37] = record("Xelta Squadron", 14);
    many[38] = record("Delta Squadron", 14);
    // The same across the end of the first block of 4,096 records, whose
    // keys are made before the next block's.
    std::vector<tools::RecordBytes> blocks(4100, record("Filler 100", 10));
    blocks[4095] = record("Xelta Squadron", 14);
    blocks[4097] = record("Delta Squadron", 14);
    struct Case {
        const char* label;
        std::vector<tools::RecordBytes> records;
        std::string name;
        int found;  // the record found, -1 for none
    };
    const Case cases[] = {
        {"the same last eight bytes and length",
         {record("Xelta Squadron", 14), record("Delta Squadron", 14)},
         "Delta Squadron",
         1},
        {"the same start and length",
         {record("Delta Squadroon", 15), record("Delta Squadrons", 15)},
         "Delta Squadrons",
         1},
        {"a short name, other bytes after it in its field",
         {record("AlphX", 4), record("AlphaBeta", 5)},
         "Alpha",
         1},
        {"a short name against a longer one that starts with it",
         {record("Alphabet", 8), record("Alpha", 5)},
         "Alpha",
         1},
        {"the empty name", {record("Alpha", 5), record("Beta", 0)}, "", 1},
        {"seven bytes, then eight", {record("Bravo12", 7), record("Bravo123", 8)}, "Bravo123", 1},
        {"a damaged length byte reads as the capacity",
         {record(full.substr(0, 44) + "M", 200), record(full, 255)},
         full,
         1},
        {"a name longer than any field matches nothing", {record(full, 255)}, full + "N", -1},
        {"past sixteen records", many, "Delta Squadron", 38},
        {"past a block of records", blocks, "Delta Squadron", 4097},
        {"the only near misses",
         {record("Delta Squadron!", 15), record("Delta Squadro", 13)},
         "Delta Squadron",
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UseFile(tools::JoinRecords(c.records));
        Global global;
        global.SetCardDataPath(m_path);
        CardData cards(global);
        EXPECT_EQ(cards.CardLookup(c.name), c.found >= 0);
        EXPECT_EQ(global.Lookup().resumePosition, c.found + 1);
    }
}

TEST_F(CardLookupTest, TheLookupStateCarriesFromOneCommandToTheNext) {
    // Unsorted, so where the search starts shows in what it finds.
    UseFile(Cards({"Omega", "Alpha", "Mu"}));
    EXPECT_TRUE(LookupAlone("Mu"));
    EXPECT_FALSE(LookupAlone("Omega"));  // resumes after Mu, as within one command
    EXPECT_EQ(m_global.Lookup().resumePosition, 3);
    EXPECT_EQ(m_global.Lookup().lastFoundName, "Mu");
}

// A command that reads the file afresh and resumes where the last one left
// off starts in records no lookup of these bytes has reached yet.
TEST_F(CardLookupTest, AResumeFarIntoAFileReadAfreshFindsItsCard) {
    std::vector<std::string> names;
    for (int i = 0; i < 9000; ++i) {
        names.push_back("Card " + std::to_string(10000 + i));
    }
    UseFile(Cards(names));  // just written, so each command reads it again
    ASSERT_TRUE(LookupAlone(names[6000]));
    EXPECT_TRUE(LookupAlone(names[8500]));
    EXPECT_EQ(m_global.Lookup().resumePosition, 8501);
    EXPECT_FALSE(LookupAlone("Card 99999"));
    EXPECT_EQ(m_global.Current().Name(), names.back());
}

TEST_F(CardLookupTest, FoundRecordIsCurrentWithAllItsBytes) {
    tools::CardFields beta{.name = "Beta", .rarity = 'V', .cardType = 'P', .cyberAffinity = "12"};
    UseFile(Cards({"Alpha"}) + tools::CardDataBytes({beta}) + Cards({"Gamma"}));
    CardData cards(m_global);
    ASSERT_TRUE(cards.CardLookup("Beta"));
    EXPECT_EQ(cards.Current().bytes, tools::EncodeRecord(beta));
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
        CardData cards(global);
        for (const auto& [name, found] : c.fine) {
            EXPECT_EQ(cards.CardLookup(name), found) << name;
        }
        const LookupState before = global.Lookup();
        try {
            cards.CardLookup(c.failing);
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
            CardData cards(global);
            cards.CardLookup("Alpha");
            ADD_FAILURE() << "no error";
        } catch (const IoError& error) {
            EXPECT_THAT(error.what(), HasSubstr("'" + c.path.string() + "'"));
            EXPECT_THAT(error.what(), HasSubstr(c.reason));
        }
    }
}

TEST_F(CardLookupTest, EachCommandReadsTheFileAsItIsThen) {
    UseFile(Cards({"Alpha", "Beta"}));
    ASSERT_TRUE(LookupAlone("Beta"));

    // Rewritten in place, same size, same file.
    m_dir.Write("CardStat.Dat", Cards({"Able", "Alpha"}));
    EXPECT_FALSE(LookupAlone("Beta"));
    EXPECT_TRUE(LookupAlone("Able"));

    // Replaced by a new file through a rename.
    ReplaceFile(m_path, Cards({"Carbon", "Dune", "Echo"}));
    EXPECT_TRUE(LookupAlone("Echo"));
    EXPECT_FALSE(LookupAlone("Alpha"));

    // Cut short in place: the lookup must read the new size, not the old.
    m_dir.Write("CardStat.Dat", Cards({"Carbon"}));
    EXPECT_FALSE(LookupAlone("Dune"));
    EXPECT_EQ(m_global.Current().Name(), "Carbon");

    m_dir.Write("CardStat.Dat", "");
    EXPECT_THROW(LookupAlone("Carbon"), IoError);

    std::filesystem::remove(m_path);
    EXPECT_THROW(LookupAlone("Carbon"), IoError);

    m_dir.Write("CardStat.Dat", Cards({"Carbon"}));
    EXPECT_TRUE(LookupAlone("Carbon"));
}

TEST_F(CardLookupTest, ASettledFileIsKeptOnlyUntilItChanges) {
    // Commands after the first take a settled file's bytes from memory; any
    // change after that, however it is made, must still be seen.
    UseFile(Cards({"Alpha", "Beta"}));
    std::this_thread::sleep_for(kSettledAge + std::chrono::milliseconds(200));
    ASSERT_TRUE(LookupAlone("Beta"));
    ASSERT_TRUE(LookupAlone("Alpha"));

    // Rewritten in place, same size, at once.
    m_dir.Write("CardStat.Dat", Cards({"Able", "Alpha"}));
    EXPECT_FALSE(LookupAlone("Beta"));
    EXPECT_TRUE(LookupAlone("Able"));

#ifndef _WIN32
    // Again, with the modification time put back as it was: the status
    // change time, which no program can set, still tells.
    std::this_thread::sleep_for(kSettledAge + std::chrono::milliseconds(200));
    ASSERT_TRUE(LookupAlone("Able"));
    const auto written = std::filesystem::last_write_time(m_path);
    m_dir.Write("CardStat.Dat", Cards({"Aaron", "Alpha"}));
    std::filesystem::last_write_time(m_path, written);
    EXPECT_FALSE(LookupAlone("Able"));
    EXPECT_TRUE(LookupAlone("Aaron"));
#endif

    // Replaced through a rename by a file of the same size.
    ReplaceFile(m_path, Cards({"Bell", "Bird"}));
    EXPECT_TRUE(LookupAlone("Bird"));
}

TEST_F(CardLookupTest, ACommandKeepsTheVersionItReadAndHoldsNothingOpen) {
    UseFile(Cards({"Alpha", "Beta"}));
    {
        CardData cards(m_global);
        ASSERT_TRUE(cards.CardLookup("Alpha"));

        // Replaced through a rename while the command runs: the command goes
        // on with the version it read, whole.
        ReplaceFile(m_path, Cards({"Aardvark", "Zulu"}));
        EXPECT_FALSE(cards.CardLookup("Aardvark"));
        EXPECT_TRUE(cards.CardLookup("Beta"));

        // Another program may cut the file short and rewrite it in place
        // meanwhile, on every system: nothing of ours holds it.
        std::filesystem::resize_file(m_path, 0);
        m_dir.Write("CardStat.Dat", Cards({"Able", "Beta"}));
        EXPECT_FALSE(cards.CardLookup("Able"));
        EXPECT_TRUE(cards.CardLookup("Alpha"));
    }
    // The next command reads the file as it is now.
    EXPECT_TRUE(LookupAlone("Able"));
}

TEST_F(CardLookupTest, AFileCutShortWhileItIsReadIsAReadError) {
    const std::string two = Cards({"Alpha", "Beta"});
    for (const std::size_t cutTo : {std::size_t{0}, kRecordSize + 50, kRecordSize}) {
        SCOPED_TRACE("cut to " + std::to_string(cutTo) + " bytes");
        UseFile(two);
        InputFile file(m_path);
        const std::uint64_t size = file.Size();
        ASSERT_EQ(size, two.size());
        // Between the size and the read, another program shortens the file.
        std::filesystem::resize_file(m_path, cutTo);
        try {
            (void)detail::ReadCardDataBytes(file, size);
            ADD_FAILURE() << "read a file shorter than its size said";
        } catch (const IoError& error) {
            EXPECT_EQ(std::string(error.what()), "Read error in '" + m_path.string() +
                                                     "': the file was cut short while it was read");
        }
    }
    // The next command reads the shorter file and finds what it holds.
    EXPECT_TRUE(LookupAlone("Alpha"));
    EXPECT_FALSE(LookupAlone("Beta"));
}

TEST_F(CardLookupTest, AFileTooLargeForCardDataIsRefusedUnread) {
    struct Case {
        std::uint64_t size;
        std::string message;
    };
    const std::string path = "'" + (m_dir.Path() / "CardStat.Dat").string() + "'";
    const Case cases[] = {
        {kMaxCardDataBytes + 1,
         "Cannot read " + path +
             ": 67108865 bytes is too large for a card data file (at most 64 MiB, about 599186 "
             "cards)"},
        // At the limit the file is read; its zero bytes are nameless records
        // and the last one is partial.
        {kMaxCardDataBytes,
         "Read error in " + path + ": record 599186 is incomplete (the file holds 67108864 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        UseFile("");
        std::filesystem::resize_file(m_path, c.size);
        try {
            LookupAlone("Alpha");
            ADD_FAILURE() << "no error";
        } catch (const IoError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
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
    CardData cards(m_global);
    EXPECT_TRUE(cards.CardLookup(name));
    EXPECT_FALSE(cards.CardLookup(name + "K"));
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

// The CLI's exit code (no card data, or card data it cannot use) follows
// the kind, and the window shows the text either way.
TEST(JudgeCardDataPath, NothingThereIsMissingAndAnythingElseIsNamed) {
    ScratchDir dir;
    testing::WriteBytes(dir / "cards.dat", Cards({"Alpha"}));
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(JudgeCardDataPath(dir / "cards.dat"))
        << JudgeCardDataPath(dir / "cards.dat").text();

    const Problem missing = JudgeCardDataPath(dir / "none.dat");
    EXPECT_EQ(missing.kind(), ProblemKind::Missing);
    EXPECT_EQ(missing.text(), kMissingCardDataMessage);

    const Problem folder = JudgeCardDataPath(dir / "folder");
    EXPECT_EQ(folder.kind(), ProblemKind::Other);
    EXPECT_EQ(folder.text(), "Cannot use " + QuotedPath(dir / "folder") +
                                 ": it is a folder, not a card data file");

    Global global;
    EXPECT_FALSE(global.StartupCheck(dir.Path(), dir / "none.dat"));
    EXPECT_EQ(global.StartupProblem().kind(), ProblemKind::Missing);
    EXPECT_TRUE(global.StartupCheck(dir.Path(), dir / "cards.dat"));
    EXPECT_FALSE(global.StartupProblem());
}

}  // namespace
}  // namespace mervick
