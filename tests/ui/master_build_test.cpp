// The main window's limits, total, Build and Save Deck, and the recount
// behind its Refine buttons.

#include <filesystem>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QWheelEvent>

#include <mervick/files/file_writer.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/text/messages.h>

#include "Master.h"
#include "card_fixtures.h"
#include "display_text.h"
#include "main_window_fixture.h"

using mervick::DrawType;
using mervick::testing::DeckListBytes;
using mervick::testing::WriteBytes;
using mervick::ui::SpinEdit;
using namespace mervick::ui::test;  // the shared helpers of these tests
namespace fs = std::filesystem;

// Drives the main window through its widgets and click methods, then compares what the widgets,
// the limit models, the saved bytes and the recorded messages say. The fixture's m_desktop stands
// in for the dialogs: a test queues an answer in saveAnswers or dialogResults first, then clicks,
// then reads messages. Most tests load a deck list, set limits and follow the total, which decides
// whether Build is enabled. Since init opens a window before each test and cleanup destroys it,
// limits and results do not carry over.
class MasterBuildTest final : public QObject, protected mervick::ui::test::MainWindowFixture {
    Q_OBJECT

private slots:
    // QtTest runs this once, before the first init, so the font and locale are set before any
    // window opens.
    void initTestCase() { mervick::ui::test::UseDesignFontAndLocale(); }

    // QtTest calls this before each test function and again for each data row, so the four ways of
    // stepping all start from a new window.
    void init() {
        MakeFolders(MainWindowCards());
        WriteMainWindowDeckLists();
        OpenWindow();
    }

    // The window goes first, so anything its destruction still restores is counted before
    // busyDepth is compared. This also runs after a test that failed.
    void cleanup() {
        m_form.reset();
        QCOMPARE(m_desktop.busyDepth, 0);  // every busy cursor was restored
    }

    // Follows one window through a chain of changes, so each expected total builds on the limits
    // set before it. A total of 0 disables Build.
    void totalRule() {
        Load("full.txt");
        const auto total = [&] { return Child<QLineEdit>(*m_form, "TotalBox").text(); };
        LimitEdit("AssetLimit")->setValue(3);
        QCOMPARE(total(), QStringLiteral("3"));
        QVERIFY(Enabled("BuildButton"));
        LimitEdit("AssetLimit")->setValue(0);
        QVERIFY(!Enabled("BuildButton"));

        LimitEdit("AssetLimit")->setValue(3);
        LimitEdit("BaseLimit")->setValue(2);
        LimitEdit("ProgramLimit")->setValue(1);
        // 3 assets + 2 bases + 1 program.
        QCOMPARE(total(), QStringLiteral("6"));
        // Typed text: "-" counts 0, and the limit model follows the widget.
        SpinEdit* base = LimitEdit("BaseLimit");
        // The field is emptied first so that the typed "-" is its whole text.
        base->setText(QString());
        QTest::keyClicks(base, QStringLiteral("-"));
        // The model keeps the text as typed, not a 0 put in its place; only the sum reads it as 0,
        // giving 3 + 0 + 1 = 4.
        QCOMPARE(m_form->Limit(DrawType::Base).Text(), std::string("-"));
        QCOMPARE(total(), QStringLiteral("4"));
        // A value set on the model shows in the widget and the total.
        m_form->Limit(DrawType::Enhancement).SetValue(2);
        QCOMPARE(LimitEdit("EnhanceLimit")->text(), QStringLiteral("2"));
        QCOMPARE(total(), QStringLiteral("6"));
        // The bounds and the enabled state are the model's, not copies.
        m_form->Limit(DrawType::Asset).SetMaximum(2);
        QCOMPARE(LimitEdit("AssetLimit")->maximum(), 2);
        // 9 is above the maximum of 2 just set on the model, so the widget clamps it and the model
        // receives 2.
        LimitEdit("AssetLimit")->setValue(9);
        QCOMPARE(m_form->Limit(DrawType::Asset).Value(), 2);
        m_form->Limit(DrawType::Asset).SetEnabled(false);
        QVERIFY(!Enabled("AssetLimit"));
    }

    // A limit's field holds four characters: no way of stepping passes
    // 9999, even below a larger count, and the total is what the limits show.
    void stepsStopAtFourCharacters_data() {
        // QtTest pairs this data function with the test by its _data suffix; the string in each
        // row picks the branch taken there.
        QTest::addColumn<QString>("how");
        QTest::newRow("Up") << "Up";
        QTest::newRow("Page Up") << "Page Up";
        QTest::newRow("wheel") << "wheel";
        QTest::newRow("arrow button") << "arrow button";
    }

