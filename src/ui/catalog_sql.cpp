/*
 * Builds SELECT and DROP statements for a table by bracketing each part of the name and joining
 * schema and table with a dot.
 */
#include "ui/catalog_sql.h"

#include "platform/strings.h"

namespace trivanta {

std::string BracketCatalogName(std::string_view name) {
    // A closing bracket is doubled, e.g. "a]b" becomes "[a]]b]".
    return "[" + ReplaceAll(name, "]", "]]") + "]";
}

std::string QualifiedCatalogName(std::string_view schema, std::string_view table) {
    if (schema.empty()) {
        return BracketCatalogName(table);
    }
    return BracketCatalogName(schema) + "." + BracketCatalogName(table);
}

std::string SelectAllSql(std::string_view schema, std::string_view table) {
    return "select * from " + QualifiedCatalogName(schema, table);
}

std::string DropTableSql(std::string_view schema, std::string_view table) {
    return "drop table " + QualifiedCatalogName(schema, table);
}

}  // namespace trivanta
