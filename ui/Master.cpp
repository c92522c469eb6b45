#include "Master.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <mervick/cards/global.h>
#include <mervick/commands/build_command.h>
#include <mervick/commands/commands.h>
#include <mervick/deck/deck_build.h>
#include <mervick/deck/deck_save.h>
#include <mervick/files/locations.h>
#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>
#include <mervick/text/terminal_text.h>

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
#include "load_progress.h"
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

/// What a control of the main window is; each kind is made the one way the
/// window uses it.
enum class ControlKind : std::uint8_t {
    Line,    ///< the top edge of a bevel (detail::TopLine)
    Label,   ///< a plain-text label as large as its text, at the place's top left
    List,    ///< a list over a DeckLinesModel, reached by its heading's accelerator
    HqBox,   ///< the headquarters box, editable, over a DeckLinesModel
    Limit,   ///< a card type's limit edit, a view over its LimitState
    Refine,  ///< a card type's Refine button
    Total,   ///< the read-only total
    Button,  ///< a push button
};

/// Where a screen reader's name for a control comes from.
enum class Accessible : std::uint8_t {
    Caption,  ///< its own caption, or its label's
    Listed,   ///< the main window's table in accessible_names.cpp (NameControls)
    Hidden,   ///< none: a hidden label that only measures a list's text
};

/// Whether a control takes input when the window opens.
enum class Enabled : std::uint8_t {
    Now,
    Later,    ///< once a load or a limit gives it something to do
    ByLimit,  ///< as its LimitState says: a limit's edit is a view over it
};

using Handler = void (TMasterForm::*)();

/// One control of the client area, a row of kControls.
struct ControlRow final {
    ControlKind kind;
    const char* name;  ///< object name, the design's
    QRect place;       ///< in the client area; a label's size is its text's
    std::string_view caption = {};
    const char* buddy = nullptr;  ///< a label's: the control its accelerator focuses
    Accessible accessible = Accessible::Caption;
    int tab = 0;  ///< place in the tab order from 1; 0: not in it
    Enabled enabled = Enabled::Now;
    Handler handler = nullptr;                    ///< a button's click, a limit's change
    std::optional<DrawType> type = std::nullopt;  ///< a limit's or a Refine button's
    std::string_view toolTip = {};
};

using K = ControlKind;
using A = Accessible;
using F = TMasterForm;
using T = DrawType;
using E = Enabled;
constexpr const char* kNoBuddy = nullptr;

