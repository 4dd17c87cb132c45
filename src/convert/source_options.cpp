/*
 * Holds a conversion source's column selection and a sample of its data, and hands out the reader
 * a run uses. Refresh reopens the concrete reader for at most kSampleRowCount rows and collects
 * every column name and the sample rows. PrepareConvert runs BeforePrepare and Refresh, drops a
 * selection that points past the columns, falls back to all columns, then sets the table
 * structure's field names and initialises the reader. SelectedIndexes hold 0-based decimal texts
 * in memory but 1-based numbers in the session file, so saving and loading shift them by one.
 */
#include "convert/source_options.h"

#include <algorithm>

#include "convert/data_reader.h"
#include "convert/option_values.h"
#include "platform/ini_file.h"
#include "platform/strings.h"
#include "values/table_struct.h"

namespace trivanta {
namespace {

// Joins the items with CRLF and strips trailing blanks, so {"A","B",""} and {"A","B"} both give
// "A\r\nB" and compare equal.
std::string JoinLines(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) {
        text += (text.empty() ? "" : "\r\n") + item;
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// Session-file lists ("1|3"): the whole text is trimmed, the pieces are not.
std::vector<std::string> SplitSessionList(const std::string& text) {
    const std::string trimmed = Trim(text);
    // A blank value yields no entries at all rather than being handed to SplitText.
    return trimmed.empty() ? std::vector<std::string>() : SplitText(trimmed, "|");
}

}  // namespace

TSourceOptions::TSourceOptions() : FTableStruct(std::make_unique<TTableStruct>()) {}
TSourceOptions::~TSourceOptions() = default;

void TSourceOptions::SaveToFile(TIniFile& file, const std::string& section) {
    std::vector<std::string> one_based;
    for (const auto& index : SelectedIndexes) {
        // The session stores 1-based numbers: indexes {"0","2"} are written as "1|3".
        one_based.push_back(std::to_string(StrToInt(index) + 1));
    }
    file.WriteString(section, "Columns", JoinText(one_based, "|"));
    file.WriteString(section, "SelectedColumnNames", JoinText(SelectedNames, "|"));
    file.WriteBool(section, "MapColumns", MapColumns);
}

void TSourceOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    // MapColumns falls back to false when the key is absent.
    MapColumns = ReadFlag(file, section, "MapColumns", false);
    // An absent or empty Columns key leaves the current selection as it is; only a present list
    // replaces it.
    if (const auto columns = file.ReadString(section, "Columns"); !columns.empty()) {
        SelectedIndexes.clear();
        // A malformed entry raises here, when the session is read.
        for (const auto& entry : SplitSessionList(columns)) {
            // Undoes the save's shift, so "1|3" loads back as {"0","2"}.
            SelectedIndexes.push_back(std::to_string(StrToInt(entry) - 1));
        }
    }
    if (const auto names = file.ReadString(section, "SelectedColumnNames"); !names.empty()) {
        SelectedNames = SplitSessionList(names);
    }
}

bool TSourceOptions::IsEqual(const TDataConvertModel& other) const {
    // Equality covers only the three settings SaveToFile persists; column names and sample rows
    // are not compared.
    const auto& that = static_cast<const TSourceOptions&>(other);
    return SelectedIndexes == that.SelectedIndexes && SelectedNames == that.SelectedNames &&
           MapColumns == that.MapColumns;
}

void TSourceOptions::Refresh() {
    // Cleared first, so if opening the reader raises, no names or rows from an earlier refresh
    // remain.
    FAllColumnNames.clear();
    FSampleRows.clear();
    FTableStruct->Reset();
    // The reader is configured before it is opened; by default this is InitDataReader.
    PrepareDataReader();
    TDataReader& reader = GetSourceReader();
    reader.OpenForSample(kSampleRowCount);
    for (int column = 0; column < reader.GetColumnCount(); ++column) {
        FAllColumnNames.push_back(reader.GetColumnName(column));
    }
    // Caps the sample at the known total: a 3-row source gives 3, an unknown total gives
    // kSampleRowCount.
    std::int64_t wanted = kSampleRowCount;
    if (!reader.IsTotalRowsUnknown()) {
        wanted = std::min<std::int64_t>(wanted, reader.GetTotalRows());
    }
    // The reader already stands on the first row after opening, so Next is called only before the
    // second and later rows, and a failed HasNext after it ends the sample early.
    for (std::int64_t row = 0; row < wanted && reader.HasNext(); ++row) {
        if (row > 0) {
            reader.Next();
            if (!reader.HasNext()) {
                break;
            }
        }
        std::vector<std::string> values;
        for (int column = 0; column < reader.GetColumnCount(); ++column) {
            values.push_back(reader.GetValue(column));
        }
        FSampleRows.push_back(std::move(values));
    }
    reader.Close();
}

std::string TSourceOptions::GetDescription() {
    return TDataConvertModel::GetDescription() + "\r\n" + "Source:" + GetSourceName();
}

bool TSourceOptions::TakesAllColumnsInOrder() {
    if (!CanUseSourceReaderDirectly()) {
        return false;
    }
    if (SelectedNames.empty()) {
        // With no saved names, only the number of selected indexes is matched against the column
        // count.
        return SelectedIndexes.size() == FAllColumnNames.size();
    }
    // Comparing the joined texts ignores trailing blank names on either side.
    return JoinLines(SelectedNames) == JoinLines(FAllColumnNames);
}

TDataReader& TSourceOptions::GetDataReader() {
    if (TakesAllColumnsInOrder()) {
        return GetSourceReader();
    }
    // The adapter exposes only the columns listed in SelectedIndexes, in that order.
    return FColumnAdapter.Wrap(GetSourceReader(), SelectedIndexes);
}

void TSourceOptions::PrepareConvert() {
    BeforePrepare();
    Refresh();
    // One out-of-range index clears the whole selection, which the next step then refills with
    // every column.
    DropInvalidSelection();
    if (SelectedIndexes.empty()) {
        SelectAllColumns();
    }
    InitTableStruct();
    InitDataReader();
}

void TSourceOptions::SelectAllColumns() {
    SelectedIndexes.clear();
    // Indexes "0" to "n-1", with the names copied alongside, so both lists agree.
    for (std::size_t index = 0; index < FAllColumnNames.size(); ++index) {
        SelectedIndexes.push_back(std::to_string(index));
    }
    SelectedNames = FAllColumnNames;
}

void TSourceOptions::InitTableStruct() {
    FTableStruct->SetFieldNames(GetSelectedColumnNames());
}

std::vector<std::string> TSourceOptions::GetSelectedColumnNames() const {
    std::vector<std::string> names;
    for (const auto& index : SelectedIndexes) {
        const int position = StrToInt(index);
        // An index outside the known columns, such as "-1", gets an empty name instead of raising.
        names.push_back(position >= 0 && position < static_cast<int>(FAllColumnNames.size())
                            ? FAllColumnNames[position]
                            : std::string());
    }
    return names;
}

void TSourceOptions::DropInvalidSelection() {
    const auto invalid = [&](const std::string& index) {
        // Only indexes at or past the column count are invalid here; negative ones are kept.
        return StrToInt(index) >= static_cast<int>(FAllColumnNames.size());
    };
    if (std::any_of(SelectedIndexes.begin(), SelectedIndexes.end(), invalid)) {
        SelectedIndexes.clear();
    }
}

int TSourceOptions::IndexOfColumn(const std::string& name) const {
    const auto found = std::find(FAllColumnNames.begin(), FAllColumnNames.end(), name);
    // Returns the position of the first exact match, or -1 when no column has that name.
    return found == FAllColumnNames.end() ? -1 : static_cast<int>(found - FAllColumnNames.begin());
}

}  // namespace trivanta
