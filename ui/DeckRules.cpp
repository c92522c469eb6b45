/*
 * Lets the player choose a cap on copies and a deck to start from, and keeps the accepted result
 * in m_rules. FormShow fills the controls for a showing; Browse and Clear change only m_startFile
 * and what is displayed; Ok builds new rules from the controls and stores them. The Placement
 * function given to the constructor is the test for a start deck: it throws when the rules cannot
 * be used, and otherwise may return a headquarters for the note. Deck errors from Browse and Ok go
 * through Report and leave the dialog open.
 */
#include "DeckRules.h"

#include <exception>
#include <initializer_list>
#include <utility>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <mervick/files/native_path.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>
#include <mervick/text/text_to_integer.h>

#include "accessible_names.h"
#include "classic_font.h"
#include "desktop.h"
#include "dialog_frame.h"
#include "display_text.h"
#include "path_text.h"
#include "push_button.h"

namespace mervick::ui {
namespace {

QPushButton* NewButton(const char* name, const QString& text, QWidget* parent) {
    auto* button = new PushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QLabel* NewLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

/// Tab moves through `controls` in their order.
void ChainTabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* before = nullptr;
    for (QWidget* control : controls) {
        if (before != nullptr) {
            QWidget::setTabOrder(before, control);
        }
        before = control;
    }
}

QString PathText(const std::filesystem::path& path) {
    return FromPath(PathBytes(path));
}

}  // namespace

TDeckRulesForm::TDeckRulesForm(Desktop& desktop, Placement placement, QWidget* parent)
    : QDialog(parent), m_desktop(desktop), m_placement(std::move(placement)) {
    setObjectName(QStringLiteral("DeckRulesForm"));
    setWindowTitle(QStringLiteral("Deck Rules"));
    setModal(true);
    setWindowFlags(kDialogFrame);
    setFont(ClassicFont(font()));

    QLabel* copiesLabel = NewLabel("CopiesLabel", QStringLiteral("At &most"), this);
    MaxCopies = new QLineEdit(this);
    MaxCopies->setObjectName(QStringLiteral("MaxCopies"));
    MaxCopies->setMaxLength(2);
    MaxCopies->setFixedWidth(MaxCopies->fontMetrics().horizontalAdvance(QStringLiteral("000")) +
                             12);
    // Digits only; whether they lie within the cap's bounds is Ok's to say.
    MaxCopies->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,2}")), MaxCopies));
    // The buddy gives the label's Alt+M to the field, since a plain label takes no focus itself.
    copiesLabel->setBuddy(MaxCopies);
    QLabel* copiesTail = NewLabel(
        "CopiesTail", QStringLiteral("copies of one card (empty: as many as there are)"), this);

    QLabel* startLabel = NewLabel("StartLabel", QStringLiteral("&Start from deck:"), this);
    StartDeck = new QLineEdit(this);
    StartDeck->setObjectName(QStringLiteral("StartDeck"));
    // Read-only, so the path changes only through ShowStartDeck and the text cannot drift from
    // m_startFile.
    StartDeck->setReadOnly(true);
    StartDeck->setPlaceholderText(QStringLiteral("none"));
    StartDeck->setMinimumWidth(StartDeck->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
    startLabel->setBuddy(StartDeck);
    BrowseButton = NewButton("BrowseButton", QStringLiteral("&Browse\u2026"), this);
    ClearButton = NewButton("ClearButton", QStringLiteral("C&lear"), this);

    HqNote = NewLabel("HqNote", QString(), this);
    HqNote->setWordWrap(true);
    HqNote->setTextFormat(Qt::PlainText);  // a card name is no markup

    OkButton = NewButton("OkButton", QStringLiteral("&Ok"), this);
    CancelButton = NewButton("CancelButton", QStringLiteral("&Cancel"), this);

    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(copiesLabel);
    copiesRow->addWidget(MaxCopies);
    copiesRow->addWidget(copiesTail);
    copiesRow->addStretch();

    auto* startRow = new QHBoxLayout;
    startRow->addWidget(startLabel);
    startRow->addWidget(StartDeck, 1);
    startRow->addWidget(BrowseButton);
    startRow->addWidget(ClearButton);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);
    outer->addLayout(copiesRow);
    outer->addLayout(startRow);
    outer->addWidget(HqNote);
    outer->addStretch();
    outer->addLayout(buttons);
    // The dialog follows its layout's size hint, so it grows and shrinks as HqNote is shown or
    // hidden.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    ChainTabOrder({MaxCopies, StartDeck, BrowseButton, ClearButton, OkButton, CancelButton});

    connect(BrowseButton, &QPushButton::clicked, this, &TDeckRulesForm::BrowseButtonClick);
    connect(ClearButton, &QPushButton::clicked, this, &TDeckRulesForm::ClearButtonClick);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    NameControls(*this);
}

// Overwrites whatever a cancelled showing left in the controls. m_rules takes the same value, so
// after Cancel it still holds the rules passed in here.
void TDeckRulesForm::FormShow(const DeckRules& rules, const QString& browseFolder) {
    m_rules = rules;
    m_browseFolder = browseFolder;
    MaxCopies->setText(rules.maxCopies ? QString::number(*rules.maxCopies) : QString());
    std::optional<std::string> headquarters;
    if (rules.startFrom) {
        try {
            // If this throws, `headquarters` stays empty: the deck's path is still shown, only
            // without the note.
            headquarters = m_placement(rules);
        } catch (const std::exception&) {
            // Ok said the rules were good for this selection; a note is all
            // this could have changed.
        }
    }
    ShowStartDeck(rules.startFrom ? std::optional(rules.startFrom->file) : std::nullopt,
                  headquarters);
    MaxCopies->setFocus();
}

