// The About dialog and the help viewer.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>

#include "About.h"
#include "desktop.h"
#include "help_viewer.h"

using mervick::ui::HelpViewer;
using mervick::ui::TAboutForm;

namespace {

/// Answers at once and remembers what the windows asked of the desktop.
class RecordingDesktop final : public mervick::ui::Desktop {
public:
    QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&) override { return {}; }
    void showMessage(QWidget*, const QString& text, const QString& = QString()) override {
        messages << text;
    }
    void setBusyCursor(bool) override {}
    QSize screenSize() const override { return screen; }
    void openUrl(const QUrl& url) override { urls << url; }
    int execDialog(QDialog& dialog) override {
        dialogs << &dialog;
        return QDialog::Accepted;
    }

    QSize screen{1024, 768};
    QStringList messages;
    QList<QUrl> urls;
    QList<QDialog*> dialogs;
};

const char kSmallHelp[] =
    "<html><body><h1><a name=\"IDH_110\"></a>Contents</h1>"
    "<p><a href=\"#IDH_120\">Loading</a> <a href=\"https://zelvane.example.com/\">web</a></p>"
    "<h2><a name=\"IDH_120\"></a>Loading</h2><p>Load a selection.</p></body></html>";

}  // namespace

class AboutHelpTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8)); }

    void aboutIsCentredOnceAtCreation() {
        RecordingDesktop desktop;
        TAboutForm about(desktop, QStringLiteral("https://tandrel.example.org/"));
        // Hidden and never shown, the dialog has no frame yet: 1024 - 350 = 674
        // halves to 337, 768 - 229 = 539 halves to 269.5, the even 270.
        QCOMPARE(about.pos(), QPoint(337, 270));
        QVERIFY(!about.isVisible());

        about.move(12, 34);
        about.show();
        about.OKButton->click();
        QCOMPARE(about.result(), int(QDialog::Accepted));
        QVERIFY(!about.isVisible());
        about.show();
        QCOMPARE(about.pos(), QPoint(12, 34));
        about.close();
        QVERIFY(!about.isVisible());
    }

    void aboutCloseBoxClosesLikeOk() {
        RecordingDesktop desktop;
        TAboutForm about(desktop, QStringLiteral("https://tandrel.example.org/"));
        about.show();
        QVERIFY(about.close());
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Rejected));
        QVERIFY(desktop.messages.isEmpty());
    }

    void aboutFrameAndControls() {
        RecordingDesktop desktop;
        const QString download = QStringLiteral("https://tandrel.example.org/mervick/");
        TAboutForm about(desktop, download);
        QCOMPARE(about.windowTitle(), QStringLiteral("About Mervick"));
        QCOMPARE(about.minimumSize(), QSize(350, 229));
        QCOMPARE(about.maximumSize(), QSize(350, 229));
        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

        QCOMPARE(about.Label1->text(), QStringLiteral("Zelvane Mervick"));
        QVERIFY(about.Label1->font().bold());
        QCOMPARE(about.Label1->font().pixelSize(), 32);
        QCOMPARE(about.VersionLabel->text(), QStringLiteral("Version 2.0"));
        QCOMPARE(about.Label14->text(), download);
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
        // The trademark notice runs on from Label6 into Label5 without overlap.
        QVERIFY(about.Label6->x() + about.Label6->sizeHint().width() < about.Label5->x());
        // The small print fits its box.
        const QRect printed =
            QFontMetrics(about.Label11->font())
                .boundingRect(QRect(0, 0, 199, 1000), Qt::TextWordWrap, about.Label11->text());
        QVERIFY(printed.height() <= 55);
    }

    void helpViewerShowsTopics() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mervick.hlp"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kSmallHelp);
        file.close();

        RecordingDesktop desktop;
        QWidget owner;
        HelpViewer viewer(desktop, path);
        QVERIFY(viewer.showContents(&owner));
        QVERIFY(viewer.isVisible());
        QVERIFY(viewer.browser().toPlainText().contains(QStringLiteral("Load a selection.")));
        QVERIFY(viewer.jumpToTopic(&owner, QStringLiteral("IDH_110")));
        QVERIFY(viewer.jumpToTopic(&owner, QStringLiteral("IDH_120")));
        QVERIFY(desktop.messages.isEmpty());

        QVERIFY(!viewer.jumpToTopic(&owner, QStringLiteral("IDH_999")));
        QCOMPARE(desktop.messages.size(), 1);
        QVERIFY(desktop.messages.first().contains(QStringLiteral("IDH_999")));

        // A web link goes to the desktop; a link inside the file stays here.
        emit viewer.browser().anchorClicked(QUrl(QStringLiteral("https://zelvane.example.com/")));
        emit viewer.browser().anchorClicked(QUrl(QStringLiteral("#IDH_120")));
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl(QStringLiteral("https://zelvane.example.com/"))});
        QVERIFY(viewer.browser().toPlainText().contains(QStringLiteral("Load a selection.")));
    }

    void helpViewerReportsAMissingFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nowhere/Mervick.hlp"));
        RecordingDesktop desktop;
        QWidget owner;
        HelpViewer viewer(desktop, path);
        QVERIFY(!viewer.showContents(&owner));
        QVERIFY(!viewer.isVisible());
        QCOMPARE(desktop.messages.size(), 1);
        QVERIFY(desktop.messages.first().contains(path));
        // Nothing is loaded, so no topic can be found either.
        QVERIFY(!viewer.hasTopic(QStringLiteral("IDH_110")));

        // A folder in the help file's place is no help file.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.hlp")));
        HelpViewer folderViewer(desktop, dir.filePath(QStringLiteral("folder.hlp")));
        QVERIFY(!folderViewer.showContents(&owner));
        QCOMPARE(desktop.messages.size(), 2);
    }

    void shippedHelpFileHoldsItsTopics() {
        RecordingDesktop desktop;
        QWidget owner;
        HelpViewer viewer(desktop, QStringLiteral(MERVICK_HELP_SOURCE_FILE));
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
        QVERIFY(desktop.messages.isEmpty());
    }
};

QTEST_MAIN(AboutHelpTest)
#include "about_help_test.moc"
