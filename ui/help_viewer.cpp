#include "help_viewer.h"

#include <algorithm>
#include <utility>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVariant>

#include <mervick/locations.h>
#include <mervick/messages.h>

#include "accessible_names.h"
#include "desktop.h"
#include "display_text.h"
#include "window_placement.h"

#ifndef MERVICK_HELP_FILE
#error "MERVICK_HELP_FILE must name the help file's installed path"
#endif

namespace mervick::ui {

namespace {

/// The help file as the browser loads it, with the paragraph on an
/// installed program's files written by the core for this system: one help
/// file serves every system, and no system's player reads another's folders.
class HelpBrowser final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override {
        QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::HtmlResource) {
            return resource;
        }
        QString html = resource.typeId() == QMetaType::QByteArray
                           ? QString::fromUtf8(resource.toByteArray())
                           : resource.toString();
        const QString start =
            QString::fromUtf8(kInstalledFilesHelpStart.data(),
                              static_cast<qsizetype>(kInstalledFilesHelpStart.size()));
        const QString end = QString::fromUtf8(
            kInstalledFilesHelpEnd.data(), static_cast<qsizetype>(kInstalledFilesHelpEnd.size()));
        const qsizetype from = html.indexOf(start);
        const qsizetype to = from < 0 ? -1 : html.indexOf(end, from);
        if (to < 0) {
            return resource;
        }
        html.replace(from, to + end.size() - from,
                     QString::fromStdString(InstalledFilesHelpHtml()));
        return html;
    }
};

}  // namespace

QStringList HelpFilePlaces(const QString& programFolder) {
    const QString configured = QString::fromUtf8(MERVICK_HELP_FILE);
    QStringList places;
    QString folder = programFolder;
    if (!folder.isEmpty()) {
        if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) {
            folder += QLatin1Char('/');
        }
        places.append(QDir::cleanPath(folder + QFileInfo(configured).fileName()));
    }
    // A Windows folder is unzipped or installed anywhere: there the help file
    // is named relative to the program's own folder.
    const QString fixed =
        QFileInfo(configured).isRelative() ? QDir::cleanPath(folder + configured) : configured;
    if (!places.contains(fixed)) {
        places.append(fixed);
    }
    return places;
}

namespace {

/// Why `path` is no help file to open, or empty when it may be opened. The
/// system's own words wherever it has some.
QString WhyNotHelpFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) {
        return QStringLiteral("It is a folder.");
    }
    // Opening a pipe or a device could wait for ever.
    if (info.exists() && !info.isFile()) {
        return QStringLiteral("It is not a regular file.");
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return file.errorString();
}

}  // namespace

HelpViewer::HelpViewer(Desktop& desktop, QStringList places, QWidget* parent)
    : QMainWindow(parent), m_desktop(desktop), m_places(std::move(places)) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(ToDisplay(kProgramTitle) + QStringLiteral(" Help"));
    resize(560, 480);
    m_helpFile = m_places.value(0);
    m_browser = new HelpBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    // Links are followed here, so that a web address goes to the desktop and
    // not into the browser as a document it cannot load.
    m_browser->setOpenLinks(false);
    setCentralWidget(m_browser);
    // Escape closes it as it closes the program's dialogs: without a window
    // manager there is no close box, and a keyboard player needs a way out.
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    NameControls(*this);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
}

bool HelpViewer::showContents(QWidget* requester) {
    QStringList reasons;
    QString found;
    for (const QString& place : m_places) {
        const QString why = WhyNotHelpFile(place);
        if (why.isEmpty()) {
            found = place;
            break;
        }
        reasons.append(QStringLiteral("'%1': %2").arg(QDir::toNativeSeparators(place), why));
    }
    if (found.isEmpty()) {
        m_desktop.showMessage(
            requester, QStringLiteral("Cannot open the help file. It was looked for here:\n") +
                           reasons.join(QLatin1Char('\n')));
        return false;
    }
    m_helpFile = found;
    m_browser->setSource(QUrl::fromLocalFile(m_helpFile), QTextDocument::HtmlResource);
    m_loaded = true;
    bringUp();
    return true;
}

void HelpViewer::bringUp() {
    if (!m_placed && parentWidget() != nullptr) {
        // Over the window it helps with, not wherever the platform puts a new
        // window (the screen's corner without a window manager). The frame is
        // not known before the first showing: the main window's stands in.
        const QWidget& owner = *parentWidget()->window();
        const QRect ownerFrame = owner.frameGeometry();
        const QSize frame = size() + (ownerFrame.size() - owner.size());
        QPoint at(ownerFrame.x() + HalfToEven(ownerFrame.width() - frame.width()),
                  ownerFrame.y() + HalfToEven(ownerFrame.height() - frame.height()));
        if (const QScreen* screen = owner.screen()) {
            const QRect room = screen->availableGeometry();
            at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - frame.width())));
            at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - frame.height())));
        }
        move(at);
    }
    m_placed = true;
    show();
    raise();
    activateWindow();
}

void HelpViewer::closeEvent(QCloseEvent* event) {
    // Without a window manager nobody else hands the keyboard back to the
    // window the player came from.
    const bool wasActive = isActiveWindow();
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && wasActive && parentWidget() != nullptr &&
        parentWidget()->isVisible()) {
        parentWidget()->window()->activateWindow();
    }
}

bool HelpViewer::hasTopic(const QString& contextString) const {
    if (!m_loaded || contextString.isEmpty()) {
        return false;
    }
    const QTextDocument* document = m_browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(contextString)) {
                return true;
            }
        }
    }
    return false;
}

bool HelpViewer::jumpToTopic(QWidget* requester, const QString& contextString) {
    if (!hasTopic(contextString)) {
        m_desktop.showMessage(
            requester, QStringLiteral("The help topic '%1' does not exist in the help file '%2'.")
                           .arg(contextString, m_helpFile));
        return false;
    }
    m_browser->scrollToAnchor(contextString);
    bringUp();
    return true;
}

void HelpViewer::followLink(const QUrl& url) {
    const bool local = url.isRelative() || url.isLocalFile();
    if (local) {
        if (url.path().isEmpty() && !url.fragment().isEmpty()) {
            m_browser->scrollToAnchor(url.fragment());
        } else {
            m_browser->setSource(m_browser->source().resolved(url), QTextDocument::HtmlResource);
        }
        return;
    }
    m_desktop.openUrl(url);
}

}  // namespace mervick::ui
