#pragma once
// What the main window needs of a refinement dialog: fill it from the stored
// settings before each showing, and let its Ok button write them back.

#include <QDialog>

namespace mervick::ui {

class RefineDialog : public QDialog {
    Q_OBJECT

public:
    using QDialog::QDialog;

    /// Copies the stored settings into the controls and enables the per-type
    /// resource boxes by the general permissions. Runs before every showing.
    virtual void FormShow() = 0;
    /// Ok: writes the controls into the settings, then the dialog closes with
    /// the result Accepted.
    virtual void Button1Click() = 0;
    /// Defaults: puts the controls (only) back to their default values.
    virtual void Button3Click() = 0;
};

}  // namespace mervick::ui
