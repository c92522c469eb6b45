// The main window from the keyboard: Enter on a button, the HQ box's typed
// text and drop-down list, the Tab order and the Alt keys.

#include <filesystem>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "Master.h"
#include "main_window_fixture.h"

using mervick::DrawType;
using mervick::testing::DeckListBytes;
using mervick::testing::WriteBytes;
using namespace mervick::ui::test;  // the shared helpers of these tests
namespace fs = std::filesystem;

class MasterKeyboardTest final : public QObject, protected mervick::ui::test::MainWindowFixture {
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

    // Enter presses the focused button as Space does; there is no default
    // button, so Enter on the (read-only) total presses nothing.
    void enterPressesTheFocusedButton() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->activateWindow();
        auto* open = &Child<QPushButton>(*m_form, "OpenButton");
        open->setFocus();
        QTest::keyClick(open, Qt::Key_Return);
        QCOMPARE(m_desktop.openRequests.size(), std::size_t{1});
        QTest::keyClick(open, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(m_desktop.openRequests.size(), std::size_t{2});
        QTest::keyClick(open, Qt::Key_Space);
        QCOMPARE(m_desktop.openRequests.size(), std::size_t{3});

        Load("full.txt");
        StubRefineDialog general(m_settings);
        m_form->SetRefineDialogs({.general = &general});
        auto* refine = &Child<QPushButton>(*m_form, "GlobalRefine");
        refine->setFocus();
        QTest::keyClick(refine, Qt::Key_Return);
        QCOMPARE(general.shown, 1);
        for (QPushButton* button : m_form->findChildren<QPushButton*>()) {
            QVERIFY2(!button->isDefault() && !button->autoDefault(),
                     qPrintable(button->objectName()));
        }
        const std::size_t requests = m_desktop.openRequests.size();
        QTest::keyClick(&Child<QLineEdit>(*m_form, "TotalBox"), Qt::Key_Return);
        QCOMPARE(m_desktop.openRequests.size(), requests);
        QCOMPARE(general.shown, 1);
    }

