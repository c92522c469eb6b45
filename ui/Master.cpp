#include "Master.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <mervick/build_command.h>
#include <mervick/commands.h>
#include <mervick/deck_build.h>
#include <mervick/deck_save.h>
#include <mervick/errors.h>
#include <mervick/global.h>
#include <mervick/locations.h>
#include <mervick/messages.h>
#include <mervick/native_path.h>
#include <mervick/system_error.h>
#include <mervick/terminal_text.h>

#include "About.h"
#include "accessible_names.h"
#include "busy_cursor.h"
#include "classic_font.h"
#include "deck_lines_model.h"
#include "desktop.h"
#include "display_text.h"
#include "fit_text.h"
#include "help_viewer.h"
#include "hq_box.h"
#include "list_hints.h"
#include "path_text.h"
#include "push_button.h"
#include "refine_dialog.h"
#include "spin_edit.h"
#include "window_placement.h"

namespace mervick::ui {
namespace detail {

/// A bevel of which only the top edge is drawn: a dark line over a light one.
class TopLine final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, 1, width() - 1, 1);
    }
};

}  // namespace detail

namespace {

/// A Start-menu shortcut on Windows starts the program in its own folder
/// (Program Files), which a player may not write to: an installed program's
/// dialogs start in the remembered deck folder or the player's documents
/// instead. A Linux desktop starts programs in the home folder, a good first
/// folder already.
#ifdef Q_OS_WIN
constexpr bool kInstalledDialogsAvoidStartFolder = true;
#else
constexpr bool kInstalledDialogsAvoidStartFolder = false;
#endif

struct LimitRow final {
    DrawType type;
    int top;
    const char* labelName;
    const char* caption;
    const char* limitName;
    const char* refineName;
};

constexpr std::array<LimitRow, 5> kLimitRows = {{
    {DrawType::Asset, 56, "Label2", "Assets:", "AssetLimit", "AssetRefine"},
    {DrawType::Base, 88, "Label4", "Bases:", "BaseLimit", "BaseRefine"},
    {DrawType::Enhancement, 120, "Label5", "Enhancements:", "EnhanceLimit", "EnhanceRefine"},
    {DrawType::Intervention, 152, "Label6", "Interventions:", "IntervenLimit", "IntervenRefine"},
    {DrawType::Program, 184, "Label7", "Programs:", "ProgramLimit", "ProgramRefine"},
}};

/// The rows FitPopupToItems measures: every row of any real headquarters
/// list, while a list of a million lines costs no more than this many.
constexpr int kMeasuredHqRows = 1000;

/// Widens the drop-down list (not the box) until every item shows whole
/// (every item among the first kMeasuredHqRows).
void FitPopupToItems(QComboBox& box) {
    QAbstractItemView* view = box.view();
    int widest = 0;
    const int rows = std::min(box.count(), kMeasuredHqRows);
    for (int row = 0; row < rows; ++row) {
        widest = std::max(widest, view->sizeHintForIndex(box.model()->index(row, 0)).width());
    }
    int width = widest + 2 * view->frameWidth();
    if (box.count() > box.maxVisibleItems()) {
        width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    }
    view->setMinimumWidth(std::max(width, box.width()));
}

/// Makes `heading`'s accelerator give `list` the focus: the lists are no tab
/// stops, so this is the keyboard's way into them. The heading keeps the size
/// of its caption without the ampersand.
void SetListHeading(QLabel& heading, QListView& list) {
    heading.setBuddy(&list);
    heading.adjustSize();
}

}  // namespace

