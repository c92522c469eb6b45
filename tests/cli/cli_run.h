#pragma once
// What every file of the mervick-cli tests shares: the built program run
// with its output caught, the sample selection, and the output as lines or
// JSON.

#include <card_fixtures.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <run_program.h>
#include <string>
#include <vector>

namespace mervick::testing::cli {

using Lines = std::vector<std::string>;
using CliRun = ProgramRun;
using CliOptions = ProgramOptions;

inline const std::filesystem::path kSelections =
    std::filesystem::path(MERVICK_SAMPLE_DATA_DIR) / "selections";
inline const std::string kStarter = (kSelections / "starter.txt").string();

inline const char* const kTypes[] = {"asset", "base", "enhancement", "intervention", "program"};

inline Lines SplitLines(const std::string& text) {
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

/// The built mervick-cli run with `args`.
inline CliRun Cli(const Lines& args, const CliOptions& options = {}) {
    return RunProgram(MERVICK_CLI, args, options);
}

/// The JSON a run printed; a failed run fails the test.
inline nlohmann::json Json(const CliRun& run) {
    EXPECT_EQ(run.code, 0) << run.err;
    return nlohmann::json::parse(run.out);
}

/// Standard error after the seed note a build may print first.
inline std::string AfterSeedNote(const std::string& err) {
    return err.rfind("Seed ", 0) == 0 ? err.substr(err.find('\n') + 1) : err;
}

inline std::string Abs(const std::filesystem::path& path) {
    return std::filesystem::absolute(path).string();
}

/// Copies of each card over the lines "count    name" of one or more decks.
inline std::map<std::string, int> CopiesOf(const Lines& lines) {
    std::map<std::string, int> copies;
    for (const std::string& line : lines) {
        copies[line.substr(5)] += std::stoi(line.substr(0, 5));
    }
    return copies;
}

/// An asset whose every statistic is 1.
inline tools::CardFields Asset(std::string name) {
    return CardWithStatistics(std::move(name), 'A', '1');
}

}  // namespace mervick::testing::cli
