// What a screen reader is handed for the controls, read through Qt's
// accessible interfaces as the platform bridge reads them: the combo boxes'
// names and values, the captions as labels of their controls, and the step
// of Increase and Decrease on every spin control.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <scratch_dir.h>
#include <vector>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <mervick/cards/global.h>
#include <mervick/deck/deck_state.h>

#include "Master.h"
#include "SeveralDecks.h"
#include "fake_desktop.h"
#include "refine_forms.h"
#include "spin_edit.h"
#include "widget_lookup.h"

using mervick::ui::SpinEdit;
using mervick::ui::TMasterForm;
using mervick::ui::test::Child;
using mervick::ui::test::FakeDesktop;

namespace {

// Hands back a reference, so callers need no null check of their own. The interface stays owned by
// Qt's accessibility cache and must not be deleted.
QAccessibleInterface& Interface(QObject& object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&object);
    if (iface == nullptr) {
        // qFatal ends the whole run. QVERIFY would not compile here, as on failure it returns
        // without a value.
        qFatal("no accessible interface for %s", qPrintable(object.objectName()));
    }
    return *iface;
}

/// The labels Qt reports for `control` (an AT-SPI "labelled-by").
std::vector<QObject*> Labels(QWidget& control) {
    std::vector<QObject*> labels;
    // The argument filters the relations down to the ones in which the other object labels this
    // control; the flags paired with each interface are not needed.
    for (const auto& [iface, relation] : Interface(control).relations(QAccessible::Label)) {
        labels.push_back(iface->object());
    }
    return labels;
}

// Compares by address and accepts other labels beside this one, such as the group box Qt adds.
bool LabelledBy(QWidget& control, QLabel& label) {
    const std::vector<QObject*> labels = Labels(control);
    return std::find(labels.begin(), labels.end(), &label) != labels.end();
}

}  // namespace

// Qt Test calls a _data function before init() has built the forms for a row, so the tables can't
// hold widgets. They hold names, which Form() and Child() resolve once the row runs.
class AccessibleInterfacesTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<mervick::testing::ScratchDir> m_dir;
    // These three are made once with the test object, and init() does not renew them. What one row
    // changes in them is still there for the next.
    mervick::Global m_global;
    mervick::DeckState m_state;
    FakeDesktop m_desktop;
    std::unique_ptr<TMasterForm> m_form;
    std::unique_ptr<mervick::ui::RefineForms> m_refine;
    std::unique_ptr<mervick::ui::TSeveralDecksForm> m_several;

    /// The forms by the name the tables use.
    QWidget& Form(const QByteArray& name) const {
        // Built afresh on each call, since init() replaces the forms for every row and a kept
        // table would point at deleted ones.
        const std::vector<std::pair<const char*, QWidget*>> forms = {
            {"main", m_form.get()},
            {"general", m_refine->general},
            {"asset", m_refine->asset},
            {"base", m_refine->base},
            {"enhancement", m_refine->enhancement},
            {"intervention", m_refine->intervention},
            {"program", m_refine->program},
            {"several decks", m_several.get()}};
        for (const auto& [formName, form] : forms) {
            // QByteArray compares with the C string by content, not by address.
            if (name == formName) {
                return *form;
            }
        }
        // A misspelt form name in a table ends the run here. qFatal does not return, so the
        // function needs no value after it.
        qFatal("no form %s", name.constData());
    }

