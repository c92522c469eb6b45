#include "BaseRefine.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "range_pair.h"
#include "spin_edit.h"

namespace mervick::ui {

TBaseRefineForm::TBaseRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : RefineFormBase(settings, desktop, parent) {
    setWindowTitle(QStringLiteral("Refine Base Limits"));
    // A fixed frame with the close box only: no help or size buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* statistics =
        detail::NewGroupBox(QStringLiteral("GroupBox2"), QStringLiteral("Statistics"), this);
    m_minHp = NewRangeEdit(QStringLiteral("MinHp"), kRangeLowest, statistics);
    m_maxHP = NewRangeEdit(QStringLiteral("MaxHP"), kRangeHighest, statistics);
    auto* row = new QGridLayout(statistics);
    row->addWidget(detail::NewLabel(QStringLiteral("HP:"), statistics), 0, 0);
    row->addWidget(detail::NewLabel(QStringLiteral("Min:"), statistics), 0, 1);
    row->addWidget(m_minHp, 0, 2);
    row->addWidget(detail::NewLabel(QStringLiteral("Max:"), statistics), 0, 3);
    row->addWidget(m_maxHP, 0, 4);

    auto* produced = detail::NewGroupBox(QStringLiteral("GroupBox1"),
                                         QStringLiteral("Resources Produced"), this);
    m_mil = detail::NewCheckBox(QStringLiteral("Mil"),
                                QStringLiteral("Allow military producing bases"), produced);
    m_cov = detail::NewCheckBox(QStringLiteral("Cov"),
                                QStringLiteral("Allow covert producing bases"), produced);
    m_cyb = detail::NewCheckBox(QStringLiteral("Cyb"),
                                QStringLiteral("Allow cyberops producing bases"), produced);
    m_noResource =
        detail::NewCheckBox(QStringLiteral("NoResource"),
                            QStringLiteral("Allow non-resource producing bases"), produced);
    auto* boxes = new QVBoxLayout(produced);
    boxes->addWidget(m_mil);
    boxes->addWidget(m_cov);
    boxes->addWidget(m_cyb);
    boxes->addWidget(m_noResource);

    auto* groups = new QVBoxLayout;
    groups->addWidget(statistics);
    groups->addWidget(produced);
    setBody(groups);

    connect(m_minHp, &SpinEdit::changed, this, &TBaseRefineForm::MinHpChange);
    connect(m_maxHP, &SpinEdit::changed, this, &TBaseRefineForm::MaxHPChange);

    setFixedSize(263, 213);
    FormCreate();
}

void TBaseRefineForm::FormShow() {
    const RefineSettings& s = settings();
    m_noResource->setChecked(s.BaseNoResource);
    m_mil->setChecked(s.BaseMil);
    m_cov->setChecked(s.BaseCov);
    m_cyb->setChecked(s.BaseCyb);
    FillRange(*m_minHp, *m_maxHP, s.BaseMinHp, s.BaseMaxHp);
    detail::EnableByGeneral(s, *m_mil, *m_cov, *m_cyb);
    m_noResource->setEnabled(true);
}

void TBaseRefineForm::Button1Click() {
    RefineSettings& s = settings();
    s.BaseNoResource = m_noResource->isChecked();
    s.BaseMil = m_mil->isChecked();
    s.BaseCov = m_cov->isChecked();
    s.BaseCyb = m_cyb->isChecked();
    s.BaseMaxHp = m_maxHP->value();
    s.BaseMinHp = m_minHp->value();
}

void TBaseRefineForm::Button3Click() {
    m_noResource->setChecked(true);
    detail::CheckByGeneral(settings(), *m_mil, *m_cov, *m_cyb);
    m_maxHP->setValue(kRangeHighest);
    m_minHp->setValue(kRangeLowest);
}

void TBaseRefineForm::MinHpChange() {
    MinimumChanged(*m_minHp, *m_maxHP);
}

void TBaseRefineForm::MaxHPChange() {
    MaximumChanged(*m_minHp, *m_maxHP);
}

}  // namespace mervick::ui
