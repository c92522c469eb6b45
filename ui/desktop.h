#pragma once
// Everything the windows ask of the desktop goes through this one interface:
// file names, folders, message boxes, questions, the clipboard, the busy
// cursor, the screen size, opening an address and running a modal dialog. The program uses
// QtDesktop; tests pass a fake that answers at once, so every handler runs without a blocking
// modal.

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

class QWidget;

namespace mervick::ui {

class Desktop {
public:
    virtual ~Desktop() = default;

    /// The open dialog: starts in `folder` (empty: the platform's choice)
    /// with `fileName` preset. Returns the chosen full path, or empty when
    /// cancelled.
    virtual QString openFileName(QWidget* parent, const QString& folder,
                                 const QString& fileName) = 0;
    /// The save dialog (default extension "txt", filters text files then all
    /// files, no overwrite question). Starts in `folder` (empty: where it was
    /// last, at first the platform's choice) and offers `previous` as the
    /// file name. Returns the chosen full path, or empty when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& folder,
                                 const QString& previous) = 0;

    /// The folder dialog: starts in `folder` (empty: the platform's choice)
    /// and lists folders only. Returns the chosen folder, or empty when
    /// cancelled.
    virtual QString existingFolder(QWidget* parent, const QString& folder) = 0;

    /// The player's documents folder, or empty when the system names none.
    virtual QString documentsFolder() const = 0;

    /// A modal message box with an OK button, captioned with the application's
    /// title. `text` is shown as plain text; `detail`, when not empty, is the
    /// box's detailed text.
    virtual void showMessage(QWidget* parent, const QString& text,
                             const QString& detail = QString()) = 0;

    /// A question with Yes and No buttons, No the default, captioned like a
    /// message; `text` shown as plain text. True when the player answers Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;

    /// Puts `text` on the system clipboard as plain text.
    virtual void setClipboardText(const QString& text) = 0;

    /// The application-wide busy cursor on (true) or back to normal (false).
    virtual void setBusyCursor(bool busy) = 0;

    /// Size of the whole primary screen in pixels.
    virtual QSize screenSize() const = 0;

    /// The part of the primary screen windows may use (the screen less its
    /// panels and docks); the whole screen where the desktop tells none.
    virtual QRect availableArea() const { return QRect(QPoint(0, 0), screenSize()); }

    /// Hands an address to the desktop's default handler; the outcome is ignored.
    virtual void openUrl(const QUrl& url) = 0;

    /// Shows `dialog` modally and returns its result (QDialog::Accepted or
    /// QDialog::Rejected).
    virtual int execDialog(QDialog& dialog) = 0;
};

}  // namespace mervick::ui
