#pragma once
// The dialog of Deck, Build Several Decks: how many decks to deal from the
// selection and the folder they are saved in as deck-1.txt, deck-2.txt ...

#include <cstdint>

#include <QDialog>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace mervick::ui {

class Desktop;

class TSeveralDecksForm final : public QDialog {
    Q_OBJECT

public:
    explicit TSeveralDecksForm(Desktop& desktop, QWidget* parent = nullptr);

    /// Shows the number and the folder before each showing.
    void FormShow(std::int32_t decks, const QString& folder);
    std::int32_t Decks() const;
    /// The folder as the player chose or typed it.
    QString Folder() const;
    /// Sets the controls as a player would (the tests' way in).
    void SetChoice(std::int32_t decks, const QString& folder);

    void BrowseButtonClick();
    /// Ok: refused with a message while no folder is named.
    bool OkButtonClick();

protected:
    /// Enter in the number presses Ok.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Desktop& m_desktop;
    QSpinBox* DeckCount = nullptr;
    QLineEdit* DeckFolder = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

}  // namespace mervick::ui
