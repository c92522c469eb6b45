// mervick-cli build --out: "-" and standard output written in place.

#include <filesystem>
#include <gtest/gtest.h>
#include <scratch_dir.h>
#include <string>
#include <vector>

#include "cli_run.h"

namespace {

namespace fs = std::filesystem;
using mervick::testing::ScratchDir;
using namespace mervick::testing::cli;  // the shared helpers of these tests

// The fixed seed makes the separate runs draw the same deck, so the bytes saved to a real file can
// serve as the reference for what "-" prints.
TEST(CliSave, OutDashAndStandardOutputAreWrittenInPlace) {
    ScratchDir dir;
    const Lines build = {"build", kStarter, "--bases", "2", "--seed", "9"};
    const auto with = [&](Lines extra) {
        Lines args = build;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const CliRun toFile = Cli(with({"--out", (dir / "deck.txt").string()}));
    ASSERT_EQ(toFile.code, 0) << toFile.err;
    const std::string saved = mervick::testing::ReadFileBytes(dir / "deck.txt");
    // The CRLF shows that the reference has the deck file's form, not the printed list's, so the
    // comparison below can tell the two apart.
    ASSERT_NE(saved.find("\r\n"), std::string::npos) << saved;

    // "-": the file's bytes are the whole of standard output.
    const CliRun dash = Cli(with({"--out", "-"}));
    EXPECT_EQ(dash.code, 0) << dash.err;
    EXPECT_EQ(dash.out, saved);
    EXPECT_NE(dash.err.find("lines to standard output"), std::string::npos) << dash.err;
    // Taken as an ordinary name, "-" would leave a file in the working directory.
    EXPECT_FALSE(fs::exists("-"));

    // Both options claim standard output, so the run must end with nothing printed there.
    const CliRun json = Cli(with({"--out", "-", "--json"}));
    EXPECT_EQ(json.code, 2) << json.err;
    EXPECT_EQ(json.out, "");
    EXPECT_NE(json.err.find("--out - and --json"), std::string::npos) << json.err;
}

}  // namespace