private slots:
    // Runs before every data row, so each starts with newly built forms.
    void init() {
        m_dir = std::make_unique<mervick::testing::ScratchDir>();
        // The folder is created empty and must exist before the main form is given its path.
        const std::filesystem::path program = m_dir->Path() / "program";
        std::filesystem::create_directories(program);
        m_form =
            std::make_unique<TMasterForm>(m_global, m_state, m_desktop, program.string() + "/");
        m_refine =
            std::make_unique<mervick::ui::RefineForms>(m_state.settings, m_desktop, m_form.get());
        m_several = std::make_unique<mervick::ui::TSeveralDecksForm>(m_desktop);
    }

    // Runs after every row, failed ones included. The forms go in the reverse order of their
    // making, because m_refine was handed a pointer to m_form.
    void cleanup() {
        m_several.reset();
        m_refine.reset();
        m_form.reset();
    }

    void comboBoxesAreNamedForTheirRole_data() {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        // Values must follow the order of addColumn. A bare literal is stored as a QString, so the
        // form column needs its explicit QByteArray or the type check fails.
        QTest::newRow("headquarters") << QByteArray("main") << "HQBox"
                                      << "Headquarters"
                                      << "HQ:"
                                      << "Normal HQ";
        QTest::newRow("rarity") << QByteArray("general") << "RarityMax"
                                << "Maximum rarity"
                                << "Maximum Rarity:"
                                << "Very Rare";
    }

    void comboBoxesAreNamedForTheirRole() {
        QFETCH(QByteArray, form);
        QFETCH(QString, box);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, value);
        auto& combo = Child<QComboBox>(Form(form), qPrintable(box));
        QAccessibleInterface& iface = Interface(combo);
        QCOMPARE(iface.role(), QAccessible::ComboBox);
        // The name is a spoken form and not the caption: the box captioned "HQ:" has to answer
        // "Headquarters".
        QCOMPARE(iface.text(QAccessible::Name), name);
        QCOMPARE(iface.text(QAccessible::Value), value);
        // The name stays while the value follows what the box shows, typed
        // or chosen.
        combo.setEditText(QStringLiteral("Own Choice"));
        QCOMPARE(iface.text(QAccessible::Name), name);
        QCOMPARE(iface.text(QAccessible::Value), QStringLiteral("Own Choice"));
        // Its parts are still reached through it: the drop-down list, then
        // the edit field.
        QCOMPARE(iface.childCount(), 2);
        // QCOMPARE wants both sides of one type, hence the casts to QObject.
        QCOMPARE(iface.child(0)->object(), static_cast<QObject*>(combo.view()));
        QCOMPARE(iface.child(1)->object(), static_cast<QObject*>(combo.lineEdit()));
        // The index must lead back to the same child, so that a reader can walk in both
        // directions.
        QCOMPARE(iface.indexOfChild(iface.child(1)), 1);
        QVERIFY(iface.actionInterface()->actionNames().contains(
            QAccessibleActionInterface::showMenuAction()));

        // Its caption is its label (Qt adds the group box round it as one).
        QStringList captions;
        // The cast drops the group box. The comparison below then demands exactly one QLabel, so a
        // second caption would fail as well.
        for (QObject* label : Labels(combo)) {
            if (auto* text = qobject_cast<QLabel*>(label)) {
                captions << text->text();
            }
        }
        QCOMPARE(captions, QStringList{caption});
    }

    void everyCaptionLabelsItsControl_data() {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("control");
        // The main window's captions, by the control each labels; the two
        // list captions are not among them.
        const std::vector<std::pair<const char*, const char*>> main = {
            {"Label3", "HQBox"},        {"Label2", "AssetLimit"},    {"Label4", "BaseLimit"},
            {"Label5", "EnhanceLimit"}, {"Label6", "IntervenLimit"}, {"Label7", "ProgramLimit"},
            {"Label8", "TotalBox"}};
        for (const auto& [label, control] : main) {
            // The control's name serves as the row's name, so a failure tells which control lost
            // its caption.
            QTest::newRow(control)
                << QByteArray("main") << QString::fromLatin1(label) << QString::fromLatin1(control);
        }
        // In the dialogs every label is a caption: "Min:" labels a minimum,
        // "Max:" a maximum, a statistic's name the minimum that follows it.
        for (const char* form : {"general", "asset", "base", "program"}) {
            // An empty label name makes the test go through every label of the form instead of a
            // single pair.
            QTest::newRow(form) << QByteArray(form) << QString() << QString();
        }
    }

    void everyCaptionLabelsItsControl() {
        QFETCH(QByteArray, form);
        QFETCH(QString, labelName);
        QFETCH(QString, control);
        QWidget& window = Form(form);
        if (!labelName.isEmpty()) {
            auto& label = Child<QLabel>(window, qPrintable(labelName));
            auto& labelled = Child<QWidget>(window, qPrintable(control));
            // The buddy is the Qt side of the link, and LabelledBy checks that it reaches the
            // accessible side too.
            QCOMPARE(label.buddy(), &labelled);
            QVERIFY(LabelledBy(labelled, label));
            return;
        }
        const QList<QLabel*> labels = window.findChildren<QLabel*>();
        QVERIFY(!labels.isEmpty());
        for (QLabel* label : labels) {
            QWidget* buddy = label->buddy();
            QVERIFY2(buddy != nullptr,
                     qPrintable(label->text() + QStringLiteral(" labels nothing")));
            // Only the exact text "Max:" expects a maximum. "Min:" and a statistic's name both
            // expect an object name starting with "Min".
            const QString expected = label->text() == QStringLiteral("Max:")
                                         ? QStringLiteral("Max")
                                         : QStringLiteral("Min");
            // Other controls are exempt from the naming rule: "Maximum Rarity:" is not "Max:", so
            // its combo box RarityMax would wrongly be expected to start with "Min".
            if (qobject_cast<SpinEdit*>(buddy) != nullptr) {
                QVERIFY2(
                    buddy->objectName().startsWith(expected),
                    qPrintable(label->text() + QStringLiteral(" labels ") + buddy->objectName()));
            }
            QVERIFY2(LabelledBy(*buddy, *label),
                     qPrintable(buddy->objectName() + QStringLiteral(" is not labelled by ") +
                                label->text()));
        }
    }

    void increaseStepsByOne_data() {
        QTest::addColumn<QByteArray>("form");
        QTest::newRow("main") << QByteArray("main");
        QTest::newRow("asset") << QByteArray("asset");
        QTest::newRow("base") << QByteArray("base");
        QTest::newRow("program") << QByteArray("program");
        QTest::newRow("several decks") << QByteArray("several decks");
    }

    void increaseStepsByOne() {
        QFETCH(QByteArray, form);
        // Searching by the base class finds every kind of spin control at any depth of the form.
        const QList<QAbstractSpinBox*> edits = Form(form).findChildren<QAbstractSpinBox*>();
        QVERIFY(!edits.isEmpty());
        for (QAbstractSpinBox* edit : edits) {
            QAccessibleValueInterface* value = Interface(*edit).valueInterface();
            QVERIFY(value != nullptr);
            QCOMPARE(value->minimumStepSize().toInt(), 1);
            // Increase and Decrease as a screen reader does them: the value
            // plus or minus the reported step.
            const int before = edit->property("value").toInt();
            // Steps down where there is room, else up: with a minimum of 0, a value of 5 goes to 4
            // and a value of 0 goes to 1. A control standing at its minimum therefore needs a
            // maximum above it.
            const int down = before > edit->property("minimum").toInt() ? -1 : 1;
            // Written through the accessible interface but read back through the widget's
            // property, so a change that never reached the widget shows up.
            value->setCurrentValue(value->currentValue().toInt() +
                                   down * value->minimumStepSize().toInt());
            const int after = edit->property("value").toInt();
            QVERIFY2(
                after == before + down,
                qPrintable(edit->objectName() + QStringLiteral(": ") + QString::number(before) +
                           QStringLiteral(" to ") + QString::number(after)));
        }
    }
};

// Supplies main() with the QApplication the widgets need. The .moc include has to follow the
// class, because Q_OBJECT is used in a .cpp file.
QTEST_MAIN(AccessibleInterfacesTest)
#include "accessible_interfaces_test.moc"
