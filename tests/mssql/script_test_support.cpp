/*
 * Test helpers that drive a SQL-script destination without a database. A dictionary answers from a
 * fixed list of columns. Tab-separated text becomes source names and rows, and a runner feeds
 * those rows through the destination's data writer in a fixed order. That order is PrepareConvert
 * before the writer is taken, then the source description and sample before BeforeWork, then each
 * record, and AfterWork at the end.
 */
#include "script_test_support.h"

#include "mssql/sql_writer.h"
#include "platform/strings.h"

namespace trivanta::testing {

// Schema and table are ignored: the answer always comes from the listed columns, in list order.
TNameValueList TListedTableDictionary::GetFieldDBTypes(const std::string& /*schema*/,
                                                       const std::string& /*table*/) {
    TNameValueList types;
    for (const auto& [name, type] : FColumns) {
        types.Set(name, type);
    }
    return types;
}

std::string TListedTableDictionary::GetSelectSql(const std::string& schema,
                                                 const std::string& table) {
    return "select * from " + TMsSqlDBHelper().GetQualifiedName(schema, table);
}

std::vector<TColumnDescription> TListedTableDictionary::FetchFieldNamesAndTypes(
    const std::string& /*sql*/) {
    std::vector<TColumnDescription> columns;
    for (const auto& [name, type] : FColumns) {
        columns.push_back({name, FieldTypeOfDeclaredType(type)});
    }
    return columns;
}

TSourceRows ReadSourceRows(const std::string& text) {
    TSourceRows source;
    // CRLF becomes LF first, so text with Windows line ends splits the same way; blank lines are
    // skipped.
    for (const std::string& line : SplitText(ReplaceAll(text, "\r\n", "\n"), "\n")) {
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> values = SplitText(line, "\t");
        for (std::string& value : values) {
            // A backslash followed by n in a value becomes a real line feed.
            value = ReplaceAll(value, "\\n", "\n");
        }
        // The first non-blank line gives the column names, and every later line is a row.
        if (source.Names.empty()) {
            source.Names = values;
        } else {
            source.Rows.push_back(values);
        }
    }
    return source;
}

int RunScriptDestination(TTableDestOptions& options, const TSourceRows& source) {
    options.PrepareConvert();
    TDataWriter& writer = options.GetDataWriter();
    TTableStruct source_struct;
    source_struct.SetFieldNames(source.Names);
    writer.InitBySourceTableStruct(source_struct);
    // At most the first ten rows form the sample, so with 3 rows all 3 are passed.
    const std::size_t sample_size = std::min<std::size_t>(source.Rows.size(), 10);
    writer.ReadSourceSample(TSampleRows(source.Rows.begin(), source.Rows.begin() + sample_size));
    writer.BeforeWork();
    int failed = 0;
    for (const auto& row : source.Rows) {
        writer.BeginRecord();
        // An exception from SetValue or Write counts the row as failed and the loop goes on to the
        // next row.
        try {
            for (std::size_t column = 0; column < row.size(); ++column) {
                writer.SetValue(static_cast<int>(column), row[column]);
            }
            writer.Write();
        } catch (const std::exception&) {
            ++failed;
        }
    }
    writer.AfterWork();
    return failed;
}

}  // namespace trivanta::testing
