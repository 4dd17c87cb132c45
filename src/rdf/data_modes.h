#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rdf/rdf_text.h"
#include "rdf/triple_table.h"

// How statements become rows: "S-P-O" gives one row per statement,
// "Relational" one row per subject with a column per predicate. Each mode
// writes its SQL over `t_spo` and opens it on the owner's query.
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

// A text as an SQL string literal: single quotes doubled.
std::string SqlQuote(std::string_view text);
// The SQL alias of a predicate column (its local name, "-" and "." as "_",
// and the words group, index and from prefixed by "as_").
std::string ColumnAlias(std::string_view predicate);

class TRdfDataModeStrategy {
  public:
    explicit TRdfDataModeStrategy(TDataModeContext context) : FContext(context) {}
    virtual ~TRdfDataModeStrategy() = default;

    virtual void Prepare() = 0;
    virtual std::int64_t GetRecordCount() = 0;
    virtual void LoadPreview(int limit);
    virtual void Open() { FContext.Query.Open(BuildSql(-1)); }
    virtual void Close() { FContext.Query.Close(); }
    // The query text; a limit of -1 gives all rows.
    virtual std::string BuildSql(int limit) = 0;

  protected:
    TDataModeContext FContext;
};

class TSPOStrategy : public TRdfDataModeStrategy {
  public:
    using TRdfDataModeStrategy::TRdfDataModeStrategy;

    void SetSyntax(std::string syntax) { FSyntax = std::move(syntax); }
    std::string ColumnList() const;
    void Prepare() override;
    std::int64_t GetRecordCount() override;
    std::string BuildSql(int limit) override;

  private:
    std::string FSyntax;
};

// The grouped table `t_group` is built once per open and indexed; the join
// names t_p1, t_p2 ... are views over it, so memory does not grow with the
// number of predicates.
class TRelationalStrategy : public TRdfDataModeStrategy {
  public:
    using TRdfDataModeStrategy::TRdfDataModeStrategy;
    ~TRelationalStrategy() override;

    void SetClassType(std::string class_type) { FClassType = std::move(class_type); }
    void Prepare() override;
    // The rows the query yields, row multiplication included.
    std::int64_t GetRecordCount() override;
    void LoadPreview(int limit) override;
    void Open() override;
    void Close() override;
    std::string BuildSql(int limit) override;
    // (predicate, datatype) of each column after "subject".
    const std::vector<std::pair<std::string, std::string>>& Columns() const { return FColumns; }

  private:
    std::string SubjectQuery() const;
    void BuildGroupTable();
    void DropGroupTable();

    std::string FClassType;
    std::vector<std::pair<std::string, std::string>> FColumns;
    int FViewCount = 0;
};

}  // namespace trivanta
