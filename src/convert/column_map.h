#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The column map of a table destination: which source columns are written
// and into which table fields, with their Date/Number Format and NULLIF.
// The destination page shows these rows; the pairing, the copies to and
// from the options and the checks live here, free of windows.
namespace trivanta {

class TDestOptions;
class TSourceOptions;

struct TColumnMapRow {
    bool Include = true;
    std::string FileColumn;
    std::string TableField;
    std::string Format;
    std::string NullIf = "NULL";
    bool Flag = false;

    bool operator==(const TColumnMapRow&) const = default;
};

// The format proposed for a table field fed by the source column at a row.
using TFormatProposal = std::function<std::string(const std::string& field, std::size_t row)>;

// A failed check: its message and the row to focus (-1 for the grid).
struct TColumnMapProblem {
    std::string Message;
    int Row = -1;
};

class TColumnMap {
  public:
    // One included row per source column, nothing paired yet.
    void SetSourceColumns(const std::vector<std::string>& columns);
    // Pairs every row with a table field: by name, then by the name with
    // its separators replaced by "_", then by position when the counts agree.
    void PairColumns(const std::vector<std::string>& table_fields,
                     const TFormatProposal& propose = {});
    // The rows as stored in the options: the selected source columns and,
    // in order, the destination field of each included row.
    void LoadFromOptions(const TSourceOptions& source, const TDestOptions& dest);
    void SaveToOptions(TSourceOptions& source, TDestOptions& dest) const;
    // The first failed check, in the order the page reports them.
    std::optional<TColumnMapProblem> Validate(const std::string& update_key) const;

    void IncludeAll(bool include);
    std::vector<TColumnMapRow>& Rows() { return FRows; }
    const std::vector<TColumnMapRow>& Rows() const { return FRows; }

  private:
    std::vector<TColumnMapRow> FRows;
};

// The table field that a source column name pairs with by name, empty when
// none does.
std::string FindTableField(const std::string& column, const std::vector<std::string>& table_fields);

}  // namespace trivanta
