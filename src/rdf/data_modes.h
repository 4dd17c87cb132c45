#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rdf/rdf_text.h"
#include "rdf/relational_rows.h"
#include "rdf/triple_table.h"

// How statements become rows: "S-P-O" gives one row per statement,
// "Relational" one row per subject with a column per predicate. Each mode
// opens its rows over `t_spo`; the owner walks them.
namespace trivanta {

inline constexpr std::string_view kDataModeSpo = "S-P-O";
inline constexpr std::string_view kDataModeRelational = "Relational";

using TPreviewRows = std::vector<std::vector<std::string>>;

// What a strategy borrows from its file structure.
struct TDataModeContext {
    TDistinctList& ClassTypes;
    std::vector<std::string>& ColumnNames;
    TPreviewRows& PreviewRows;
    TTripleTable& Triples;
    TSqlQuery& Query;
};

class TRdfDataModeStrategy {
  public:
    explicit TRdfDataModeStrategy(TDataModeContext context) : FContext(context) {}
    virtual ~TRdfDataModeStrategy() = default;

    virtual void Prepare() = 0;
    virtual std::int64_t GetRecordCount() = 0;
    // The first `limit` rows into PreviewRows.
    void LoadPreview(int limit);
    virtual void Open() = 0;
    virtual void Close() { FContext.Query.Close(); }
    virtual bool HasRow() const { return FContext.Query.HasRow(); }
    virtual void Next() { FContext.Query.Next(); }
    virtual void ReadValues(std::vector<std::string>& values) const {
        FContext.Query.ReadValues(values);
    }

  protected:
    TDataModeContext FContext;
};

// Over rows the program keeps in memory, the mode's query (every row, the
// first columns as they are) is a plain walk of those rows: the same rows
// in the same order, without a statement step and a copy per value.
class TSPOStrategy : public TRdfDataModeStrategy {
  public:
    using TRdfDataModeStrategy::TRdfDataModeStrategy;

    void SetSyntax(std::string syntax) { FSyntax = std::move(syntax); }
    std::string ColumnList() const;
    void Prepare() override;
    std::int64_t GetRecordCount() override;
    void Open() override;
    void Close() override;
    bool HasRow() const override;
    void Next() override;
    void ReadValues(std::vector<std::string>& values) const override;
    // The query text; a limit of -1 gives all rows.
    std::string BuildSql(int limit) const;

  private:
    int ColumnCount() const { return FSyntax == "nquads" ? 4 : 3; }

    std::string FSyntax;
    const TTripleRows* FRows = nullptr;  // set while open over memory rows
    std::int64_t FRow = 0;
};

// Rows come from one scan (TRelationalRows) of `t_rows`: the statements of
// the class's subjects (listed in `t_subjects`), sorted by subject once per
// class.
class TRelationalStrategy : public TRdfDataModeStrategy {
  public:
    // A SQL Server table holds at most this many columns, the subject included.
    static constexpr std::size_t kMaxColumns = 1024;

    explicit TRelationalStrategy(TDataModeContext context)
        : TRdfDataModeStrategy(context), FTriples(&context.Triples) {}
    ~TRelationalStrategy() override;

    void SetClassType(std::string class_type) { FClassType = std::move(class_type); }
    // The table the rows come from: the owner's, or the whole of a large
    // file gathered elsewhere. Setting the same table again keeps the rows.
    void SetTriples(TTripleTable& triples);
    // Fails when the class has more columns than a table can hold.
    void Prepare() override;
    // The rows the mode yields, several per subject when its values lie in
    // several graphs.
    std::int64_t GetRecordCount() override;
    void Open() override;
    void Close() override;
    bool HasRow() const override { return FRows && FRows->HasRow(); }
    void Next() override;
    void ReadValues(std::vector<std::string>& values) const override;
    const std::vector<TRelationalColumn>& Columns() const { return FColumns; }

    // Closes and drops what Prepare made, for a table whose rows changed.
    void Release();

  private:
    void CollectSubjects();
    void CollectRows();
    void CollectColumns();
    void CheckColumnCount() const;
    void FillColumnNames();

    TTripleTable* FTriples;
    std::string FClassType;
    std::string FPreparedClass;
    std::vector<TRelationalColumn> FColumns;
    std::unique_ptr<TRelationalRows> FRows;
    bool FPrepared = false;
};

}  // namespace trivanta
