#pragma once
// The hourglass for the length of a scope: a command that may take a while
// cannot leave it on, whichever way the command ends.

#include "desktop.h"

namespace mervick::ui {

/// Sets the desktop's busy cursor on construction and back on destruction.
///
///   { BusyCursor busy(m_desktop); ...work that may throw... }
///   m_desktop.showMessage(...);  // the message shows under the normal cursor
class BusyCursor final {
public:
    explicit BusyCursor(Desktop& desktop) : m_desktop(desktop) { m_desktop.setBusyCursor(true); }
    ~BusyCursor() { m_desktop.setBusyCursor(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Desktop& m_desktop;
};

}  // namespace mervick::ui
