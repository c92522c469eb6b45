#pragma once
// Names, deck lines and card data are bytes. They cross into widgets only
// here, as Latin-1, because every byte value survives the round trip.

#include <string>
#include <string_view>

#include <QString>
#include <QValidator>

#include <mervick/deck/deck_build.h>
#include <mervick/text/terminal_text.h>

class QLocale;

namespace mervick::ui {

/// Bytes to widget text; each byte becomes the character of the same code.
inline QString ToDisplay(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// A message of the core (messages.h, an error's text) to widget text: its
/// single bytes as ToDisplay shows them, a folder's characters beyond
/// Latin-1 as the system spells them, control characters escaped and line
/// ends kept.
inline QString MessageToDisplay(std::string_view message) {
    const std::string text = MessageToUtf8(message);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// A cause from the core as a message box's detail: its control bytes
/// escaped, so no quoted text breaks the detail over lines or cuts it short.
inline QString Detail(std::string_view cause) {
    return MessageToDisplay(EscapeMessageControlBytes(cause));
}

/// Widget text back to bytes. Characters above 255 (typed by the player,
/// never produced by ToDisplay) become "?".
inline std::string FromDisplay(const QString& text) {
    return text.toLatin1().toStdString();
}

/// Refuses text that ToDisplay could never have produced (characters above
/// 255) and line breaks, which would end a saved deck list line and begin
/// another, so a box the player types into holds only what can be saved.
class DisplayTextValidator final : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

/// The order of the sorted result list: the locale's collation without
/// regard to case, ties broken by byte order so that names equal byte for
/// byte always end up as neighbours.
NameOrder LocaleNameOrder(const QLocale& locale);

}  // namespace mervick::ui
