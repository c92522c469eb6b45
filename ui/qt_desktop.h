#pragma once
// The desktop of the running program: real file dialogs, message boxes,
// cursor and screen.

#include <memory>

#include <QFileDialog>

#include "desktop.h"

namespace mervick::ui {

/// The open dialog of the load. A name that is a pattern ("*.txt") lists the
/// folder's matching files instead of being chosen, as a player expects of
/// the name box; any other name is returned whether or not the file exists.
class DeckOpenDialog final : public QFileDialog {
    Q_OBJECT

public:
    DeckOpenDialog();
    /// Shows `name` in the name box; a pattern also filters the listing. The
    /// dialog shows no list of file types: the name box is the filter.
    void presetName(const QString& name);
    void accept() override;
};

/// The save dialog: file types "Text Files" (the default) and "All Files",
/// default extension "txt", no question before an existing file is replaced.
class DeckSaveDialog final : public QFileDialog {
    Q_OBJECT

public:
    DeckSaveDialog();
};

class QtDesktop final : public Desktop {
public:
    QtDesktop();
    ~QtDesktop() override;

    QString openFileName(QWidget* parent, const QString& folder, const QString& fileName) override;
    QString saveFileName(QWidget* parent, const QString& folder, const QString& previous) override;
    QString existingFolder(QWidget* parent, const QString& folder) override;
    QString documentsFolder() const override;
    void showMessage(QWidget* parent, const QString& text, const QString& detail) override;
    bool askYesNo(QWidget* parent, const QString& text) override;
    void setClipboardText(const QString& text) override;
    void setBusyCursor(bool busy) override;
    QSize screenSize() const override;
    QRect availableArea() const override;
    void openUrl(const QUrl& url) override;
    int execDialog(QDialog& dialog) override;

    /// With nobody at the screen (the screenshot self-check) a message is
    /// written to stderr instead of waiting in a box for an OK.
    void setUnattended(bool unattended) { m_unattended = unattended; }
    /// How many messages were written to stderr so far.
    int unattendedMessages() const { return m_unattendedMessages; }

private:
    bool m_unattended = false;
    int m_unattendedMessages = 0;
    // Kept for the whole run, so each dialog offers what it was last given
    // (the save dialog its previous file name). Without a parent: the
    // windows may be destroyed before the desktop, and exec() makes them
    // modal anyway.
    std::unique_ptr<DeckOpenDialog> m_openDialog;
    std::unique_ptr<DeckSaveDialog> m_saveDialog;
};

}  // namespace mervick::ui