/// The client area in the design's order, which is the order the controls
/// are made and stack in. A label's caption is read out as its control's
/// name when the control takes the focus.
constexpr ControlRow kControls[] = {
    // kind, name, place, caption, buddy, accessible, tab, enabled, handler, type, toolTip
    {K::Line, "MenuSeperator", QRect(0, 0, 527, 17)},
    {K::Label, "Label1", QRect(8, 8, 0, 0), "Card S&election:", "CardList"},
    {K::List, "CardList", QRect(8, 24, 153, 239), "", kNoBuddy, A::Listed},
    {K::Label, "CardListName", QRect(16, 32, 0, 0), "CardListName", kNoBuddy, A::Hidden},
    {K::Label, "ResultListName", QRect(16, 48, 0, 0), "ResultListName", kNoBuddy, A::Hidden},
    {K::Label, "Label3", QRect(168, 24, 0, 0), "HQ:", "HQBox"},
    {K::HqBox, "HQBox", QRect(208, 24, 153, 21), "", kNoBuddy, A::Listed, 5, E::Later},
    {K::Label, "Label2", QRect(168, 56, 0, 0), "Assets:", "AssetLimit"},
    {K::Limit, "AssetLimit", QRect(248, 56, 49, 22), "", kNoBuddy, A::Listed, 6, E::ByLimit,
     &F::AssetLimitChange, T::Asset},
    {K::Refine, "AssetRefine", QRect(304, 56, 57, 25), "Refine", kNoBuddy, A::Listed, 11, E::Later,
     &F::AssetRefineClick, T::Asset},
    {K::Label, "Label4", QRect(168, 88, 0, 0), "Bases:", "BaseLimit"},
    {K::Limit, "BaseLimit", QRect(248, 88, 49, 22), "", kNoBuddy, A::Listed, 7, E::ByLimit,
     &F::AssetLimitChange, T::Base},
    {K::Refine, "BaseRefine", QRect(304, 88, 57, 25), "Refine", kNoBuddy, A::Listed, 12, E::Later,
     &F::BaseRefineClick, T::Base},
    {K::Label, "Label5", QRect(168, 120, 0, 0), "Enhancements:", "EnhanceLimit"},
    {K::Limit, "EnhanceLimit", QRect(248, 120, 49, 22), "", kNoBuddy, A::Listed, 8, E::ByLimit,
     &F::AssetLimitChange, T::Enhancement},
    {K::Refine, "EnhanceRefine", QRect(304, 120, 57, 25), "Refine", kNoBuddy, A::Listed, 13,
     E::Later, &F::EnhanceRefineClick, T::Enhancement},
    {K::Label, "Label6", QRect(168, 152, 0, 0), "Interventions:", "IntervenLimit"},
    {K::Limit, "IntervenLimit", QRect(248, 152, 49, 22), "", kNoBuddy, A::Listed, 9, E::ByLimit,
     &F::AssetLimitChange, T::Intervention},
    {K::Refine, "IntervenRefine", QRect(304, 152, 57, 25), "Refine", kNoBuddy, A::Listed, 14,
     E::Later, &F::IntervenRefineClick, T::Intervention},
    {K::Label, "Label7", QRect(168, 184, 0, 0), "Programs:", "ProgramLimit"},
    {K::Limit, "ProgramLimit", QRect(248, 184, 49, 22), "", kNoBuddy, A::Listed, 10, E::ByLimit,
     &F::AssetLimitChange, T::Program},
    {K::Refine, "ProgramRefine", QRect(304, 184, 57, 25), "Refine", kNoBuddy, A::Listed, 15,
     E::Later, &F::ProgramRefineClick, T::Program},
    {K::Line, "Bevel1", QRect(168, 222, 193, 9)},
    {K::Label, "Label8", QRect(168, 237, 0, 0), "Total:", "TotalBox"},
    {K::Total, "TotalBox", QRect(248, 237, 49, 21), "0", kNoBuddy, A::Listed},
    {K::Button, "GlobalRefine", QRect(304, 237, 57, 25), "Refine", kNoBuddy, A::Listed, 16,
     E::Later, &F::GlobalRefineClick},
    {K::Label, "Label9", QRect(368, 8, 0, 0), "&Results:", "ResultList"},
    {K::List, "ResultList", QRect(368, 24, 153, 239), "", kNoBuddy, A::Listed},
    {K::Button, "OpenButton", QRect(8, 272, 121, 25), "&Load Selection", kNoBuddy, A::Caption, 2,
     E::Now, &F::OpenButtonClick, std::nullopt, "Analyze a deck"},
    {K::Button, "BuildButton", QRect(139, 272, 121, 25), "&Build Deck", kNoBuddy, A::Caption, 3,
     E::Later, &F::BuildButtonClick},
    {K::Button, "SaveButton", QRect(269, 272, 121, 25), "&Save Deck", kNoBuddy, A::Caption, 4,
     E::Later, &F::SaveButtonClick},
    {K::Button, "CloseButton", QRect(400, 272, 121, 25), "&Close", kNoBuddy, A::Caption, 1, E::Now,
     &F::CloseButtonClick},
};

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

template <class W>
W* Placed(W* control, const ControlRow& row) {
    control->setObjectName(QString::fromLatin1(row.name));
    control->setGeometry(row.place);
    return control;
}

QLabel* NewLabel(const ControlRow& row, QWidget& client) {
    auto* label = new QLabel(ToDisplay(row.caption), &client);
    label->setObjectName(QString::fromLatin1(row.name));
    label->setTextFormat(Qt::PlainText);
    label->move(row.place.topLeft());
    label->adjustSize();
    return label;
}

