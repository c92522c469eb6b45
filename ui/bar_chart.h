#pragma once
// A horizontal bar chart drawn with QPainter: one row per category, each
// with a bar for the built deck above a bar for what the selection offers.

#include <cstdint>
#include <vector>

#include <QString>
#include <QWidget>

namespace mervick::ui {

/// One category of a chart: its label and its copies on each side.
struct ChartRow final {
    QString label;
    std::int64_t deck = 0;
    std::int64_t offer = 0;
};

/// What one chart shows, and what its table of figures lists.
struct ChartFigures final {
    QString title;
    std::vector<ChartRow> rows;
    /// What each side's shares are of: its copies, where the rows need not
    /// add up to them (a copy may cost two resources, a statistic leaves out
    /// the types without it).
    std::int64_t deckTotal = 0;
    std::int64_t offerTotal = 0;
    /// A line under the title (a statistic's least, median and greatest
    /// values); empty for none.
    QString summary;
};

/// The share of `total` that `copies` are, as a whole percent; 0 of nothing.
int PercentOf(std::int64_t copies, std::int64_t total);

/// The text after a bar, and in the figures' table: "12 (20%)".
QString CopiesAndShare(std::int64_t copies, std::int64_t total);

/// A deck holds a few dozen copies where a selection offers hundreds, so a
/// bar is its side's share of that side's copies: bars of the same length
/// mean the deck draws in proportion to the offer. The longest share fills
/// the width. The legend's two names come from the caller; sizes follow
/// the font, colours the palette.
class BarChart final : public QWidget {
    Q_OBJECT

public:
    BarChart(QString deckName, QString offerName, QWidget* parent = nullptr);

    void setFigures(ChartFigures figures);
    const ChartFigures& figures() const { return m_figures; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Metrics;
    Metrics Measure() const;
    void PaintLegend(QPainter& painter, const Metrics& metrics) const;
    void PaintRow(QPainter& painter, const Metrics& metrics, int row, double widest) const;

    QString m_deckName;
    QString m_offerName;
    ChartFigures m_figures;
};

}  // namespace mervick::ui
