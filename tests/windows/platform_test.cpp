// The Windows side of the platform layer, run under Wine (and on Windows):
// names as bytes, outside input judged on the handle, the one writer, the
// card data file left free for other programs, the program folder, standard
// output that refuses a write.

#include <windows.h>
// <windows.h> names ReplaceFileA or ReplaceFileW ReplaceFile; ours is the one writer.
#undef ReplaceFile

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include <mervick/cards/global.h>
#include <mervick/commands/commands.h>
#include <mervick/deck/deck_save.h>
#include <mervick/files/file_io.h>
#include <mervick/files/file_writer.h>
#include <mervick/files/locations.h>
#include <mervick/files/native_path.h>
#include <mervick/files/program_paths.h>
#include <mervick/files/system_error.h>
#include <mervick/settings/ini_file.h>
#include <mervick/settings/player_settings.h>
#include <mervick/text/errors.h>

#include "card_writer.h"
#include "run_program.h"
#include "wine_share.h"

namespace {

namespace fs = std::filesystem;
using mervick::IoError;

/// A folder of its own under the system's temporary folder.
class Scratch final {
public:
    // Process id and counter together make the folder name: the first object in process 1234 gets
    // "mervick-win32-1234-1", the next one "-2". Two objects in one run, or two test programs
    // running at once, therefore work in different folders.
    Scratch() {
        static int counter = 0;
        m_path = fs::temp_directory_path() /
                 (L"mervick-win32-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                  std::to_wstring(++counter));
        fs::create_directories(m_path);
    }
    // Removal happens when the test's scope ends. Locals declared after the Scratch are destroyed
    // before it, so open files, a changed current folder or paths that need their own removal
    // belong below it in a test.
    ~Scratch() {
        // Read-only files would stop remove_all.
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(m_path, ignored)) {
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        // The overload with an error code does not report a failed removal by throwing; an
        // exception leaving a destructor would end the whole test program.
        fs::remove_all(m_path, ignored);
    }
    // A copy would name the same folder, and whichever object was destroyed first would remove it
    // from under the other.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    fs::path operator/(const std::wstring& name) const { return m_path / name; }
    const fs::path& Path() const { return m_path; }

    /// Names in the folder, to see that no temporary file stayed behind.
    std::vector<std::wstring> Names() const {
        // Lists one level only, files and folders alike, by bare name. A temporary file left by a
        // writer shows up as one name too many in the comparison.
        std::vector<std::wstring> names;
        for (const auto& entry : fs::directory_iterator(m_path)) {
            names.push_back(entry.path().filename().wstring());
        }
        // A directory iterator gives its entries in no promised order; sorting by code unit lets a
        // test compare the result with a list written in that order, such as "folder",
        // "linked.txt", "other-name.txt", "read-only.txt".
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path m_path;
};

// Through the wide calls: the C++ streams of this runtime take a name
// through the code page, which would lose the names these tests use.
void Write(const fs::path& path, const std::string& bytes) {
    // CREATE_ALWAYS empties a file that is already there, so a second Write replaces the first
    // one's bytes. The share mode 0 makes the open fail while another handle to the file can read
    // or write it.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // ASSERT_NE needs a function that returns void, and leaves only this helper when it fails: the
    // calling test is marked as failed but goes on with its next line.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    EXPECT_NE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr),
              0);
    ::CloseHandle(file);
}

// A file that cannot be opened gives a marker text instead of an exception, so the EXPECT_EQ in
// the caller fails and prints "(cannot open)" beside the bytes it wanted.
std::string Read(const fs::path& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "(cannot open)";
    }
    // One read of at most 65,536 bytes; a longer file comes back cut to that. The tests compare
    // short texts or the first two bytes of a deck, and a file copied through here, such as
    // starter.txt, has to fit.
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(file);
    // Cuts the buffer to the bytes that were read, since the rest is still zero bytes and would
    // make every comparison fail.
    bytes.resize(read);
    return bytes;
}

/// The system's own wording: Windows and Wine word the same error apart.
std::string Text(DWORD error) {
    // Expected texts come from the same function the library offers for system errors, so a test
    // checks which error code was reported and not how this system words it.
    return mervick::SystemErrorText(static_cast<int>(error));
}

// Turns an expected failure into a string to compare. Only IoError is caught: another exception
// type passes through and fails the test in GoogleTest. An action that succeeds gives "(no
// error)", which matches none of the endings the tests ask for.
std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const IoError& error) {
        return error.what();
    }
    return "(no error)";
}

// --- Names ------------------------------------------------------------------

struct NameCase {
    // One name in both spellings, with `what` for the failure trace. The first test converts in
    // both directions; the second goes from bytes to wide only, because its bytes are not the
    // spelling a conversion back would give.
    const char* what;
    std::wstring wide;
    std::string bytes;
};

TEST(WindowsNames, EveryWideNameHasOneByteSpellingAndComesBack) {
    const std::array<NameCase, 6> cases = {{
        {"ASCII", L"deck.txt", "deck.txt"},
        {"Latin-1", L"Zo\u00eb", "Zo\xc3\xab"},
        {"beyond Latin-1", L"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"surrogate pair", L"\xd83c\xdccf", "\xf0\x9f\x83\x8f"},
        {"unpaired lead surrogate", L"a\xd800z", "a\xed\xa0\x80z"},
        {"unpaired trail surrogate", L"\xdc00", "\xed\xb0\x80"},
    }};
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Four checks per name: the two string conversions, then the two path conversions, which
        // must agree with them. A path that took its bytes through the code page would fail here
        // on the Japanese name or the lone surrogates.
        EXPECT_EQ(mervick::BytesFromWide(c.wide), c.bytes);
        EXPECT_EQ(mervick::WideFromBytes(c.bytes), c.wide);
        EXPECT_EQ(mervick::PathFromBytes(c.bytes).native(), c.wide);
        EXPECT_EQ(mervick::PathBytes(fs::path(c.wide)), c.bytes);
    }
}

TEST(WindowsNames, BytesThatAreNotWtf8AreLatin1) {
    // Each byte that starts no valid sequence becomes the character of the same number. E6 97
    // lacks its third byte and gives U+00E6 U+0097. C0 AF would decode to 0x2F, a second spelling
    // of "/", and is refused as over-long. In the last case ED, A0 and 80 are taken singly, after
    // which ED B0 80 stands alone as a valid DC00.
    const std::array<NameCase, 4> cases = {{
        {"a lone Latin-1 byte", L"Zo\u00eb", "Zo\xeb"},
        {"a cut sequence", L"\u00e6\u0097", "\xe6\x97"},
        {"an over-long sequence", L"\u00c0\u00af", "\xc0\xaf"},
        // A surrogate pair spelled as two sequences is one four-byte
        // sequence in WTF-8, so the lead's bytes are taken one by one.
        {"a split surrogate pair", L"\u00ed\u00a0\u0080\xdc00", "\xed\xa0\x80\xed\xb0\x80"},
    }};
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mervick::WideFromBytes(c.bytes), c.wide);
    }
}