    void stepsStopAtFourCharacters() {
        QFETCH(QString, how);
        // Two cards of 20000 copies make an asset maximum of 40000, so the maximum cannot be what
        // stops a step at 9999.
        WriteBytes(m_decks / "many.txt",
                   DeckListBytes({{20000, "Alpha Agent"}, {20000, "beta Bot"}, {2, "Home Base"}}));
        Load("many.txt");
        m_form->show();
        // Focus, wheel and mouse events need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        SpinEdit* assets = LimitEdit("AssetLimit");
        QCOMPARE(assets->maximum(), 40000);
        assets->setValue(9999);
        // A second limit shows that the total is a sum and may itself pass four digits: 9999 + 2 =
        // 10001.
        LimitEdit("BaseLimit")->setValue(2);
        assets->setFocus();
        // Repeated, so that a way which holds once but slips past 9999 on a later step fails too.
        for (int i = 0; i < 3; ++i) {
            if (how == QStringLiteral("Up")) {
                QTest::keyClick(assets, Qt::Key_Up);
            } else if (how == QStringLiteral("Page Up")) {
                QTest::keyClick(assets, Qt::Key_PageUp);
            } else if (how == QStringLiteral("wheel")) {
                const QPointF at(assets->width() / 2.0, assets->height() / 2.0);
                // An angle delta of 120 is one notch of a usual mouse wheel, and positive means
                // up.
                QWheelEvent wheel(at, assets->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(assets, &wheel);
            } else {
                // Five pixels in from the right edge and down from the top, which is where the up
                // arrow is expected.
                QTest::mouseClick(assets, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(assets->width() - 5, 5));
            }
        }
        QCOMPARE(assets->text(), QStringLiteral("9999"));
        QCOMPARE(m_form->Limit(DrawType::Asset).Value(), 9999);
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("10001"));

        // One step down still works from there.
        QTest::keyClick(assets, Qt::Key_Down);
        QCOMPARE(assets->text(), QStringLiteral("9998"));
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("10000"));
    }

    void buildAndSave() {
        Load("full.txt");
        // Drops whatever was recorded so far, so the empty check below speaks of the build alone.
        m_desktop.messages.clear();
        // 6 is the whole asset pool, 1 + 3 + 2 copies. A lower limit would make the drawn assets
        // random and the expected lines impossible to name.
        LimitEdit("AssetLimit")->setValue(6);
        LimitEdit("BaseLimit")->setValue(1);
        LimitEdit("ProgramLimit")->setValue(2);
        Child<QComboBox>(*m_form, "HQBox").setEditText(QStringLiteral("North Tower"));
        m_form->BuildButtonClick();
        QVERIFY(m_desktop.messages.empty());
        QVERIFY(Enabled("SaveButton"));

        // Every asset copy is drawn, so the deck is known apart from its order.
        const QStringList lines = Items(Child<QListView>(*m_form, "ResultList"));
        const QStringList expected = {
            QStringLiteral("1    <b>Bold</b>"), QStringLiteral("3    Alpha Agent"),
            QStringLiteral("2    beta Bot"),    QStringLiteral("1    Home Base"),
            QStringLiteral("1    North Tower"), QStringLiteral("2    Worm Program")};
        QCOMPARE(lines, expected);

        m_desktop.saveAnswers.push_back(QString::fromStdString((m_decks / "built.txt").string()));
        m_form->SaveButtonClick();
        // The file separates count and name by a tab and ends each line with CR LF, while the list
        // pads the count to five characters.
        QCOMPARE(mervick::testing::ReadFileBytes(m_decks / "built.txt"),
                 std::string("1\t<b>Bold</b>\r\n"
                             "3\tAlpha Agent\r\n"
                             "2\tbeta Bot\r\n"
                             "1\tHome Base\r\n"
                             "1\tNorth Tower\r\n"
                             "2\tWorm Program\r\n"));
        QVERIFY(m_desktop.messages.empty());

        // A failing save reaches the general report and leaves the window as
        // it was. The dialog answers with '/', as Qt writes every path; the
        // report names the file as the system writes it ('\\' on Windows).
        const std::filesystem::path missing = m_decks / "no folder" / "x.txt";
        m_desktop.saveAnswers.push_back(
            QDir::fromNativeSeparators(QString::fromStdString(missing.string())));
        m_form->SaveButtonClick();
        // The second save was offered the path of the first one, which had succeeded.
        QCOMPARE(m_desktop.savePrevious.back(),
                 QString::fromStdString((m_decks / "built.txt").string()));
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        const QString named = QString::fromStdString("Cannot save '" + missing.string() + "': ");
        // Only the start is compared; the reason after the colon is left open.
        QVERIFY2(m_desktop.messages[0].text.startsWith(named),
                 qPrintable(m_desktop.messages[0].text));
        QVERIFY(Enabled("SaveButton"));
        QCOMPARE(Items(Child<QListView>(*m_form, "ResultList")), lines);
    }

    // A limit outlives the load that allowed it: the 2 bases stay in a disabled field and still
    // count, so Build is enabled for a deck that cannot be drawn.
    void leftOverLimitExhaustsThePool() {
        Load("full.txt");
        LimitEdit("BaseLimit")->setValue(2);
        Load("nobases.txt");
        QVERIFY(!Enabled("BaseLimit"));
        QVERIFY(!Enabled("BaseRefine"));
        QVERIFY(Enabled("HQBox"));
        QVERIFY(Enabled("GlobalRefine"));
        QCOMPARE(LimitEdit("BaseLimit")->text(), QStringLiteral("2"));
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("2"));
        QVERIFY(Enabled("BuildButton"));

        m_form->BuildButtonClick();
        // One message in all, so neither load reported anything either.
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QCOMPARE(m_desktop.messages[0].text, mervick::ui::ToDisplay(mervick::kBuildProblemMessage));
        QVERIFY(!m_desktop.messages[0].detail.isEmpty());
        QVERIFY(Items(Child<QListView>(*m_form, "ResultList")).isEmpty());
        QVERIFY(!Enabled("SaveButton"));

        // Confirming the general dialog recounts every type: bases drop to 0.
        StubRefineDialog general(m_settings);
        // The window is given pointers, so the stub has to outlive the click below.
        m_form->SetRefineDialogs({.general = &general});
        m_desktop.dialogResults.push_back(QDialog::Accepted);
        m_form->GlobalRefineClick();
        QCOMPARE(general.shown, 1);
        QCOMPARE(LimitEdit("BaseLimit")->text(), QStringLiteral("0"));
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("0"));
        QVERIFY(!Enabled("BuildButton"));
    }

    void refineActions() {
        Load("noprograms.txt");
        QVERIFY(!Enabled("ProgramRefine"));
        LimitEdit("AssetLimit")->setValue(3);
        StubRefineDialog general(m_settings);
        StubRefineDialog asset(m_settings);
        // Only two dialogs are set; base stays null, which the last step of this test relies on.
        m_form->SetRefineDialogs({.general = &general, .asset = &asset});
        // The player presses Ok exactly when the dialog is to be accepted.
        m_desktop.onExec = [this](QDialog& dialog) {
            // Reads the queued result without removing it. A result must therefore be queued
            // before every click that opens a dialog, as front() on an empty queue is undefined.
            if (m_desktop.dialogResults.front() == QDialog::Accepted) {
                static_cast<mervick::ui::RefineDialog&>(dialog).Button1Click();
            }
        };

        // Cancel: nothing is recounted.
        asset.accept = [](mervick::RefineSettings& s) { s.AssetMinHp = 5; };
        // With Rejected, Ok is not pressed, the minimum of 5 is not applied and the maximum stays
        // 3.
        m_desktop.dialogResults.push_back(QDialog::Rejected);
        m_form->AssetRefineClick();
        QCOMPARE(LimitEdit("AssetLimit")->maximum(), 3);
        // Ok: the asset count runs again and lowers the limit with it.
        m_desktop.dialogResults.push_back(QDialog::Accepted);
        m_form->AssetRefineClick();
        // No asset passes the new minimum, so the maximum falls from 3 to 0, takes the limit's
        // value down with it and disables the field.
        QCOMPARE(LimitEdit("AssetLimit")->maximum(), 0);
        QCOMPARE(LimitEdit("AssetLimit")->text(), QStringLiteral("0"));
        QVERIFY(!Enabled("AssetLimit"));

        // The general dialog decides the program button alone.
        general.accept = [](mervick::RefineSettings& s) { s.GlobalCyb = false; };
        m_desktop.dialogResults.push_back(QDialog::Accepted);
        m_form->GlobalRefineClick();
        QVERIFY(!Enabled("ProgramRefine"));
        general.accept = [](mervick::RefineSettings& s) { s.GlobalCyb = true; };
        m_desktop.dialogResults.push_back(QDialog::Accepted);
        m_form->GlobalRefineClick();
        QVERIFY(Enabled("ProgramRefine"));  // also without programs in the selection

        // A missing dialog does nothing at all.
        const int execs = m_desktop.execCount;
        // Nothing is queued for this click: execCount staying the same shows that no dialog was
        // run.
        m_form->BaseRefineClick();
        QCOMPARE(m_desktop.execCount, execs);
        QVERIFY(m_desktop.messages.empty());
    }

    void failingRecountIsReportedAndTheProgramGoesOn() {
        Load("full.txt");
        LimitEdit("AssetLimit")->setValue(4);
        // Swapped after the load, so the bad Hp value is met only when the recount reads the card
        // data again.
        mervick::ReplaceFile(m_program / "CardStat.Dat",
                             mervick::tools::CardDataBytes(MainWindowCards("x")));
        StubRefineDialog asset(m_settings);
        m_form->SetRefineDialogs({.asset = &asset});
        m_desktop.dialogResults.push_back(QDialog::Accepted);
        m_form->AssetRefineClick();
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        // The report names the card, the field and the value that could not be read.
        QCOMPARE(m_desktop.messages[0].text,
                 QStringLiteral("card 'Alpha Agent', field Hp: 'x' is not a valid integer value"));
        QCOMPARE(LimitEdit("AssetLimit")->text(), QStringLiteral("4"));
        // The maximum is still that of the load, so the failed recount left the old counts in
        // place along with the limit of 4.
        QCOMPARE(LimitEdit("AssetLimit")->maximum(), 6);
        QVERIFY(Enabled("BuildButton"));
    }
};

// Supplies main with a QApplication, which widgets need. The .moc include belongs with it, because
// a Q_OBJECT class defined in a .cpp file has its meta-object code compiled in here.
QTEST_MAIN(MasterBuildTest)
#include "master_build_test.moc"
