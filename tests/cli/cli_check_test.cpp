// mervick-cli check and mervick-carddata: damaged records, and the size
// limit every reader and the writer share.

#include <card_fixtures.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory_bounds.h>
#include <run_program.h>
#include <scratch_dir.h>
#include <string>
#include <vector>

#include <mervick/cards/global.h>

#include "cli_run.h"

namespace {

namespace fs = std::filesystem;
using mervick::testing::ScratchDir;
using namespace mervick::testing::cli;  // the shared helpers of these tests
using mervick::tools::CardFields;
using mervick::tools::EncodeRecord;
using mervick::tools::JoinRecords;
using mervick::tools::PutRawShortText;

TEST(CliCheck, SampleDataIsWhole) {
    const CliRun run = Cli({"check"});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(" 0 damaged"), std::string::npos) << run.out;
}

TEST(CliCheck, ReportsEveryDamagedRecord) {
    ScratchDir dir;
    CardFields blankHp = Asset("Blank Hp");
    blankHp.hp = "";
    CardFields program = Asset("Prog");
    program.cardType = 'P';
    program.cyberAffinity = "x";
    program.hp = "";  // a program's Hp is never read
    CardFields base = Asset("Wall");
    base.cardType = 'B';
    base.firepower = "";  // nor a base's firepower
    auto longName = EncodeRecord(Asset("Long"));
    PutRawShortText(longName, 0, 50, std::string(45, 'L'));
    auto wideHp = EncodeRecord(Asset("Wide"));
    PutRawShortText(wideHp, 49, 3, "12");
    std::string bytes = JoinRecords({EncodeRecord(Asset("Alpha")), EncodeRecord(blankHp),
                                     EncodeRecord(program), EncodeRecord(base), longName, wideHp});
    bytes += JoinRecords({EncodeRecord(Asset("Tail"))}).substr(0, 60);
    mervick::testing::WriteBytes(dir / "cards.dat", bytes);

    const CliRun run = Cli({"--cards", (dir / "cards.dat").string(), "check"});
    EXPECT_EQ(run.code, 1);
    const Lines expected = {
        "record 1 'Blank Hp': Hp '' is not a number",
        "record 2 'Prog': CyberAffinity 'x' is not a number",
        "record 4 '" + std::string(45, 'L') + "': Name length 50 is over its capacity 45",
        "record 5 'Wide': Hp length 3 is over its capacity 2",
        "record 6 'Tail': partial record of 60 bytes (a record is 112)",
        "'" + (dir / "cards.dat").string() + "': 6 whole records, 5 damaged",
    };
    EXPECT_EQ(SplitLines(run.out), expected);

    mervick::testing::WriteBytes(dir / "empty.dat", "");
    EXPECT_EQ(Cli({"--cards", (dir / "empty.dat").string(), "check"}).code, 1);
}

// Every reader refuses a card data file above kMaxCardDataBytes: the check
// says so, the load fails on it, and the card data writer refuses a table of
// more cards than such a file holds instead of writing one. Sparse files of
// zero records stand for the files at the limit and one record beyond.
TEST(CliCheck, ReadersCheckAndWriterShareTheSizeLimit) {
    ScratchDir dir;
    const std::uint64_t limit = mervick::kMaxCards;
    mervick::testing::WriteBytes(dir / "list.txt", "1\tAlpha\r\n");
    struct Case {
        std::uint64_t records;
        int checkCode;
        int loadCode;
    };
    for (const Case& c : {Case{limit, 0, 0}, Case{limit + 1, 1, 3}}) {
        SCOPED_TRACE(c.records);
        const fs::path cards = dir / ("cards-" + std::to_string(c.records) + ".dat");
        { std::ofstream(cards) << ""; }
        fs::resize_file(cards, c.records * 112);
        const std::string tooLarge = mervick::CardDataTooLarge(c.records * 112);
        const CliRun check = Cli({"--cards", cards.string(), "check"});
        EXPECT_EQ(check.code, c.checkCode) << check.out;
        EXPECT_EQ(check.out.find(tooLarge) != std::string::npos, c.checkCode != 0) << check.out;
        const CliRun load = Cli({"--cards", cards.string(), "load", (dir / "list.txt").string()});
        EXPECT_EQ(load.code, c.loadCode) << load.err;
        EXPECT_EQ(load.err.find(tooLarge) != std::string::npos, c.loadCode != 0) << load.err;
    }

    // A table of the most cards a file holds is written and checks whole;
    // one row more is refused at that row, and nothing is written.
    {
        std::ofstream table(dir / "cards.tsv", std::ios::binary);
        table << "Name\tRarity\tCardType\tHp\tFirepower\tArmor\tStealth\tPerception\t"
                 "CyberAffinity\tMilitaryCost\tCovertCost\tCyberopsCost\tMilitaryProduced\t"
                 "CovertProduced\tCyberopsProduced\n";
        char name[16];
        for (std::uint64_t i = 0; i < limit; ++i) {
            std::snprintf(name, sizeof name, "c%07llu", static_cast<unsigned long long>(i));
            table << name << "\tC\tH\n";  // a headquarters reads no statistic
        }
    }
    const fs::path written = dir / "written.dat";
    const CliRun atLimit = mervick::testing::RunProgram(
        MERVICK_CARDDATA, {(dir / "cards.tsv").string(), written.string()});
    EXPECT_EQ(atLimit.code, 0) << atLimit.err;
    EXPECT_EQ(fs::file_size(written), limit * 112);
    EXPECT_EQ(Cli({"--cards", written.string(), "check"}).code, 0);
    fs::remove(written);

    { std::ofstream(dir / "cards.tsv", std::ios::binary | std::ios::app) << "d\tC\tH\n"; }
    const CliRun beyond = mervick::testing::RunProgram(
        MERVICK_CARDDATA, {(dir / "cards.tsv").string(), written.string()});
    EXPECT_EQ(beyond.code, 1);
    EXPECT_EQ(beyond.err, "mervick-carddata: " + (dir / "cards.tsv").string() + ":" +
                              std::to_string(limit + 2) + ": more than " + std::to_string(limit) +
                              " cards; every reader refuses the file they would make: " +
                              mervick::CardDataTooLarge((limit + 1) * 112) + "\n");
    EXPECT_FALSE(fs::exists(written));
}

// A table that is one line of a gigabyte (a sparse file of zero bytes) is
// judged by its start: refused at once, in small memory.
TEST(CliCardData, ATableIsJudgedByItsHeaderBeforeItIsReadOn) {
    ScratchDir dir;
    const fs::path table = dir / "huge.tsv";
    { std::ofstream(table) << ""; }
    fs::resize_file(table, std::uintmax_t{1} << 30);
    const CliRun run = mervick::testing::RunProgram(MERVICK_CARDDATA,
                                                    {table.string(), (dir / "out.dat").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "mervick-carddata: " + table.string() +
                           ":1: the line is longer than 65536 bytes; no header of a card table "
                           "is\n");
#ifndef _WIN32  // the peak comes from wait4
    if (mervick::testing::kPeakMemoryIsMeaningful) {
        EXPECT_LT(run.peakKiB, 64 * 1024) << "the table was read on";
    }
#endif
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
}

}  // namespace
