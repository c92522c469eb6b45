#include "fit_text.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QPaintDevice>
#include <QRect>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QWidget>

namespace mervick::ui {
namespace {

// Clear pixels between a label's text and a control beside it: no more than
// the design leaves at 96 dots per inch ("Enhancements:" takes 77 of the 80
// pixels before its spin edit in the faces the window is made for). A label
// beside a label continues its text (the space is in the first one's
// advance), so it only must not touch.
constexpr int kControlGap = 2;
constexpr int kLabelGap = 1;
// A text that runs past the area's edge grows it by this much more, the
// margin the designs leave at their edges, so it stays clear of the frame.
constexpr int kEdgeMargin = 8;
// Each move settles one label against one neighbour for good; a window has
// far fewer pairs than this.
constexpr int kMostMoves = 400;

/// Everything at or past `at` moves `by` pixels along `axis`.
struct Move final {
    Qt::Orientation axis;
    int at;
    int by;
};

/// Where a label's text stands: its box, or more where the text needs more
/// at the present font. A wrapped label's box is sized for its text by the
/// form that wraps it.
QRect TextPlace(const QLabel& label) {
    const QSize needed = label.wordWrap() ? label.size() : label.sizeHint();
    return QRect(label.pos(), label.size().expandedTo(needed));
}

/// The first place where a label's text runs into a neighbour or past the
/// area's edge, as the move that clears it. A neighbour whose top is below
/// the label's is below it; one level with or above it and further right
/// stands beside it.
std::optional<Move> FirstCollision(const QWidget& area, QSize size) {
    const QList<QWidget*> children = area.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children) {
        const auto* label = qobject_cast<const QLabel*>(child);
        if (label == nullptr || label->isHidden() || label->text().isEmpty()) {
            continue;
        }
        const QRect text = TextPlace(*label);
        if (text.right() >= size.width()) {
            return Move{Qt::Horizontal, size.width(),
                        text.right() + 1 + kEdgeMargin - size.width()};
        }
        if (text.bottom() >= size.height()) {
            return Move{Qt::Vertical, size.height(),
                        text.bottom() + 1 + kEdgeMargin - size.height()};
        }
        for (const QWidget* other : children) {
            if (other == child || other->isHidden()) {
                continue;
            }
            const QRect place = other->geometry();
            if (place.top() > text.top()) {
                const bool sameColumn =
                    place.left() <= text.right() && text.left() <= place.right();
                if (sameColumn && place.top() <= text.bottom()) {
                    return Move{Qt::Vertical, place.top(), text.bottom() + 1 - place.top()};
                }
            } else if (place.left() > text.left()) {
                const bool sameRow = place.top() <= text.bottom() && text.top() <= place.bottom();
                const int gap =
                    qobject_cast<const QLabel*>(other) != nullptr ? kLabelGap : kControlGap;
                const int room = place.left() - (text.right() + 1);
                if (sameRow && room < gap) {
                    return Move{Qt::Horizontal, place.left(), gap - room};
                }
            }
        }
    }
    return std::nullopt;
}

void Apply(QWidget& area, const Move& move) {
    const bool across = move.axis == Qt::Horizontal;
    for (QWidget* child : area.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect place = child->geometry();
        const int start = across ? place.left() : place.top();
        const int end = across ? place.right() : place.bottom();
        if (start >= move.at) {
            place.translate(across ? move.by : 0, across ? 0 : move.by);
        } else if (end >= move.at && qobject_cast<QLabel*>(child) == nullptr) {
            // A control the moved edge passes through (a bevel, a box over
            // two columns) stretches with it; a label keeps its text's size.
            if (across) {
                place.setRight(place.right() + move.by);
            } else {
                place.setBottom(place.bottom() + move.by);
            }
        } else {
            continue;
        }
        child->setGeometry(place);
    }
}

}  // namespace

QSize FitTextToPlaces(QWidget& area, QSize design, std::span<const NeededWidth> controls) {
    QSize size = design;
    for (const NeededWidth& needed : controls) {
        const QRect place = needed.control->geometry();
        const int by = needed.width - place.width();
        if (by <= 0) {
            continue;
        }
        Apply(area, Move{Qt::Horizontal, place.right() + 1, by});
        size.rwidth() += by;
        // The column stays one width, so its other controls need no move.
        for (QWidget* child : area.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->x() == place.x() && child->width() == place.width()) {
                child->resize(child->width() + by, child->height());
            }
        }
    }
    for (int moves = 0; moves < kMostMoves; ++moves) {
        const std::optional<Move> move = FirstCollision(area, size);
        if (!move) {
            break;
        }
        Apply(area, *move);
        if (move->axis == Qt::Horizontal) {
            size.rwidth() += move->by;
        } else {
            size.rheight() += move->by;
        }
    }
    return size;
}

int WidthToShow(const QAbstractSpinBox& edit, const QString& text) {
    QStyleOptionSpinBox option;
    option.initFrom(&edit);
    option.frame = edit.hasFrame();
    option.buttonSymbols = edit.buttonSymbols();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField |
                         QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    // Any width will do: the arrows and the frame take the same whatever it is.
    option.rect = QRect(0, 0, 200, edit.height());
    const QRect field = edit.style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                     QStyle::SC_SpinBoxEditField, &edit);
    // The edit inside keeps two pixels clear on each side of its text, and
    // the cursor after the last character takes one more.
    constexpr int kEditMargins = 2 * 2 + 1;
    return option.rect.width() - field.width() + kEditMargins +
           edit.fontMetrics().horizontalAdvance(text);
}

int WidthForDesignText(const QAbstractScrollArea& view, int designWidth) {
    constexpr double kDesignDpi = 96.0;
    const double dpi = view.logicalDpiY();
    const QFont font = view.font();
    if (dpi <= kDesignDpi || font.pointSizeF() <= 0) {
        return designWidth;  // a face sized in pixels does not grow with the DPI
    }
    // The face grows with the DPI, but its hinted letters round to whole
    // pixels at each size, some up and some down: the same face at the
    // design's pixel size says how much more this size takes, and the text
    // takes the larger of that and the DPI's growth.
    QFont atDesign = font;
    atDesign.setPointSizeF(font.pointSizeF() * kDesignDpi / dpi);
    const QString sample =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
    const int designAdvance = QFontMetrics(atDesign, &view).horizontalAdvance(sample);
    double growth = dpi / kDesignDpi;
    if (designAdvance > 0) {
        growth = std::max(growth,
                          static_cast<double>(QFontMetrics(font, &view).horizontalAdvance(sample)) /
                              designAdvance);
    }
    // The frame and the scroll bar take what the style gives them at this
    // DPI; the design's text room is what they left of its width.
    const int chrome = 2 * view.frameWidth() +
                       view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    const int designChrome = static_cast<int>(std::lround(chrome * kDesignDpi / dpi));
    return chrome + static_cast<int>(std::ceil((designWidth - designChrome) * growth));
}

}  // namespace mervick::ui
