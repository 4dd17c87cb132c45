#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "values/db_helper.h"
#include "values/number_format.h"
#include "values/table_struct.h"

namespace trivanta {

// What replaces one parameter in a statement written out as text: the
// literal, and whether it stands for the whole parameter expression (a null
// date replaces "convert(datetime,:p_d_0)" by "null").
struct TParamLiteral {
    std::string Text;
    bool ReplacesExpr = false;
};

// A statement split at its parameter markers once, so each record's text is
// rendered in one pass and a value can never be taken for a marker.
class TSqlTemplate {
  public:
    // One stretch of fixed text followed by a parameter (Column < 0: none).
    struct TPiece {
        std::string Text;
        int Column = -1;
        std::string Prefix;  // of the expression around the marker
        std::string Marker;  // ":" + parameter name
        std::string Suffix;
    };

    bool Empty() const { return FPieces.empty(); }
    std::size_t ColumnCount() const { return FColumnCount; }
    const std::vector<TPiece>& Pieces() const { return FPieces; }
    void Add(TPiece piece);

    // The statement with each column's literal; a column without one
    // (nullptr) keeps its expression as written.
    void Render(const std::vector<const TParamLiteral*>& literals, std::string& out) const;

  private:
    std::vector<TPiece> FPieces;
    std::size_t FColumnCount = 0;
};

// Calls `on_marker(position, length)` for every ":name" marker of a
// statement that stands outside quoted texts, bracketed or quoted names and
// comments. A marker runs over every letter, digit and "_" after the colon,
// so ":p_a_0" is never a part of ":p_a_0_001".
template <typename TOnMarker>
void ForEachSqlMarker(std::string_view sql, TOnMarker on_marker);

// Builds the statements of one destination table: parameter names and
// expressions, the column classes, the statement templates, and the literal
// of a value when a statement is written out as text.
class TSqlCreator {
  public:
    TSqlCreator();
    virtual ~TSqlCreator();
    TSqlCreator(const TSqlCreator&) = delete;
    TSqlCreator& operator=(const TSqlCreator&) = delete;

    // Remembers the table (not owned) and creates the helper of its kind.
    void SetTable(TDBTableStruct* table);
    TDBTableStruct& Table() const { return *FTable; }
    TDBHelper& DBHelper() const { return *FDBHelper; }
    // Script output: finds the date and number columns in the sample.
    void SetSourceSample(const TSourceSample& rows);
    void SetNumberFieldsByType(const std::map<std::string, TFieldType, TNoCaseLess>& types);

    // Resets the per-run state and builds names, classes and expressions.
    void Prepare();

    std::string GetTruncateSql() const;
    std::string GetDeleteSql() const;
    std::string GetInsertSql() const;
    std::string GetArrayInsertSql();
    // Raise "Please check Update Key: " + key when the key is empty or not
    // among the written columns: a statement without its key would touch
    // every row of the table.
    std::string GetUpdateSql() const;
    std::string GetUpsertSql() const;
    // Prepares, then the statement of the load type.
    std::string GetSql();
    // A statement split at its markers for one-pass rendering.
    TSqlTemplate CompileTemplate(std::string_view sql) const;

    int GetColumnCount() const { return static_cast<int>(FParamNames.size()); }
    const std::string& GetParamName(int column) const { return FParamNames.at(column); }
    const std::string& GetParamExpr(int column) const { return FParamExprs.at(column); }
    TFieldType GetFieldType(int column) const;
    std::string GetFieldDBType(int column) const;
    bool IsDateField(std::string_view name) const;
    bool IsNumberField(std::string_view name) const;
    bool IsLobField(std::string_view name) const;
    bool HasLobFields() const { return !FLobFields.empty(); }
    bool HasFieldOfDBType(std::string_view db_type) const;
    bool HasBinaryLob() const { return FHasBinaryLob; }
    std::string GetQualifiedTableName() const;
    std::string QuoteFieldName(std::string_view name) const { return FDBHelper->QuoteName(name); }

