// The About dialog and the help viewer.

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>

#include <mervick/cards/global.h>
#include <mervick/deck/deck_state.h>

#include "About.h"
#include "Master.h"
#include "fake_desktop.h"
#include "help_viewer.h"
#include "qt_desktop.h"

using mervick::ui::HelpFilePlaces;
using mervick::ui::HelpViewer;
using mervick::ui::TAboutForm;
using mervick::ui::TMasterForm;
using mervick::ui::test::FakeDesktop;

namespace {

const char kSmallHelp[] =
    "<html><body><h1><a name=\"IDH_110\"></a>Contents</h1>"
    "<p><a href=\"#IDH_120\">Loading</a> <a href=\"https://zelvane.example.com/\">web</a></p>"
    "<h2><a name=\"IDH_120\"></a>Loading</h2><p>Load a selection.</p></body></html>";

}  // namespace

class AboutHelpTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8)); }

    void aboutClosesWithOkAndWithTheCloseBox() {
        FakeDesktop desktop;
        TAboutForm about(desktop);
        about.show();
        about.OKButton->click();
        QCOMPARE(about.result(), int(QDialog::Accepted));
        QVERIFY(!about.isVisible());
        about.show();
        QVERIFY(about.close());
        QCOMPARE(about.result(), int(QDialog::Rejected));
        QVERIFY(!about.isVisible());
        QVERIFY(desktop.messages.empty());
    }

    void aboutFrameAndControls() {
        FakeDesktop desktop;
        TAboutForm about(desktop);
        QCOMPARE(about.windowTitle(), QStringLiteral("About Mervick"));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QCOMPARE(about.minimumSize().width(), 350);
#ifndef Q_OS_WIN
        // The design's size, with the faces the Linux desktop gives it.
        QCOMPARE(about.minimumSize(), QSize(350, 229));
#endif
        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

        QCOMPARE(about.Label1->text(), QStringLiteral("Zelvane Mervick"));
        QVERIFY(about.Label1->font().bold());
        QCOMPARE(about.Label1->font().pixelSize(), 32);
        QCOMPARE(about.VersionLabel->text(), QStringLiteral("Version 2.0"));
        QCOMPARE(about.Label14->text(), mervick::ui::TandrelHomePage().toString());
        QVERIFY(about.Label4->text().contains(QStringLiteral("the Mervick developers")));
        QVERIFY(about.Label11->wordWrap());
        QCOMPARE(about.OKButton->text(), QStringLiteral("OK"));

        // The OK button is the one place for the focus, and no text is read as markup.
        const QRect client = about.rect();
        for (QWidget* child : about.findChildren<QWidget*>()) {
            if (child != about.OKButton) {
                QCOMPARE(child->focusPolicy(), Qt::NoFocus);
            }
            if (auto* label = qobject_cast<QLabel*>(child)) {
                QCOMPARE(label->textFormat(), Qt::PlainText);
                // Every text is drawn whole inside the dialog.
                const QRect needed(label->pos(), label->sizeHint());
                QVERIFY2(client.contains(needed) || label->wordWrap(),
                         qPrintable(label->objectName()));
            }
        }
        QVERIFY(about.OKButton->focusPolicy() != Qt::NoFocus);
        // The trademark notice runs on from Label6 into Label5 after one space,
        // neither overlapping nor leaving a gap wider than a space.
        const QFontMetrics metrics = about.Label6->fontMetrics();
        const int textEnd = about.Label6->x() + metrics.horizontalAdvance(about.Label6->text());
        const int gap = about.Label5->x() - textEnd;
        QVERIFY2(gap >= 1 && gap <= metrics.horizontalAdvance(QLatin1Char(' ')),
                 qPrintable(QStringLiteral("gap %1").arg(gap)));
        // The maker's legal notice with its years.
        QVERIFY(about.Label5->text().contains(QRegularExpression(QStringLiteral("\\b\\d{4}\\b"))));
        // The small print fits its box, whole, and the box the dialog. Windows'
        // faces run it to 66-73 pixels (measured under Wine, offscreen and on
        // the Windows platform); the Linux face to the design's 55.
        const QRect box = about.Label11->geometry();
        const QRect printed = QFontMetrics(about.Label11->font())
                                  .boundingRect(QRect(0, 0, box.width(), 1000), Qt::TextWordWrap,
                                                about.Label11->text());
        QVERIFY2(printed.height() <= box.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(printed.height()).arg(box.height())));
        QVERIFY2(client.contains(box),
                 qPrintable(QStringLiteral("%1 pixels high").arg(client.height())));
        QVERIFY(!box.intersects(about.OKButton->geometry()));