    // The HQ box holds only what a deck list can hold: a character beyond
    // single bytes or a line break is refused as it is typed or pasted.
    void hqBoxRefusesWhatCannotBeSaved() {
        Load("full.txt");
        auto* hq = &Child<QComboBox>(*m_form, "HQBox");
        hq->setEditText(QString());
        QLineEdit* edit = hq->lineEdit();
        for (const QString& typed :
             {QStringLiteral("Z"), QStringLiteral("o"), QString(QChar(0xeb)), QStringLiteral(" "),
              QString(QChar(0x65e5)), QString(QChar(0x672c))}) {
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, typed, Qt::NoModifier);
        }
        QCOMPARE(hq->currentText(), QStringLiteral("Zo\u00eb "));
        QApplication::clipboard()->setText(QStringLiteral("\u65e5\u672c Tower"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(hq->currentText(), QStringLiteral("Zo\u00eb "));
        QApplication::clipboard()->setText(QStringLiteral("Tower"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(hq->currentText(), QStringLiteral("Zo\u00eb Tower"));

        // A line break would save a deck list line of its own.
        for (const QString& pasted : {QStringLiteral("\r\n9999\tKiln Forge Works"),
                                      QStringLiteral("\n9"), QStringLiteral("\r")}) {
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(hq->currentText(), QStringLiteral("Zo\u00eb Tower"));
        }
    }

    // The drop-down list is wide enough for every headquarters name whole,
    // and the box shows the start of one chosen there.
    void hqListShowsWholeNames() {
        const std::string longName = "Directorate of Unlisted Affairs, Vault Nine";
        UseCardsWithHeadquarters(longName);
        WriteBytes(m_decks / "hq.txt", DeckListBytes({{1, longName}, {2, "Alpha Agent"}}));
        m_form->show();
        Load("hq.txt");
        auto* hq = &Child<QComboBox>(*m_form, "HQBox");
        const QString name = QString::fromStdString(longName);
        QVERIFY(hq->findText(name) >= 0);
        const int nameWidth = hq->view()->fontMetrics().horizontalAdvance(name);
        QVERIFY(nameWidth > hq->width());
        hq->showPopup();
        QTRY_VERIFY(hq->view()->isVisible());
        const QRect row = hq->view()->visualRect(hq->model()->index(hq->findText(name), 0));
        QVERIFY2(
            row.width() > nameWidth && row.right() < hq->view()->viewport()->width(),
            qPrintable(QStringLiteral("row %1 px, name %2 px").arg(row.width()).arg(nameWidth)));

        // Chosen there, the name is too long for the box: the box shows its
        // start, by which names are told apart, not its tail.
        hq->view()->setCurrentIndex(hq->model()->index(hq->findText(name), 0));
        QTest::keyClick(hq->view(), Qt::Key_Return);
        QTRY_VERIFY(!hq->view()->isVisible());
        QCOMPARE(hq->currentText(), name);
        QCOMPARE(hq->lineEdit()->cursorPosition(), 0);
        QVERIFY(!hq->lineEdit()->hasSelectedText());
    }

    // The drop-down list opens on the item the box shows, after a load, after
    // a choice and after typing, so Enter there keeps the box's value; a
    // typed name of no item opens it on none.
    void hqListOpensOnWhatTheBoxShows() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        auto* hq = &Child<QComboBox>(*m_form, "HQBox");
        QCOMPARE(hq->itemText(hq->currentIndex()), QStringLiteral("Normal HQ"));
        // Opens the list and presses Enter there; the row it opened on.
        const auto enterOnOpenedList = [hq] {
            hq->showPopup();
            if (!QTest::qWaitFor([hq] { return hq->view()->isVisible(); })) {
                return -2;
            }
            const int opened = hq->view()->currentIndex().row();
            QTest::keyClick(hq->view(), Qt::Key_Return);
            if (hq->view()->isVisible()) {
                QTest::keyClick(hq->view(), Qt::Key_Escape);
            }
            return QTest::qWaitFor([hq] { return !hq->view()->isVisible(); }) ? opened : -3;
        };
        const auto type = [hq](const QString& text) {
            hq->lineEdit()->selectAll();
            QTest::keyClicks(hq->lineEdit(), text);
        };

        Load("full.txt");
        QCOMPARE(hq->currentIndex(), 1);
        QCOMPARE(enterOnOpenedList(), 1);
        QCOMPARE(hq->currentText(), QStringLiteral("Normal HQ"));

        hq->showPopup();
        QTRY_VERIFY(hq->view()->isVisible());
        QTest::keyClick(hq->view(), Qt::Key_Down);
        QTest::keyClick(hq->view(), Qt::Key_Return);
        QCOMPARE(hq->currentText(), QStringLiteral("North Tower"));
        QCOMPARE(enterOnOpenedList(), 2);
        QCOMPARE(hq->currentText(), QStringLiteral("North Tower"));

        type(QStringLiteral("Random"));
        QCOMPARE(enterOnOpenedList(), 0);
        QCOMPARE(hq->currentText(), QStringLiteral("Random"));
        type(QStringLiteral("Nowhere"));
        QCOMPARE(enterOnOpenedList(), -1);
        QCOMPARE(hq->currentText(), QStringLiteral("Nowhere"));

        // The next load shows "Normal HQ" again, and opens on it.
        Load("full.txt");
        QCOMPARE(hq->currentText(), QStringLiteral("Normal HQ"));
        QCOMPARE(enterOnOpenedList(), 1);
        QCOMPARE(hq->currentText(), QStringLiteral("Normal HQ"));
    }

    // The order Tab walks is the design's: the lists and the total are
    // reached otherwise, never by Tab.
    void tabOrderLeavesOutTheListsAndTheTotal() {
        QStringList walked;
        for (QWidget* w = m_form->nextInFocusChain(); w != m_form.get();
             w = w->nextInFocusChain()) {
            // A spin edit's or combo box's own line edit is part of its control.
            const bool inner = w->objectName().isEmpty() ||
                               w->objectName() == QStringLiteral("qt_spinbox_lineedit");
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && !inner) {
                walked << w->objectName();
            }
        }
        QCOMPARE(walked,
                 (QStringList{"CloseButton", "OpenButton", "BuildButton", "SaveButton", "HQBox",
                              "AssetLimit", "BaseLimit", "EnhanceLimit", "IntervenLimit",
                              "ProgramLimit", "AssetRefine", "BaseRefine", "EnhanceRefine",
                              "IntervenRefine", "ProgramRefine", "GlobalRefine"}));
    }

    // Two controls sharing one Alt key make that key only cycle focus between them, so
    // a button behind it no longer acts (Save Deck once lost Alt+S this way).
    void everyAltKeyOfTheWindowIsItsOwn() {
        QMap<QKeySequence, QStringList> owners;
        const auto note = [&](const QString& text, const QString& owner) {
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (!key.isEmpty()) {
                owners[key] << owner;
            }
        };
        for (QLabel* label : m_form->findChildren<QLabel*>()) {
            if (label->buddy() != nullptr) {
                note(label->text(), label->objectName());
            }
        }
        for (QAbstractButton* button : m_form->findChildren<QAbstractButton*>()) {
            note(button->text(), button->objectName());
        }
        for (QMenuBar* bar : m_form->findChildren<QMenuBar*>()) {
            for (QAction* action : bar->actions()) {
                note(action->text(), action->text());
            }
        }
        QVERIFY(owners.size() >= 6);
        for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
            QVERIFY2(it.value().size() == 1,
                     qPrintable(it.key().toString() + " is shared by " + it.value().join(", ")));
        }
    }
};

QTEST_MAIN(MasterKeyboardTest)
#include "master_keyboard_test.moc"