TMasterForm::TMasterForm(Global& global, DeckState& state, Desktop& desktop,
                         const std::filesystem::path& programDirectory, QWidget* parent)
    : QMainWindow(parent), m_global(global), m_state(state), m_desktop(desktop) {
    setObjectName(QStringLiteral("MasterForm"));
    setWindowTitle(ToDisplay(kProgramTitle));
    setFont(ClassicFont(font()));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    m_helpFiles = HelpFilePlaces(FromPath(PathBytes(programDirectory)));
    CreateMenu();
    CreateControls();
    CreateListHints();
    NameControls(*this);
    KeepOutOfAccessibleTree(*CardListName);
    KeepOutOfAccessibleTree(*ResultListName);
    // The design's outer size less a classic frame (a 4-pixel border on each
    // side, a 19-pixel caption and a 19-pixel menu bar): the controls stand in
    // a client area of 528 x 302 under whatever menu bar this platform draws,
    // larger only where a larger font (a higher font DPI) needs the room: for
    // the labels, and for four digits in each limit edit (the total below
    // them widens with them).
    // The two lists show as many characters of a name as at the design's
    // size, so a larger font cuts no more names than the design does.
    std::vector<NeededWidth> widths;
    for (SpinEdit* edit : m_limitEdits) {
        widths.push_back({edit, WidthToShow(*edit, QString(edit->maxLength(), QLatin1Char('9')))});
    }
    for (QListView* list : {CardList, ResultList}) {
        widths.push_back({list, WidthForDesignText(*list, list->width())});
    }
    const QSize client =
        FitTextToPlaces(*centralWidget(), QSize(kClientWidth, kClientHeight), widths);
    const int menuHeight = menuBar()->heightForWidth(client.width());
    resize(client.width(),
           client.height() + (menuHeight > 0 ? menuHeight : menuBar()->sizeHint().height()));
    setAcceptDrops(true);
    FormCreate(programDirectory);
}

std::filesystem::path TMasterForm::SettingsFile() const {
    return m_settings.File();
}

void TMasterForm::CreateMenu() {
    QMenu* file1 = menuBar()->addMenu(QStringLiteral("&File"));
    file1->setObjectName(QStringLiteral("File1"));
    QAction* exit1 = file1->addAction(QStringLiteral("E&xit"), this, &TMasterForm::Exit1Click);
    exit1->setObjectName(QStringLiteral("Exit1"));

    CreateDeckMenu();

    QMenu* help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    help1->setObjectName(QStringLiteral("Help1"));
    help1->addAction(QStringLiteral("&Contents"), this, &TMasterForm::Contents1Click)
        ->setObjectName(QStringLiteral("Contents1"));
    help1->addAction(QStringLiteral("&About"), this, &TMasterForm::About1Click)
        ->setObjectName(QStringLiteral("About1"));
    help1->addSeparator()->setObjectName(QStringLiteral("N2"));
    help1
        ->addAction(QStringLiteral("Tandrel &Home Page"), this, &TMasterForm::TandrelHomepage1Click)
        ->setObjectName(QStringLiteral("TandrelHomepage1"));
    help1
        ->addAction(QStringLiteral("&Zelvane Home Page"), this, &TMasterForm::ZelvaneHomePage1Click)
        ->setObjectName(QStringLiteral("ZelvaneHomePage1"));
}

