#pragma once

#include <string>
#include <string_view>

// The XML Schema datatypes RDF literals carry, grouped by the SQL Server
// value they become, and their lexical forms read strictly: a literal that
// claims a datatype it does not match fails its row instead of being stored
// as something else.
namespace trivanta {

inline constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema#";

enum class TXsdFamily { None, Boolean, Integer, Decimal, Double, Date, DateTime, Time };

// The family of a datatype IRI (full or "xsd:" prefixed); None for strings,
// language tags, other datatypes and the empty text.
TXsdFamily XsdFamilyOf(std::string_view datatype);

// The text SQL Server reads for a lexical form of the datatype: "1"/"0" for
// a boolean, a plain decimal for the numbers, "yyyymmdd" for a date,
// "yyyy-mm-ddThh:mi:ss[.fffffff]" for a date-time (a time zone is
// normalised to UTC, so every value names the same instant it did) and
// "hh:mi:ss[.fffffff]" for a time (likewise). Fails with TValueConvertError
// for a text that is not a lexical form of the datatype (an integer kin out
// of its range included), and for INF, -INF and NaN, which SQL Server
// cannot hold. A datatype of family None returns the text as it is.
std::string XsdToSqlText(std::string_view datatype, std::string_view lexical);

}  // namespace trivanta
