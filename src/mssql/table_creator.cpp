/*
 * Builds the SQL that creates a table and its indexes from the table info, and cleans or checks
 * the names used in it. Initialize runs the subclass hooks for the type lists and the database
 * helper, then applies the configured default field type. Generate first forces key columns NOT
 * NULL, then picks distinct written names for the columns, writes one line per column, adds a
 * primary key constraint, and finally builds one statement per index that does not touch a key
 * column. GetSql joins the create statement and the index statements. TMsSqlTableCreator supplies
 * SQL Server's types and helper and is registered under a qualified class name.
 */
#include "mssql/table_creator.h"

#include "platform/config.h"
#include "platform/strings.h"
#include "platform/text_encoding.h"
#include "values/value_text.h"

namespace trivanta {
namespace {

// Quoting characters are removed by CleanName but not reported by CheckName.
constexpr std::string_view kNamesToDelete[] = {"\"", "[", "]"};
// Removed by CleanName and reported by CheckName.
constexpr std::string_view kCharsToDelete[] = {"(", ")", "'", "#", "$"};
// Turned into underscores by CleanName and reported by CheckName.
constexpr std::string_view kTextsToReplace[] = {" ", "\t", "|", "/", ".",     ",",
                                                ";", ":",  "-", "+", "<br/>", "<br>"};
// Also turned into underscores; CheckName does not report them.
constexpr std::string_view kFullWidthToReplace[] = {"\xEF\xBC\x88", "\xEF\xBC\x89"};  // （ ）

// The text the info's flag maps hold for a set flag; a cleared NOT NULL flag is written as "0".
constexpr std::string_view kFlagSet = "-1";

// Compares case-insensitively, so "ID" and "id" count as the same name, type or index name.
bool ContainsName(const std::vector<std::string>& names, std::string_view name) {
    for (const std::string& known : names) {
        if (SameTextIgnoringCase(known, name)) {
            return true;
        }
    }
    return false;
}

// "books.book.title" -> "book.title"; "item-list.list" -> "item.list".
std::string ApplyDottedPathRule(std::string name) {
    // The parts come from the name as given, while the cuts below search the name as already
    // shortened.
    const std::vector<std::string> parts = SplitText(name, ".");
    for (std::size_t index = 0; index + 1 < parts.size(); ++index) {
        const std::string& part = parts[index];
        const std::string& next = parts[index + 1];
        // When a part is the next part plus "s", everything up to and including the first "part."
        // is dropped.
        if (part == next + "s") {
            const auto at = name.find(part + ".");
            if (at != std::string::npos) {
                name = name.substr(at + part.size() + 1);
            }
            continue;
        }
        const auto dash = part.find('-');
        // When the text after the part's first dash starts the next part, the part is cut back to
        // the text before that dash.
        if (dash != std::string::npos && next.starts_with(part.substr(dash + 1))) {
            const auto at = name.find(part);
            if (at != std::string::npos) {
                name.replace(at, part.size(), part.substr(0, dash));
            }
        }
    }
    return name;
}

// Pads 1 to 9 as "01" to "09"; 10 and above are written as they are.
std::string TwoDigits(int number) {
    return number < 10 ? "0" + std::to_string(number) : std::to_string(number);
}

}  // namespace

TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize() {
    InitTypeList();
    InitNonKeyTypes();
    FDBHelper = CreateDBHelper();
    // Taken before the configured default is applied, so the modes keep the subclass's own default
    // type.
    FFieldTypeModes = {LowerCase(FDefaultType), LowerCase(FDBHelper->GetClobTypeNames())};
    if (const std::string& configured = ConfigSettings().DefaultFieldType; !configured.empty()) {
        FDefaultType = configured;
    }
}

// The order matters: quotes and listed characters go first, then the dotted rule runs while dots
// still separate parts, then separators become underscores. For example, " [Order Date] " becomes
// "Order Date" and then "Order_Date", before being cut to the limit and finalized.
std::string TTableCreator::CleanName(std::string_view name, std::size_t limit, bool dotted) const {
    std::string result = Trim(name);
    for (std::string_view text : kNamesToDelete) {
        result = ReplaceAll(result, text, "");
    }
    for (std::string_view text : kCharsToDelete) {
        result = ReplaceAll(result, text, "");
    }
    if (dotted) {
        result = ApplyDottedPathRule(result);
    }
    for (std::string_view text : kTextsToReplace) {
        result = ReplaceAll(result, text, "_");
    }
    for (std::string_view text : kFullWidthToReplace) {
        result = ReplaceAll(result, text, "_");
    }
    return FinalizeName(Utf8Left(result, limit));
}

std::string TTableCreator::CleanTableName(std::string_view name) const {
    return CleanName(name, GetMaxTableNameLength(), false);
}

std::string TTableCreator::CleanFieldName(std::string_view name) const {
    return CleanName(name, GetMaxFieldNameLength(), true);
}

// Returns an empty string when the name is acceptable. Length is checked first, so an over-long
// name reports only its length, not its characters.
std::string TTableCreator::CheckName(std::string_view name, std::size_t limit,
                                     std::string_view what) const {
    if (CodePointCount(name) > limit) {
        return std::string(what) + " length can not > " + std::to_string(limit) + ".";
    }
    std::string found;
    // Each listed text found in the name is added once, followed by a space, in the order of the
    // lists.
    const auto collect = [&](std::string_view text) {
        if (name.find(text) != std::string_view::npos) {
            found += std::string(text) + " ";
        }
    };
    for (std::string_view text : kCharsToDelete) {
        collect(text);
    }
    for (std::string_view text : kTextsToReplace) {
        collect(text);
    }
    if (found.empty()) {
        return {};
    }
    return std::string(what) + " can not contain char \" " + found + " \".";
}

std::string TTableCreator::CheckTableName(std::string_view name) const {
    return CheckName(name, GetMaxTableNameLength(), "Table Name");
}

std::string TTableCreator::CheckFieldName(std::string_view name) const {
    return CheckName(name, GetMaxFieldNameLength(), "Field Name");
}

std::string TTableCreator::CheckIndexName(std::string_view name) const {
    return CheckName(name, GetMaxFieldNameLength(), "Index Name");
}

// Matched against whole entries of the non-key list, ignoring case, so "nvarchar(max)" matches
// "nvarchar(MAX)".
bool TTableCreator::CanBePrimaryKey(std::string_view type) const {
    return !ContainsName(FNonKeyTypes, type);
}

std::string TTableCreator::GetQualifiedTableName() const {
    return FDBHelper->GetQualifiedName(FTableInfo->FSchema, FTableInfo->FTableName);
}

// Key columns must hold a value: the primary key and the one column of a
// unique index.
void TTableCreator::MarkKeyColumnsNotNull() {
    TTableInfo& info = *FTableInfo;
    // A column the user marked NOT NULL stays so; key columns always are.
    for (const std::string& column : info.FColumnNames) {
        // Any value other than "-1", including none, is written as "0", so every column has a flag
        // before keys are added.
        if (info.FNotNull.Value(column) != kFlagSet) {
            info.FNotNull.Set(column, "0");
        }
    }
    // Each column listed in the primary key map is set, whatever its flag there.
    for (const auto& [column, flag] : info.FPrimaryKey) {
        info.FNotNull.Set(column, kFlagSet);
    }
    for (const auto& [index, columns] : info.FIndexColumns) {
        // A single-column unique index has no comma in its list; the list, trimmed, is the column
        // name.
        if (info.FIndexKinds.Value(index) == "UNIQUE" && columns.find(',') == std::string::npos) {
            info.FNotNull.Set(Trim(columns), kFlagSet);
        }
    }
}

// Keeps the same order and count as FColumnNames, which Generate relies on when it pairs the two
// by index.
std::vector<std::string> TTableCreator::WrittenColumnNames() const {
    const std::size_t limit = GetMaxFieldNameLength();
    std::vector<std::string> written;
    for (const std::string& column : FTableInfo->FColumnNames) {
        std::string name = Utf8Left(column, limit);
        if (ContainsName(written, name)) {
            // With a limit of 10, "abcdefghijX" and "abcdefghijY" both cut to "abcdefghij"; the
            // second is at the limit, so it is cut to "abcdefgh" and becomes "abcdefgh_2".
            if (CodePointCount(name) == limit) {
                name = Utf8Left(name, limit - 2);
            }
            int counter = 2;
            // Counts up from 2 until the suffixed name is free.
            while (ContainsName(written, name + "_" + std::to_string(counter))) {
                ++counter;
            }
            name += "_" + std::to_string(counter);
        }
        written.push_back(name);
    }
    return written;
}

// A column's type, default and flags belong to the column as described,
// whatever name it is written under.
std::string TTableCreator::ColumnLine(const std::string& written, const std::string& column) const {
    const TTableInfo& info = *FTableInfo;
    std::string type = info.FColumnTypes.Value(column);
    // A blank or all-space type falls back to the default type.
    if (Trim(type).empty()) {
        type = FDefaultType;
    }
    std::string line = FDBHelper->QuoteName(written) + " " + GetColumnType(type);
    if (const std::string default_value = info.FDefaults.Value(column); !default_value.empty()) {
        line += GetDefaultClause(default_value);
    }
    if (info.FNotNull.Value(column) == kFlagSet) {
        line += " not null ";
    }
    if (info.FIdentity.Value(column) == kFlagSet) {
        line += GetIdentityClause();
    }
    // Each line ends with a comma; Generate drops the last one when no constraint follows.
    return line + ",\r\n";
}

std::string TTableCreator::PrimaryKeyName() const {
    // Built from the raw table name: "Order Items-x" becomes "pk_OrderItems_x" before the limit
    // and quoting.
    std::string name = ReplaceAll(FTableInfo->FTableName, " ", "");
    name = ReplaceAll(name, "-", "_");
    return FDBHelper->QuoteIndexName(Utf8Left("pk_" + name, GetMaxFieldNameLength()));
}

void TTableCreator::Generate() {
    MarkKeyColumnsNotNull();
    const std::vector<std::string> written = WrittenColumnNames();
    std::string sql = "create table " + GetQualifiedTableName() + " (\r\n";
    std::string key_names;
    std::vector<std::string> key_columns;
    for (std::size_t index = 0; index < written.size(); ++index) {
        const std::string& column = FTableInfo->FColumnNames[index];
        sql += ColumnLine(written[index], column);
        // The key columns are gathered by their original names, to compare with index columns
        // later, and by their written names, for the constraint.
        if (FTableInfo->FPrimaryKey.Value(column) == kFlagSet) {
            key_names += FDBHelper->QuoteName(written[index]) + ",";
            key_columns.push_back(column);
        }
    }
    // The constraint is added only when there is a key column and no clause already wrote "PRIMARY
    // KEY"; it follows the last column line's comma.
    if (!key_names.empty() && UpperAscii(sql).find("PRIMARY KEY") == std::string::npos) {
        // Drops the comma after the last key name.
        key_names.pop_back();
        sql += "CONSTRAINT " + PrimaryKeyName() + " PRIMARY KEY(" + key_names + ")";
    } else {
        // Without a constraint, the trailing line break and comma of the last column line are
        // removed.
        sql = Trim(sql);
        if (!sql.empty() && sql.back() == ',') {
            sql.pop_back();
        }
    }
    FCreateSql = sql + "\r\n)" + GetTableSuffix();
    // Runs after the create statement, with the key columns it found.
    GenerateIndexes(key_columns);
}

// Index names are made unique with a counter, so a run is reproducible.
std::string TTableCreator::UniqueIndexName(std::string_view index,
                                           std::vector<std::string>& used) const {
    // Spaces are removed, the name is cut to the field name limit, and dots become underscores.
    std::string name =
        ReplaceAll(Utf8Left(ReplaceAll(index, " ", ""), GetMaxFieldNameLength()), ".", "_");
    if (ContainsName(used, name)) {
        // On a clash, the last three characters are replaced by a counter: if "ix_orders" is
        // taken, "ix_ord_01" is tried, then "ix_ord_02", and so on.
        const std::string stem = name.size() > 3 ? name.substr(0, name.size() - 3) : name;
        for (int counter = 1; ContainsName(used, name); ++counter) {
            name = stem + "_" + TwoDigits(counter);
        }
    }
    used.push_back(name);
    return name;
}

void TTableCreator::GenerateIndexes(const std::vector<std::string>& key_columns) {
    FIndexSqls.clear();
    std::vector<std::string> used;
    for (const auto& [index, column_list] : FTableInfo->FIndexColumns) {
        std::vector<std::string> columns = SplitText(column_list, ",");
        bool on_key = false;
        for (std::string& column : columns) {
            column = Trim(column);
            on_key = on_key || ContainsName(key_columns, column);
        }
        // An index with any column in the primary key is skipped entirely, even if it has other
        // columns too.
        if (on_key) {
            continue;
        }
        const bool unique = FTableInfo->FIndexKinds.Value(index) == "UNIQUE";
        FIndexSqls.push_back("create " + std::string(unique ? "unique " : "") + "index " +
                             FDBHelper->QuoteIndexName(UniqueIndexName(index, used)) + " on " +
                             GetQualifiedTableName() + " (" + FDBHelper->JoinQuotedNames(columns) +
                             ")");
    }
}

std::string TTableCreator::GetSql() const {
    std::string sql = FCreateSql;
    // Each index statement follows the create statement on its own line.
    for (const std::string& index : FIndexSqls) {
        sql += "\r\n" + index;
    }
    return sql;
}

TMsSqlTableCreator::TMsSqlTableCreator() {
    // Called from the most derived constructor, so the hooks it calls resolve to this class's
    // overrides.
    Initialize();
}

std::string TMsSqlTableCreator::GetDefaultClause(std::string_view default_value) const {
    // The value is escaped by the helper and always written as a quoted string literal.
    return " DEFAULT '" + Helper().EscapeString(default_value) + "' ";
}

std::unique_ptr<TDBHelper> TMsSqlTableCreator::CreateDBHelper() const {
    return std::make_unique<TMsSqlDBHelper>();
}

void TMsSqlTableCreator::InitTypeList() {
    FTypeList = {"bigint",
                 "binary(50)",
                 "bit",
                 "char(255)",
                 "datetime",
                 "decimal(18, 2)",
                 "float",
                 "image",
                 "int",
                 "money",
                 "nchar(255)",
                 "ntext",
                 "numeric(18, 2)",
                 "nvarchar(255)",
                 "nvarchar(MAX)",
                 "real",
                 "smalldatetime",
                 "smallint",
                 "smallmoney",
                 "sql_variant",
                 "text",
                 "timestamp",
                 "tinyint",
                 "uniqueidentifier",
                 "varbinary(50)",
                 "varbinary(MAX)",
                 "varchar(255)",
                 "varchar(MAX)",
                 "xml"};
    // Used for columns with a blank type unless the configuration overrides it in Initialize.
    FDefaultType = "nvarchar(255)";
}

void TMsSqlTableCreator::InitNonKeyTypes() {
    FNonKeyTypes = {"binary",    "image", "sql_variant",  "text",         "ntext",
                    "varbinary", "xml",   "varchar(MAX)", "nvarchar(MAX)"};
}

void RegisterTableCreatorClasses() {
    // Each call of the factory makes a new creator, which initializes itself in its constructor.
    TDBClassRegistry::Register(QualifiedClassName("MsSqlTableCreator"),
                               [] { return std::make_unique<TMsSqlTableCreator>(); });
}

}  // namespace trivanta
