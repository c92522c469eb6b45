#include "window_placement.h"

#include <QPoint>
#include <QRect>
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

void CentreOnScreen(QWidget& window, QSize screen) {
    const QSize outer = window.frameGeometry().size();
    const int top = HalfToEven(screen.height() - outer.height());
    const int left = HalfToEven(screen.width() - outer.width());
    window.move(QPoint(left, top));
}

}  // namespace mervick::ui
