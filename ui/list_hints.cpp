#include "list_hints.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace mervick::ui {
namespace {

/// How long a hint under a resting pointer stays: a day, which no player
/// waits out, kept well below where the event loop's timer arithmetic ends.
constexpr int kRestingHintMs = 24 * 60 * 60 * 1000;

}  // namespace

ListHintState DecideListHint(const ListHintState& current, int itemCount,
                             const std::optional<HoveredItem>& hovered, int listOuterWidth,
                             int textRoom) {
    if (itemCount <= 0 || !hovered) {
        return current;
    }
    const int margin = itemCount > kHintManyItems ? kHintMarginScrolled : kHintMarginPlain;
    const int usable = listOuterWidth - margin;
    ListHintState next = current;
    if (hovered->textWidth > usable || hovered->textWidth > textRoom) {
        next.text = hovered->text;
        next.enabled = true;
    } else {
        // The text stays: only the flag says whether it is shown.
        next.enabled = false;
    }
    return next;
}

void DeckLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The style draws the background, the selection and the focus; the text
    // is drawn here so that its room is known exactly.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QRect room = opt.rect.adjusted(kTextIndent, 0, 0, 0);
    const QString shown = ShownText(opt.fontMetrics, text, room.width());
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) == 0 ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) == 0
                                           ? QPalette::Inactive
                                           : QPalette::Normal;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter->restore();
}

QString DeckLineDelegate::ShownText(const QFontMetrics& metrics, const QString& text, int room) {
    return metrics.elidedText(text, Qt::ElideRight, room);
}

QSize DeckLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // No width of its own: the list's contents are never wider than the list.
    return QSize(1, QStyledItemDelegate::sizeHint(option, index).height());
}

QString HintToolTip(const QString& text) {
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

ListHints::ListHints(QAbstractItemView& list, QLabel& measure, QObject* parent)
    : QObject(parent), m_list(list), m_measure(measure) {
    m_measure.setTextFormat(Qt::PlainText);
    m_list.viewport()->setMouseTracking(true);
    m_list.viewport()->installEventFilter(this);
    m_list.installEventFilter(this);
    m_list.setToolTip(QString());
    m_list.setItemDelegate(new DeckLineDelegate(&m_list));
    m_list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

ListHintState ListHints::Decide(const ListHintState& from, const QModelIndex& line) {
    const QAbstractItemModel* model = m_list.model();
    const int count = model != nullptr ? model->rowCount(m_list.rootIndex()) : 0;
    std::optional<HoveredItem> item;
    int room = DeckLineDelegate::TextRoom(m_list.viewport()->width());
    if (count > 0 && line.isValid()) {
        const QString text = line.data(Qt::DisplayRole).toString();
        // The width must be the one the list draws, in the list's font.
        if (m_measure.font() != m_list.font()) {
            m_measure.setFont(m_list.font());
        }
        m_measure.setText(text);
        m_measure.adjustSize();
        item = HoveredItem{text, m_measure.width()};
        room = DeckLineDelegate::TextRoom(m_list.visualRect(line).width());
    }
    return DecideListHint(from, count, item, m_list.width(), room);
}

void ListHints::update(QPoint pos) {
    const QAbstractItemModel* model = m_list.model();
    const bool any = model != nullptr && model->rowCount(m_list.rootIndex()) > 0;
    const ListHintState next = Decide(m_state, any ? m_list.indexAt(pos) : QModelIndex());
    if (next.text != m_state.text) {
        m_list.setToolTip(HintToolTip(next.text));
    }
    m_state = next;
}

void ListHints::showCurrentHint() {
    const QModelIndex current = m_list.currentIndex();
    if (!m_list.hasFocus() || !current.isValid()) {
        return;
    }
    const QRect line = m_list.visualRect(current);
    const ListHintState decided = Decide(ListHintState{}, current);
    if (!decided.enabled || !m_list.viewport()->rect().intersects(line)) {
        QToolTip::hideText();
        return;
    }
    // Below the line, from its left end: the pointer may be anywhere.
    ShowTip(decided.text, m_list.viewport()->mapToGlobal(line.topLeft()), current);
}

void ListHints::ShowPointerHint(QPoint pos, QPoint globalPos) {
    if (!m_state.enabled || m_state.text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    const QModelIndex line = m_list.indexAt(pos);
    if (!line.isValid() && QToolTip::isVisible() && QToolTip::text() == HintToolTip(m_state.text)) {
        // Below the last line the hint of the line left last stays where it is.
        return;
    }
    // The toolkit would take it away after ten seconds or so however still
    // the pointer rests; a name is read at the player's pace. The tip goes
    // as any other does when the pointer leaves the line or a key is pressed.
    ShowTip(m_state.text, globalPos, line, kRestingHintMs);
}

void ListHints::ShowTip(const QString& text, QPoint globalPos, const QModelIndex& line,
                        int displayMs) {
    // The line's rectangle, in the list's coordinates as the tooltip takes
    // it: a request within it for the same text leaves the tooltip in place,
    // and one on another line moves it there even when that line's text is
    // the same.
    QRect area;
    if (line.isValid()) {
        const QRect drawn = m_list.visualRect(line);
        area = QRect(m_list.viewport()->mapTo(&m_list, drawn.topLeft()), drawn.size());
    }
    QToolTip::showText(globalPos, HintToolTip(text), &m_list, area, displayMs);
}

bool ListHints::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested first: while the list is being destroyed its
    // filter still sees events, and calling viewport() on a half-destroyed
    // list is undefined behaviour (UBSan reports it). Mouse moves, tooltip
    // requests and keys never arrive then.
    switch (event->type()) {
        case QEvent::MouseMove:
            if (watched == m_list.viewport()) {
                emit mouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
            }
            break;
        case QEvent::ToolTip:
            if (watched == m_list.viewport() || watched == &m_list) {
                // Answered here, never by the view: its delegate would hide any
                // shown tooltip at every request over a line without a tooltip
                // of its own, so the hint would blink off at each small move.
                const auto* help = static_cast<QHelpEvent*>(event);
                const QPoint pos = watched == &m_list
                                       ? m_list.viewport()->mapFrom(&m_list, help->pos())
                                       : help->pos();
                ShowPointerHint(pos, help->globalPos());
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (watched == &m_list) {
                // After the list has moved its current line.
                QMetaObject::invokeMethod(this, &ListHints::showCurrentHint, Qt::QueuedConnection);
            }
            break;
        case QEvent::FocusIn:
            // A list reached by its label's accelerator makes its first line
            // current, once the focus is in.
            if (watched == &m_list &&
                static_cast<QFocusEvent*>(event)->reason() == Qt::ShortcutFocusReason) {
                QMetaObject::invokeMethod(this, &ListHints::showCurrentHint, Qt::QueuedConnection);
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace mervick::ui