/// A view over a model that makes a row's text when it is drawn: a list of
/// a million lines costs a row count, not a widget item per line. The lists
/// are no tab stops: their headings' accelerators are the keyboard's way in.
QListView* NewList(const ControlRow& row, QWidget& client) {
    auto* list = new QListView(&client);
    list->setModel(new DeckLinesModel(list));
    Placed(list, row);
    list->setFocusPolicy(Qt::ClickFocus);
    list->setUniformItemSizes(true);
    list->setToolTip(QString());
    return list;
}

HqBox* NewHqBox(const ControlRow& row, QWidget& client) {
    auto* box = Placed(new HqBox(&client), row);
    box->setEditable(true);
    // A typed text is read as it stands: never added to the items, and
    // never completed into an item that differs only in letter case.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->completer()->setCaseSensitivity(Qt::CaseSensitive);
    QObject::connect(box, &QComboBox::activated, box, &HqBox::ShowStart);
    // What the player types is saved with the deck as single bytes: a
    // character those cannot hold is refused with a beep, as it is typed or
    // pasted, rather than saved as "?".
    box->setValidator(new DisplayTextValidator(box));
    QObject::connect(box->lineEdit(), &QLineEdit::inputRejected, box, [] { QApplication::beep(); });
    // Whole names in the drop-down list, never cut in the middle.
    box->view()->setTextElideMode(Qt::ElideRight);
    // A model over the loaded choices, as the lists have: a million
    // headquarters lines make no million widget items. The box's size is
    // its fixed geometry, so it never measures its items (the default
    // policy would, once over every row), and the drop-down list lays its
    // rows out as one height.
    box->setModel(new DeckLinesModel(box));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* rows = qobject_cast<QListView*>(box->view())) {
        rows->setUniformItemSizes(true);
    }
    return box;
}

QWidget* NewControl(const ControlRow& row, QWidget& client, TMasterForm& form,
                    std::span<LimitState> limits) {
    switch (row.kind) {
        case ControlKind::Line:
            return Placed(new detail::TopLine(&client), row);
        case ControlKind::Label:
            return NewLabel(row, client);
        case ControlKind::List:
            return NewList(row, client);
        case ControlKind::HqBox:
            return NewHqBox(row, client);
        case ControlKind::Limit: {
            // The limit is the one truth; the spin edit is a view over it.
            auto* edit = Placed(new SpinEdit(limits[Index(*row.type)], &client), row);
            edit->setMaxLength(4);
            QObject::connect(edit, &SpinEdit::changed, &form, row.handler);
            return edit;
        }
        case ControlKind::Total: {
            auto* total = Placed(new QLineEdit(ToDisplay(row.caption), &client), row);
            total->setReadOnly(true);
            total->setFocusPolicy(Qt::ClickFocus);
            return total;
        }
        case ControlKind::Refine:
        case ControlKind::Button:
            break;
    }
    // Enter presses the focused button only; there is no default button.
    auto* button = Placed(new PushButton(ToDisplay(row.caption), &client), row);
    QObject::connect(button, &QPushButton::clicked, &form, row.handler);
    return button;
}

/// Makes the controls of `rows` in `client`, in the table's order: each
/// label's accelerator gives its control the focus (a label then takes the
/// size of its caption without the ampersand), Tab follows the tab column,
/// and a label that only measures text is hidden from sight and from screen
/// readers.
void BuildControls(std::span<const ControlRow> rows, QWidget& client, TMasterForm& form,
                   std::span<LimitState> limits) {
    std::vector<QWidget*> made;
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const ControlRow& row : rows) {
        QWidget* control = NewControl(row, client, form, limits);
        if (row.enabled == Enabled::Later) {
            control->setEnabled(false);
        }
        if (!row.toolTip.empty()) {
            control->setToolTip(ToDisplay(row.toolTip));
        }
        if (row.tab > 0) {
            tabOrder.emplace_back(row.tab, control);
        }
        made.push_back(control);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].buddy != nullptr) {
            auto* label = static_cast<QLabel*>(made[i]);
            label->setBuddy(client.findChild<QWidget*>(QString::fromLatin1(rows[i].buddy),
                                                       Qt::FindDirectChildrenOnly));
            label->adjustSize();
        }
    }
    std::sort(tabOrder.begin(), tabOrder.end());
    for (std::size_t i = 1; i < tabOrder.size(); ++i) {
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].accessible == Accessible::Hidden) {
            made[i]->hide();
            KeepOutOfAccessibleTree(*made[i]);
        }
    }
}

