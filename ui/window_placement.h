#pragma once
// Centring a window on the screen, once, when it is created.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace mervick::ui {

/// Half of a pixel difference, rounded to the nearest whole number with
/// halves going to the even neighbour: 421 -> 210, 423 -> 212.
int HalfToEven(int difference);

/// Moves `window` so that its outer frame is centred on a screen of `screen`
/// size: the top first, then the left, each by HalfToEven. A window wider or
/// taller than the screen's `available` area (the screen less its panels)
/// cannot be centred without losing an edge: it goes to that area's
/// top-left corner instead, so its caption and close box stay reachable.
void CentreOnScreen(QWidget& window, QSize screen, QRect available);

/// Centres `window` at creation, on its outer size as far as it is known then.
/// Until a window manager has framed it, a window's outer size is its client
/// size; the frame is only known once the window is mapped. So during the
/// first showing the window is centred again as soon as its frame is known
/// (or its size settled in showing), unless it has been moved from the place
/// given at creation meanwhile. Later showings never move it.
void CentreOnScreenOnceFramed(QWidget& window, QSize screen, QRect available);

/// Moves `window`, not yet shown, to be centred over `owner`'s window, kept
/// inside the owner's screen: a window of its own opened from the program
/// would otherwise stand wherever the platform puts a new window (the
/// screen's corner without a window manager). Its frame is not known before
/// it is first shown: the owner's stands in.
void PlaceOverOwner(QWidget& window, const QWidget& owner);

namespace detail {

/// Watches the first showing of a window for its frame (see above).
class FrameCentring final : public QObject {
    Q_OBJECT

public:
    FrameCentring(QWidget& window, QSize screen, QRect available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recentre();
    void finish();

    QWidget& m_window;
    QSize m_screen;
    QRect m_available;
    QPoint m_placedAt;
    QSize m_placedSize;
    bool m_shown = false;
};

}  // namespace detail
}  // namespace mervick::ui
