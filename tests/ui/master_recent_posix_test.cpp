// File > Recent Selections where POSIX permissions and names matter: run as
// nobody, an entry nobody may not read fails as Load Selection fails and
// stays listed; a name's bytes that are no UTF-8 show as messages show them.

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QTest>

#include <mervick/settings/recent_selections.h>

#include "as_nobody.h"
#include "main_window_fixture.h"
#include "recent_menu_lookup.h"

using mervick::testing::NobodyId;
using mervick::testing::WriteBytes;
using namespace mervick::ui::test;  // the shared helpers of these tests
namespace fs = std::filesystem;

// Drives the recent-selections menu through a real main window and checks its captions, messages
// and the list stored in KESTRIN.INI. Folders and deck files are made afresh before each test, but
// the window is left to the test, which first sets owners, modes or file names. One test does its
// window work inside AsNobody and reports back by string; the other runs it directly.
class MasterRecentPosixTest final : public QObject, protected MainWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { UseDesignFontAndLocale(); }

    void init() {
        MakeFolders(MainWindowCards());
        WriteMainWindowDeckLists();
    }

    void cleanup() { m_form.reset(); }

    void anEntryNobodyMayNotReadFailsAsLoadSelectionAndStays() {
        const fs::path secret = m_decks / "secret.txt";
        WriteBytes(secret, "1\tAlpha Agent\r\n");
        // Mode 0600 leaves reading to the file's owner, so the load under nobody's id is refused.
        QCOMPARE(::chmod(secret.c_str(), 0600), 0);
        // The program folder, where a portable program keeps its settings,
        // is nobody's, as a player's own is.
        for (const fs::path& own : {m_program, m_program / "CardStat.Dat"}) {
            // A group of -1 leaves the group as it is; only the owner changes.
            QCOMPARE(::lchown(own.c_str(), NobodyId(), static_cast<gid_t>(-1)), 0);
        }
        QCOMPARE(::chmod(m_program.c_str(), 0700), 0);
        const fs::path full = m_decks / "full.txt";
        // The lambda returns a reason instead of using QCOMPARE, whose bare return on failure does
        // not fit a function returning a string. Empty means success.
        const std::string outcome = mervick::testing::AsNobody([&]() -> std::string {
            OpenWindow();
            mervick::WriteRecentSelections(m_program / "KESTRIN.INI",
                                           {secret.string(), full.string()});
            if (RecentCaptions(*m_form) !=
                QStringList{RecentCaption(1, secret), RecentCaption(2, full)}) {
                return "the list as nobody: " + RecentCaptions(*m_form).join('|').toStdString();
            }
            // The menu's failure becomes messages[0] and Load's messages[1], so the two can be
            // compared field by field.
            ChooseRecent(*m_form, 1);
            Load("secret.txt");
            if (m_desktop.messages.size() != 2 ||
                m_desktop.messages[0].text != m_desktop.messages[1].text ||
                m_desktop.messages[0].detail != m_desktop.messages[1].detail ||
                !m_desktop.messages[0].detail.contains(QStringLiteral("Permission denied"))) {
                return "not Load Selection's failure";
            }
            const std::vector<std::string> kept =
                mervick::ReadRecentSelections(m_program / "KESTRIN.INI");
            // Comparing whole vectors also catches a changed order or a duplicate.
            return kept == std::vector<std::string>{secret.string(), full.string()}
                       ? ""
                       : "an unreadable entry left the list";
        });
        QVERIFY2(outcome.empty(), outcome.c_str());
    }

    void aNameThatIsNoUtf8ShowsAsMessagesShowIt() {
        // 0xE9 opens a three-byte UTF-8 sequence, but '&' cannot continue it, so the name is
        // invalid UTF-8.
        const fs::path latin1 = m_decks / "caf\xE9&co.txt";
        WriteBytes(latin1, "1\tAlpha Agent\r\n");
        OpenWindow();
        m_form->OpenSelectionFile(latin1);
        // value(0) yields an empty string for an empty menu, so the next check fails instead of
        // indexing out of range.
        const QString caption = RecentCaptions(*m_form).value(0);
        QVERIFY2(caption.startsWith(QStringLiteral("&1 /")), qPrintable(caption));
        // The byte appears as the four characters \xE9, and '&' is doubled because a single one
        // would mark a shortcut key.
        QVERIFY2(caption.endsWith(QStringLiteral("/decks/caf\\xE9&&co.txt")), qPrintable(caption));
        // Reopening works only if the entry leads back to the raw bytes, not the escaped caption.
        ChooseRecent(*m_form, 1);
        QVERIFY(m_desktop.messages.empty());
        QCOMPARE(mervick::ReadRecentSelections(m_program / "KESTRIN.INI"),
                 std::vector<std::string>{latin1.string()});
    }
};

QTEST_MAIN(MasterRecentPosixTest)
#include "master_recent_posix_test.moc"