/// The control `name` that BuildControls made in `client`.
template <class W>
W* Made(const QWidget& client, const char* name) {
    return client.findChild<W*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

/// The exception being handled, as a failed load of `path` reports it.
DeckFileError CaughtLoadFailure(const std::filesystem::path& path) {
    try {
        throw;
    } catch (const DeckFileError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return LoadFailure(path, std::string(kListBeyondMemoryMessage));
    } catch (const std::exception& e) {
        return LoadFailure(path, e.what());
    } catch (...) {
        return LoadFailure(path, "unknown failure");
    }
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
    CreateRecentMenu(*file1);
    file1->addSeparator()->setObjectName(QStringLiteral("N1"));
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
    BuildControls(kControls, *client, *this, m_state.limits);

    MenuSeperator = Made<detail::TopLine>(*client, "MenuSeperator");
    CardList = Made<QListView>(*client, "CardList");
    m_cardModel = static_cast<DeckLinesModel*>(CardList->model());
    CardListName = Made<QLabel>(*client, "CardListName");
    ResultListName = Made<QLabel>(*client, "ResultListName");
    HQBox = Made<HqBox>(*client, "HQBox");
    m_hqModel = static_cast<DeckLinesModel*>(HQBox->model());
    TotalBox = Made<QLineEdit>(*client, "TotalBox");
    GlobalRefine = Made<QPushButton>(*client, "GlobalRefine");
    ResultList = Made<QListView>(*client, "ResultList");
    m_resultModel = static_cast<DeckLinesModel*>(ResultList->model());
    // Lines are picked, several at once, for Keep Selected, Rebuild the Rest,
    // which the list's context menu offers too.
    ResultList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ResultList->setContextMenuPolicy(Qt::ActionsContextMenu);
    ResultList->addAction(KeepSelected1);
    connect(ResultList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMasterForm::UpdateHistoryActions);
    OpenButton = Made<QPushButton>(*client, "OpenButton");
    BuildButton = Made<QPushButton>(*client, "BuildButton");
    SaveButton = Made<QPushButton>(*client, "SaveButton");
    CloseButton = Made<QPushButton>(*client, "CloseButton");
    for (const ControlRow& row : kControls) {
        if (row.kind == ControlKind::Limit) {
            m_limitEdits[Index(*row.type)] = Made<SpinEdit>(*client, row.name);
        } else if (row.kind == ControlKind::Refine) {
            m_refineButtons[Index(*row.type)] = Made<QPushButton>(*client, row.name);
        }
    }
    ShowHqItems({std::string(kRandomHq), std::string(kNormalHq)});
    HQBox->SetValue(ToDisplay(kNormalHq));

    // Below the client area, so the controls keep their places; hidden, and
    // taking no room, while no rule is set.
    RulesLine = new QLabel(this);
    RulesLine->setObjectName(QStringLiteral("RulesLine"));
    RulesLine->setTextFormat(Qt::PlainText);
    statusBar()->setObjectName(QStringLiteral("RulesBar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(RulesLine, 1);
    statusBar()->hide();
    OpenButton->setFocus();
}

void TMasterForm::ShowHqItems(HqItems items) {
    m_hqItems = std::move(items);
    m_hqModel->Show(m_hqItems.size(),
                    [this](std::size_t row) { return std::string(m_hqItems[row]); });
}

void TMasterForm::FormCreate(const std::filesystem::path& programDirectory) {
    const Locations locations = FindLocations(programDirectory, LocationEnvironment::FromProcess());
    // A refused settings folder is no failure of the player's: a line for
    // whoever started the program, nothing in the window.
    m_settings = PlayerSettings(locations, [](const std::string& line) {
        std::fputs((MessageToUtf8(line) + "\n").c_str(), stderr);
    });
    if (locations.userCardDataProblem) {
        std::fputs(
            (MessageToUtf8("mervick: " + locations.userCardDataProblem.text()) + "\n").c_str(),
            stderr);
    }
    m_installed = locations.installed;
    m_programDirectory = locations.programDirectory;
    if (!m_global.StartupCheck(locations.programDirectory, locations.cardDataFile)) {
        // The window is not placed yet: a box over it would stand in the
        // screen's corner, so this one is centred on the screen instead.
        m_desktop.showMessage(nullptr, MessageToDisplay(m_global.StartupProblem().text()));
        OpenButton->setEnabled(false);
    }
    UpdateRecentMenu();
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
    // The load works on a copy of the settings, so a cancelled load leaves
    // the window as it was; any other ending keeps what the load made of it.
    RefineSettings settings = m_state.settings;
    std::optional<DeckFileError> failure;
    try {
        {
            const BusyCursor busy(m_desktop);
            LoadedSelection loaded;
            {
                LoadProgressDialog progress(*this, m_loadProgressDelayMs);
                loaded =
                    mervick::LoadSelectionFile(path, settings, m_global, {}, progress.Callback());
            }
            m_state.settings = settings;
            ShowLoadedSelection(std::move(loaded));
        }
        BuildButton->setEnabled(LimitTotal(m_state.limits) > 0);
        SaveButton->setEnabled(false);
        ShowRules();
        UpdateStatistics();
        return;
    } catch (const LoadCancelled&) {
        return;
    } catch (...) {
        m_state.settings = settings;
        failure = CaughtLoadFailure(path);
    }
    LoadFailed(*failure);
}

void TMasterForm::ShowLoadedSelection(LoadedSelection loaded) {
    ++m_loadGeneration;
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
    m_settings.RememberSelection(loaded.file);
    UpdateRecentMenu();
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
    ++m_loadGeneration;  // the selection the builds were drawn from is gone
    m_state.rules = {};
    ShowRules();
    UpdateStatistics();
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
        ShowNewBuild(
            BuildDeck(m_state.selection, m_state.settings, m_global, MakeBuildRequest(choices)),
            choices, m_state.settings);
    } catch (const std::exception& e) {
        // A failed build adds nothing to the history; Back shows the deck
        // the list showed before.
        m_builds.Leave();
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
    UpdateStatistics();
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
            UpdateStatistics();
        }
    } catch (const std::exception& e) {
        m_desktop.showMessage(this, Detail(e.what()));
    }
}

const RefineDialogs& TMasterForm::Dialogs() {
    if (m_makeDialogs) {
        m_dialogs = std::exchange(m_makeDialogs, nullptr)();
    }
    return m_dialogs;
}

void TMasterForm::AssetRefineClick() {
    RunRefine(Dialogs().asset, std::array{DrawType::Asset}, false);
}

void TMasterForm::BaseRefineClick() {
    RunRefine(Dialogs().base, std::array{DrawType::Base}, false);
}

void TMasterForm::EnhanceRefineClick() {
    RunRefine(Dialogs().enhancement, std::array{DrawType::Enhancement}, false);
}

void TMasterForm::IntervenRefineClick() {
    RunRefine(Dialogs().intervention, std::array{DrawType::Intervention}, false);
}

void TMasterForm::ProgramRefineClick() {
    RunRefine(Dialogs().program, std::array{DrawType::Program}, false);
}

void TMasterForm::GlobalRefineClick() {
    RunRefine(Dialogs().general, kDrawTypes, true);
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
    if (m_makeAbout) {
        m_about = std::exchange(m_makeAbout, nullptr)();
    }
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
