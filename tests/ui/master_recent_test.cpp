// The main window's File > Recent Selections: the list after loads, loading
// an entry as Load Selection loads a chosen file, an entry whose file is
// gone, Clear List, and the list in a later window over the same settings.

#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QStringList>
#include <QTest>

#include <mervick/files/system_error.h>
#include <mervick/settings/recent_selections.h>
#include <mervick/text/messages.h>

#include "display_text.h"
#include "main_window_fixture.h"
#include "recent_menu_lookup.h"

using mervick::testing::ReadFileBytes;
using mervick::testing::WriteBytes;
using namespace mervick::ui::test;  // the shared helpers of these tests
namespace fs = std::filesystem;

// Drives the main window's recent list against a fake desktop and compares three views of it: the
// menu captions, the paths kept in KESTRIN.INI and the rows of the card list. Qt Test runs init
// and cleanup around each test, so every test starts with newly written deck lists and its own
// window. Entries are numbered from 1, the newest first, so each load or choice can renumber the
// others.
class MasterRecentTest final : public QObject, protected MainWindowFixture {
    Q_OBJECT

private:
    QString Caption(int number, const char* name) const {
        return RecentCaption(number, m_decks / name);
    }
    QStringList Captions(mervick::ui::TMasterForm& form) const { return RecentCaptions(form); }
    void Choose(int number) { ChooseRecent(*m_form, number); }
    // Reads the settings file rather than the window, so it shows what was really written.
    std::vector<std::string> Kept() const {
        return mervick::ReadRecentSelections(m_program / "KESTRIN.INI");
    }
    QStringList CardRows() const { return Items(Child<QListView>(*m_form, "CardList")); }

private slots:
    void initTestCase() { UseDesignFontAndLocale(); }

    void init() {
        MakeFolders(MainWindowCards());
        WriteMainWindowDeckLists();
        // Qt takes a single ampersand in an action's text as a mnemonic marker, so this name
        // checks that the caption escapes it.
        WriteBytes(m_decks / "r&d.txt", mervick::testing::DeckListBytes({{1, "Edge Kit"}}));
        OpenWindow();
    }

    void cleanup() { m_form.reset(); }

    void listsTheLoadsNewestFirstEachOnce() {
        QVERIFY(!RecentMenu(*m_form).menuAction()->isEnabled());
        QVERIFY(Captions(*m_form).isEmpty());
        // Four loads give three entries: the second load of full.txt moves it from place 3 to
        // place 1 instead of adding it again.
        for (const char* deck : {"full.txt", "r&d.txt", "nobases.txt", "full.txt"}) {
            Load(deck);
        }
        Load("bad.txt");  // a failed load is no selection loaded
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QVERIFY(RecentMenu(*m_form).menuAction()->isEnabled());
        QCOMPARE(Captions(*m_form), (QStringList{Caption(1, "full.txt"), Caption(2, "nobases.txt"),
                                                 Caption(3, "r&d.txt")}));
        QVERIFY(Caption(3, "r&d.txt").endsWith(QStringLiteral("r&&d.txt")));
        // The file keeps the plain path with one ampersand; the doubling belongs to the caption
        // alone.
        QCOMPARE(Kept(), (std::vector<std::string>{(m_decks / "full.txt").string(),
                                                   (m_decks / "nobases.txt").string(),
                                                   (m_decks / "r&d.txt").string()}));
    }

    void choosingAnEntryLoadsItAsLoadSelectionDoes() {
        Load("full.txt");
        const QStringList fullRows = CardRows();
        Load("nobases.txt");
        // Without this difference the comparison after Choose would pass even if choosing did
        // nothing.
        QVERIFY(CardRows() != fullRows);
        // nobases.txt was loaded last and is entry 1, so full.txt is entry 2.
        Choose(2);
        QCOMPARE(CardRows(), fullRows);
        // The two requests are those of the two Load calls; the choice added none.
        QCOMPARE(m_desktop.openRequests.size(), std::size_t{2});  // no dialog
        QVERIFY(m_desktop.messages.empty());
        QCOMPARE(Captions(*m_form).front(), Caption(1, "full.txt"));

        // A list that no longer reads fails as it fails Load Selection,
        // and stays on the list.
        WriteBytes(m_decks / "full.txt", "xx\tAlpha Agent\r\n");
        // The earlier choice moved full.txt to the front, so it is entry 1 now. This failure gives
        // messages[0], and the Load after it gives messages[1].
        Choose(1);
        Load("full.txt");
        QCOMPARE(m_desktop.messages.size(), std::size_t{2});
        QCOMPARE(m_desktop.messages[0].text, m_desktop.messages[1].text);
        QCOMPARE(m_desktop.messages[0].detail, m_desktop.messages[1].detail);
        QVERIFY(!m_desktop.messages[0].detail.isEmpty());
        QCOMPARE(Captions(*m_form).size(), 2);
    }

    void anEntryWhoseFileIsGoneIsSaidAndTakenOff() {
        Load("full.txt");
        Load("nobases.txt");
        const QStringList rows = CardRows();
        fs::remove(m_decks / "nobases.txt");
        Choose(1);
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QCOMPARE(m_desktop.messages[0].text,
                 mervick::ui::MessageToDisplay(mervick::RecentSelectionGoneMessage(
                     mervick::PathForMessage(m_decks / "nobases.txt"))));
        QCOMPARE(CardRows(), rows);  // the loaded selection stays
        // With entry 1 gone, full.txt moves up from 2 to 1.
        QCOMPARE(Captions(*m_form), QStringList{Caption(1, "full.txt")});
        QCOMPARE(Kept(), std::vector<std::string>{(m_decks / "full.txt").string()});

        Child<QAction>(RecentMenu(*m_form), "ClearRecentSelections1").trigger();
        QVERIFY(!RecentMenu(*m_form).menuAction()->isEnabled());
        QVERIFY(Kept().empty());
        // Clearing must remove only the recent entries; the folder remembered by the loads stays
        // in the same file.
        QVERIFY(
            mervick::testing::ReadFileBytes(m_program / "KESTRIN.INI").find("Deck Directory=") !=
            std::string::npos);
    }

    void theListOutlivesTheWindowAndIsSharedWithAnother() {
        Load("full.txt");
        Load("nobases.txt");
        // The first window is destroyed before the next is created, so the list cannot come from a
        // live window.
        m_form.reset();
        CreateForm();
        const QStringList expected{Caption(1, "nobases.txt"), Caption(2, "full.txt")};
        QCOMPARE(Captions(*m_form), expected);

        // A second window over the same settings folder loads a third.
        mervick::DeckState otherState;
        // This window has its own deck state but shares the desktop and the program folder with
        // m_form, which stays open.
        mervick::ui::TMasterForm other(m_global, otherState, m_desktop, m_program.string() + "/");
        QCOMPARE(Captions(other), expected);
        m_desktop.openAnswers.push_back(DeckPath("r&d.txt"));
        other.OpenButtonClick();
        // m_form has loaded nothing since, so a list read only at its construction would fail
        // here.
        QCOMPARE(Captions(*m_form).front(), Caption(1, "r&d.txt"));
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// below.
QTEST_MAIN(MasterRecentTest)
#include "master_recent_test.moc"
