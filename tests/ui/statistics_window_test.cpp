// Deck, Statistics: the window opens without blocking, follows every build,
// load and refinement while it is open, reads its figures out as tables,
// and copies them as core's text.

#include "statistics_window.h"

#include <cstdint>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleTableInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <mervick/cards/global.h>
#include <mervick/deck/deck_statistics.h>
#include <mervick/text/messages.h>

#include "Master.h"
#include "bar_chart.h"
#include "display_text.h"
#include "main_window_fixture.h"

using mervick::ui::StatisticsWindow;
using mervick::ui::test::Child;

namespace {

/// A chart's table as a screen reader reads it, through the accessible
/// table: one "label|deck|offer" line per row.
QStringList ReadTable(QTableWidget& table) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&table);
    QAccessibleTableInterface* cells = face != nullptr ? face->tableInterface() : nullptr;
    if (cells == nullptr) {
        return {QStringLiteral("no accessible table")};
    }
    QStringList rows;
    for (int r = 0; r < cells->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < cells->columnCount(); ++c) {
            QAccessibleInterface* cell = cells->cellAt(r, c);
            row << (cell != nullptr ? cell->text(QAccessible::Name) : QStringLiteral("?"));
        }
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

/// The table of the chart titled `title`.
QTableWidget& TableOf(StatisticsWindow& window, const QString& title) {
    auto& list = Child<QListWidget>(window, "ChartList");
    auto& pages = Child<QStackedWidget>(window, "ChartPages");
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->text() == title) {
            return *pages.widget(i)->findChild<QTableWidget*>(QStringLiteral("Figures"));
        }
    }
    qFatal("no chart %s", qPrintable(title));
}

QString Types() {
    return mervick::ui::MessageToDisplay(mervick::kStatisticsTypesTitle);
}

}  // namespace

class StatisticsWindowTest final : public QObject, protected mervick::ui::test::MainWindowFixture {
    Q_OBJECT

private:
    StatisticsWindow& Open() {
        auto* item = m_form->findChild<QAction*>(QStringLiteral("Statistics1"));
        if (item == nullptr) {
            qFatal("no Statistics item");
        }
        item->trigger();
        return *m_form->Statistics();
    }
    /// The type chart's row for `label`: "label|deck|offer".
    QString TypeRow(StatisticsWindow& window, const QString& label) {
        for (const QString& row : ReadTable(TableOf(window, Types()))) {
            if (row.startsWith(label + QLatin1Char('|'))) {
                return row;
            }
        }
        return QStringLiteral("no row ") + label;
    }
    void Build(int assets) {
        LimitEdit("AssetLimit")->setValue(assets);
        m_form->BuildButtonClick();
        QVERIFY(m_desktop.messages.empty());
    }

private slots:
    void initTestCase() { mervick::ui::test::UseDesignFontAndLocale(); }

    void init() {
        MakeFolders(mervick::ui::test::MainWindowCards());
        WriteMainWindowDeckLists();
        OpenWindow();
        m_form->show();
    }

    void cleanup() {
        m_form.reset();
        QCOMPARE(m_desktop.busyDepth, 0);
    }

    void sharesRoundHalfUp_data() {
        QTest::addColumn<qint64>("copies");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing of nothing") << qint64{0} << qint64{0} << QStringLiteral("0 (0%)");
        QTest::newRow("a third") << qint64{1} << qint64{3} << QStringLiteral("1 (33%)");
        QTest::newRow("two thirds") << qint64{2} << qint64{3} << QStringLiteral("2 (67%)");
        QTest::newRow("a half percent") << qint64{1} << qint64{200} << QStringLiteral("1 (1%)");
        QTest::newRow("all") << qint64{7} << qint64{7} << QStringLiteral("7 (100%)");
    }
    void sharesRoundHalfUp() {
        QFETCH(qint64, copies);
        QFETCH(qint64, total);
        QFETCH(QString, shown);
        QCOMPARE(mervick::ui::CopiesAndShare(copies, total), shown);
    }

