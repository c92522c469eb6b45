// The six refinement dialogs on their own: filling from the settings, Ok,
// Defaults and Cancel, the general dialog's hand-down of permissions, the
// coupled range pairs and the placement at creation.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <mervick/refine/refine_vars.h>

#include "AssetRefine.h"
#include "BaseRefine.h"
#include "EnhanceRefine.h"
#include "GlobalRefine.h"
#include "InterRefine.h"
#include "ProgForm.h"
#include "desktop.h"
#include "fake_desktop.h"
#include "refine_forms.h"
#include "spin_edit.h"
#include "widget_lookup.h"
#include "window_placement.h"

using mervick::RefineSettings;
using mervick::ui::Desktop;
using mervick::ui::RefineDialog;
using mervick::ui::SpinEdit;

namespace {

using Flag = bool RefineSettings::*;
using Bound = std::int32_t RefineSettings::*;

struct FlagBinding {
    const char* control;
    Flag field;
};
struct RangeBinding {
    const char* minimum;
    const char* maximum;
    Bound minField;
    Bound maxField;
};

/// One dialog: how to make it, which check boxes and ranges it edits, and
/// which general permission governs each check box (null: always enabled).
struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<RefineDialog>(RefineSettings&, Desktop&)> make;
    std::vector<FlagBinding> flags;
    std::vector<Flag> governors;
    std::vector<RangeBinding> ranges;
    // The client area: the design's outer size less a classic frame (a
    // 4-pixel border on each side and a 19-pixel caption), or the client size
    // the design gives.
    int clientWidth;
    int clientHeight;
};

template <typename Form>
std::function<std::unique_ptr<RefineDialog>(RefineSettings&, Desktop&)> Maker() {
    return [](RefineSettings& s, Desktop& d) { return std::make_unique<Form>(s, d); };
}

using S = RefineSettings;

// The general dialog is apart: its Ok writes five fields per box.
const std::vector<DialogCase>& TypeDialogs() {
    static const std::vector<DialogCase> cases{
        {"base",
         Maker<mervick::ui::TBaseRefineForm>(),
         {{"Mil", &S::BaseMil},
          {"Cov", &S::BaseCov},
          {"Cyb", &S::BaseCyb},
          {"NoResource", &S::BaseNoResource}},
         {&S::GlobalMil, &S::GlobalCov, &S::GlobalCyb, nullptr},
         {{"MinHp", "MaxHP", &S::BaseMinHp, &S::BaseMaxHp}},
         263,
         213},
        {"asset",
         Maker<mervick::ui::TAssetRefineForm>(),
         {{"Mil", &S::AssetMil}, {"Cov", &S::AssetCov}, {"Cyb", &S::AssetCyb}},
         {&S::GlobalMil, &S::GlobalCov, &S::GlobalCyb},
         {{"MinHp", "MaxHp", &S::AssetMinHp, &S::AssetMaxHp},
          {"MinFp", "MaxFp", &S::AssetMinFp, &S::AssetMaxFp},
          {"MinArmor", "MaxArmor", &S::AssetMinArmor, &S::AssetMaxArmor},
          {"MinStealth", "MaxStealth", &S::AssetMinStealth, &S::AssetMaxStealth},
          {"MinPerc", "MaxPerc", &S::AssetMinPerc, &S::AssetMaxPerc},
          {"MinCa", "MaxCa", &S::AssetMinCa, &S::AssetMaxCa}},
         263,
         309},
        {"enhancement",
         Maker<mervick::ui::TEnhanceRefineForm>(),
         {{"Mil", &S::EnhanceMil}, {"Cov", &S::EnhanceCov}, {"Cyb", &S::EnhanceCyb}},
         {&S::GlobalMil, &S::GlobalCov, &S::GlobalCyb},
         {},
         263,
         136},
        {"intervention",
         Maker<mervick::ui::TInterRefineForm>(),
         {{"Mil", &S::IntervenMil}, {"Cov", &S::IntervenCov}, {"Cyb", &S::IntervenCyb}},
         {&S::GlobalMil, &S::GlobalCov, &S::GlobalCyb},
         {},
         263,
         133},
        {"program",
         Maker<mervick::ui::TProgRefineForm>(),
         {},
         {},
         {{"MinCA", "MaxCA", &S::ProgramMinCa, &S::ProgramMaxCa}},
         263,
         91},
    };
    return cases;
}