    bool IsNullIfValue(std::string_view field_name, std::string_view value) const;
    bool IsEmptyDate(std::string_view value) const;
    std::string ConvertDate(std::string_view field_name, std::string_view value) const;
    TDateTimeValue ParseDate(int column, std::string_view value);
    std::string ParseNumber(int column, std::string_view value, std::string_view target);
    void ClearDateFormats();

    // The literal that replaces column `column`'s parameter for `value`.
    // Conversion failures raise; the caller fails the record.
    TParamLiteral GetParamLiteral(int column, std::string_view value);
    // `sql` with column `column`'s markers replaced by the literal of value.
    // Markers inside literals written earlier are left alone.
    virtual std::string SetParamValueInSql(std::string_view sql, int column,
                                           std::string_view value);

  private:
    void BuildParamNames();
    void ClassifyFields();
    void BuildParamExprs();
    // The position of the update key among the written columns, or raises.
    std::size_t UpdateKeyIndex() const;
    std::string ValuesList(const std::vector<std::string>& exprs) const;
    TParamLiteral DateLiteral(std::string_view field, std::string value) const;
    TParamLiteral NumberLiteral(int column, std::string value);
    TParamLiteral BooleanLiteral(std::string_view value) const;
    // Splits a parameter expression around its marker.
    void SplitExpr(int column, std::string& prefix, std::string& suffix) const;
    // How each column's values become literals, settled once per run.
    enum class TColumnKind { Text, Date, Boolean, Number };
    TColumnKind KindOf(int column) const;
    void SettleColumnKinds();

    bool FHasBinaryLob = false;
    std::vector<std::string> FParamNames;
    std::unordered_map<std::string, int> FColumnOfParam;
    std::vector<std::string> FDateFields;
    std::vector<std::string> FNumberFields;
    std::vector<std::string> FLobFields;
    std::vector<std::string> FParamExprs;
    TNumberFormatParser FNumberParser;
    std::vector<TNumberFormat> FNumberFormats;
    std::vector<std::string> FNumberFieldsByType;
    TDBTableStruct* FTable = nullptr;
    std::unique_ptr<TDBHelper> FDBHelper;
    std::vector<TColumnKind> FColumnKinds;
    std::vector<bool> FHasNullIf;
};

// The parameter names of columns: letters, digits and "_" only, "p_" in
// front, at most 28 characters before the "_0", made unique ignoring case.
std::vector<std::string> BuildParamNames(const std::vector<std::string>& field_names);

template <typename TOnMarker>
void ForEachSqlMarker(std::string_view sql, TOnMarker on_marker) {
    const auto is_word = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    const auto is_start = [&](char c) { return is_word(c) && !(c >= '0' && c <= '9'); };
    const auto skip_to = [&](std::size_t from, char close) {
        // A doubled closing character stands for itself.
        for (std::size_t index = from; index < sql.size(); ++index) {
            if (sql[index] == close) {
                if (index + 1 < sql.size() && sql[index + 1] == close) {
                    ++index;
                    continue;
                }
                return index + 1;
            }
        }
        return sql.size();
    };
    std::size_t index = 0;
    while (index < sql.size()) {
        const char c = sql[index];
        if (c == '\'' || c == '"') {
            index = skip_to(index + 1, c);
        } else if (c == '[') {
            index = skip_to(index + 1, ']');
        } else if (c == '-' && sql.substr(index, 2) == "--") {
            const auto end = sql.find('\n', index);
            index = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (c == '/' && sql.substr(index, 2) == "/*") {
            const auto end = sql.find("*/", index + 2);
            index = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (c == ':' && index + 1 < sql.size() && sql[index + 1] == ':') {
            index += 2;
        } else if (c == ':' && index + 1 < sql.size() && is_start(sql[index + 1])) {
            std::size_t end = index + 1;
            while (end < sql.size() && is_word(sql[end])) {
                ++end;
            }
            on_marker(index, end - index);
            index = end;
        } else {
            ++index;
        }
    }
}

}  // namespace trivanta
