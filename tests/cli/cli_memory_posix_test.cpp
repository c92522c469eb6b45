// mervick-cli's memory: a child's peak measured with wait4 and the address
// space capped with the shell's ulimit. Built only for POSIX.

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
#include <string_view>
#include <vector>

#include "cli_run.h"

namespace {

namespace fs = std::filesystem;
using mervick::testing::ScratchDir;
using namespace mervick::testing::cli;  // the shared helpers of these tests
using mervick::tools::CardDataBytes;

TEST(CliCheck, AGigabyteFileIsCheckedInSmallMemory) {
    // A sparse file of 1 GiB of zero records: every record is whole and
    // sound, the check must not hold the file in memory, and it says that no
    // lookup reads a file this large.
    ScratchDir dir;
    const fs::path cards = dir / "huge.dat";
    constexpr std::uintmax_t kSize = std::uintmax_t{1} << 30;
    { std::ofstream(cards) << ""; }
    fs::resize_file(cards, kSize - kSize % 112);
    const CliRun run = Cli({"--cards", cards.string(), "check"});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.out.find(std::to_string(kSize / 112) + " whole records, 0 damaged; " +
                           std::to_string(kSize - kSize % 112) +
                           " bytes is too large for a card data file"),
              std::string::npos)
        << run.out;
    // Measured against the same program checking a one-record file, so the
    // figure is the file's share alone (a sanitizer build starts larger).
    mervick::testing::WriteBytes(dir / "small.dat", CardDataBytes({Asset("Alpha")}));
    const CliRun small = Cli({"--cards", (dir / "small.dat").string(), "check"});
    std::fprintf(stderr, "check: peak resident memory %ld KiB for 1 GiB, %ld KiB for 112 bytes\n",
                 run.peakKiB, small.peakKiB);
    EXPECT_LT(run.peakKiB - small.peakKiB, 16 * 1024);
}

// A list of a million lines of one card: the card list keeps a count and a
// name number per line (8 bytes; README "Limits"), so the program's peak
// grows by well under 24 bytes a line over a list of one line, in plain text
// and in JSON alike. A list above the 128 MiB cap is refused unread (a
// sparse file: no disk, no time) with exit 3.
TEST(CliLoad, AMillionLinesInSmallMemoryAndAListAboveTheCapRefused) {
    ScratchDir dir;
    mervick::testing::WriteBytes(dir / "cards.dat", CardDataBytes({Asset("Alpha")}));
    const std::string cards = (dir / "cards.dat").string();
    constexpr long kLines = 1'000'000;
    constexpr long kBytesPerLine = 24;  // 8 documented, the rest for the vector's growth
    {
        std::ofstream out(dir / "million.txt", std::ios::binary);
        const std::string line = "1\tAlpha\r\n";
        for (long i = 0; i < kLines; ++i) {
            out << line;
        }
    }
    mervick::testing::WriteBytes(dir / "one.txt", "1\tAlpha\r\n");
    // The child's peak counts this process's memory at the fork, so every
    // run starts while this process holds no earlier run's output.
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "plain");
        Lines arguments = {"--cards", cards, "load", (dir / "million.txt").string()};
        Lines small = {"--cards", cards, "load", (dir / "one.txt").string()};
        if (json) {
            arguments.push_back("--json");
            small.push_back("--json");
        }
        const CliRun one = Cli(small);
        ASSERT_EQ(one.code, 0) << one.err;
        long peakKiB = 0;
        std::size_t shown = 0;
        {
            const CliRun run = Cli(arguments);
            ASSERT_EQ(run.code, 0) << run.err;
            peakKiB = run.peakKiB;
            // Counted in place: parsing a million lines here would leave
            // this process larger for the next fork.
            const std::string_view line = json ? "\n    \"1    Alpha\"" : "\n  1    Alpha\n";
            for (std::size_t at = run.out.find(line); at != std::string::npos;
                 at = run.out.find(line, at + 1)) {
                ++shown;
            }
        }
        EXPECT_EQ(shown, static_cast<std::size_t>(kLines));
        std::fprintf(stderr, "load: peak %ld KiB for %ld lines, %ld KiB for one\n", peakKiB, kLines,
                     one.peakKiB);
        if (mervick::testing::kPeakMemoryIsMeaningful) {
            EXPECT_LT((peakKiB - one.peakKiB) * 1024, kLines * kBytesPerLine);
        }
    }

    const fs::path huge = dir / "huge.txt";
    { std::ofstream(huge) << ""; }
    fs::resize_file(huge, (std::uintmax_t{128} << 20) + 1);
    const CliRun refused = Cli({"--cards", cards, "load", huge.string()});
    EXPECT_EQ(refused.code, 3);
    EXPECT_EQ(refused.err, "File '" + huge.string() + "' is not a valid deck file.\n'" +
                               huge.string() +
                               "' is too large for a deck list: 134217729 bytes, at most "
                               "134217728 (128 MiB)\n");
}

