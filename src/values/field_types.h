#pragma once

#include <string>
#include <string_view>

namespace trivanta {

// The generic column type of a value, in the order database clients number them.
enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};

// "ftInteger" and so on; the names go to logs and pick column types.
std::string_view FieldTypeName(TFieldType type);
// The type of a name as FieldTypeName writes it; ftUnknown for any other text.
TFieldType FieldTypeByName(std::string_view name);

bool IsDateFieldType(TFieldType type);
bool IsNumberFieldType(TFieldType type);
// Whole numbers only: int, bigint, smallint, tinyint and their kin.
bool IsIntegerFieldType(TFieldType type);
// decimal, numeric and money: exact, but no exponent notation.
bool IsExactNumberFieldType(TFieldType type);
bool IsBinaryLobFieldType(TFieldType type);
bool IsTextLobFieldType(TFieldType type);
bool IsLobFieldType(TFieldType type);

}  // namespace trivanta