// Sets m_startFile together with everything that depends on it: the path, its tooltip, the Clear
// button and the note. Change the start deck through this method alone, or they will disagree.
void TDeckRulesForm::ShowStartDeck(const std::optional<std::filesystem::path>& file,
                                   const std::optional<std::string>& headquarters) {
    m_startFile = file;
    StartDeck->setText(file ? PathText(*file) : QString());
    // setText leaves the cursor at the end, which would scroll a long path to its tail; at 0 the
    // beginning shows, and the tooltip has the whole path.
    StartDeck->setCursorPosition(0);
    StartDeck->setToolTip(StartDeck->text());
    ClearButton->setEnabled(file.has_value());
    HqNote->setText(headquarters ? ToDisplay(StartHeadquartersNote(*headquarters)) : QString());
    HqNote->setVisible(headquarters.has_value());
}

// Chooses the message by the type actually thrown, so callers must pass the exception as caught by
// reference. A DeckFileError brings its own headline; any other error gets the general one, with
// its cause as the detail.
void TDeckRulesForm::Report(const std::exception& error) {
    if (const auto* load = dynamic_cast<const DeckFileError*>(&error)) {
        m_desktop.showMessage(this, MessageToDisplay(load->message()), Detail(load->what()));
    } else {
        // Core's cause names the file, the line and the card in lower case,
        // as the command line prints it under its own first line.
        m_desktop.showMessage(this, ToDisplay(kUnusableStartDeckMessage), Detail(error.what()));
    }
}

void TDeckRulesForm::BrowseButtonClick() {
    // The folder of the present start deck comes first; m_browseFolder serves only while no deck
    // is chosen.
    const QString folder = m_startFile ? PathText(m_startFile->parent_path()) : m_browseFolder;
    const QString chosen = m_desktop.openFileName(this, folder, QStringLiteral("*.txt"));
    if (chosen.isEmpty()) {
        return;
    }
    // Read and placed now, so a deck that cannot be the start is said at
    // once and the choice before it stays; the cap is Ok's to check.
    try {
        // These trial rules hold the start deck alone, so a half-typed cap has no influence on the
        // test.
        DeckRules rules;
        rules.startFrom = ReadStartDeck(ToPath(chosen));
        // Both calls that can refuse the deck come before ShowStartDeck, so a throw leaves
        // m_startFile and the display untouched. Afterwards only the path is kept, not the deck
        // just read.
        const std::optional<std::string> headquarters = m_placement(rules);
        ShowStartDeck(rules.startFrom->file, headquarters);
    } catch (const std::exception& error) {
        Report(error);
    }
}

void TDeckRulesForm::ClearButtonClick() {
    ShowStartDeck(std::nullopt, std::nullopt);
    // ShowStartDeck has just disabled the Clear button, which can then no longer hold the focus.
    MaxCopies->setFocus();
}

// Goes through click(), so Enter in the cap field runs the same checks as the Ok button. Other
// keys go on to QDialog, where Escape rejects the dialog.
void TDeckRulesForm::keyPressEvent(QKeyEvent* event) {
    // The line edit leaves Enter unused and there is no default button: a
    // player who has typed the cap is done.
    if (IsPlainEnter(*event) && focusWidget() == MaxCopies) {
        OkButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returns true only when the dialog was accepted. The new rules are built in a local and reach
// m_rules after every check has passed, so a refusal keeps the earlier rules and leaves the
// controls as the player set them.
bool TDeckRulesForm::OkButtonClick() {
    DeckRules rules;
    const QString cap = MaxCopies->text().trimmed();
    // An empty field leaves maxCopies unset, meaning no cap, and FormShow turns that back into an
    // empty field.
    if (!cap.isEmpty()) {
        const std::optional<std::int32_t> value = TryTextToInteger(cap.toStdString());
        // CheckCopyCap sees only text that parsed as a number; a Problem that tests true holds the
        // reason to show.
        const Problem problem = value ? CheckCopyCap(*value) : Problem("not a whole number");
        if (problem) {
            m_desktop.showMessage(this, ToDisplay(CopyCapMessage(problem.text())));
            MaxCopies->setFocus();
            return false;
        }
        rules.maxCopies = value;
    }
    try {
        if (m_startFile) {
            // Read again: the rules hold the deck as it is now, as a command
            // line naming the file would.
            rules.startFrom = ReadStartDeck(*m_startFile);
        }
        // Here the cap and the start deck are tested together, which Browse does not do, so a deck
        // accepted there can still be refused now. The returned headquarters is dropped; only a
        // throw matters.
        if (!rules.IsDefault()) {
            m_placement(rules);
        }
    } catch (const std::exception& error) {
        Report(error);
        return false;
    }
    // Stored before accept(), which closes the dialog and emits its signals, so anything reacting
    // to them finds the new rules.
    m_rules = std::move(rules);
    accept();
    return true;
}

}  // namespace mervick::ui
