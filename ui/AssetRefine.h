#pragma once
// The asset refinement dialog: six statistic ranges and which deployment
// costs may pass.

#include "refine_form_base.h"

namespace mervick::ui {

class TAssetRefineForm final : public detail::TableRefineForm {
    Q_OBJECT

public:
    TAssetRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent = nullptr);
};

}  // namespace mervick::ui
