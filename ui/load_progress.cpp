#include "load_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QString>
#include <QWidget>

#include <mervick/text/messages.h>

#include "display_text.h"

namespace mervick::ui {

LoadProgressDialog::LoadProgressDialog(QWidget& window, int delayMs)
    : m_window(window), m_delayMs(delayMs) {
    m_clock.start();
}

LoadProgressDialog::~LoadProgressDialog() = default;

LoadProgress LoadProgressDialog::Callback() {
    return [this](std::int64_t lines) { return Report(lines); };
}

bool LoadProgressDialog::Report(std::int64_t lines) {
    const qint64 now = m_clock.elapsed();
    if (m_dialog && now - m_shownAt < 50) {
        return true;  // a few updates a second are enough to see and to cancel
    }
    m_shownAt = now;
    if (!m_dialog && now >= m_delayMs) {
        Show();
    }
    if (m_dialog) {
        m_dialog->setLabelText(QStringLiteral("Loading the selection: %L1 lines read").arg(lines));
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    }
    return true;
}

void LoadProgressDialog::Show() {
    m_dialog = std::make_unique<QProgressDialog>(&m_window);
    m_dialog->setObjectName(QStringLiteral("LoadProgress"));
    // Without a window manager nobody else hands the keyboard back once the
    // dialog is gone.
    QWidget* window = &m_window;
    QObject::connect(m_dialog.get(), &QObject::destroyed, window, [window] {
        if (window->isVisible()) {
            window->activateWindow();
        }
    });
    m_dialog->setWindowTitle(ToDisplay(kProgramTitle));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setRange(0, 0);  // the line count says how far it got
    m_dialog->setMinimumDuration(0);
    m_dialog->show();
}

}  // namespace mervick::ui
