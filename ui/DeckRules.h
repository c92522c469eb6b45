#pragma once
// The Rules dialog of the Deck menu: a cap on the copies of one card and a
// deck list to start from. Its Ok reads the start deck again and checks it
// against the loaded selection before the window takes the rules.

#include <functional>
#include <optional>
#include <string>

#include <QDialog>
#include <QString>

#include <mervick/deck/deck_rules.h>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mervick::ui {

class Desktop;

class TDeckRulesForm final : public QDialog {
    Q_OBJECT

public:
    /// Places a start deck against the selection under the rules' cap and
    /// returns the name of its headquarters card, if it holds one; throws
    /// the core's error when the selection cannot give it.
    using Placement = std::function<std::optional<std::string>(const DeckRules&)>;

    TDeckRulesForm(Desktop& desktop, Placement placement, QWidget* parent = nullptr);

    /// Shows `rules` before each showing; Browse starts in `browseFolder`
    /// while no start deck is chosen.
    void FormShow(const DeckRules& rules, const QString& browseFolder);
    /// The rules Ok accepted; valid after the dialog returned Accepted.
    const DeckRules& Rules() const { return m_rules; }

    void BrowseButtonClick();
    void ClearButtonClick();
    /// Ok: the cap checked, the start deck read again and placed, then the
    /// dialog accepted. A failure is reported and the dialog stays open.
    /// Returns whether it was accepted.
    bool OkButtonClick();

protected:
    /// Enter in the cap presses Ok.
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// The start deck chosen in the dialog (its file), and the note on its
    /// headquarters.
    void ShowStartDeck(const std::optional<std::filesystem::path>& file,
                       const std::optional<std::string>& headquarters);
    void Report(const std::exception& error);

    Desktop& m_desktop;
    Placement m_placement;
    DeckRules m_rules;
    std::optional<std::filesystem::path> m_startFile;
    QString m_browseFolder;

    QLineEdit* MaxCopies = nullptr;
    QLineEdit* StartDeck = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* ClearButton = nullptr;
    QLabel* HqNote = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

}  // namespace mervick::ui
