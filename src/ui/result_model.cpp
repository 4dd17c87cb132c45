/*
 * Turns row sources into grid data in two ways. TResultModel holds the rows read so far and asks
 * its source for one more page of kPageRows rows whenever the view calls fetchMore. A failed read
 * or ReleaseSource drops the source; canFetchMore is then false, and the rows already held stay
 * shown. TItemResultModel keeps four text columns per item of a folder run, and TGridBatchOutputer
 * writes into it: BeginItem picks the row, and the later setters fill that row's result, row count
 * and destination.
 */
#include "ui/result_model.h"

#include <QBrush>
#include <QColor>

#include "platform/strings.h"

namespace trivanta {

TResultModel::TResultModel(std::shared_ptr<TRowSource> source, QObject* parent)
    : QAbstractTableModel(parent), FSource(std::move(source)) {
    for (const std::string& name : FSource->ColumnNames()) {
        // The source must not be null. FColumns.size() is read before the name is appended, so it
        // is the index of the column being added and FBinary lines up with FColumns.
        FBinary.push_back(FSource->IsBinaryColumn(static_cast<std::size_t>(FColumns.size())));
        FColumns << QString::fromStdString(name);
    }
}

TResultModel::~TResultModel() = default;

// Counts only the rows fetched so far; fetchMore grows it.
int TResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

bool TResultModel::IsNull(int row, int column) const {
    // at() throws std::out_of_range for a row not yet fetched or a column out of range.
    return !FRows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

QString TResultModel::CellText(int row, int column) const {
    const TResultCell& cell =
        FRows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
    if (!cell) {
        return {};
    }
    if (FBinary.at(static_cast<std::size_t>(column))) {
        // Bytes 0x0A 0xFF show as "0AFF".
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
        // NULL shows as gray "(null)", so it differs from an empty string, which shows as nothing.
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
    // False once the source has been dropped, by a failed read or by ReleaseSource, which also
    // ends FetchAll's loop.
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
        // Dropping the source makes canFetchMore false, so neither the view nor FetchAll repeats
        // the failing read.
        FSource.reset();
        emit FetchFailed(QString::fromStdString(error.what()));
        return;
    }
    // Nothing to insert; beginInsertRows needs last >= first.
    if (rows.empty()) {
        return;
    }
    // With 256 rows held and 100 arriving, rows 256 to 355 are announced and appended.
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

TItemResultModel::TItemResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void TItemResultModel::SetItems(const std::vector<std::string>& item_names) {
    beginResetModel();
    FRows.clear();
    for (const std::string& name : item_names) {
        // Columns follow TColumn: the name goes in the source column, and result, rows and
        // destination start empty.
        FRows.push_back({name, {}, {}, {}});
    }
    endResetModel();
}

int TItemResultModel::FindItemRow(int item_index, const std::string& item_name) const {
    // A valid position wins over the name, even when that row holds another name.
    if (item_index >= 0 && item_index < static_cast<int>(FRows.size())) {
        return item_index;
    }
    // Every row is compared exactly before any case-insensitive match is tried, so with rows
    // "orders" and "Orders" the name "Orders" finds the second.
    for (bool exact : {true, false}) {
        for (std::size_t row = 0; row < FRows.size(); ++row) {
            const std::string& source = FRows[row][kSourceColumn];
            if (exact ? source == item_name : SameTextIgnoringCase(source, item_name)) {
                return static_cast<int>(row);
            }
        }
    }
    return -1;
}

void TItemResultModel::SetCell(int row, TColumn column, const std::string& text) {
    // Writing to the row just past the end appends an empty row first; a row further out makes
    // at() throw.
    if (row == static_cast<int>(FRows.size())) {
        beginInsertRows({}, row, row);
        FRows.push_back({{}, {}, {}, {}});
        endInsertRows();
    }
    FRows.at(static_cast<std::size_t>(row)).at(column) = text;
    emit dataChanged(index(row, column), index(row, column));
}

void TItemResultModel::ResetResults() {
    for (std::vector<std::string>& row : FRows) {
        row[kResultColumn].clear();
        row[kRowsColumn].clear();
    }
    if (!FRows.empty()) {
        // One signal covers the result and rows columns of all rows; it is skipped with no rows,
        // since rowCount() - 1 would be -1.
        emit dataChanged(index(0, kResultColumn), index(rowCount() - 1, kRowsColumn));
    }
}

std::string TItemResultModel::CellText(int row, TColumn column) const {
    return FRows.at(static_cast<std::size_t>(row)).at(column);
}

int TItemResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TItemResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TItemResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const std::string& text = FRows.at(static_cast<std::size_t>(index.row())).at(index.column());
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(text);
    }
    // Failed is red, Partly purple, Success green, and any other non-empty result olive.
    if (role == Qt::ForegroundRole && index.column() == kResultColumn && !text.empty()) {
        if (text == "Failed") {
            return QBrush(QColor(Qt::red));
        }
        if (text == "Partly") {
            return QBrush(QColor(128, 0, 128));
        }
        return QBrush(text == "Success" ? QColor(0, 128, 0) : QColor(128, 128, 0));
    }
    if (role == Qt::TextAlignmentRole && index.column() == kRowsColumn) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TItemResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    static const char* const kTitles[] = {"Source", "Result", "Rows", "Destination"};
    // Titles follow TColumn order; any other section gets none.
    return section >= 0 && section < kColumnCount ? QString(kTitles[section]) : QVariant();
}

void TGridBatchOutputer::BeginItem(int item_index, const std::string& item_name) {
    FRow = FModel.FindItemRow(item_index, item_name);
    if (FRow < 0) {
        // rowCount is the row just past the end, which SetCell treats as an append.
        FRow = FModel.rowCount();
        FModel.SetCell(FRow, TItemResultModel::kSourceColumn, item_name);
    }
}

void TGridBatchOutputer::Set(TItemResultModel::TColumn column, const std::string& text) {
    // Calls before BeginItem has found a row (FRow still -1) are ignored.
    if (FRow >= 0) {
        FModel.SetCell(FRow, column, text);
    }
}

void TGridBatchOutputer::SetItemResult(const std::string& result) {
    Set(TItemResultModel::kResultColumn, result);
}

void TGridBatchOutputer::SetItemRows(std::int64_t count) {
    Set(TItemResultModel::kRowsColumn, std::to_string(count));
}

void TGridBatchOutputer::SetItemDest(const std::string& dest_name) {
    Set(TItemResultModel::kDestColumn, dest_name);
}

}  // namespace trivanta
