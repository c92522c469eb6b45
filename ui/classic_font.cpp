#include "classic_font.h"

#include <QGuiApplication>
#include <QStringList>

namespace mervick::ui {

QFont ClassicFont(const QFont& base) {
    // A wide default face (DejaVu Sans) would run labels such as
    // "Enhancements:" into the controls placed beside them.
    QFont font = base;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica"), base.family()});
    font.setPointSize(8);
    return font;
}

void UseWholePixelScales() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
}

}  // namespace mervick::ui