    void figuresPairTheSidesRowByRow() {
        // A deck of common and very rare copies beside an offer that also
        // has an unknown rarity letter and an asset HP that is no number.
        mervick::DeckStatistics deck;
        deck.copies = 3;
        deck.byRarity = {{'V', 1}, {'C', 2}};
        mervick::StatisticSpread hp;
        hp.type = mervick::DrawType::Asset;
        hp.field = "Hp";
        hp.copies = 3;
        hp.histogram = {{2, 1}, {5, 2}};
        deck.spreads = {hp};
        mervick::DeckStatistics offer = deck;
        offer.copies = 10;
        offer.byRarity = {{'C', 5}, {'x', 1}, {'U', 4}, {'R', 2}};
        offer.spreads[0].histogram = {{1, 4}, {5, 5}};
        offer.spreads[0].copies = 9;
        offer.spreads[0].notANumber = 1;

        const mervick::ui::StatisticsFigures figures = mervick::ui::FiguresOf(deck, offer);
        const auto rows = [&](const QString& title) {
            QStringList shown;
            for (const mervick::ui::ChartFigures& chart : figures.charts) {
                if (chart.title == title) {
                    for (const mervick::ui::ChartRow& row : chart.rows) {
                        shown << QStringLiteral("%1|%2|%3")
                                     .arg(row.label)
                                     .arg(row.deck)
                                     .arg(row.offer);
                    }
                }
            }
            return shown;
        };
        // Rarities from common up, any other letter after them.
        QCOMPARE(rows(QStringLiteral("Copies per rarity")),
                 QStringList({QStringLiteral("Common|2|5"), QStringLiteral("Uncommon|0|4"),
                              QStringLiteral("Rare|0|2"), QStringLiteral("Very Rare|1|0"),
                              QStringLiteral("'x'|0|1")}));
        // Every value either side has, in order, and the copies that are no number.
        QCOMPARE(rows(QStringLiteral("Asset HP")),
                 QStringList({QStringLiteral("1|0|4"), QStringLiteral("2|1|0"),
                              QStringLiteral("5|2|5"), QStringLiteral("Not a number|0|1")}));

        // Without a deck the offer's statistics still have their charts.
        mervick::DeckStatistics none;
        const mervick::ui::StatisticsFigures alone = mervick::ui::FiguresOf(none, offer);
        QCOMPARE(alone.charts.back().title, QStringLiteral("Asset HP"));
        QCOMPARE(alone.charts.back().offerTotal, std::int64_t{10});
        QCOMPARE(alone.charts.back().deckTotal, std::int64_t{0});
    }

