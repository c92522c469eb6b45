#include "deck_lines_model.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "display_text.h"

namespace mervick::ui {

void DeckLinesModel::Show(std::size_t rows, LineText text) {
    beginResetModel();
    // A view counts rows in an int; the deck list's size cap keeps a real
    // load far below that.
    m_rows = static_cast<int>(std::min<std::size_t>(rows, INT_MAX));
    m_text = std::move(text);
    endResetModel();
}

void DeckLinesModel::Clear() {
    Show(0, {});
}

int DeckLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant DeckLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows || !m_text) {
        return {};
    }
    // The edit role too: the HQ box's completer and its line edit read it.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        return ToDisplay(m_text(static_cast<std::size_t>(index.row())));
    }
    return {};
}

}  // namespace mervick::ui
