// mervick-cli's standard output as the system sees it: each write caught
// whole through a packet socket, which keeps every write a message of its
// own. Built only for POSIX.

#include <card_fixtures.h>
#include <cstddef>
#include <filesystem>
#include <gtest/gtest.h>
#include <run_program.h>
#include <scratch_dir.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cli_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using mervick::testing::ScratchDir;
using mervick::testing::cli::Asset;
using mervick::testing::cli::Cli;
using mervick::testing::cli::CliRun;
using mervick::testing::cli::Lines;
using mervick::tools::CardDataBytes;

/// The program run with standard output (and with `sameError` standard
/// error too) on a packet socket: every write it made, in order.
std::vector<std::string> Writes(const Lines& arguments, bool sameError = false) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets) != 0) {
        ADD_FAILURE() << "no packet socket";
        return {};
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    if (sameError) {
        ::posix_spawn_file_actions_adddup2(&actions, sockets[1], STDERR_FILENO);
    }
    ::posix_spawn_file_actions_addclose(&actions, sockets[0]);
    std::vector<std::string> words = {MERVICK_CLI};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, MERVICK_CLI, &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    std::vector<std::string> writes;
    if (spawned == 0) {
        std::vector<char> message(1 << 20);
        ssize_t size = 0;
        while ((size = ::recv(sockets[0], message.data(), message.size(), 0)) > 0) {
            writes.emplace_back(message.data(), static_cast<std::size_t>(size));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    } else {
        ADD_FAILURE() << "cannot start " << MERVICK_CLI;
    }
    ::close(sockets[0]);
    return writes;
}

std::string Joined(const std::vector<std::string>& writes) {
    std::string all;
    for (const std::string& write : writes) {
        all += write;
    }
    return all;
}

// A listing of 20,000 lines (about 180 KB) goes out in writes of 64 KiB,
// not of the C library's 4 KiB (which a device on Windows gets a byte or a
// piece at a time), and says the same as when caught through a pipe.
TEST(CliOutput, AListingGoesOutInWritesOfSixtyFourKibibytes) {
    ScratchDir dir;
    mervick::testing::WriteBytes(dir / "cards.dat", CardDataBytes({Asset("Alpha")}));
    std::string list;
    for (int i = 0; i < 20'000; ++i) {
        list += "1\tAlpha\r\n";
    }
    mervick::testing::WriteBytes(dir / "list.txt", list);
    for (const bool json : {false, true}) {
        Lines arguments = {"--cards", (dir / "cards.dat").string(), "load",
                           (dir / "list.txt").string()};
        if (json) {
            arguments.push_back("--json");
        }
        const CliRun piped = Cli(arguments);
        ASSERT_EQ(piped.code, 0) << piped.err;
        const std::vector<std::string> writes = Writes(arguments);
        EXPECT_EQ(Joined(writes), piped.out) << "json " << json;
        ASSERT_GE(writes.size(), 2U) << "json " << json;
        for (std::size_t i = 0; i + 1 < writes.size(); ++i) {
            EXPECT_EQ(writes[i].size(), 64U * 1024) << "json " << json << ", write " << i;
        }
    }
}

// Standard error and standard output on one socket: the seed note, the deck
// held back in the buffer, then the failed save's message after it, as a
// terminal showing both would show them.
TEST(CliOutput, AMessageOnStandardErrorFollowsWhatWasPrintedBeforeIt) {
    ScratchDir dir;
    mervick::testing::WriteBytes(dir / "cards.dat", CardDataBytes({Asset("Alpha")}));
    mervick::testing::WriteBytes(dir / "list.txt", "3\tAlpha\r\n");
    const std::string missing = (dir / "no-folder" / "deck.txt").string();
    const std::vector<std::string> writes =
        Writes({"--cards", (dir / "cards.dat").string(), "build", (dir / "list.txt").string(),
                "--assets", "2", "--seed", "5", "--out", missing},
               true);
    const std::string all = Joined(writes);
    const std::size_t seed = all.find("Seed 5 ");
    const std::size_t deck = all.find("Alpha\n");
    const std::size_t failure = all.find("Cannot ");
    ASSERT_NE(seed, std::string::npos) << all;
    ASSERT_NE(deck, std::string::npos) << all;
    ASSERT_NE(failure, std::string::npos) << all;
    EXPECT_LT(seed, deck) << all;
    EXPECT_LT(deck, failure) << all;
}

}  // namespace