RefineSettings Defaults() {
    RefineSettings s;
    mervick::ResetRefineSettings(s);
    return s;
}

/// Stored values unlike the defaults and unlike each other, so a control
/// wired to the wrong field shows up: booleans alternate, each range is
/// (10 + 3i) .. (60 + 5i).
RefineSettings Pattern() {
    RefineSettings s = Defaults();
    bool flip = false;
    for (const DialogCase& c : TypeDialogs()) {
        for (const FlagBinding& f : c.flags) {
            s.*f.field = flip;
            flip = !flip;
        }
        int i = 0;
        for (const RangeBinding& r : c.ranges) {
            s.*r.minField = 10 + 3 * i;
            s.*r.maxField = 60 + 5 * i;
            ++i;
        }
    }
    return s;
}

using mervick::ui::test::Child;

/// A spin edit's or combo box's own line edit, part of its control.
bool IsInnerEdit(const QWidget& w) {
    return w.objectName().isEmpty() || w.objectName() == QStringLiteral("qt_spinbox_lineedit");
}

/// The control that holds the keyboard focus, by its object name.
QString FocusedControl() {
    QWidget* w = QApplication::focusWidget();
    while (w != nullptr && IsInnerEdit(*w)) {
        w = w->parentWidget();
    }
    return w != nullptr ? w->objectName() : QStringLiteral("(none)");
}

QPushButton& Button(QWidget& dialog, const char* name) {
    return Child<QPushButton>(dialog, name);
}

const DialogCase& CaseNamed(const QByteArray& name) {
    for (const DialogCase& c : TypeDialogs()) {
        if (name == c.name) {
            return c;
        }
    }
    qFatal("no dialog case %s", name.constData());
}

/// Replaces a spin edit's text by typing `keys` one at a time.
void TypeInto(SpinEdit& edit, const char* keys) {
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, QString::fromLatin1(keys));
}

}  // namespace

class RefineDialogsTest final : public QObject {
    Q_OBJECT

private:
    mervick::ui::test::FakeDesktop m_desktop;

