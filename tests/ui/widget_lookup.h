#pragma once
// Finding a window's controls by their object names, as the forms name them.

#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace mervick::ui::test {

/// The child control `name` of type W; a missing control ends the test program.
template <typename W>
W& Child(QWidget& parent, const char* name) {
    W* widget = parent.findChild<W*>(QString::fromLatin1(name));
    if (widget == nullptr) {
        qFatal("no control %s", name);
    }
    return *widget;
}

}  // namespace mervick::ui::test
