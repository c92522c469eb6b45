// File > Recent Selections in the settings file: its own section, written
// with every other byte kept; newest first, eight at most, one entry per
// file; names kept as bytes.

#include <filesystem>
#include <gtest/gtest.h>
#include <scratch_dir.h>
#include <string>
#include <vector>

#include <mervick/files/native_path.h>
#include <mervick/settings/ini_file.h>
#include <mervick/settings/recent_selections.h>

namespace mervick {
namespace {

namespace fs = std::filesystem;
using List = std::vector<std::string>;
using testing::ReadFileBytes;

/// The bytes of `relative` below the current drive's root, in the
/// system's separators: a full name on every system.
std::string Entry(const std::string& relative) {
    return PathBytes(fs::current_path().root_path() / fs::path(relative).make_preferred());
}

TEST(RecentSelectionsFile, WritesItsOwnKeysAndKeepsEveryOtherByte) {
    const testing::ScratchDir dir;
    const std::string a = Entry("decks/a.txt");
    const std::string b = Entry("decks/b.txt");
    const std::string head =
        "\xEF\xBB\xBF; Mervick\r\n[DIRECTORIES]\r\nDeck Directory=/d/\r\n\r\n"
        "[recent selections]\r\n; pinned by hand\r\nPinned = yes \r\n";
    // Another section's key of the same name is none of the list's.
    const std::string tail = "\r\n[Zeta]\r\nq = \"r\"  \r\nSelection1=not ours";
    const fs::path ini = dir.Write("KESTRIN.INI", head + "Selection2=/old.txt\r\n" + tail);

    WriteRecentSelections(ini, {a, b});
    EXPECT_EQ(ReadFileBytes(ini), head + "Selection2=" + b + "\r\nSelection1=" + a + "\r\n" + tail);
    EXPECT_EQ(ReadRecentSelections(ini), (List{a, b}));

    WriteRecentSelections(ini, {b});
    EXPECT_EQ(ReadFileBytes(ini), head + "Selection1=" + b + "\r\n" + tail);

    WriteRecentSelections(ini, {});
    EXPECT_EQ(ReadFileBytes(ini), head + tail);
    EXPECT_EQ(ReadRecentSelections(ini), List{});
}

TEST(RecentSelectionsFile, ANewFileHoldsTheSectionAlone) {
    const testing::ScratchDir dir;
    const std::string a = Entry("a.txt");
    WriteRecentSelections(dir / "KESTRIN.INI", {a});
    EXPECT_EQ(ReadFileBytes(dir / "KESTRIN.INI"),
              "[RECENT SELECTIONS]\r\nSelection1=" + a + "\r\n");
}

TEST(RecentSelectionsFile, ReadsTheKeysInTheirOrderAndEachFileOnce) {
    const testing::ScratchDir dir;
    const std::string a = Entry("d/a.txt");
    const std::string c = Entry("d/c.txt");
    const fs::path ini =
        dir.Write("KESTRIN.INI", "[RECENT SELECTIONS]\nSelection3=" + c + "\nSelection1=" + a +
                                     "\nSelection2=\nselection4=" + Entry("d/./x/../a.txt") +
                                     "\nSelection9=" + Entry("d/nine.txt") + "\n");
    EXPECT_EQ(ReadRecentSelections(ini), (List{a, c}));
}

TEST(RecentSelectionsFile, KeepsAnyBytesOfAName) {
    const testing::ScratchDir dir;
    const List odd = {
        Entry("caf\xE9/d\xC3\xA9"
              "ck\xFF.txt"),      // Latin-1, UTF-8 and a byte of neither
        Entry("deck.txt "),       // a blank the reader would trim
        Entry("\"quoted\""),      // quotes the reader would take off
        Entry("a&b=c;d[e].txt"),  // the menu's and the file's own marks
        Entry("tab\there.txt"),
    };
    const fs::path ini = dir / "KESTRIN.INI";
    WriteRecentSelections(ini, odd);
    EXPECT_EQ(ReadRecentSelections(ini), odd);
}

TEST(RecentSelections, NewestFirstEachFileOnceEightAtMost) {
    const std::string a = Entry("d/a.txt");
    const std::string b = Entry("d/b.txt");
    List nine;
    for (int i = 1; i <= 9; ++i) {
        nine.push_back(Entry("d/" + std::to_string(i) + ".txt"));
    }
    struct Case {
        const char* name;
        List before;
        std::string loaded;
        List after;
    };
    const Case cases[] = {
        {"the first", {}, a, {a}},
        {"a new one goes first", {a}, b, {b, a}},
        {"a known one moves first", {a, b}, b, {b, a}},
        {"the same file named another way is one entry, under its new name",
         {a, b},
         Entry("d/x/.././b.txt"),
         {Entry("d/x/.././b.txt"), a}},
        {"the oldest goes past eight",
         List(nine.begin(), nine.begin() + 8),
         nine[8],
         {nine[8], nine[0], nine[1], nine[2], nine[3], nine[4], nine[5], nine[6]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithSelectionFirst(c.before, c.loaded), c.after);
    }
    EXPECT_EQ(WithoutSelection({a, b}, Entry("d/./a.txt")), List{b});
}

TEST(RecentSelections, ANameWithALineBreakIsNotKept) {
    for (const std::string& name : {Entry("a\nb.txt"), Entry("a\rb.txt"), std::string()}) {
        EXPECT_FALSE(StorableSelection(name)) << name;
    }
    EXPECT_TRUE(StorableSelection(Entry("a b.txt")));
}

TEST(RecentSelections, OnlyANameThatLeadsNowhereIsGone) {
    const testing::ScratchDir dir;
    const fs::path file = dir.Write("deck.txt", "1\tAlpha\r\n");
    EXPECT_FALSE(SelectionGone(file));
    EXPECT_FALSE(SelectionGone(dir.Path()));  // there, if no deck list: its load says why
    EXPECT_TRUE(SelectionGone(dir / "missing.txt"));
    EXPECT_TRUE(SelectionGone(dir / "deck.txt/below"));
    EXPECT_TRUE(SelectionGone(dir / "nofolder/deck.txt"));
}

}  // namespace
}  // namespace mervick
