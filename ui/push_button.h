#pragma once
// A push button that Enter presses as well as Space, while it has the focus.
// No window of this program has a default button, so without this Enter
// would do nothing at all on a focused button.

#include <QPushButton>

namespace mervick::ui {

class PushButton final : public QPushButton {
public:
    /// Never a default button: Enter elsewhere in the window presses nothing.
    explicit PushButton(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace mervick::ui
