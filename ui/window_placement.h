#pragma once
// Centring a window on the screen, once, when it is created.

#include <QSize>

class QWidget;

namespace mervick::ui {

/// Half of a pixel difference, rounded to the nearest whole number with
/// halves going to the even neighbour: 421 -> 210, 423 -> 212.
int HalfToEven(int difference);

/// Moves `window` so that its outer frame is centred on a screen of `screen`
/// size: the top first, then the left, each by HalfToEven.
void CentreOnScreen(QWidget& window, QSize screen);

}  // namespace mervick::ui
