#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mssql/db_class_registry.h"
#include "mssql/table_info.h"
#include "values/db_helper.h"

namespace trivanta {

// Turns a table description into a table-creation statement and its index
// statements, and cleans and checks the names a user proposes. The base
// holds the generic rules; each database kind supplies its types and
// clauses.
class TTableCreator : public TDBObject {
  public:
    TTableCreator() = default;
    ~TTableCreator() override;

    std::string ClassName() const override { return "TTableCreator"; }

    std::string CleanTableName(std::string_view name) const;
    std::string CleanFieldName(std::string_view name) const;
    // Empty when the name is acceptable, else the message to show.
    std::string CheckTableName(std::string_view name) const;
    std::string CheckFieldName(std::string_view name) const;
    std::string CheckIndexName(std::string_view name) const;

    // The description (not owned) that Generate turns into statements; its
    // key columns are made not-null besides the columns marked so.
    void SetTableInfo(TTableInfo* info) { FTableInfo = info; }
    void Generate();
    const std::string& GetCreateSql() const { return FCreateSql; }
    const std::vector<std::string>& GetIndexSqls() const { return FIndexSqls; }
    // The create statement, then the index statements, one per line.
    std::string GetSql() const;

    const std::vector<std::string>& GetTypeList() const { return FTypeList; }
    const std::vector<std::string>& GetFieldTypeModes() const { return FFieldTypeModes; }
    const std::vector<std::string>& GetNonKeyTypes() const { return FNonKeyTypes; }
    const std::string& GetDefaultType() const { return FDefaultType; }
    bool CanBePrimaryKey(std::string_view type) const;

    virtual void BeforeExecute() {}
    virtual void AfterExecute() {}
    virtual std::string GetQualifiedTableName() const;
    virtual std::string GetColumnType(std::string_view type) const { return std::string(type); }
    // The clause for a column's default text.
    virtual std::string GetDefaultClause(std::string_view default_value) const = 0;
    virtual std::string GetIdentityClause() const = 0;
    virtual std::string GetTableSuffix() const { return {}; }
    virtual bool IndexNameWithoutTable() const { return true; }
    virtual std::size_t GetMaxTableNameLength() const { return 255; }
    virtual std::size_t GetMaxFieldNameLength() const { return 255; }
    virtual std::string FinalizeName(std::string_view name) const { return std::string(name); }
    virtual bool SupportsIdentity() const { return false; }
    virtual bool SupportsDefault() const { return true; }
    virtual bool SupportsNotNull() const { return true; }
    virtual bool SupportsIndexes() const { return true; }

  protected:
    // Fills the type lists, the helper and the default type; subclasses call
    // it from their constructor.
    void Initialize();
    virtual std::unique_ptr<TDBHelper> CreateDBHelper() const = 0;
    virtual void InitTypeList() = 0;
    virtual void InitNonKeyTypes() = 0;

    const TDBHelper& Helper() const { return *FDBHelper; }

    std::vector<std::string> FTypeList;
    std::vector<std::string> FNonKeyTypes;
    std::string FDefaultType;

  private:
    std::string CleanName(std::string_view name, std::size_t limit, bool dotted) const;
    std::string CheckName(std::string_view name, std::size_t limit, std::string_view what) const;
    void MarkKeyColumnsNotNull();
    std::vector<std::string> WrittenColumnNames() const;
    std::string ColumnLine(const std::string& written, const std::string& column) const;
    std::string PrimaryKeyName() const;
    std::string UniqueIndexName(std::string_view index, std::vector<std::string>& used) const;
    void GenerateIndexes(const std::vector<std::string>& key_columns);

    std::string FCreateSql;
    std::vector<std::string> FIndexSqls;
    TTableInfo* FTableInfo = nullptr;
    std::unique_ptr<TDBHelper> FDBHelper;
    std::vector<std::string> FFieldTypeModes;
};

class TMsSqlTableCreator : public TTableCreator {
  public:
    TMsSqlTableCreator();

    std::string ClassName() const override { return "TMsSqlTableCreator"; }
    // The default text is escaped, so a quote in it cannot end the literal.
    std::string GetDefaultClause(std::string_view default_value) const override;
    std::string GetIdentityClause() const override { return " IDENTITY"; }
    std::size_t GetMaxFieldNameLength() const override { return 128; }
    bool SupportsIdentity() const override { return true; }

  protected:
    std::unique_ptr<TDBHelper> CreateDBHelper() const override;
    void InitTypeList() override;
    void InitNonKeyTypes() override;
};

// Registers "UMsSqlTableCreator.TMsSqlTableCreator"; safe to call again.
void RegisterTableCreatorClasses();

}  // namespace trivanta