#ifndef Q_OS_WIN
        QCOMPARE(box, QRect(8, 168, 199, 55));
#endif
    }

    void helpViewerShowsTopics() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mervick.hlp"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kSmallHelp);
        file.close();

        FakeDesktop desktop;
        QWidget owner;
        HelpViewer viewer(desktop, {path});
        QVERIFY(viewer.showContents(&owner));
        QVERIFY(viewer.isVisible());
        QVERIFY(viewer.browser().toPlainText().contains(QStringLiteral("Load a selection.")));
        QVERIFY(viewer.jumpToTopic(&owner, QStringLiteral("IDH_110")));
        QVERIFY(viewer.jumpToTopic(&owner, QStringLiteral("IDH_120")));
        QVERIFY(desktop.messages.empty());

        QVERIFY(!viewer.jumpToTopic(&owner, QStringLiteral("IDH_999")));
        QCOMPARE(desktop.messages.size(), std::size_t{1});
        QVERIFY(desktop.messages.front().text.contains(QStringLiteral("IDH_999")));

        // A web link goes to the desktop; a link inside the file stays here.
        emit viewer.browser().anchorClicked(QUrl(QStringLiteral("https://zelvane.example.com/")));
        emit viewer.browser().anchorClicked(QUrl(QStringLiteral("#IDH_120")));
        QCOMPARE(desktop.urls,
                 std::vector<QUrl>{QUrl(QStringLiteral("https://zelvane.example.com/"))});
        QVERIFY(viewer.browser().toPlainText().contains(QStringLiteral("Load a selection.")));
    }

    // Tab goes from link to link and Enter follows one; a screen reader
    // finds each link as a link object named by its text, in reading order,
    // knows which one the keyboard is on, and follows or focuses it.
    void helpLinksForKeyboardAndScreenReaders() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mervick.hlp"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kSmallHelp);
        file.close();
        FakeDesktop desktop;
        QWidget owner;
        HelpViewer viewer(desktop, {path});
        QVERIFY(viewer.showContents(&owner));
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        QTextBrowser& browser = viewer.browser();
        browser.setFocus();
        QTRY_VERIFY(browser.hasFocus());
        const QUrl web(QStringLiteral("https://zelvane.example.com/"));

        QTest::keyClick(&browser, Qt::Key_Tab);
        QCOMPARE(browser.textCursor().selectedText(), QStringLiteral("Loading"));
        QTest::keyClick(&browser, Qt::Key_Tab);
        QCOMPARE(browser.textCursor().selectedText(), QStringLiteral("web"));
        QTest::keyClick(&browser, Qt::Key_Return);
        QCOMPARE(desktop.urls, std::vector<QUrl>{web});

        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(&browser);
        QVERIFY(text != nullptr);
        QVERIFY(text->textInterface() != nullptr);
        QVERIFY(text->textInterface()
                    ->text(0, text->textInterface()->characterCount())
                    .contains(QStringLiteral("Load a selection.")));
        std::vector<QAccessibleInterface*> links;
        QStringList names;
        for (int i = 0; i < text->childCount(); ++i) {
            QAccessibleInterface* child = text->child(i);
            if (child != nullptr && child->role() == QAccessible::Link) {
                links.push_back(child);
                names << child->text(QAccessible::Name);
            }
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Loading"), QStringLiteral("web")}));
        QVERIFY(links[0]->state().focusable);
        QVERIFY(!links[0]->state().focused);
        QVERIFY(links[1]->state().focused);
        QCOMPARE(text->indexOfChild(links[1]), 1);
        QVERIFY(!links[1]->rect().isEmpty());

        QAccessibleActionInterface* first = links[0]->actionInterface();
        QVERIFY(first != nullptr);
        first->doAction(QAccessibleActionInterface::setFocusAction());
        QCOMPARE(browser.textCursor().selectedText(), QStringLiteral("Loading"));
        QVERIFY(links[0]->state().focused);
        links[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(desktop.urls, (std::vector<QUrl>{web, web}));
    }

    void helpViewerReportsAMissingFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nowhere/Mervick.hlp"));
        FakeDesktop desktop;
        QWidget owner;
        HelpViewer viewer(desktop, {path});
        QVERIFY(!viewer.showContents(&owner));
        QVERIFY(!viewer.isVisible());
        QCOMPARE(desktop.messages.size(), std::size_t{1});
        QVERIFY(desktop.messages.front().text.contains(QDir::toNativeSeparators(path)));
        // Nothing is loaded, so no topic can be found either.
        QVERIFY(!viewer.hasTopic(QStringLiteral("IDH_110")));

        // A folder in the help file's place is no help file.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.hlp")));
        HelpViewer folderViewer(desktop, {dir.filePath(QStringLiteral("folder.hlp"))});
        QVERIFY(!folderViewer.showContents(&owner));
        QCOMPARE(desktop.messages.size(), std::size_t{2});
    }

    void helpFileIsLookedForInEveryPlace() {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        QVERIFY(folder.mkpath(QStringLiteral("copy")));
        QVERIFY(folder.mkpath(QStringLiteral("folder.hlp")));
        const QString written = folder.filePath(QStringLiteral("written.hlp"));
        QFile file(written);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kSmallHelp);
        file.close();
        const QString missing = folder.filePath(QStringLiteral("nowhere/Mervick.hlp"));
        const QString aFolder = folder.filePath(QStringLiteral("folder.hlp"));

        // Beside the program first, then the path fixed at build time.
        const QStringList places = HelpFilePlaces(folder.filePath(QStringLiteral("copy")));
        QVERIFY(!places.isEmpty());
        QCOMPARE(places.front(), folder.filePath(QStringLiteral("copy/Mervick.hlp")));
        QCOMPARE(HelpFilePlaces(dir.path() + QStringLiteral("/copy/")).front(), places.front());

