#pragma once
// The intervention refinement dialog: which intervention costs may pass.

#include "refine_form_base.h"

namespace mervick::ui {

class TInterRefineForm final : public detail::RefineFormBase {
    Q_OBJECT

public:
    TInterRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent = nullptr);

    void FormShow() override;
    void Button1Click() override;
    void Button3Click() override;

private:
    QCheckBox* m_mil;
    QCheckBox* m_cov;
    QCheckBox* m_cyb;
};

}  // namespace mervick::ui
