#pragma once

#include <QFont>

namespace mervick::ui {

/// The small face the fixed pixel layouts of the windows are made for: 8
/// points of a sans serif of Arial's width, falling back to `base`'s family
/// where none of those is installed.
QFont ClassicFont(const QFont& base);

/// To be called before the application object is made. A fractional device
/// scale (a font DPI of 120 or 144, a desktop at 125 or 150 per cent) would
/// put the one-pixel lines of the fixed layouts between device pixels, where
/// some vanish (a list's top frame line). Scales are rounded to whole device
/// pixels instead, below .75 down, and the rest of the scale goes into the
/// font's DPI: the text grows and the windows make room for it
/// (FitTextToPlaces). QT_SCALE_FACTOR_ROUNDING_POLICY, where a player sets
/// it, still decides.
void UseWholePixelScales();

}  // namespace mervick::ui
