/*
 * Turns the statistics of two sides, a deck and an offer, into chart figures and a text, and shows
 * them in a window with a list of charts beside one page per chart. FiguresOf works the figures
 * out without touching a widget; ShowFigures then has MakePages rebuild the pages if the chart
 * titles have changed, and FillPage write the figures into them. Row i of ChartList and page i of
 * m_pages belong to the same chart, and the code relies on that order. m_text holds what the copy
 * button puts on the clipboard. BringUp puts the window in front of the player.
 */
#include "statistics_window.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <mervick/deck/deck_statistics.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/selection.h>
#include <mervick/text/messages.h>

#include "accessible_names.h"
#include "desktop.h"
#include "display_text.h"
#include "window_placement.h"

namespace mervick::ui {

namespace {

/// One chart's page: its summary line, the chart, and its figures as a table.
QWidget* MakePage(QWidget& parent) {
    auto* page = new QWidget(&parent);
    auto* summary = new QLabel(page);
    // FillPage finds the label, the chart and the table again by the names "Summary", "Chart" and
    // "Figures", so a name changed here has to change there too.
    summary->setObjectName(QStringLiteral("Summary"));
    summary->setWordWrap(true);
    auto* chart = new BarChart(MessageToDisplay(kStatisticsDeckSide),
                               MessageToDisplay(kStatisticsOfferSide), page);
    chart->setObjectName(QStringLiteral("Chart"));
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("ChartScroll"));
    // The scroll area becomes the chart's parent. FillPage still finds the chart from the page,
    // because findChild searches all levels below it.
    scroll->setWidget(chart);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The table beside it holds the same figures for the keyboard.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Made without rows, as FillPage sets their number for the chart. The columns are category,
    // deck and offer, the order in which FillPage writes the cells.
    auto* table = new QTableWidget(0, 3, page);
    table->setObjectName(QStringLiteral("Figures"));
    table->setHorizontalHeaderLabels({MessageToDisplay(kStatisticsCategoryColumn),
                                      MessageToDisplay(kStatisticsDeckSide),
                                      MessageToDisplay(kStatisticsOfferSide)});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the buttons; the arrows move inside it.
    table->setTabKeyNavigation(false);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    auto* row = new QHBoxLayout;
    // Spare width goes to the chart; the table keeps the width FillPage fixes for it.
    row->addWidget(scroll, 1);
    row->addWidget(table, 0);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(summary);
    layout->addLayout(row, 1);
    return page;
}

/// A name of the core's ("asset") as a row's label ("Asset").
QString Capitalised(std::string_view name) {
    QString text = ToDisplay(name);
    // An empty text has no first character to index. Letters after the first stay as the core
    // wrote them.
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

// A letter other than these four is shown itself, by way of Quoted, so an unexpected rarity still
// gets a label of its own.
QString RarityLabel(char letter) {
    switch (letter) {
        case 'C':
            return ToDisplay(kCommon);
        case 'U':
            return ToDisplay(kUncommon);
        case 'R':
            return ToDisplay(kRare);
        case 'V':
            return ToDisplay(kVeryRare);
        default:
            return MessageToDisplay(Quoted(std::string(1, letter)));
    }
}

// Starts a chart and leaves its rows and summary to the caller. The totals are the wholes that
// FillPage hands to CopiesAndShare along with each row's copies.
ChartFigures Chart(QString title, std::int64_t deckTotal, std::int64_t offerTotal) {
    ChartFigures chart;
    chart.title = std::move(title);
    chart.deckTotal = deckTotal;
    chart.offerTotal = offerTotal;
    return chart;
}

ChartFigures TypeChart(const DeckStatistics& deck, const DeckStatistics& offer) {
    ChartFigures chart = Chart(MessageToDisplay(kStatisticsTypesTitle), deck.copies, offer.copies);
    for (const DrawType type : kDrawTypes) {
        chart.rows.push_back(
            {Capitalised(TypeName(type)), deck.byType[Index(type)], offer.byType[Index(type)]});
    }
    chart.rows.push_back(
        {MessageToDisplay(kStatisticsHeadquartersRow), deck.headquarters, offer.headquarters});
    // Rows that are nearly always empty show only when they are not.
    if (deck.otherType != 0 || offer.otherType != 0) {
        // A figure on either side is enough to bring the row in: with 0 in the deck and 2 in the
        // offer it shows 0 and 2.
        chart.rows.push_back(
            {MessageToDisplay(kStatisticsOtherTypeRow), deck.otherType, offer.otherType});
    }
    if (deck.notFound != 0 || offer.notFound != 0) {
        chart.rows.push_back(
            {MessageToDisplay(kStatisticsNotFoundRow), deck.notFound, offer.notFound});
    }
    return chart;
}

// A key the map lacks counts as 0 copies. The map is const, so operator[], which would insert the
// key, is not available.
std::int64_t CopiesOf(const std::map<char, std::int64_t>& figures, char key) {
    const auto found = figures.find(key);
    return found == figures.end() ? 0 : found->second;
}

ChartFigures RarityChart(const DeckStatistics& deck, const DeckStatistics& offer) {
    // The totals start at 0 and grow with the rows below, so a share here is of the copies counted
    // by rarity, not of deck.copies as in the types chart.
    ChartFigures chart = Chart(MessageToDisplay(kStatisticsRarityTitle), 0, 0);
    std::set<char> letters;
    for (const auto* side : {&deck, &offer}) {
        for (const auto& [letter, copies] : side->byRarity) {
            letters.insert(letter);
        }
    }
    // The rarities in the game's order, from common up, then any other letter.
    constexpr std::string_view kOrder = "CURV";
    std::vector<char> ordered(kOrder.begin(), kOrder.end());
    // Letters found on neither side drop out, and letters outside kOrder follow in the set's
    // ascending order. If the sides hold X, R and C between them, "CURV" shrinks to C, R and the
    // loop below adds X: the rows are C, R, X.
    std::erase_if(ordered, [&](char letter) { return !letters.contains(letter); });
    for (const char letter : letters) {
        if (kOrder.find(letter) == std::string_view::npos) {
            ordered.push_back(letter);
        }
    }
    for (const char letter : ordered) {
        const std::int64_t inDeck = CopiesOf(deck.byRarity, letter);
        const std::int64_t offered = CopiesOf(offer.byRarity, letter);
        chart.rows.push_back({RarityLabel(letter), inDeck, offered});
        chart.deckTotal += inDeck;
        chart.offerTotal += offered;
    }
    return chart;
}

// One side's line for the summary: the cost sum of each resource, in the order of kResources.
QString CostSums(std::string_view side, const DeckStatistics& figures) {
    std::vector<std::pair<std::string_view, std::int64_t>> sums;
    for (const Resource resource : kResources) {
        sums.emplace_back(ResourceName(resource), figures.resources[Index(resource)].costSum);
    }
    return MessageToDisplay(CostSumsNote(side, sums));
}

ChartFigures ResourceChart(const DeckStatistics& deck, const DeckStatistics& offer) {
    ChartFigures chart =
        Chart(MessageToDisplay(kStatisticsResourcesTitle), deck.copies, offer.copies);
    // The false pass comes first, so the costing rows of all resources stand above the producing
    // rows. Both halves keep the order of kResources.
    for (const bool produced : {false, true}) {
        for (const Resource resource : kResources) {
            const ResourceFigures& inDeck = deck.resources[Index(resource)];
            const ResourceFigures& offered = offer.resources[Index(resource)];
            chart.rows.push_back(
                {MessageToDisplay(ResourceRowLabel(produced, ResourceName(resource))),
                 produced ? inDeck.producing : inDeck.costing,
                 produced ? offered.producing : offered.costing});
        }
    }
    // Two lines, the deck's above the offer's, as in the summary of a spread chart.
    chart.summary = CostSums(kStatisticsDeckSide, deck) + QLatin1Char('\n') +
                    CostSums(kStatisticsOfferSide, offer);
    return chart;
}

QString Spread(std::string_view side, const StatisticSpread& spread) {
    return MessageToDisplay(
        SpreadNote(side, spread.copies, spread.minimum, spread.median, spread.maximum));
}

ChartFigures SpreadChart(const StatisticSpread& deck, const StatisticSpread& offer) {
    // Both arguments must be the same statistic, since the title is taken from the deck's alone.
    // The totals include the copies without a number: 8 with a number and 2 without make 10, so
    // the last row is measured against the same whole as the others.
    ChartFigures chart =
        Chart(MessageToDisplay(StatisticChartTitle(TypeName(deck.type), deck.field)),
              deck.copies + deck.notANumber, offer.copies + offer.notANumber);
    // The values of both sides together, ascending and without repeats. With 1 and 3 in the deck
    // and 3 and 5 in the offer the rows are 1, 3 and 5; a side without a value shows 0 there, and
    // 2 and 4 get no row.
    std::set<std::int32_t> values;
    for (const auto* side : {&deck, &offer}) {
        for (const auto& [value, copies] : side->histogram) {
            values.insert(value);
        }
    }
    for (const std::int32_t value : values) {
        const auto inDeck = deck.histogram.find(value);
        const auto offered = offer.histogram.find(value);
        chart.rows.push_back({QString::number(value),
                              inDeck == deck.histogram.end() ? 0 : inDeck->second,
                              offered == offer.histogram.end() ? 0 : offered->second});
    }
    if (deck.notANumber != 0 || offer.notANumber != 0) {
        chart.rows.push_back(
            {MessageToDisplay(kStatisticsNotANumberRow), deck.notANumber, offer.notANumber});
    }
    chart.summary =
        Spread(kStatisticsDeckSide, deck) + QLatin1Char('\n') + Spread(kStatisticsOfferSide, offer);
    return chart;
}

// The caller chooses the horizontal alignment only. The item has no owner until setItem hands it
// to the table.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

}  // namespace

StatisticsFigures FiguresOf(const DeckStatistics& deck, const DeckStatistics& offer) {
    StatisticsFigures figures;
    figures.charts = {TypeChart(deck, offer), RarityChart(deck, offer), ResourceChart(deck, offer)};
    // Both sides list the same statistics in the same order; a spread one
    // side lacks (no figures at all) is compared with an empty one.
    const bool offerLeads = !offer.spreads.empty();
    // The loop runs over the side that has spreads, so a deck without any still gets a chart for
    // each of the offer's. If neither side has spreads, the three charts above are all there is.
    for (const StatisticSpread& spread : offerLeads ? offer.spreads : deck.spreads) {
        // Type and field are filled in before the search because SpreadChart takes its title from
        // the deck's spread, which may be this empty one.
        StatisticSpread other;
        other.type = spread.type;
        other.field = spread.field;
        for (const StatisticSpread& candidate : offerLeads ? deck.spreads : offer.spreads) {
            if (candidate.type == spread.type && candidate.field == spread.field) {
                other = candidate;
            }
        }
        // SpreadChart expects the deck first, whichever side leads the loop.
        figures.charts.push_back(offerLeads ? SpreadChart(other, spread)
                                            : SpreadChart(spread, other));
    }
    const std::string text = std::string(kStatisticsDeckSide) + "\n" + StatisticsText(deck) + "\n" +
                             std::string(kStatisticsOfferSide) + "\n" + StatisticsText(offer);
    figures.text = ToDisplay(text);
    return figures;
}

StatisticsWindow::StatisticsWindow(Desktop& desktop, QWidget* parent)
    : QMainWindow(parent), m_desktop(desktop) {
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(MessageToDisplay(kStatisticsWindowTitle) + QStringLiteral(" - ") +
                   MessageToDisplay(kProgramTitle));
    // A window of its own, not a child drawn inside the main window.
    setWindowFlag(Qt::Window);
    auto* client = new QWidget(this);
    setCentralWidget(client);

    auto* listLabel = new QLabel(MessageToDisplay(kStatisticsChartsLabel), client);
    ChartList = new QListWidget(client);
    ChartList->setObjectName(QStringLiteral("ChartList"));
    listLabel->setBuddy(ChartList);
    m_pages = new QStackedWidget(client);
    m_pages->setObjectName(QStringLiteral("ChartPages"));
    // Choosing a row brings up the page with the same index, so titles and pages must be added in
    // the same order. Clearing the list reports row -1, for which the stack has no page.
    connect(ChartList, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);
    NoteLine = new QLabel(client);
    NoteLine->setObjectName(QStringLiteral("NoteLine"));
    NoteLine->setWordWrap(true);
    NoteLine->setAlignment(Qt::AlignCenter);
    NoteLine->hide();

    CopyButton = new QPushButton(MessageToDisplay(kStatisticsCopyCaption), client);
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    connect(CopyButton, &QPushButton::clicked, this, &StatisticsWindow::CopyButtonClick);
    CloseButton = new QPushButton(MessageToDisplay(kStatisticsCloseCaption), client);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);

