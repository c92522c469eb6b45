// The settings file: reading one key with a fallback, and writing one key
// while every other line stays byte for byte as it was.

#include "ini_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QTemporaryDir>
#include <QTest>

#include <mervick/errors.h>

using mervick::ui::ReadIniString;
using mervick::ui::WriteIniString;

namespace {

// Binary mode keeps each \r\n as it is on every platform, which the byte for byte comparisons
// need. A file that can't be opened gives an empty string, not an error.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before the
// caller reads the file. Old content is truncated.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

class IniFileTest final : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run, since QtTest calls every slot on the same object; init()
    // clears it between tests.
    QTemporaryDir m_dir;
    std::filesystem::path Ini() const {
        return std::filesystem::path(m_dir.path().toStdString()) / "KESTRIN.INI";
    }

private slots:
    // QtTest runs this before each test function and each data row. remove_all accepts a missing
    // path and also removes the directory that unwritableFileKeepsOldContent puts there.
    void init() { std::filesystem::remove_all(Ini()); }

    void readFallsBackWhenMissing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("other section") << QByteArray("[OTHER]\r\nDeck Directory=/x/\r\n");
        QTest::newRow("other key") << QByteArray("[DIRECTORIES]\r\nSave Directory=/x/\r\n");
        // The length is passed because the fourth byte is zero; without it the array would end
        // after three bytes.
        QTest::newRow("garbage") << QByteArray("\x01\xff[\x00=\n=\n[", 9);
        QTest::newRow("key before any section") << QByteArray("Deck Directory=/x/\n");
    }
    void readFallsBackWhenMissing() {
        QFETCH(QByteArray, content);
        // An empty row stands for a missing file, so nothing is written and the path stays absent.
        if (!content.isEmpty()) {
            WriteBytes(Ini(), content.toStdString());
        }
        QCOMPARE(ReadIniString(Ini(), "DIRECTORIES", "Deck Directory", "none"),
                 std::string("none"));
    }

    void readMatchesNamesWithoutCase_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("exact") << QByteArray("[DIRECTORIES]\r\nDeck Directory=/d/\r\n");
        QTest::newRow("other case") << QByteArray("[directories]\ndeck directory=/d/\n");
        // Blanks are dropped inside the brackets, around the key and around the value, so " /d/ "
        // reads as "/d/".
        QTest::newRow("blanks around") << QByteArray("  [ Directories ]\n Deck Directory = /d/ \n");
        QTest::newRow("quoted") << QByteArray("[DIRECTORIES]\nDeck Directory=\"/d/\"\n");
        // The same key under [A] must not match, and the last line counts although it has no line
        // end.
        QTest::newRow("after another section")
            << QByteArray("[A]\nDeck Directory=/wrong/\n[DIRECTORIES]\nDeck Directory=/d/");
    }
    void readMatchesNamesWithoutCase() {
        QFETCH(QByteArray, content);
        WriteBytes(Ini(), content.toStdString());
        QCOMPARE(ReadIniString(Ini(), "DIRECTORIES", "Deck Directory", ""), std::string("/d/"));
    }

    void writeChangesOnlyItsLine_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // With no existing line ends to follow, the new file gets \r\n.
        QTest::newRow("new file") << QByteArray()
                                  << QByteArray("[DIRECTORIES]\r\nDeck Directory=/new/\r\n");
        // The replaced line takes the caller's spelling of the key, while the section header keeps
        // its lower case.
        QTest::newRow("replaced, other lines kept, LF kept")
            << QByteArray(
                   "; comment  \n[Other]\nx = 1\n[directories]\nA=b\nDECK DIRECTORY=/old/\n"
                   "last=1\n[Z]\nq=\"r\"\n")
            << QByteArray(
                   "; comment  \n[Other]\nx = 1\n[directories]\nA=b\nDeck Directory=/new/\n"
                   "last=1\n[Z]\nq=\"r\"\n");
        // The new line goes after A=1, before the blank line that separates the sections, and
        // follows the file's \r\n.
        QTest::newRow("key added at the end of its section")
            << QByteArray("[DIRECTORIES]\r\nA=1\r\n\r\n[Z]\r\nq=2\r\n")
            << QByteArray("[DIRECTORIES]\r\nA=1\r\nDeck Directory=/new/\r\n\r\n[Z]\r\nq=2\r\n");
        // q=2 first gets the \n it lacked; otherwise the new header would join that line.
        QTest::newRow("section added after a last line without end")
            << QByteArray("[Z]\nq=2")
            << QByteArray("[Z]\nq=2\n[DIRECTORIES]\nDeck Directory=/new/\n");
    }
    void writeChangesOnlyItsLine() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (!before.isEmpty()) {
            WriteBytes(Ini(), before.toStdString());
        }
        WriteIniString(Ini(), "DIRECTORIES", "Deck Directory", "/new/");
        QCOMPARE(QByteArray::fromStdString(ReadBytes(Ini())), after);
        QCOMPARE(ReadIniString(Ini(), "DIRECTORIES", "Deck Directory", ""), std::string("/new/"));
        // No temporary file is left beside it.
        int files = 0;
        // The count can be exactly 1 because the tests put nothing but the INI path in this
        // folder.
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(Ini().parent_path())) {
            ++files;
        }
        QCOMPARE(files, 1);
    }

    void lineBreakInValueIsRefused() {
        const std::string before = "[DIRECTORIES]\r\nDeck Directory=/old/\r\n";
        WriteBytes(Ini(), before);
        // \r\n, \n and a lone \r are each refused; the first value would otherwise add a section
        // of its own.
        for (const char* value : {"/a\r\n[Evil]\r\nx=1/", "/a\n/", "/a\r/"}) {
            QVERIFY_THROWS_EXCEPTION(mervick::IoError,
                                     WriteIniString(Ini(), "DIRECTORIES", "Deck Directory", value));
        }
        QCOMPARE(ReadBytes(Ini()), before);
    }

    void unwritableFileKeepsOldContent() {
        // A directory standing where the file should be: nothing can be read
        // or replaced, whatever the user's rights.
        std::filesystem::create_directory(Ini());
        QVERIFY_THROWS_EXCEPTION(mervick::IoError,
                                 WriteIniString(Ini(), "DIRECTORIES", "Deck Directory", "/x/"));
        QVERIFY(std::filesystem::is_directory(Ini()));
        // Reading the same path doesn't throw: a directory there gives the fallback, as a missing
        // file does.
        QCOMPARE(ReadIniString(Ini(), "DIRECTORIES", "Deck Directory", "fallback"),
                 std::string("fallback"));
    }
};

QTEST_MAIN(IniFileTest)
#include "ini_file_test.moc"
