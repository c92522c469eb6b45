#include "list_hints.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>

namespace mervick::ui {

ListHintState DecideListHint(const ListHintState& current, int itemCount,
                             const std::optional<HoveredItem>& hovered, int listOuterWidth) {
    if (itemCount <= 0 || !hovered) {
        return current;
    }
    const int margin = itemCount > kHintManyItems ? kHintMarginScrolled : kHintMarginPlain;
    const int usable = listOuterWidth - margin;
    ListHintState next = current;
    if (hovered->textWidth > usable) {
        next.text = hovered->text;
        next.enabled = true;
    } else {
        // The text stays: only the flag says whether it is shown.
        next.enabled = false;
    }
    return next;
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
}

void ListHints::update(QPoint pos) {
    const QAbstractItemModel* model = m_list.model();
    const int count = model != nullptr ? model->rowCount(m_list.rootIndex()) : 0;
    std::optional<HoveredItem> hovered;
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
        }
    }
    const ListHintState next = DecideListHint(m_state, count, hovered, m_list.width());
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
