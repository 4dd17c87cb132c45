#pragma once

#include <string>
#include <string_view>

// Statements the object tree sends for a catalogue name. A catalogue name is
// a name as stored, never SQL: it is always bracketed with "]" doubled, so a
// table named "a;drop table u--[" is dropped as itself.
namespace trivanta {

std::string BracketCatalogName(std::string_view name);
// "[schema].[table]", or "[table]" without a schema.
std::string QualifiedCatalogName(std::string_view schema, std::string_view table);
std::string SelectAllSql(std::string_view schema, std::string_view table);
std::string DropTableSql(std::string_view schema, std::string_view table);

}  // namespace trivanta
