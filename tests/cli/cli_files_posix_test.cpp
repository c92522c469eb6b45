// mervick-cli on POSIX files and users: control bytes in names, devices,
// FIFOs and links as --out, and permissions as the user nobody. Built only
// for POSIX; Windows has its own cases in tests/windows.

#include <as_nobody.h>
#include <card_fixtures.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <run_program.h>
#include <scratch_dir.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "cli_run.h"

namespace {

namespace fs = std::filesystem;
using mervick::testing::NobodyGroupId;
using mervick::testing::NobodyId;
using mervick::testing::ScratchDir;
using namespace mervick::testing::cli;  // the shared helpers of these tests
using mervick::tools::CardDataBytes;

// The POSIX rows of MessagesNameTheRangeAndTellABackslashFromAnEscape: a
// backslash in a path is doubled like any other (on Windows it is the
// separator, shown as it is).
TEST(CliArguments, APathsBackslashIsShownDoubled) {
    struct Case {
        Lines args;
        int code;
        std::string err;  // the first line of stderr, after a build's seed note
    };
    // Each pair of backslashes in this source is one in the string, so the path given has one and
    // the message shows two. In the second row that keeps a literal \x41 in a name apart from an
    // escaped byte.
    const Case cases[] = {
        {{"load", "/nonexistent/Back\\slash.txt"},
         3,
         "File '/nonexistent/Back\\\\slash.txt' is not a valid deck file."},
        {{"build", kStarter, "--bases", "1", "--out", "/nonexistent/Back\\x41.txt"},
         5,
         "Cannot save '/nonexistent/Back\\\\x41.txt': No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        // The build has no --seed, so its note is taken off before the compare. The load error
        // passes through the same call and has to come out unchanged.
        const std::string err = AfterSeedNote(run.err);
        EXPECT_EQ(err.substr(0, err.find('\n')), c.err);
    }
}

// Names and values with control bytes go through both command line tools. The messages must show
// them as escapes, while the files keep the raw bytes in their names.
TEST(CliArguments, EveryPrintedLineShowsControlBytesEscaped) {
    ScratchDir dir;
    // The name holds a real escape byte and a carriage return. A hex escape in C++ runs on over
    // every hex digit, so the character after \x1b must not be one; here '[' ends it.
    const fs::path out = dir / "deck\x1b[31m\r.txt";
    const CliRun run =
        Cli({"build", kStarter, "--bases", "1", "--seed", "3", "--out", out.string()});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("Saved 1 lines to '" + (dir / "deck\\x1B[31m\\r.txt").string() + "'"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::exists(out));

    // The card data file beside the program is copied under a name with a tab, so check has a real
    // file to report on and only the name is unusual.
    fs::copy_file(fs::path(MERVICK_CLI).parent_path() / "CardStat.Dat", dir / "cards\t.dat");
    const CliRun check = Cli({"check", "--cards", (dir / "cards\t.dat").string()});
    EXPECT_NE(check.out.find("'" + (dir / "cards\\t.dat").string() + "': "), std::string::npos)
        << check.out;

    // The length 10 is the nine characters of "AssetMil=" and the byte 0x07. It has to change
    // along with the text.
    const CliRun bad = Cli({"load", kStarter, "--set", std::string("AssetMil=\x07", 10)});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("not '\\x07'"), std::string::npos) << bad.err;

    // mervick-carddata cleans its lines the same way: the output's name, a
    // missing table's name and a table's cell in its error.
    const std::string header =
        "Name\tRarity\tCardType\tHp\tFirepower\tArmor\tStealth\tPerception\tCyberAffinity\t"
        "MilitaryCost\tCovertCost\tCyberopsCost\tMilitaryProduced\tCovertProduced\t"
        "CyberopsProduced\n";
    dir.Write("cards.tsv", header + "Drone\tC\tA\t1\t1\t1\t1\t1\t1\t\t\t\t\t\t\n");
    // This row differs from the one in cards.tsv only in its third cell, so the error has to quote
    // that cell, control bytes included.
    dir.Write("bad.tsv", header + "Drone\tC\t\x1b]0;x\x07\t1\t1\t1\t1\t1\t1\t\t\t\t\t\t\n");
    struct Case {
        Lines args;
        int code;
        std::string shown;  // in stdout or stderr
    };
    const Case cases[] = {
        {{(dir / "cards.tsv").string(), (dir / "out\x1b[31m.dat").string()},
         0,
         "Wrote 1 cards to " + (dir / "out\\x1B[31m.dat").string()},
        {{(dir / "no\x07such.tsv").string(), (dir / "out.dat").string()},
         2,
         (dir / "no\\x07such.tsv").string()},
        {{(dir / "bad.tsv").string(), (dir / "out.dat").string()}, 1, "not '\\x1B]0;x\\x07'"},
    };
    // One row writes a file, one names a missing table and one has a bad cell, with exit codes 0,
    // 2 and 1. Both output streams are joined, so a row need not say which one carries its text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const CliRun tool = mervick::testing::RunProgram(MERVICK_CARDDATA, c.args);
        EXPECT_EQ(tool.code, c.code) << tool.err;
        const std::string shown = tool.out + tool.err;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        // This covers the whole output: a raw control byte in any other part of a message fails as
        // well.
        EXPECT_EQ(shown.find_first_of("\x07\x1b\r"), std::string::npos) << shown;
    }
}

