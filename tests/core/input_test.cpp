// Outside input: opens that cannot wait for ever, kinds of file judged on
// the open handle, and paths shown readably in messages whatever their bytes.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <scratch_dir.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <mervick/deck_list.h>
#include <mervick/errors.h>
#include <mervick/global.h>
#include <mervick/ini_file.h>
#include <mervick/system_error.h>

#include "card_writer.h"

namespace mervick {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(PathForMessage, ShowsEveryNameReadably) {
    struct Case {
        std::string path;
        std::string shown;
    };
    const Case cases[] = {
        {"/home/ann/decks/starter.txt", "/home/ann/decks/starter.txt"},
        {"/home/ann/caf\xc3\xa9/deck.txt", "/home/ann/caf\xe9/deck.txt"},  // UTF-8 é as Latin-1
        {"/home/ann/caf\xe9/deck.txt", "/home/ann/caf\\xE9/deck.txt"},     // not UTF-8
        {"/tmp/\xe6\x97\xa5\xe6\x9c\xac", "/tmp/\\u{65e5}\\u{672c}"},      // beyond Latin-1
        {"/tmp/a\nb\rc\x7f", "/tmp/a\\nb\\rc\\x7F"},                       // control bytes
        {"/tmp/\xc3", "/tmp/\\xC3"},                                       // cut sequence
        {"/tmp/\xed\xa0\x80", "/tmp/\\xED\\xA0\\x80"},                     // a surrogate
        {"/tmp/\xc0\xaf", "/tmp/\\xC0\\xAF"},                              // overlong '/'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathForMessage(c.path), c.shown);
    }
    // A backslash in a name is doubled, so "\xE9" above is always a byte and
    // never a name's own text; on Windows it is the separator and stays one.
    const bool separator = fs::path::preferred_separator == '\\';
    EXPECT_EQ(PathForMessage("/tmp/caf\\xE9"), separator ? "/tmp/caf\\xE9" : "/tmp/caf\\\\xE9");
    EXPECT_EQ(QuotedPath("/tmp/a\\b\r"), separator ? "'/tmp/a\\b\\r'" : "'/tmp/a\\\\b\\r'");
    // The byte that is not UTF-8 never becomes a replacement character.
    try {
        (void)OpenDeckListFile("/nonexistent/caf\xe9/deck.txt");
        ADD_FAILURE() << "opened a missing file";
    } catch (const IoError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open '/nonexistent/caf\\xE9/deck.txt': No such file or directory");
    }
}

/// Runs `body` in a child process and fails when it does not end within
/// `limit`: a read that waits for ever must fail the test, not hang it.
void WithinTimeLimit(std::chrono::seconds limit, const std::function<std::string()>& body,
                     const std::function<void()>& meanwhile) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        const std::string outcome = body();
        if (::write(pipeEnds[1], outcome.data(), outcome.size()) < 0) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::atomic<bool> done{false};
    std::thread side([&] {
        while (!done) {
            meanwhile();
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    done = true;
    side.join();
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ::close(pipeEnds[0]);
        FAIL() << "still reading after " << limit.count() << " s: an open waited";
    }
    std::string outcome;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        outcome.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(outcome, "");
}

TEST(OutsideInput, APathSwappedBetweenAFileAndAFifoNeverBlocks) {
    // A name that another program swaps between a regular file and a FIFO
    // as fast as it can, while each reader opens it again and again: every
    // open either reads the file or is refused; none waits for a writer.
    testing::ScratchDir dir;
    const std::string cards = tools::CardDataBytes(
        {tools::CardFields{.name = "Alpha"}, tools::CardFields{.name = "Beta"}});
    const fs::path regular = dir.Write("regular", "[DIRECTORIES]\r\nDeck Directory=/d/\r\n");
    const fs::path regularCards = dir.Write("regular-cards", cards);
    const fs::path fifo = dir.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path target = dir.Path() / "target";
    const fs::path cardsTarget = dir.Path() / "CardStat.Dat";
    fs::copy_file(regular, target);
    fs::copy_file(regularCards, cardsTarget);

    constexpr int kTries = 300;
    const auto swap = [&] {
        // A hard link of each and a rename put either kind at the name in
        // one step.
        for (const auto& [from, at] :
             {std::pair{fifo, target}, std::pair{regular, target}, std::pair{fifo, cardsTarget},
              std::pair{regularCards, cardsTarget}}) {
            const fs::path staged = dir.Path() / "staged";
            ::unlink(staged.c_str());
            if (::link(from.c_str(), staged.c_str()) == 0) {
                ::rename(staged.c_str(), at.c_str());
            }
        }
    };
    WithinTimeLimit(
        std::chrono::seconds(60),
        [&]() -> std::string {
            int opened = 0;
            int refused = 0;
            for (int i = 0; i < kTries; ++i) {
                try {
                    InputStream in = OpenDeckListFile(target);
                    in.rdbuf()->sgetc();
                    ++opened;
                } catch (const IoError& error) {
                    if (std::string(error.what()).find("not a regular file") == std::string::npos) {
                        return std::string("deck list: ") + error.what();
                    }
                    ++refused;
                }
                (void)ReadIniString(target, "DIRECTORIES", "Deck Directory", "");
                Global global;
                global.SetCardDataPath(cardsTarget);
                try {
                    CardData cardData(global);
                    cardData.CardLookup("Beta");
                } catch (const IoError& error) {
                    if (std::string(error.what()).find("not a regular file") == std::string::npos) {
                        return std::string("card data: ") + error.what();
                    }
                }
            }
            std::fprintf(stderr, "%d opens read the file, %d were refused as a FIFO\n", opened,
                         refused);
            return "";
        },
        swap);
}

}  // namespace
}  // namespace mervick
