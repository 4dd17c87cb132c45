#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "values/sql_template.h"

namespace trivanta {

// A statement with ":name" markers turned into one with "?" markers, and the
// marker names in text order (a name used twice appears twice). Markers are
// not seen inside quoted texts, bracketed or quoted names and comments; "::"
// and a colon not followed by a letter or "_" stay as written.
struct TMarkedSql {
    std::string Text;
    std::vector<std::string> Names;
};

TMarkedSql TranslateNamedMarkers(std::string_view sql);

// The same for a statement the program built: its column slots are known,
// so no text is scanned for markers.
TMarkedSql MarkedSqlOf(const TSqlTemplate& statement);

}  // namespace trivanta
