/*
 * Checks how a deck becomes bytes and reaches the disk, and that a save which fails leaves the
 * folder as it was. DeckFileLine and DeckFileBytes are compared as plain strings, while the saves
 * run against real files in a fresh ScratchDir. Where a failure is needed at a certain step, a
 * WriteFault handed to the writer names the step and the system code. Afterwards the tests read
 * the target back and, where leftovers matter, compare the folder's whole listing, so a stray
 * temporary of any name shows up.
 */
#include <as_nobody.h>
#include <card_fixtures.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <scratch_dir.h>
#include <sys/stat.h>
#include <system_codes.h>
#include <unistd.h>

#include <mervick/deck/deck_save.h>
#include <mervick/files/file_writer.h>
#include <mervick/files/system_error.h>
#include <mervick/text/errors.h>

namespace mervick {
namespace {

using testing::ReadFileBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Directory iteration has no set order, so the names are sorted to be comparable with a literal
// list.
std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DeckFileLine, WritesTheCountATabAndTheNameAsItIs) {
    struct Case {
        CardEntry entry;
        std::string fileLine;
    };
    // The case with a NUL gives its lengths, 4 and 8, because a string built from the bare literal
    // would end at the NUL and the test would lose the byte it is about.
    const Case cases[] = {
        {{12, "Alpha"}, "12\tAlpha\r\n"},
        {{3, "Alpha Beta  "}, "3\tAlpha Beta  \r\n"},  // the name is kept as it is
        {{1, "  Spaced"}, "1\t  Spaced\r\n"},          // blanks in the list's count field too
        {{12345, "Long Count"}, "12345\tLong Count\r\n"},
        {{-1234, "Neg"}, "-1234\tNeg\r\n"},
        {{1, ""}, "1\t\r\n"},
        {{7, std::string("\x01\tX\0", 4)}, std::string("7\t\x01\tX\0\r\n", 8)},
        {{2, "\xE9t\xE9"}, "2\t\xE9t\xE9\r\n"},  // a high byte is no blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.name);
        EXPECT_EQ(DeckFileLine(c.entry), c.fileLine);
    }
    // The file is nothing but its lines in the deck's order, so an empty deck gives an empty file
    // and no lone line end.
    EXPECT_EQ(DeckFileBytes({{2, "A"}, {1, "B"}}), "2\tA\r\n1\tB\r\n");
    EXPECT_EQ(DeckFileBytes({}), "");
}

TEST(SaveDeckFile, RefusesALineItCannotWriteNamingTheFileAndWritesNothing) {
    // A typed headquarters name with a line break would save a line of its
    // own: "9999 copies of Kiln Forge Works" that were never drawn.
    struct Case {
        CardEntry entry;
        std::string reason;
    };
    // In the last case the count has just five digits, but the name starts with a digit too, so
    // the two run together as 100007th Fleet and the count's end cannot be seen.
    const Case cases[] = {
        {{1, "Zz\r\n9999\tKiln Forge Works"},
         "the name 'Zz\\r\\n9999\\tKiln Forge Works' holds a line break, which a deck list "
         "line cannot hold"},
        {{1, "Zz\n"}, "the name 'Zz\\n' holds a line break, which a deck list line cannot hold"},
        {{1, "\rZz"}, "the name '\\rZz' holds a line break, which a deck list line cannot hold"},
        {{100000, "Alpha"},
         "the count of '100000Alpha' does not fit a deck list's five-character count field"},
        {{10000, "7th Fleet"},
         "the count of '100007th Fleet' does not fit a deck list's five-character count field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ScratchDir dir;
        WriteBytes(dir / "deck.txt", "old");
        try {
            // The bad entry comes second on purpose: a save that wrote line by line into the
            // target would have lost "old" before it met the bad name.
            SaveDeckFile(dir / "deck.txt", {{1, "Alpha"}, c.entry});
            ADD_FAILURE() << "saved";
        } catch (const FormatError& error) {
            // The whole message is compared, so the line breaks in the name must appear as
            // backslash escapes and not break the message itself.
            EXPECT_EQ(std::string(error.what()),
                      "Cannot save '" + PathForMessage(dir / "deck.txt") + "': " + c.reason);
        }
        EXPECT_EQ(ReadFileBytes(dir / "deck.txt"), "old");
    }
}

TEST(SaveDeckFile, WritesANewFileWithTheUsualPermissions) {
    ScratchDir dir;
    const auto target = dir / "deck.txt";
    SaveDeckFile(target, {{2, "Alpha"}, {1, ""}});
    EXPECT_EQ(ReadFileBytes(target), "2\tAlpha\r\n1\t\r\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"deck.txt"});

#ifndef _WIN32  // Windows files take their folder's access list, no mode bits
    // POSIX can only read the mask by setting it, so the first call swaps in 022 to learn the old
    // value and the second puts it back. No file is created in between.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // With a mask of 022 this is 0644, what a plainly created file gets. A temporary made with
    // private 0600 bits and then renamed would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
#endif
}

TEST(SaveDeckFile, ReplacesAnExistingFileKeepingItsPermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits; the Windows writer keeps attributes and access lists "
                    "(WindowsWriter tests)";
#else
    ScratchDir dir;
    const auto target = dir / "deck.txt";
    // The old text is longer than the new line, so a write over it without truncation would leave
    // a tail behind.
    WriteBytes(target, "a much longer old content that must not survive in any part\r\n");
    // 0640 is not what the common mask 022 gives a new file (0644), so kept permissions can be
    // told from fresh ones.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    SaveDeckFile(target, {{1, "Beta"}});
    EXPECT_EQ(ReadFileBytes(target), "1\tBeta\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"deck.txt"});
#endif
}

TEST(SaveDeckFile, RelativeTargetLandsInTheWorkingFolder) {
    ScratchDir dir;
    const auto previous = std::filesystem::current_path();
    // A bare file name has an empty parent path, so the save has to take the working folder for
    // it. That folder belongs to the whole process and is put back before the result is checked.
    std::filesystem::current_path(dir.Path());
    SaveDeckFile("plain.txt", {{3, "Gamma"}});
    std::filesystem::current_path(previous);
    EXPECT_EQ(ReadFileBytes(dir / "plain.txt"), "3\tGamma\r\n");
}

/// Every failure must leave the old file byte for byte and no temporary.
class FailedSave : public ::testing::Test {
protected:
    void SetUp() override { WriteBytes(m_target, kOld); }

    // Accepts deck.txt alone in the folder, so a test that adds something of its own must remove
    // it before calling this.
    void ExpectUntouched() {
        EXPECT_EQ(ReadFileBytes(m_target), kOld);
        EXPECT_EQ(Entries(m_dir.Path()), std::vector<std::string>{"deck.txt"});
    }

    // The path to pass is the one the caller asked to save. An error that named only the temporary
    // would not help the user and fails here.
    static void ExpectMessage(const IoError& error, const std::filesystem::path& path,
                              int errorNumber) {
        const std::string what = error.what();
        EXPECT_NE(what.find("'" + path.string() + "'"), std::string::npos) << what;
        EXPECT_NE(what.find(SystemErrorText(errorNumber)), std::string::npos) << what;
    }

    static constexpr const char* kOld = "4\tOld Card\r\n";
    ScratchDir m_dir;
    // Built from m_dir, which therefore has to stay declared above it: members are initialized in
    // the order of their declaration.
    std::filesystem::path m_target = m_dir / "deck.txt";
};

TEST_F(FailedSave, AFailureAtAnyStepKeepsTheOldFile) {
    struct Case {
        WriteStep step;
        int code;
    };
    // A write fails after half of the deck has reached the temporary.
    const Case cases[] = {{WriteStep::Create, testing::kQuotaExceeded},
                          {WriteStep::Write, testing::kDiskFull},
                          {WriteStep::Flush, testing::kIoFailure},
                          {WriteStep::Replace, testing::kOtherDevice}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SystemErrorText(c.code));
        try {
            // The cases share one target without setting it up again, since each must leave it as
            // the next one needs it.
            ReplaceFile(m_target, DeckFileBytes({{9, "New"}, {8, "Newer"}}),
                        WriteFault{c.step, c.code});
            ADD_FAILURE() << "no IoError";
        } catch (const IoError& error) {
            ExpectMessage(error, m_target, c.code);
        }
        ExpectUntouched();
    }
}

TEST_F(FailedSave, AMissingFolderIsReported) {
    const auto target = m_dir / "no-such-folder" / "deck.txt";
    try {
        SaveDeckFile(target, {{1, "New"}});
        // FAIL leaves the test at once, whereas ADD_FAILURE, used in the loops, records the
        // failure and lets the remaining cases run.
        FAIL() << "no IoError";
    } catch (const IoError& error) {
        ExpectMessage(error, target, testing::kNoSuchFolder);
    }
    ExpectUntouched();
}

TEST_F(FailedSave, ADirectoryIsNotReplaced) {
    const auto folder = m_dir / "deck.txt.d";
    std::filesystem::create_directory(folder);
    WriteBytes(folder / "inside", "kept");
    EXPECT_THROW(SaveDeckFile(folder, {{1, "New"}}), IoError);
    EXPECT_EQ(ReadFileBytes(folder / "inside"), "kept");
    // The folder is the test's own addition and has to go first, because ExpectUntouched allows no
    // second entry.
    std::filesystem::remove_all(folder);
    ExpectUntouched();
}

TEST_F(FailedSave, AFolderWithoutWritePermission) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX folder permissions as the user nobody; Windows refuses read-only files "
                    "(WindowsWriter tests)";
#else
    // The file itself may be written by anyone; its folder may not. Run as
    // nobody when the tests run as root, whom permission bits do not stop.
    ASSERT_EQ(::chmod(m_target.c_str(), 0666), 0);
    // Creating a temporary and renaming it both need write permission on the folder. A save that
    // fell back to writing the file in place would succeed here and give "saved".
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0555), 0);
    // The lambda makes no test check itself but reports by its string: empty for the expected
    // refusal, "saved" if nothing was thrown, otherwise the message that did not fit.
    const std::string outcome = testing::AsNobody([&]() -> std::string {
        try {
            SaveDeckFile(m_target, {{1, "New"}});
            return "saved";
        } catch (const IoError& error) {
            const std::string what = error.what();
            return what.find(std::strerror(EACCES)) != std::string::npos &&
                           what.find(m_target.string()) != std::string::npos
                       ? ""
                       : what;
        }
    });
    EXPECT_EQ(outcome, "");
    // Entries of a folder without write permission cannot be deleted by an ordinary user, so the
    // bits come back before the cleanup. The check above is an EXPECT and not an ASSERT, so this
    // line is reached even when the outcome is wrong.
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
    ExpectUntouched();
#endif
}

