#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The rows of an in-memory `t_spo`, kept by the program and shown to SQLite
// as a read-only virtual table. Appending a statement is a copy of its
// texts into one growing buffer: no SQL statement runs per row, and the
// data modes still query the table with plain SQL.
namespace trivanta {

class TSqliteDatabase;

// The columns of `t_spo`, in the order rows hold them.
inline constexpr std::string_view kTripleColumns =
    "(subject text, predicate text, object text, graph_name text, object_datatype text, "
    "predicate_iri text)";

class TTripleRows {
  public:
    static constexpr int kColumnCount = 6;
    using TValues = std::array<std::string_view, kColumnCount>;

    void Add(const TValues& values);
    void Clear();
    std::int64_t Size() const { return static_cast<std::int64_t>(FRows.size()); }
    // Column `column` of row `row` (from 0); valid until the next Add or Clear.
    std::string_view Value(std::int64_t row, int column) const;

    // Makes the rows visible as table `name` of the database; the rows must
    // outlive the database.
    void Register(TSqliteDatabase& database, std::string_view name);

  private:
    // Each row: its column lengths, then the texts one after another.
    std::string FText;
    std::vector<std::size_t> FRows;
};

}  // namespace trivanta
