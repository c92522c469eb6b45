#pragma once
// The intervention refinement dialog: which intervention costs may pass.

#include "refine_form_base.h"

namespace mervick::ui {

class TInterRefineForm final : public detail::TableRefineForm {
    Q_OBJECT

public:
    TInterRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent = nullptr);
};

}  // namespace mervick::ui
