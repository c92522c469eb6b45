#include "help_viewer.h"

#include <utility>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariant>

#include <mervick/locations.h>
#include <mervick/messages.h>

#include "accessible_names.h"
#include "desktop.h"
#include "display_text.h"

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

QString ConfiguredHelpFile() {
    const QString configured = QString::fromUtf8(MERVICK_HELP_FILE);
    // A Windows folder is unzipped or installed anywhere: there the help file
    // is named relative to the program's own folder.
    if (QFileInfo(configured).isRelative()) {
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') + configured;
    }
    return configured;
}

HelpViewer::HelpViewer(Desktop& desktop, QString helpFile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_desktop(desktop), m_helpFile(std::move(helpFile)) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(ToDisplay(kProgramTitle) + QStringLiteral(" Help"));
    resize(560, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new HelpBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    // Links are followed here, so that a web address goes to the desktop and
    // not into the browser as a document it cannot load.
    m_browser->setOpenLinks(false);
    layout->addWidget(m_browser);
    NameControls(*this);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
}

bool HelpViewer::showContents(QWidget* requester) {
    QFile file(m_helpFile);
    if (!QFileInfo(m_helpFile).isFile() || !file.open(QIODevice::ReadOnly)) {
        m_desktop.showMessage(requester,
                              QStringLiteral("Cannot open the help file '%1'.").arg(m_helpFile),
                              file.errorString());
        return false;
    }
    file.close();
    m_browser->setSource(QUrl::fromLocalFile(m_helpFile), QTextDocument::HtmlResource);
    m_loaded = true;
    show();
    raise();
    activateWindow();
    return true;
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
    show();
    raise();
    activateWindow();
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
