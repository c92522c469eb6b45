#pragma once
// The program refinement dialog: the cyber affinity range. Programs have no
// resource boxes of their own; the general cyberops permission decides.

#include "refine_form_base.h"

namespace mervick::ui {

class SpinEdit;

class TProgRefineForm final : public detail::RefineFormBase {
    Q_OBJECT

public:
    TProgRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent = nullptr);

    void FormShow() override;
    void Button1Click() override;  // Ok
    void Button3Click() override;  // Defaults

    void MinCAChange();
    void MaxCAChange();

private:
    SpinEdit* m_minCA;
    SpinEdit* m_maxCA;
};

}  // namespace mervick::ui