    void addTypeDialogRows() {
        QTest::addColumn<QByteArray>("dialog");
        for (const DialogCase& c : TypeDialogs()) {
            QTest::newRow(c.name) << QByteArray(c.name);
        }
    }

private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8)); }

    void showsStoredAndOkWritesOnlyItsOwnFields_data() { addTypeDialogRows(); }
    void showsStoredAndOkWritesOnlyItsOwnFields() {
        QFETCH(QByteArray, dialog);
        const DialogCase& c = CaseNamed(dialog);
        RefineSettings settings = Pattern();
        auto form = c.make(settings, m_desktop);
        form->FormShow();

        for (const FlagBinding& f : c.flags) {
            QCOMPARE(Child<QCheckBox>(*form, f.control).isChecked(), settings.*f.field);
        }
        for (const RangeBinding& r : c.ranges) {
            QCOMPARE(Child<SpinEdit>(*form, r.minimum).value(), settings.*r.minField);
            QCOMPARE(Child<SpinEdit>(*form, r.maximum).value(), settings.*r.maxField);
        }

        // Ok over default settings writes back exactly what the controls show.
        const RefineSettings shown = settings;
        settings = Defaults();
        RefineSettings expected = Defaults();
        for (const FlagBinding& f : c.flags) {
            expected.*f.field = shown.*f.field;
        }
        for (const RangeBinding& r : c.ranges) {
            expected.*r.minField = shown.*r.minField;
            expected.*r.maxField = shown.*r.maxField;
        }
        form->show();
        Button(*form, "Button1").click();
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QVERIFY(!form->isVisible());
        QVERIFY(settings == expected);
    }

    // Defaults touch only the controls: per-type boxes take the general
    // permission, the non-resource box is checked, ranges go to 1..99; a
    // Cancel afterwards leaves the settings as they were.
    void defaultsThenCancelChangesNothingStored_data() { addTypeDialogRows(); }
    void defaultsThenCancelChangesNothingStored() {
        QFETCH(QByteArray, dialog);
        const DialogCase& c = CaseNamed(dialog);
        RefineSettings settings = Pattern();
        settings.GlobalMil = false;
        settings.GlobalCyb = false;
        settings.BaseNoResource = false;
        const RefineSettings before = settings;
        auto form = c.make(settings, m_desktop);
        form->FormShow();
        form->show();

        Button(*form, "Button3").click();
        QVERIFY(form->isVisible());
        for (std::size_t i = 0; i < c.flags.size(); ++i) {
            const bool expected = c.governors[i] ? settings.*c.governors[i] : true;
            QCOMPARE(Child<QCheckBox>(*form, c.flags[i].control).isChecked(), expected);
        }
        for (const RangeBinding& r : c.ranges) {
            QCOMPARE(Child<SpinEdit>(*form, r.minimum).value(), 1);
            QCOMPARE(Child<SpinEdit>(*form, r.maximum).value(), 99);
        }

        Button(*form, "Button2").click();
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QVERIFY(!form->isVisible());
        QVERIFY(settings == before);

        // The next showing brings the stored values back.
        form->FormShow();
        for (const FlagBinding& f : c.flags) {
            QCOMPARE(Child<QCheckBox>(*form, f.control).isChecked(), settings.*f.field);
        }
        for (const RangeBinding& r : c.ranges) {
            QCOMPARE(Child<SpinEdit>(*form, r.minimum).value(), settings.*r.minField);
        }
    }

    // The box a general permission forbids is disabled; the others, and the
    // non-resource box, stay enabled.
    void perTypeBoxesEnabledByGeneralPermissions_data() { addTypeDialogRows(); }
    void perTypeBoxesEnabledByGeneralPermissions() {
        QFETCH(QByteArray, dialog);
        const DialogCase& c = CaseNamed(dialog);
        RefineSettings settings = Defaults();
        auto form = c.make(settings, m_desktop);
        const std::vector<Flag> generals{&S::GlobalMil, &S::GlobalCov, &S::GlobalCyb};
        for (Flag forbidden : generals) {
            settings = Defaults();
            settings.*forbidden = false;
            form->FormShow();
            for (std::size_t i = 0; i < c.flags.size(); ++i) {
                const bool enabled = c.governors[i] != forbidden;
                QCOMPARE(Child<QCheckBox>(*form, c.flags[i].control).isEnabled(), enabled);
            }
        }
    }

    void closingByFrameOrCancelWritesNothing() {
        RefineSettings settings = Pattern();
        const RefineSettings before = settings;
        mervick::ui::TBaseRefineForm form(settings, m_desktop);
        form.FormShow();
        form.show();
        Child<QCheckBox>(form, "NoResource").setChecked(!settings.BaseNoResource);
        TypeInto(Child<SpinEdit>(form, "MaxHP"), "77");

        // Neither Esc nor Enter acts as a cancel or default button.
        QTest::keyClick(&form, Qt::Key_Escape);
        QTest::keyClick(&form, Qt::Key_Return);
        QVERIFY(form.isVisible());
        QVERIFY(settings == before);

        form.close();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(settings == before);
    }

    // General Ok: the rarity text as it stands and each box into five fields,
    // leaving BaseNoResource and every range alone.
    void generalOkHandsEachBoxDownToFiveFields_data() {
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<int>("group");
        QTest::newRow("Mil") << QByteArray("Mil") << 0;
        QTest::newRow("Cov") << QByteArray("Cov") << 1;
        QTest::newRow("Cyb") << QByteArray("Cyb") << 2;
    }
    void generalOkHandsEachBoxDownToFiveFields() {
        QFETCH(QByteArray, box);
        QFETCH(int, group);
        // Start from the pattern with every permission false, so the check
        // boxes that stay checked must write true as well.
        RefineSettings settings = Pattern();
        settings.MaxRarity = "Common";
        for (const DialogCase& c : TypeDialogs()) {
            for (const FlagBinding& f : c.flags) {
                if (f.field != &S::BaseNoResource) {
                    settings.*f.field = false;
                }
            }
        }
        settings.GlobalMil = settings.GlobalCov = settings.GlobalCyb = false;
        RefineSettings expected = settings;

        mervick::ui::TGlobalRefineForm form(settings, m_desktop);
        form.FormShow();
        QCOMPARE(Child<QComboBox>(form, "RarityMax").currentText(), QStringLiteral("Common"));
        Button(form, "Button3").click();
        Child<QCheckBox>(form, box.constData()).setChecked(false);
        form.show();
        Button(form, "Button1").click();

        expected.MaxRarity = "Very Rare";
        const Flag written[3][5] = {
            {&S::GlobalMil, &S::AssetMil, &S::BaseMil, &S::EnhanceMil, &S::IntervenMil},
            {&S::GlobalCov, &S::AssetCov, &S::BaseCov, &S::EnhanceCov, &S::IntervenCov},
            {&S::GlobalCyb, &S::AssetCyb, &S::BaseCyb, &S::EnhanceCyb, &S::IntervenCyb}};
        for (int g = 0; g < 3; ++g) {
            for (Flag f : written[g]) {
                expected.*f = g != group;
            }
        }
        QVERIFY(settings == expected);
    }

    // After a general Ok with the military box cleared, every per-type
    // military box shows unchecked and disabled, Defaults keeps it unchecked
    // and the per-type Ok keeps the field false.
    void generalRefusalReachesTheTypeDialogs() {
        RefineSettings settings = Defaults();
        mervick::ui::RefineForms forms =
            mervick::ui::CreateRefineForms(settings, m_desktop, nullptr);
        forms.general->FormShow();
        Child<QCheckBox>(*forms.general, "Mil").setChecked(false);
        forms.general->Button1Click();

        const std::vector<std::pair<RefineDialog*, Flag>> typed{
            {forms.base, &S::BaseMil},
            {forms.asset, &S::AssetMil},
            {forms.enhancement, &S::EnhanceMil},
            {forms.intervention, &S::IntervenMil}};
        for (const auto& [form, field] : typed) {
            form->FormShow();
            auto& mil = Child<QCheckBox>(*form, "Mil");
            QVERIFY(!mil.isChecked());
            QVERIFY(!mil.isEnabled());
            QVERIFY(Child<QCheckBox>(*form, "Cov").isEnabled());
            form->Button3Click();
            QVERIFY(!mil.isChecked());
            QVERIFY(Child<QCheckBox>(*form, "Cov").isChecked());
            form->Button1Click();
            QVERIFY(!(settings.*field));
        }

        // A later general Ok with the box checked again restores them all.
        forms.general->FormShow();
        Child<QCheckBox>(*forms.general, "Mil").setChecked(true);
        forms.general->Button1Click();
        QVERIFY(settings == Defaults());
    }

    // A typed rarity is stored as typed, letter case and all, and shown
    // again as typed; Enter in the box neither rewrites it nor closes.
    void typedRarityKeptExactly() {
        RefineSettings settings = Defaults();
        mervick::ui::TGlobalRefineForm form(settings, m_desktop);
        form.FormShow();
        form.show();
        auto& rarity = Child<QComboBox>(form, "RarityMax");
        rarity.lineEdit()->selectAll();
        QTest::keyClicks(rarity.lineEdit(), QStringLiteral("rare"));
        QTest::keyClick(rarity.lineEdit(), Qt::Key_Return);
        QVERIFY(form.isVisible());
        QCOMPARE(rarity.count(), 4);
        Button(form, "Button1").click();
        QCOMPARE(settings.MaxRarity, std::string("rare"));

        Button(form, "Button3").click();
        QCOMPARE(rarity.currentText(), QStringLiteral("Very Rare"));
        form.FormShow();
        QCOMPARE(rarity.currentText(), QStringLiteral("rare"));
    }

    // Every pair is coupled in both directions to its own partner.
    void everyPairCoupled_data() {
        QTest::addColumn<QByteArray>("dialog");
        QTest::addColumn<QByteArray>("minimum");
        QTest::addColumn<QByteArray>("maximum");
        for (const DialogCase& c : TypeDialogs()) {
            for (const RangeBinding& r : c.ranges) {
                QTest::addRow("%s %s", c.name, r.minimum)
                    << QByteArray(c.name) << QByteArray(r.minimum) << QByteArray(r.maximum);
            }
        }
    }
    void everyPairCoupled() {
        QFETCH(QByteArray, dialog);
        QFETCH(QByteArray, minimum);
        QFETCH(QByteArray, maximum);
        RefineSettings settings = Defaults();
        auto form = CaseNamed(dialog).make(settings, m_desktop);
        form->FormShow();
        form->show();
        auto& low = Child<SpinEdit>(*form, minimum.constData());
        auto& high = Child<SpinEdit>(*form, maximum.constData());

        // A typed maximum below the minimum lowers the minimum to it...
        low.setValue(8);
        TypeInto(high, "4");
        QCOMPARE(high.value(), 4);
        QCOMPARE(low.value(), 4);
        // ...and a typed minimum above the maximum raises the maximum.
        TypeInto(low, "70");
        QCOMPARE(low.value(), 70);
        QCOMPARE(high.value(), 70);
        // The other pairs did not move.
        for (SpinEdit* other : form->findChildren<SpinEdit*>()) {
            if (other != &low && other != &high) {
                QCOMPARE(other->value(), other->objectName().startsWith("Min") ? 1 : 99);
            }
        }
    }

    // The coupled bound lies one step past the partner's value, so an arrow
    // steps past and drags the partner along; every keystroke couples.
    void couplingSteps_data() {
        QTest::addColumn<int>("minBefore");
        QTest::addColumn<int>("maxBefore");
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<int>("minAfter");
        QTest::addColumn<int>("maxAfter");
        QTest::newRow("maximum down past equal")
            << 50 << 50 << QByteArray("max") << QByteArray("down") << 49 << 49;
        QTest::newRow("minimum up past equal")
            << 50 << 50 << QByteArray("min") << QByteArray("up") << 51 << 51;
        QTest::newRow("typed 1 then 5 drags minimum to 1")
            << 10 << 20 << QByteArray("max") << QByteArray("15") << 1 << 15;
        QTest::newRow("minimum up to 99")
            << 98 << 98 << QByteArray("min") << QByteArray("up") << 99 << 99;
        QTest::newRow("maximum cannot go below 1")
            << 1 << 1 << QByteArray("max") << QByteArray("down") << 1 << 1;
    }
    void couplingSteps() {
        QFETCH(int, minBefore);
        QFETCH(int, maxBefore);
        QFETCH(QByteArray, control);
        QFETCH(QByteArray, action);
        QFETCH(int, minAfter);
        QFETCH(int, maxAfter);
        RefineSettings settings = Defaults();
        settings.ProgramMinCa = minBefore;
        settings.ProgramMaxCa = maxBefore;
        mervick::ui::TProgRefineForm form(settings, m_desktop);
        form.FormShow();
        form.show();
        auto& low = Child<SpinEdit>(form, "MinCA");
        auto& high = Child<SpinEdit>(form, "MaxCA");
        SpinEdit& target = control == "min" ? low : high;
        if (action == "up" || action == "down") {
            target.setFocus();
            QTest::keyClick(&target, action == "up" ? Qt::Key_Up : Qt::Key_Down);
        } else {
            TypeInto(target, action.constData());
        }
        QCOMPARE(low.value(), minAfter);
        QCOMPARE(high.value(), maxAfter);
        Button(form, "Button1").click();
        QCOMPARE(settings.ProgramMinCa, minAfter);
        QCOMPARE(settings.ProgramMaxCa, maxAfter);
    }

    // A Cancel that left the minimum at 40 leaves the maximum's lower bound
    // at 39; the next showing still shows the stored 10..20 and an Ok keeps it.
    void staleBoundsAfterCancelDoNotBendTheStoredRange() {
        RefineSettings settings = Defaults();
        settings.ProgramMinCa = 10;
        settings.ProgramMaxCa = 20;
        mervick::ui::TProgRefineForm form(settings, m_desktop);
        form.FormShow();
        form.show();
        auto& low = Child<SpinEdit>(form, "MinCA");
        auto& high = Child<SpinEdit>(form, "MaxCA");
        TypeInto(low, "40");
        QCOMPARE(high.value(), 40);
        Button(form, "Button2").click();

        form.FormShow();
        QCOMPARE(low.value(), 10);
        QCOMPARE(high.value(), 20);
        form.show();
        Button(form, "Button1").click();
        QCOMPARE(settings.ProgramMinCa, 10);
        QCOMPARE(settings.ProgramMaxCa, 20);
        // The bounds are coupled again after the fill, not left wide open.
        QCOMPARE(low.maximum(), 21);
        QCOMPARE(high.minimum(), 9);
    }

    // Placement at creation: (screen - dialog) / 2 with halves to even, on
    // the client size while no frame is known; the dialog keeps its size.
    void centredOnceAtCreation_data() {
        QTest::addColumn<QByteArray>("dialog");
        QTest::addColumn<int>("extraWidth");
        QTest::addColumn<int>("extraHeight");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        for (const DialogCase& c : TypeDialogs()) {
            QTest::addRow("%s 401x265", c.name) << QByteArray(c.name) << 401 << 265 << 200 << 132;
            QTest::addRow("%s 403x267", c.name) << QByteArray(c.name) << 403 << 267 << 202 << 134;
        }
        QTest::addRow("general 401x265") << QByteArray("general") << 401 << 265 << 200 << 132;
        QTest::addRow("general 403x267") << QByteArray("general") << 403 << 267 << 202 << 134;
    }
    void centredOnceAtCreation() {
        QFETCH(QByteArray, dialog);
        QFETCH(int, extraWidth);
        QFETCH(int, extraHeight);
        QFETCH(int, left);
        QFETCH(int, top);
        RefineSettings settings = Defaults();
        int width = 263;
        int height = 189;
        std::function<std::unique_ptr<RefineDialog>(RefineSettings&, Desktop&)> make =
            Maker<mervick::ui::TGlobalRefineForm>();
        if (dialog != "general") {
            const DialogCase& c = CaseNamed(dialog);
            width = c.clientWidth;
            height = c.clientHeight;
            make = c.make;
        }
        mervick::ui::test::FakeDesktop desktop;
        desktop.screen = QSize(width + extraWidth, height + extraHeight);
        auto form = make(settings, desktop);
        QCOMPARE(form->size(), QSize(width, height));
        QCOMPARE(form->frameGeometry().size(), QSize(width, height));
        QCOMPARE(form->frameGeometry().topLeft(), QPoint(left, top));

        // Its first showing brings the frame: centred again on the outer size.
        {
            auto framed = make(settings, desktop);
            framed->FormShow();
            framed->show();
            QVERIFY(QTest::qWaitForWindowExposed(framed.get()));
            const QRect frame = framed->frameGeometry();
            QVERIFY(frame.size() != framed->size());
            QTRY_COMPARE(framed->frameGeometry().topLeft(),
                         QPoint(mervick::ui::HalfToEven(desktop.screen.width() - frame.width()),
                                mervick::ui::HalfToEven(desktop.screen.height() - frame.height())));
            QCOMPARE(framed->size(), QSize(width, height));
        }

        // Showing neither moves a dialog the player moved nor grows it: the
        // controls fit the size it was given.
        form->move(5, 6);
        form->FormShow();
        form->show();
        QCOMPARE(form->frameGeometry().topLeft(), QPoint(5, 6));
        QCOMPARE(form->size(), QSize(width, height));
        const QSize needed = form->minimumSizeHint();
        QVERIFY2(
            needed.width() <= width && needed.height() <= height,
            qPrintable(QStringLiteral("needs %1x%2").arg(needed.width()).arg(needed.height())));
    }

    // Rows of ranges: the row label, "Min:", the minimum control, "Max:" and
    // the maximum control side by side, each text whole, none touching.
    void rangeRowsDoNotOverlap_data() {
        QTest::addColumn<QByteArray>("dialog");
        for (const char* name : {"base", "asset", "program"}) {
            QTest::newRow(name) << QByteArray(name);
        }
    }
    void rangeRowsDoNotOverlap() {
        QFETCH(QByteArray, dialog);
        RefineSettings settings = Defaults();
        auto form = CaseNamed(dialog).make(settings, m_desktop);
        form->FormShow();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto& group = Child<QGroupBox>(*form, "GroupBox2");
        for (const RangeBinding& r : CaseNamed(dialog).ranges) {
            auto& low = Child<SpinEdit>(*form, r.minimum);
            // The row: every widget of the group whose middle is level with the control.
            std::vector<QWidget*> row;
            for (QWidget* w : group.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (std::abs(w->geometry().center().y() - low.geometry().center().y()) < 6) {
                    row.push_back(w);
                }
            }
            std::sort(row.begin(), row.end(),
                      [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
            QCOMPARE(row.size(), std::size_t{5});
            QCOMPARE(qobject_cast<QLabel*>(row[1])->text(), QStringLiteral("Min:"));
            QCOMPARE(row[2], &low);
            QCOMPARE(qobject_cast<QLabel*>(row[3])->text(), QStringLiteral("Max:"));
            QCOMPARE(row[4], &Child<SpinEdit>(*form, r.maximum));
            for (std::size_t i = 0; i < row.size(); ++i) {
                // A label's text ends where its text ends, not where its box does.
                int right = row[i]->geometry().right();
                if (auto* label = qobject_cast<QLabel*>(row[i])) {
                    QVERIFY2(label->width() >= label->sizeHint().width(),
                             qPrintable(label->text()));
                    right = label->x() + label->fontMetrics().horizontalAdvance(label->text());
                }
                const int next = i + 1 < row.size() ? row[i + 1]->x() : group.width();
                QVERIFY2(next - right >= 4, qPrintable(QStringLiteral("%1 %2: gap %3")
                                                           .arg(QString::fromLatin1(r.minimum))
                                                           .arg(i)
                                                           .arg(next - right)));
            }
        }
    }

    // Enter presses a focused button as Space does; on a check box or a spin
    // control it presses nothing, as there is no default button.
    void enterPressesOnlyTheFocusedButton_data() {
        QTest::addColumn<QByteArray>("dialog");
        for (const char* name : {"base", "asset", "program", "enhancement"}) {
            QTest::newRow(name) << QByteArray(name);
        }
    }
    void enterPressesOnlyTheFocusedButton() {
        QFETCH(QByteArray, dialog);
        const DialogCase& c = CaseNamed(dialog);
        RefineSettings settings = Pattern();
        const RefineSettings stored = settings;
        auto form = c.make(settings, m_desktop);
        form->FormShow();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        for (QPushButton* button : form->findChildren<QPushButton*>()) {
            QVERIFY(!button->isDefault() && !button->autoDefault());
        }
        std::vector<QWidget*> quiet;
        for (const FlagBinding& f : c.flags) {
            quiet.push_back(&Child<QCheckBox>(*form, f.control));
        }
        for (const RangeBinding& r : c.ranges) {
            quiet.push_back(&Child<SpinEdit>(*form, r.minimum));
        }
        for (QWidget* w : quiet) {
            w->setEnabled(true);
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
            QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY2(form->isVisible(), qPrintable(w->objectName()));
        }
        QVERIFY(settings == stored);

        // Defaults by Enter: the controls change, nothing is stored yet.
        Button(*form, "Button3").setFocus();
        QTest::keyClick(&Button(*form, "Button3"), Qt::Key_Return);
        for (const RangeBinding& r : c.ranges) {
            QCOMPARE(Child<SpinEdit>(*form, r.maximum).value(), 99);
        }
        QVERIFY(form->isVisible());
        QVERIFY(settings == stored);
        // Ok by Enter: written and closed.
        Button(*form, "Button1").setFocus();
        QTest::keyClick(&Button(*form, "Button1"), Qt::Key_Return);
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QVERIFY(!form->isVisible());
        for (const RangeBinding& r : c.ranges) {
            QCOMPARE(settings.*r.maxField, 99);
        }
    }

    // The order Tab walks, which a screen reader follows as well: the
    // controls as they read from top to bottom, then the button row. Each
    // showing starts on the first control, wherever the focus was when the
    // dialog closed.
    void tabOrderKept_data() {
        QTest::addColumn<QByteArray>("dialog");
        QTest::addColumn<QStringList>("order");
        const QStringList buttons{"Button3", "Button1", "Button2"};
        QTest::newRow("base") << QByteArray("base")
                              << QStringList{"MinHp", "MaxHP", "Mil", "Cov", "Cyb", "NoResource"} +
                                     buttons;
        QTest::newRow("asset") << QByteArray("asset")
                               << QStringList{"MinHp",    "MaxHp",    "MinFp",      "MaxFp",
                                              "MinArmor", "MaxArmor", "MinStealth", "MaxStealth",
                                              "MinPerc",  "MaxPerc",  "MinCa",      "MaxCa",
                                              "Mil",      "Cov",      "Cyb"} +
                                      buttons;
        QTest::newRow("enhancement")
            << QByteArray("enhancement") << QStringList{"Mil", "Cov", "Cyb"} + buttons;
        QTest::newRow("intervention")
            << QByteArray("intervention") << QStringList{"Mil", "Cov", "Cyb"} + buttons;
        QTest::newRow("program") << QByteArray("program")
                                 << QStringList{"MinCA", "MaxCA"} + buttons;
        QTest::newRow("general") << QByteArray("general")
                                 << QStringList{"RarityMax", "Mil", "Cov", "Cyb"} + buttons;
    }
    void tabOrderKept() {
        QFETCH(QByteArray, dialog);
        QFETCH(QStringList, order);
        RefineSettings settings = Defaults();
        auto form = dialog == "general"
                        ? Maker<mervick::ui::TGlobalRefineForm>()(settings, m_desktop)
                        : CaseNamed(dialog).make(settings, m_desktop);
        QStringList walked;
        for (QWidget* w = form->nextInFocusChain(); w != form.get(); w = w->nextInFocusChain()) {
            // A spin edit's or combo box's own line edit is part of its control.
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && !IsInnerEdit(*w)) {
                walked << w->objectName();
            }
        }
        QCOMPARE(walked, order);

        // Shown as the window shows it, over another, then Tab all the way
        // round.
        QWidget behind;
        behind.show();
        for (int showing = 1; showing <= 2; ++showing) {
            behind.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&behind));
            form->FormShow();
            form->show();
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
            QStringList tabbed{FocusedControl()};
            for (qsizetype i = 0; i < order.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                tabbed << FocusedControl();
            }
            QCOMPARE(tabbed, order + QStringList{order.front()});
            // Closed with the focus elsewhere; the next showing starts over.
            Button(*form, "Button1").setFocus();
            form->hide();
        }
    }

    // The dialogs are children of the window and owned by RefineForms;
    // either may go first without a second delete.
    void formsSurviveEitherDestructionOrder() {
        RefineSettings settings = Defaults();
        {
            auto parent = std::make_unique<QWidget>();
            mervick::ui::RefineForms forms =
                mervick::ui::CreateRefineForms(settings, m_desktop, parent.get());
            QCOMPARE(forms.program->parentWidget(), parent.get());
            parent.reset();
            QVERIFY(forms.base.isNull());
        }
        QWidget parent;
        {
            mervick::ui::RefineForms forms =
                mervick::ui::CreateRefineForms(settings, m_desktop, &parent);
        }
        QVERIFY(parent.findChildren<RefineDialog*>().isEmpty());
    }
};

QTEST_MAIN(RefineDialogsTest)
#include "refine_dialogs_test.moc"
