// mervick-cli's standard output as the system sees it: each write caught
// whole through a packet socket, which keeps every write a message of its
// own, and writes the system refuses (a full device, a pipe whose reader
// left). Built only for POSIX.

#include <card_fixtures.h>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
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

/// Starts mervick-cli with standard output on `output` (closed in the
/// parent) and, when `error` is not -1, standard error on it; the process
/// id, or 0 when it could not start.
pid_t Start(const Lines& arguments, int output, int error, int closeInChild) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (error >= 0) {
        ::posix_spawn_file_actions_adddup2(&actions, error, STDERR_FILENO);
    }
    ::posix_spawn_file_actions_addclose(&actions, closeInChild);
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
    ::close(output);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << MERVICK_CLI;
        return 0;
    }
    return pid;
}

/// The program run with standard output (and with `sameError` standard
/// error too) on a packet socket: every write it made, in order.
std::vector<std::string> Writes(const Lines& arguments, bool sameError = false) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets) != 0) {
        ADD_FAILURE() << "no packet socket";
        return {};
    }
    const pid_t pid = Start(arguments, sockets[1], sameError ? sockets[1] : -1, sockets[0]);
    const int spawned = pid == 0 ? -1 : 0;
    std::vector<std::string> writes;
    if (spawned == 0) {
        std::vector<char> message(1 << 20);
        ssize_t size = 0;
        while ((size = ::recv(sockets[0], message.data(), message.size(), 0)) > 0) {
            writes.emplace_back(message.data(), static_cast<std::size_t>(size));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(sockets[0]);
    return writes;
}

struct Ended final {
    int code = -1;  ///< -1: killed by a signal, or still running at the deadline
    std::string err;
};

/// Reads the standard error of `pid` from `error` until it ends, for at most
/// `limit`; a program still running then is killed and reported as such.
Ended Collect(pid_t pid, int error, std::chrono::seconds limit) {
    Ended ended;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{error, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            ADD_FAILURE() << "still running after " << limit.count() << " s";
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t size = ::read(error, buffer, sizeof buffer);
        if (size <= 0) {
            break;
        }
        ended.err.append(buffer, static_cast<std::size_t>(size));
    }
    ::close(error);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        ended.code = WEXITSTATUS(status);
    }
    return ended;
}

/// The program run with standard output on /dev/full.
Ended IntoAFullDevice(const Lines& arguments) {
    int error[2];
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0 || ::pipe2(error, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no /dev/full or no pipe";
        return {};
    }
    const pid_t pid = Start(arguments, full, error[1], error[0]);
    ::close(error[1]);
    return pid == 0 ? Ended{} : Collect(pid, error[0], std::chrono::seconds(60));
}

/// The program run into a pipe whose reader takes the first bytes and
/// closes its end, as `| head -c 1` does.
Ended IntoAReaderThatLeaves(const Lines& arguments) {
    int output[2];
    int error[2];
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t pid = Start(arguments, output[1], error[1], output[0]);
    ::close(error[1]);
    char first = 0;
    EXPECT_EQ(::read(output[0], &first, 1), 1);
    ::close(output[0]);
    return pid == 0 ? Ended{} : Collect(pid, error[0], std::chrono::seconds(60));
}

std::string Joined(const std::vector<std::string>& writes) {
    std::string all;
    for (const std::string& write : writes) {
        all += write;
    }
    return all;
}

/// The arguments of a load of `lines` lines of one card, plain or as JSON,
/// its files written in `dir`.
Lines LoadOfOneCard(const ScratchDir& dir, int lines, bool json) {
    mervick::testing::WriteBytes(dir / "cards.dat", CardDataBytes({Asset("Alpha")}));
    std::string list;
    for (int i = 0; i < lines; ++i) {
        list += "1\tAlpha\r\n";
    }
    mervick::testing::WriteBytes(dir / "list.txt", list);
    Lines arguments = {"--cards", (dir / "cards.dat").string(), "load",
                       (dir / "list.txt").string()};
    if (json) {
        arguments.push_back("--json");
    }
    return arguments;
}

// A listing of 20,000 lines (about 180 KB) goes out in writes of 64 KiB,
// not of the C library's 4 KiB (which a device on Windows gets a byte or a
// piece at a time), and says the same as when caught through a pipe.
TEST(CliOutput, AListingGoesOutInWritesOfSixtyFourKibibytes) {
    ScratchDir dir;
    for (const bool json : {false, true}) {
        const Lines arguments = LoadOfOneCard(dir, 20'000, json);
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

// Exit 8 when standard output refuses a write, whichever print or save
// makes it; and the work stops there: a build whose listing cannot be
// written saves no file, so --out and --out-dir leave the folder as it was.
TEST(CliOutput, AFailedWriteIsToldAndEndsWithItsOwnCode) {
    ScratchDir dir;
    mervick::testing::WriteBytes(dir / "cards.dat", CardDataBytes({Asset("Alpha")}));
    mervick::testing::WriteBytes(dir / "list.txt", "4\tAlpha\r\n");
    const Lines build = {"--cards",  (dir / "cards.dat").string(),
                         "build",    (dir / "list.txt").string(),
                         "--assets", "2",
                         "--seed",   "5"};
    const auto with = [&build](const Lines& more) {
        Lines arguments = build;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    const struct {
        const char* label;
        Lines arguments;
    } cases[] = {
        {"load", {"--cards", (dir / "cards.dat").string(), "load", (dir / "list.txt").string()}},
        {"load --json",
         {"--cards", (dir / "cards.dat").string(), "load", (dir / "list.txt").string(), "--json"}},
        {"build --out FILE", with({"--out", (dir / "deck.txt").string()})},
        {"build --out -", with({"--out", "-"})},
        {"build --decks --out-dir", with({"--decks", "2", "--out-dir", dir.Path().string()})},
        {"--help", {"--help"}},
    };
    for (const auto& [label, arguments] : cases) {
        const Ended ended = IntoAFullDevice(arguments);
        EXPECT_EQ(ended.code, 8) << label << ": " << ended.err;
        EXPECT_NE(ended.err.find("mervick-cli: cannot write to standard output: No space left on "
                                 "device\n"),
                  std::string::npos)
            << label << ": " << ended.err;
        EXPECT_EQ(ended.err.find("Saved"), std::string::npos) << label << ": " << ended.err;
    }
    EXPECT_FALSE(fs::exists(dir / "deck.txt"));
    EXPECT_FALSE(fs::exists(dir / "deck-1.txt"));
}

// A reader that closes the pipe early (| head -1) ends the program at once,
// with the same code and no message: what was printed was not wanted.
// 100,000 lines are far more than a pipe holds, so the program is still
// writing when the reader leaves.
TEST(CliOutput, AReaderThatLeavesEndsTheProgramQuietly) {
    ScratchDir dir;
    for (const bool json : {false, true}) {
        const Lines arguments = LoadOfOneCard(dir, 100'000, json);
        const Ended ended = IntoAReaderThatLeaves(arguments);
        EXPECT_EQ(ended.code, 8) << "json " << json;
        EXPECT_EQ(ended.err, "") << "json " << json;
    }
}

}  // namespace
