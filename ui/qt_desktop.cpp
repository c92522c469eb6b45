#include "qt_desktop.h"

#include <cstdio>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>

#include <mervick/text/messages.h>

#include "display_text.h"
#include "window_placement.h"

namespace mervick::ui {

namespace {

/// The window a modal shown on behalf of `parent` returns the keyboard to:
/// `parent`'s window, or without one the window active when it opened.
QPointer<QWidget> ReturnTo(QWidget* parent) {
    return parent != nullptr ? parent->window() : QApplication::activeWindow();
}

/// Hands the keyboard back to `window` once a modal over it has closed. A
/// window manager gives the focus back by itself; without one the focus
/// stays with the closed window, and no key reaches the program until the
/// player clicks into it.
void ReturnFocus(const QPointer<QWidget>& window) {
    if (window != nullptr && window->isVisible() && !window->isMinimized()) {
        window->activateWindow();
    }
}

/// Runs a file dialog and closes the file name completer's popup with it:
/// Return typed while the popup shows accepts the dialog but leaves the
/// popup standing over the main window.
int ExecFileDialog(QFileDialog& dialog) {
    const int result = dialog.exec();
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        if (QAbstractItemView* popup = completer->popup()) {
            popup->hide();
        }
    }
    return result;
}

}  // namespace

namespace {

bool IsPattern(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

}  // namespace

DeckOpenDialog::DeckOpenDialog() {
    // The platform theme's native dialog ignores several of these options.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile: a typed name of a file that does not exist is returned, and
    // the load reports it like any other file it cannot read.
    setFileMode(QFileDialog::AnyFile);
}

void DeckOpenDialog::presetName(const QString& name) {
    if (IsPattern(name)) {
        setNameFilter(name);
    }
    // The filter is what the name box says; a list of types beside it would
    // only repeat the pattern.
    for (const char* part : {"fileTypeCombo", "fileTypeLabel"}) {
        if (auto* widget = findChild<QWidget*>(QString::fromLatin1(part))) {
            widget->hide();
        }
    }
    selectFile(name);
}

DeckSaveDialog::DeckSaveDialog() {
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);
    // The types by their names alone; "All Files" lists every file, with or
    // without an extension.
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(QStringLiteral("txt"));
    setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
}

void DeckOpenDialog::accept() {
    const QStringList chosen = selectedFiles();
    const QString name = chosen.isEmpty() ? QString() : QFileInfo(chosen.front()).fileName();
    if (IsPattern(name)) {
        presetName(name);
        return;
    }
    QFileDialog::accept();
}

QtDesktop::QtDesktop() = default;
QtDesktop::~QtDesktop() = default;

QString QtDesktop::openFileName(QWidget* parent, const QString& folder, const QString& fileName) {
    if (!m_openDialog) {
        m_openDialog = std::make_unique<DeckOpenDialog>();
    }
    if (!folder.isEmpty()) {
        m_openDialog->setDirectory(folder);
    }
    m_openDialog->presetName(fileName);
    const QPointer<QWidget> returnTo = ReturnTo(parent);
    const int result = ExecFileDialog(*m_openDialog);
    ReturnFocus(returnTo);
    if (result != QDialog::Accepted) {
        return QString();
    }
    const QStringList chosen = m_openDialog->selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

QString QtDesktop::saveFileName(QWidget* parent, const QString& folder, const QString& previous) {
    if (!m_saveDialog) {
        m_saveDialog = std::make_unique<DeckSaveDialog>();
    }
    if (!folder.isEmpty()) {
        m_saveDialog->setDirectory(folder);
    }
    if (!previous.isEmpty()) {
        m_saveDialog->selectFile(previous);
    }
    const QPointer<QWidget> returnTo = ReturnTo(parent);
    const int result = ExecFileDialog(*m_saveDialog);
    ReturnFocus(returnTo);
    if (result != QDialog::Accepted) {
        return QString();
    }
    const QStringList chosen = m_saveDialog->selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

QString QtDesktop::existingFolder(QWidget* parent, const QString& folder) {
    // The same Qt dialog as the file dialogs, whatever the platform theme offers.
    return QFileDialog::getExistingDirectory(
        parent, QString(), folder, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

QString QtDesktop::documentsFolder() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void QtDesktop::showMessage(QWidget* parent, const QString& text, const QString& detail) {
    if (m_unattended) {
        ++m_unattendedMessages;
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (!detail.isEmpty()) {
            std::fprintf(stderr, "%s\n", detail.toLocal8Bit().constData());
        }
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(ToDisplay(kProgramTitle));
    // Names and paths come from files: never let them render as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setDetailedText(detail);
    box.setStandardButtons(QMessageBox::Ok);
    if (parent == nullptr) {
        // Qt would centre it on a guessed frame; it is centred like the
        // program's windows instead, on its final size.
        box.adjustSize();
        CentreOnScreenOnceFramed(box, screenSize(), availableArea());
    }
    const QPointer<QWidget> returnTo = ReturnTo(parent);
    box.exec();
    ReturnFocus(returnTo);
}

bool QtDesktop::askYesNo(QWidget* parent, const QString& text) {
    if (m_unattended) {
        // Nobody can answer: the careful answer, said on stderr.
        ++m_unattendedMessages;
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return false;
    }
    QMessageBox box(parent);
    box.setWindowTitle(ToDisplay(kProgramTitle));
    box.setIcon(QMessageBox::Question);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtDesktop::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void QtDesktop::setBusyCursor(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QApplication::restoreOverrideCursor();
    }
}

QSize QtDesktop::screenSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

QRect QtDesktop::availableArea() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void QtDesktop::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

int QtDesktop::execDialog(QDialog& dialog) {
    const QPointer<QWidget> returnTo = ReturnTo(dialog.parentWidget());
    const int result = dialog.exec();
    ReturnFocus(returnTo);
    return result;
}

}  // namespace mervick::ui
