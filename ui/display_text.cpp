#include "display_text.h"

#include <memory>

#include <QCollator>
#include <QLocale>

namespace mervick::ui {

QValidator::State DisplayTextValidator::validate(QString& input, int& /*pos*/) const {
    for (const QChar c : input) {
        if (c.unicode() > 0xff || c == u'\r' || c == u'\n') {
            return Invalid;
        }
    }
    return Acceptable;
}

NameOrder LocaleNameOrder(const QLocale& locale) {
    // Shared so that copies of the order (std::function copies freely) reuse
    // one collator instead of building a new one each.
    auto collator = std::make_shared<QCollator>(locale);
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    return [collator](std::string_view a, std::string_view b) {
        const int byCollation = collator->compare(ToDisplay(a), ToDisplay(b));
        if (byCollation != 0) {
            return byCollation < 0;
        }
        return a < b;
    };
}

}  // namespace mervick::ui
