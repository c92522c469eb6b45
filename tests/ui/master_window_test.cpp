// The main window as it starts and stands: with and without card data, its
// client area, place and resizing, the message box and the file dialogs it
// shows, and the order of names in its lists.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <mervick/text/messages.h>

#include "Master.h"
#include "display_text.h"
#include "main_window_fixture.h"
#include "qt_desktop.h"
#include "window_placement.h"

using mervick::DrawType;
using mervick::ui::TMasterForm;
using namespace mervick::ui::test;  // the shared helpers of these tests
namespace fs = std::filesystem;

class MasterWindowTest final : public QObject, protected mervick::ui::test::MainWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { mervick::ui::test::UseDesignFontAndLocale(); }

    void init() {
        MakeFolders(MainWindowCards());
        WriteMainWindowDeckLists();
        OpenWindow();
    }

    void cleanup() {
        m_form.reset();
        QCOMPARE(m_desktop.busyDepth, 0);  // every busy cursor was restored
    }

    void startUpWithoutCardData() {
        m_form.reset();
        fs::remove(m_program / "CardStat.Dat");
        CreateForm();
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QCOMPARE(m_desktop.messages[0].text,
                 mervick::ui::ToDisplay(mervick::kMissingCardDataMessage));
        QVERIFY(!Enabled("OpenButton"));
        QVERIFY(Enabled("CloseButton"));
        // Shown before the window is placed: not over it, so not in a corner.
        QCOMPARE(m_desktop.messages[0].parent, nullptr);

        // Something that is no card data file is named, not called missing.
        m_form.reset();
        m_desktop = FakeDesktop{};
        fs::create_directory(m_program / "CardStat.Dat");
        CreateForm();
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        // The path as the window was given it (the program folder with "/").
        const fs::path cards = fs::path(m_program.string() + "/") / "CardStat.Dat";
        QCOMPARE(m_desktop.messages[0].text,
                 QString::fromStdString("Cannot use '" + cards.string() +
                                        "': it is a folder, not a card data file"));
        QVERIFY(!Enabled("OpenButton"));
    }

    // The real message box at start-up stands in the middle of the screen.
    void missingCardDataMessageStandsMidScreen() {
        m_form.reset();
        fs::remove(m_program / "CardStat.Dat");
        mervick::ui::QtDesktop desktop;
        QRect shownAt;
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                shownAt = box->frameGeometry();
                qobject_cast<QDialog*>(box)->accept();
            }
        });
        TMasterForm form(m_global, m_state, desktop, m_program.string() + "/");
        QVERIFY(shownAt.isValid());
        const QPoint screenCentre = QApplication::primaryScreen()->geometry().center();
        QVERIFY2((shownAt.center() - screenCentre).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                                .arg(shownAt.x())
                                .arg(shownAt.y())
                                .arg(shownAt.width())
                                .arg(shownAt.height())));
    }

    void startUpState() {
        QVERIFY(m_desktop.messages.empty());
        QVERIFY(Enabled("OpenButton"));
        for (const char* name : {"HQBox", "BuildButton", "SaveButton", "GlobalRefine",
                                 "AssetRefine", "ProgramRefine", "AssetLimit", "IntervenLimit"}) {
            QVERIFY2(!Enabled(name), name);
        }
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("0"));
        QCOMPARE(LimitEdit("BaseLimit")->text(), QStringLiteral("0"));
        QCOMPARE(Child<QComboBox>(*m_form, "HQBox").currentText(), QStringLiteral("Normal HQ"));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Zelvane Mervick"));
    }

    // The design's client area below the menu bar, whatever the menu bar's
    // height; centred on the client size while no frame is known, then once
    // more on the frame the platform reports when the window is shown.
    void clientAreaAndCentring() {
        const int menuHeight = m_form->menuBar()->sizeHint().height();
        QVERIFY(menuHeight > 0);
        QCOMPARE(m_form->size(), QSize(528, 302 + menuHeight));
        QCOMPARE(m_form->frameGeometry().topLeft(),
                 QPoint(mervick::ui::HalfToEven(1024 - 528),
                        mervick::ui::HalfToEven(768 - (302 + menuHeight))));
        // Every control keeps its place in the client area.
        QCOMPARE(Child<QWidget>(*m_form, "CloseButton").geometry(), QRect(400, 272, 121, 25));
        QCOMPARE(Child<QWidget>(*m_form, "CardList").geometry(), QRect(8, 24, 153, 239));

        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QWidget* client = m_form->centralWidget();
        QCOMPARE(m_form->menuBar()->height(), menuHeight);
        QCOMPARE(client->geometry(), QRect(0, menuHeight, 528, 302));
        const QRect frame = m_form->frameGeometry();
        QVERIFY2(frame.size() != m_form->size(), "the platform reports no frame");
        QTRY_COMPARE(m_form->frameGeometry().topLeft(),
                     QPoint(mervick::ui::HalfToEven(1024 - frame.width()),
                            mervick::ui::HalfToEven(768 - frame.height())));
        QCOMPARE(client->size(), QSize(528, 302));

        // Shown again after the player moved it: it stays where it was left.
        m_form->move(30, 40);
        m_form->hide();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QApplication::processEvents();
        QCOMPARE(m_form->frameGeometry().topLeft(), QPoint(30, 40));
    }

    void resizeWidensSeparatorOnlyAbove721() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QWidget* line = &Child<QWidget>(*m_form, "MenuSeperator");
        // The rule reads the outer width; a shown offscreen window has a frame.
        const int frame = m_form->frameGeometry().width() - m_form->width();
        const auto widthAt = [&](int outerWidth) {
            m_form->resize(outerWidth - frame, 348);
            QApplication::processEvents();
            return line->width();
        };
        QCOMPARE(widthAt(721), 527);
        QCOMPARE(widthAt(722), 712);
        QCOMPARE(widthAt(600), 712);
        QCOMPARE(widthAt(800), 790);
    }

    void messageBoxShowsPlainText() {
        mervick::ui::QtDesktop desktop;
        QString shownText;
        Qt::TextFormat format = Qt::AutoText;
        QString title;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                shownText = box->text();
                format = box->textFormat();
                title = box->windowTitle();
                box->accept();
            }
        });
        desktop.showMessage(nullptr, QStringLiteral("File '<b>x</b>' is not a valid deck file."),
                            QStringLiteral("detail"));
        QCOMPARE(shownText, QStringLiteral("File '<b>x</b>' is not a valid deck file."));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(title, QStringLiteral("Zelvane Mervick"));
    }

    void openDialogTakesAPatternAsAFilter() {
        mervick::ui::DeckOpenDialog dialog;
        dialog.setDirectory(QString::fromStdString(m_decks.string()));
        dialog.presetName(QStringLiteral("*.txt"));
        QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("*.txt")});
        // No list of file types: the name box is the filter.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (const char* name : {"fileTypeCombo", "fileTypeLabel"}) {
            auto* part = dialog.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(part != nullptr, name);
            QVERIFY2(!part->isVisible(), name);
        }
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
                 QStringLiteral("*.txt"));
        dialog.hide();

        // Another pattern typed and confirmed lists its files; nothing is chosen.
        dialog.selectFile(QStringLiteral("*.dat"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("*.dat")});

        // A plain name is chosen, even of a file that does not exist.
        dialog.selectFile(QStringLiteral("missing.txt"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QFileInfo(dialog.selectedFiles().value(0)).fileName(),
                 QStringLiteral("missing.txt"));
    }

    void saveDialogNamesItsTypes() {
        mervick::ui::DeckSaveDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types != nullptr && types->isVisible());
        QStringList shown;
        for (int i = 0; i < types->count(); ++i) {
            shown << types->itemText(i);
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("Text Files"), QStringLiteral("All Files")}));
        QCOMPARE(types->currentIndex(), 0);
        QCOMPARE(dialog.defaultSuffix(), QStringLiteral("txt"));
    }

    void localeOrderIgnoresCaseAndKeepsEqualNamesTogether() {
        const mervick::NameOrder order = mervick::ui::LocaleNameOrder(QLocale(QLocale::English));
        std::vector<std::string> names = {"beta", "Alpha", "BETA", "alpha", "Gamma", "beta"};
        std::stable_sort(names.begin(), names.end(), order);
        const std::vector<std::string> expected = {"Alpha", "alpha", "BETA",
                                                   "beta",  "beta",  "Gamma"};
        QCOMPARE(names, expected);
    }
};

QTEST_MAIN(MasterWindowTest)
#include "master_window_test.moc"
