#pragma once
// The rows of the window's two deck lists and of its HQ box, read from the
// core's data as the view asks for them: a list of a million lines holds no
// widget item, no string per line, only a row count.

#include <cstddef>
#include <functional>
#include <string>

#include <QAbstractListModel>

namespace mervick::ui {

/// A read-only list of deck lines, each one's text made on request by a
/// function over the data the window keeps (the loaded card list, the built
/// deck). The data must not change while the model shows it: Show the new
/// data, or Clear, after every change.
class DeckLinesModel final : public QAbstractListModel {
    Q_OBJECT

public:
    /// The bytes of row `row`, as the core writes a deck line.
    using LineText = std::function<std::string(std::size_t row)>;

    using QAbstractListModel::QAbstractListModel;

    /// Shows `rows` rows whose texts `text` gives.
    void Show(std::size_t rows, LineText text);
    void Clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int m_rows = 0;
    LineText m_text;
};

}  // namespace mervick::ui
