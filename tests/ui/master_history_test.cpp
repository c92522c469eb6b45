// The main window's builds of one run: the result list's lines kept while
// the rest is drawn again (Keep Selected, Rebuild the Rest), and Back and
// Forward through the builds, with Save Deck and Copy Build Command acting
// on the build shown.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>
#include <QListView>
#include <QRegularExpression>
#include <QTest>

#include <mervick/commands/build_history.h>
#include <mervick/text/messages.h>

#include "Master.h"
#include "display_text.h"
#include "main_window_fixture.h"
#include "run_program.h"

using mervick::testing::ReadFileBytes;
using namespace mervick::ui::test;  // the shared helpers of these tests
namespace fs = std::filesystem;

namespace {

/// Thirty assets of one copy each, a base and a headquarters: a reroll that
/// ignored the kept lines would rarely draw them all again.
std::vector<mervick::tools::CardFields> HistoryCards() {
    std::vector<mervick::testing::FixtureCard> cards{{"Home Base", 'B'}, {"North Tower", 'H'}};
    for (int i = 1; i <= 30; ++i) {
        cards.push_back({QStringLiteral("Asset %1").arg(i, 2, 10, QLatin1Char('0')).toStdString()});
    }
    return mervick::testing::FixtureCards(cards);
}

/// The copies of each card on a list's lines ("    3Alpha Agent").
std::map<QString, int> Copies(const QStringList& lines) {
    std::map<QString, int> copies;
    for (const QString& line : lines) {
        copies[line.mid(5)] += line.left(5).trimmed().toInt();
    }
    return copies;
}

}  // namespace

class MasterHistoryTest final : public QObject, protected MainWindowFixture {
    Q_OBJECT

private:
    QListView& ResultList() const { return Child<QListView>(*m_form, "ResultList"); }
    QStringList Results() const { return Items(ResultList()); }
    /// Build Deck, with its result list's lines.
    QStringList Build() {
        m_form->BuildButtonClick();
        return Results();
    }
    /// The seed Copy Build Command's caption names; empty when none.
    QString CaptionSeed() const {
        return QRegularExpression(QStringLiteral("\\(seed (\\d+)\\)$"))
            .match(Action("CopyBuildCommand1").text())
            .captured(1);
    }
    /// Selects `rows` of the result list as the player does, the first by a
    /// click and the others by Ctrl+click.
    void Pick(const std::vector<int>& rows) {
        QListView& list = ResultList();
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        for (const int row : rows) {
            const QRect place = list.visualRect(list.model()->index(row, 0));
            QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, place.center());
            modifiers = Qt::ControlModifier;
        }
    }
    /// The lines `rows` of `lines`.
    static QStringList Lines(const QStringList& lines, const std::vector<int>& rows) {
        QStringList picked;
        for (const int row : rows) {
            picked << lines[row];
        }
        return picked;
    }
    /// The built deck Save Deck writes now, as the list shows lines.
    QStringList Saved(const char* name) {
        const fs::path file = m_decks / name;
        m_desktop.saveAnswers.push_back(QString::fromStdString(file.string()));
        m_form->SaveButtonClick();
        QStringList lines;
        const QString text = QString::fromLatin1(ReadFileBytes(file));
        for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            lines << line.left(tab).leftJustified(5, QLatin1Char(' ')) + line.mid(tab + 1);
        }
        return lines;
    }

