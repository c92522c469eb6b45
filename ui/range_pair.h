#pragma once
// The coupling of a minimum and a maximum spin edit. Each bound that follows
// the other control sits one step beyond its value, so an arrow may step one
// control past the other and the handler then drags the other along; after
// every handler the pair holds minimum <= maximum.

#include <QString>

#include <mervick/refine/refine_vars.h>

class QWidget;

namespace mervick::ui {

class SpinEdit;

/// A range spin edit named `name`, bounds kRangeLowest..kRangeHighest, holding
/// `value`.
SpinEdit* NewRangeEdit(const QString& name, int value, QWidget* parent);

/// Runs when the minimum's text changes: the maximum may go one below it, and
/// is raised to it when lower.
void MinimumChanged(SpinEdit& minimum, SpinEdit& maximum);

/// Runs when the maximum's text changes: the minimum may go one above it, and
/// is lowered to it when higher.
void MaximumChanged(SpinEdit& minimum, SpinEdit& maximum);

/// Shows a stored range exactly: opens both coupled bounds to the full range first, so
/// bounds left over from an earlier showing cannot bend the stored values,
/// then sets the maximum before the minimum and couples the bounds again.
void FillRange(SpinEdit& minimum, SpinEdit& maximum, int storedMinimum, int storedMaximum);

}  // namespace mervick::ui
