#pragma once
// The enhancement refinement dialog: which enhancement costs may pass.

#include "refine_form_base.h"

namespace mervick::ui {

class TEnhanceRefineForm final : public detail::RefineFormBase {
    Q_OBJECT

public:
    TEnhanceRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent = nullptr);

    void FormShow() override;
    void Button1Click() override;
    void Button3Click() override;

private:
    QCheckBox* m_mil;
    QCheckBox* m_cov;
    QCheckBox* m_cyb;
};

}  // namespace mervick::ui