    void menuItemOpensOneWindowWithoutBlocking() {
        QCOMPARE(m_form->Statistics(), nullptr);
        auto* item = m_form->findChild<QAction*>(QStringLiteral("Statistics1"));
        QVERIFY(item != nullptr);
        QVERIFY(item->text().contains(QStringLiteral("&t")));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
        // No other item of the menus answers the same keys.
        for (QAction* other : m_form->menuBar()->findChildren<QAction*>()) {
            if (other != item && !other->shortcut().isEmpty()) {
                QVERIFY2(other->shortcut() != item->shortcut(), qPrintable(other->text()));
            }
        }

        StatisticsWindow& window = Open();
        QVERIFY(window.isVisible());
        QVERIFY(window.isWindow());
        QCOMPARE(window.windowModality(), Qt::NonModal);
        QCOMPARE(m_desktop.execCount, 0);
        // Nothing loaded: a note instead of charts, and nothing to copy.
        QVERIFY(Child<QLabel>(window, "NoteLine").isVisible());
        QVERIFY(!Child<QPushButton>(window, "CopyButton").isEnabled());

        // Again while open, and after Escape closed it: the same window.
        QCOMPARE(&Open(), &window);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&window));
        // A window to a screen reader, not a part of the main one.
        QCOMPARE(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window);
        QTest::keyClick(&Child<QListWidget>(window, "ChartList"), Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QTRY_VERIFY(m_form->isActiveWindow());
        QCOMPARE(&Open(), &window);
        QVERIFY(window.isVisible());
    }

    void followsLoadsBuildsAndRefinements() {
        Load("full.txt");
        StatisticsWindow& window = Open();
        QVERIFY(!Child<QLabel>(window, "NoteLine").isVisible());
        // full.txt offers 6 assets, 2 bases, 2 enhancements, 1 intervention,
        // 2 programs and 1 headquarters: 14 copies; no deck yet.
        QCOMPARE(TypeRow(window, QStringLiteral("Asset")), QStringLiteral("Asset|0 (0%)|6 (43%)"));
        QCOMPARE(TypeRow(window, QStringLiteral("Headquarters")),
                 QStringLiteral("Headquarters|0 (0%)|1 (7%)"));

        // A build of all six assets and the headquarters.
        Child<QComboBox>(*m_form, "HQBox").setEditText(QStringLiteral("North Tower"));
        Build(6);
        QCOMPARE(TypeRow(window, QStringLiteral("Asset")), QStringLiteral("Asset|6 (86%)|6 (43%)"));
        QCOMPARE(TypeRow(window, QStringLiteral("Headquarters")),
                 QStringLiteral("Headquarters|1 (14%)|1 (7%)"));

        // A load changes what is offered: three assets alone.
        Load("noprograms.txt");
        QCOMPARE(TypeRow(window, QStringLiteral("Asset")).section(QLatin1Char('|'), 2),
                 QStringLiteral("3 (100%)"));

        // A refinement's Ok that lets no asset pass counts the offer again.
        mervick::ui::test::StubRefineDialog asset(m_settings);
        asset.accept = [](mervick::RefineSettings& s) { s.AssetMinHp = 9; };
        m_form->SetRefineDialogs({.asset = &asset});
        m_desktop.onExec = [](QDialog& dialog) {
            static_cast<mervick::ui::RefineDialog&>(dialog).Button1Click();
        };
        m_desktop.dialogResults.push_back(QDialog::Accepted);
        m_form->AssetRefineClick();
        QCOMPARE(TypeRow(window, QStringLiteral("Asset")).section(QLatin1Char('|'), 2),
                 QStringLiteral("0 (0%)"));

        // Closed, it counts nothing; it counts afresh when it opens again.
        window.close();
        Load("full.txt");
        QCOMPARE(TypeRow(window, QStringLiteral("Asset")).section(QLatin1Char('|'), 2),
                 QStringLiteral("0 (0%)"));
        Open();
        QCOMPARE(TypeRow(window, QStringLiteral("Asset")).section(QLatin1Char('|'), 2),
                 QStringLiteral("6 (43%)"));
    }

    void copyPutsBothSidesOnTheClipboard() {
        Load("full.txt");
        Child<QComboBox>(*m_form, "HQBox").setEditText(QStringLiteral("North Tower"));
        Build(3);
        StatisticsWindow& window = Open();
        QTest::mouseClick(&Child<QPushButton>(window, "CopyButton"), Qt::LeftButton);

        mervick::CardData cards(m_global);
        const std::string offer = mervick::StatisticsText(
            mervick::SelectionStatistics(m_state.selection, m_state.settings, cards));
        const std::string deck = mervick::StatisticsText(
            mervick::BuiltDeckStatistics(m_state.deck, m_state.selection, m_state.settings, cards));
        QVERIFY(deck != offer);
        const QString expected = QStringLiteral("Built deck\n") + QString::fromStdString(deck) +
                                 QStringLiteral("\nSelection offers\n") +
                                 QString::fromStdString(offer);
        QCOMPARE(m_desktop.clipboard, expected);

        // A build since: Copy copies the new deck, not the one it showed.
        Build(6);
        QTest::mouseClick(&Child<QPushButton>(window, "CopyButton"), Qt::LeftButton);
        QVERIFY(m_desktop.clipboard != expected);
        QVERIFY(m_desktop.clipboard.startsWith(QStringLiteral("Built deck\n")));
    }

    void chartsAreNamedAndReachedByKeyboard() {
        Load("full.txt");
        StatisticsWindow& window = Open();
        auto& list = Child<QListWidget>(window, "ChartList");
        QAccessibleInterface* listFace = QAccessible::queryAccessibleInterface(&list);
        QCOMPARE(listFace->text(QAccessible::Name), QStringLiteral("Charts"));
        QVERIFY(list.count() >= 4);  // types, rarity, resources and a statistic
        for (int i = 0; i < list.count(); ++i) {
            list.setCurrentRow(i);
            const QString title = list.item(i)->text();
            QVERIFY(!title.isEmpty());
            QWidget* page = Child<QStackedWidget>(window, "ChartPages").currentWidget();
            auto* chart = page->findChild<mervick::ui::BarChart*>(QStringLiteral("Chart"));
            auto* table = page->findChild<QTableWidget*>(QStringLiteral("Figures"));
            QCOMPARE(chart->accessibleName(), title);
            QCOMPARE(table->accessibleName(), title + QStringLiteral(" figures"));
            QCOMPARE(table->rowCount(), static_cast<int>(chart->figures().rows.size()));
            QVERIFY(table->rowCount() > 0);
        }

        // Tab goes from the list to the chart in view's table to the buttons.
        list.setCurrentRow(0);
        window.activateWindow();
        list.setFocus();
        QVERIFY(QTest::qWaitFor([&] { return list.hasFocus(); }));
        QTest::keyClick(&list, Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == &TableOf(window, Types()),
                 QApplication::focusWidget()->metaObject()->className());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &Child<QPushButton>(window, "CopyButton"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &Child<QPushButton>(window, "CloseButton"));
    }
};

QTEST_MAIN(StatisticsWindowTest)
#include "statistics_window_test.moc"
