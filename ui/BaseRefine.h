#pragma once
// The base refinement dialog: the HP range and which productions may pass.

#include "refine_form_base.h"

namespace mervick::ui {

class TBaseRefineForm final : public detail::TableRefineForm {
    Q_OBJECT

public:
    TBaseRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent = nullptr);
};

}  // namespace mervick::ui
