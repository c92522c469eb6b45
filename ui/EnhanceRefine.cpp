#include "EnhanceRefine.h"

namespace mervick::ui {

TEnhanceRefineForm::TEnhanceRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : CostRefineForm(
          settings, desktop, parent, QStringLiteral("Refine Enhancement Limits"),
          QStringLiteral("enhancements"),
          {&RefineSettings::EnhanceMil, &RefineSettings::EnhanceCov, &RefineSettings::EnhanceCyb},
          QSize(263, 136)) {}

}  // namespace mervick::ui
