#pragma once
// What the six refinement dialogs share: the settings and desktop they work
// with, the Defaults / Ok / Cancel row, and a frame in which neither Enter nor
// Esc acts as a default or cancel button.

#include <QSize>

#include <mervick/refine_vars.h>

#include "refine_dialog.h"

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLayout;
class QPushButton;

namespace mervick::ui {

class Desktop;

namespace detail {

class RefineFormBase : public RefineDialog {
    Q_OBJECT

public:
    RefineFormBase(RefineSettings& settings, Desktop& desktop, QWidget* parent);

protected:
    /// Lays out the dialog's own group boxes above the button row.
    void setBody(QLayout* groups);
    /// Centres the dialog on the screen once its size is final. Runs once, at
    /// creation; later showings leave the dialog where the player put it.
    void FormCreate();

    RefineSettings& settings() { return m_settings; }
    const RefineSettings& settings() const { return m_settings; }

    void keyPressEvent(QKeyEvent* event) override;

private:
    RefineSettings& m_settings;
    Desktop& m_desktop;
    QPushButton* m_defaults;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

/// A dialog of one group box of three resource-cost boxes that edit three
/// per-type permissions (the enhancement and intervention dialogs).
class CostRefineForm : public RefineFormBase {
    Q_OBJECT

public:
    struct Permissions {
        bool RefineSettings::*mil;
        bool RefineSettings::*cov;
        bool RefineSettings::*cyb;
    };

    /// `noun` completes the box captions: "Allow military " + noun.
    CostRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent,
                   const QString& title, const QString& noun, Permissions permissions, QSize size);

    void FormShow() override;
    void Button1Click() override;  // Ok
    void Button3Click() override;  // Defaults

private:
    Permissions m_permissions;
    QCheckBox* m_mil;
    QCheckBox* m_cov;
    QCheckBox* m_cyb;
};

/// A check box named `name` with plain-text caption `text`, checked.
QCheckBox* NewCheckBox(const QString& name, const QString& text, QWidget* parent);
/// A group box named `name` with caption `title`.
QGroupBox* NewGroupBox(const QString& name, const QString& title, QWidget* parent);
/// A plain-text label.
QLabel* NewLabel(const QString& text, QWidget* parent);

/// Enables the three per-type resource boxes by the general permissions.
void EnableByGeneral(const RefineSettings& settings, QCheckBox& mil, QCheckBox& cov,
                     QCheckBox& cyb);
/// Gives the three per-type resource boxes the general permissions' values.
void CheckByGeneral(const RefineSettings& settings, QCheckBox& mil, QCheckBox& cov, QCheckBox& cyb);

}  // namespace detail
}  // namespace mervick::ui
