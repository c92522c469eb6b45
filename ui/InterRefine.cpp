#include "InterRefine.h"

namespace mervick::ui {

TInterRefineForm::TInterRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : CostRefineForm(settings, desktop, parent, QStringLiteral("Refine Intervention Limits"),
                     QStringLiteral("interventions"),
                     {&RefineSettings::IntervenMil, &RefineSettings::IntervenCov,
                      &RefineSettings::IntervenCyb},
                     QSize(263, 133)) {}

}  // namespace mervick::ui
