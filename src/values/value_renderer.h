#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "values/column_plan.h"
#include "values/db_helper.h"
#include "values/sql_template.h"
#include "values/table_struct.h"

namespace trivanta {

// A destination table's values: which columns hold dates, numbers and large
// objects, the run's column plan every source text is converted through,
// and the literal of a stored value when a statement is written out as text.
class TValueRenderer {
  public:
    TValueRenderer();
    ~TValueRenderer();
    TValueRenderer(const TValueRenderer&) = delete;
    TValueRenderer& operator=(const TValueRenderer&) = delete;

    // Remembers the table (not owned) and the literals of its kind.
    void SetTable(TDBTableStruct* table);
    // The helper of the table's kind, which writes its literals.
    TDBHelper& DBHelper() const { return *FDBHelper; }
    // Script output: finds the date and number columns in the sample.
    void SetSourceSample(const TSourceSample& rows);
    void SetNumberFieldsByType(const std::map<std::string, TFieldType, TNoCaseLess>& types);

    // Sorts the columns into their classes and settles the plan.
    void Prepare();
    // Settles how each column's values are converted from the table's
    // current facts; a folder run settles it again for every file, whose
    // literals are read by their own datatypes.
    void SettlePlan();

    bool IsDateField(std::string_view name) const;
    bool IsNumberField(std::string_view name) const;
    bool IsLobField(std::string_view name) const;
    bool HasLobFields() const { return !FLobFields.empty(); }
    bool HasBinaryLob() const { return FHasBinaryLob; }

    // The run's column plan, settled by Prepare.
    const TColumnPlan& Plan() const { return FPlan; }
    // The value column `column` stores for a source text, whichever writer
    // stores it. Conversion failures raise; the caller fails the record.
    TStoredValue ConvertValue(int column, std::string_view value);
    // The literal of a stored value in a statement written out as text.
    TParamLiteral LiteralOf(int column, const TStoredValue& value) const;
    TParamLiteral GetParamLiteral(int column, std::string_view value) {
        return LiteralOf(column, ConvertValue(column, value));
    }
    // The same literal into `into`, whose buffer is reused where it can be.
    void SetParamLiteral(int column, std::string_view value, TParamLiteral& into);

  private:
    void ClassifyFields();
    TValueKind KindOf(int column) const;

    bool FHasBinaryLob = false;
    std::vector<std::string> FDateFields;
    std::vector<std::string> FNumberFields;
    std::vector<std::string> FLobFields;
    std::vector<std::string> FNumberFieldsByType;
    TDBTableStruct* FTable = nullptr;
    std::unique_ptr<TDBHelper> FDBHelper;
    TColumnPlan FPlan;
};

// The literals of one record's values, set column by column and rendered
// into statement templates once the record is complete; a column without a
// value keeps its expression.
class TRecordLiterals {
  public:
    void Reset(std::size_t column_count);
    void BeginRecord();
    // Conversion failures raise; the caller fails the record.
    void Set(TValueRenderer& values, int column, std::string_view value);
    void Render(const TSqlTemplate& statement, std::string& out) const {
        statement.Render(FSlots, out);
    }

  private:
    std::vector<TParamLiteral> FLiterals;
    std::vector<const TParamLiteral*> FSlots;
};

}  // namespace trivanta