// The costliest lines: each an entry of its own, with a long name. A load
// keeps a name once and a line as numbers, so a million of them stay under
// kCliBytesPerEntryLine each over a list of one line, whatever the names'
// length: two assets in turn (an entry each in the Selection and a line of
// the card list), two headquarters in turn (a run each, and a choice each).
TEST(CliLoad, LinesOfTheirOwnEntryCostNumbersNotNames) {
    ScratchDir dir;
    const std::string first = "North " + std::string(38, 'N');
    const std::string second = "South " + std::string(38, 'S');
    constexpr long kLines = 1'000'000;
    for (const char type : {'A', 'H'}) {
        SCOPED_TRACE(type);
        mervick::testing::WriteBytes(dir / "cards.dat",
                                     CardDataBytes({mervick::testing::PassingCard(first, type),
                                                    mervick::testing::PassingCard(second, type)}));
        {
            std::ofstream out(dir / "list.txt", std::ios::binary);
            for (long i = 0; i < kLines / 2; ++i) {
                out << "1\t" << first << "\r\n1\t" << second << "\r\n";
            }
        }
        mervick::testing::WriteBytes(dir / "one.txt", "1\t" + first + "\r\n");
        const std::string cards = (dir / "cards.dat").string();
        const CliRun one = Cli({"--cards", cards, "load", (dir / "one.txt").string()});
        ASSERT_EQ(one.code, 0) << one.err;
        long peakKiB = 0;
        {
            const CliRun run = Cli({"--cards", cards, "load", (dir / "list.txt").string()});
            ASSERT_EQ(run.code, 0) << run.err;
            EXPECT_NE(run.out.find("  1    " + second + "\n"), std::string::npos);
            peakKiB = run.peakKiB;
        }
        std::fprintf(stderr, "%c: peak %ld KiB for %ld lines, %ld KiB for one: %.1f bytes a line\n",
                     type, peakKiB, kLines, one.peakKiB,
                     static_cast<double>(peakKiB - one.peakKiB) * 1024 / kLines);
        if (mervick::testing::kPeakMemoryIsMeaningful) {
            EXPECT_LT((peakKiB - one.peakKiB) * 1024,
                      kLines * mervick::testing::kCliBytesPerEntryLine);
        }
    }
}

// Memory that runs out during a load is the list's fault, told as an
// invalid deck list (exit 3) with a reason, never a bare std::bad_alloc. The
// address space is capped by the shell's ulimit; the list alternates two
// names of one type, the most a line can cost (a number in the card list
// and an entry each, about 16 bytes, whatever the names' length), in
// 8 million lines.
TEST(CliLoad, MemoryRunningOutIsAnInvalidDeckListWithAReason) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "caps the address space with ulimit -v (a sanitizer reserves more)";
#else
    ScratchDir dir;
    const std::string first = "A";
    const std::string second = "B";
    mervick::testing::WriteBytes(dir / "cards.dat", CardDataBytes({Asset(first), Asset(second)}));
    {
        std::ofstream out(dir / "alternating.txt", std::ios::binary);
        for (int i = 0; i < 4'000'000; ++i) {
            out << "1\t" << first << "\r\n1\t" << second << "\r\n";
        }
    }
    mervick::testing::WriteBytes(dir / "one.txt", "1\t" + first + "\r\n");
    const auto capped = [&](const fs::path& list) {
        return mervick::testing::RunProgram(
            "/bin/sh", {"-c", "ulimit -v 60000 && exec \"$0\" --cards \"$1\" load \"$2\"",
                        MERVICK_CLI, (dir / "cards.dat").string(), list.string()});
    };
    const CliRun small = capped(dir / "one.txt");
    EXPECT_EQ(small.code, 0) << "the cap leaves room for a list of one line: " << small.err;
    const CliRun run = capped(dir / "alternating.txt");
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.err, "File '" + (dir / "alternating.txt").string() +
                           "' is not a valid deck file.\nthere is not enough memory to hold the "
                           "list\n");
