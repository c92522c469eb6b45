#pragma once
// The enhancement refinement dialog: which enhancement costs may pass.

#include "refine_form_base.h"

namespace mervick::ui {

class TEnhanceRefineForm final : public detail::TableRefineForm {
    Q_OBJECT

public:
    TEnhanceRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent = nullptr);
};

}  // namespace mervick::ui
