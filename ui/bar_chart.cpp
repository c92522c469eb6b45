/*
 * Draws paired bars on a common scale and reports how much room they need. New figures are stored
 * first, then a layout pass and a repaint are requested. The size hints and the painting both call
 * Measure, which works the sizes out afresh from the current font and figures, so no cached layout
 * can go stale. Painting draws the legend, finds the largest share on either side, and hands it to
 * every row as the scale.
 */
#include "bar_chart.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace mervick::ui {

// Adding `total`, half the divisor, before dividing does the rounding: 1 of 8 gives (200 + 8) / 16
// = 13. Each share is rounded by itself, so three equal thirds read 33 each and add up to 99.
int PercentOf(std::int64_t copies, std::int64_t total) {
    if (total <= 0) {
        return 0;
    }
    // Rounded half up in whole numbers: no floating point in a shown figure.
    return static_cast<int>((copies * 200 + total) / (total * 2));
}

QString CopiesAndShare(std::int64_t copies, std::int64_t total) {
    return QStringLiteral("%1 (%2%)").arg(copies).arg(PercentOf(copies, total));
}

/// Every size comes from the font, so the chart reads the same at any DPI.
struct BarChart::Metrics final {
    int line = 0;  // one line of text: also a bar's height
    int pad = 0;   // the room between parts, one average character
    int labelWidth = 0;
    int valueWidth = 0;
    int top = 0;        // where the first row starts, below the legend
    int rowHeight = 0;  // two bars and the gap below them
};

