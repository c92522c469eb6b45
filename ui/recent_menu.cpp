// The main window's File > Recent Selections: the deck lists loaded last,
// each loaded again as Load Selection loads a chosen file.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QString>

#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>
#include <mervick/settings/recent_selections.h>
#include <mervick/text/messages.h>

#include "Master.h"
#include "desktop.h"
#include "display_text.h"

namespace mervick::ui {

namespace {

/// "&<number> <path>": the path as messages show it, its own '&' doubled
/// so that it stays a letter rather than taking the access key.
QString RecentSelectionCaption(std::size_t number, const std::string& entry) {
    QString shown = MessageToDisplay(PathForMessage(PathFromBytes(entry)));
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(number).arg(shown);
}

}  // namespace

void TMasterForm::CreateRecentMenu(QMenu& file) {
    RecentSelections1 = file.addMenu(MessageToDisplay(kRecentSelectionsCaption));
    RecentSelections1->setObjectName(QStringLiteral("RecentSelections1"));
    RecentSelections1->menuAction()->setObjectName(QStringLiteral("RecentSelectionsItem"));
    RecentSelections1->setEnabled(false);
    // Another window may have loaded a selection since: the list is read
    // again each time the File menu opens.
    connect(&file, &QMenu::aboutToShow, this, &TMasterForm::UpdateRecentMenu);
}

void TMasterForm::UpdateRecentMenu() {
    RecentSelections1->clear();
    const std::vector<std::string> list = m_settings.RecentSelections();
    for (std::size_t i = 0; i < list.size(); ++i) {
        QAction* item =
            RecentSelections1->addAction(RecentSelectionCaption(i + 1, list[i]), this,
                                         [this, entry = list[i]] { RecentSelectionClick(entry); });
        item->setObjectName(QStringLiteral("RecentSelection%1").arg(i + 1));
    }
    if (!list.empty()) {
        RecentSelections1->addSeparator();
        RecentSelections1
            ->addAction(MessageToDisplay(kClearRecentSelectionsCaption), this,
                        &TMasterForm::ClearRecentSelectionsClick)
            ->setObjectName(QStringLiteral("ClearRecentSelections1"));
    }
    // Like Load Selection, nothing loads without card data.
    RecentSelections1->setEnabled(!list.empty() && OpenButton->isEnabled());
}

void TMasterForm::RecentSelectionClick(const std::string& entry) {
    const std::filesystem::path path = PathFromBytes(entry);
    if (SelectionGone(path)) {
        m_settings.ForgetSelection(entry);
        UpdateRecentMenu();
        m_desktop.showMessage(this,
                              MessageToDisplay(RecentSelectionGoneMessage(PathForMessage(path))));
        return;
    }
    OpenSelectionFile(path);
}

void TMasterForm::ClearRecentSelectionsClick() {
    m_settings.ForgetSelections();
    UpdateRecentMenu();
}

}  // namespace mervick::ui
