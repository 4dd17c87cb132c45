#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "values/field_types.h"
#include "values/sql_template.h"

namespace trivanta {

// The SQL dialect of a database kind: name quoting, string literals,
// parameter expressions, the upsert template and a few constants the
// writers use. The base gives the plain forms; each kind overrides.
class TDBHelper {
  public:
    virtual ~TDBHelper() = default;

    virtual std::string ClassName() const { return "TDBHelper"; }
    virtual std::string QuoteName(std::string_view name) const { return std::string(name); }
    // Every "'" doubled.
    std::string EscapeString(std::string_view text) const;
    // A quoted text literal of the dialect.
    std::string StringLiteral(std::string_view text) const;
    // The same literal appended to `out`: a writer reuses its buffer.
    virtual void AppendStringLiteral(std::string_view text, std::string& out) const;
    virtual bool UseTransaction() const { return true; }
    // Rows after which the one-by-one executor commits.
    virtual int GetCommitCount() const { return 1000; }
    // `key_expr` is the update key's parameter expression.
    virtual TSqlTemplate GetUpsertSql(const std::string& qualified_table,
                                      const std::vector<TSqlTemplate>& exprs,
                                      const std::vector<std::string>& fields,
                                      const std::string& key,
                                      const TSqlTemplate& key_expr) const = 0;
    virtual std::string GetParamExpr(std::string_view param, std::string_view db_type) const;
    virtual std::string GetLobParamExpr(std::string_view param, std::string_view db_type) const;
    virtual std::string GetDateLiteralKeyword() const { return {}; }
    virtual bool NeedStringToDateFunction() const = 0;
    virtual std::string GetStringToDateFunction(TFieldType field_type) const;
    // The statement a logon check runs.
    virtual std::string GetTestSql() const { return {}; }
    virtual std::string GetTopSql(std::string_view sql, int count) const;
    virtual std::string QuoteSchemaName(std::string_view name) const { return QuoteName(name); }
    virtual std::string QuoteIndexName(std::string_view name) const { return QuoteName(name); }
    virtual std::string GetBlobTypeNames() const { return "BLOB"; }
    virtual std::string GetClobTypeNames() const { return "CLOB"; }

    // The trimmed table, after the trimmed schema and "." when there is one.
    std::string GetQualifiedName(std::string_view schema, std::string_view table) const;
    std::string JoinQuotedNames(const std::vector<std::string>& names) const;
};

class TMsSqlDBHelper : public TDBHelper {
  public:
    std::string ClassName() const override { return "TMsSqlDBHelper"; }
    // Names come from RDF (class names, JSON-LD keys, file names), so every
    // name is bracketed with "]" doubled; only a name that is wholly one
    // bracketed identifier stays as it is.
    std::string QuoteName(std::string_view name) const override;
    // N'...': characters outside the server's code page survive.
    void AppendStringLiteral(std::string_view text, std::string& out) const override;
    int GetCommitCount() const override { return 100; }
    TSqlTemplate GetUpsertSql(const std::string& qualified_table,
                              const std::vector<TSqlTemplate>& exprs,
                              const std::vector<std::string>& fields, const std::string& key,
                              const TSqlTemplate& key_expr) const override;
    // "convert(" + type + ",:" + param + ")", except for text types of a
    // given length: a conversion would cut longer values without a word,
    // while a plain value makes the server refuse the row.
    std::string GetParamExpr(std::string_view param, std::string_view db_type) const override;
    std::string GetLobParamExpr(std::string_view param, std::string_view db_type) const override {
        return GetParamExpr(param, db_type);
    }
    bool NeedStringToDateFunction() const override { return false; }
    std::string GetTestSql() const override { return "select getdate()"; }
    std::string GetTopSql(std::string_view sql, int count) const override;
    std::string GetBlobTypeNames() const override { return "IMAGE, VARBINARY(MAX)"; }
    std::string GetClobTypeNames() const override { return "[N]TEXT, [N]VARCHAR(MAX)"; }
};

// Whether a name is one bracketed identifier: "[", the name with every "]"
// doubled, "]".
bool IsBracketedName(std::string_view name);

// The helper of a DB kind ("MsSql"); any other kind raises "Can not find
// class type: ...".
std::unique_ptr<TDBHelper> CreateDBHelper(std::string_view db_kind);

}  // namespace trivanta
