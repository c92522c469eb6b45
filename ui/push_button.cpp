/*
 * Makes a fresh, unmodified Enter click the focused button; other keys go on to QPushButton.
 */
#include "push_button.h"

#include <QKeyEvent>

namespace mervick::ui {

bool IsPlainEnter(const QKeyEvent& event) {
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, which would otherwise fail the comparison below.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return enter && modifiers == Qt::NoModifier && !event.isAutoRepeat();
}

PushButton::PushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
    setDefault(false);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    if (IsPlainEnter(*event)) {
        click();
        event->accept();
        return;
    }
    // A held Enter's repeats land here and click nothing, since auto-default is off.
    QPushButton::keyPressEvent(event);
}

}  // namespace mervick::ui
