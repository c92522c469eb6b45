#include "InterRefine.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace mervick::ui {

TInterRefineForm::TInterRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : RefineFormBase(settings, desktop, parent) {
    setWindowTitle(QStringLiteral("Refine Intervention Limits"));
    // The group caption reads "Enhancement Costs" here too; players know the
    // dialog by it, so it stays.
    auto* costs =
        detail::NewGroupBox(QStringLiteral("GroupBox1"), QStringLiteral("Enhancement Costs"), this);
    m_mil = detail::NewCheckBox(QStringLiteral("Mil"),
                                QStringLiteral("Allow military interventions"), costs);
    m_cov = detail::NewCheckBox(QStringLiteral("Cov"), QStringLiteral("Allow covert interventions"),
                                costs);
    m_cyb = detail::NewCheckBox(QStringLiteral("Cyb"),
                                QStringLiteral("Allow cyberops interventions"), costs);
    auto* boxes = new QVBoxLayout(costs);
    boxes->addWidget(m_mil);
    boxes->addWidget(m_cov);
    boxes->addWidget(m_cyb);

    auto* groups = new QVBoxLayout;
    groups->addWidget(costs);
    setBody(groups);

    resize(271, 160);
    FormCreate();
}

void TInterRefineForm::FormShow() {
    const RefineSettings& s = settings();
    m_mil->setChecked(s.IntervenMil);
    m_cov->setChecked(s.IntervenCov);
    m_cyb->setChecked(s.IntervenCyb);
    detail::EnableByGeneral(s, *m_mil, *m_cov, *m_cyb);
}

void TInterRefineForm::Button1Click() {
    RefineSettings& s = settings();
    s.IntervenMil = m_mil->isChecked();
    s.IntervenCov = m_cov->isChecked();
    s.IntervenCyb = m_cyb->isChecked();
}

void TInterRefineForm::Button3Click() {
    detail::CheckByGeneral(settings(), *m_mil, *m_cov, *m_cyb);
}

}  // namespace mervick::ui
