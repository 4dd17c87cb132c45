/*
 * Builds the process-wide table of date layouts from the ordered rows, pairing each row's compiled
 * expression with the date parts read off its name, and reports which row first matches a text.
 * Before any expression runs, each pattern is scanned for the character classes its matches must
 * and may contain. The constructor turns these into one candidate list for every possible set of
 * classes, so FirstMatch tries only the rows whose classes fit the text. Callers pass the text
 * through PrepareDateText first, because the literal letters in the patterns (T, Z, GMT, UTC,
 * ISODATE) are upper-case. The table is built once through Instance and throws if a row's parts
 * and groups disagree.
 */
#include "values/date_layouts.h"

#include <stdexcept>

#include "values/value_text.h"

namespace trivanta {
namespace {

// Name is both the string Detect returns and the source of the per-group parts (see PartsOfName).
// Renaming a row therefore changes how its groups are read, and the constructor throws if the
// parts no longer fit the pattern's groups.
struct TLayoutRow {
    std::string_view Name;
    std::string_view Pattern;
};

// Order matters: an ambiguous text goes to the first row it matches.
constexpr TLayoutRow
    kLayoutRows[] =
        {
            {"dd/mon/yyyy:hh24:mi:ss TZR",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/([^\d\s\-\\]*)/(\d{4}):(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 1
            {"mon dd yyyy hh:miAM",
             R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])([^\d\s]*)$)re"},  // 2
            {"mm/dd/yyyy", R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})$)re"},    // 3
            {"yyyy.mm.dd", R"re(^(\d{4})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)re"},  // 4
            {"dd/mm/yyyy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})$)re"},    // 5
            {"dd.mm.yyyy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})$)re"},  // 6
            {"dd-mm-yyyy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{4})$)re"},    // 7
            {"dd mon yyyy",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)re"},  // 8
            {"mon dd, yyyy",
             R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{4})$)re"},  // 9
            {"hh24:mi:ss",
             R"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 10
            {"mon dd yyyy hh:mi:ss:fffAM",
             R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})([^\d\s]*)$)re"},  // 11
            {"mm-dd-yyyy", R"re(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{4})$)re"},   // 12
            {"yyyy/mm/dd", R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)re"},   // 13
            {"yyyymmdd", R"re(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)re"},  // 14
            {"yyyymmddhh24miss",
             R"re(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])(2[0-4]|1[0-9]|0?[0-9])([0-5]?[0-9])(0?[0-9]|[1-5][0-9])$)re"},  // 15
            {"dd mon yyyy hh24:mi:ss:fff",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)re"},  // 16
            {"hh24:mi:ss:fff",
             R"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)re"},  // 17
            {"hh24:mi:ss AM",
             R"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},  // 18
            {"yyyy-mm-dd hh24:mi:ss",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 19
            {"yyyy-mm-dd hh24:mi",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},  // 20
            {"yyyymmdd hh24:mi:ss",
             R"re(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 21
            {"yyyy-mm-dd hh24:mi:ss.f",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d)$)re"},  // 22
            {"yyyy-mm-dd hh24:mi:ss.ff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{2})$)re"},  // 23
            {"yyyy-mm-dd hh24:mi:ss.fff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re"},  // 24
            {"yyyy-mm-ddThh24:mi:ss.fff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re"},  // 25
            {"yyyy.mm.dd hh24:mi:ss.fff",
             R"re(^(\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re"},  // 26
            {"yyyy mm dd hh24:mi:ss",
             R"re(^(\d{4})\s+(1[0-2]|0?[0-9])\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 27
            {"mm/dd/yy", R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})$)re"},     // 28
            {"yy.mm.dd", R"re(^(\d{2})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)re"},   // 29
            {"dd/mm/yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{2})$)re"},     // 30
            {"dd.mm.yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{2})$)re"},   // 31
            {"dd-mm-yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{2})$)re"},     // 32
            {"dd mon yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{2})$)re"},  // 33
            {"mon dd, yy",
             R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{2})$)re"},           // 34
            {"mm-dd-yy", R"re(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{2})$)re"},  // 35
            {"yy/mm/dd", R"re(^(\d{2})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)re"},  // 36
            {"yymmdd", R"re(^(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)re"},        // 37
            {"yyyymm", R"re(^(\d{4})(1[0-2]|0[0-9])$)re"},                                  // 38
            {"yyyy-mm", R"re(^(\d{4})-(1[0-2]|0[0-9])$)re"},                                // 39
            {"mm/dd/yy hh:mi:ss AM",
             R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},  // 40
            {"yyyy-mm-dd", R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])$)re"},  // 41
            {"dd/mm/yyyy hh24:mi:ss",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 42
            {"mm.dd.yyyy hh24.mi.ss",
             R"re(^(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])$)re"},  // 43
            {"yyyy/mm/dd hh24:mi",
             R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},  // 44
            {"dd/mm/yyyy hh24:mi",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},  // 45
            {"dd-mon-yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])-([^\d\s\-\\]*)-(\d{2})$)re"},  // 46
            {"yyyy/mm/dd AM hh:mi:ss",
             R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 47
            {"yyyy-mm-dd AM hh:mi:ss",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 48
            {"yyyy-mm-dd-hh24.mi.ss.ffffff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])\.(\d{6})$)re"},  // 49
            {"yyyy-mm-dd hh24:mi:ss.ffffff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)re"},  // 50
            {"yyyy-mm-dd hh24:mi:ss.fffffff", R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})$)re"},  // 51
            {"yyyy-mm-dd hh24:mi:ss.fffffffff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{9})$)re"},  // 52
            {"yyyy-mm-dd hh24:mi:ss.fffffff TZR",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 53
            {"yyyy-mm-dd hh24:mi:ss.ffffffTZR",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 54
            {"dy, dd mon yyyy",
             R"re(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)re"},  // 55
            {"dy, dd mon yyyy hh24:mi:ss TZR",
             R"re(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 56
            {"dy mon dd yyyy hh24:mi:ss GMTTZR",
             R"re(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(GMT)[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 57
            {"dy mon dd hh24:mi:ss TZR yyyy",
             R"re(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?\s+(\d{4})$)re"},  // 58
            {"ISODate", R"re(^ISODATE)re"},  // 59
            {"yyyy-mm-dd hh24:mi:ssTZR",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 60
            {"yyyy-mm-dd hh24:mi:ssZ",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)re"},  // 61
            {"yyyy-mm-ddThh24:mi:ssZ",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)re"},  // 62
            {"yyyy-mm-ddThh24:mi:ss.fffZ",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})Z$)re"},  // 63
            {"yyyy-mm-ddThh24:mi:ss.ffffffZ",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})Z$)re"},  // 64
            {"yyyy-mm-ddThh24:mi:ss.ffffff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)re"},  // 65
            {"yyyy-mm-ddThh24:mi:ss",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 66
            {"yyyy-mm-ddThh24:mi:ssTZR",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 67
            {"yyyy-mm-ddThh24:mi:ss.fffTZR", R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 68
            {"dd.mm.yyyy.",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.$)re"},  // 69
            {"dd.mm.yyyy. hh24:mi:ss",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 70
            {"dd.mm.yyyy hh24:mi:ss",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 71
            {"yyyy/mm/dd hh24:mi:ss",
             R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 72
            {"mm/dd/yy hh24:mi:ss",
             R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 73
            {"dd-mm-yy hh24:mi",
             R"re(^(\d{2})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},  // 74
            {"mm/dd/yyyy hh:mi:ss AM",
             R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},  // 75
            {"dd/mm/yyyy hh:mi:ss AM",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},  // 76
            {"mm/dd/yy hh:mi AM",
             R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])\s+([^\d\s]*)$)re"},  // 77
            {"dd/mm/yyyy hh24.mi",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])$)re"},  // 78
            {"yyyy_mm_dd_hh24:mi:ss",
             R"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])_(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 79
            {"yyyy_mm_dd hh24:mi:ss",
             R"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 80
            {"yyyy_mm_dd hh24_mi_ss",
             R"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9])_([0-5]?[0-9])_(0?[0-9]|[1-5][0-9])$)re"},  // 81
            {"yyyy:mm:dd", R"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])$)re"},  // 82
            {"yyyy:mm:dd hh24:mi:ss",
             R"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 83
            {"yyyy:mm:dd hh24:mi:ssTZR",
             R"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 84
            {"yyyy-mm-dd hh24:mi:ss UTC",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(UTC)$)re"},  // 85
            {"Excel Time", R"re(^0\.(\d*)$)re"},              // 86
            {"Excel Date", R"re(^(\d{1,5})$)re"},             // 87
            {"Excel DateTime", R"re(^(\d{1,5})\.(\d*)$)re"},  // 88
};

// Character classes of the cheap pre-test.
enum : std::uint32_t {
    // ClassOf maps each character to exactly one of these bits, so the classes of a text are the
    // OR of its characters' bits. The eleven bits give 2048 possible sets, which is the size of
    // FCandidates.
    kDigit = 1u << 0,
    kLetter = 1u << 1,
    kSpace = 1u << 2,
    kSlash = 1u << 3,
    kDash = 1u << 4,
    kDot = 1u << 5,
    kColon = 1u << 6,
    kComma = 1u << 7,
    kUnderscore = 1u << 8,
    kPlus = 1u << 9,
    // Catch-all for every character not listed above, including quotes, backslashes, bars and any
    // non-ASCII byte.
    kOther = 1u << 10,
    // All eleven bits (2047). It means "anything allowed" in AnalyzePattern and is the highest
    // index into FCandidates.
    kAllClasses = (1u << 11) - 1
};

// Letters are ASCII only; a byte outside these ranges and cases falls to kOther.
std::uint32_t ClassOf(char c) {
    if (c >= '0' && c <= '9')
        return kDigit;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return kLetter;
    switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case '\f':
        case '\v':
            return kSpace;
        case '/':
            return kSlash;
        case '-':
            return kDash;
        case '.':
            return kDot;
        case ':':
            return kColon;
        case ',':
            return kComma;
        case '_':
            return kUnderscore;
        case '+':
            return kPlus;
        default:
            return kOther;
    }
}

// Classes of an escape such as \d; `whole` says whether the escape covers
// each class it names completely (so a negated class can exclude it).
std::uint32_t EscapeClasses(char c, bool* whole) {
    *whole = true;
    // \d and \s each stand for their whole class, so a negation can rule the class out and a lone
    // \d or \s counts as required.
    switch (c) {
        case 'd':
            return kDigit;
        case 's':
            return kSpace;
        // \w may match any one of three classes, so it neither makes a class required nor lets a
        // negation exclude one.
        case 'w':
            *whole = false;
            return kLetter | kDigit | kUnderscore;
        // An escaped punctuation character such as \. or \- is a literal of its class. An escaped
        // letter or kOther character never stands for its whole class, because those classes hold
        // many other characters.
        default:
            *whole = ClassOf(c) != kOther && ClassOf(c) != kLetter;
            return ClassOf(c);
    }
}

// Classes a bracketed class can match; `pos` stands on "[" and ends after "]".
std::uint32_t BracketClasses(std::string_view pattern, std::size_t& pos) {
    // Step past "[".
    ++pos;
    const bool negated = pos < pattern.size() && pattern[pos] == '^';
    if (negated)
        ++pos;
    std::uint32_t members = 0, whole_members = 0;
    while (pos < pattern.size() && pattern[pos] != ']') {
        bool whole = false;
        std::uint32_t classes = 0;
        if (pattern[pos] == '\\' && pos + 1 < pattern.size()) {
            classes = EscapeClasses(pattern[pos + 1], &whole);
            pos += 2;
        } else if (pos + 2 < pattern.size() && pattern[pos + 1] == '-' && pattern[pos + 2] != ']') {
            classes = ClassOf(pattern[pos]) | ClassOf(pattern[pos + 2]);
            pos += 3;
        } else {
            // A single digit, letter or kOther character leaves the rest of its class matchable,
            // so it cannot be excluded by a negation.
            classes = ClassOf(pattern[pos]);
            whole = classes != kOther && classes != kLetter && classes != kDigit;
            ++pos;
        }
        members |= classes;
        if (whole)
            whole_members |= classes;
    }
    // Step past "]", so the caller resumes on the next atom.
    ++pos;
    return negated ? kAllClasses & ~whole_members : members;
}

// Works out which classes a text matching the pattern must and may hold.
// Only atoms outside groups count as required; anything may be allowed
// after a pattern without a closing "$".
void AnalyzePattern(std::string_view pattern, std::uint32_t* required, std::uint32_t* allowed) {
    *required = 0;
    *allowed = pattern.ends_with('$') ? 0u : std::uint32_t{kAllClasses};
    // Nesting level of parentheses. Atoms inside a group may belong to an alternative or an
    // optional group, so only depth 0 atoms can be required.
    int depth = 0;
    for (std::size_t pos = 0; pos < pattern.size();) {
        const char c = pattern[pos];
        std::uint32_t classes = 0;
        bool single = true;
        // Anchors and alternation bars consume no character and add no class.
        if (c == '^' || c == '$' || c == '|') {
            ++pos;
            continue;
        } else if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            ++pos;
            continue;
        } else if (c == '[') {
            // A bracket may match any one of its classes, so it adds to Allowed but never to
            // Required.
            classes = BracketClasses(pattern, pos);
            single = false;
        } else if (c == '\\' && pos + 1 < pattern.size()) {
            bool whole = false;
            classes = EscapeClasses(pattern[pos + 1], &whole);
            // An escape is required only when it stands for a whole class, so \d and \. can be
            // required but \w cannot.
            single = whole;
            pos += 2;
        } else if (c == '.') {
            classes = kAllClasses;
            single = false;
            ++pos;
        } else if (c == '?' || c == '*' || c == '+' || c == '{') {
            // Jump to the closing "}", and the increment below steps past it.
            if (c == '{')
                pos = pattern.find('}', pos);
            ++pos;
            continue;
        } else {
            classes = ClassOf(c);
            ++pos;
        }
        *allowed |= classes;
        // An atom followed by ?, * or a count starting at zero may be absent, so it cannot be
        // required; + still needs one occurrence.
        const bool optional = pos < pattern.size() && (pattern[pos] == '?' || pattern[pos] == '*' ||
                                                       pattern.substr(pos).starts_with("{0"));
        // For example, ^(\d{4})-(1[0-2]|0[0-9])$ has only the dash at depth 0, giving Required
        // kDash and Allowed kDigit|kDash. ^ISODATE has no "$", so Allowed is all classes, and its
        // depth-0 letters make kLetter required.
        if (depth == 0 && single && !optional) {
            *required |= classes;
        }
    }
}

// Reads the parts of a date from a layout name: "dd/mm/yyyy hh24:mi" gives
// day, month, year, hour, minute, one per capture group of its expression.
std::vector<TDatePart> PartsOfName(std::string_view name) {
    using enum TDatePart;
    // This row's pattern splits the year into (19|20)(\d{2}), giving four groups where the token
    // scan would give three.
    if (name == "yyyymmdd") {
        return {YearCentury, YearInCentury, Month, Day};
    }
    // These names carry no readable tokens. Their empty part lists also exempt them from the
    // constructor's group-count check.
    if (name.starts_with("Excel") || name == "ISODate") {
        return {};
    }
    struct TToken {
        std::string_view Text;
        std::vector<TDatePart> Parts;
    };
    // The first token that prefixes the remaining name wins, so "yyyy" precedes "yy", "hh24"
    // precedes "hh" and "mon" precedes "mm". "dy" adds nothing because the weekday is matched by
    // \w{3} outside any group. "TZR" adds two parts because its expression has two optional zone
    // groups.
    static const TToken kTokens[] = {
        {"yyyy", {Year4}},   {"yy", {Year2}},    {"mon", {MonthName}},
        {"mm", {Month}},     {"mi", {Minute}},   {"dd", {Day}},
        {"dy", {}},          {"hh24", {Hour}},   {"hh", {Hour}},
        {"ss", {Second}},    {"AM", {AmPm}},     {"TZR", {ZoneHour, ZoneMinute}},
        {"GMT", {ZoneName}}, {"UTC", {ZoneName}}};
    std::vector<TDatePart> parts;
    for (std::size_t pos = 0; pos < name.size();) {
        // A run of f's of any length is one fractional group. For example, "ss.ffffff" gives
        // Second, Fraction.
        if (name[pos] == 'f') {
            pos = name.find_first_not_of('f', pos);
            pos = pos == std::string_view::npos ? name.size() : pos;
            parts.push_back(Fraction);
            continue;
        }
        const TToken* found = nullptr;
        for (const TToken& token : kTokens) {
            if (name.substr(pos).starts_with(token.Text)) {
                found = &token;
                break;
            }
        }
        // Separators and characters outside any token, such as "-", "/", ",", spaces, "T" and "Z",
        // are skipped one at a time.
        if (found == nullptr) {
            ++pos;
            continue;
        }
        // For example, "yyyy-mm-ddThh24:mi:ss.fffTZR" gives Year4, Month, Day, Hour, Minute,
        // Second, Fraction, ZoneHour, ZoneMinute. These are nine parts for the nine capture groups
        // of its expression.
        parts.insert(parts.end(), found->Parts.begin(), found->Parts.end());
        pos += found->Text.size();
    }
    return parts;
}

}  // namespace

TDateLayoutTable::TDateLayoutTable() {
    for (const TLayoutRow& row : kLayoutRows) {
        TDateLayout layout{row.Name, TRegex(row.Pattern), PartsOfName(row.Name)};
        AnalyzePattern(row.Pattern, &layout.Required, &layout.Allowed);
        // Each part is later read from the capture group at the same position, so the counts must
        // agree. The throw escapes the first Instance call.
        if (static_cast<int>(layout.Parts.size()) != layout.Regex.CaptureCount() &&
            !layout.Parts.empty()) {
            throw std::logic_error("Date layout parts do not fit its groups: " +
                                   std::string(row.Name));
        }
        // emplace keeps the first index if a name repeats. The keys view the static row literals,
        // so they stay valid for the program's life.
        FIndexByName.emplace(row.Name, FLayouts.size());
        FLayouts.push_back(std::move(layout));
    }
    FCandidates.resize(kAllClasses + 1);
    // A set of classes gets the layouts that allow every class in it and whose required classes it
    // contains. For "2024-01" (kDigit|kDash), "yyyy-mm" is kept, but "yyyymm" is dropped because
    // its Allowed is kDigit alone.
    for (std::uint32_t classes = 0; classes <= kAllClasses; ++classes) {
        for (std::size_t index = 0; index < FLayouts.size(); ++index) {
            const TDateLayout& layout = FLayouts[index];
            if ((classes & ~layout.Allowed) == 0 && (layout.Required & ~classes) == 0) {
                // Indices are stored in one byte, so the table must stay below 256 rows. Iterating
                // index in ascending order keeps each list in table order.
                FCandidates[classes].push_back(static_cast<std::uint8_t>(index));
            }
        }
    }
}

// A function-local static is initialised once, on first use, even when threads race. That first
// call compiles all the expressions and fills the 2048 candidate lists.
const TDateLayoutTable& TDateLayoutTable::Instance() {
    static const TDateLayoutTable table;
    return table;
}

// Lookup is exact and case-sensitive on the canonical name.
const TDateLayout* TDateLayoutTable::Find(std::string_view name) const {
    const auto found = FIndexByName.find(name);
    return found == FIndexByName.end() ? nullptr : &FLayouts[found->second];
}

// The result is at most kAllClasses, so it is always a valid index into FCandidates. An empty text
// gives 0, whose list holds only layouts that require nothing.
std::uint32_t TDateLayoutTable::CharClassesOf(std::string_view text) {
    std::uint32_t classes = 0;
    for (char c : text) {
        classes |= ClassOf(c);
    }
    return classes;
}

// Candidates are in table order, so the first hit is the earliest matching row among those passing
// the class test. The MinLength check skips the expression for texts too short to match. The byte
// index is widened to int so -1 can mean no match.
int TDateLayoutTable::FirstMatch(std::string_view text) const {
    for (std::uint8_t index : FCandidates[CharClassesOf(text)]) {
        const TDateLayout& layout = FLayouts[index];
        if (text.size() >= layout.Regex.MinLength() && layout.Regex.Match(text)) {
            return index;
        }
    }
    return -1;
}

int TDateLayoutTable::FirstMatchByTryingAll(std::string_view text) const {
    for (std::size_t index = 0; index < FLayouts.size(); ++index) {
        // Every expression runs in table order with no class or length pre-test.
        if (FLayouts[index].Regex.Match(text)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// Quotes are checked after trimming, so spaces outside a quote do not block their removal. The
// double-quote step runs first, and the single-quote test sees its result.
std::string PrepareDateText(std::string_view value) {
    std::string text = UpperAscii(TrimView(value));
    if (text.starts_with('"')) {
        text = Dequote(text, '"');
    }
    if (text.starts_with('\'')) {
        text = Dequote(text, '\'');
    }
    return text;
}

}  // namespace trivanta