// --force, as in OutDirSavesNewFilesAndReplacesOnlyOwnFilesWithForce, still
// never writes a FIFO or another user's file.
TEST(CliRules, ForceNeverWritesAFifoOrAnotherUsersFile) {
    ScratchDir dir;
    const fs::path folder = dir / "decks";
    fs::create_directory(folder);
    const Lines forced = {"build",  kStarter,  "--bases", "3",         "--seed",
                          "21",     "--decks", "2",       "--out-dir", folder.string(),
                          "--force"};
    // The unchanged folder must accept the forced save first. The later refusals then come from
    // the one entry that was changed in between.
    ASSERT_EQ(Cli(forced).code, 0);
    fs::remove(folder / "deck-2.txt");
    // mkfifo fails on a name in use, hence the remove before it. Opening a FIFO for writing
    // normally waits for a reader, so a tool that just opened this one would hang here.
    ASSERT_EQ(::mkfifo((folder / "deck-2.txt").c_str(), 0666), 0);
    const CliRun fifo = Cli(forced);
    EXPECT_EQ(fifo.code, 5);
    EXPECT_NE(fifo.err.find("deck-2.txt': it is there and is not a plain file"), std::string::npos)
        << fifo.err;
    EXPECT_TRUE(fs::is_fifo(folder / "deck-2.txt"));
    // The FIFO has to go before the next case, or it could stop the run in place of the file's
    // owner.
    fs::remove(folder / "deck-2.txt");
    mervick::testing::WriteBytes(folder / "deck-1.txt", "nobody's\r\n");
    // Giving a file to another user takes root rights, so this test has to run as root. Root could
    // write the file despite its permission bits, so the refusal below rests on the owner alone.
    ASSERT_EQ(::chown((folder / "deck-1.txt").c_str(), NobodyId(), NobodyGroupId()), 0);
    const CliRun theirs = Cli(forced);
    EXPECT_EQ(theirs.code, 5);
    EXPECT_NE(theirs.err.find("deck-1.txt': it belongs to "), std::string::npos) << theirs.err;
    EXPECT_EQ(mervick::testing::ReadFileBytes(folder / "deck-1.txt"), "nobody's\r\n");
}