#endif
}

// The JSON listing writes the headquarters choices a line at a time, as the
// plain one does, so it needs no more memory: under an address space cap
// (the shell's ulimit) both succeed or both fail alike, as a list memory
// cannot hold (exit 3) or with memory gone later (7), never with an abort. A million headquarters
// lines alternating two long names are a choice each (a run of rows, about
// 28 bytes a line with the card list and the Selection).
TEST(CliLoad, JsonNeedsTheMemoryOfThePlainListing) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "caps the address space with ulimit -v (a sanitizer reserves more)";
#else
    ScratchDir dir;
    const std::string first = "North " + std::string(38, 'N');
    const std::string second = "South " + std::string(38, 'S');
    mervick::tools::CardFields north = mervick::testing::PassingCard(first, 'H');
    mervick::tools::CardFields south = mervick::testing::PassingCard(second, 'H');
    mervick::testing::WriteBytes(dir / "cards.dat", CardDataBytes({north, south}));
    {
        std::ofstream out(dir / "hq.txt", std::ios::binary);
        for (int i = 0; i < 500'000; ++i) {
            out << "1\t" << first << "\r\n1\t" << second << "\r\n";
        }
    }
    const auto run = [&](const std::string& cap, bool json) {
        return mervick::testing::RunProgram(
            "/bin/sh", {"-c", "ulimit -v " + cap + " && exec \"$0\" --cards \"$1\" load \"$2\" $3",
                        MERVICK_CLI, (dir / "cards.dat").string(), (dir / "hq.txt").string(),
                        json ? "--json" : ""});
    };
    // The peaks first, each run while this process holds no earlier output
    // (a child's peak counts this process's memory at the fork).
    long plainKiB = 0;
    long jsonKiB = 0;
    {
        const CliRun plain = run("unlimited", false);
        ASSERT_EQ(plain.code, 0) << plain.err;
        plainKiB = plain.peakKiB;
    }
    {
        const CliRun json = run("unlimited", true);
        ASSERT_EQ(json.code, 0) << json.err;
        jsonKiB = json.peakKiB;
        std::size_t choices = 0;
        const std::string choice = "\"" + first + "\"";
        for (std::size_t at = json.out.find(choice); at != std::string::npos;
             at = json.out.find(choice, at + 1)) {
            ++choices;
        }
        EXPECT_EQ(choices, 500'000u);
    }
    std::fprintf(stderr, "load of 1 M headquarters lines: peak %ld KiB plain, %ld KiB JSON\n",
                 plainKiB, jsonKiB);
    if (mervick::testing::kPeakMemoryIsMeaningful) {
        EXPECT_LT(jsonKiB, plainKiB + 16 * 1024);
    }
    for (const char* cap : {"220000", "300000"}) {
        SCOPED_TRACE(cap);
        const CliRun plain = run(cap, false);
        const CliRun json = run(cap, true);
        EXPECT_EQ(json.code, plain.code) << json.err;
        for (const CliRun* each : {&plain, &json}) {
            EXPECT_TRUE(each->code == 0 || each->code == 3 || each->code == 7)
                << each->code << ": " << each->err;
            if (each->code == 7) {
                EXPECT_EQ(each->err, "mervick-cli: there is not enough memory to go on\n");
            } else if (each->code == 3) {
                EXPECT_EQ(each->err, "File '" + (dir / "hq.txt").string() +
                                         "' is not a valid deck file.\nthere is not enough "
                                         "memory to hold the list\n");
            }
        }
    }
#endif
}

}  // namespace
