#include "ui/result_model.h"

#include <QBrush>
#include <QColor>

namespace trivanta {

TResultModel::TResultModel(std::shared_ptr<TRowSource> source, QObject* parent)
    : QAbstractTableModel(parent), FSource(std::move(source)) {
    for (const std::string& name : FSource->ColumnNames()) {
        FBinary.push_back(FSource->IsBinaryColumn(static_cast<std::size_t>(FColumns.size())));
        FColumns << QString::fromStdString(name);
    }
}

TResultModel::~TResultModel() = default;

int TResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

bool TResultModel::IsNull(int row, int column) const {
    return !FRows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

QString TResultModel::CellText(int row, int column) const {
    const TResultCell& cell =
        FRows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
    if (!cell) {
        return {};
    }
    if (FBinary.at(static_cast<std::size_t>(column))) {
        return QString::fromStdString(HexText(*cell));
    }
    return QString::fromStdString(*cell);
}

QVariant TResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const bool null = IsNull(index.row(), index.column());
    if (role == Qt::DisplayRole) {
        return null ? QStringLiteral("(null)") : CellText(index.row(), index.column());
    }
    if (role == Qt::ForegroundRole && null) {
        return QBrush(QColor(Qt::gray));
    }
    return {};
}

QVariant TResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return section < FColumns.size() ? FColumns[section] : QVariant();
    }
    return section + 1;  // the record number
}

bool TResultModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && FSource && !FSource->AtEnd();
}

void TResultModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) {
        return;
    }
    std::vector<TResultRow> rows;
    try {
        rows = FSource->FetchRows(kPageRows);
    } catch (const std::exception& error) {
        FSource.reset();
        emit FetchFailed(QString::fromStdString(error.what()));
        return;
    }
    if (rows.empty()) {
        return;
    }
    const int first = static_cast<int>(FRows.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    FRows.insert(FRows.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    endInsertRows();
}

void TResultModel::FetchAll() {
    while (canFetchMore()) {
        fetchMore();
    }
}

void TResultModel::ReleaseSource() {
    FSource.reset();
}

}  // namespace trivanta
