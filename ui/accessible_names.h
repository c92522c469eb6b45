#pragma once
// What a screen reader calls each control. Captions name most controls by
// themselves; the ones without a caption of their own (the limits, the
// lists, the total, the range edits) and the ones whose captions repeat (the
// six Refine buttons) take their names from one table per form, kept here so
// that every name can be read and checked side by side.

#include <QStringList>

class QWidget;

namespace mervick::ui {

/// Gives the controls of `form` the accessible names of its form's table,
/// found by object name. Returns the object names of the table that `form`
/// does not hold (empty when every name found its control).
QStringList NameControls(QWidget& form);

/// Takes a widget that exists only to measure text out of the accessible
/// tree (screen readers would read it as content). It stays hidden and
/// keeps its parent, so it still goes with it.
void KeepOutOfAccessibleTree(QWidget& widget);

}  // namespace mervick::ui
