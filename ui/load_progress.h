#pragma once
// How far a long load of a selection got: nothing while it is quick, then a
// dialog with the lines read so far and a Cancel that stops the load.

#include <cstdint>
#include <memory>

#include <QElapsedTimer>

#include <mervick/selection/selection.h>

class QProgressDialog;
class QWidget;

namespace mervick::ui {

/// The progress of one load, from construction to destruction: the dialog
/// shows once the load has run `delayMs`, window-modal over `window`, and
/// goes with this object, which hands the keyboard back to `window`.
class LoadProgressDialog final {
public:
    LoadProgressDialog(QWidget& window, int delayMs);
    ~LoadProgressDialog();
    LoadProgressDialog(const LoadProgressDialog&) = delete;
    LoadProgressDialog& operator=(const LoadProgressDialog&) = delete;

    /// The core's callback for this progress; valid while this object lives.
    LoadProgress Callback();
    /// `lines` read so far: false once the player has cancelled.
    bool Report(std::int64_t lines);

private:
    void Show();

    QWidget& m_window;
    int m_delayMs;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_dialog;
    qint64 m_shownAt = 0;
};

}  // namespace mervick::ui
