#include "range_pair.h"

#include <algorithm>

#include "fit_text.h"
#include "spin_edit.h"

namespace mervick::ui {

SpinEdit* NewRangeEdit(const QString& name, int value, QWidget* parent) {
    auto* edit = new SpinEdit(parent);
    edit->setObjectName(name);
    edit->setRange(kRangeLowest, kRangeHighest);
    // Room for two digits and the arrows, and no more, so six rows of pairs
    // fit the asset dialog; more only where a larger font needs it.
    edit->setFixedWidth(std::max(44, WidthToShow(*edit, QString::number(kRangeHighest))));
    edit->setValue(value);
    return edit;
}

void MinimumChanged(SpinEdit& minimum, SpinEdit& maximum) {
    maximum.setMinimum(minimum.value() < 2 ? kRangeLowest : minimum.value() - 1);
    // Values are read afresh: the line above may not move the maximum, but
    // the handler chain started by setValue can move the minimum.
    if (maximum.value() < minimum.value()) {
        maximum.setValue(minimum.value());
    }
}

void MaximumChanged(SpinEdit& minimum, SpinEdit& maximum) {
    minimum.setMaximum(maximum.value() > kRangeHighest - 1 ? kRangeHighest : maximum.value() + 1);
    if (minimum.value() > maximum.value()) {
        minimum.setValue(maximum.value());
    }
}

void FillRange(SpinEdit& minimum, SpinEdit& maximum, int storedMinimum, int storedMaximum) {
    minimum.setMaximum(kRangeHighest);
    maximum.setMinimum(kRangeLowest);
    maximum.setValue(storedMaximum);
    minimum.setValue(storedMinimum);
    // A value equal to the shown one raises no change, so the coupled bounds
    // are brought up to date here rather than left at 1..99.
    MaximumChanged(minimum, maximum);
    MinimumChanged(minimum, maximum);
}

}  // namespace mervick::ui