// Whatever step fails, whether a file is there or not and whatever the save
// may find there, the folder afterwards holds what it held before: the
// temporary removes itself on every way out.
TEST(ReplaceFileFailure, LeavesNoTemporaryBehind) {
    struct Fault {
        WriteStep step;
        int code;
    };
    const Fault faults[] = {{WriteStep::Create, testing::kQuotaExceeded},
                            {WriteStep::Write, testing::kDiskFull},
                            {WriteStep::Flush, testing::kIoFailure},
                            {WriteStep::Replace, testing::kOtherDevice}};
    const ExistingFile policies[] = {ExistingFile::ByTheRules, ExistingFile::OwnRegularFile,
                                     ExistingFile::Refuse};
    // Two states of the target, three policies and four faults make 24 runs, each in its own
    // folder so that no leftover can pass from one to the next.
    for (const bool there : {false, true}) {
        for (const ExistingFile policy : policies) {
            for (const Fault& fault : faults) {
                SCOPED_TRACE(std::to_string(there) + " " +
                             std::to_string(static_cast<int>(policy)) + " " +
                             SystemErrorText(fault.code));
                ScratchDir dir;
                const std::filesystem::path target = dir / "deck.txt";
                if (there) {
                    WriteBytes(target, "old\r\n");
                }
                const WriteOptions options{.fault = WriteFault{fault.step, fault.code},
                                           .existing = policy};
                // Any IoError will do, since with a file already there a policy may refuse for its
                // own reason. What counts is the folder afterwards.
                EXPECT_THROW(ReplaceFile(target, std::string(10000, 'x'), options), IoError);
                // With no file there before, the folder must end up empty: a failed save may not
                // leave even an empty deck.txt.
                EXPECT_EQ(Entries(dir.Path()), there ? std::vector<std::string>{"deck.txt"}
                                                     : std::vector<std::string>{});
                if (there) {
                    EXPECT_EQ(ReadFileBytes(target), "old\r\n");
                }
            }
        }
    }
}

