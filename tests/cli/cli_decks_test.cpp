// mervick-cli build --decks: several decks that share no copy, printed as
// one list or saved into a folder with --out-dir.

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <scratch_dir.h>
#include <set>
#include <string>
#include <vector>

#include "cli_run.h"

namespace {

namespace fs = std::filesystem;
using mervick::testing::ScratchDir;
using namespace mervick::testing::cli;  // the shared helpers of these tests

// The same seeded build runs as JSON and as plain text. The JSON decks are checked against the
// copies the selection holds, and then serve as the expected text of the plain run.
TEST(CliRules, SeveralDecksShareNoCopyAndPrintAsOneList) {
    const Lines args = {"build", kStarter, "--bases", "4",   "--programs", "2",
                        "--hq",  "Random", "--seed",  "808", "--decks",    "3"};
    Lines jsonArgs = args;
    jsonArgs.push_back("--json");
    const nlohmann::json json = Json(Cli(jsonArgs));
    EXPECT_EQ(json.at("seed"), 808);
    const auto& decks = json.at("decks");
    ASSERT_EQ(decks.size(), 3u);

    // These are the limits for the sums below. A deck card that the selection lacks makes held.at
    // throw, which fails the test too.
    const auto held = CopiesOf(Json(Cli({"load", kStarter, "--json"})).at("cardList").get<Lines>());
    Lines all;
    std::set<std::string> headquarters;
    for (const auto& deck : decks) {
        const Lines lines = deck.get<Lines>();
        all.insert(all.end(), lines.begin(), lines.end());
        for (const std::string& line : lines) {
            if (line.find("Vault Nine") != std::string::npos ||
                line.find("Intelligence Bureau") != std::string::npos ||
                line.find("Saltmarsh") != std::string::npos) {
                // The set spans all the decks, so insert gives false when a second deck brings a
                // headquarters line that an earlier one had.
                EXPECT_TRUE(headquarters.insert(line).second) << "two decks head with " << line;
            }
        }
    }
    // The lines of all three decks are counted together, so a card held 4 times fails at 2 copies
    // in each deck, though each deck alone would pass.
    for (const auto& [name, copies] : CopiesOf(all)) {
        EXPECT_LE(copies, held.at(name)) << name;
    }
    // Deck 1 is the deck of a plain build with the seed.
    const Lines one(args.begin(), args.end() - 2);
    // The line above drops the last two arguments, so "--decks" and "3" have to stay at the end of
    // args.
    Lines oneJson = one;
    oneJson.push_back("--json");
    EXPECT_EQ(decks[0], Json(Cli(oneJson)).at("deck"));

    // The plain text is the same decks under their headings.
    const CliRun plain = Cli(args);
    ASSERT_EQ(plain.code, 0) << plain.err;
    // Since these lines come from the JSON run, the comparison also shows that two runs with one
    // seed draw the same decks.
    Lines expected;
    for (std::size_t i = 0; i < decks.size(); ++i) {
        expected.push_back("Deck " + std::to_string(i + 1) + ":");
        for (const auto& line : decks[i]) {
            expected.push_back("  " + line.get<std::string>());
        }
    }
    EXPECT_EQ(SplitLines(plain.out), expected);

    // Four decks of 5 bases need 20, and 16 pass the filters: three decks take 15, and the fourth
    // finds 1.
    const CliRun dry = Cli({"build", kStarter, "--bases", "5", "--decks", "4", "--seed", "1"});
    EXPECT_EQ(dry.code, 1);
    EXPECT_NE(dry.err.find("deck 4 of 4: no base left to draw: the limit asks for 5, 16 pass the "
                           "filters, decks 1 to 3 took 15, 1 is left for this deck\n"),
              std::string::npos)
        << dry.err;
    // Each row is a usage error, exit code 2, unlike the failed draw above with code 1. Rows need
    // at least two entries because the failure message reads bad[1].
    for (const Lines& bad :
         {Lines{"--decks", "1"}, Lines{"--decks", "100"}, Lines{"--out-dir", "x"},
          Lines{"--decks", "2", "--out", "x"}, Lines{"--decks", "2", "--force"}}) {
        Lines badArgs = {"build", kStarter, "--bases", "1"};
        badArgs.insert(badArgs.end(), bad.begin(), bad.end());
        EXPECT_EQ(Cli(badArgs).code, 2) << bad[0] << " " << bad[1];
    }
}

TEST(CliRules, OutDirSavesNewFilesAndReplacesOnlyOwnFilesWithForce) {
    ScratchDir dir;
    const fs::path folder = dir / "decks";
    fs::create_directory(folder);
    const Lines args = {"build", kStarter,  "--bases", "3",         "--seed",
                        "21",    "--decks", "2",       "--out-dir", folder.string()};
    Lines jsonArgs = args;
    jsonArgs.push_back("--json");
    const CliRun saved = Cli(jsonArgs);
    ASSERT_EQ(saved.code, 0) << saved.err;
    // The note is looked for on stderr because stdout has to stay pure JSON for the parse below.
    EXPECT_NE(saved.err.find("Saved 2 decks to '" + folder.string() + "'"), std::string::npos)
        << saved.err;
    const auto decks = nlohmann::json::parse(saved.out).at("decks");
    for (int i = 0; i < 2; ++i) {
        std::string bytes;
        for (const auto& line : decks[static_cast<std::size_t>(i)]) {
            const std::string text = line.get<std::string>();
            // A printed line has its count at column 0 and its name from column 5, while the file
            // puts one tab between them: "2    Vault Nine" becomes "2\tVault Nine" with a CRLF
            // end.
            bytes += text.substr(0, text.find(' ')) + "\t" + text.substr(5) + "\r\n";
        }
        EXPECT_EQ(
            mervick::testing::ReadFileBytes(folder / ("deck-" + std::to_string(i + 1) + ".txt")),
            bytes);
    }

    // Again without --force: refused before anything is written.
    mervick::testing::WriteBytes(folder / "deck-1.txt", "mine\r\n");
    const CliRun again = Cli({"build", kStarter, "--bases", "3", "--seed", "22", "--decks", "2",
                              "--out-dir", folder.string()});
    EXPECT_EQ(again.code, 5);
    EXPECT_NE(again.err.find("deck-1.txt': it already exists"), std::string::npos) << again.err;
    EXPECT_EQ(mervick::testing::ReadFileBytes(folder / "deck-1.txt"), "mine\r\n");
    // The forced run repeats the first command, so it aims at the same two file names, and
    // deck-1.txt must lose the "mine" bytes.
    Lines forced = args;
    forced.push_back("--force");
    EXPECT_EQ(Cli(forced).code, 0);
    EXPECT_NE(mervick::testing::ReadFileBytes(folder / "deck-1.txt"), "mine\r\n");
}

}  // namespace
