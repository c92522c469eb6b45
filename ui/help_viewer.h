#pragma once
// The program's help system: a window of its own that shows the help file and
// jumps to a topic by its context string. The help file is HTML written for
// this program; each topic starts at an anchor named by its context string.

#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace mervick::ui {

class Desktop;

/// The help file's path, set when the program is built. An absolute path is
/// fixed and does not follow the program directory; a relative one (the
/// Windows build's) is taken from the program's own folder.
QString ConfiguredHelpFile();

/// Context string of the help file's contents topic.
inline constexpr char kHelpContentsTopic[] = "IDH_110";

class HelpViewer final : public QWidget {
    Q_OBJECT

public:
    /// `helpFile` is the help file's fixed absolute path. The viewer is a
    /// top-level window of its own: the program does not wait for it.
    HelpViewer(Desktop& desktop, QString helpFile, QWidget* parent = nullptr);

    /// Loads the help file afresh (it may have been installed or replaced
    /// since) and shows its first page. On failure the help system reports
    /// it through `desktop.showMessage` on behalf of `requester`, and the
    /// window stays as it was. Returns whether the contents are showing.
    bool showContents(QWidget* requester);

    /// Scrolls to the topic named by `contextString` in the loaded file and
    /// brings the window up; reports a topic the file does not hold.
    bool jumpToTopic(QWidget* requester, const QString& contextString);

    /// Whether the loaded help file holds a topic with that context string.
    bool hasTopic(const QString& contextString) const;

    const QString& helpFile() const { return m_helpFile; }
    QTextBrowser& browser() { return *m_browser; }

private:
    void followLink(const QUrl& url);

    Desktop& m_desktop;
    QString m_helpFile;
    QTextBrowser* m_browser = nullptr;
    bool m_loaded = false;
};

}  // namespace mervick::ui