#ifdef Q_OS_WIN
        // The system's words for a missing folder vary with the version.
        const QString noSuchFile;
#else
        const QString noSuchFile = QStringLiteral("No such file or directory");
#endif
        struct Case {
            const char* name;
            QStringList places;
            QString shows;        // the file shown, or empty
            QStringList reasons;  // in the message, one per place looked at
        };
        const std::vector<Case> cases = {
            {"found at the first place", {written, missing}, written, {}},
            {"found at a later place", {missing, aFolder, written}, written, {}},
            {"missing everywhere",
             {missing, aFolder},
             {},
             {QStringLiteral("'%1': %2").arg(QDir::toNativeSeparators(missing), noSuchFile),
              QStringLiteral("'%1': It is a folder.").arg(QDir::toNativeSeparators(aFolder))}},
        };
        for (const Case& test : cases) {
            FakeDesktop desktop;
            QWidget owner;
            HelpViewer viewer(desktop, test.places);
            QCOMPARE(viewer.showContents(&owner), !test.shows.isEmpty());
            if (!test.shows.isEmpty()) {
                QVERIFY2(desktop.messages.empty(), test.name);
                QCOMPARE(viewer.helpFile(), test.shows);
                QVERIFY(
                    viewer.browser().toPlainText().contains(QStringLiteral("Load a selection.")));
                continue;
            }
            QVERIFY2(!viewer.isVisible(), test.name);
            QCOMPARE(desktop.messages.size(), std::size_t{1});
            const QString text = desktop.messages.front().text + desktop.messages.front().detail;
            for (const QString& reason : test.reasons) {
                QVERIFY2(text.contains(reason), qPrintable(text));
            }
            QVERIFY2(!text.contains(QStringLiteral("Unknown error")), qPrintable(text));
        }
    }

    void helpWindowOverTheMainWindow() {
        QTemporaryDir programDir;
        QFile file(QDir(programDir.path()).filePath(QStringLiteral("Mervick.hlp")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kSmallHelp);
        file.close();
        mervick::Global global;
        mervick::DeckState state;
        FakeDesktop desktop;
        TMasterForm master(global, state, desktop, programDir.path().toStdString() + "/");
        desktop.messages.clear();
        const QRect screen = master.screen()->availableGeometry();

        // Centred on the main window, wherever it stands; kept on the screen
        // when the main window is near its edge.
        const QPoint middle(screen.x() + (screen.width() - master.width()) / 2,
                            screen.y() + (screen.height() - master.height()) / 2);
        for (const QPoint at : {middle, screen.topLeft()}) {
            if (at != middle) {
                // A fresh help window, placed afresh.
                master.SetHelpFile(HelpFilePlaces(programDir.path()));
            }
            master.move(at);
            master.show();
            QVERIFY(QTest::qWaitForWindowExposed(&master));
            master.findChild<QAction*>(QStringLiteral("Contents1"))->trigger();
            QVERIFY(desktop.messages.empty());
            HelpViewer* help = master.Help();
            QVERIFY(help != nullptr && help->isVisible());
            // The copy beside the program, whatever lies at the installed path.
            QCOMPARE(QFileInfo(help->helpFile()).canonicalFilePath(),
                     QFileInfo(file).canonicalFilePath());
            QVERIFY(help->isWindow());
            const QRect frame = help->frameGeometry();
            QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                            .arg(frame.x())
                                                            .arg(frame.y())
                                                            .arg(frame.width())
                                                            .arg(frame.height())));
            const QPoint offset = frame.center() - master.frameGeometry().center();
            if (at == middle) {
                QVERIFY2(
                    std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1,
                    qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
            } else {
                QCOMPARE(frame.topLeft(), screen.topLeft());
            }
            // A window to a screen reader, not a part of one.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(help);
            QVERIFY(accessible != nullptr);
            QCOMPARE(accessible->role(), QAccessible::Window);

            // Escape closes it and hands the keyboard back to the main window.
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(help));
            QTest::keyClick(&help->browser(), Qt::Key_Escape);
            QVERIFY(!help->isVisible());
            QTRY_VERIFY(master.isActiveWindow());
        }
    }

    // Whatever closes a modal the desktop ran, the keyboard goes back to the
    // window it was shown over: without a window manager nobody else does it.
    void keyboardReturnsAfterAModal() {
        mervick::ui::QtDesktop desktop;
        QWidget main;
        main.resize(200, 100);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QDialog dialog(&main);
        const auto closeWhenShown = [&](auto close) {
            QTimer::singleShot(0, &main, [close] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    close(*modal);
                }
            });
        };
        closeWhenShown([](QWidget& modal) { qobject_cast<QDialog*>(&modal)->reject(); });
        QCOMPARE(desktop.execDialog(dialog), int(QDialog::Rejected));
        QTRY_VERIFY(main.isActiveWindow());

        closeWhenShown([](QWidget& modal) { qobject_cast<QDialog*>(&modal)->accept(); });
        desktop.showMessage(&main, QStringLiteral("A message."), QString());
        QTRY_VERIFY(main.isActiveWindow());

        closeWhenShown([](QWidget& modal) { qobject_cast<QDialog*>(&modal)->reject(); });
        QVERIFY(desktop.openFileName(&main, QDir::tempPath(), QStringLiteral("*.txt")).isEmpty());
        QTRY_VERIFY(main.isActiveWindow());
    }

    void shippedHelpFileHoldsItsTopics() {
        FakeDesktop desktop;
        QWidget owner;
        HelpViewer viewer(desktop, {QStringLiteral(MERVICK_HELP_SOURCE_FILE)});
        QVERIFY(viewer.showContents(&owner));
        QVERIFY(viewer.jumpToTopic(&owner, QStringLiteral("IDH_110")));

        // Every link inside the file leads to a topic it holds.
        QFile file(QStringLiteral(MERVICK_HELP_SOURCE_FILE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
        QSet<QString> targets;
        for (const auto& match : link.globalMatch(html)) {
            targets.insert(match.captured(1));
        }
        QVERIFY(targets.size() > 3);
        for (const QString& target : targets) {
            QVERIFY2(viewer.hasTopic(target), qPrintable(target));
        }
        QVERIFY(desktop.messages.empty());

        // The installed program's files are this system's folders.
        const QString shown = viewer.browser().toPlainText();
#ifdef Q_OS_WIN
        const QStringList named = {QStringLiteral("%APPDATA%\\Mervick\\"),
                                   QStringLiteral("%LOCALAPPDATA%\\Mervick\\CardStat.Dat")};
        const QStringList absent = {QStringLiteral("XDG"), QStringLiteral("~/")};
#else
        const QStringList named = {QStringLiteral("$XDG_CONFIG_HOME/mervick/"),
                                   QStringLiteral("~/.local/share/mervick/CardStat.Dat")};
        const QStringList absent = {QStringLiteral("%APPDATA%")};
#endif
        for (const QString& text : named) {
            QVERIFY2(shown.contains(text), qPrintable(text));
        }
        for (const QString& text : absent) {
            QVERIFY2(!shown.contains(text), qPrintable(text));
        }
    }

    void helpMenuThroughTheWindow() {
        // A program folder without card data: the start-up message is the
        // only one, and the Help menu works all the same.
        QTemporaryDir programDir;
        mervick::Global global;
        mervick::DeckState state;
        FakeDesktop desktop;
        TMasterForm master(global, state, desktop, programDir.path().toStdString() + "/");
        // Made at the first About, as the window program makes it: centred
        // all the same.
        std::optional<TAboutForm> made;
        int makings = 0;
        master.MakeAboutDialogOnFirstUse([&] {
            ++makings;
            return &made.emplace(desktop, &master);
        });
        desktop.messages.clear();
        const auto trigger = [&](const char* name) {
            auto* action = master.findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY2(action != nullptr, name);
            action->trigger();
        };

        // About twice: centred the first time, where the player left it the second.
        std::vector<QPoint> shownAt;
        desktop.onExec = [&](QDialog& dialog) {
            QCOMPARE(&dialog, static_cast<QDialog*>(&*made));
            shownAt.push_back(dialog.pos());
        };
        desktop.dialogResults = {QDialog::Accepted, QDialog::Rejected};
        QCOMPARE(makings, 0);
        trigger("About1");
        QVERIFY(made.has_value());
        TAboutForm& about = *made;
        about.move(40, 50);
        trigger("About1");
        QCOMPARE(makings, 1);
        QCOMPARE(shownAt.size(), std::size_t{2});
        // Centred on the 1024x768 screen, whatever height the small print gave it.
        QCOMPARE(shownAt[0].x(), 337);
        QVERIFY2(
            std::abs(2 * shownAt[0].y() + about.height() - 768) <= 1,
            qPrintable(
                QStringLiteral("%1 pixels high at %2").arg(about.height()).arg(shownAt[0].y())));
#ifndef Q_OS_WIN
        QCOMPARE(shownAt[0], QPoint(337, 270));
#endif
        QCOMPARE(shownAt[1], QPoint(40, 50));
        QCOMPARE(about.VersionLabel->text(), QStringLiteral("Version 2.0"));

        // The home pages go to the desktop, nothing reported; the Tandrel page
        // is the download address the About dialog shows.
        trigger("TandrelHomepage1");
        trigger("ZelvaneHomePage1");
        QCOMPARE(desktop.urls, (std::vector<QUrl>{mervick::ui::TandrelHomePage(),
                                                  mervick::ui::ZelvaneHomePage()}));
        QCOMPARE(desktop.urls.front().toString(), about.Label14->text());
        QVERIFY(desktop.urls.front().isValid() && desktop.urls.back().isValid());

        // Contents with no help file at its place: the help system's one report.
        const QString missing = programDir.filePath(QStringLiteral("Mervick.hlp"));
        master.SetHelpFile({missing});
        trigger("Contents1");
        QCOMPARE(desktop.messages.size(), std::size_t{1});
        QVERIFY(desktop.messages.front().text.contains(QDir::toNativeSeparators(missing)));
        QVERIFY(master.Help() == nullptr || !master.Help()->isVisible());

        // With the file in place: the contents, at the contents topic.
        desktop.messages.clear();
        master.SetHelpFile({QStringLiteral(MERVICK_HELP_SOURCE_FILE)});
        trigger("Contents1");
        QVERIFY(desktop.messages.empty());
        QVERIFY(master.Help() != nullptr && master.Help()->isVisible());
        QVERIFY(master.Help()->browser().toPlainText().contains(QStringLiteral("Mervick")));
        QCOMPARE(desktop.execCount, 2);
    }
};

QTEST_MAIN(AboutHelpTest)
#include "about_help_test.moc"
