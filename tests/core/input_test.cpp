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

#include <mervick/cards/global.h>
#include <mervick/files/system_error.h>
#include <mervick/selection/deck_list.h>
#include <mervick/settings/ini_file.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>
#include <mervick/text/terminal_text.h>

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
        {"/tmp/\xe6\x97\xa5\xe6\x9c\xac", "/tmp/\x0e\xe6\x97\xa5\xe6\x9c\xac\x0f"},  // wide text
        {"/tmp/a\nb\rc\x7f", "/tmp/a\\nb\\rc\\x7F"},    // control bytes
        {"/tmp/\xc3", "/tmp/\\xC3"},                    // cut sequence
        {"/tmp/\xed\xa0\x80", "/tmp/\\xED\\xA0\\x80"},  // a surrogate
        {"/tmp/\xc0\xaf", "/tmp/\\xC0\\xAF"},           // overlong '/'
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

// What a terminal or a window shows of a message naming a folder: the
// folder's own letters in whatever script, and escapes only where the name
// would otherwise steer or disguise the text around it.
TEST(PathForMessage, ShowsLettersOfEveryScriptAndEscapesTheUnsafe) {
    struct Case {
        const char* what;
        std::string path;
        std::string shown;  // UTF-8
    };
    const Case cases[] = {
        {"Cyrillic", "/home/\xd0\x9f\xd1\x91\xd1\x82\xd1\x80/deck.txt",
         "/home/\xd0\x9f\xd1\x91\xd1\x82\xd1\x80/deck.txt"},
        {"Greek", "/home/\xce\x91\xce\xbb\xce\xad\xce\xbe\xce\xb7\xcf\x82",
         "/home/\xce\x91\xce\xbb\xce\xad\xce\xbe\xce\xb7\xcf\x82"},
        // Latin-1's own "\xf3" between two letters beyond it.
        {"Polish",
         "/home/\xc5\x81\xc3\xb3"
         "d\xc5\xba",
         "/home/\xc5\x81\xc3\xb3"
         "d\xc5\xba"},
        {"Chinese", "/tmp/\xe6\x97\xa5\xe6\x9c\xac", "/tmp/\xe6\x97\xa5\xe6\x9c\xac"},
        {"astral", "/tmp/\xf0\x9f\x82\xa1", "/tmp/\xf0\x9f\x82\xa1"},
        {"control", "/tmp/a\x1b[31mb", "/tmp/a\\x1B[31mb"},
        {"invalid byte", "/tmp/caf\xe9/\xd0", "/tmp/caf\\xE9/\\xD0"},
        {"right-to-left override", "/tmp/\xe2\x80\xaegpj.exe", "/tmp/\\u{202e}gpj.exe"},
        {"isolate",
         "/tmp/a\xe2\x81\xa6"
         "b",
         "/tmp/a\\u{2066}b"},
        {"line separator",
         "/tmp/a\xe2\x80\xa8"
         "b",
         "/tmp/a\\u{2028}b"},
        {"C1 control",
         "/tmp/a\xc2\x85"
         "b",
         "/tmp/a\\u{85}b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = "Cannot open " + QuotedPath(c.path) + ": x";
        EXPECT_EQ(MessageToUtf8(message), "Cannot open '" + c.shown + "': x");
        // Escaping a whole message again changes nothing of a name's text.
        EXPECT_EQ(MessageToUtf8(EscapeMessageControlBytes(message)), MessageToUtf8(message));
    }
}

// A card name or a typed value is outside text too: it cannot pass for a
// folder's letters, nor smuggle a control character through the marks.
TEST(PathForMessage, NoOutsideTextForgesWideText) {
    const std::string forged = "\x0e\xd0\x9f\x0f";
    EXPECT_EQ(MessageToUtf8(Quoted(forged)), "'\\x0E\xc3\x90\\x9F\\x0F'");
    EXPECT_EQ(MessageToUtf8(EscapeControlBytes(forged)), "\\x0E\xc3\x90\\x9F\\x0F");
    EXPECT_EQ(ForTerminal(forged), "\\x0E\xc3\x90\\x9F\\x0F");
    // Marks around what is unsafe to show, or around no UTF-8, show nothing
    // but escapes.
    EXPECT_EQ(MessageToUtf8("\x0e\xe2\x80\xae\x0f"), "\\x0E\xc3\xa2\\x80\xc2\xae\\x0F");
    EXPECT_EQ(MessageToUtf8("\x0e\x1b\x0f"), "\\x0E\\x1B\\x0F");
    EXPECT_EQ(MessageToUtf8("a\x0e"), "a\\x0E");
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
