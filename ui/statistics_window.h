#pragma once
// Deck, Statistics: a window of its own beside the main window, comparing
// the built deck with what the selection offers under the filters, as bar
// charts with their figures in tables a screen reader reads.

#include <vector>

#include <QMainWindow>
#include <QString>

#include <mervick/deck/deck_statistics.h>

#include "bar_chart.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace mervick::ui {

class Desktop;

/// What the window shows: its charts, and the same figures as the text
/// Copy puts on the clipboard.
struct StatisticsFigures final {
    std::vector<ChartFigures> charts;
    QString text;
};

/// The charts of a built deck beside what the selection offers: copies per
/// type, per rarity, per resource, then each statistic's values in core's
/// order; with the two sides' StatisticsText as the text.
StatisticsFigures FiguresOf(const DeckStatistics& deck, const DeckStatistics& offer);

class StatisticsWindow final : public QMainWindow {
    Q_OBJECT

public:
    /// A top-level window of its own: the main window does not wait for it.
    /// It first shows centred on `parent`'s window.
    explicit StatisticsWindow(Desktop& desktop, QWidget* parent = nullptr);

    /// Shows `figures`, keeping the chart the player is looking at.
    void ShowFigures(const StatisticsFigures& figures);
    /// Shows why there are no figures (nothing loaded, or a failure) in
    /// place of the charts.
    void ShowNote(const QString& note);
    /// Shows the window, or raises it when it is open already.
    void BringUp();

public slots:
    /// Copy: the figures as text on the clipboard.
    void CopyButtonClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MakePages(const std::vector<ChartFigures>& charts);
    void FillPage(int index, const ChartFigures& chart);

    Desktop& m_desktop;
    QString m_text;
    bool m_placed = false;
    QListWidget* ChartList = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* NoteLine = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* CloseButton = nullptr;
};

}  // namespace mervick::ui
