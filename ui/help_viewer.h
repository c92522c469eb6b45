#pragma once
// The program's help system: a window of its own that shows the help file and
// jumps to a topic by its context string. The help file is HTML written for
// this program; each topic starts at an anchor named by its context string.

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTextBrowser;

namespace mervick::ui {

class Desktop;

/// The places the help file is looked for, in order: beside the program in
/// `programFolder` (the build tree and a copied or unpacked folder carry it
/// there), then the path set when the program is built. An absolute path is
/// fixed and does not follow the program directory (the installed file); a
/// relative one (the Windows build's) is taken from the program's folder.
QStringList HelpFilePlaces(const QString& programFolder);

/// Context string of the help file's contents topic.
inline constexpr char kHelpContentsTopic[] = "IDH_110";

/// A main window to the desktop and to a screen reader: a window of its own
/// beside the program's, not a part of it.
class HelpViewer final : public QMainWindow {
    Q_OBJECT

public:
    /// `places` are where the help file may lie, the first that holds it
    /// wins. The viewer is a top-level window of its own: the program does
    /// not wait for it. It first shows centred on `parent`'s window.
    HelpViewer(Desktop& desktop, QStringList places, QWidget* parent = nullptr);

    /// Looks for the help file afresh (it may have been installed or
    /// replaced since), loads it and shows its first page. When no place
    /// holds it, the help system reports every place with the system's
    /// reason through `desktop.showMessage` on behalf of `requester`, and
    /// the window stays as it was. Returns whether the contents are showing.
    bool showContents(QWidget* requester);

    /// Scrolls to the topic named by `contextString` in the loaded file and
    /// brings the window up; reports a topic the file does not hold.
    bool jumpToTopic(QWidget* requester, const QString& contextString);

    /// Whether the loaded help file holds a topic with that context string.
    bool hasTopic(const QString& contextString) const;

    /// The help file loaded, or before one is found the first place looked.
    const QString& helpFile() const { return m_helpFile; }
    QTextBrowser& browser() { return *m_browser; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void followLink(const QUrl& url);
    void bringUp();

    Desktop& m_desktop;
    QStringList m_places;
    QString m_helpFile;
    bool m_placed = false;
    QTextBrowser* m_browser = nullptr;
    bool m_loaded = false;
};

}  // namespace mervick::ui
