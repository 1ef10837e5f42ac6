#pragma once

#include <QAbstractListModel>
#include <QString>
#include <functional>
#include <iterator>
#include <vector>

namespace vorlind {

// A list of rows shown as text; holds the rows in a plain vector so that a list of 100,000 names
// costs one string each and nothing more.
template <class Row>
class RowsModel : public QAbstractListModel {
public:
    using Show = std::function<QString(const Row&)>;
    explicit RowsModel(Show show, QObject* parent = nullptr)
        : QAbstractListModel(parent), show_(std::move(show)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return show_(rows_[static_cast<std::size_t>(index.row())]);
    }

    const std::vector<Row>& rows() const { return rows_; }
    void append(std::vector<Row>& rows) {
        if (rows.empty()) return;
        const int at = static_cast<int>(rows_.size());
        beginInsertRows({}, at, at + static_cast<int>(rows.size()) - 1);
        std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
        endInsertRows();
        rows.clear();
    }
    void reset(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

private:
    Show show_;
    std::vector<Row> rows_;
};

}  // namespace vorlind
