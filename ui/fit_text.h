#pragma once
// Room for text in the windows laid out at fixed design places.

#include <span>

#include <QSize>

class QAbstractScrollArea;
class QAbstractSpinBox;
class QString;
class QWidget;

namespace mervick::ui {

/// A control of a fixed layout and the width its text needs.
struct NeededWidth final {
    QWidget* control;
    int width;
};

/// Makes room, in `area` (whose size at design is `design`), for every
/// label's text at the font it has now, and for the texts of `controls`.
/// A control narrower than its text needs widens, with the controls of its
/// column (the same left and width), and everything right of it moves right.
/// A label whose text runs into a control beside it moves that control, and
/// everything at or right of its left edge, to the right; one whose text runs
/// into a control below it moves everything from that control's top down.
/// Controls the moved edge passes through (a bevel, a box spanning the
/// columns) stretch with it; labels never stretch. Text that runs past the
/// area's edge grows the area, leaving the designs' margin of 8 pixels. Returns the size `area`
/// needs: `design` itself whenever the texts fit, which they do at the design's 96 dots per inch,
/// so then nothing moves.
QSize FitTextToPlaces(QWidget& area, QSize design, std::span<const NeededWidth> controls = {});

/// The width at which `edit`, at its present font and style, shows `text`
/// whole beside its arrows.
int WidthToShow(const QAbstractSpinBox& edit, const QString& text);

/// The width at which `view`, `designWidth` wide at the design's 96 dots per
/// inch, shows as many characters of its font as it does there: its frame
/// and scroll bar take what the style gives them, the room for text grows
/// with the font.
/// `designWidth` itself at 96 dots per inch and at any scale.
int WidthForDesignText(const QAbstractScrollArea& view, int designWidth);

}  // namespace mervick::ui
