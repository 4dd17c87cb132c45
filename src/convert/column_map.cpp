/*
 * Keeps one row per source column of a table destination. PairColumns matches the rows with table
 * fields, LoadFromOptions restores them from saved options, and SaveToOptions writes the included
 * rows back. The source selection is stored as row indexes in decimal text plus column names.
 * Destination fields are stored in the order of the included rows, so the two lists line up only
 * through that order. Validate returns the first problem found: no included row, an empty field, a
 * field used twice, or an update key that is not mapped.
 */
#include "convert/column_map.h"

#include <algorithm>

#include "convert/dest_options.h"
#include "convert/source_options.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

// Separators of qualified names ("order.id", "ex:name", paths) that a table
// column usually spells with "_".
std::string WithUnderscores(std::string name) {
    for (char& letter : name) {
        // "order.id" becomes "order_id" and "ex:name" becomes "ex_name"; all other characters
        // stay.
        if (letter == '.' || letter == ':' || letter == '\\' || letter == '/') {
            letter = '_';
        }
    }
    return name;
}

std::string FindIgnoringCase(const std::string& name, const std::vector<std::string>& fields) {
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const std::string& field) {
        return SameTextIgnoringCase(field, name);
    });
    // The first match wins, and it comes back spelled as the table spells it.
    return found == fields.end() ? std::string() : *found;
}

bool IsSelected(const TSourceOptions& source, std::size_t row) {
    // Indexes are stored as decimal text, so the row number is compared as a string.
    const std::string index = std::to_string(row);
    return std::find(source.SelectedIndexes.begin(), source.SelectedIndexes.end(), index) !=
           source.SelectedIndexes.end();
}

}  // namespace

std::string FindTableField(const std::string& column,
                           const std::vector<std::string>& table_fields) {
    const std::string name = Trim(column);
    std::string field = FindIgnoringCase(name, table_fields);
    // Take a column " Order.ID " with fields {"order_id"}: trimmed to "Order.ID", it has no plain
    // match, and the second search finds "order_id".
    if (field.empty()) {
        field = FindIgnoringCase(WithUnderscores(name), table_fields);
    }
    return field;
}

void TColumnMap::SetSourceColumns(const std::vector<std::string>& columns) {
    FRows.clear();
    for (const std::string& column : columns) {
        TColumnMapRow row;
        row.FileColumn = column;
        FRows.push_back(row);
    }
}

void TColumnMap::PairColumns(const std::vector<std::string>& table_fields,
                             const TFormatProposal& propose) {
    if (table_fields.empty() || FRows.empty()) {
        return;
    }
    // Position pairs only a table made for exactly these columns.
    const bool by_position = table_fields.size() == FRows.size();
    for (std::size_t row_index = 0; row_index < FRows.size(); ++row_index) {
        TColumnMapRow& row = FRows[row_index];
        row.TableField = FindTableField(row.FileColumn, table_fields);
        // Position fills only rows that no name matched, so a row can take a field already matched
        // by another row; Validate then reports the duplicate.
        if (row.TableField.empty() && by_position) {
            row.TableField = table_fields[row_index];
        }
        const bool paired = !row.TableField.empty();
        // A paired row gets "NULL" as its NULLIF and, when `propose` is given, a proposed format;
        // an unpaired row gets neither.
        row.NullIf = paired ? "NULL" : "";
        row.Format = paired && propose ? propose(row.TableField, row_index) : "";
    }
}

void TColumnMap::LoadFromOptions(const TSourceOptions& source, const TDestOptions& dest) {
    const bool has_selection = !source.SelectedIndexes.empty();
    for (std::size_t row_index = 0; row_index < FRows.size(); ++row_index) {
        TColumnMapRow& row = FRows[row_index];
        // With no stored selection, every row is included.
        row.Include = !has_selection || IsSelected(source, row_index);
        if (!row.Include) {
            row.TableField.clear();
        }
    }
    const std::vector<std::string>& fields = dest.GetFieldNames();
    // `item` advances only over included rows, so the n-th stored field goes to the n-th included
    // row. Included rows past the stored fields keep their earlier pairing.
    std::size_t item = 0;
    for (TColumnMapRow& row : FRows) {
        if (!row.Include || item >= fields.size()) {
            continue;
        }
        const std::string& name = fields[item++];
        row.TableField = name;
        row.Format = dest.GetDateFormat(name);
        row.NullIf = dest.GetNullIf(name);
        row.Flag = dest.IsFlagged(name);
    }
}

void TColumnMap::SaveToOptions(TSourceOptions& source, TDestOptions& dest) const {
    // The page has no switch to turn mapping off.
    source.MapColumns = true;
    source.SelectedIndexes.clear();
    source.SelectedNames.clear();
    // The field list is rebuilt in the order of the included rows, which is the order
    // LoadFromOptions reads back.
    dest.ClearFields();
    for (std::size_t row_index = 0; row_index < FRows.size(); ++row_index) {
        const TColumnMapRow& row = FRows[row_index];
        if (!row.Include) {
            continue;
        }
        source.SelectedIndexes.push_back(std::to_string(row_index));
        source.SelectedNames.push_back(row.FileColumn);
        dest.AddField({row.TableField, row.Format, row.NullIf, row.Flag});
    }
}

std::optional<TColumnMapProblem> TColumnMap::Validate(const std::string& update_key) const {
    const auto included = [](const TColumnMapRow& row) { return row.Include; };
    if (std::none_of(FRows.begin(), FRows.end(), included)) {
        return TColumnMapProblem{"please select table fields.", -1};
    }
    for (std::size_t row_index = 0; row_index < FRows.size(); ++row_index) {
        // Messages number rows from 1, while the returned Row is 0-based for focusing.
        if (FRows[row_index].Include && Trim(FRows[row_index].TableField).empty()) {
            return TColumnMapProblem{"please config field #" + std::to_string(row_index + 1),
                                     static_cast<int>(row_index)};
        }
    }
    for (std::size_t first = 0; first < FRows.size(); ++first) {
        // Earlier rows were already compared with this one.
        for (std::size_t other = first + 1; other < FRows.size(); ++other) {
            // Field names are compared exactly here, without trimming or ignoring case.
            if (FRows[first].Include && FRows[other].Include &&
                FRows[first].TableField == FRows[other].TableField) {
                // The later row of a pair is reported: rows 2 and 5 sharing a field name field #5
                // against field #2 and focus row 4.
                return TColumnMapProblem{"field #" + std::to_string(other + 1) +
                                             " should not same as field #" +
                                             std::to_string(first + 1) + " please change it.",
                                         static_cast<int>(other)};
            }
        }
    }
    const bool key_mapped = std::any_of(FRows.begin(), FRows.end(), [&](const TColumnMapRow& row) {
        return row.Include && row.TableField == update_key;
    });
    // An empty update key passes; otherwise some included row must map exactly to it.
    if (!update_key.empty() && !key_mapped) {
        return TColumnMapProblem{"Please check Update Key: " + update_key, -1};
    }
    return std::nullopt;
}

void TColumnMap::IncludeAll(bool include) {
    for (TColumnMapRow& row : FRows) {
        row.Include = include;
    }
}

}  // namespace trivanta
