#include "help_viewer.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

#include <mervick/files/locations.h>
#include <mervick/text/messages.h>

#include "accessible_names.h"
#include "desktop.h"
#include "display_text.h"
#include "window_placement.h"

#ifndef MERVICK_HELP_FILE
#error "MERVICK_HELP_FILE must name the help file's installed path"
#endif

namespace mervick::ui {

namespace {

/// A link of the help text: where it stands in the document, and where it goes.
struct HelpLink final {
    int start = 0;
    int end = 0;
    QString href;
    QString text;
};

/// The document's links in reading order; neighbouring pieces of one link
/// (a word in bold inside it) are one link.
std::vector<HelpLink> LinksOf(const QTextDocument& document) {
    std::vector<HelpLink> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty()) {
                continue;
            }
            const int start = fragment.position();
            const int end = start + fragment.length();
            if (!links.empty() && links.back().end == start &&
                links.back().href == format.anchorHref()) {
                links.back().end = end;
                links.back().text += fragment.text();
            } else {
                links.push_back({start, end, format.anchorHref(), fragment.text()});
            }
        }
    }
    return links;
}

/// The help file as the browser loads it, with the paragraph on an
/// installed program's files written by the core for this system: one help
/// file serves every system, and no system's player reads another's folders.
/// It knows its links, which a screen reader reaches as objects of their own.
class HelpBrowser final : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
        // Links are read on demand: a change marks them, the next question
        // finds them again, so a page's load costs one pass.
        connect(document(), &QTextDocument::contentsChanged, this,
                [this] { m_linksFound = false; });
    }

    const std::vector<HelpLink>& Links() {
        if (!m_linksFound) {
            m_links = LinksOf(*document());
            m_linksFound = true;
            ++m_linksVersion;
        }
        return m_links;
    }
    /// Changes whenever Links() found the links again.
    int LinksVersion() {
        Links();
        return m_linksVersion;
    }

    /// The link the text cursor selects, as Tab leaves it; -1 for none.
    int FocusedLink() {
        const QTextCursor cursor = textCursor();
        const std::vector<HelpLink>& links = Links();
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (cursor.selectionStart() == links[i].start &&
                cursor.selectionEnd() == links[i].end) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    /// Puts the keyboard on a link, as Tab does.
    void FocusLink(const HelpLink& link) {
        QTextCursor cursor(document());
        cursor.setPosition(link.start);
        cursor.setPosition(link.end, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        setFocus(Qt::OtherFocusReason);
    }

    /// Follows a link as a click or Enter on it would.
    void FollowLink(const HelpLink& link) { emit anchorClicked(QUrl(link.href)); }

    /// Where the text from `start` to `end` stands on the screen.
    QRect ScreenRect(int start, int end) const {
        QTextCursor cursor(document());
        cursor.setPosition(start);
        QRect place = cursorRect(cursor);
        cursor.setPosition(end);
        place = place.united(cursorRect(cursor));
        return QRect(viewport()->mapToGlobal(place.topLeft()), place.size());
    }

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

private:
    std::vector<HelpLink> m_links;
    bool m_linksFound = false;
    int m_linksVersion = 0;
};

/// One link of the help text to a screen reader: a link object named by its
/// text, which Press follows and SetFocus puts the keyboard on.
class HelpLinkInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    HelpLinkInterface(HelpBrowser* browser, int index) : m_browser(browser), m_index(index) {}

    bool isValid() const override { return link() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_browser ? m_browser->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return m_browser ? QAccessible::queryAccessibleInterface(m_browser.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const HelpLink* shown = link();
        if (shown == nullptr) {
            return QString();
        }
        switch (t) {
            case QAccessible::Name:
                return shown->text.simplified();
            case QAccessible::Value:
                return shown->href;
            default:
                return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const HelpLink* shown = link();
        return shown != nullptr ? m_browser->ScreenRect(shown->start, shown->end) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (link() == nullptr) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.linked = true;
        state.focused = m_browser->hasFocus() && m_browser->FocusedLink() == m_index;
        const QRect shown(m_browser->viewport()->mapToGlobal(QPoint(0, 0)),
                          m_browser->viewport()->size());
        state.offscreen = !m_browser->isVisible() || !shown.intersects(rect());
        state.invisible = !m_browser->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& action) override {
        const HelpLink* shown = link();
        if (shown == nullptr) {
            return;
        }
        const HelpLink chosen = *shown;  // following it may load another page
        if (action == setFocusAction()) {
            m_browser->FocusLink(chosen);
        } else if (action == pressAction()) {
            m_browser->FollowLink(chosen);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const HelpLink* link() const {
        if (!m_browser) {
            return nullptr;
        }
        const std::vector<HelpLink>& links = m_browser->Links();
        return m_index >= 0 && m_index < static_cast<int>(links.size()) ? &links[m_index] : nullptr;
    }

    QPointer<HelpBrowser> m_browser;
    int m_index;
};

/// The help text to a screen reader: read-only text, as Qt gives a text
/// browser, whose children are its links. Qt's own interface for a text
/// browser has no children, so a screen reader could neither list the links
/// nor tell that the text Tab selects is one.
class HelpTextInterface final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit HelpTextInterface(HelpBrowser* browser)
        : QAccessibleWidget(browser, QAccessible::EditableText) {}
    ~HelpTextInterface() override { DropLinks(); }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QAccessible::Id>& children = Children();
        return index >= 0 && index < static_cast<int>(children.size())
                   ? QAccessible::accessibleInterface(children[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QAccessible::Id>& children = Children();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (QAccessible::accessibleInterface(children[i]) == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* link = child(i);
            if (link != nullptr && link->rect().contains(x, y)) {
                return link;
            }
        }
        return nullptr;
    }

    // The text, as the document holds it.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const QTextCursor cursor = browser().textCursor();
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return browser().textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            QTextCursor cursor = browser().textCursor();
            cursor.clearSelection();
            browser().setTextCursor(cursor);
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0) {
            return;
        }
        QTextCursor cursor(browser().document());
        cursor.setPosition(Clamped(startOffset));
        cursor.setPosition(Clamped(endOffset), QTextCursor::KeepAnchor);
        browser().setTextCursor(cursor);
    }
    int cursorPosition() const override { return browser().textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor cursor = browser().textCursor();
        cursor.setPosition(Clamped(position));
        browser().setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override {
        const QString all = browser().document()->toPlainText();
        const int start = std::clamp(startOffset, 0, static_cast<int>(all.size()));
        const int end = std::clamp(endOffset, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    using QAccessibleWidget::text;
    int characterCount() const override { return browser().document()->characterCount() - 1; }
    QRect characterRect(int offset) const override {
        return browser().ScreenRect(Clamped(offset), Clamped(offset + 1));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint inside = browser().viewport()->mapFromGlobal(point);
        return browser().cursorForPosition(inside).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        setSelection(0, startIndex, endIndex);
        browser().ensureCursorVisible();
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }

private:
    HelpBrowser& browser() const { return *static_cast<HelpBrowser*>(widget()); }
    int Clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    /// One registered interface per link of the page shown; a new page
    /// drops the old ones.
    const std::vector<QAccessible::Id>& Children() const {
        const int version = browser().LinksVersion();
        if (version != m_version) {
            DropLinks();
            const std::size_t links = browser().Links().size();
            for (std::size_t i = 0; i < links; ++i) {
                m_children.push_back(QAccessible::registerAccessibleInterface(
                    new HelpLinkInterface(&browser(), static_cast<int>(i))));
            }
            m_version = version;
        }
        return m_children;
    }
    void DropLinks() const {
        for (const QAccessible::Id id : m_children) {
            QAccessible::deleteAccessibleInterface(id);
        }
        m_children.clear();
    }

    mutable std::vector<QAccessible::Id> m_children;
    mutable int m_version = -1;
};

QAccessibleInterface* HelpTextFactory(const QString&, QObject* object) {
    auto* browser = dynamic_cast<HelpBrowser*>(object);
    return browser != nullptr ? new HelpTextInterface(browser) : nullptr;
}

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
    auto* browser = new HelpBrowser(this);
    m_browser = browser;
    m_browser->setObjectName(QStringLiteral("HelpText"));
    // Links are followed here, so that a web address goes to the desktop and
    // not into the browser as a document it cannot load.
    m_browser->setOpenLinks(false);
    // Tab and Shift+Tab go from link to link and Enter follows one, and a
    // screen reader reaches each as a link of its own.
    m_browser->setTextInteractionFlags(Qt::TextBrowserInteraction);
    static const bool kLinksExposed = [] {
        QAccessible::installFactory(HelpTextFactory);
        return true;
    }();
    Q_UNUSED(kLinksExposed);
    // A browser announced while it was being made holds Qt's interface,
    // dropped so that the next question makes the one with links.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(browser);
        made != nullptr && dynamic_cast<HelpTextInterface*>(made) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    connect(m_browser, &QTextEdit::selectionChanged, this, [browser] {
        // Tab moves the selection onto a link: a screen reader hears that
        // link take the focus.
        if (!QAccessible::isActive() || !browser->hasFocus()) {
            return;
        }
        const int link = browser->FocusedLink();
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(browser);
        QAccessibleInterface* focused = text != nullptr ? text->child(link) : nullptr;
        if (focused != nullptr) {
            QAccessibleEvent event(focused, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    });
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
        // Over the window it helps with.
        PlaceOverOwner(*this, *parentWidget());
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
