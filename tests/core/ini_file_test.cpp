// The settings file: reading one key with a fallback, and writing one key
// while every other line stays byte for byte as it was.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <scratch_dir.h>
#include <string>
#include <utility>

#include <mervick/settings/ini_file.h>
#include <mervick/settings/player_settings.h>
#include <mervick/text/errors.h>

namespace mervick {
namespace {

// Binary mode keeps each CR and LF as stored, which the byte comparisons need on systems that
// translate line ends. The extra parentheses round the first iterator stop the line from being
// parsed as a function declaration. A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class IniFileTest : public ::testing::Test {
protected:
    // Only names the path. Whether a file exists there is up to the test, and some need it missing
    // or replaced by a folder.
    std::filesystem::path Ini() const { return m_dir.Path() / "KESTRIN.INI"; }
    testing::ScratchDir m_dir;
};

TEST_F(IniFileTest, ReadFallsBackWhenMissing) {
    struct Case {
        const char* name;
        std::string content;
    };
    // The garbage row gives its length, 9, because it holds a zero byte at which a plain literal
    // would end.
    const Case cases[] = {
        {"no file", ""},
        {"other section", "[OTHER]\r\nDeck Directory=/x/\r\n"},
        {"other key", "[DIRECTORIES]\r\nSave Directory=/x/\r\n"},
        {"garbage", std::string("\x01\xff[\x00=\n=\n[", 9)},
        {"key before any section", "Deck Directory=/x/\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty content stands for no file at all, so whatever an earlier case wrote has to go
        // first.
        std::filesystem::remove(Ini());
        if (!c.content.empty()) {
            m_dir.Write("KESTRIN.INI", c.content);
        }
        EXPECT_EQ(ReadIniString(Ini(), "DIRECTORIES", "Deck Directory", "none"), "none");
    }
}

// Blanks around the section, the key and the value do not count, nor does one pair of quotes round
// the value. The last text shows that a same-named key in another section is passed over and that
// the final line needs no line end.
TEST_F(IniFileTest, ReadMatchesNamesWithoutCase) {
    for (const char* content : {
             "[DIRECTORIES]\r\nDeck Directory=/d/\r\n",
             "[directories]\ndeck directory=/d/\n",
             "  [ Directories ]\n Deck Directory = /d/ \n",
             "[DIRECTORIES]\nDeck Directory=\"/d/\"\n",
             "[A]\nDeck Directory=/wrong/\n[DIRECTORIES]\nDeck Directory=/d/",
         }) {
        SCOPED_TRACE(content);
        m_dir.Write("KESTRIN.INI", content);
        EXPECT_EQ(ReadIniString(Ini(), "DIRECTORIES", "Deck Directory", ""), "/d/");
    }
}

// The replaced line takes the caller's spelling of the key, while the section line keeps its own.
// Added lines follow the file's line ends, CRLF in a new file. A new key goes before the blank
// line that closes its section, and an unfinished last line is ended before a section is added.
TEST_F(IniFileTest, WriteChangesOnlyItsLine) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"new file", "", "[DIRECTORIES]\r\nDeck Directory=/new/\r\n"},
        {"replaced, other lines kept, LF kept",
         "; comment  \n[Other]\nx = 1\n[directories]\nA=b\nDECK DIRECTORY=/old/\n"
         "last=1\n[Z]\nq=\"r\"\n",
         "; comment  \n[Other]\nx = 1\n[directories]\nA=b\nDeck Directory=/new/\n"
         "last=1\n[Z]\nq=\"r\"\n"},
        {"key added at the end of its section", "[DIRECTORIES]\r\nA=1\r\n\r\n[Z]\r\nq=2\r\n",
         "[DIRECTORIES]\r\nA=1\r\nDeck Directory=/new/\r\n\r\n[Z]\r\nq=2\r\n"},
        {"section added after a last line without end", "[Z]\nq=2",
         "[Z]\nq=2\n[DIRECTORIES]\nDeck Directory=/new/\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Ini());
        if (!c.before.empty()) {
            m_dir.Write("KESTRIN.INI", c.before);
        }
        WriteIniString(Ini(), "DIRECTORIES", "Deck Directory", "/new/");
        EXPECT_EQ(ReadBytes(Ini()), c.after);
        EXPECT_EQ(ReadIniString(Ini(), "DIRECTORIES", "Deck Directory", ""), "/new/");
        // No temporary file is left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST_F(IniFileTest, AByteOrderMarkIsReadAsNothingAndKept) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string before;
        std::string read;  // before the write
        std::string after;
    };
    // In the last case the mark is part of the line, so that line opens no section and its key
    // still belongs to [A]. The read therefore finds nothing, and the write appends a section of
    // its own.
    const Case cases[] = {
        {"the section first", bom + "[DIRECTORIES]\r\nDeck Directory=/old/\r\n", "/old/",
         bom + "[DIRECTORIES]\r\nDeck Directory=/new/\r\n"},
        {"the section after another", bom + "[Other]\nx=1\n[directories]\nDeck Directory=/old/\n",
         "/old/", bom + "[Other]\nx=1\n[directories]\nDeck Directory=/new/\n"},
        {"the mark alone", bom, "", bom + "[DIRECTORIES]\r\nDeck Directory=/new/\r\n"},
        // Only a mark before the first section is one.
        {"a mark inside the file is text", "[A]\n" + bom + "[DIRECTORIES]\nDeck Directory=/x/\n",
         "",
         "[A]\n" + bom +
             "[DIRECTORIES]\nDeck Directory=/x/\n[DIRECTORIES]\nDeck Directory=/new/\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dir.Write("KESTRIN.INI", c.before);
        EXPECT_EQ(ReadIniString(Ini(), "DIRECTORIES", "Deck Directory", ""), c.read);
        WriteIniString(Ini(), "DIRECTORIES", "Deck Directory", "/new/");
        EXPECT_EQ(ReadBytes(Ini()), c.after);
        EXPECT_EQ(ReadIniString(Ini(), "DIRECTORIES", "Deck Directory", ""), "/new/");
    }
}

TEST(DeckDirectoryValue, IsStoredNormalWithItsTrailingSeparator) {
    namespace fs = std::filesystem;
    // The root of the current directory makes the cases absolute on every system, with a drive
    // letter where there is one.
    const fs::path root = fs::current_path().root_path();
    const auto stored = [&](const char* relative) {
        return (root / fs::path(relative).make_preferred()).string();
    };
    // Dot segments are resolved and one separator ends the result: "a/decks/.." becomes "a/".
    // Going up from the root stays at the root, hence the empty text for "..".
    const std::pair<const char*, const char*> cases[] = {
        {"decks", "decks/"},
        {"decks/", "decks/"},
        {"a/win1/../decks", "a/decks/"},
        {"a/win1/../decks/", "a/decks/"},
        {"a/./decks/.", "a/decks/"},
        {"a//decks", "a/decks/"},
        {"a/decks/..", "a/"},
        {"..", ""},
    };
    for (const auto& [given, normal] : cases) {
        SCOPED_TRACE(given);
        EXPECT_EQ(DeckDirectoryValue(root / fs::path(given)), stored(normal));
    }
}

// The literal below is split after \xe9 because the next letter, c, is a hex digit and would be
// taken into the escape.
TEST_F(IniFileTest, AFolderNamedInAnyEncodingIsKeptAsBytes) {
    // A folder name in Latin-1 is not UTF-8; it must come back byte for byte.
    const std::string folder =
        "/home/ann/D\xe9"
        "cks\xff/";
    // The UTF-8 name in the other section must survive next to the Latin-1 value, so the file ends
    // up holding both encodings.
    m_dir.Write("KESTRIN.INI", "[Other]\r\nName=Zo\xc3\xab\r\n");
    WriteIniString(Ini(), "DIRECTORIES", "Deck Directory", folder);
    EXPECT_EQ(ReadIniString(Ini(), "DIRECTORIES", "Deck Directory", ""), folder);
    EXPECT_EQ(ReadBytes(Ini()),
              "[Other]\r\nName=Zo\xc3\xab\r\n[DIRECTORIES]\r\nDeck Directory=" + folder + "\r\n");
}

// Written as it is, such a value would continue on a new line and be read back as a section or key
// of its own. CRLF, LF and CR alone are each refused.
TEST_F(IniFileTest, LineBreakInValueIsRefused) {
    const std::string before = "[DIRECTORIES]\r\nDeck Directory=/old/\r\n";
    m_dir.Write("KESTRIN.INI", before);
    for (const char* value : {"/a\r\n[Evil]\r\nx=1/", "/a\n/", "/a\r/"}) {
        EXPECT_THROW(WriteIniString(Ini(), "DIRECTORIES", "Deck Directory", value), IoError);
    }
    // One check after all three attempts is enough, since a change made by any of them would still
    // show.
    EXPECT_EQ(ReadBytes(Ini()), before);
}

TEST_F(IniFileTest, UnwritableFileKeepsOldContent) {
    // A directory standing where the file should be: nothing can be read
    // or replaced, whatever the user's rights.
    std::filesystem::create_directory(Ini());
    EXPECT_THROW(WriteIniString(Ini(), "DIRECTORIES", "Deck Directory", "/x/"), IoError);
    EXPECT_TRUE(std::filesystem::is_directory(Ini()));
    // Reading is more lenient than writing: where the write throws, the read gives the fallback.
    EXPECT_EQ(ReadIniString(Ini(), "DIRECTORIES", "Deck Directory", "fallback"), "fallback");
}

}  // namespace
}  // namespace mervick
