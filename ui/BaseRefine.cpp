#include "BaseRefine.h"

namespace mervick::ui {
namespace {

using S = RefineSettings;

// "MaxHP", not "MaxHp": the name this control has always had.
constexpr detail::RangeRow kRanges[] = {
    {"HP:", "MinHp", "MaxHP", &S::BaseMinHp, &S::BaseMaxHp},
};

// No general permission governs bases that produce nothing.
constexpr detail::CheckRow kChecks[] = {
    {"Mil", "Allow military producing bases", &S::BaseMil, &S::GlobalMil},
    {"Cov", "Allow covert producing bases", &S::BaseCov, &S::GlobalCov},
    {"Cyb", "Allow cyberops producing bases", &S::BaseCyb, &S::GlobalCyb},
    {"NoResource", "Allow non-resource producing bases", &S::BaseNoResource, nullptr},
};

// The one dialog of a fixed size.
constexpr detail::RefineTable kTable{"Refine Base Limits", kRanges, "Resources Produced", kChecks,
                                     QSize(263, 213),      true};

}  // namespace

TBaseRefineForm::TBaseRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : TableRefineForm(kTable, settings, desktop, parent) {}

}  // namespace mervick::ui
