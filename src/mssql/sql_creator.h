#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "values/db_helper.h"
#include "values/sql_template.h"
#include "values/table_struct.h"
#include "values/value_renderer.h"

namespace trivanta {

// Builds the statements of one destination table: parameter names and
// expressions in the written columns' order, and the statement templates
// whose column slots the writers fill with bound parameters or literals.
// The values themselves are the renderer's.
class TSqlCreator {
  public:
    TSqlCreator();
    ~TSqlCreator();
    TSqlCreator(const TSqlCreator&) = delete;
    TSqlCreator& operator=(const TSqlCreator&) = delete;

    // Remembers the table (not owned); the renderer holds the helper of its kind.
    void SetTable(TDBTableStruct* table);
    TDBTableStruct& Table() const { return *FTable; }
    TDBHelper& DBHelper() const { return FValues.DBHelper(); }
    TValueRenderer& Values() { return FValues; }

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
    // Column `column`'s expression as a template of its own.
    const TSqlTemplate& GetExprTemplate(int column) const { return FExprs.at(column); }
    TFieldType GetFieldType(int column) const;
    std::string GetFieldDBType(int column) const;
    bool HasLobFields() const { return FValues.HasLobFields(); }
    bool HasFieldOfDBType(std::string_view db_type) const;
    bool HasBinaryLob() const { return FValues.HasBinaryLob(); }
    std::string GetQualifiedTableName() const;
    std::string QuoteFieldName(std::string_view name) const { return DBHelper().QuoteName(name); }

  private:
    void BuildParamExprs();
    // The position of the update key among the written columns, or raises.
    std::size_t UpdateKeyIndex() const;
    TSqlTemplate ValuesList(const std::vector<TSqlTemplate>& exprs, bool with_head) const;

    std::vector<std::string> FParamNames;
    std::vector<std::string> FParamExprs;
    std::vector<TSqlTemplate> FExprs;
    TDBTableStruct* FTable = nullptr;
    TValueRenderer FValues;
};

// The parameter names of columns: letters, digits and "_" only, "p_" in
// front, at most 28 characters before the "_0", made unique ignoring case.
std::vector<std::string> BuildParamNames(const std::vector<std::string>& field_names);

}  // namespace trivanta
