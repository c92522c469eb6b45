#pragma once
// The base refinement dialog: the HP range and which productions may pass.

#include "refine_form_base.h"

namespace mervick::ui {

class SpinEdit;

class TBaseRefineForm final : public detail::RefineFormBase {
    Q_OBJECT

public:
    TBaseRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent = nullptr);

    void FormShow() override;
    void Button1Click() override;  // Ok
    void Button3Click() override;  // Defaults

    void MinHpChange();
    void MaxHPChange();

private:
    SpinEdit* m_minHp;
    SpinEdit* m_maxHP;
    QCheckBox* m_mil;
    QCheckBox* m_cov;
    QCheckBox* m_cyb;
    QCheckBox* m_noResource;
};

}  // namespace mervick::ui
