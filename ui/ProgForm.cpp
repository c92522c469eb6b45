#include "ProgForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "range_pair.h"
#include "spin_edit.h"

namespace mervick::ui {

TProgRefineForm::TProgRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : RefineFormBase(settings, desktop, parent) {
    setWindowTitle(QStringLiteral("Refine Program Limits"));

    auto* statistics =
        detail::NewGroupBox(QStringLiteral("GroupBox2"), QStringLiteral("Statistics"), this);
    m_minCA = NewRangeEdit(QStringLiteral("MinCA"), kRangeLowest, statistics);
    m_maxCA = NewRangeEdit(QStringLiteral("MaxCA"), kRangeHighest, statistics);
    auto* row = new QGridLayout(statistics);
    row->addWidget(detail::NewLabel(QStringLiteral("CA:"), statistics), 0, 0);
    row->addWidget(detail::NewLabel(QStringLiteral("Min:"), statistics), 0, 1);
    row->addWidget(m_minCA, 0, 2);
    row->addWidget(detail::NewLabel(QStringLiteral("Max:"), statistics), 0, 3);
    row->addWidget(m_maxCA, 0, 4);

    auto* groups = new QVBoxLayout;
    groups->addWidget(statistics);
    setBody(groups);

    connect(m_minCA, &SpinEdit::changed, this, &TProgRefineForm::MinCAChange);
    connect(m_maxCA, &SpinEdit::changed, this, &TProgRefineForm::MaxCAChange);

    resize(263, 91);
    FormCreate();
}

void TProgRefineForm::FormShow() {
    FillRange(*m_minCA, *m_maxCA, settings().ProgramMinCa, settings().ProgramMaxCa);
}

void TProgRefineForm::Button1Click() {
    settings().ProgramMaxCa = m_maxCA->value();
    settings().ProgramMinCa = m_minCA->value();
}

void TProgRefineForm::Button3Click() {
    m_maxCA->setValue(kRangeHighest);
    m_minCA->setValue(kRangeLowest);
}

void TProgRefineForm::MinCAChange() {
    MinimumChanged(*m_minCA, *m_maxCA);
}

void TProgRefineForm::MaxCAChange() {
    MaximumChanged(*m_minCA, *m_maxCA);
}

}  // namespace mervick::ui