void TMasterForm::CreateControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    const auto label = [client](const char* name, const QString& text, int left, int top) {
        auto* l = new QLabel(text, client);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        l->move(left, top);
        l->adjustSize();
        return l;
    };
    const auto button = [client](const char* name, const QString& caption, QRect place) {
        auto* b = new PushButton(caption, client);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        return b;
    };
    // Views over models that make a row's text when it is drawn: a list of
    // a million lines costs a row count, not a widget item per line.
    const auto list = [client](const char* name, QRect place, DeckLinesModel*& model) {
        auto* l = new QListView(client);
        model = new DeckLinesModel(l);
        l->setModel(model);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(place);
        l->setFocusPolicy(Qt::ClickFocus);
        l->setUniformItemSizes(true);
        l->setToolTip(QString());
        return l;
    };

    MenuSeperator = new detail::TopLine(client);
    MenuSeperator->setObjectName(QStringLiteral("MenuSeperator"));
    MenuSeperator->setGeometry(0, 0, 527, 17);

    QLabel* cardHeading = label("Label1", QStringLiteral("Card S&election:"), 8, 8);
    CardList = list("CardList", QRect(8, 24, 153, 239), m_cardModel);
    SetListHeading(*cardHeading, *CardList);
    CardListName = label("CardListName", QStringLiteral("CardListName"), 16, 32);
    CardListName->hide();
    ResultListName = label("ResultListName", QStringLiteral("ResultListName"), 16, 48);
    ResultListName->hide();

    // Each caption is its control's label, read out when the control
    // takes the focus.
    QLabel* hqLabel = label("Label3", QStringLiteral("HQ:"), 168, 24);
    HQBox = new HqBox(client);
    HQBox->setObjectName(QStringLiteral("HQBox"));
    HQBox->setGeometry(208, 24, 153, 21);
    HQBox->setEditable(true);
    // A typed text is read as it stands: never added to the items, and
    // never completed into an item that differs only in letter case.
    HQBox->setInsertPolicy(QComboBox::NoInsert);
    HQBox->completer()->setCaseSensitivity(Qt::CaseSensitive);
    connect(HQBox, &QComboBox::activated, HQBox, &HqBox::ShowStart);
    // What the player types is saved with the deck as single bytes: a
    // character those cannot hold is refused with a beep, as it is typed or
    // pasted, rather than saved as "?".
    HQBox->setValidator(new DisplayTextValidator(HQBox));
    connect(HQBox->lineEdit(), &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    // Whole names in the drop-down list, never cut in the middle.
    HQBox->view()->setTextElideMode(Qt::ElideRight);
    // A model over the loaded choices, as the lists have: a million
    // headquarters lines make no million widget items. The box's size is
    // its fixed geometry, so it never measures its items (the default
    // policy would, once over every row), and the drop-down list lays its
    // rows out as one height.
    m_hqModel = new DeckLinesModel(HQBox);
    HQBox->setModel(m_hqModel);
    HQBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* rows = qobject_cast<QListView*>(HQBox->view())) {
        rows->setUniformItemSizes(true);
    }
    ShowHqItems({std::string(kRandomHq), std::string(kNormalHq)});
    HQBox->SetValue(ToDisplay(kNormalHq));
    HQBox->setEnabled(false);
    hqLabel->setBuddy(HQBox);

    for (std::size_t i = 0; i < kLimitRows.size(); ++i) {
        const LimitRow& row = kLimitRows[i];
        QLabel* caption = label(row.labelName, QString::fromLatin1(row.caption), 168, row.top);
        // The limit is the one truth; the spin edit is a view over it.
        auto* edit = new SpinEdit(m_state.limits[i], client);
        edit->setObjectName(QString::fromLatin1(row.limitName));
        edit->setGeometry(248, row.top, 49, 22);
        edit->setMaxLength(4);
        caption->setBuddy(edit);
        connect(edit, &SpinEdit::changed, this, &TMasterForm::AssetLimitChange);
        m_limitEdits[i] = edit;
        m_refineButtons[i] =
            button(row.refineName, QStringLiteral("Refine"), QRect(304, row.top, 57, 25));
        m_refineButtons[i]->setEnabled(false);
    }
    connect(m_refineButtons[0], &QPushButton::clicked, this, &TMasterForm::AssetRefineClick);
    connect(m_refineButtons[1], &QPushButton::clicked, this, &TMasterForm::BaseRefineClick);
    connect(m_refineButtons[2], &QPushButton::clicked, this, &TMasterForm::EnhanceRefineClick);
    connect(m_refineButtons[3], &QPushButton::clicked, this, &TMasterForm::IntervenRefineClick);
    connect(m_refineButtons[4], &QPushButton::clicked, this, &TMasterForm::ProgramRefineClick);

    auto* bevel1 = new detail::TopLine(client);
    bevel1->setObjectName(QStringLiteral("Bevel1"));
    bevel1->setGeometry(168, 222, 193, 9);
    QLabel* totalLabel = label("Label8", QStringLiteral("Total:"), 168, 237);
    TotalBox = new QLineEdit(QStringLiteral("0"), client);
    totalLabel->setBuddy(TotalBox);
    TotalBox->setObjectName(QStringLiteral("TotalBox"));
    TotalBox->setGeometry(248, 237, 49, 21);
    TotalBox->setReadOnly(true);
    TotalBox->setFocusPolicy(Qt::ClickFocus);
    GlobalRefine = button("GlobalRefine", QStringLiteral("Refine"), QRect(304, 237, 57, 25));
    GlobalRefine->setEnabled(false);
    connect(GlobalRefine, &QPushButton::clicked, this, &TMasterForm::GlobalRefineClick);

    QLabel* resultHeading = label("Label9", QStringLiteral("&Results:"), 368, 8);
    ResultList = list("ResultList", QRect(368, 24, 153, 239), m_resultModel);
    SetListHeading(*resultHeading, *ResultList);

    OpenButton = button("OpenButton", QStringLiteral("&Load Selection"), QRect(8, 272, 121, 25));
    OpenButton->setToolTip(QStringLiteral("Analyze a deck"));
    BuildButton = button("BuildButton", QStringLiteral("&Build Deck"), QRect(139, 272, 121, 25));
    BuildButton->setEnabled(false);
    SaveButton = button("SaveButton", QStringLiteral("&Save Deck"), QRect(269, 272, 121, 25));
    SaveButton->setEnabled(false);
    CloseButton = button("CloseButton", QStringLiteral("&Close"), QRect(400, 272, 121, 25));
    connect(OpenButton, &QPushButton::clicked, this, &TMasterForm::OpenButtonClick);
    connect(BuildButton, &QPushButton::clicked, this, &TMasterForm::BuildButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TMasterForm::SaveButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TMasterForm::CloseButtonClick);

    // Below the client area, so the controls keep their places; hidden, and
    // taking no room, while no rule is set.
    RulesLine = new QLabel(this);
    RulesLine->setObjectName(QStringLiteral("RulesLine"));
    RulesLine->setTextFormat(Qt::PlainText);
    statusBar()->setObjectName(QStringLiteral("RulesBar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(RulesLine, 1);
    statusBar()->hide();

    const std::vector<QWidget*> tabOrder = {CloseButton,
                                            OpenButton,
                                            BuildButton,
                                            SaveButton,
                                            HQBox,
                                            m_limitEdits[0],
                                            m_limitEdits[1],
                                            m_limitEdits[2],
                                            m_limitEdits[3],
                                            m_limitEdits[4],
                                            m_refineButtons[0],
                                            m_refineButtons[1],
                                            m_refineButtons[2],
                                            m_refineButtons[3],
                                            m_refineButtons[4],
                                            GlobalRefine};
    for (std::size_t i = 1; i < tabOrder.size(); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    OpenButton->setFocus();
}

void TMasterForm::ShowHqItems(std::vector<std::string> items) {
    m_hqItems = std::move(items);
    m_hqModel->Show(m_hqItems.size(), [this](std::size_t row) { return m_hqItems[row]; });
}

void TMasterForm::FormCreate(const std::filesystem::path& programDirectory) {
    const Locations locations = FindLocations(programDirectory, LocationEnvironment::FromProcess());
    // A refused settings folder is no failure of the player's: a line for
    // whoever started the program, nothing in the window.
    m_settings = PlayerSettings(locations, [](const std::string& line) {
        std::fputs((MessageToUtf8(line) + "\n").c_str(), stderr);
    });
    if (!locations.userCardDataProblem.empty()) {
        std::fputs((MessageToUtf8("mervick: " + locations.userCardDataProblem) + "\n").c_str(),
                   stderr);
    }
    m_installed = locations.installed;
    m_programDirectory = locations.programDirectory;
    if (!m_global.StartupCheck(locations.programDirectory, locations.cardDataFile)) {
        // The window is not placed yet: a box over it would stand in the
        // screen's corner, so this one is centred on the screen instead.
        const std::string& problem = m_global.StartupProblem();
        m_desktop.showMessage(
            nullptr, MessageToDisplay(problem.empty() ? kMissingCardDataMessage : problem));
        OpenButton->setEnabled(false);
    }
    CentreOnScreenOnceFramed(*this, m_desktop.screenSize(), m_desktop.availableArea());
}

void TMasterForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMasterForm::FormResize() {
    const int outerWidth = frameGeometry().width();
    if (outerWidth > 721) {
        MenuSeperator->resize(outerWidth - 10, MenuSeperator->height());
    }
}

QString TMasterForm::RememberedDeckDirectory() {
    return FromPath(m_settings.DeckDirectory());
}

QString TMasterForm::InstalledStartFolder() {
    if (!kInstalledDialogsAvoidStartFolder || !m_installed) {
        return QString();
    }
    const QString remembered = RememberedDeckDirectory();
    return remembered.isEmpty() ? m_desktop.documentsFolder() : remembered;
}

void TMasterForm::OpenButtonClick() {
    QString folder = RememberedDeckDirectory();
    if (folder.isEmpty()) {
        folder = InstalledStartFolder();
    }
    const QString chosen = m_desktop.openFileName(this, folder, QStringLiteral("*.txt"));
    if (chosen.isEmpty()) {
        return;
    }
    LoadSelectionFile(chosen);
}

bool TMasterForm::OpenSelectionFile(const std::filesystem::path& path) {
    if (!OpenButton->isEnabled() || path.empty()) {
        return false;
    }
    LoadSelectionFile(path);
    return true;
}

bool TMasterForm::OpenSelectionFile(const QString& path) {
    return OpenSelectionFile(ToPath(path));
}

namespace {

/// The one local file a drop carries, or an empty path. QUrl::toLocalFile
/// decodes the name as UTF-8 and turns every other byte into U+FFFD; the
/// encoded form keeps such a byte as "%E9", so on POSIX the name's bytes come
/// from there. Windows names are UTF-16, which toLocalFile keeps whole.
std::filesystem::path DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
        return {};
    }
    const QUrl url = data->urls().front();
    if (!url.isLocalFile()) {
        return {};
    }
#ifdef Q_OS_WIN
    return ToPath(url.toLocalFile());
#else
    QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!url.host().isEmpty()) {
        // As toLocalFile names a file on another host: "//host/path".
        bytes.prepend(url.host(QUrl::FullyEncoded).toLatin1()).prepend("//");
    }
    return std::filesystem::path(bytes.toStdString());
#endif
}

}  // namespace