private slots:
    void initTestCase() { UseDesignFontAndLocale(); }

    void init() {
        MakeFolders(HistoryCards());
        std::vector<mervick::testing::DeckListEntry> assets;
        for (int i = 1; i <= 30; ++i) {
            assets.push_back(
                {1, QStringLiteral("Asset %1").arg(i, 2, 10, QLatin1Char('0')).toStdString()});
        }
        mervick::testing::WriteBytes(m_decks / "nobase.txt",
                                     mervick::testing::DeckListBytes(assets));
        assets.push_back({1, "Home Base"});
        mervick::testing::WriteBytes(m_decks / "all.txt", mervick::testing::DeckListBytes(assets));
        OpenWindow();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        Load("all.txt");
        LimitEdit("AssetLimit")->setValue(4);
    }

    void cleanup() {
        m_form.reset();
        QCOMPARE(m_desktop.busyDepth, 0);
    }

    // The kept lines stay, every one of them, and the rest is drawn again
    // under the same limits with another seed; the deck before is a Back
    // away.
    void keepSelectedRebuildsTheRest() {
        QCOMPARE(ResultList().selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(ResultList().contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(ResultList().actions().contains(&Action("KeepSelected1")));
        QVERIFY(!Action("KeepSelected1").isEnabled());  // no deck yet

        const QStringList first = Build();
        const QString firstSeed = CaptionSeed();
        QVERIFY(first.size() >= 3);
        QVERIFY(!Action("KeepSelected1").isEnabled());  // nothing selected
        std::vector<int> rows;                          // two asset lines
        for (int row = 0; row < first.size() && rows.size() < 2; ++row) {
            if (first[row].contains(QStringLiteral("Asset"))) {
                rows.push_back(row);
            }
        }
        QCOMPARE(rows.size(), std::size_t{2});
        Pick(rows);
        QCOMPARE(ResultList().selectionModel()->selectedRows().size(), 2);
        QVERIFY(Action("KeepSelected1").isEnabled());

        m_form->KeepSelectedClick();
        QVERIFY(m_desktop.messages.empty());
        const QStringList rebuilt = Results();
        const std::map<QString, int> now = Copies(rebuilt);
        for (const auto& [name, count] : Copies(Lines(first, rows))) {
            QVERIFY2(now.contains(name) && now.at(name) >= count, qPrintable(name));
        }
        int before = 0;
        int after = 0;
        for (const auto& [name, count] : Copies(first)) {
            before += count;
        }
        for (const auto& [name, count] : now) {
            after += count;
        }
        QCOMPARE(after, before);
        QVERIFY(!CaptionSeed().isEmpty());
        QVERIFY(CaptionSeed() != firstSeed);

        QVERIFY(Action("Back1").isEnabled());
        m_form->BackClick();
        QCOMPARE(Results(), first);
        QCOMPARE(CaptionSeed(), firstSeed);
    }

    // Keep Selected wants a deck of the loaded selection with lines
    // selected; a build of an earlier load is shown and saved but keeps
    // nothing.
    void keepSelectedWantsASelectedBuildOfTheLoadedSelection() {
        m_form->KeepSelectedClick();
        QVERIFY(Results().isEmpty());

        const QStringList first = Build();
        m_form->KeepSelectedClick();  // nothing selected
        QCOMPARE(Results(), first);
        QVERIFY(!Action("Back1").isEnabled());

        Load("all.txt");
        QCOMPARE(Results(), first);  // a load leaves the list as it was
        Pick({0});
        QVERIFY(!Action("KeepSelected1").isEnabled());
        m_form->KeepSelectedClick();
        QCOMPARE(Results(), first);
        QVERIFY(!Action("Back1").isEnabled());
        QVERIFY(m_desktop.messages.empty());

        // A build of the new load keeps again; Back to the older build does not.
        Build();
        Pick({0});
        QVERIFY(Action("KeepSelected1").isEnabled());
        m_form->BackClick();
        QCOMPARE(Results(), first);
        Pick({0});
        QVERIFY(!Action("KeepSelected1").isEnabled());
    }

    // Back and Forward show each build as it was, instantly; Save Deck
    // writes the shown build and Copy Build Command names it; a new build
    // after Back drops the builds ahead, and a failed one adds nothing.
    void backAndForwardShowTheBuildsOfThisRun() {
        QVERIFY(!Action("Back1").isEnabled());
        QVERIFY(!Action("Forward1").isEnabled());
        QCOMPARE(Action("Back1").shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));
        QCOMPARE(Action("Forward1").shortcut(), QKeySequence(Qt::ALT | Qt::Key_Right));
        std::vector<QStringList> builds;
        std::vector<QString> seeds;
        for (int i = 0; i < 3; ++i) {
            builds.push_back(Build());
            seeds.push_back(CaptionSeed());
            QTest::qWait(2);  // another millisecond, another seed
        }
        QVERIFY(seeds[0] != seeds[1] && seeds[1] != seeds[2]);

        QTest::keyClick(m_form.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(Results(), builds[1]);
        QCOMPARE(Saved("shown.txt"), builds[1]);
        m_form->CopyBuildCommandClick();
        // The seed ends the argument, however the shell quotes it.
        QVERIFY2(m_desktop.clipboard.contains(QRegularExpression(QStringLiteral("--seed=") +
                                                                 seeds[1] + QStringLiteral("\\b"))),
                 qPrintable(m_desktop.clipboard));
        QVERIFY(Action("Forward1").isEnabled());
        m_form->BackClick();
        QCOMPARE(Results(), builds[0]);
        QCOMPARE(CaptionSeed(), seeds[0]);
        QVERIFY(!Action("Back1").isEnabled());
        QTest::keyClick(m_form.get(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(Results(), builds[1]);

        const QStringList fourth = Build();
        QVERIFY(!Action("Forward1").isEnabled());
        m_form->BackClick();
        QCOMPARE(Results(), builds[1]);  // the third is gone
        m_form->ForwardClick();
        QCOMPARE(Results(), fourth);

        // No bases in the next load, and the base limit kept from this one:
        // the build fails, its empty list is no step of the history, and
        // Back shows the deck shown before it.
        LimitEdit("BaseLimit")->setValue(1);
        Load("nobase.txt");
        m_form->BuildButtonClick();
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QVERIFY(Results().isEmpty());
        QVERIFY(!Enabled("SaveButton"));
        QVERIFY(!Action("Forward1").isEnabled());
        QVERIFY(Action("Back1").isEnabled());
        m_form->BackClick();
        QCOMPARE(Results(), fourth);
        QVERIFY(Enabled("SaveButton"));
        QCOMPARE(Saved("fourth.txt"), fourth);
        m_form->BackClick();
        QCOMPARE(Results(), builds[1]);
    }

    // A keep the draw refuses is told with its reason and changes nothing:
    // the deck, its selected lines and the history stay. The window's own
    // builds always fit their selection, so the test takes the kept card
    // out of the selection the window views.
    void aRefusedKeepIsToldAndChangesNothing() {
        const QStringList first = Build();
        const QString seed = CaptionSeed();
        int row = 0;
        while (!first[row].contains(QStringLiteral("Asset"))) {
            ++row;
        }
        Pick({row});
        const std::string kept = mervick::ui::FromDisplay(first[row].mid(5));
        mervick::CardEntries& assets = m_state.selection.lists[0];
        for (std::size_t i = 0; i < assets.size(); ++i) {
            if (assets[i].name == kept) {
                assets.SetCount(i, 0);
            }
        }
        m_form->KeepSelectedClick();
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QCOMPARE(m_desktop.messages[0].text, mervick::ui::ToDisplay(mervick::kBuildProblemMessage));
        const QString detail = m_desktop.messages[0].detail;
        QVERIFY2(detail.contains(QString::fromStdString(kept)) &&
                     detail.contains(QStringLiteral("the selection holds 0")),
                 qPrintable(detail));
        QCOMPARE(Results(), first);
        QCOMPARE(ResultList().selectionModel()->selectedRows().size(), 1);
        QCOMPARE(CaptionSeed(), seed);
        QVERIFY(!Action("Back1").isEnabled());
        QVERIFY(Enabled("SaveButton"));
    }

    // At most the last fifty builds are kept.
    void keepsTheLastFiftyBuilds() {
        std::vector<QStringList> builds;
        for (int i = 0; i < 52; ++i) {
            builds.push_back(Build());
        }
        int steps = 0;
        while (Action("Back1").isEnabled()) {
            m_form->BackClick();
            ++steps;
        }
        QCOMPARE(steps, 49);
        QCOMPARE(Results(), builds[2]);
    }

    // The copied line of a rerolled build, pasted into a shell, gives the
    // window's deck again: the kept copies travel with it.
    void copiedLineOfARerollRepeatsIt() {
        PlaceCliBesideTheWindow(MERVICK_CLI);
        Build();
        Pick({0, 2});  // the headquarters line and an asset's
        m_form->KeepSelectedClick();
        QVERIFY(m_desktop.messages.empty());
        const QStringList shown = Saved("window.txt");
        QCOMPARE(shown, Results());
        m_form->CopyBuildCommandClick();
        const QString line = m_desktop.clipboard;
        QVERIFY2(line.contains(QStringLiteral("--keep")), qPrintable(line));
        const fs::path out = m_decks / "cli.txt";
        const mervick::testing::ProgramRun run = RunCopiedBuildCommand(out);
        QVERIFY2(run.code == 0, (run.err + run.out).c_str());
        QCOMPARE(ReadFileBytes(out), ReadFileBytes(m_decks / "window.txt"));
    }
};

QTEST_MAIN(MasterHistoryTest)
#include "master_history_test.moc"
