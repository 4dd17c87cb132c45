/*
 * Supplies result rows to the grid, either from memory or straight from an open query.
 * TBufferedRowSource hands out its stored rows in order and moves each out once. TQueryRowSource
 * reads the query's current fields row by row, advancing with Next and closing the query when it
 * reaches the end. Drain turns a query source into a buffered one holding at most a given number
 * of rows.
 */
#include "ui/row_source.h"

#include <algorithm>

#include "mssql/db_query.h"

namespace trivanta {

std::string HexText(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    // Reading each byte as unsigned keeps byte >> 4 within 0..15; bytes 0x0A, 0xFF give "0AFF".
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

TBufferedRowSource::TBufferedRowSource(std::vector<std::string> columns,
                                       std::vector<TResultRow> rows, std::vector<bool> binary)
    : FColumns(std::move(columns)), FRows(std::move(rows)), FBinary(std::move(binary)) {}

bool TBufferedRowSource::IsBinaryColumn(std::size_t column) const {
    return column < FBinary.size() && FBinary[column];
}

std::vector<TResultRow> TBufferedRowSource::FetchRows(std::size_t count) {
    // Clamped to the stored rows: 600 rows read in pages of 256 give 256, 256, 88, then empty.
    const std::size_t end = std::min(FRows.size(), FNext + count);
    // Rows are moved out, so each is handed out only once.
    std::vector<TResultRow> rows(std::make_move_iterator(FRows.begin() + FNext),
                                 std::make_move_iterator(FRows.begin() + end));
    FNext = end;
    return rows;
}

TQueryRowSource::TQueryRowSource(std::unique_ptr<TDBQuery> query) : FQuery(std::move(query)) {
    for (const TDBField& field : FQuery->Fields()) {
        FColumns.push_back(field.Name);
        FBinary.push_back(IsBinaryFieldType(field.DataType));
    }
}

TQueryRowSource::~TQueryRowSource() = default;

bool TQueryRowSource::IsBinaryColumn(std::size_t column) const {
    return column < FBinary.size() && FBinary[column];
}

bool TQueryRowSource::AtEnd() const {
    return !FQuery || !FQuery->Active() || FQuery->Eof();
}

std::vector<TResultRow> TQueryRowSource::FetchRows(std::size_t count) {
    std::vector<TResultRow> rows;
    while (rows.size() < count && !AtEnd()) {
        TResultRow row;
        row.reserve(FColumns.size());
        for (const TDBField& field : FQuery->Fields()) {
            // A NULL field becomes nullopt; any other value is taken as its string form.
            row.push_back(field.IsNull() ? TResultCell() : TResultCell(field.AsString()));
        }
        rows.push_back(std::move(row));
        FQuery->Next();
    }
    if (AtEnd() && FQuery) {
        FQuery->Close();  // frees the connection for the next statement
    }
    return rows;
}

std::unique_ptr<TBufferedRowSource> TQueryRowSource::Drain(std::size_t limit, bool* cut) {
    std::vector<TResultRow> rows = FetchRows(limit);
    *cut = !AtEnd();
    // Closed whether or not rows remained, so anything past limit is never read.
    FQuery->Close();
    return std::make_unique<TBufferedRowSource>(FColumns, std::move(rows), FBinary);
}

}  // namespace trivanta
