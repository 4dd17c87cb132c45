#pragma once

#include <sqlite3.h>

// SQL Server's built-in functions as SQLite functions: convert(), getdate(),
// @@version, db_name(), object_id(), COLUMNPROPERTY(), scope_identity() and
// the string functions whose SQLite namesakes differ.
namespace trivanta::standin {

class TSession;

void RegisterFunctions(sqlite3* db, TSession* session);

// The text of select @@version.
const char* VersionText();

}  // namespace trivanta::standin