// A file that appears where a new one was to go is left alone, and so is
// the folder: only that file is there afterwards.
TEST(ReplaceFileFailure, AFileThatAppearedLeavesNoTemporaryBehind) {
    for (const ExistingFile policy : {ExistingFile::ByTheRules, ExistingFile::Refuse}) {
        ScratchDir dir;
        const std::filesystem::path target = dir / "deck.txt";
        // The hook runs inside ReplaceFile and plays another program that creates the file
        // meanwhile. The target is absent when the call starts, so a check made only at the start
        // would miss it and overwrite "theirs".
        const WriteOptions options{.existing = policy,
                                   .beforePlacing = [&] { WriteBytes(target, "theirs"); }};
        EXPECT_THROW(ReplaceFile(target, "mine", options), IoError);
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"deck.txt"});
        EXPECT_EQ(ReadFileBytes(target), "theirs");
    }
}

// --force is offered on the refusal's kind, never on its wording: only a
// file found where a new deck was to go is AlreadyExists.
TEST(SaveSeveralDecks, OnlyAFileFoundThereIsAlreadyExists) {
    ScratchDir dir;
    // The file in the way bears the second deck's name, so the refusal has to look beyond the
    // first target.
    WriteBytes(dir / "deck-2.txt", "theirs");
    const std::vector<BuiltDeck> decks = {{{1, "Alpha"}}, {{2, "Beta"}}};
    try {
        SaveSeveralDecks(dir.Path(), decks, false);
        ADD_FAILURE() << "no IoError";
    } catch (const IoError& error) {
        EXPECT_EQ(error.kind(), ProblemKind::AlreadyExists) << error.what();
        EXPECT_EQ(std::string(error.what()),
                  "Cannot save " + QuotedPath(dir / "deck-2.txt") + ": it already exists");
    }
    std::filesystem::remove(dir / "deck-2.txt");
    std::filesystem::create_directory(dir / "deck-2.txt");
    // A directory in the way is refused as AlreadyExists while replacing is off. With it on, the
    // kind turns to Other, because a directory is not replaced even then and offering --force
    // again would lead nowhere.
    for (const bool replace : {false, true}) {
        try {
            SaveSeveralDecks(dir.Path(), decks, replace);
            ADD_FAILURE() << "no IoError";
        } catch (const IoError& error) {
            EXPECT_EQ(error.kind(), replace ? ProblemKind::Other : ProblemKind::AlreadyExists)
                << error.what();
        }
    }
    // A failure of the disk is no refusal of what is there.
    std::filesystem::remove(dir / "deck-2.txt");
    try {
        SaveSeveralDecks(dir.Path(), decks, {}, WriteFault{WriteStep::Write, testing::kDiskFull},
                         1);
        ADD_FAILURE() << "no IoError";
    } catch (const IoError& error) {
        EXPECT_EQ(error.kind(), ProblemKind::Other) << error.what();
    }
}

}  // namespace
}  // namespace mervick