BarChart::BarChart(QString deckName, QString offerName, QWidget* parent)
    : QWidget(parent), m_deckName(std::move(deckName)), m_offerName(std::move(offerName)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void BarChart::setFigures(ChartFigures figures) {
    // The labels and totals decide the column widths and the row count decides the height, so the
    // layout must ask for the hints again as well as repaint.
    m_figures = std::move(figures);
    updateGeometry();
    update();
}

BarChart::Metrics BarChart::Measure() const {
    const QFontMetrics fm(font());
    Metrics m;
    m.line = fm.height();
    // At least 2, so that the half pads used in painting never round down to nothing.
    m.pad = std::max(2, fm.averageCharWidth());
    // No row holds more copies than its side, nor more than all of them.
    m.valueWidth =
        std::max(fm.horizontalAdvance(CopiesAndShare(m_figures.deckTotal, m_figures.deckTotal)),
                 fm.horizontalAdvance(CopiesAndShare(m_figures.offerTotal, m_figures.offerTotal)));
    for (const ChartRow& row : m_figures.rows) {
        m.labelWidth = std::max(m.labelWidth, fm.horizontalAdvance(row.label));
    }
    m.top = m.line + m.pad;
    // The half line is the gap between categories: a 16 pixel line gives rows of 40.
    m.rowHeight = 2 * m.line + m.line / 2;
    return m;
}

QSize BarChart::sizeHint() const {
    const Metrics m = Measure();
    const int legend =
        QFontMetrics(font()).horizontalAdvance(m_deckName + m_offerName) + 4 * m.line + 3 * m.pad;
    // An empty chart still takes the height of one row.
    const int rows = static_cast<int>(std::max<std::size_t>(m_figures.rows.size(), 1));
    // PaintRow spends four pads on gaps, so 24 leaves at least 20 for the longest bar; the 8 in
    // minimumSizeHint leaves 4.
    return {std::max(legend, m.labelWidth + m.valueWidth + 24 * m.pad),
            m.top + rows * m.rowHeight + m.pad};
}

QSize BarChart::minimumSizeHint() const {
    const Metrics m = Measure();
    const int rows = static_cast<int>(std::max<std::size_t>(m_figures.rows.size(), 1));
    // The full height: a chart squeezed shorter would draw its rows over
    // each other, so the scroll area around it scrolls instead.
    return {m.labelWidth + m.valueWidth + 8 * m.pad, m.top + rows * m.rowHeight + m.pad};
}

void BarChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void BarChart::PaintLegend(QPainter& painter, const Metrics& m) const {
    const QFontMetrics fm(font());
    int x = m.pad;
    const QBrush brushes[] = {palette().brush(QPalette::Highlight), palette().brush(QPalette::Mid)};
    const QString names[] = {m_deckName, m_offerName};
    for (int i = 0; i < 2; ++i) {
        const QRect swatch(x, m.pad / 2, m.line, m.line);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setBrush(brushes[i]);
        // An outline one pixel wide reaches one pixel past the rectangle's right and bottom, so
        // the rectangle is shrunk to keep the swatch one line square.
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        x += m.line + m.pad / 2;
        painter.drawText(QRect(x, m.pad / 2, fm.horizontalAdvance(names[i]) + 1, m.line),
                         Qt::AlignLeft | Qt::AlignVCenter, names[i]);
        x += fm.horizontalAdvance(names[i]) + 2 * m.pad;
    }
}

void BarChart::PaintRow(QPainter& painter, const Metrics& m, int row, double widest) const {
    const ChartRow& figures = m_figures.rows[static_cast<std::size_t>(row)];
    const int y = m.top + row * m.rowHeight;
    const int barLeft = m.pad + m.labelWidth + m.pad;
    // Never below 1, so a widget narrower than its columns cannot give a bar a negative length.
    const int room = std::max(1, width() - barLeft - m.pad - m.valueWidth - m.pad);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(m.pad, y, m.labelWidth, 2 * m.line), Qt::AlignRight | Qt::AlignVCenter,
                     figures.label);
    const std::pair<std::int64_t, std::int64_t> sides[] = {{figures.deck, m_figures.deckTotal},
                                                           {figures.offer, m_figures.offerTotal}};
    const QBrush brushes[] = {palette().brush(QPalette::Highlight), palette().brush(QPalette::Mid)};
    for (int side = 0; side < 2; ++side) {
        const auto [copies, total] = sides[side];
        const double share =
            total > 0 ? static_cast<double>(copies) / static_cast<double>(total) : 0.0;
        // With 200 pixels of room and a widest share of 0.25, a share of 0.1 gives 80 pixels. A
        // share too small for half a pixel gets no bar, but its figures are still written.
        const int length = widest > 0 ? static_cast<int>(share / widest * room + 0.5) : 0;
        const int top = y + side * m.line;
        if (length > 0) {
            painter.setPen(palette().color(QPalette::Dark));
            painter.setBrush(brushes[side]);
            painter.drawRect(QRect(barLeft, top + 1, length, m.line - 2).adjusted(0, 0, -1, -1));
        }
        painter.setPen(palette().color(QPalette::WindowText));
        // The text follows the bar's end; the room kept for the value column lets it fit even
        // after the longest bar.
        painter.drawText(QRect(barLeft + length + m.pad / 2, top, m.valueWidth + m.pad, m.line),
                         Qt::AlignLeft | Qt::AlignVCenter, CopiesAndShare(copies, total));
    }
}

void BarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Metrics m = Measure();
    PaintLegend(painter, m);
    // Taken over both sides and all rows before any row is drawn, since a scale per side or per
    // row would make the lengths incomparable. It stays 0 when there is nothing to show, and
    // PaintRow then draws no bars.
    double widest = 0.0;
    for (const ChartRow& row : m_figures.rows) {
        if (m_figures.deckTotal > 0) {
            widest = std::max(
                widest, static_cast<double>(row.deck) / static_cast<double>(m_figures.deckTotal));
        }
        if (m_figures.offerTotal > 0) {
            widest = std::max(
                widest, static_cast<double>(row.offer) / static_cast<double>(m_figures.offerTotal));
        }
    }
    for (int row = 0; row < static_cast<int>(m_figures.rows.size()); ++row) {
        PaintRow(painter, m, row, widest);
    }
}

}  // namespace mervick::ui
