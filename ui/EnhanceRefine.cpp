/*
 * Supplies the captions, permission rows and size that the shared table-driven dialog base turns
 * into the enhancement dialog.
 */
#include "EnhanceRefine.h"

namespace mervick::ui {
namespace {

using S = RefineSettings;

// The last member is the general permission governing the row's own; a null there would leave the
// row ungoverned.
constexpr detail::CheckRow kChecks[] = {
    {"Mil", "Allow military enhancements", &S::EnhanceMil, &S::GlobalMil},
    {"Cov", "Allow covert enhancements", &S::EnhanceCov, &S::GlobalCov},
    {"Cyb", "Allow cyberops enhancements", &S::EnhanceCyb, &S::GlobalCyb},
};

constexpr detail::RefineTable kTable{
    "Refine Enhancement Limits", {}, "Enhancement Costs", kChecks, QSize(263, 136)};

}  // namespace

TEnhanceRefineForm::TEnhanceRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : TableRefineForm(kTable, settings, desktop, parent) {}

}  // namespace mervick::ui
