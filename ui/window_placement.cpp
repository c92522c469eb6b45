#include "window_placement.h"

#include <algorithm>
#include <cstdlib>

#include <QEvent>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace mervick::ui {

int HalfToEven(int difference) {
    // Floor division keeps negative differences (a window larger than the
    // screen) on the same rounding rule.
    int half = difference / 2;
    if (difference % 2 != 0 && difference < 0) {
        --half;
    }
    const bool exact = difference % 2 == 0;
    if (!exact && half % 2 != 0) {
        ++half;
    }
    return half;
}

void CentreOnScreen(QWidget& window, QSize screen, QRect available) {
    const QSize outer = window.frameGeometry().size();
    if (outer.width() > available.width() || outer.height() > available.height()) {
        window.move(available.topLeft());
        return;
    }
    const int top = HalfToEven(screen.height() - outer.height());
    const int left = HalfToEven(screen.width() - outer.width());
    window.move(QPoint(left, top));
}

void PlaceOverOwner(QWidget& window, const QWidget& owner) {
    const QWidget& ownerWindow = *owner.window();
    const QRect ownerFrame = ownerWindow.frameGeometry();
    const QSize frame = window.size() + (ownerFrame.size() - ownerWindow.size());
    QPoint at(ownerFrame.x() + HalfToEven(ownerFrame.width() - frame.width()),
              ownerFrame.y() + HalfToEven(ownerFrame.height() - frame.height()));
    if (const QScreen* screen = ownerWindow.screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - frame.width())));
        at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - frame.height())));
    }
    window.move(at);
}

void CentreOnScreenOnceFramed(QWidget& window, QSize screen, QRect available) {
    CentreOnScreen(window, screen, available);
    new detail::FrameCentring(window, screen, available);
}

namespace detail {

FrameCentring::FrameCentring(QWidget& window, QSize screen, QRect available)
    : QObject(&window),
      m_window(window),
      m_screen(screen),
      m_available(available),
      m_placedAt(window.frameGeometry().topLeft()),
      m_placedSize(window.frameGeometry().size()) {
    window.installEventFilter(this);
}

bool FrameCentring::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_window) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::Show:
            // A window may still settle its size in its own show handler (a
            // message box does), so the size is looked at once that has run.
            m_shown = true;
            QTimer::singleShot(0, this, &FrameCentring::recentre);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_shown) {
                recentre();
            }
            break;
        case QEvent::Hide:
            // Whatever frame the first showing had, it is known by now; a window
            // shown without one (no window manager) keeps its place.
            if (m_shown) {
                finish();
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void FrameCentring::recentre() {
    const QRect frame = m_window.frameGeometry();
    if (frame.size() == m_placedSize) {
        return;  // neither framed nor resized since it was centred
    }
    // Moved before its frame came (by the program; the player cannot reach
    // a window before it is framed): that place stands. Framing may shift the
    // frame's corner, but by no more than the frame's own size.
    const QSize frameOnly = frame.size() - m_window.size();
    const QPoint shift = frame.topLeft() - m_placedAt;
    if (std::abs(shift.x()) > frameOnly.width() || std::abs(shift.y()) > frameOnly.height()) {
        finish();
        return;
    }
    CentreOnScreen(m_window, m_screen, m_available);
    m_placedAt = m_window.frameGeometry().topLeft();
    m_placedSize = frame.size();
    // Once framed, the window is the player's: resizing it must not move it.
    if (frameOnly.width() != 0 || frameOnly.height() != 0) {
        finish();
    }
}

void FrameCentring::finish() {
    m_window.removeEventFilter(this);
    deleteLater();
}

}  // namespace detail
}  // namespace mervick::ui
