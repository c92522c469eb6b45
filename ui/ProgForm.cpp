/*
 * Describes the program refinement dialog as constant tables, one range row tied to a pair of
 * RefineSettings members, and hands them to TableRefineForm.
 */
#include "ProgForm.h"

namespace mervick::ui {
namespace {

using S = RefineSettings;

constexpr detail::RangeRow kRanges[] = {
    {"CA:", "MinCA", "MaxCA", &S::ProgramMinCa, &S::ProgramMaxCa},
};

constexpr detail::RefineTable kTable{"Refine Program Limits", kRanges, nullptr, {}, QSize(263, 91)};

}  // namespace

TProgRefineForm::TProgRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : TableRefineForm(kTable, settings, desktop, parent) {}

}  // namespace mervick::ui
