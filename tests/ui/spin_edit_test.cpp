// The limit spin edit: bounds only while they differ, clamping on focus
// loss, the typed-key filter and length, stepping and the change signal;
// and the half-to-even rule of window centring.

#include "spin_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFont>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <mervick/deck/counts.h>

#include "window_placement.h"

using mervick::ui::SpinEdit;

// Drives a spin edit through the routes by which its text can change: program calls, typed keys,
// arrow buttons, pastes, focus loss and a shared limit model. Test functions with a matching _data
// function run once per row, and a fresh edit is built inside the function, so no row inherits
// text or bounds from another. Expectations are mostly on the shown text, since that can differ
// from what value() returns. The last test needs no widget and checks the rounding helper alone.
class SpinEditTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. The C locale makes '.' the decimal separator, which the rows
    // typing "1.5" depend on; under a locale with a decimal comma they would test something else.
    void initTestCase() {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        QLocale::setDefault(QLocale::c());
    }

    // Qt Test finds the rows by the _data suffix, and the column names and types must match the
    // QFETCH lines of the test. Equal bounds mean no bounds at all, whatever their value: 99 stays
    // 99 between 4 and 4.
    void setValueClampsOnlyWhileBoundsDiffer_data() {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("inside") << 0 << 10 << 7 << "7";
        QTest::newRow("above") << 0 << 10 << 15 << "10";
        QTest::newRow("below") << 0 << 10 << -3 << "0";
        QTest::newRow("unbounded above") << 0 << 0 << 15 << "15";
        QTest::newRow("unbounded below") << 0 << 0 << -3 << "-3";
        QTest::newRow("equal non-zero bounds") << 4 << 4 << 99 << "99";
        // A negative count as maximum: the same results as the limit model.
        QTest::newRow("maximum below minimum, value below both") << 0 << -5 << -8 << "0";
        // With crossed bounds just one bound is applied to a value. Here 3 is not below the
        // minimum 0 but is above the maximum -5, so it becomes -5 and is not raised to 0
        // afterwards. In the row before, -8 is below 0 and becomes 0, and is not then lowered to
        // -5.
        QTest::newRow("maximum below minimum, value above both") << 0 << -5 << 3 << "-5";
    }
    void setValueClampsOnlyWhileBoundsDiffer() {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(QString, text);
        SpinEdit edit;
        edit.setRange(minimum, maximum);
        edit.setValue(value);
        QCOMPARE(edit.text(), text);
        // The same row runs through the model without a widget, so the edit and the model cannot
        // drift apart in how they clamp.
        mervick::LimitState model;
        model.SetMinimum(minimum);
        model.SetMaximum(maximum);
        model.SetValue(value);
        QCOMPARE(QString::fromStdString(model.Text()), text);
    }

    // The range is 3 to 20, so a result of 3 shows that unreadable text falls back to the minimum
    // and not to zero. Readable text is returned unclamped: "-4" gives -4 although it lies below
    // 3. "1.5" counts as unreadable and is not cut to 1.
    void valueReadsTextOrMinimum_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("number") << "12" << 12;
        QTest::newRow("signed") << "-4" << -4;
        QTest::newRow("lone minus") << "-" << 3;
        QTest::newRow("empty") << "" << 3;
        QTest::newRow("decimal") << "1.5" << 3;
    }
    void valueReadsTextOrMinimum() {
        QFETCH(QString, text);
        QFETCH(int, value);
        SpinEdit edit;
        edit.setRange(3, 20);
        edit.setText(text);
        QCOMPARE(edit.value(), value);
    }

    // Setting bounds does not clamp the text already there. 50 is entered while the bounds are
    // equal and must survive both the range 0 to 10 and the later change to 1 to 5.
    void changingBoundsKeepsTheValue() {
        SpinEdit edit;
        edit.setRange(0, 0);
        edit.setValue(50);
        edit.setRange(0, 10);
        QCOMPARE(edit.text(), QStringLiteral("50"));
        edit.setMaximum(5);
        edit.setMinimum(1);
        QCOMPARE(edit.text(), QStringLiteral("50"));
    }

    void changedFiresOncePerTextChange() {
        SpinEdit edit;
        edit.setRange(0, 10);
        QSignalSpy spy(&edit, &SpinEdit::changed);
        edit.setValue(0);  // already "0"
        QCOMPARE(spy.count(), 0);
        edit.setValue(4);
        QCOMPARE(spy.count(), 1);
        edit.setValue(40);  // clamped to 10
        QCOMPARE(spy.count(), 2);
        edit.stepBy(-1);
        QCOMPARE(spy.count(), 3);
        // The step took 10 to 9, so one Backspace empties the field. Going to an empty text counts
        // as a change too.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral(""));
        QCOMPARE(spy.count(), 4);
    }

    void stepsStayWithinBounds() {
        SpinEdit edit;
        edit.setRange(0, 5);
        edit.setValue(4);
        QTest::keyClick(&edit, Qt::Key_Up);
        QCOMPARE(edit.text(), QStringLiteral("5"));
        QTest::keyClick(&edit, Qt::Key_Up);
        QCOMPARE(edit.text(), QStringLiteral("5"));
        edit.setValue(0);
        QTest::keyClick(&edit, Qt::Key_Down);
        QCOMPARE(edit.text(), QStringLiteral("0"));
        // A typed value beyond the bounds steps back inside them.
        edit.setText(QStringLiteral("9"));
        // One step from 9 would be 10, which is clamped to the maximum 5.
        edit.stepBy(1);
        QCOMPARE(edit.text(), QStringLiteral("5"));
        // Only the arrows step: Page Up and Page Down would jump by ten.
        edit.setRange(0, 50);
        edit.setValue(20);
        QTest::keyClick(&edit, Qt::Key_PageUp);
        QTest::keyClick(&edit, Qt::Key_PageDown);
        // Page Down is pressed twice against one Page Up so that jumps could not cancel out: 20 +
        // 10 - 10 - 10 would leave 10, well inside the range 0 to 50.
        QTest::keyClick(&edit, Qt::Key_PageDown);
        QCOMPARE(edit.text(), QStringLiteral("20"));
    }

    // A typed value outside the bounds: each arrow key and each arrow button
    // brings it back inside, to the nearer bound.
    void stepsFromOutsideTheBoundsComeBackInside_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("after");
        QTest::newRow("999, up") << "999" << true << "12";
        QTest::newRow("999, down") << "999" << false << "12";
        // A step from outside lands on the bound itself, not one beyond it: up from -5 gives 0,
        // neither -4 nor 1.
        QTest::newRow("-5, up") << "-5" << true << "0";
        QTest::newRow("-5, down") << "-5" << false << "0";
        QTest::newRow("at the maximum, up") << "12" << true << "12";
        QTest::newRow("at the minimum, down") << "0" << false << "0";
        QTest::newRow("inside, up") << "7" << true << "8";
    }
    void stepsFromOutsideTheBoundsComeBackInside() {
        QFETCH(QString, typed);
        QFETCH(bool, up);
        QFETCH(QString, after);
        SpinEdit edit;
        edit.setRange(0, 12);
        edit.resize(49, 22);
        edit.show();
        // The mouse clicks below aim at positions in the edit, so it has to be on screen at its
        // given size first.
        QVERIFY(QTest::qWaitForWindowExposed(&edit));

        edit.setText(typed);
        QTest::keyClick(&edit, up ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(edit.text(), after);

        // The arrow buttons: the upper half of the right edge steps up.
        edit.setText(typed);
        // At 49 by 22 the click lands at x 44, and at y 5 for up or y 17 for down, on either side
        // of the middle at 11.
        const QPoint arrow(edit.width() - 5, up ? 5 : edit.height() - 5);
        QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, arrow);
        QCOMPARE(edit.text(), after);
    }

    // Pasted text keeps the rules of typed text: four characters at most and
    // nothing a number cannot hold; a refused paste changes nothing.
    void pastedTextKeepsTheTypingRules_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("after");
        QTest::newRow("a long number") << ""
                                       << "100000"
                                       << "";
        QTest::newRow("four digits") << ""
                                     << "1000"
                                     << "1000";
        // A paste that does not fit is refused whole, not trimmed: "12" with "345" would be five
        // characters, so the text stays "12" and does not become "1234".
        QTest::newRow("growing past four") << "12"
                                           << "345"
                                           << "12";
        QTest::newRow("up to four") << "12"
                                    << "34"
                                    << "1234";
        QTest::newRow("letters") << "1"
                                 << "2a"
                                 << "1";
        QTest::newRow("a line break") << ""
                                      << "1\n2"
                                      << "";
    }
    void pastedTextKeepsTheTypingRules() {
        QFETCH(QString, before);
        QFETCH(QString, inserted);
        QFETCH(QString, after);
        SpinEdit edit;
        edit.setMaxLength(4);
        edit.setRange(0, 0);

        edit.setText(before);
        // Puts the cursor behind the existing text so that the paste appends, as the row from "12"
        // to "1234" expects.
        QTest::keyClick(&edit, Qt::Key_End);
        QApplication::clipboard()->setText(inserted);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), after);

        // The same through the edit's own paste, as its context menu does.
        edit.setText(before);
        // Calling paste() on the inner line edit involves no key press, so this half fails if the
        // rules are applied to key events alone.
        QLineEdit* line = edit.findChild<QLineEdit*>();
        line->end(false);
        line->paste();
        QCOMPARE(edit.text(), after);

        // Nothing can be dropped into it, so no drop goes round the rules.
        QVERIFY(!edit.acceptDrops());
        QVERIFY(!line->acceptDrops());
    }

    void focusLossClampsTypedValue_data() {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("above maximum") << 10 << "25"
                                       << "10";
        QTest::newRow("negative") << 10 << "-7"
                                  << "0";
        // A lone minus reads as the minimum, so leaving the field replaces it with 0.
        QTest::newRow("not a number") << 10 << "-"
                                      << "0";
        QTest::newRow("inside") << 10 << "6"
                                << "6";
        QTest::newRow("unbounded keeps typing") << 0 << "25"
                                                << "25";
    }
    void focusLossClampsTypedValue() {
        QFETCH(int, maximum);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        SpinEdit edit;
        edit.setRange(0, maximum);
        // A new edit already shows "0"; without clearing it, the typed characters would join that
        // digit.
        edit.setText(QString());
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), typed);  // out of range is allowed while typing
        // The event is sent straight to the edit, so the test needs neither a shown window nor
        // real keyboard focus.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &focusOut);
        QCOMPARE(edit.text(), after);
    }

    // The filter judges single characters, not whether the result is a number: "+-12" is accepted
    // as typed. A refused key is dropped and typing goes on, so "1a2b" leaves "12".
    void typedKeysAreFiltered_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits and signs") << "+-12"
                                          << "+-12";
        QTest::newRow("letters refused") << "1a2b"
                                         << "12";
        QTest::newRow("decimal separator") << "1.5"
                                           << "1.5";
        QTest::newRow("space refused") << "1 2"
                                       << "12";
        QTest::newRow("four characters at most") << "123456"
                                                 << "1234";
    }
    void typedKeysAreFiltered() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        SpinEdit edit;
        edit.setMaxLength(4);
        edit.setText(QString());
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), shown);
    }

    void enterIsRefusedAndControlKeysWork() {
        SpinEdit edit;
        edit.setMaxLength(4);
        edit.setText(QStringLiteral("12"));
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.text(), QStringLiteral("12"));
        QTest::keyClick(&edit, Qt::Key_End);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("1"));
        // A full field takes a typed key again once a character is selected.
        edit.setText(QStringLiteral("1234"));
        QTest::keyClick(&edit, Qt::Key_End);
        // Selects the final "4". The 9 then replaces it, and the text stays at four characters.
        QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(&edit, Qt::Key_9);
        QCOMPARE(edit.text(), QStringLiteral("1239"));
    }

    // The length limit binds typing and steps, but not setValue. From 12345 a step up would give
    // 12346, inside the maximum of 20000, yet the result is 9999, the largest number four
    // characters can show.
    void programSetTextIsNotCutToTheTypedLength() {
        SpinEdit edit;
        edit.setMaxLength(4);
        edit.setRange(0, 20000);
        edit.setValue(12345);
        QCOMPARE(edit.text(), QStringLiteral("12345"));
        // A step brings it back within what four characters hold.
        edit.stepBy(1);
        QCOMPARE(edit.text(), QStringLiteral("9999"));
    }

    // A limit belongs to the deck state, which outlives the window: once its
    // edit is gone, changing it must reach nothing (the sanitizers' run
    // catches a call into the dead edit).
    void aModelOutlivesItsEdit() {
        // Declared outside the inner block so that it is destroyed after the edit that is attached
        // to it.
        mervick::LimitState model;
        model.SetMaximum(9);
        model.SetText("2");
        {
            SpinEdit edit(model);
            QSignalSpy spy(&edit, &SpinEdit::changed);
            QCOMPARE(edit.text(), QStringLiteral("2"));
            // The edit takes over the model's state when it is built, including that this model
            // has not been enabled yet.
            QVERIFY(!edit.isEnabled());
            model.SetValue(5);
            model.SetEnabled(true);
            QCOMPARE(edit.text(), QStringLiteral("5"));
            QVERIFY(edit.isEnabled());
            // Only the new value counts as a change; enabling the edit adds no signal.
            QCOMPARE(spy.count(), 1);
        }
        model.SetValue(7);
        model.SetEnabled(false);
        QCOMPARE(model.Text(), std::string("7"));
    }

    // An odd difference has a half ending in .5, which goes to the even neighbour: 421 gives 210.5
    // and so 210, while 423 gives 211.5 and so 212. Plain integer division would give 211 for 423.
    // Negative differences follow the same rule: -211.5 becomes -212.
    void halfToEven_data() {
        QTest::addColumn<int>("difference");
        QTest::addColumn<int>("half");
        QTest::newRow("421") << 421 << 210;
        QTest::newRow("423") << 423 << 212;
        QTest::newRow("265") << 265 << 132;
        QTest::newRow("267") << 267 << 134;
        QTest::newRow("even") << 420 << 210;
        QTest::newRow("window larger than screen") << -421 << -210;
        QTest::newRow("negative odd half") << -423 << -212;
        QTest::newRow("one") << 1 << 0;
    }
    void halfToEven() {
        QFETCH(int, difference);
        QFETCH(int, half);
        QCOMPARE(mervick::ui::HalfToEven(difference), half);
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(SpinEditTest)
#include "spin_edit_test.moc"
