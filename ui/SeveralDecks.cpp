/*
 * Asks for a number of decks and a destination folder, and deals or saves nothing itself. The
 * constructor builds the controls once, and FormShow refills them before each showing, so the
 * dialog can be reused. Browse, typing and SetChoice all write to the same two controls, which
 * Decks and Folder read back directly, with no separate copy to keep in step. Ok, or Enter in the
 * number, goes through OkButtonClick, which accepts only when a folder is named; Cancel rejects.
 */
#include "SeveralDecks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <mervick/deck/deck_build.h>
#include <mervick/text/messages.h>

#include "accessible_names.h"
#include "classic_font.h"
#include "desktop.h"
#include "dialog_frame.h"
#include "display_text.h"
#include "push_button.h"

namespace mervick::ui {
namespace {

QPushButton* NewButton(const char* name, const QString& text, QWidget* parent) {
    auto* button = new PushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

TSeveralDecksForm::TSeveralDecksForm(Desktop& desktop, QWidget* parent)
    : QDialog(parent), m_desktop(desktop) {
    setObjectName(QStringLiteral("SeveralDecksForm"));
    setWindowTitle(QStringLiteral("Build Several Decks"));
    setModal(true);
    setWindowFlags(kDialogFrame);
    // Set before the controls are made, because the folder field's width below is measured with
    // the font it inherits from the dialog.
    setFont(ClassicFont(font()));

    auto* countLabel = new QLabel(QStringLiteral("&Number of decks:"), this);
    countLabel->setObjectName(QStringLiteral("CountLabel"));
    DeckCount = new QSpinBox(this);
    DeckCount->setObjectName(QStringLiteral("DeckCount"));
    // The spin box holds typed and set values alike to this range, so Decks needs no check of its
    // own.
    DeckCount->setRange(kLowestDeckCount, kHighestDeckCount);
    // A screen reader's Increase and Decrease read the step as "stepSize",
    // which QSpinBox does not have; without it they step by a tenth of the
    // range.
    DeckCount->setProperty("stepSize", DeckCount->singleStep());
    countLabel->setBuddy(DeckCount);

    auto* folderLabel = new QLabel(QStringLiteral("Save them &in:"), this);
    folderLabel->setObjectName(QStringLiteral("FolderLabel"));
    DeckFolder = new QLineEdit(this);
    DeckFolder->setObjectName(QStringLiteral("DeckFolder"));
    // Room for 36 letters x: at 7 pixels each, 252 pixels. The player cannot widen the dialog, so
    // this decides how much of a path shows.
    DeckFolder->setMinimumWidth(DeckFolder->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
    folderLabel->setBuddy(DeckFolder);
    BrowseButton = NewButton("BrowseButton", QStringLiteral("&Browse\u2026"), this);

    auto* names = new QLabel(QStringLiteral("as deck-1.txt, deck-2.txt, \u2026"), this);
    names->setObjectName(QStringLiteral("NamesNote"));

    OkButton = NewButton("OkButton", QStringLiteral("&Ok"), this);
    CancelButton = NewButton("CancelButton", QStringLiteral("&Cancel"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(countLabel, 0, 0);
    grid->addWidget(DeckCount, 0, 1, Qt::AlignLeft);
    grid->addWidget(folderLabel, 1, 0);
    grid->addWidget(DeckFolder, 1, 1);
    grid->addWidget(BrowseButton, 1, 2);
    grid->addWidget(names, 2, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    // Keeps the dialog at its layout's size hint, so it cannot be resized by hand.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(DeckCount, DeckFolder);
    setTabOrder(DeckFolder, BrowseButton);
    setTabOrder(BrowseButton, OkButton);
    setTabOrder(OkButton, CancelButton);

    connect(BrowseButton, &QPushButton::clicked, this, &TSeveralDecksForm::BrowseButtonClick);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    NameControls(*this);
}

void TSeveralDecksForm::FormShow(std::int32_t decks, const QString& folder) {
    SetChoice(decks, folder);
    DeckCount->setFocus();
    DeckCount->selectAll();
}

// A number outside the spin box's range is moved to the nearer limit, so Decks may return
// something other than what was passed in.
void TSeveralDecksForm::SetChoice(std::int32_t decks, const QString& folder) {
    DeckCount->setValue(decks);
    DeckFolder->setText(folder);
}

std::int32_t TSeveralDecksForm::Decks() const {
    return DeckCount->value();
}

QString TSeveralDecksForm::Folder() const {
    // Trimming makes a folder of blanks alone count as empty, which OkButtonClick refuses.
    return DeckFolder->text().trimmed();
}

void TSeveralDecksForm::BrowseButtonClick() {
    const QString chosen = m_desktop.existingFolder(this, Folder());
    // An empty answer leaves the folder already in the field untouched.
    if (!chosen.isEmpty()) {
        DeckFolder->setText(chosen);
    }
}

void TSeveralDecksForm::keyPressEvent(QKeyEvent* event) {
    // The spin box leaves Enter unused and there is no default button: a
    // player who has typed the number is done.
    QWidget* focused = focusWidget();
    // Focus may be reported on the spin box or on the line edit inside it, so both count.
    if (IsPlainEnter(*event) && (focused == DeckCount || DeckCount->isAncestorOf(focused))) {
        OkButton->click();
        // Enter is used up here; passing it on would let QDialog handle the same key again.
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TSeveralDecksForm::OkButtonClick() {
    if (Folder().isEmpty()) {
        m_desktop.showMessage(this, ToDisplay(kNoDeckFolderMessage));
        // The dialog stays open with the number kept, and the cursor goes where the missing folder
        // belongs.
        DeckFolder->setFocus();
        return false;
    }
    accept();
    return true;
}

}  // namespace mervick::ui
