#include "list_hints.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace mervick::ui {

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

void ListHints::update(QPoint pos) {
    const QAbstractItemModel* model = m_list.model();
    const int count = model != nullptr ? model->rowCount(m_list.rootIndex()) : 0;
    std::optional<HoveredItem> hovered;
    int room = DeckLineDelegate::TextRoom(m_list.viewport()->width());
    if (count > 0) {
        const QModelIndex index = m_list.indexAt(pos);
        if (index.isValid()) {
            const QString text = index.data(Qt::DisplayRole).toString();
            // The width must be the one the list draws, in the list's font.
            if (m_measure.font() != m_list.font()) {
                m_measure.setFont(m_list.font());
            }
            m_measure.setText(text);
            m_measure.adjustSize();
            hovered = HoveredItem{text, m_measure.width()};
            room = DeckLineDelegate::TextRoom(m_list.visualRect(index).width());
        }
    }
    const ListHintState next = DecideListHint(m_state, count, hovered, m_list.width(), room);
    if (next.text != m_state.text) {
        m_list.setToolTip(HintToolTip(next.text));
    }
    m_state = next;
}

bool ListHints::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested first: while the list is being destroyed its
    // filter still sees events, and calling viewport() on a half-destroyed
    // list is undefined behaviour (UBSan reports it). Mouse moves never
    // arrive then.
    if (event->type() == QEvent::MouseMove && watched == m_list.viewport()) {
        emit mouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == &m_list && event->type() == QEvent::ToolTip && !m_state.enabled) {
        QToolTip::hideText();
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace mervick::ui
