#pragma once
// The main window's HQ box: an editable drop-down of the loaded headquarters
// choices whose current item always follows what the box shows.

#include <QComboBox>
#include <QString>

namespace mervick::ui {

/// An editable combo box whose opened list starts on the item its text names,
/// so that Enter there keeps the box's value. Qt resets a combo box to its
/// first item when its items are replaced, whatever text is set after; and a
/// typed text never moves the current item.
class HqBox final : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    /// Shows `text` as the box's value: the first item of that text becomes
    /// the current one, or none when no item has it.
    void SetValue(const QString& text);

    /// Scrolls the edit back to the start of its text. A choice or a value
    /// set leaves the cursor at the end, so a name longer than the box would
    /// show only its tail; players tell names apart by their start.
    void ShowStart();

    /// Opens the list on the item the box's text names (the one chosen last
    /// among equal names), or on none for a typed text that names no item.
    void showPopup() override;

private:
    int RowOf(const QString& text) const;
};

}  // namespace mervick::ui