TEST(WindowsNames, AFileNamedBeyondAnyCodePageOpensThroughItsBytes) {
    Scratch scratch;
    // (An unpaired surrogate would do on NTFS, but Wine keeps names as UTF-8.)
    const std::wstring name = L"Zo\u00eb \u65e5\u672c \xd83c\xdccf.txt";
    // The file is made under its wide name and opened through a path that went to bytes and back.
    // If a letter were lost on the way, the open would look for another name and throw.
    const fs::path wide = scratch / name;
    Write(wide, "1\tDrop Cache\r\n");
    const fs::path fromBytes = mervick::PathFromBytes(mervick::PathBytes(wide));
    mervick::InputFile file(fromBytes);
    std::array<char, 64> buffer{};
    // Read returns the number of bytes it put into the buffer, 14 here, and that becomes the
    // string's length. The string is built only after both arguments are evaluated, so the buffer
    // is filled by then, whichever argument comes first.
    EXPECT_EQ(std::string(buffer.data(), file.Read(buffer)), "1\tDrop Cache\r\n");
}

// --- Outside input ----------------------------------------------------------

TEST(WindowsInput, OnlyARegularFileOpens) {
    Scratch scratch;
    // A pipe server waiting for a client: opening its name must neither wait
    // nor be taken for a file.
    const std::wstring pipeName =
        L"\\\\.\\pipe\\mervick-test-" + std::to_wstring(::GetCurrentProcessId());
    // The process id in the name keeps two runs from meeting on one pipe. The handle stays open
    // until the loop is done, because the name vanishes with its last handle and the case would
    // then test a file that is not there.
    HANDLE pipe = ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                     4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    fs::create_directory(scratch / L"folder");

    struct Case {
        const char* what;
        fs::path path;
        std::string ending;
    };
    // The folder and the pipe have fixed texts, the same on each system, while the absent file is
    // reported with the system's own reason for ERROR_FILE_NOT_FOUND.
    const std::array<Case, 3> cases = {{
        {"a folder", scratch / L"folder", "': Is a directory"},
        {"a named pipe", pipeName, "': not a regular file"},
        {"a missing file", scratch / L"missing.txt", "': " + Text(ERROR_FILE_NOT_FOUND)},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = Message([&] { mervick::InputFile file(c.path); });
        // With position 0, rfind can match only at the very start, so this is a test for a prefix.
        // Prefix and ending are checked apart, and the quoted path between them is left to other
        // tests.
        EXPECT_EQ(message.rfind("Cannot open '", 0), 0u) << message;
        EXPECT_TRUE(message.ends_with(c.ending)) << message;
    }
    ::CloseHandle(pipe);
}

TEST(WindowsInput, IdentityChangesWithTheFileAndMatchesTheOpenHandle) {
    Scratch scratch;
    const fs::path path = scratch / L"CardStat.Dat";
    Write(path, std::string(112, 'a'));
    mervick::FileIdentity before;
    ASSERT_TRUE(mervick::PathIdentity(path, before));
    // Compares the identity taken from the name with the one taken from an open file. The
    // temporary InputFile is gone at the end of the statement, before the next Write asks for the
    // file with no sharing.
    EXPECT_EQ(mervick::InputFile(path).Identity(), before);
    EXPECT_EQ(before.size, 112u);

    // Twice the size of the first content, so the two identities differ at least in their size,
    // even when both writes fall within one tick of the file time.
    Write(path, std::string(224, 'b'));
    mervick::FileIdentity after;
    ASSERT_TRUE(mervick::PathIdentity(path, after));
    EXPECT_NE(after, before);
    // A file that is not there is reported by the return value, not by an exception, which is why
    // this call needs no Message around it.
    EXPECT_FALSE(mervick::PathIdentity(scratch / L"missing", after));
}

// --- The one writer ---------------------------------------------------------

TEST(WindowsWriter, ReplacesWholeKeepingAttributesAndLeavesNoTemporary) {
    Scratch scratch;
    const fs::path path = scratch / L"deck.txt";
    // With no file of that name yet, ReplaceFile creates one; the second call below takes the
    // other route and replaces an existing file.
    mervick::ReplaceFile(path, "new\r\n");
    EXPECT_EQ(Read(path), "new\r\n");

    ASSERT_NE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
    // Wine keeps such attributes only where the file system holds extended
    // attributes.
    const bool hidden = (::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0;
    mervick::ReplaceFile(path, "again\r\n");
    EXPECT_EQ(Read(path), "again\r\n");
    // The attribute is asked for only if it was really stored before the replacement; otherwise
    // the check would blame the writer for what the file system does not keep.
    if (hidden) {
        EXPECT_NE(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    }
    // A hidden file is listed by Names() like any other, so this holds whether or not the
    // attribute was kept.
    EXPECT_EQ(scratch.Names(), std::vector<std::wstring>{L"deck.txt"});
}

TEST(WindowsWriter, AnyLegalNameSaves) {
    // 246 letters and the four of ".txt" make 250. With at most 255 characters in a name, only
    // five are left for a suffix, so the temporary file has to get a name that does not grow with
    // the target's.
    Scratch scratch;
    // 250 characters: a temporary named after the target would not fit.
    const fs::path path = scratch / (std::wstring(246, L'd') + L".txt");
    mervick::ReplaceFile(path, "1\tDrop Cache\r\n");
    EXPECT_EQ(Read(path), "1\tDrop Cache\r\n");
}

TEST(WindowsWriter, AFailureAtAnyStepLeavesTheOldFileWhole) {
    // Each step of a save is made to fail in turn with the same injected error. Finding the text
    // of ERROR_DISK_FULL in the message shows that the error given for that step is the one that
    // reaches the caller.
    const std::array<mervick::WriteStep, 4> steps = {
        mervick::WriteStep::Create, mervick::WriteStep::Write, mervick::WriteStep::Flush,
        mervick::WriteStep::Replace};
    for (const mervick::WriteStep step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        // A new folder for each step, so that a temporary file left by one failure cannot be
        // counted against the next.
        Scratch scratch;
        const fs::path path = scratch / L"deck.txt";
        Write(path, "old\r\n");
        const std::string message = Message([&] {
            mervick::ReplaceFile(path, std::string(10000, 'x'),
                                 mervick::WriteFault{step, ERROR_DISK_FULL});
        });
        // Three things must hold after each failure: the caller hears the reason, the old six
        // characters "old" with their line end are still whole, and no second name is in the
        // folder.
        EXPECT_TRUE(message.ends_with("': " + Text(ERROR_DISK_FULL))) << message;
        EXPECT_EQ(Read(path), "old\r\n");
        EXPECT_EQ(scratch.Names(), std::vector<std::wstring>{L"deck.txt"});
    }
}

TEST(WindowsWriter, RefusesWhatItMustNotReplace) {
    Scratch scratch;
    const fs::path readOnly = scratch / L"read-only.txt";
    Write(readOnly, "keep\r\n");
    // The attribute comes after the Write, since a read-only file cannot be opened for writing.
    ASSERT_NE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    const fs::path linked = scratch / L"linked.txt";
    Write(linked, "keep\r\n");
    // Gives the file a second name, which raises its link count to the 2 that the expected message
    // quotes. A replacement would leave the new text under one name and the old under the other.
    ASSERT_NE(::CreateHardLinkW((scratch / L"other-name.txt").c_str(), linked.c_str(), nullptr), 0);
    fs::create_directory(scratch / L"folder");

    struct Case {
        const char* what;
        fs::path path;
        std::string ending;
    };
    const std::array<Case, 3> cases = {{
        {"a read-only file", readOnly, "': " + Text(ERROR_ACCESS_DENIED)},
        {"a file with another hard link", linked,
         "': it has 2 hard links; replacing it would split them, so save it under another "
         "name"},
        {"a folder", scratch / L"folder", "': Is a directory"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = Message([&] { mervick::ReplaceFile(c.path, "new\r\n"); });
        EXPECT_EQ(message.rfind("Cannot save '", 0), 0u) << message;
        EXPECT_TRUE(message.ends_with(c.ending)) << message;
    }
    // The refusals must come before anything is changed: both contents are as they were, the
    // second link still exists, and no temporary file was left beside them.
    EXPECT_EQ(Read(readOnly), "keep\r\n");
    EXPECT_EQ(Read(linked), "keep\r\n");
    EXPECT_EQ(scratch.Names(), (std::vector<std::wstring>{L"folder", L"linked.txt",
                                                          L"other-name.txt", L"read-only.txt"}));
}

// Several decks with leave to replace: a read-only deck-2.txt stops the save
// before deck-1.txt is replaced, as the one writer refuses a read-only file.
TEST(WindowsWriter, SeveralDecksJudgeEveryFileBeforeWritingOne) {
    Scratch scratch;
    Write(scratch / L"deck-1.txt", "mine\r\n");
    Write(scratch / L"deck-2.txt", "mine\r\n");
    // The last file is the read-only one on purpose. Were it deck-1.txt, a save that judged and
    // wrote one file at a time would stop just as early and pass the test.
    ASSERT_NE(::SetFileAttributesW((scratch / L"deck-2.txt").c_str(), FILE_ATTRIBUTE_READONLY), 0);
    const std::vector<mervick::BuiltDeck> decks = {{{2, "Alpha"}}, {{1, "Beta"}}};
    const std::string message =
        Message([&] { mervick::SaveSeveralDecks(scratch.Path(), decks, true); });
    EXPECT_TRUE(message.ends_with("deck-2.txt': " + Text(ERROR_ACCESS_DENIED))) << message;
    EXPECT_EQ(Read(scratch / L"deck-1.txt"), "mine\r\n");
    EXPECT_EQ(Read(scratch / L"deck-2.txt"), "mine\r\n");
    EXPECT_EQ(scratch.Names(), (std::vector<std::wstring>{L"deck-1.txt", L"deck-2.txt"}));
}

// A device name in any folder opens the device: a save would say "Saved" and
// keep nothing, a load would read the console. (So the writer meets no
// character device on Windows by a name a player types.)
TEST(WindowsReservedNames, AreNeitherSavedNorLoaded) {
    Scratch scratch;
    struct Case {
        std::wstring name;
        std::string reason;
    };
    const std::string reserved = " is a device name Windows reserves";
    // What counts is the part before the first dot, in any case and with trailing dots and spaces
    // dropped: "Nul.TxT" is NUL and "aux. " is AUX. COM0 and LPT0 are refused too, and so is LPT
    // with a superscript one, which the expected reason carries as the single byte B9.
    const std::array<Case, 10> cases = {{
        {L"nul.txt", "NUL" + reserved},
        {L"Nul.TxT", "NUL" + reserved},
        {L"con.txt", "CON" + reserved},
        {L"com1.txt", "COM1" + reserved},
        {L"aux. ", "AUX" + reserved},
        {L"LPT\u00b9.deck", "LPT\xB9" + reserved},
        {L"com0.txt", "COM0" + reserved},
        {L"LPT0", "LPT0" + reserved},
        // An NTFS stream of ads.txt, which no folder shows.
        {L"ads.txt:s",
         "a colon makes it a hidden stream of another file on Windows, not a file "
         "of its own"},
        {L"ads.txt:s:$DATA",
         "a colon makes it a hidden stream of another file on Windows, not a "
         "file of its own"},
    }};
    for (const Case& c : cases) {
        const fs::path path = scratch / c.name;
        SCOPED_TRACE(mervick::PathBytes(path));
        const std::string reason = ": " + c.reason;
        // Saving and loading must give the same reason and differ only in their first words. The
        // whole message is compared, so nothing may follow the reason.
        EXPECT_EQ(Message([&] { mervick::ReplaceFile(path, "1\tDrop Cache\r\n"); }),
                  "Cannot save " + mervick::QuotedPath(path) + reason);
        EXPECT_EQ(Message([&] { mervick::InputFile file(path); }),
                  "Cannot open " + mervick::QuotedPath(path) + reason);
    }
    // Also covers the stream names: writing to "ads.txt:s" would have made an ads.txt in the
    // folder.
    EXPECT_TRUE(scratch.Names().empty());
}

TEST(WindowsWriter, ALinkIsFollowedAndStaysALink) {
    Scratch scratch;
    const fs::path target = scratch / L"target.txt";
    const fs::path link = scratch / L"link.txt";
    Write(target, "old\r\n");
    // Making symbolic links can need a right the user lacks; the test is then skipped, not failed,
    // because the writer has not been tried yet.
    if (::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                              SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) == 0) {
        GTEST_SKIP() << "this system lets no one here make symbolic links";
    }
    const DWORD made = ::GetFileAttributesW(link.c_str());
    if (made == INVALID_FILE_ATTRIBUTES || (made & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        // Wine 8's CreateSymbolicLinkW reports success and makes nothing.
        GTEST_SKIP() << "CreateSymbolicLinkW made no link here (Wine 8 does not make them)";
    }
    mervick::ReplaceFile(link, "new\r\n");
    EXPECT_EQ(Read(target), "new\r\n");
    // GetFileAttributesW describes the link itself, not the file it leads to. Together with the
    // new text in the target this shows that the writer replaced the target and did not put a
    // plain file in the link's place.
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

    const fs::path dangling = scratch / L"dangling.txt";
    // gone.txt is never made, so this link leads nowhere. Links are known to work by now, hence a
    // hard assertion where the first link allowed a skip.
    ASSERT_NE(::CreateSymbolicLinkW(dangling.c_str(), (scratch / L"gone.txt").c_str(),
                                    SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE),
              0);
    EXPECT_TRUE(Message([&] {
                    mervick::ReplaceFile(dangling, "x");
                }).ends_with("': the link's target does not exist"));
}

// --- The card data file, read by a command ----------------------------------

TEST(WindowsCardData, TandrelMayRewriteTheFileWhileACommandRuns) {
    Scratch scratch;
    const fs::path path = scratch / L"CardStat.Dat";
    // Two records, Alpha and then Beta, so cutting the file to one record later removes Beta and
    // keeps Alpha.
    Write(path, mervick::tools::CardDataBytes({{.name = "Alpha"}, {.name = "Beta"}}));
    mervick::Global global;
    global.SetCardDataPath(path);
    mervick::CardData cards(global);
    ASSERT_TRUE(cards.CardLookup("Beta"));

    // Even a writer that shares the file with no one gets it and may cut it
    // short: the command holds no handle once it has read the file.
    HANDLE writer =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Opening with share mode 0 fails with a sharing violation while any other handle reads the
    // file, so this assertion is itself the proof that CardData kept none.
    ASSERT_NE(writer, INVALID_HANDLE_VALUE) << ::GetLastError();
    LARGE_INTEGER oneRecord{};
    oneRecord.QuadPart = static_cast<LONGLONG>(mervick::kRecordSize);
    // SetEndOfFile cuts the file at the current position, so the pointer must first be moved to
    // the end of record one.
    ASSERT_NE(::SetFilePointerEx(writer, oneRecord, nullptr, FILE_BEGIN), 0);
    EXPECT_NE(::SetEndOfFile(writer), 0) << ::GetLastError();
    ::CloseHandle(writer);

    // The command goes on with what it read; the next one reads the new file.
    EXPECT_TRUE(cards.CardLookup("Alpha"));
    EXPECT_TRUE(cards.CardLookup("Beta"));
    // A second CardData on the same Global stands for the next command: it reads the shortened
    // file and finds only Alpha, while `cards` above still finds both.
    mervick::CardData next(global);
    EXPECT_FALSE(next.CardLookup("Beta"));
    EXPECT_TRUE(next.CardLookup("Alpha"));
}

// Another program that opened the card data file without sharing it keeps
// every command from reading it: that is the card data's problem, with the
// system's reason, never a deck list that is not valid.
TEST(WindowsCardData, AFileAnotherProgramLockedIsACardDataProblem) {
    Scratch scratch;
    const fs::path path = scratch / L"CardStat.Dat";
    Write(path, mervick::tools::CardDataBytes({{.name = "Alpha"}}));
    HANDLE holder =
        ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The holder must stay open until the program has ended; it is closed right after the run and
    // before the checks, which need only the collected output.
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << ::GetLastError();
    const auto run = mervick::testing::RunProgram(
        mervick::PathBytes(fs::absolute(MERVICK_CLI)),
        {"--cards", mervick::PathBytes(path), "load",
         mervick::PathBytes(fs::absolute(MERVICK_SAMPLE_DATA_DIR "/selections/starter.txt"))});
    ::CloseHandle(holder);
    // 6 is the exit code for card data that cannot be read, as against the 3 that other tests here
    // expect when the deck file itself cannot be loaded.
    EXPECT_EQ(run.code, 6) << run.err;
    // Compares all of standard error, so a line about the deck list before or after this one would
    // fail the test.
    EXPECT_EQ(run.err, "Cannot open " + mervick::QuotedPath(path) + ": " +
                           Text(ERROR_SHARING_VIOLATION) + "\n");
}

// --- The program folder -----------------------------------------------------

TEST(WindowsProgramFolder, IsWhereTheBuildPutTheCardDataBesideTheProgram) {
    const fs::path folder = mervick::ProgramDirectory();
    // The folder is given with its closing backslash, so a file name can be put straight behind
    // it.
    EXPECT_TRUE(folder.native().ends_with(L"\\")) << folder;
    EXPECT_TRUE(fs::is_regular_file(folder / L"CardStat.Dat")) << folder;
}

// --- The player's folders ---------------------------------------------------

TEST(WindowsLocations, ThePlayersFoldersAreTheApplicationDataFolders) {
    using Value = std::optional<std::string>;
    struct Case {
        const char* what;
        Value appData;
        Value localAppData;
        std::wstring config;
        std::wstring data;
    };
    // An unset variable is std::nullopt and an empty one is "", and both give an empty path, as
    // does the relative "AppData". A full path gets "\Mervick\" behind it. The settings folder
    // follows appData and the data folder localAppData, each without the other, as the second case
    // shows.
    const std::array<Case, 4> cases = {{
        {"both set", "C:\\Users\\ann\\AppData\\Roaming", "C:\\Users\\ann\\AppData\\Local",
         L"C:\\Users\\ann\\AppData\\Roaming\\Mervick\\",
         L"C:\\Users\\ann\\AppData\\Local\\Mervick\\"},
        {"a name beyond the code page", "C:\\Users\\Zo\xc3\xab\\AppData\\Roaming", std::nullopt,
         L"C:\\Users\\Zo\u00eb\\AppData\\Roaming\\Mervick\\", L""},
        {"relative values are ignored", "AppData", "", L"", L""},
        {"nothing set", std::nullopt, std::nullopt, L"", L""},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mervick::LocationEnvironment environment;
        environment.appData = c.appData;
        environment.localAppData = c.localAppData;
        // The XDG values mean nothing here.
        environment.xdgConfigHome = "C:\\xdg";
        // Both XDG values are full paths, so if one were used, the cases that expect an empty
        // folder would get one below C:\xdg.
        environment.xdgDataHome = "C:\\xdg";
        EXPECT_EQ(mervick::UserConfigDirectory(environment).native(), c.config);
        EXPECT_EQ(mervick::UserDataDirectory(environment).native(), c.data);
    }
}

TEST(WindowsLocations, TheProcessKnowsItsApplicationDataFolders) {
    const mervick::LocationEnvironment environment = mervick::LocationEnvironment::FromProcess();
    // Fatal, because the next lines dereference both optionals, which is undefined for an empty
    // one.
    ASSERT_TRUE(environment.appData && environment.localAppData);
    const fs::path roaming = mervick::PathFromBytes(*environment.appData);
    const fs::path local = mervick::PathFromBytes(*environment.localAppData);
    EXPECT_TRUE(roaming.is_absolute()) << roaming;
    EXPECT_TRUE(fs::is_directory(roaming)) << roaming;
    EXPECT_TRUE(fs::is_directory(local)) << local;
    EXPECT_NE(roaming, local);
}

// --- The command line ---------------------------------------------------------

TEST(WindowsCommandLine, ArgumentsBeyondTheCodePageReachTheProgramWhole) {
    Scratch scratch;
    // Spaces as well: the command line is one string the program takes
    // apart again.
    const fs::path deck = scratch / L"Zo\u00eb \u65e5\u672c x.txt";
    // Here the path is passed as UTF-8 bytes and has to arrive as the same wide name. If it were
    // split at a space or lost a letter, the program would write elsewhere and Read below would
    // find no file.
    const auto run = mervick::testing::RunProgram(
        MERVICK_CLI, {"build", MERVICK_SAMPLE_DATA_DIR "/selections/starter.txt", "--assets", "2",
                      "--seed", "5", "--out", mervick::PathBytes(deck)});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Read(deck).substr(0, 2), "1\t");
    // The message names the file by its own letters, whatever the console's
    // code page.
    EXPECT_NE(run.err.find("Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac x.txt"), std::string::npos)
        << run.err;
}

// --- Paths as Windows writes them -------------------------------------------

/// The test's current folder for its lifetime: a name without a drive or
/// without a folder resolves against it, in this process and in the
/// programs it starts.
class CurrentFolder final {
public:
    // The old folder is stored by the member initialiser, before the body changes it. The current
    // folder belongs to the whole process, so two of these must not be in use on different
    // threads.
    explicit CurrentFolder(const fs::path& folder) : m_before(fs::current_path()) {
        fs::current_path(folder);
    }
    // Has to run before the Scratch it points into is destroyed, since Windows does not remove a
    // folder that is a process's current one. Declaring this object after the Scratch gives that
    // order.
    ~CurrentFolder() {
        std::error_code ignored;
        fs::current_path(m_before, ignored);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    fs::path m_before;
};

/// The names of every file below `folder`, relative to it.
std::vector<std::wstring> FilesBelow(const fs::path& folder) {
    std::vector<std::wstring> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Folders themselves are left out, so a tree of empty folders gives an empty list. The
        // order is whatever the walk yields, which does not matter to a caller that expects no
        // files.
        if (!entry.is_directory()) {
            files.push_back(entry.path().lexically_relative(folder).wstring());
        }
    }
    return files;
}

TEST(WindowsPaths, FoldersAndLoadsAreNamedAsWindowsOpensThem) {
    Scratch scratch;
    const CurrentFolder current(scratch.Path());
    const std::wstring here = scratch.Path().native();
    // Only the drive letter and its colon, as in "C:". Followed by "decks" it names a folder
    // relative to the drive's current one; followed by "\decks" it starts at the drive's root.
    const std::wstring drive = scratch.Path().root_name().native();
    struct Case {
        std::wstring given;
        std::wstring folder;  ///< as the settings file keeps it
        std::wstring file;    ///< as a load names "deck.txt" in it
    };
    // Slashes become backslashes and "." and ".." are resolved: "//server/share/decks/./old/.."
    // ends as "\\server\share\decks\". Both leading separators must survive, or the name would
    // mean a folder on the current drive. The test makes none of these folders.
    const std::array<Case, 8> cases = {{
        {L"\\\\server\\share\\decks", L"\\\\server\\share\\decks\\",
         L"\\\\server\\share\\decks\\deck.txt"},
        {L"//server/share/decks/./old/..", L"\\\\server\\share\\decks\\",
         L"\\\\server\\share\\decks\\deck.txt"},
        {L"\\\\?\\C:\\decks", L"\\\\?\\C:\\decks\\", L"\\\\?\\C:\\decks\\deck.txt"},
        {L"\\\\?\\UNC\\server\\share\\decks", L"\\\\?\\UNC\\server\\share\\decks\\",
         L"\\\\?\\UNC\\server\\share\\decks\\deck.txt"},
        {L"\\\\.\\C:\\decks", L"\\\\.\\C:\\decks\\", L"\\\\.\\C:\\decks\\deck.txt"},
        {drive + L"decks", here + L"\\decks\\", here + L"\\decks\\deck.txt"},
        {L"\\decks", drive + L"\\decks\\", drive + L"\\decks\\deck.txt"},
        {L"decks/../other", here + L"\\other\\", here + L"\\other\\deck.txt"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(mervick::BytesFromWide(c.given));
        // DeckDirectoryValue gives bytes, so they are turned back into a wide path before the
        // comparison.
        EXPECT_EQ(mervick::PathFromBytes(mervick::DeckDirectoryValue(c.given)).native(), c.folder);
        EXPECT_EQ(mervick::LoadedPath(fs::path(c.given) / L"deck.txt").native(), c.file);
    }
    // The system takes an extended name as it is, "." and ".." too.
    EXPECT_EQ(mervick::LoadedPath(L"\\\\?\\C:\\decks\\..\\deck.txt").native(),
              L"\\\\?\\C:\\decks\\..\\deck.txt");
}

TEST(WindowsPaths, ASaveNamesTheFileWindowsWrote) {
    Scratch scratch;
    // Made absolute before the current folder changes, because fs::absolute resolves a relative
    // name against the folder current at the time of the call.
    const std::string cli = mervick::PathBytes(fs::absolute(MERVICK_CLI));
    const std::string starter =
        mervick::PathBytes(fs::absolute(MERVICK_SAMPLE_DATA_DIR "/selections/starter.txt"));
    const CurrentFolder current(scratch.Path());
    const std::wstring here = scratch.Path().native() + L"\\";
    const std::wstring drive = scratch.Path().root_name().native();
    fs::create_directory(scratch / L"sub");
    struct Case {
        std::wstring out;
        std::wstring file;  ///< the file Windows writes, as the message names it
    };
    // Windows drops dots and spaces at the end of a name, so "dots.txt.." is written as dots.txt,
    // and the message must name that file. The drive-relative name resolves against the scratch
    // folder, which is the current one.
    const std::array<Case, 5> cases = {{
        {drive + L"deck-rel.txt", here + L"deck-rel.txt"},
        {L"dots.txt..", here + L"dots.txt"},
        {L"spaces.txt  ", here + L"spaces.txt"},
        {L"sub/slashes.txt", here + L"sub\\slashes.txt"},
        {L"sub\\..\\up.txt", here + L"up.txt"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(mervick::BytesFromWide(c.out));
        const auto run =
            mervick::testing::RunProgram(cli, {"build", starter, "--assets", "2", "--seed", "5",
                                               "--out", mervick::BytesFromWide(c.out)});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(run.err.ends_with(" lines to " + mervick::QuotedPath(c.file) + "\n"))
            << run.err;
        // Opens the file under the expected full name, so the message is checked against the disk
        // and not only against the test's own idea of the name.
        EXPECT_EQ(Read(c.file).substr(0, 2), "1\t");
    }
    // --out-dir names the folder Windows wrote into in the same way.
    fs::create_directory(scratch / L"plain2");
    const std::array<Case, 2> folders = {{
        {drive + L"plain2", here + L"plain2"},
        {L"plain2. ", here + L"plain2"},
    }};
    for (const Case& c : folders) {
        SCOPED_TRACE(mervick::BytesFromWide(c.out));
        // Both cases lead to the same folder plain2, so the second run meets the decks of the
        // first; --force lets it replace them.
        const auto run = mervick::testing::RunProgram(
            cli, {"build", starter, "--assets", "2", "--seed", "5", "--decks", "2", "--out-dir",
                  mervick::BytesFromWide(c.out), "--force"});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(run.err.ends_with(" decks to " + mervick::QuotedPath(c.file) + "\n"))
            << run.err;
        EXPECT_EQ(Read(c.file + L"\\deck-2.txt").substr(0, 2), "1\t");
    }
    const auto noFolder = mervick::testing::RunProgram(
        cli, {"build", starter, "--assets", "2", "--seed", "5", "--decks", "2", "--out-dir",
              mervick::BytesFromWide(drive + L"missing")});
    // 5 is the exit code for a failed save. The message names the first deck, and "C:missing" is
    // shown as the full path below the scratch folder.
    EXPECT_EQ(noFolder.code, 5) << noFolder.err;
    EXPECT_NE(
        noFolder.err.find("Cannot save " + mervick::QuotedPath(here + L"missing\\deck-1.txt")),
        std::string::npos)
        << noFolder.err;

    // A failure names the same file.
    const auto failed = mervick::testing::RunProgram(
        cli, {"build", starter, "--assets", "2", "--seed", "5", "--out", "missing\\deck.txt."});
    EXPECT_EQ(failed.code, 5) << failed.err;
    EXPECT_TRUE(failed.err.ends_with("Cannot save " +
                                     mervick::QuotedPath(here + L"missing\\deck.txt") + ": " +
                                     Text(ERROR_PATH_NOT_FOUND) + "\n"))
        << failed.err;
}

TEST(WindowsPaths, ALongPathWorksAndANameTooLongSaysSo) {
    Scratch scratch;
    const std::string cli = mervick::PathBytes(fs::absolute(MERVICK_CLI));
    const std::string starter =
        mervick::PathBytes(fs::absolute(MERVICK_SAMPLE_DATA_DIR "/selections/starter.txt"));
    const auto save = [&](const fs::path& out) {
        return mervick::testing::RunProgram(cli, {"build", starter, "--assets", "2", "--seed", "5",
                                                  "--out", mervick::PathBytes(out)});
    };
    const auto load = [&](const fs::path& file) {
        return mervick::testing::RunProgram(cli, {"load", mervick::PathBytes(file)});
    };

    // Well beyond MAX_PATH in all, each name within what Windows keeps. The
    // runtime's folder walk takes no such path: the test removes it itself.
    struct LongPath final {
        // Filled as the folders are made, so the destructor removes exactly those, even when an
        // assertion ends the test halfway.
        std::vector<fs::path> folders;
        fs::path deck;
        ~LongPath() {
            ::DeleteFileW(deck.c_str());
            // Goes from the deepest folder up, because RemoveDirectoryW takes only an empty one.
            // `made` is declared after `scratch`, so this runs before the Scratch walks its
            // folder.
            for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
                ::RemoveDirectoryW(folder->c_str());
            }
        }
    } made;
    fs::path deep = scratch.Path();
    for (int i = 0; i < 4; ++i) {
        // Four folders of 80 letters each, "aaa...", "bbb..." and so on. With a separator each
        // they add 4 * 81 = 324 characters to the scratch path, while each single name stays well
        // below 255.
        deep /= std::wstring(80, static_cast<wchar_t>(L'a' + i));
        ASSERT_NE(::CreateDirectoryW(deep.c_str(), nullptr), 0) << deep;
        made.folders.push_back(deep);
    }
    const fs::path deck = deep / L"deck.txt";
    made.deck = deck;
    // Makes sure the path really is beyond MAX_PATH, which is 260; a shorter one would prove
    // nothing.
    ASSERT_GT(deck.native().size(), 300u);
    const auto saved = save(deck);
    EXPECT_EQ(saved.code, 0) << saved.err;
    EXPECT_TRUE(saved.err.ends_with(" lines to " + mervick::QuotedPath(deck) + "\n")) << saved.err;
    const auto loaded = load(deck);
    EXPECT_EQ(loaded.code, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("Card list:"), std::string::npos) << loaded.out;

    // A name of 300 characters: no file system of Windows keeps one, and
    // Windows itself would call it missing.
    const std::wstring name = std::wstring(296, L'n') + L".txt";
    const std::string tooLong =
        " is 300 characters long, more than the 255 a name may have on Windows";
    const fs::path longFile = scratch / name;
    const auto notSaved = save(longFile);
    EXPECT_EQ(notSaved.code, 5) << notSaved.err;
    EXPECT_TRUE(notSaved.err.ends_with("Cannot save " + mervick::QuotedPath(longFile) +
                                       ": its name" + tooLong + "\n"))
        << notSaved.err;
    const auto notLoaded = load(longFile);
    EXPECT_EQ(notLoaded.code, 3) << notLoaded.err;
    EXPECT_TRUE(notLoaded.err.ends_with("Cannot open " + mervick::QuotedPath(longFile) +
                                        ": its name" + tooLong + "\n"))
        << notLoaded.err;
    // The same name now stands as a folder in the middle of the path, and the message has to say
    // which part is too long: "the folder name" with that name, where the case above says "its
    // name".
    const fs::path inLongFolder = scratch / name / L"deck.txt";
    const auto notSavedInFolder = save(inLongFolder);
    EXPECT_EQ(notSavedInFolder.code, 5) << notSavedInFolder.err;
    EXPECT_TRUE(notSavedInFolder.err.ends_with("Cannot save " + mervick::QuotedPath(inLongFolder) +
                                               ": the folder name " + mervick::QuotedPath(name) +
                                               tooLong + "\n"))
        << notSavedInFolder.err;
}

TEST(WindowsPaths, EveryProgramWritesAndReadsWhereTheNameSays) {
    const mervick::testing::WineShare share;
    if (!share.Exists()) {
        GTEST_SKIP() << "the network share is made through Wine's dosdevices\\unc (no WINEPREFIX)";
    }
    Scratch scratch;
    // Named in full before the current folder moves to the scratch folder's drive.
    const std::string cli = mervick::PathBytes(fs::absolute(MERVICK_CLI));
    const std::string carddata = mervick::PathBytes(fs::absolute(MERVICK_CARDDATA));
    const fs::path data = fs::absolute(MERVICK_SAMPLE_DATA_DIR);
    // A name on a share once became one on the current drive: a folder of
    // the same name there must stay empty.
    const CurrentFolder current(scratch.Path());
    const std::wstring drive = scratch.Path().root_name().native();
    // Where files would land if "\\server\..." lost one of its leading backslashes and were taken
    // as a folder at the root of the current drive.
    const fs::path decoy = fs::path(drive + L"\\") / share.Server();

    const std::wstring server = share.Name();
    const std::wstring local = scratch.Path().native() + L"\\";
    struct Case {
        const char* what;
        std::wstring place;  ///< the folder as the player writes it
        fs::path folder;     ///< where its files really are
    };
    // Each `place` ends in a separator, so `at` can append a file name directly. The last case
    // cuts the drive from the scratch path: "C:\temp\x\" becomes "\temp\x\", and "root\" is added.
    const std::array<Case, 6> cases = {{
        {"a network share", server + L"unc\\", share.Folder() / L"unc"},
        {"a network share with slashes", L"//" + share.Server() + L"/decks/slashes/",
         share.Folder() / L"slashes"},
        {"an extended network name", L"\\\\?\\UNC\\" + share.Server() + L"\\decks\\ext-unc\\",
         share.Folder() / L"ext-unc"},
        {"an extended name", L"\\\\?\\" + local + L"ext\\", scratch / L"ext"},
        {"a name relative to the drive's folder", drive + L"drive\\", scratch / L"drive"},
        {"a name from the drive's root", local.substr(drive.size()) + L"root\\", scratch / L"root"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.folder);
        // The wrong place is made ready as well, so that a program writing there would succeed and
        // leave a file to be found, and not merely fail because the folder did not exist.
        fs::create_directories(decoy / L"decks" / c.folder.filename());
        const auto at = [&](const wchar_t* name) { return mervick::BytesFromWide(c.place + name); };

        // The programs use the player's spelling while the test looks through the real folder. The
        // card data is written by one program and then read by the other through the same
        // spelling, so both must resolve it alike.
        const auto made = mervick::testing::RunProgram(
            carddata, {mervick::PathBytes(data / L"cards.tsv"), at(L"CardStat.Dat")});
        EXPECT_EQ(made.code, 0) << made.err;
        EXPECT_TRUE(fs::is_regular_file(c.folder / L"CardStat.Dat"));

        // Here the direction is reversed: the test puts the list into the real folder and the
        // program has to find it under the player's spelling.
        Write(c.folder / L"starter.txt", Read(data / L"selections" / L"starter.txt"));
        const auto checked =
            mervick::testing::RunProgram(cli, {"check", "--cards", at(L"CardStat.Dat")});
        EXPECT_EQ(checked.code, 0) << checked.out << checked.err;
        const auto loaded = mervick::testing::RunProgram(
            cli, {"load", at(L"starter.txt"), "--cards", at(L"CardStat.Dat")});
        EXPECT_EQ(loaded.code, 0) << loaded.err;
        EXPECT_NE(loaded.out.find("Card list:"), std::string::npos) << loaded.out;
        const auto built = mervick::testing::RunProgram(
            cli, {"build", at(L"starter.txt"), "--cards", at(L"CardStat.Dat"), "--assets", "2",
                  "--seed", "5", "--out", at(L"deck.txt")});
        EXPECT_EQ(built.code, 0) << built.err;
        EXPECT_EQ(Read(c.folder / L"deck.txt").substr(0, 2), "1\t");
    }
    // Checked once after all cases, which is enough because a stray file from any of them would
    // still be there.
    EXPECT_EQ(FilesBelow(decoy), std::vector<std::wstring>{});
    std::error_code ignored;
    // The decoy stands at the drive's root, outside the scratch folder, so the Scratch does not
    // remove it.
    fs::remove_all(decoy, ignored);
}

TEST(WindowsPaths, SettingsOnANetworkShareAreKeptThere) {
    const mervick::testing::WineShare share;
    if (!share.Exists()) {
        GTEST_SKIP() << "the network share is made through Wine's dosdevices\\unc (no WINEPREFIX)";
    }
    Scratch scratch;
    const CurrentFolder current(scratch.Path());
    const fs::path decoy = fs::path(scratch.Path().root_name().native() + L"\\") / share.Server();
    // A roaming folder redirected to a server, not made yet.
    mervick::Locations locations;
    // The folder does not exist on the share yet; remembering the deck directory has to create it
    // before the settings file can be written.
    locations.settingsDirectory = share.Name() + L"Roaming\\Mervick\\";
    std::vector<std::string> warnings;
    // The callback keeps a reference to `warnings`, so the vector is declared first and outlives
    // the settings object.
    mervick::PlayerSettings settings(locations,
                                     [&](const std::string& line) { warnings.push_back(line); });
    settings.RememberDeckDirectory(share.Name() + L"decks");
    EXPECT_EQ(settings.DeckDirectory(), mervick::BytesFromWide(share.Name() + L"decks\\"));
    EXPECT_EQ(warnings, std::vector<std::string>{});
    // Reads the settings file through the share's real folder, which shows that the value reached
    // the disk there and is not just remembered by the object.
    EXPECT_EQ(mervick::ReadIniString(share.Folder() / L"Roaming" / L"Mervick" / L"KESTRIN.INI",
                                     "DIRECTORIES", "Deck Directory", ""),
              mervick::BytesFromWide(share.Name() + L"decks\\"));
    // Nothing in this test makes the decoy, unlike the test before, so even an empty folder of
    // that name means a path went to the current drive.
    EXPECT_FALSE(fs::exists(decoy));
    std::error_code ignored;
    fs::remove_all(decoy, ignored);
}

TEST(WindowsCommandLine, ADeviceNameIsNoDeckFile) {
    Scratch scratch;
    // Named in full before the current folder moves to the scratch folder.
    const std::string cli = mervick::PathBytes(fs::absolute(MERVICK_CLI));
    const std::string starter =
        mervick::PathBytes(fs::absolute(MERVICK_SAMPLE_DATA_DIR "/selections/starter.txt"));
    const CurrentFolder current(scratch.Path());
    const std::wstring here = scratch.Path().native() + L"\\";
    const std::wstring drive = scratch.Path().root_name().native();
    struct Case {
        std::wstring out;
        std::string device;
        std::wstring shown;  ///< the file the player named, never the device's "\\.\NUL"
    };
    // The expected text names the file by its full path with the player's own letters, as in
    // "Nul.TxT", and then the device in capitals. The name is resolved first: "sub/../prn.txt" is
    // shown without "sub", which this test never makes.
    const std::array<Case, 7> cases = {{
        {L"nul.txt", "NUL", here + L"nul.txt"},
        {L"Nul.TxT", "NUL", here + L"Nul.TxT"},
        {L"con.txt", "CON", here + L"con.txt"},
        {L"com1.txt", "COM1", here + L"com1.txt"},
        {drive + L"aux.txt", "AUX", here + L"aux.txt"},
        {L"sub/../prn.txt", "PRN", here + L"prn.txt"},
        {here + L"nul.txt", "NUL", here + L"nul.txt"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(mervick::BytesFromWide(c.out));
        const auto run =
            mervick::testing::RunProgram(cli, {"build", starter, "--assets", "2", "--seed", "5",
                                               "--out", mervick::BytesFromWide(c.out)});
        EXPECT_EQ(run.code, 5) << run.err;
        EXPECT_NE(run.err.find("Cannot save " + mervick::QuotedPath(c.shown) + ": " + c.device +
                               " is a device name Windows reserves\n"),
                  std::string::npos)
            << run.err;
        // The refusal must stand alone: a success message beside it would tell the player of a
        // deck that does not exist.
        EXPECT_EQ(run.err.find("Saved"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(scratch.Names().empty());

    const auto load = mervick::testing::RunProgram(cli, {"load", "con.txt"});
    EXPECT_EQ(load.code, 3);
    const std::string shown = mervick::QuotedPath(here + L"con.txt");
    // A failed load prints two lines, first that the file is not a valid deck and then the reason.
    // Both name it by the same full path.
    EXPECT_EQ(load.err, "File " + shown + " is not a valid deck file.\nCannot open " + shown +
                            ": CON is a device name Windows reserves\n");
}

// --- Standard output --------------------------------------------------------

/// mervick-cli loading a list of 100,000 lines (far more than a pipe holds)
/// with standard output on `output` and standard error into `err`: its exit
/// code once it ends, after `reader` ran on the other end; -1 when it is
/// still running after a minute, and it is ended.
int LoadInto(const Scratch& scratch, HANDLE output, const std::function<void()>& reader,
             const fs::path& err) {
    // Each line has 20 bytes with its line end, so the list comes to 2,000,000 bytes.
    std::string list;
    for (int i = 0; i < 100'000; ++i) {
        list += "1\tBrightmoor Depot\r\n";
    }
    Write(scratch / L"list.txt", list);
    // CreateProcessW may write into the command line, so it is a string of its own passed through
    // data(). The quotes keep a path with spaces in one piece.
    std::wstring commandLine = L"\"" + fs::path(MERVICK_CLI).wstring() + L"\" load \"" +
                               (scratch / L"list.txt").wstring() + L"\"";
    // The TRUE lets the child inherit a handle opened with these attributes; without it the child
    // could not use its standard input and error.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Takes over the caller's handle: it is closed below whether or not the program starts, so the
    // caller must not use or close it again. With this copy gone, the child holds the only write
    // end of a pipe.
    startup.hStdOutput = output;
    startup.hStdError = ::CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    PROCESS_INFORMATION process{};
    const BOOL started =
        ::CreateProcessW(fs::path(MERVICK_CLI).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                         0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(startup.hStdInput);
    ::CloseHandle(startup.hStdOutput);
    ::CloseHandle(startup.hStdError);
    if (!started) {
        ADD_FAILURE() << "cannot start " << MERVICK_CLI;
        return -1;
    }
    // Must come before the wait. A child writing to a full pipe stands still until someone reads
    // or closes the other end, and would otherwise only be ended by the time limit.
    reader();
    DWORD code = static_cast<DWORD>(-1);
    // Waits at most 60,000 milliseconds. On a timeout `code` keeps its first value, which the cast
    // at the end turns back into -1; ADD_FAILURE does not return, so the handles are still closed.
    if (::WaitForSingleObject(process.hProcess, 60'000) == WAIT_OBJECT_0) {
        ::GetExitCodeProcess(process.hProcess, &code);
    } else {
        ADD_FAILURE() << "still running after a minute";
        ::TerminateProcess(process.hProcess, 1);
    }
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return static_cast<int>(code);
}

// A reader that closes the pipe early (| head -1) ends the program at once,
// quietly, with the code a failed write to standard output has, as on POSIX;
// NUL, which takes every write, is no failure.
TEST(WindowsStandardOutput, AReaderThatLeavesEndsTheProgramQuietly) {
    Scratch scratch;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    // Both ends are made inheritable, and the next call takes that from the read end. If the child
    // inherited it too, the pipe would still have a reader after the test closed its own, and the
    // child's writes would block instead of failing.
    ASSERT_NE(::CreatePipe(&readEnd, &writeEnd, &inherit, 0), 0);
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const int left = LoadInto(
        scratch, writeEnd,
        [readEnd] {
            char first = 0;
            DWORD read = 0;
            // Waits until the first byte arrives, so the program is known to be writing when the
            // reader goes away.
            EXPECT_NE(::ReadFile(readEnd, &first, 1, &read, nullptr), 0);
            ::CloseHandle(readEnd);
        },
        scratch / L"left.txt");
    // 8 is the exit code for a failed write to standard output. The empty error file checked next
    // is what makes the ending a quiet one.
    EXPECT_EQ(left, 8);
    EXPECT_EQ(Read(scratch / L"left.txt"), "");

    // Opened as inheritable because LoadInto hands it to the child, and closed there as well. The
    // reader does nothing, since writes to NUL never wait for one.
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    EXPECT_EQ(LoadInto(
                  scratch, nul, [] {}, scratch / L"nul.txt"),
              0);
    EXPECT_EQ(Read(scratch / L"nul.txt"), "");
}

}  // namespace
