#pragma once

#include <optional>
#include <vector>

#include "values/column_plan.h"

// The datatypes and value statistics of a file's row columns, counted once
// over the whole triple table with SQL before the first row is written, so
// a column's type fits every value instead of the first ten.
namespace trivanta {

class TRdfFileStruct;

// One entry per column of the file's rows in its data mode (the subject,
// predicate, object and graph of S-P-O; the subject and one column per
// predicate and datatype of Relational). No value when the file is read
// in chunks and the table never holds every statement at once.
std::optional<std::vector<TColumnFacts>> ReadColumnFacts(TRdfFileStruct& file);

}  // namespace trivanta
