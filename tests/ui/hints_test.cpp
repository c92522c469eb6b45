// The list hints: the decision as a table, then the same rules through real
// list widgets, mouse movements and tooltip events.

#include <optional>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <mervick/cards/global.h>
#include <mervick/deck/deck_state.h>

#include "Master.h"
#include "fake_desktop.h"
#include "list_hints.h"

using mervick::ui::DecideListHint;
using mervick::ui::DeckLineDelegate;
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

/// The tooltip on the screen, or null when none shows.
QWidget* ShownTip() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("qtooltip_label") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

/// The shown tooltip's text as plain text.
QString ShownTipText() {
    QTextDocument document;
    document.setHtml(QToolTip::text());
    return document.toPlainText();
}

/// Longer than a tooltip takes to go once it is told to hide (300 ms).
constexpr int kRestMs = 600;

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
        // Shown, so that the scroll bars come and go as the lines change.
        host.show();
    }

    /// Lays the list out again after its lines changed.
    void settle() {
        list.doItemsLayout();
        QApplication::processEvents();
    }
    /// The width the list draws a line's text in, as it stands now.
    int room() const {
        return DeckLineDelegate::TextRoom(list.visualItemRect(list.item(0)).width());
    }
    /// The text the list draws for `row`.
    QString shown(int row) const {
        return DeckLineDelegate::ShownText(QFontMetrics(list.font()), list.item(row)->text(),
                                           room());
    }

    void move(QPoint pos) {
        QMouseEvent event(QEvent::MouseMove, QPointF(pos),
                          QPointF(list.viewport()->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &event);
    }
    QPoint itemCentre(int row) const { return list.visualItemRect(list.item(row)).center(); }

    /// Moves the pointer to `pos` as the platform does, a pixel at a time
    /// from where it was, at a hand's pace: the window system's events start
    /// the application's tooltip timers, which events sent to the list do not.
    void glide(QPoint pos) {
        const QPoint target = list.viewport()->mapTo(&host, pos);
        do {
            m_pointer += QPoint((target.x() > m_pointer.x()) - (target.x() < m_pointer.x()),
                                (target.y() > m_pointer.y()) - (target.y() < m_pointer.y()));
            QTest::mouseMove(host.windowHandle(), m_pointer);
            QTest::qWait(30);
        } while (m_pointer != target);
    }
    /// Places the pointer at `pos` at once.
    void jump(QPoint pos) {
        m_pointer = list.viewport()->mapTo(&host, pos);
        QTest::mouseMove(host.windowHandle(), m_pointer);
    }

    QString toolTipAt(QPoint pos) { return ToolTipAt(list, pos); }

    QWidget host;
    QListWidget list;
    QLabel label;
    std::optional<ListHints> hints;

private:
    QPoint m_pointer;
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
        QTest::addColumn<int>("room");
        QTest::addColumn<ListHintState>("expected");

        const ListHintState fresh{QString(), true};
        const ListHintState shownLong{QStringLiteral("Long"), true};
        const ListHintState hiddenLong{QStringLiteral("Long"), false};
        const auto at = [](int width) {
            return std::optional<HoveredItem>(HoveredItem{QStringLiteral("Item"), width});
        };
        const ListHintState item{QStringLiteral("Item"), true};
        const ListHintState itemOff{QString(), false};

        QTest::newRow("empty list keeps a fresh state") << fresh << 0 << at(400) << 150 << fresh;
        QTest::newRow("empty list keeps a shown hint")
            << shownLong << 0 << at(400) << 150 << shownLong;
        QTest::newRow("empty list keeps hints off")
            << hiddenLong << 0 << at(10) << 150 << hiddenLong;
        QTest::newRow("first item too wide") << fresh << 1 << at(151) << 150 << item;
        QTest::newRow("20 items, 140 px fits") << fresh << 20 << at(140) << 150 << itemOff;
        QTest::newRow("21 items, 140 px needs a hint") << fresh << 21 << at(140) << 150 << item;
        QTest::newRow("20 items, exactly 150 px") << fresh << 20 << at(150) << 150 << itemOff;
        QTest::newRow("20 items, 151 px") << fresh << 20 << at(151) << 150 << item;
        QTest::newRow("21 items, exactly 128 px") << fresh << 21 << at(128) << 150 << itemOff;
        QTest::newRow("21 items, 129 px") << fresh << 21 << at(129) << 150 << item;
        QTest::newRow("fitting item turns hints off, text stays")
            << shownLong << 5 << at(40) << 150 << hiddenLong;
        QTest::newRow("back on a wide item turns them on with its text")
            << hiddenLong << 5 << at(200) << 150 << item;
        QTest::newRow("pointer on no item keeps the hint")
            << shownLong << 5 << std::optional<HoveredItem>() << 150 << shownLong;
        QTest::newRow("pointer on no item keeps hints off")
            << hiddenLong << 5 << std::optional<HoveredItem>() << 150 << hiddenLong;
        // A list of 19 or 20 lines already shows its scroll bar, so less room
        // is left than the margin rule assumes: a line cut there has a hint.
        QTest::newRow("20 items, 140 px in 133 px of room")
            << fresh << 20 << at(140) << 133 << item;
        QTest::newRow("20 items, 133 px in 133 px of room")
            << fresh << 20 << at(133) << 133 << itemOff;
        QTest::newRow("21 items, 129 px in 133 px of room")
            << fresh << 21 << at(129) << 133 << item;
    }

    void decision() {
        QFETCH(ListHintState, start);
        QFETCH(int, count);
        QFETCH(std::optional<HoveredItem>, hovered);
        QFETCH(int, room);
        QFETCH(ListHintState, expected);
        const ListHintState result = DecideListHint(start, count, hovered, 153, room);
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

    // The pointer as a player moves it: the hint stays where it showed while
    // the pointer rests or trembles on its line, as a button's tooltip does,
    // and moves with the pointer only onto another line.
    void hintStaysWhileThePointerRestsOnItsLine() {
        HintedList cards(m_font);
        const QString first = TextWiderThan(m_font, 160, QStringLiteral("1    First "));
        const QString second = TextWiderThan(m_font, 160, QStringLiteral("2    Second "));
        const QString same = first;
        cards.list.addItems({first, QStringLiteral("3    Ace"), second, same});
        cards.host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&cards.host));

        const QPoint onFirst = cards.itemCentre(0);
        cards.jump(onFirst - QPoint(10, 0));
        cards.glide(onFirst);
        QTRY_VERIFY(ShownTip() != nullptr);
        QCOMPARE(ShownTipText(), first);
        const QPoint placed = ShownTip()->pos();
        for (const QPoint& tremble : {QPoint(1, 0), QPoint(1, 1), QPoint(0, 1), QPoint(0, 0)}) {
            cards.glide(onFirst + tremble);
            QTest::qWait(kRestMs);
            QVERIFY(ShownTip() != nullptr);
            QCOMPARE(ShownTip()->pos(), placed);
            QCOMPARE(ShownTipText(), first);
        }

        // Over the short line, which hides it, onto another long one, where it
        // shows that line's text under the pointer and stays.
        cards.glide(cards.itemCentre(1));
        QTRY_VERIFY(ShownTip() == nullptr);
        cards.glide(cards.itemCentre(2));
        QTRY_VERIFY(ShownTip() != nullptr);
        QCOMPARE(ShownTipText(), second);
        const QPoint placedSecond = ShownTip()->pos();
        QVERIFY(placedSecond.y() > placed.y());
        QTest::qWait(kRestMs);
        QVERIFY(ShownTip() != nullptr);
        QCOMPARE(ShownTip()->pos(), placedSecond);

        // A line of the same text as the last one is another line all the same.
        cards.glide(cards.itemCentre(3));
        QTRY_COMPARE(ShownTipText(), same);
        QTRY_VERIFY(ShownTip() != nullptr && ShownTip()->pos().y() > placedSecond.y());
        QTest::qWait(kRestMs);
        QVERIFY(ShownTip() != nullptr);
    }

    // The toolkit takes a tooltip away after some ten seconds however still
    // the pointer rests; a hint waits for the pointer to leave. The tip's
    // timers are read rather than waited out.
    void hintOutlastsTheToolkitsTime() {
        HintedList cards(m_font);
        const QString line = TextWiderThan(m_font, 160, QStringLiteral("1    Long "));
        cards.list.addItem(line);
        cards.host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&cards.host));
        const QPoint on = cards.itemCentre(0);
        cards.jump(on - QPoint(10, 0));
        cards.glide(on);
        QTRY_VERIFY(ShownTip() != nullptr);
        const QList<QAbstractEventDispatcher::TimerInfo> timers =
            QAbstractEventDispatcher::instance()->registeredTimers(ShownTip());
        QVERIFY(!timers.isEmpty());  // the one that takes it away
        constexpr int kHourMs = 60 * 60 * 1000;
        for (const QAbstractEventDispatcher::TimerInfo& timer : timers) {
            const int left = QAbstractEventDispatcher::instance()->remainingTime(timer.timerId);
            QVERIFY2(left > kHourMs, qPrintable(QStringLiteral("gone in %1 ms").arg(left)));
        }
        QTest::qWait(kRestMs);
        QVERIFY(ShownTip() != nullptr);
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
        // A line wider than 128 pixels that still fits beside the scroll bar:
        // no hint in a list of 20 lines, a hint once a 21st line is added.
        HintedList cards(m_font);
        for (int i = 0; i < 20; ++i) {
            cards.list.addItem(QStringLiteral("1    Ace"));
        }
        cards.settle();
        QVERIFY(cards.list.verticalScrollBar()->isVisible());
        QString line = QStringLiteral("1    ");
        while (QFontMetrics(m_font).horizontalAdvance(line + QLatin1Char('i')) <= cards.room()) {
            line += QLatin1Char('i');
        }
        QVERIFY(QFontMetrics(m_font).horizontalAdvance(line) > 128);
        for (int i = 0; i < 20; ++i) {
            cards.list.item(i)->setText(line);
        }
        cards.settle();
        QCOMPARE(cards.shown(0), line);
        cards.move(cards.itemCentre(0));
        QVERIFY(!cards.hints->state().enabled);
        cards.list.addItem(line);
        cards.settle();
        cards.move(cards.itemCentre(0));
        QCOMPARE(cards.hints->state(), (ListHintState{line, true}));
    }

    // A long line never widens the list: no sideways scroll bar, and the line
    // ends in "…", whether it comes first, in the middle or last.
    void longLinesAreCutWithAnEllipsisNeverScrolled_data() {
        QTest::addColumn<int>("longRow");
        QTest::addColumn<int>("count");
        QTest::newRow("first of 3") << 0 << 3;
        QTest::newRow("middle of 3") << 1 << 3;
        QTest::newRow("last of 3") << 2 << 3;
        QTest::newRow("last of 25") << 24 << 25;
        QTest::newRow("alone") << 0 << 1;
    }
    void longLinesAreCutWithAnEllipsisNeverScrolled() {
        QFETCH(int, longRow);
        QFETCH(int, count);
        HintedList cards(m_font);
        const QString longLine = QStringLiteral("1    Quillon Arcology Security Office Annex");
        QVERIFY(QFontMetrics(m_font).horizontalAdvance(longLine) > 160);
        for (int i = 0; i < count; ++i) {
            cards.list.addItem(i == longRow ? longLine : QStringLiteral("2    Ace"));
        }
        cards.settle();
        QVERIFY(!cards.list.horizontalScrollBar()->isVisible());
        QCOMPARE(cards.list.horizontalScrollBar()->maximum(), 0);
        const QRect drawn = cards.list.visualItemRect(cards.list.item(longRow));
        QVERIFY2(drawn.right() < cards.list.viewport()->width(),
                 qPrintable(QStringLiteral("item ends at %1").arg(drawn.right())));
        QCOMPARE(drawn.width(), cards.list.viewport()->width());
        QVERIFY(cards.shown(longRow).endsWith(QChar(0x2026)));
        cards.move(drawn.center());
        QCOMPARE(cards.hints->state(), (ListHintState{longLine, true}));
    }

    // Whatever the number of lines and the width of a line, a line drawn cut
    // has its hint, and a line drawn whole within the margin rule has none.
    void everyCutLineHasAHint() {
        const QFontMetrics metrics(m_font);
        for (const int count : {1, 17, 18, 19, 20, 21, 30}) {
            HintedList cards(m_font);
            for (int i = 0; i < count; ++i) {
                cards.list.addItem(QStringLiteral("1    Ace"));
            }
            cards.settle();
            QString line = QStringLiteral("1    ");
            while (metrics.horizontalAdvance(line) < 170) {
                line += QLatin1Char(line.size() % 3 == 0 ? 'm' : 'i');
                cards.list.item(0)->setText(line);
                cards.move(cards.itemCentre(0));
                const bool cut = cards.shown(0) != line;
                const int ruleWidth = count > 20 ? 128 : 150;
                const QString where = QStringLiteral("%1 lines, %2 px in %3 px of room")
                                          .arg(count)
                                          .arg(metrics.horizontalAdvance(line))
                                          .arg(cards.room());
                if (cut) {
                    QVERIFY2(cards.hints->state() == (ListHintState{line, true}),
                             qPrintable(where));
                } else if (metrics.horizontalAdvance(line) <= ruleWidth) {
                    QVERIFY2(!cards.hints->state().enabled, qPrintable(where));
                }
            }
        }
    }

    // Without a scroll bar the list draws a line in at least the width the
    // margin rule allows, so the rule alone decides there.
    void roomWithoutScrollBarIsTheRulesWidth() {
        HintedList cards(m_font);
        cards.list.addItem(QStringLiteral("1    Ace"));
        cards.settle();
        QVERIFY(!cards.list.verticalScrollBar()->isVisible());
        QVERIFY2(cards.room() >= cards.list.width() - mervick::ui::kHintMarginPlain,
                 qPrintable(QString::number(cards.room())));
    }

    void mainWindowListsShowTheirOwnHints() {
        QTemporaryDir programDir;
        mervick::Global global;
        mervick::DeckState state;
        mervick::ui::test::FakeDesktop desktop;
        mervick::ui::TMasterForm master(global, state, desktop,
                                        programDir.path().toStdString() + "/");
        auto* cardList = master.findChild<QListView*>(QStringLiteral("CardList"));
        auto* resultList = master.findChild<QListView*>(QStringLiteral("ResultList"));
        QVERIFY(cardList != nullptr && resultList != nullptr);
        QVERIFY(cardList->viewport()->hasMouseTracking());

        const QString longLine =
            TextWiderThan(cardList->font(), 160, QStringLiteral("1    <i>Long "));
        // The window's lists show the core's lines through models; any model
        // with these lines stands for them here.
        cardList->setModel(new QStringListModel({longLine, QStringLiteral("2    Ace")}, cardList));
        resultList->setModel(new QStringListModel({QStringLiteral("1    Ace")}, resultList));
        const auto centre = [](QListView* list, int row) {
            return list->visualRect(list->model()->index(row, 0)).center();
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

    // The lists are no tab stops: their headings' accelerators lead into
    // them, where the keys that move through a list scroll it and a cut
    // line's hint shows beside it.
    void listsAreReachedThroughTheirHeadings() {
        QTemporaryDir programDir;
        mervick::Global global;
        mervick::DeckState state;
        mervick::ui::test::FakeDesktop desktop;
        mervick::ui::TMasterForm master(global, state, desktop,
                                        programDir.path().toStdString() + "/");
        auto* cardList = master.findChild<QListView*>(QStringLiteral("CardList"));
        auto* resultList = master.findChild<QListView*>(QStringLiteral("ResultList"));
        QVERIFY(cardList != nullptr && resultList != nullptr);
        // The headings keep the size of their captions without the ampersand.
        for (const auto& [name, caption] : {std::pair{"Label1", QStringLiteral("Card Selection:")},
                                            std::pair{"Label9", QStringLiteral("Results:")}}) {
            auto* heading = master.findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY(heading != nullptr);
            QLabel plain(caption);
            plain.setFont(heading->font());
            plain.adjustSize();
            QCOMPARE(heading->size(), plain.size());
        }
        QStringList cards;
        for (int i = 0; i < 40; ++i) {
            cards << QStringLiteral("%1    Card %2").arg(i % 4 + 1).arg(i);
        }
        const QString cut = TextWiderThan(cardList->font(), 160, QStringLiteral("2    Last "));
        cards.back() = cut;
        cards[21] = TextWiderThan(cardList->font(), 160, QStringLiteral("1    Middle "));
        cardList->setModel(new QStringListModel(cards, cardList));
        resultList->setModel(new QStringListModel(cards.mid(0, 30), resultList));
        master.show();
        master.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&master));
        QScrollBar* scroll = cardList->verticalScrollBar();
        const auto press = [](QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(target, key, modifiers);
            QApplication::processEvents();
        };

        press(&master, Qt::Key_E, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), cardList);
        QCOMPARE(cardList->currentIndex().row(), 0);
        QVERIFY(!QToolTip::isVisible());

        press(cardList, Qt::Key_End);
        QCOMPARE(cardList->currentIndex().row(), 39);
        QCOMPARE(scroll->value(), scroll->maximum());
        QVERIFY(scroll->maximum() > 0);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(ShownTipText(), cut);
        // Beside its line, whatever the pointer does.
        const QRect line = cardList->visualRect(cardList->currentIndex());
        const QRect lineOnScreen(cardList->viewport()->mapToGlobal(line.topLeft()), line.size());
        QVERIFY2(qAbs(ShownTip()->geometry().top() - lineOnScreen.bottom()) <= 8 &&
                     qAbs(ShownTip()->geometry().left() - lineOnScreen.left()) <= 8,
                 qPrintable(QStringLiteral("tip at %1,%2, line at %3,%4")
                                .arg(ShownTip()->x())
                                .arg(ShownTip()->y())
                                .arg(lineOnScreen.left())
                                .arg(lineOnScreen.bottom())));

        press(cardList, Qt::Key_Home);
        QCOMPARE(cardList->currentIndex().row(), 0);
        QCOMPARE(scroll->value(), 0);
        QTRY_VERIFY(!QToolTip::isVisible());

        press(cardList, Qt::Key_PageDown);
        const int paged = cardList->currentIndex().row();
        QVERIFY(paged > 1);
        press(cardList, Qt::Key_PageDown);
        QVERIFY(cardList->currentIndex().row() > paged);
        QVERIFY(scroll->value() > 0);
        press(cardList, Qt::Key_PageUp);
        QCOMPARE(cardList->currentIndex().row(), paged);

        cardList->setCurrentIndex(cardList->model()->index(20, 0));
        press(cardList, Qt::Key_Down);
        QCOMPARE(cardList->currentIndex().row(), 21);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(ShownTipText(), cards[21]);
        press(cardList, Qt::Key_Up);
        QCOMPARE(cardList->currentIndex().row(), 20);
        QTRY_VERIFY(!QToolTip::isVisible());

        press(&master, Qt::Key_R, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), resultList);
        press(resultList, Qt::Key_End);
        QCOMPARE(resultList->currentIndex().row(), 29);
        QCOMPARE(resultList->verticalScrollBar()->value(),
                 resultList->verticalScrollBar()->maximum());
        // The card list kept its place.
        QCOMPARE(cardList->currentIndex().row(), 20);
    }

private:
    QFont m_font{QStringLiteral("DejaVu Sans"), 8};
};

QTEST_MAIN(HintsTest)
#include "hints_test.moc"
