#include "AssetRefine.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "range_pair.h"
#include "spin_edit.h"

namespace mervick::ui {

TAssetRefineForm::TAssetRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : RefineFormBase(settings, desktop, parent) {
    setWindowTitle(QStringLiteral("Refine Asset Limits"));

    auto* statistics =
        detail::NewGroupBox(QStringLiteral("GroupBox2"), QStringLiteral("Statistics"), this);
    auto* grid = new QGridLayout(statistics);
    grid->setVerticalSpacing(2);
    m_hp = addRow(*grid, 0, QStringLiteral("HP:"), QStringLiteral("Hp"));
    m_fp = addRow(*grid, 1, QStringLiteral("Firepower:"), QStringLiteral("Fp"));
    m_armor = addRow(*grid, 2, QStringLiteral("Armor"), QStringLiteral("Armor"));
    m_stealth = addRow(*grid, 3, QStringLiteral("Stealth:"), QStringLiteral("Stealth"));
    m_perc = addRow(*grid, 4, QStringLiteral("Perception:"), QStringLiteral("Perc"));
    m_ca = addRow(*grid, 5, QStringLiteral("CyberAffinity:"), QStringLiteral("Ca"));

    auto* costs =
        detail::NewGroupBox(QStringLiteral("GroupBox1"), QStringLiteral("Deployment Costs"), this);
    m_mil =
        detail::NewCheckBox(QStringLiteral("Mil"), QStringLiteral("Allow military assets"), costs);
    m_cov =
        detail::NewCheckBox(QStringLiteral("Cov"), QStringLiteral("Allow covert assets"), costs);
    m_cyb =
        detail::NewCheckBox(QStringLiteral("Cyb"), QStringLiteral("Allow cyberops assets"), costs);
    auto* boxes = new QVBoxLayout(costs);
    boxes->addWidget(m_mil);
    boxes->addWidget(m_cov);
    boxes->addWidget(m_cyb);

    auto* groups = new QVBoxLayout;
    groups->addWidget(statistics);
    groups->addWidget(costs);
    setBody(groups);

    connect(m_hp.minimum, &SpinEdit::changed, this, &TAssetRefineForm::MinHpChange);
    connect(m_hp.maximum, &SpinEdit::changed, this, &TAssetRefineForm::MaxHpChange);
    connect(m_fp.minimum, &SpinEdit::changed, this, &TAssetRefineForm::MinFpChange);
    connect(m_fp.maximum, &SpinEdit::changed, this, &TAssetRefineForm::MaxFpChange);
    connect(m_armor.minimum, &SpinEdit::changed, this, &TAssetRefineForm::MinArmorChange);
    connect(m_armor.maximum, &SpinEdit::changed, this, &TAssetRefineForm::MaxArmorChange);
    connect(m_stealth.minimum, &SpinEdit::changed, this, &TAssetRefineForm::MinStealthChange);
    connect(m_stealth.maximum, &SpinEdit::changed, this, &TAssetRefineForm::MaxStealthChange);
    connect(m_perc.minimum, &SpinEdit::changed, this, &TAssetRefineForm::MinPercChange);
    connect(m_perc.maximum, &SpinEdit::changed, this, &TAssetRefineForm::MaxPercChange);
    connect(m_ca.minimum, &SpinEdit::changed, this, &TAssetRefineForm::MinCaChange);
    connect(m_ca.maximum, &SpinEdit::changed, this, &TAssetRefineForm::MaxCaChange);

    resize(263, 309);
    FormCreate();
}

TAssetRefineForm::Range TAssetRefineForm::addRow(QGridLayout& grid, int row, const QString& label,
                                                 const QString& name) {
    QWidget* group = grid.parentWidget();
    const Range range{NewRangeEdit(QStringLiteral("Min") + name, kRangeLowest, group),
                      NewRangeEdit(QStringLiteral("Max") + name, kRangeHighest, group)};
    grid.addWidget(detail::NewLabel(label, group), row, 0);
    grid.addWidget(detail::NewLabel(QStringLiteral("Min:"), group), row, 1);
    grid.addWidget(range.minimum, row, 2);
    grid.addWidget(detail::NewLabel(QStringLiteral("Max:"), group), row, 3);
    grid.addWidget(range.maximum, row, 4);
    return range;
}

void TAssetRefineForm::FormShow() {
    const RefineSettings& s = settings();
    m_mil->setChecked(s.AssetMil);
    m_cov->setChecked(s.AssetCov);
    m_cyb->setChecked(s.AssetCyb);
    FillRange(*m_hp.minimum, *m_hp.maximum, s.AssetMinHp, s.AssetMaxHp);
    FillRange(*m_fp.minimum, *m_fp.maximum, s.AssetMinFp, s.AssetMaxFp);
    FillRange(*m_armor.minimum, *m_armor.maximum, s.AssetMinArmor, s.AssetMaxArmor);
    FillRange(*m_stealth.minimum, *m_stealth.maximum, s.AssetMinStealth, s.AssetMaxStealth);
    FillRange(*m_perc.minimum, *m_perc.maximum, s.AssetMinPerc, s.AssetMaxPerc);
    FillRange(*m_ca.minimum, *m_ca.maximum, s.AssetMinCa, s.AssetMaxCa);
    detail::EnableByGeneral(s, *m_mil, *m_cov, *m_cyb);
}

void TAssetRefineForm::Button1Click() {
    RefineSettings& s = settings();
    s.AssetMil = m_mil->isChecked();
    s.AssetCov = m_cov->isChecked();
    s.AssetCyb = m_cyb->isChecked();
    s.AssetMaxHp = m_hp.maximum->value();
    s.AssetMinHp = m_hp.minimum->value();
    s.AssetMaxFp = m_fp.maximum->value();
    s.AssetMinFp = m_fp.minimum->value();
    s.AssetMaxArmor = m_armor.maximum->value();
    s.AssetMinArmor = m_armor.minimum->value();
    s.AssetMaxStealth = m_stealth.maximum->value();
    s.AssetMinStealth = m_stealth.minimum->value();
    s.AssetMaxPerc = m_perc.maximum->value();
    s.AssetMinPerc = m_perc.minimum->value();
    s.AssetMaxCa = m_ca.maximum->value();
    s.AssetMinCa = m_ca.minimum->value();
}

void TAssetRefineForm::Button3Click() {
    detail::CheckByGeneral(settings(), *m_mil, *m_cov, *m_cyb);
    for (const Range& range : {m_hp, m_fp, m_armor, m_stealth, m_perc, m_ca}) {
        range.maximum->setValue(kRangeHighest);
        range.minimum->setValue(kRangeLowest);
    }
}

void TAssetRefineForm::MinHpChange() {
    MinimumChanged(*m_hp.minimum, *m_hp.maximum);
}
void TAssetRefineForm::MaxHpChange() {
    MaximumChanged(*m_hp.minimum, *m_hp.maximum);
}
void TAssetRefineForm::MinFpChange() {
    MinimumChanged(*m_fp.minimum, *m_fp.maximum);
}
void TAssetRefineForm::MaxFpChange() {
    MaximumChanged(*m_fp.minimum, *m_fp.maximum);
}
void TAssetRefineForm::MinArmorChange() {
    MinimumChanged(*m_armor.minimum, *m_armor.maximum);
}
void TAssetRefineForm::MaxArmorChange() {
    MaximumChanged(*m_armor.minimum, *m_armor.maximum);
}
void TAssetRefineForm::MinStealthChange() {
    MinimumChanged(*m_stealth.minimum, *m_stealth.maximum);
}
void TAssetRefineForm::MaxStealthChange() {
    MaximumChanged(*m_stealth.minimum, *m_stealth.maximum);
}
void TAssetRefineForm::MinPercChange() {
    MinimumChanged(*m_perc.minimum, *m_perc.maximum);
}
void TAssetRefineForm::MaxPercChange() {
    MaximumChanged(*m_perc.minimum, *m_perc.maximum);
}
void TAssetRefineForm::MinCaChange() {
    MinimumChanged(*m_ca.minimum, *m_ca.maximum);
}
void TAssetRefineForm::MaxCaChange() {
    MaximumChanged(*m_ca.minimum, *m_ca.maximum);
}

}  // namespace mervick::ui
