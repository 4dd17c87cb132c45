/*
 * Builds the SQL text fragments a database kind needs: quoted names, escaped string literals,
 * parameter expressions, row-limited selects and, for SQL Server, an upsert. The base class gives
 * generic forms, and TMsSqlDBHelper overrides quoting, literals, parameters and row limits.
 * CreateDBHelper only knows SQL Server: any other kind is logged and thrown.
 */
#include "values/db_helper.h"

#include <stdexcept>

#include "platform/log.h"
#include "platform/strings.h"
#include "values/value_helpers.h"

namespace trivanta {
namespace {

// char(n), varchar(n), nchar(n), nvarchar(n). Binary columns keep their
// conversion: the server converts no text to binary on its own.
bool IsSizedTextType(std::string_view db_type) {
    // "NVARCHAR(50)" is true, "varchar(max)", "varbinary(10)" and "int" are false.
    const std::string type = LowerCase(TrimView(db_type));
    const auto open = type.find('(');
    // An empty type has no "(", so the first test stops before back() is read.
    if (open == std::string::npos || type.back() != ')') {
        return false;
    }
    const std::string base = Trim(std::string_view(type).substr(0, open));
    const std::string size = Trim(std::string_view(type).substr(open + 1, type.size() - open - 2));
    static constexpr std::string_view kSized[] = {"char", "varchar", "nchar", "nvarchar"};
    for (std::string_view sized : kSized) {
        if (base == sized) {
            return size != "max";
        }
    }
    return false;
}

// Every "'" doubled, appended without a copy of the text in between: the
// script writer escapes every text value.
void AppendEscaped(std::string_view text, std::string& out) {
    // Each pass copies the text up to and including a quote, then adds a second quote: "O'Brien"
    // gives "O''Brien".
    for (std::size_t quote = text.find('\''); quote != std::string_view::npos;
         quote = text.find('\'')) {
        out.append(text.substr(0, quote + 1));
        out += '\'';
        text.remove_prefix(quote + 1);
    }
    out.append(text);
}

}  // namespace

std::string TDBHelper::EscapeString(std::string_view text) const {
    std::string escaped;
    AppendEscaped(text, escaped);
    return escaped;
}

std::string TDBHelper::StringLiteral(std::string_view text) const {
    std::string literal;
    AppendStringLiteral(text, literal);
    return literal;
}

void TDBHelper::AppendStringLiteral(std::string_view text, std::string& out) const {
    out += '\'';
    AppendEscaped(text, out);
    out += '\'';
}

std::string TDBHelper::GetParamExpr(std::string_view param, std::string_view /*db_type*/) const {
    return ":" + std::string(param);
}

std::string TDBHelper::GetLobParamExpr(std::string_view param, std::string_view db_type) const {
    // The qualified call always gives the base form, ":" and the name, ignoring any override of
    // GetParamExpr.
    return TDBHelper::GetParamExpr(param, db_type);
}

std::string TDBHelper::GetStringToDateFunction(TFieldType /*field_type*/) const {
    // Kinds that need a conversion function must override this; the others get an empty text.
    if (NeedStringToDateFunction()) {
        throw std::runtime_error("Class: " + ClassName() +
                                 " Should implement GetStringToDateFunction");
    }
    return {};
}

std::string TDBHelper::GetTopSql(std::string_view sql, int /*count*/) const {
    return std::string(sql);
}

std::string TDBHelper::GetQualifiedName(std::string_view schema, std::string_view table) const {
    const std::string quoted_table = QuoteName(TrimView(table));
    const std::string_view trimmed_schema = TrimView(schema);
    // A blank or all-space schema leaves just the quoted table name.
    if (trimmed_schema.empty()) {
        return quoted_table;
    }
    return QuoteSchemaName(trimmed_schema) + "." + quoted_table;
}

std::string TDBHelper::JoinQuotedNames(const std::vector<std::string>& names) const {
    std::string joined;
    for (const std::string& name : names) {
        // Names are separated by a bare comma with no space.
        if (!joined.empty()) {
            joined += ',';
        }
        joined += QuoteName(name);
    }
    return joined;
}

bool IsBracketedName(std::string_view name) {
    if (name.size() < 2 || name.front() != '[' || name.back() != ']') {
        return false;
    }
    const std::string_view inside = name.substr(1, name.size() - 2);
    for (std::size_t index = 0; index < inside.size(); ++index) {
        // A "]" inside the brackets must be doubled: "[a]]b]" is bracketed, "[a]b]" is not.
        if (inside[index] == ']') {
            if (index + 1 >= inside.size() || inside[index + 1] != ']') {
                return false;
            }
            ++index;
        }
    }
    return true;
}

std::string TMsSqlDBHelper::QuoteName(std::string_view name) const {
    // An already bracketed name is returned unchanged so it is not quoted twice; otherwise "a]b"
    // becomes "[a]]b]".
    if (IsBracketedName(name)) {
        return std::string(name);
    }
    return "[" + ReplaceAll(name, "]", "]]") + "]";
}

void TMsSqlDBHelper::AppendStringLiteral(std::string_view text, std::string& out) const {
    // The N prefix makes a Unicode literal: "it's" becomes N'it''s'.
    out += 'N';
    TDBHelper::AppendStringLiteral(text, out);
}

TSqlTemplate TMsSqlDBHelper::GetUpsertSql(const std::string& qualified_table,
                                          const std::vector<TSqlTemplate>& exprs,
                                          const std::vector<std::string>& fields,
                                          const std::string& key,
                                          const TSqlTemplate& key_expr) const {
    // The key test is built once and used in both the existence check and the update's where
    // clause, so key_expr appears twice in the template.
    TSqlTemplate key_test;
    key_test += QuoteName(key) + "=";
    key_test += key_expr;
    TSqlTemplate sql;
    sql += "if not exists (select 1 from " + qualified_table + " where ";
    sql += key_test;
    sql += ")\r\n\tinsert into " + qualified_table + " (" + JoinQuotedNames(fields) + ") values (";
    sql += JoinExprs(exprs, ",");
    sql += ")\r\nelse\r\n\tupdate " + qualified_table + " set ";
    // fields and exprs are paired by index, so exprs needs at least as many entries as fields.
    for (std::size_t index = 0; index < fields.size(); ++index) {
        sql += (index > 0 ? "," : "") + QuoteName(fields[index]) + "=";
        sql += exprs[index];
    }
    sql += " where ";
    sql += key_test;
    return sql;
}

std::string TMsSqlDBHelper::GetParamExpr(std::string_view param, std::string_view db_type) const {
    // Sized text types take the parameter bare; any other type is wrapped, "int" giving
    // "convert(int,:p)".
    if (IsSizedTextType(db_type)) {
        return ":" + std::string(param);
    }
    return "convert(" + std::string(db_type) + ",:" + std::string(param) + ")";
}

std::string TMsSqlDBHelper::GetTopSql(std::string_view sql, int count) const {
    const std::string lower = LowerCase(sql);
    // Only the first "select" is found, in any case: "SELECT a FROM t" with 10 becomes "select top
    // 10 a FROM t". Without one, the whole text follows "select top 10".
    const auto select = lower.find("select");
    const std::string_view rest =
        select == std::string::npos ? sql : sql.substr(select + std::string_view("select").size());
    return "select top " + std::to_string(count) + std::string(rest);
}

std::unique_ptr<TDBHelper> CreateDBHelper(std::string_view db_kind) {
    if (GetDBKind(db_kind) == "MsSql") {
        return std::make_unique<TMsSqlDBHelper>();
    }
    const std::string message = "Can not find class type: " + GetDBClassName(db_kind, "DBHelper");
    // The failure is logged before it is thrown, so it is recorded even when a caller catches it.
    GlobalLog().Error(message);
    throw std::runtime_error(message);
}

}  // namespace trivanta
