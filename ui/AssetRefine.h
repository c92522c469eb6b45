#pragma once
// The asset refinement dialog: six statistic ranges and which deployment
// costs may pass.

#include "refine_form_base.h"

class QGridLayout;

namespace mervick::ui {

class SpinEdit;

class TAssetRefineForm final : public detail::RefineFormBase {
    Q_OBJECT

public:
    TAssetRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent = nullptr);

    void FormShow() override;
    void Button1Click() override;  // Ok
    void Button3Click() override;  // Defaults

    void MinHpChange();
    void MaxHpChange();
    void MinFpChange();
    void MaxFpChange();
    void MinArmorChange();
    void MaxArmorChange();
    void MinStealthChange();
    void MaxStealthChange();
    void MinPercChange();
    void MaxPercChange();
    void MinCaChange();
    void MaxCaChange();

private:
    struct Range final {
        SpinEdit* minimum;
        SpinEdit* maximum;
    };
    Range addRow(QGridLayout& grid, int row, const QString& label, const QString& name);

    Range m_hp;
    Range m_fp;
    Range m_armor;
    Range m_stealth;
    Range m_perc;
    Range m_ca;
    QCheckBox* m_mil;
    QCheckBox* m_cov;
    QCheckBox* m_cyb;
};

}  // namespace mervick::ui