void TMasterForm::dragEnterEvent(QDragEnterEvent* event) {
    if (OpenButton->isEnabled() && !DroppedFile(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void TMasterForm::dropEvent(QDropEvent* event) {
    if (OpenSelectionFile(DroppedFile(event->mimeData()))) {
        event->acceptProposedAction();
    }
}

void TMasterForm::LoadSelectionFile(const QString& path) {
    LoadSelectionFile(ToPath(path));
}

void TMasterForm::LoadSelectionFile(const std::filesystem::path& path) {
    std::optional<DeckFileError> failure;
    // The load works on a copy of the settings, so a cancelled load leaves
    // the window as it was; any other ending keeps what the load made of it.
    RefineSettings settings = m_state.settings;
    try {
        {
            const BusyCursor busy(m_desktop);
            LoadedSelection loaded;
            {
                QElapsedTimer clock;
                clock.start();
                std::unique_ptr<QProgressDialog> progress;
                qint64 shownAt = 0;
                const auto report = [&](std::int64_t lines) {
                    const qint64 now = clock.elapsed();
                    if (progress && now - shownAt < 50) {
                        return true;  // a few updates a second are enough to see and to cancel
                    }
                    shownAt = now;
                    if (!progress && now >= m_loadProgressDelayMs) {
                        progress = std::make_unique<QProgressDialog>(this);
                        progress->setObjectName(QStringLiteral("LoadProgress"));
                        // Without a window manager nobody else hands the
                        // keyboard back once the dialog is gone.
                        connect(progress.get(), &QObject::destroyed, this, [this] {
                            if (isVisible()) {
                                activateWindow();
                            }
                        });
                        progress->setWindowTitle(ToDisplay(kProgramTitle));
                        progress->setWindowModality(Qt::WindowModal);
                        progress->setRange(0, 0);  // the line count says how far it got
                        progress->setMinimumDuration(0);
                        progress->show();
                    }
                    if (progress) {
                        progress->setLabelText(
                            QStringLiteral("Loading the selection: %L1 lines read").arg(lines));
                        QCoreApplication::processEvents();
                        return !progress->wasCanceled();
                    }
                    return true;
                };
                try {
                    loaded = mervick::LoadSelectionFile(path, settings, m_global, {}, report);
                } catch (const LoadCancelled&) {
                    return;
                }
            }
            m_state.settings = settings;
            m_state.rules = {};
            m_loadedFile = loaded.file;
            m_state.selection = std::move(loaded.selection);
            m_cardLines = std::move(loaded.cardList);
            m_cardModel->Show(m_cardLines.Size(),
                              [this](std::size_t row) { return m_cardLines.Text(row); });
            m_heldHqText.reset();  // the load's HQ text replaces the player's
            ShowHqItems(std::move(loaded.hqChoices.items));
            HQBox->SetValue(ToDisplay(loaded.hqChoices.text));
            FitPopupToItems(*HQBox);
            HQBox->setEnabled(true);
            GlobalRefine->setEnabled(true);
            for (const DrawType type : kDrawTypes) {
                m_refineButtons[Index(type)]->setEnabled(loaded.available[Index(type)].has_value());
            }
            ApplyLoadAvailability(loaded.available, m_state.limits);
            RememberDeckDirectory(loaded.file);
        }
        BuildButton->setEnabled(LimitTotal(m_state.limits) > 0);
        SaveButton->setEnabled(false);
        ShowRules();
        return;
    } catch (const DeckFileError& error) {
        m_state.settings = settings;
        failure = error;
    } catch (const std::bad_alloc&) {
        m_state.settings = settings;
        failure = LoadFailure(path, std::string(kListBeyondMemoryMessage));
    } catch (const std::exception& e) {
        m_state.settings = settings;
        failure = LoadFailure(path, e.what());
    } catch (...) {
        m_state.settings = settings;
        failure = LoadFailure(path, "unknown failure");
    }
    LoadFailed(*failure);
}

void TMasterForm::RememberDeckDirectory(const std::filesystem::path& file) {
    m_settings.RememberDeckDirectory(file.parent_path());
}

void TMasterForm::LoadFailed(const DeckFileError& error) {
    // The window is reset before the message shows, so that behind it the
    // player already sees what the failed load left.
    m_cardModel->Clear();
    m_cardLines.Clear();
    BuildButton->setEnabled(false);
    HQBox->setEnabled(false);
    GlobalRefine->setEnabled(false);
    for (std::size_t i = 0; i < m_state.limits.size(); ++i) {
        m_refineButtons[i]->setEnabled(false);
        m_state.limits[i].SetEnabled(false);
    }
    SaveButton->setEnabled(false);
    m_state.rules = {};
    ShowRules();
    m_desktop.showMessage(this, MessageToDisplay(error.message()), Detail(error.what()));
}

void TMasterForm::AssetLimitChange() {
    try {
        const std::int64_t sum = LimitTotal(m_state.limits);
        TotalBox->setText(QString::number(sum));
        BuildButton->setEnabled(sum > 0);
        UpdateDeckMenu();
    } catch (const std::exception&) {
        // The total is a display; a failure leaves the rest as it was.
    }
}

QString TMasterForm::HqChoice() const {
    return m_heldHqText.value_or(HQBox->currentText());
}

BuildChoices TMasterForm::ChoicesNow() const {
    return BuildChoices{.hqText = FromDisplay(HqChoice()),
                        .limits = LimitValues(m_state.limits),
                        .seed = DeckRandom::SeedFromClock(),
                        .order = LocaleNameOrder(QLocale()),
                        .rules = m_state.rules};
}

void TMasterForm::ShowBuildFailure(const std::exception& error, const BuildChoices& choices) {
    const BuildFailureMessage message = DescribeBuildFailure(error, choices);
    m_desktop.showMessage(this, Detail(message.text),
                          message.detail.empty() ? QString() : Detail(message.detail));
}

void TMasterForm::BuildButtonClick() {
    BuildChoices choices;
    try {
        choices = ChoicesNow();
        ShowBuiltDeck(
            BuildDeck(m_state.selection, m_state.settings, m_global, MakeBuildRequest(choices)));
        SaveButton->setEnabled(true);
        RememberBuild(CommandFor(choices));
    } catch (const std::exception& e) {
        RememberBuild(std::nullopt);
        ShowBuiltDeck({});
        ShowBuildFailure(e, choices);
        SaveButton->setEnabled(false);
    }
}

void TMasterForm::ShowBuiltDeck(BuiltDeck deck) {
    m_state.deck = std::move(deck);
    m_resultModel->Show(m_state.deck.size(), [this](std::size_t row) {
        return FormatDeckLine(m_state.deck[row].count, m_state.deck[row].name);
    });
}

void TMasterForm::SaveButtonClick() {
    // After the first save the dialog stays where the player left it.
    const QString folder = m_lastSaveName.isEmpty() ? InstalledStartFolder() : QString();
    const QString chosen = m_desktop.saveFileName(this, folder, m_lastSaveName);
    if (chosen.isEmpty()) {
        return;
    }
    m_lastSaveName = chosen;
    try {
        const BusyCursor busy(m_desktop);
        SaveDeckFile(ToPath(chosen), m_state.deck, m_saveReaderDeadline);
    } catch (const std::exception& e) {
        m_desktop.showMessage(this, Detail(e.what()));
    }
}

void TMasterForm::CloseButtonClick() {
    QApplication::quit();
}

void TMasterForm::Exit1Click() {
    close();
}

void TMasterForm::RunRefine(RefineDialog* dialog, std::span<const DrawType> types, bool general) {
    if (dialog == nullptr) {
        return;
    }
    try {
        const BusyCursor busy(m_desktop);
        dialog->FormShow();
        if (m_desktop.execDialog(*dialog) == QDialog::Accepted) {
            Recount(types, m_state.selection, m_state.settings, m_global, m_state.limits);
            if (general) {
                m_refineButtons[Index(DrawType::Program)]->setEnabled(m_state.settings.GlobalCyb);
            }
        }
    } catch (const std::exception& e) {
        m_desktop.showMessage(this, Detail(e.what()));
    }
}

void TMasterForm::AssetRefineClick() {
    RunRefine(m_dialogs.asset, std::array{DrawType::Asset}, false);
}

void TMasterForm::BaseRefineClick() {
    RunRefine(m_dialogs.base, std::array{DrawType::Base}, false);
}

void TMasterForm::EnhanceRefineClick() {
    RunRefine(m_dialogs.enhancement, std::array{DrawType::Enhancement}, false);
}

void TMasterForm::IntervenRefineClick() {
    RunRefine(m_dialogs.intervention, std::array{DrawType::Intervention}, false);
}

void TMasterForm::ProgramRefineClick() {
    RunRefine(m_dialogs.program, std::array{DrawType::Program}, false);
}

void TMasterForm::GlobalRefineClick() {
    RunRefine(m_dialogs.general, kDrawTypes, true);
}

void TMasterForm::SetHelpFile(const QStringList& places) {
    m_helpFiles = places;
    if (m_help != nullptr) {
        delete m_help;
        m_help = nullptr;
    }
}

void TMasterForm::Contents1Click() {
    // The help window is made on first use and kept; it is a window of its
    // own, so the main window does not wait for it.
    if (m_help == nullptr) {
        m_help = new HelpViewer(m_desktop, m_helpFiles, this);
    }
    if (m_help->showContents(this)) {
        m_help->jumpToTopic(this, QString::fromLatin1(kHelpContentsTopic));
    }
}

void TMasterForm::About1Click() {
    if (m_about != nullptr) {
        m_desktop.execDialog(*m_about);
    }
}

void TMasterForm::TandrelHomepage1Click() {
    m_desktop.openUrl(TandrelHomePage());
}

void TMasterForm::ZelvaneHomePage1Click() {
    m_desktop.openUrl(ZelvaneHomePage());
}

void TMasterForm::CreateListHints() {
    m_cardListHints = new ListHints(*CardList, *CardListName, this);
    connect(m_cardListHints, &ListHints::mouseMoved, this, &TMasterForm::CardListMouseMove);
    m_resultListHints = new ListHints(*ResultList, *ResultListName, this);
    connect(m_resultListHints, &ListHints::mouseMoved, this, &TMasterForm::ResultListMouseMove);
}

void TMasterForm::CardListMouseMove(QPoint pos) {
    m_cardListHints->update(pos);
}

void TMasterForm::ResultListMouseMove(QPoint pos) {
    m_resultListHints->update(pos);
}

}  // namespace mervick::ui
