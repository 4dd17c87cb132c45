/*
 * Maps TFieldType values to and from their enumerator names, and sorts types into groups: date,
 * number, integer, exact number, and binary and text LOB. The name table is indexed by the enum's
 * numeric value, so FieldTypeName and FieldTypeByName both depend on it following the enum
 * declaration exactly. The group tests are independent sets, and a type may belong to several of
 * them or to none.
 */
#include "values/field_types.h"

#include <array>

namespace trivanta {
namespace {

// Index i holds the name of TFieldType value i, so a new enumerator needs its name at the same
// position in this list.
constexpr std::array<std::string_view, 52> kNames = {
    "ftUnknown",      "ftString",      "ftSmallint", "ftInteger",       "ftWord",
    "ftBoolean",      "ftFloat",       "ftCurrency", "ftBCD",           "ftDate",
    "ftTime",         "ftDateTime",    "ftBytes",    "ftVarBytes",      "ftAutoInc",
    "ftBlob",         "ftMemo",        "ftGraphic",  "ftFmtMemo",       "ftParadoxOle",
    "ftDBaseOle",     "ftTypedBinary", "ftCursor",   "ftFixedChar",     "ftWideString",
    "ftLargeint",     "ftADT",         "ftArray",    "ftReference",     "ftDataSet",
    "ftOraBlob",      "ftOraClob",     "ftVariant",  "ftInterface",     "ftIDispatch",
    "ftGuid",         "ftTimeStamp",   "ftFMTBcd",   "ftFixedWideChar", "ftWideMemo",
    "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint",      "ftByte",
    "ftExtended",     "ftConnection",  "ftParams",   "ftStream",        "ftTimeStampOffset",
    "ftObject",       "ftSingle"};

}  // namespace

std::string_view FieldTypeName(TFieldType type) {
    // at() throws std::out_of_range for a value outside the table instead of reading past it, for
    // example an integer of 52 or above cast to the enum.
    return kNames.at(static_cast<std::size_t>(type));
}

TFieldType FieldTypeByName(std::string_view name) {
    // A linear, exact comparison, so "ftinteger" gives ftUnknown; the index found is cast straight
    // back to the enum.
    for (std::size_t index = 0; index < kNames.size(); ++index) {
        if (kNames[index] == name) {
            return static_cast<TFieldType>(index);
        }
    }
    return TFieldType::ftUnknown;
}

bool IsDateFieldType(TFieldType type) {
    using enum TFieldType;
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp ||
           type == ftTimeStampOffset;
}

bool IsNumberFieldType(TFieldType type) {
    using enum TFieldType;
    // This set differs from IsIntegerFieldType: ftByte and ftLongWord count as integers there but
    // not as numbers here.
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftAutoInc:
        case ftLargeint:
        case ftShortint:
            return true;
        default:
            return false;
    }
}

bool IsIntegerFieldType(TFieldType type) {
    using enum TFieldType;
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint:
        case ftShortint:
        case ftByte:
        case ftLongWord:
            return true;
        default:
            return false;
    }
}

bool IsExactNumberFieldType(TFieldType type) {
    using enum TFieldType;
    return type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}

bool IsBinaryLobFieldType(TFieldType type) {
    using enum TFieldType;
    return type == ftVarBytes || type == ftBlob || type == ftGraphic || type == ftOraBlob;
}

bool IsTextLobFieldType(TFieldType type) {
    using enum TFieldType;
    return type == ftMemo || type == ftFmtMemo || type == ftOraClob || type == ftWideMemo;
}

bool IsLobFieldType(TFieldType type) {
    // A type is a LOB when it is in either the binary or the text group; ftBytes and ftWideString
    // are in neither.
    return IsBinaryLobFieldType(type) || IsTextLobFieldType(type);
}

}  // namespace trivanta
