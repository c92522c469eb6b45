#pragma once
// File > Recent Selections of a main window under test, as a player sees
// it: the submenu read as the File menu opens, its entries' captions, and
// choosing one.

#include <filesystem>

#include <QAction>
#include <QMenu>
#include <QString>
#include <QStringList>

#include "Master.h"
#include "widget_lookup.h"

namespace mervick::ui::test {

/// The submenu of `form`, as the File menu shows it.
inline QMenu& RecentMenu(TMasterForm& form) {
    emit Child<QMenu>(form, "File1").aboutToShow();
    return Child<QMenu>(form, "RecentSelections1");
}

/// The entries' captions, without Clear List.
inline QStringList RecentCaptions(TMasterForm& form) {
    QStringList captions;
    for (const QAction* item : RecentMenu(form).actions()) {
        if (item->objectName().startsWith(QStringLiteral("RecentSelection"))) {
            captions << item->text();
        }
    }
    return captions;
}

/// The caption entry `number` has for the deck list `file`, a full name of
/// plain letters: the name as it is, its '&' doubled.
inline QString RecentCaption(int number, const std::filesystem::path& file) {
    QString shown = QString::fromStdU16String(file.u16string());
    return QStringLiteral("&%1 %2").arg(number).arg(shown.replace('&', QStringLiteral("&&")));
}

/// Chooses entry `number` of the submenu.
inline void ChooseRecent(TMasterForm& form, int number) {
    const QByteArray name = QStringLiteral("RecentSelection%1").arg(number).toUtf8();
    Child<QAction>(RecentMenu(form), name.constData()).trigger();
}

}  // namespace mervick::ui::test
