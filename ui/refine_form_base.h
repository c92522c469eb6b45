#pragma once
// What the six refinement dialogs share: the settings and desktop they work
// with, the Defaults / Ok / Cancel row, and a frame in which neither Enter nor
// Esc acts as a default or cancel button.

#include <cstdint>
#include <span>
#include <vector>

#include <QSize>

#include <mervick/refine/refine_vars.h>

#include "refine_dialog.h"

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLayout;
class QShowEvent;
class QPushButton;

namespace mervick::ui {

class Desktop;
class SpinEdit;

namespace detail {

class RefineFormBase : public RefineDialog {
    Q_OBJECT

public:
    RefineFormBase(RefineSettings& settings, Desktop& desktop, QWidget* parent);

protected:
    /// Lays out the dialog's own group boxes above the button row. The
    /// buttons are made here, after the fields, so Tab reaches them last.
    void setBody(QLayout* groups);
    /// Centres the dialog on the screen once its size is final. Runs once, at
    /// creation; later showings leave the dialog where the player put it.
    void FormCreate();

    RefineSettings& settings() { return m_settings; }
    const RefineSettings& settings() const { return m_settings; }

    void keyPressEvent(QKeyEvent* event) override;
    /// Each showing starts on the first field.
    void showEvent(QShowEvent* event) override;

private:
    RefineSettings& m_settings;
    Desktop& m_desktop;
    QPushButton* m_defaults = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

/// A check box of a dialog and the permission it edits.
struct CheckRow final {
    const char* control;  ///< object name
    const char* caption;
    bool RefineSettings::*field;
    /// The general permission that enables the box and is its default; null
    /// for a box that is always enabled and checked by Defaults.
    bool RefineSettings::*governor;
};

/// A row of a minimum and a maximum control and the range they edit; the
/// range and its bounds are core's (RangeOf).
struct RangeRow final {
    const char* label;
    const char* minimum;  ///< object names
    const char* maximum;
    std::int32_t RefineSettings::*minField;
    std::int32_t RefineSettings::*maxField;
};

/// The controls of a dialog bound to their fields: the one place that fills
/// them from the settings, writes them back and puts them to their defaults.
class RefineBinding final {
public:
    void addCheck(QCheckBox& box, const CheckRow& row);
    /// Also couples the pair, so minimum <= maximum holds after every change.
    void addRange(SpinEdit& minimum, SpinEdit& maximum, const RangeRow& row, QObject& context);

    /// FormShow: the stored values, and each box enabled by its governor.
    void show(const RefineSettings& settings) const;
    /// Ok: every bound field from its control.
    void store(RefineSettings& settings) const;
    /// Defaults, on the controls only: boxes take their governor (or true),
    /// ranges their full extent.
    void reset(const RefineSettings& settings) const;

private:
    struct BoundCheck final {
        QCheckBox* box;
        bool RefineSettings::*field;
        bool RefineSettings::*governor;
    };
    struct BoundRange final {
        SpinEdit* minimum;
        SpinEdit* maximum;
        const RefineRange* range;
    };
    std::vector<BoundCheck> m_checks;
    std::vector<BoundRange> m_ranges;
};

/// What a per-type dialog is: its title, a "Statistics" group of range rows
/// (none: no group), a group of check boxes (none: no group) and its size.
struct RefineTable final {
    const char* title;
    std::span<const RangeRow> ranges;
    const char* checksCaption;
    std::span<const CheckRow> checks;
    QSize size;
    bool fixedSize = false;
};

/// A dialog made from a RefineTable; FormShow, Ok and Defaults go through its
/// binding.
class TableRefineForm : public RefineFormBase {
    Q_OBJECT

public:
    TableRefineForm(const RefineTable& table, RefineSettings& settings, Desktop& desktop,
                    QWidget* parent);

    void FormShow() override;
    void Button1Click() override;  // Ok
    void Button3Click() override;  // Defaults

private:
    RefineBinding m_binding;
};

/// A check box named `name` with plain-text caption `text`, checked.
QCheckBox* NewCheckBox(const QString& name, const QString& text, QWidget* parent);
/// A group box named `name` with caption `title`.
QGroupBox* NewGroupBox(const QString& name, const QString& title, QWidget* parent);
/// A plain-text label; `buddy` is the control it labels, if any.
QLabel* NewLabel(const QString& text, QWidget* parent, QWidget* buddy = nullptr);

/// The group box `name` captioned `caption` holding one check box per row,
/// each bound in `binding`.
QGroupBox* NewCheckGroup(const QString& name, const QString& caption,
                         std::span<const CheckRow> rows, RefineBinding& binding, QWidget* parent);

}  // namespace detail
}  // namespace mervick::ui