    auto* side = new QVBoxLayout;
    side->addWidget(listLabel);
    side->addWidget(ChartList, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(side);
    body->addWidget(m_pages, 1);
    // Takes the same place as the pages: ShowFigures and ShowNote show one of the two and hide the
    // other.
    body->addWidget(NoteLine, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CopyButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(client);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // Escape closes it as it closes the program's dialogs and the help.
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    // The pages do not exist yet; FillPage gives their charts and tables accessible names.
    NameControls(*this);

    // Room for the longest chart's rows and its table beside it, in the
    // font's own measure.
    const QFontMetrics fm(font());
    resize(fm.averageCharWidth() * 140, fm.height() * 36);
}

void StatisticsWindow::ShowFigures(const StatisticsFigures& figures) {
    m_text = figures.text;
    // Has to run before the loop, which expects a page at the index of every chart.
    MakePages(figures.charts);
    for (std::size_t i = 0; i < figures.charts.size(); ++i) {
        FillPage(static_cast<int>(i), figures.charts[i]);
    }
    const bool any = !figures.charts.empty();
    NoteLine->setVisible(!any);
    m_pages->setVisible(any);
    CopyButton->setEnabled(!m_text.isEmpty());
}

// Replaces the charts with a message and leaves nothing to copy. The pages are hidden, not
// deleted, so a later ShowFigures with the same titles returns to the page that was in view.
void StatisticsWindow::ShowNote(const QString& note) {
    m_text.clear();
    NoteLine->setText(note);
    NoteLine->show();
    m_pages->hide();
    CopyButton->setEnabled(false);
}

void StatisticsWindow::MakePages(const std::vector<ChartFigures>& charts) {
    bool same = ChartList->count() == static_cast<int>(charts.size());
    // Testing same first ends the loop at once when the counts differ, which keeps i inside
    // charts. Titles alone are compared, as FillPage rewrites the figures in any case.
    for (int i = 0; same && i < ChartList->count(); ++i) {
        same = ChartList->item(i)->text() == charts[static_cast<std::size_t>(i)].title;
    }
    if (same) {
        return;  // the same charts again: the page in view stays
    }
    ChartList->clear();
    while (m_pages->count() > 0) {
        // Removing a page moves the rest down, so the next one is again at 0. removeWidget leaves
        // the page alive, hence the delete.
        QWidget* page = m_pages->widget(0);
        m_pages->removeWidget(page);
        delete page;
    }
    // The pages are made after the buttons: Tab would reach their tables
    // last. Only the page in view takes the focus.
    QWidget* before = ChartList;
    for (const ChartFigures& chart : charts) {
        ChartList->addItem(chart.title);
        QWidget* page = MakePage(*m_pages);
        m_pages->addWidget(page);
        auto* table = page->findChild<QTableWidget*>(QStringLiteral("Figures"));
        // Links the tables into a chain behind the list: list, first table, second table and so
        // on.
        setTabOrder(before, table);
        before = table;
    }
    // The list as wide as its longest title, the rest for the charts.
    ChartList->setFixedWidth(ChartList->sizeHintForColumn(0) + 2 * ChartList->frameWidth() +
                             ChartList->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Without charts, before is still ChartList, and Tab goes from the list straight to the
    // buttons.
    setTabOrder(before, CopyButton);
    setTabOrder(CopyButton, CloseButton);
    // Selecting the first row also brings up the first page through the connection made in the
    // constructor.
    ChartList->setCurrentRow(charts.empty() ? -1 : 0);
}

// Sets everything that depends on the figures, because MakePages may have kept a page that still
// shows earlier ones.
void StatisticsWindow::FillPage(int index, const ChartFigures& chart) {
    QWidget* page = m_pages->widget(index);
    auto* summary = page->findChild<QLabel*>(QStringLiteral("Summary"));
    summary->setText(chart.summary);
    // The types and rarity charts set no summary; hiding the label gives its space to the chart.
    summary->setVisible(!chart.summary.isEmpty());
    auto* bars = page->findChild<BarChart*>(QStringLiteral("Chart"));
    bars->setFigures(chart);
    bars->setAccessibleName(chart.title);
    bars->setAccessibleDescription(chart.summary);
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("Figures"));
    table->setAccessibleName(chart.title + MessageToDisplay(kStatisticsFiguresSuffix));
    table->setAccessibleDescription(chart.summary);
    // Rows left over from a longer chart are dropped here, and setItem deletes the item it
    // replaces, so a page can be filled again and again.
    table->setRowCount(static_cast<int>(chart.rows.size()));
    for (int r = 0; r < table->rowCount(); ++r) {
        const ChartRow& row = chart.rows[static_cast<std::size_t>(r)];
        table->setItem(r, 0, Cell(row.label, Qt::AlignLeft));
        table->setItem(r, 1, Cell(CopiesAndShare(row.deck, chart.deckTotal), Qt::AlignRight));
        table->setItem(r, 2, Cell(CopiesAndShare(row.offer, chart.offerTotal), Qt::AlignRight));
    }
    // Every column whole: the figures are read here, never scrolled to.
    table->resizeColumnsToContents();
    // Comes after the columns, since the height of a wrapped text depends on the width it has.
    table->resizeRowsToContents();
    // Needs the final column widths. Columns of 240 in all, a frame of 1 on both sides and a
    // scroll bar of 16 give 258; the bar's room is kept even when no bar shows, so one appearing
    // covers no figures.
    table->setFixedWidth(table->horizontalHeader()->length() + 2 * table->frameWidth() +
                         table->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void StatisticsWindow::BringUp() {
    if (!m_placed && parentWidget() != nullptr) {
        // A large font on a small screen: never wider or taller than it.
        if (const QScreen* screen = parentWidget()->screen()) {
            const QSize room = screen->availableGeometry().size();
            // Cuts the size to nine tenths of the free screen area, width and height separately:
            // 980 by 576 on 1024 by 600 becomes 921 by 540. This precedes the placement, which
            // then works with the final size.
            resize(size().boundedTo(QSize(room.width() * 9 / 10, room.height() * 9 / 10)));
        }
        PlaceOverOwner(*this, *parentWidget());
    }
    // Later calls skip the sizing and placement, so the window stays where the player moved it.
    m_placed = true;
    show();
    // For a window that is already open, show does nothing; these two calls bring it to the front
    // and give it the keyboard.
    raise();
    activateWindow();
}

void StatisticsWindow::CopyButtonClick() {
    // With no text the clipboard keeps what it holds.
    if (!m_text.isEmpty()) {
        m_desktop.setClipboardText(m_text);
    }
}

void StatisticsWindow::closeEvent(QCloseEvent* event) {
    // Without a window manager nobody else hands the keyboard back to the
    // window the player came from.
    const bool wasActive = isActiveWindow();
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && wasActive && parentWidget() != nullptr &&
        parentWidget()->isVisible()) {
        // Reached only if this window was active before it closed, so closing it from elsewhere
        // takes the keyboard from no other window. The parent may be a widget inside a window,
        // hence window().
        parentWidget()->window()->activateWindow();
    }
}

}  // namespace mervick::ui
