#pragma once
// The program refinement dialog: the cyber affinity range. Programs have no
// resource boxes of their own; the general cyberops permission decides.

#include "refine_form_base.h"

namespace mervick::ui {

class TProgRefineForm final : public detail::TableRefineForm {
    Q_OBJECT

public:
    TProgRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent = nullptr);
};

}  // namespace mervick::ui
