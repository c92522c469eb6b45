#include "EnhanceRefine.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace mervick::ui {

TEnhanceRefineForm::TEnhanceRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : RefineFormBase(settings, desktop, parent) {
    setWindowTitle(QStringLiteral("Refine Enhancement Limits"));
    auto* costs =
        detail::NewGroupBox(QStringLiteral("GroupBox1"), QStringLiteral("Enhancement Costs"), this);
    m_mil = detail::NewCheckBox(QStringLiteral("Mil"),
                                QStringLiteral("Allow military enhancements"), costs);
    m_cov = detail::NewCheckBox(QStringLiteral("Cov"), QStringLiteral("Allow covert enhancements"),
                                costs);
    m_cyb = detail::NewCheckBox(QStringLiteral("Cyb"),
                                QStringLiteral("Allow cyberops enhancements"), costs);
    auto* boxes = new QVBoxLayout(costs);
    boxes->addWidget(m_mil);
    boxes->addWidget(m_cov);
    boxes->addWidget(m_cyb);

    auto* groups = new QVBoxLayout;
    groups->addWidget(costs);
    setBody(groups);

    resize(271, 163);
    FormCreate();
}

void TEnhanceRefineForm::FormShow() {
    const RefineSettings& s = settings();
    m_mil->setChecked(s.EnhanceMil);
    m_cov->setChecked(s.EnhanceCov);
    m_cyb->setChecked(s.EnhanceCyb);
    detail::EnableByGeneral(s, *m_mil, *m_cov, *m_cyb);
}

void TEnhanceRefineForm::Button1Click() {
    RefineSettings& s = settings();
    s.EnhanceMil = m_mil->isChecked();
    s.EnhanceCov = m_cov->isChecked();
    s.EnhanceCyb = m_cyb->isChecked();
}

void TEnhanceRefineForm::Button3Click() {
    detail::CheckByGeneral(settings(), *m_mil, *m_cov, *m_cyb);
}

}  // namespace mervick::ui
