// The list hints: the decision as a table, then the same rules through real
// list widgets, mouse movements and tooltip events.

#include <optional>

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <mervick/global.h>
#include <mervick/refine_vars.h>
#include <mervick/selection.h>

#include "Master.h"
#include "fake_desktop.h"
#include "list_hints.h"

using mervick::ui::DecideListHint;
using mervick::ui::HoveredItem;
using mervick::ui::ListHints;
using mervick::ui::ListHintState;

Q_DECLARE_METATYPE(std::optional<HoveredItem>)

namespace {

void MoveOver(QAbstractItemView& list, QPoint pos) {
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(list.viewport()->mapToGlobal(pos)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &event);
}

/// What a tooltip request at `pos` puts on the screen, as plain text; empty
/// when no tooltip shows.
QString ToolTipAt(QAbstractItemView& list, QPoint pos) {
    // Hiding runs on a short timer; wait until the last tip is gone.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) {
        return QStringLiteral("(the previous tooltip did not go away)");
    }
    QHelpEvent event(QEvent::ToolTip, pos, list.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list.viewport(), &event);
    if (!QToolTip::isVisible()) {
        return QString();
    }
    QTextDocument document;
    document.setHtml(QToolTip::text());
    return document.toPlainText();
}

/// A list and its measuring label in one font, as the main window sets them up.
struct HintedList {
    explicit HintedList(const QFont& font) : label(QStringLiteral("CardListName"), &host) {
        host.resize(400, 300);
        list.setParent(&host);
        list.setFont(font);
        label.setFont(font);
        label.setVisible(false);
        list.setGeometry(8, 24, 153, 239);
        hints.emplace(list, label);
        QObject::connect(&*hints, &ListHints::mouseMoved, &*hints, &ListHints::update);
    }

    void move(QPoint pos) {
        QMouseEvent event(QEvent::MouseMove, QPointF(pos),
                          QPointF(list.viewport()->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &event);
    }
    QPoint itemCentre(int row) const { return list.visualItemRect(list.item(row)).center(); }

    QString toolTipAt(QPoint pos) { return ToolTipAt(list, pos); }

    QWidget host;
    QListWidget list;
    QLabel label;
    std::optional<ListHints> hints;
};

/// A text at least `minWidth` pixels wide in `font`.
QString TextWiderThan(const QFont& font, int minWidth, const QString& start) {
    QString text = start;
    while (QFontMetrics(font).horizontalAdvance(text) <= minWidth) {
        text += QLatin1Char('x');
    }
    return text;
}

}  // namespace

class HintsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setFont(m_font); }

    void decision_data() {
        QTest::addColumn<ListHintState>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<std::optional<HoveredItem>>("hovered");
        QTest::addColumn<ListHintState>("expected");

        const ListHintState fresh{QString(), true};
        const ListHintState shownLong{QStringLiteral("Long"), true};
        const ListHintState hiddenLong{QStringLiteral("Long"), false};
        const auto at = [](int width) {
            return std::optional<HoveredItem>(HoveredItem{QStringLiteral("Item"), width});
        };
        const ListHintState item{QStringLiteral("Item"), true};
        const ListHintState itemOff{QString(), false};

        QTest::newRow("empty list keeps a fresh state") << fresh << 0 << at(400) << fresh;
        QTest::newRow("empty list keeps a shown hint") << shownLong << 0 << at(400) << shownLong;
        QTest::newRow("empty list keeps hints off") << hiddenLong << 0 << at(10) << hiddenLong;
        QTest::newRow("first item too wide") << fresh << 1 << at(151) << item;
        QTest::newRow("20 items, 140 px fits") << fresh << 20 << at(140) << itemOff;
        QTest::newRow("21 items, 140 px needs a hint") << fresh << 21 << at(140) << item;
        QTest::newRow("20 items, exactly 150 px") << fresh << 20 << at(150) << itemOff;
        QTest::newRow("20 items, 151 px") << fresh << 20 << at(151) << item;
        QTest::newRow("21 items, exactly 128 px") << fresh << 21 << at(128) << itemOff;
        QTest::newRow("21 items, 129 px") << fresh << 21 << at(129) << item;
        QTest::newRow("fitting item turns hints off, text stays")
            << shownLong << 5 << at(40) << hiddenLong;
        QTest::newRow("back on a wide item turns them on with its text")
            << hiddenLong << 5 << at(200) << item;
        QTest::newRow("pointer on no item keeps the hint")
            << shownLong << 5 << std::optional<HoveredItem>() << shownLong;
        QTest::newRow("pointer on no item keeps hints off")
            << hiddenLong << 5 << std::optional<HoveredItem>() << hiddenLong;
    }

    void decision() {
        QFETCH(ListHintState, start);
        QFETCH(int, count);
        QFETCH(std::optional<HoveredItem>, hovered);
        QFETCH(ListHintState, expected);
        const ListHintState result = DecideListHint(start, count, hovered, 153);
        QCOMPARE(result.text, expected.text);
        QCOMPARE(result.enabled, expected.enabled);
    }

    void realListFollowsThePointer() {
        HintedList cards(m_font);
        // Nothing in the list: a movement leaves the fresh state alone.
        cards.move(QPoint(20, 5));
        QCOMPARE(cards.hints->state(), (ListHintState{QString(), true}));

        const QString longLine = TextWiderThan(m_font, 160, QStringLiteral("1    Long "));
        const QString shortLine = QStringLiteral("2    Ace");
        QVERIFY(QFontMetrics(m_font).horizontalAdvance(shortLine) < 100);
        cards.list.addItems({longLine, shortLine});

        cards.move(cards.itemCentre(0));
        QCOMPARE(cards.hints->state(), (ListHintState{longLine, true}));
        QCOMPARE(cards.toolTipAt(cards.itemCentre(0)), longLine);

        cards.move(cards.itemCentre(1));
        QCOMPARE(cards.hints->state(), (ListHintState{longLine, false}));
        QCOMPARE(cards.toolTipAt(cards.itemCentre(1)), QString());

        cards.move(cards.itemCentre(0));
        QVERIFY(cards.hints->state().enabled);

        // Below the last line: the long line's hint stays up.
        const QRect last = cards.list.visualItemRect(cards.list.item(1));
        const QPoint below(last.center().x(), last.bottom() + 30);
        QVERIFY(!cards.list.indexAt(below).isValid());
        cards.move(below);
        QCOMPARE(cards.hints->state(), (ListHintState{longLine, true}));
        QCOMPARE(cards.toolTipAt(below), longLine);
    }

    void markupInANameShowsLiterally() {
        HintedList cards(m_font);
        const QString line = TextWiderThan(m_font, 160, QStringLiteral("1    <b>Bold</b> & <i>"));
        cards.list.addItem(line);
        cards.move(cards.itemCentre(0));
        QCOMPARE(cards.toolTipAt(cards.itemCentre(0)), line);
    }

    void widthComesFromTheListsFont() {
        // The same line fits in a small font and needs a hint in a large one.
        const QString line = QStringLiteral("3    Medium length name");
        QFont small = m_font;
        small.setPixelSize(6);
        QFont large = m_font;
        large.setPixelSize(16);
        QVERIFY(QFontMetrics(small).horizontalAdvance(line) < 150);
        QVERIFY(QFontMetrics(large).horizontalAdvance(line) > 160);
        for (const auto& [font, wanted] : {std::pair{small, false}, std::pair{large, true}}) {
            HintedList cards(font);
            cards.list.addItem(line);
            cards.move(cards.itemCentre(0));
            QCOMPARE(cards.hints->state().enabled, wanted);
        }
    }

    void twoListsDecideApart() {
        HintedList cards(m_font);
        HintedList results(m_font);
        const QString longLine = TextWiderThan(m_font, 160, QStringLiteral("1    Long "));
        cards.list.addItem(longLine);
        results.list.addItem(QStringLiteral("1    Ace"));

        cards.move(cards.itemCentre(0));
        QCOMPARE(results.hints->state(), (ListHintState{QString(), true}));
        results.move(results.itemCentre(0));
        QCOMPARE(cards.hints->state(), (ListHintState{longLine, true}));
        QCOMPARE(results.hints->state(), (ListHintState{QString(), false}));
    }

    void manyItemsNarrowTheUsableWidth() {
        // A line between 128 and 150 pixels wide: no hint in a list of 20
        // lines, a hint once a 21st line is added.
        HintedList cards(m_font);
        QString line = QStringLiteral("1    ");
        while (QFontMetrics(m_font).horizontalAdvance(line) <= 135) {
            line += QLatin1Char('m');
        }
        QVERIFY(QFontMetrics(m_font).horizontalAdvance(line) < 150);
        for (int i = 0; i < 20; ++i) {
            cards.list.addItem(line);
        }
        cards.move(cards.itemCentre(0));
        QVERIFY(!cards.hints->state().enabled);
        cards.list.addItem(line);
        cards.move(cards.itemCentre(0));
        QCOMPARE(cards.hints->state(), (ListHintState{line, true}));
    }

    void mainWindowListsShowTheirOwnHints() {
        QTemporaryDir programDir;
        mervick::Global global;
        mervick::Selection selection;
        mervick::RefineSettings settings;
        mervick::ui::test::FakeDesktop desktop;
        mervick::ui::TMasterForm master(global, selection, settings, desktop,
                                        programDir.path().toStdString() + "/");
        auto* cardList = master.findChild<QListWidget*>(QStringLiteral("CardList"));
        auto* resultList = master.findChild<QListWidget*>(QStringLiteral("ResultList"));
        QVERIFY(cardList != nullptr && resultList != nullptr);
        QVERIFY(cardList->viewport()->hasMouseTracking());

        const QString longLine =
            TextWiderThan(cardList->font(), 160, QStringLiteral("1    <i>Long "));
        cardList->addItems({longLine, QStringLiteral("2    Ace")});
        resultList->addItem(QStringLiteral("1    Ace"));
        const auto centre = [](QListWidget* list, int row) {
            return list->visualItemRect(list->item(row)).center();
        };

        MoveOver(*cardList, centre(cardList, 0));
        QCOMPARE(ToolTipAt(*cardList, centre(cardList, 0)), longLine);
        // The result list's short line turns only its own hints off.
        MoveOver(*resultList, centre(resultList, 0));
        QCOMPARE(ToolTipAt(*resultList, centre(resultList, 0)), QString());
        QCOMPARE(ToolTipAt(*cardList, centre(cardList, 0)), longLine);
        // The card list's short line turns its hints off too.
        MoveOver(*cardList, centre(cardList, 1));
        QCOMPARE(ToolTipAt(*cardList, centre(cardList, 1)), QString());
    }

private:
    QFont m_font{QStringLiteral("DejaVu Sans"), 8};
};

QTEST_MAIN(HintsTest)
#include "hints_test.moc"
