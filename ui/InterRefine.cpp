#include "InterRefine.h"

namespace mervick::ui {
namespace {

using S = RefineSettings;

constexpr detail::CheckRow kChecks[] = {
    {"Mil", "Allow military interventions", &S::IntervenMil, &S::GlobalMil},
    {"Cov", "Allow covert interventions", &S::IntervenCov, &S::GlobalCov},
    {"Cyb", "Allow cyberops interventions", &S::IntervenCyb, &S::GlobalCyb},
};

// Captioned "Enhancement Costs" like the enhancement dialog; players know the
// intervention dialog by it too, so it stays.
constexpr detail::RefineTable kTable{
    "Refine Intervention Limits", {}, "Enhancement Costs", kChecks, QSize(263, 133)};

}  // namespace

TInterRefineForm::TInterRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : TableRefineForm(kTable, settings, desktop, parent) {}

}  // namespace mervick::ui
