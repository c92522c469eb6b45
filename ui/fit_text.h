#pragma once
// Room for text in the windows laid out at fixed design places.

#include <QSize>

class QWidget;

namespace mervick::ui {

/// Makes room, in `area` (whose size at design is `design`), for every
/// label's text at the font it has now. A label whose text runs into a
/// control beside it moves that control, and everything at or right of its
/// left edge, to the right; one whose text runs into a control below it
/// moves everything from that control's top down. Controls the moved edge
/// passes through (a bevel, a box spanning the columns) stretch with it;
/// labels never stretch. Text that runs past the area's edge grows the area.
/// Returns the size `area` needs: `design` itself whenever the text fits,
/// which it does at the design's 96 dots per inch, so then nothing moves.
QSize FitTextToPlaces(QWidget& area, QSize design);

}  // namespace mervick::ui
