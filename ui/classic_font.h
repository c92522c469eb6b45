#pragma once

#include <QFont>

namespace mervick::ui {

/// The small face the fixed pixel layouts of the windows are made for: 8
/// points of a sans serif of Arial's width, falling back to `base`'s family
/// where none of those is installed.
QFont ClassicFont(const QFont& base);

}  // namespace mervick::ui