// --force judges every deck file before it writes one: a file the user may
// not write stops the save as --out stops it, with deck-1.txt untouched.
TEST(CliRules, ForceWritesNoDeckWhenOneMayNotBeWritten) {
    ScratchDir dir;
    // The empty name makes a path to the scratch folder itself. Without the execute bit for
    // others, nobody could not reach the decks at all, and the run would fail for the wrong
    // reason.
    fs::permissions(dir / "", fs::perms::owner_all | fs::perms::group_exec |
                                  fs::perms::others_exec);  // nobody may pass
    const fs::path folder = dir / "decks";
    fs::create_directory(folder);
    // As owner of the folder, nobody may create, rename and delete in it, so the folder itself
    // does not stand in the way of a save.
    ASSERT_EQ(::chown(folder.c_str(), NobodyId(), NobodyGroupId()), 0);
    // Files nobody could replace but for the permission bits of deck-2.txt.
    for (const char* name : {"deck-1.txt", "deck-2.txt"}) {
        mervick::testing::WriteBytes(folder / name, "mine\r\n");
        ASSERT_EQ(::chown((folder / name).c_str(), NobodyId(), NobodyGroupId()), 0);
    }
    // Nobody owns this file but has no write bit on it. Root is not held by such bits, which is
    // why the command below runs as nobody.
    fs::permissions(folder / "deck-2.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const CliRun run = Cli({"build", kStarter, "--bases", "3", "--seed", "21", "--decks", "2",
                            "--out-dir", folder.string(), "--force"},
                           {.asNobody = true});
    EXPECT_EQ(run.code, 5) << run.err;
    EXPECT_NE(run.err.find("deck-2.txt': Permission denied\n"), std::string::npos) << run.err;
    // The command already has --force, so the error must not advise using it.
    EXPECT_EQ(run.err.find("--force replaces"), std::string::npos) << run.err;
    // deck-1.txt could be written, so a tool that checked and wrote one deck at a time would have
    // changed it before it met deck-2.txt.
    for (const char* name : {"deck-1.txt", "deck-2.txt"}) {
        EXPECT_EQ(mervick::testing::ReadFileBytes(folder / name), "mine\r\n") << name;
    }
    // Two entries mean that the refused save left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST(CliSave, OutNamesWhatEverKindOfFile) {
    // --out on each kind of name: a device or FIFO is never replaced by a
    // plain file, a link is followed, and any legal name saves.
    ScratchDir dir;
    const std::string null = (dir / "null").string();
    const std::string full = (dir / "full").string();
    // On Linux the device numbers 1,3 and 1,7 are those of /dev/null and /dev/full. Making such
    // nodes needs root, and a save that replaced one would harm only the scratch folder.
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    const std::string fifo = (dir / "pipe.txt").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    mervick::testing::WriteBytes(dir / "real.txt", "old");
    // A relative target is resolved from the link's own folder. nowhere.txt does not exist yet, so
    // a save through the second link has to create it.
    fs::create_symlink("real.txt", dir / "link.txt");
    fs::create_symlink("nowhere.txt", dir / "dangling.txt");
    // Linux file systems commonly allow 255 bytes in a name. A temporary name made by adding six
    // or more bytes to these 250 would not fit.
    const std::string longName = (dir / std::string(250, 'd')).string();
    struct Case {
        const char* label;
        std::string out;
        int code;
        std::string err;
    };
    // The null device takes the bytes and the full device fails on the write. The FIFO must be
    // refused at once, as waiting for a reader would hang the test.
    const Case cases[] = {
        {"null device", null, 0, "Saved"},
        {"full device", full, 5, "No space left on device"},
        {"FIFO without reader", fifo, 5, "no program is reading"},
        {"link", (dir / "link.txt").string(), 0, "Saved"},
        {"dangling link", (dir / "dangling.txt").string(), 0, "Saved"},
        {"250-byte name", longName, 0, "Saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CliRun run = Cli({"build", kStarter, "--bases", "2", "--seed", "9", "--out", c.out});
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    // lstat looks at the name itself and does not follow a link, so a device swapped for a plain
    // file or a link would show.
    struct stat info {};
    EXPECT_TRUE(::lstat(null.c_str(), &info) == 0 && S_ISCHR(info.st_mode));
    EXPECT_TRUE(::lstat(full.c_str(), &info) == 0 && S_ISCHR(info.st_mode));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.txt"));
    const std::string saved = mervick::testing::ReadFileBytes(dir / "real.txt");
    // The old content had no tab, so a tab shows that the save went through link.txt into
    // real.txt. With one seed for all cases, the other saved files must hold the same bytes.
    EXPECT_NE(saved.find("\t"), std::string::npos) << saved;
    EXPECT_EQ(mervick::testing::ReadFileBytes(dir / "nowhere.txt"), saved);
    EXPECT_EQ(mervick::testing::ReadFileBytes(longName), saved);

    // Standard output is a device or FIFO too: the deck file follows the
    // printed deck there.
    const CliRun toStdout =
        Cli({"build", kStarter, "--bases", "2", "--seed", "9", "--out", "/dev/stdout"});
    EXPECT_EQ(toStdout.code, 0) << toStdout.err;
    // The saved text has to appear in one unbroken piece, so printed lines may not be mixed into
    // it.
    EXPECT_NE(toStdout.out.find(saved), std::string::npos) << toStdout.out;
}

// A first run saves to a plain file and so yields both the printed deck and the file's bytes. The
// second run appends to a log, which must then hold its old text, the printed deck and those
// bytes, in that order.
TEST(CliSave, AppendedToALogThroughDevStdoutTheFileFollowsTheDeck) {
    ScratchDir dir;
    const Lines build = {"build", kStarter, "--bases", "2", "--seed", "9"};
    // Each call extends a copy, so build stays as it is and the two runs differ only in the value
    // of --out.
    const auto with = [&](Lines extra) {
        Lines args = build;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const CliRun toFile = Cli(with({"--out", (dir / "deck.txt").string()}));
    ASSERT_EQ(toFile.code, 0) << toFile.err;
    const std::string saved = mervick::testing::ReadFileBytes(dir / "deck.txt");
    // Appended to a log through /dev/stdout: the log keeps its earlier lines
    // and the printed deck, and the file follows them.
    const fs::path log = dir / "log.txt";
    mervick::testing::WriteBytes(log, "earlier lines\n");
    // Single quotes keep each argument whole in the shell, as long as no path or argument holds a
    // single quote itself.
    std::string command = "'" + std::string(MERVICK_CLI) + "'";
    for (const std::string& arg : with({"--out", "/dev/stdout"})) {
        command += " '" + arg + "'";
    }
    // The shell is needed for >>, which opens the log in append mode. A tool that opened
    // /dev/stdout anew and truncated it would wipe the earlier lines.
    const CliRun shell =
        mervick::testing::RunProgram("/bin/sh", {"-c", command + " >> '" + log.string() + "'"});
    EXPECT_EQ(shell.code, 0) << shell.err;
    EXPECT_EQ(mervick::testing::ReadFileBytes(log), "earlier lines\n" + toFile.out + saved);
}

TEST(CliSave, ARelativeNameIsNamedAsGiven) {
    // The system opens exactly the name given, trailing dot and all, so
    // the message repeats it.
    ScratchDir dir;
    // The program is started directly with the scratch folder as its working directory, so the
    // relative name lands there and the message has no folder to show.
    const CliRun run = mervick::testing::RunProgram(
        MERVICK_CLI, {"build", kStarter, "--assets", "2", "--seed", "5", "--out", "deck.txt."}, {},
        {.environment = {}, .workingDirectory = dir.Path()});
    EXPECT_EQ(run.code, 0) << run.err;
    // The leading newline makes the match start at a line's beginning, so the name must stand
    // without a path before it, and nothing may follow the message.
    EXPECT_TRUE(run.err.ends_with("\nSaved 2 lines to 'deck.txt.'\n")) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "deck.txt."));
}

