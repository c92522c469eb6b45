#include "hq_box.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace mervick::ui {

namespace {

// Names are compared as the build reads them: exactly, with letter case.
constexpr Qt::MatchFlags kSameName = Qt::MatchExactly | Qt::MatchCaseSensitive;

}  // namespace

void HqBox::SetValue(const QString& text) {
    const int row = findText(text, kSameName);
    setCurrentIndex(row);
    if (row < 0) {
        setEditText(text);
    }
    ShowStart();
}

void HqBox::ShowStart() {
    if (QLineEdit* edit = lineEdit()) {
        edit->home(false);
    }
}

int HqBox::RowOf(const QString& text) const {
    const int current = currentIndex();
    if (current >= 0 && itemText(current) == text) {
        return current;
    }
    return findText(text, kSameName);
}

void HqBox::showPopup() {
    const int row = RowOf(currentText());
    if (row >= 0 && row != currentIndex()) {
        // The item's text is the box's text already: only the index moves.
        setCurrentIndex(row);
    }
    QComboBox::showPopup();
    if (row < 0) {
        view()->selectionModel()->clear();
    }
}

}  // namespace mervick::ui
