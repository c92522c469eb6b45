#pragma once
// A push button that Enter presses as well as Space, while it has the focus.
// No window of this program has a default button, so without this Enter
// would do nothing at all on a focused button.

#include <QPushButton>

class QKeyEvent;

namespace mervick::ui {

/// Return or Enter (the keypad's too) with no other modifier, not repeated:
/// the key that presses a button or a dialog's Ok.
bool IsPlainEnter(const QKeyEvent& event);

class PushButton final : public QPushButton {
public:
    /// Never a default button: Enter elsewhere in the window presses nothing
    /// unless the window presses a button itself.
    explicit PushButton(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace mervick::ui
