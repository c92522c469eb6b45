// Names and paths through mervick-cli: Latin-1 card names, folders in any
// script, and a card's text on the system's command line.

#include <card_fixtures.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <scratch_dir.h>
#include <string>
#include <vector>

#include <mervick/files/native_path.h>

#include "cli_run.h"

namespace {

namespace fs = std::filesystem;
using mervick::testing::ScratchDir;
using namespace mervick::testing::cli;  // the shared helpers of these tests
using mervick::tools::CardDataBytes;

TEST(CliNames, Latin1NamesBecomeUtf8) {
    ScratchDir dir;
    const std::string name = "Caf\xE9 \xFF\x80";
    mervick::testing::WriteBytes(dir / "cards.dat", CardDataBytes({Asset(name), Asset("Plain")}));
    mervick::testing::WriteBytes(dir / "list.txt", "2\t" + name + "\r\n1\tPlain\r\n");
    const Lines args = {"--cards", (dir / "cards.dat").string(), "load",
                        (dir / "list.txt").string()};
    Lines jsonArgs = args;
    jsonArgs.push_back("--json");
    const nlohmann::json json = Json(Cli(jsonArgs));
    EXPECT_EQ(json.at("cardList")[0], "2    Caf\u00E9 \u00FF\u0080");
    EXPECT_EQ(json.at("available").at("asset"), 3);
    // The terminal sees no control character, even a C1 one: it is escaped.
    const CliRun plain = Cli(args);
    EXPECT_NE(plain.out.find("2    Caf\u00E9 \u00FF\\x80"), std::string::npos) << plain.out;
}

// A player's folder named in any script is named in the messages by its own
// letters (a Windows console gets them through its UTF-16 path); only what
// would turn the line around is escaped.
TEST(CliNames, FoldersOfEveryScriptAreNamedByTheirOwnLetters) {
    ScratchDir dir;
    struct Case {
        const char* folder;
        const char* shown;
    };
    const Case cases[] = {
        {"\xd0\x9f\xd1\x91\xd1\x82\xd1\x80", "\xd0\x9f\xd1\x91\xd1\x82\xd1\x80"},
        {"\xce\x91\xce\xbb\xce\xad\xce\xbe\xce\xb7\xcf\x82",
         "\xce\x91\xce\xbb\xce\xad\xce\xbe\xce\xb7\xcf\x82"},
        {"\xc5\x81\xc3\xb3"
         "d\xc5\xba",
         "\xc5\x81\xc3\xb3"
         "d\xc5\xba"},
        {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"a\xe2\x80\xaegpj.exe", "a\\u{202e}gpj.exe"},
    };
    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const fs::path folder = dir.Path() / mervick::PathFromBytes(c.folder);
        fs::create_directory(folder);
        const std::string shown = mervick::PathBytes(dir.Path()) + separator + c.shown + separator;
        const CliRun saved = Cli({"build", kStarter, "--bases", "1", "--seed", "3", "--out",
                                  mervick::PathBytes(folder / "deck.txt")});
        EXPECT_EQ(saved.code, 0) << saved.err;
        EXPECT_NE(saved.err.find("Saved 1 lines to '" + shown + "deck.txt'"), std::string::npos)
            << saved.err;
        const CliRun missing = Cli({"load", mervick::PathBytes(folder / "missing.txt")});
        EXPECT_EQ(missing.code, 3);
        EXPECT_NE(missing.err.find("'" + shown + "missing.txt'"), std::string::npos) << missing.err;
    }
}

// A card's text reaches the build as the card data's bytes however the
// system's command line carries it: on POSIX as the bytes themselves (which
// the copied line has the shell make), on Windows as letters, each turned
// back into its Latin-1 byte.
TEST(CliNames, ACardsTextArrivesAsTheCardDataHoldsIt) {
#ifdef _WIN32
    const std::string hq = "Zo\xC3\xAB Tower";  // ë, in UTF-16 on the command line
    const std::string rarity = "R\xC3\xA4re";
#else
    const std::string hq = "Zo\xEB Tower";
    const std::string rarity = "R\xE4re";
#endif
    const CliRun built = Cli({"build", kStarter, "--bases", "1", "--hq", hq, "--out", "-"});
    ASSERT_EQ(built.code, 0) << built.err;
    // The deck file's line, wherever the sorted deck puts it.
    const auto holdsLine = [](const CliRun& run, const std::string& line) {
        return ("\n" + run.out).find("\n" + line + "\r\n") != std::string::npos;
    };
    EXPECT_TRUE(holdsLine(built, "1\tZo\xEB Tower")) << built.out;
    // A --set value too: the warning shows the ceiling's one letter as one.
    const CliRun set = Cli({"load", kStarter, "--set", "MaxRarity=" + rarity});
    EXPECT_NE(set.err.find("MaxRarity 'R\xC3\xA4re' is none of"), std::string::npos) << set.err;
#ifdef _WIN32
    const CliRun beyond = Cli({"build", kStarter, "--bases", "1", "--hq", "Zo\xE6\x97\xA5"});
    EXPECT_EQ(beyond.code, 2);
    EXPECT_NE(beyond.err.find("--hq: the value holds U+65E5"), std::string::npos) << beyond.err;
#else
    // Bytes that happen to spell UTF-8 are still taken as they are.
    const CliRun utf8 =
        Cli({"build", kStarter, "--bases", "1", "--hq", "Zo\xC3\xAB", "--out", "-"});
    EXPECT_TRUE(holdsLine(utf8, "1\tZo\xC3\xAB")) << utf8.out;
#endif
}

}  // namespace
