#pragma once
// The About dialog: the program's name and version, where new versions are
// offered, the trademark notice and the small print.

#include <QDialog>
#include <QString>
#include <QUrl>

class QFrame;
class QLabel;
class QPushButton;

namespace mervick::ui {

class Desktop;

/// Home page of Tandrel, where new versions of this program are offered too.
QUrl TandrelHomePage();
/// Home page of the Zelvane card game.
QUrl ZelvaneHomePage();

class TAboutForm final : public QDialog {
    Q_OBJECT

public:
    /// Created once, hidden, and reused for every showing. It offers new
    /// versions at the Tandrel home page, the address the Help menu opens.
    explicit TAboutForm(Desktop& desktop, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label11 = nullptr;
    QPushButton* OKButton = nullptr;

private:
    /// Centres the dialog once; later showings keep wherever the player left it.
    void FormCreate();

    Desktop& m_desktop;
};

}  // namespace mervick::ui
