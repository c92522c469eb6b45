#pragma once

#include <Qt>

namespace mervick::ui {

/// The frame of every dialog: a caption and a close box. A modal dialog is
/// neither minimized nor maximized, and those buttons would leave a small
/// dialog's caption no room.
inline constexpr Qt::WindowFlags kDialogFrame = Qt::Dialog | Qt::CustomizeWindowHint |
                                                Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                Qt::WindowCloseButtonHint;

}  // namespace mervick::ui
