#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "values/column_plan.h"
#include "values/db_helper.h"
#include "values/number_format.h"
#include "values/sql_template.h"
#include "values/table_struct.h"

namespace trivanta {

// Builds the statements of one destination table: parameter names and
// expressions, the column classes, the statement templates, and the literal
// of a value when a statement is written out as text.
class TSqlCreator {
  public:
    TSqlCreator();
    virtual ~TSqlCreator();
    TSqlCreator(const TSqlCreator&) = delete;
    TSqlCreator& operator=(const TSqlCreator&) = delete;

    // Remembers the table (not owned) and creates the helper of its kind.
    void SetTable(TDBTableStruct* table);
    TDBTableStruct& Table() const { return *FTable; }
    TDBHelper& DBHelper() const { return *FDBHelper; }
    // Script output: finds the date and number columns in the sample.
    void SetSourceSample(const TSourceSample& rows);
    void SetNumberFieldsByType(const std::map<std::string, TFieldType, TNoCaseLess>& types);

    // Resets the per-run state and builds names, classes and expressions.
    void Prepare();

    std::string GetTruncateSql() const;
    std::string GetDeleteSql() const;
    // Each statement is built as a template whose column slots stand where
    // the columns are; its text shows the slots as ":name" markers.
    TSqlTemplate GetInsertTemplate() const;
    TSqlTemplate GetArrayInsertTemplate();
    TSqlTemplate GetUpdateTemplate() const;
    TSqlTemplate GetUpsertTemplate() const;
    // Prepares, then the template of the load type.
    TSqlTemplate GetSqlTemplate();

    std::string GetInsertSql() const { return GetInsertTemplate().Text(); }
    std::string GetArrayInsertSql() { return GetArrayInsertTemplate().Text(); }
    // Raise "Please check Update Key: " + key when the key is empty or not
    // among the written columns: a statement without its key would touch
    // every row of the table.
    std::string GetUpdateSql() const { return GetUpdateTemplate().Text(); }
    std::string GetUpsertSql() const { return GetUpsertTemplate().Text(); }
    std::string GetSql() { return GetSqlTemplate().Text(); }
    // The head of an insert ("insert into ... values") and its row of
    // expressions (" (...) "): together they are the insert.
    std::string GetInsertHead() const;
    TSqlTemplate GetValuesRowTemplate() const;

    int GetColumnCount() const { return static_cast<int>(FParamNames.size()); }
    const std::string& GetParamName(int column) const { return FParamNames.at(column); }
    const std::string& GetParamExpr(int column) const { return FParamExprs.at(column); }
    TFieldType GetFieldType(int column) const;
    std::string GetFieldDBType(int column) const;
    bool IsDateField(std::string_view name) const;
    bool IsNumberField(std::string_view name) const;
    bool IsLobField(std::string_view name) const;
    bool HasLobFields() const { return !FLobFields.empty(); }
    bool HasFieldOfDBType(std::string_view db_type) const;
    bool HasBinaryLob() const { return FHasBinaryLob; }
    std::string GetQualifiedTableName() const;
    std::string QuoteFieldName(std::string_view name) const { return FDBHelper->QuoteName(name); }

    bool IsNullIfValue(std::string_view field_name, std::string_view value) const;
    bool IsEmptyDate(std::string_view value) const;
    std::string ConvertDate(std::string_view field_name, std::string_view value) const;
    TDateTimeValue ParseDate(int column, std::string_view value);
    std::string ParseNumber(int column, std::string_view value, std::string_view target);
    void ClearDateFormats();

    // The run's column plan, settled by Prepare.
    const TColumnPlan& Plan() const { return FPlan; }
    // The value column `column` stores for a source text, whichever writer
    // stores it. Conversion failures raise; the caller fails the record.
    TStoredValue ConvertValue(int column, std::string_view value);
    // The literal of a stored value in a statement written out as text.
    TParamLiteral LiteralOf(int column, const TStoredValue& value) const;
    TParamLiteral GetParamLiteral(int column, std::string_view value) {
        return LiteralOf(column, ConvertValue(column, value));
    }
    // The same literal into `into`, whose buffer is reused where it can be.
    void SetParamLiteral(int column, std::string_view value, TParamLiteral& into);
    // `sql` with column `column`'s markers replaced by the literal of value.
    // Markers inside literals written earlier are left alone.
    virtual std::string SetParamValueInSql(std::string_view sql, int column,
                                           std::string_view value);

  private:
    void BuildParamNames();
    void ClassifyFields();
    void BuildParamExprs();
    // The position of the update key among the written columns, or raises.
    std::size_t UpdateKeyIndex() const;
    TSqlTemplate ValuesList(const std::vector<TSqlTemplate>& exprs, bool with_head) const;
    // Splits a parameter expression around its marker.
    void SplitExpr(int column, std::string& prefix, std::string& suffix) const;
    TValueKind KindOf(int column) const;
    // Settles how each column's values are converted, once per run.
    void SettlePlan();

    bool FHasBinaryLob = false;
    std::vector<std::string> FParamNames;
    std::vector<std::string> FDateFields;
    std::vector<std::string> FNumberFields;
    std::vector<std::string> FLobFields;
    std::vector<std::string> FParamExprs;
    std::vector<TSqlTemplate> FExprs;
    std::vector<std::string> FNumberFieldsByType;
    TDBTableStruct* FTable = nullptr;
    std::unique_ptr<TDBHelper> FDBHelper;
    TColumnPlan FPlan;
};

// The literals of one record's values, set column by column and rendered
// into statement templates once the record is complete; a column without a
// value keeps its expression.
class TRecordLiterals {
  public:
    void Reset(std::size_t column_count);
    void BeginRecord();
    // Conversion failures raise; the caller fails the record.
    void Set(TSqlCreator& creator, int column, std::string_view value);
    void Render(const TSqlTemplate& statement, std::string& out) const {
        statement.Render(FSlots, out);
    }

  private:
    std::vector<TParamLiteral> FLiterals;
    std::vector<const TParamLiteral*> FSlots;
};

// The parameter names of columns: letters, digits and "_" only, "p_" in
// front, at most 28 characters before the "_0", made unique ignoring case.
std::vector<std::string> BuildParamNames(const std::vector<std::string>& field_names);

}  // namespace trivanta
