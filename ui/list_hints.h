#pragma once
// Tooltips for the two deck lists: a line whose text does not fit into the
// list shows its whole text as the list's hint while the pointer rests on it.

#include <optional>

#include <QFontMetrics>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QEvent;
class QLabel;

namespace mervick::ui {

/// A list's hint: its text and whether the list shows hints at all. Both
/// persist between mouse movements.
struct ListHintState {
    QString text;
    bool enabled = true;

    friend bool operator==(const ListHintState&, const ListHintState&) = default;
};

/// The item under the pointer: its text and that text's width in pixels in
/// the list's own font.
struct HoveredItem {
    QString text;
    int textWidth = 0;
};

/// A list of more than this many items shows a scroll bar, so less of its
/// width is left for the text.
inline constexpr int kHintManyItems = 20;
inline constexpr int kHintMarginScrolled = 25;
inline constexpr int kHintMarginPlain = 3;

/// The hint a list takes after the pointer moved. `hovered` is empty when the
/// pointer lies on no item; an empty list or no item keeps `current` as it is,
/// so the last long item's hint stays up below the last line. `textRoom` is
/// the width the list draws an item's text in: a text wider than that is cut
/// on the screen, and a cut text always gets its hint, even where the margin
/// rule alone would not give one (a list of 19 or 20 lines already scrolls).
ListHintState DecideListHint(const ListHintState& current, int itemCount,
                             const std::optional<HoveredItem>& hovered, int listOuterWidth,
                             int textRoom);

/// Draws a deck line from the left edge of the list's viewport, ending in
/// "…" when it does not fit, and never asks for more width than the list
/// has: a long line neither widens the list's contents (no sideways
/// scrolling) nor is cut flat at the edge.
class DeckLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    /// Pixels between the viewport's left edge and the text.
    static constexpr int kTextIndent = 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    /// The width an item's text is drawn in, for an item `itemWidth` wide.
    static int TextRoom(int itemWidth) { return itemWidth - kTextIndent; }
    /// The text as drawn in `room` pixels: whole, or cut and ending in "…".
    static QString ShownText(const QFontMetrics& metrics, const QString& text, int room);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/// Hint text as a tooltip shows it: a card name like "<b>" must appear
/// literally, not as markup, and on one line.
QString HintToolTip(const QString& text);

/// Runs the hint decision for one list, and draws the list's lines with a
/// DeckLineDelegate so that the two agree on what fits. It turns on mouse
/// tracking on the list's viewport and reports every movement through `mouseMoved`, whose
/// receiver (the window's handler) calls `update`. It answers the list's
/// tooltip requests itself: while the list's hints are on, the hint stays
/// where it first showed as long as the pointer rests on the same line, and
/// moves only to another line; while they are off, nothing shows.
class ListHints final : public QObject {
    Q_OBJECT

public:
    /// `measure` is the list's invisible measuring label; it must use the
    /// list's font so that its width is the text's width as the list draws it.
    ListHints(QAbstractItemView& list, QLabel& measure, QObject* parent = nullptr);

    /// Decides the hint for a pointer at `pos`, in the list's client
    /// (viewport) coordinates, and applies it to the list's tooltip.
    void update(QPoint pos);

    /// Shows the whole text of the list's current line beside it when the
    /// line needs a hint by the same rule as under the pointer, and hides
    /// the hint otherwise: a player who moves through a focused list with
    /// the keyboard reads cut names this way. The pointer's hint state is
    /// left as it is. Runs after every key press in the list and when its
    /// label's accelerator gives the list the focus.
    void showCurrentHint();

    const ListHintState& state() const { return m_state; }

signals:
    void mouseMoved(QPoint pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The hint `from` turns into for the list's line `line` (none when invalid).
    ListHintState Decide(const ListHintState& from, const QModelIndex& line);
    /// Answers a tooltip request of a pointer at `pos` (viewport coordinates).
    void ShowPointerHint(QPoint pos, QPoint globalPos);
    /// Shows `text` as a tooltip for `line` at `globalPos`; it stays put while
    /// later requests name the same text within the same line. It goes after
    /// `displayMs` (-1: the toolkit's time, which grows with the text).
    void ShowTip(const QString& text, QPoint globalPos, const QModelIndex& line,
                 int displayMs = -1);

    QAbstractItemView& m_list;
    QLabel& m_measure;
    ListHintState m_state;
};

}  // namespace mervick::ui