TEST(CliSave, AFileTheUserMayNotWriteIsRefusedAndKept) {
    ScratchDir dir;
    fs::permissions(dir / "", fs::perms::owner_all | fs::perms::group_exec |
                                  fs::perms::others_exec);  // nobody may pass
    const fs::path folder = dir / "shared";
    fs::create_directory(folder);
    // With the folder open to everyone, nobody could delete deck.txt or rename another file over
    // it. The refusal therefore has to come from the file's own permission bits.
    fs::permissions(folder, fs::perms::all);
    const fs::path deck = folder / "deck.txt";
    mervick::testing::WriteBytes(deck, "root's\r\n");
    fs::permissions(deck, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    const CliRun run =
        Cli({"build", kStarter, "--bases", "2", "--seed", "9", "--out", deck}, {.asNobody = true});
    EXPECT_EQ(run.code, 5) << run.err;
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
    EXPECT_EQ(mervick::testing::ReadFileBytes(deck), "root's\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(deck.c_str(), &info), 0);
    // A file swapped in by the run would belong to nobody, so the owner is checked as well as the
    // bytes.
    EXPECT_EQ(info.st_uid, ::geteuid());
    // The deck is the sole entry, so no temporary file was left.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A card data file that is there but closed to the user gives exit code 6 and the system's reason.
// One that is not there gives code 4 and another message.
TEST(CliCheck, AnUnreadableFileIsNotAMissingOne) {
    ScratchDir dir;
    fs::permissions(dir / "", fs::perms::owner_all | fs::perms::group_exec |
                                  fs::perms::others_exec);  // nobody may pass
    const fs::path cards = dir / "cards.dat";
    // The content is valid card data, so only the permission bits set next can make the check
    // fail.
    mervick::testing::WriteBytes(cards, CardDataBytes({Asset("Alpha")}));
    fs::permissions(cards, fs::perms::owner_read | fs::perms::owner_write);
    const CliRun run = Cli({"--cards", cards.string(), "check"}, {.asNobody = true});
    EXPECT_EQ(run.code, 6) << run.err;
    EXPECT_EQ(run.err, "Cannot open '" + cards.string() + "': Permission denied\n");

    const CliRun missing = Cli({"--cards", (dir / "none.dat").string(), "check"});
    EXPECT_EQ(missing.code, 4);
    EXPECT_NE(missing.err.find("You must have"), std::string::npos) << missing.err;
}

TEST(CliCards, WhatStandsInTheWayIsNamedNotCalledMissing) {
    ScratchDir dir;
    fs::permissions(dir / "", fs::perms::owner_all | fs::perms::group_exec |
                                  fs::perms::others_exec);  // nobody may pass
    fs::create_directory(dir / "closed");
    // The file inside may be readable, but nobody cannot pass its folder. private.dat below is the
    // opposite case: the folder can be passed and the file is closed.
    fs::permissions(dir / "closed", fs::perms::owner_all);  // nobody may not enter
    mervick::testing::WriteBytes(dir / "closed" / "cards.dat", CardDataBytes({Asset("Alpha")}));
    mervick::testing::WriteBytes(dir / "private.dat", CardDataBytes({Asset("Alpha")}));
    fs::permissions(dir / "private.dat", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(dir / "folder");
    // Opening a FIFO for reading normally waits for a writer, so the tool has to find out its kind
    // before a plain open, or this row would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    struct Case {
        fs::path cards;
        bool asNobody;
        int code;
        std::string err;
    };
    // The first and last rows use the same path. It loads without a word for root, so the first
    // row's failure is due to the user and not to the file.
    const Case cases[] = {
        {dir / "closed" / "cards.dat", true, 6,
         "Cannot open '" + (dir / "closed" / "cards.dat").string() + "': Permission denied\n"},
        // A file there that cannot be read is no deck list's fault.
        {dir / "private.dat", true, 6,
         "Cannot open '" + (dir / "private.dat").string() + "': Permission denied\n"},
        {dir / "folder", false, 6,
         "Cannot use '" + (dir / "folder").string() + "': it is a folder, not a card data file\n"},
        {dir / "fifo", false, 6,
         "Cannot use '" + (dir / "fifo").string() + "': it is a FIFO, not a card data file\n"},
        {dir / "none.dat", false, 4,
         "You must have a Tandrel card data file in order to use this program!\n"},
        {dir / "closed" / "cards.dat", false, 0, ""},  // root may enter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards.string());
        const CliRun run =
            Cli({"--cards", c.cards.string(), "load", kStarter}, {.asNobody = c.asNobody});
        EXPECT_EQ(run.code, c.code) << run.err;
        // The whole of stderr is compared, so a further complaint, such as one about the deck
        // list, fails the row.
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
