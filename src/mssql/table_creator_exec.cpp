/*
 * Runs a table creator's statements against an executor, maps source columns to destination types,
 * and drives the create-table dialog. TDestTableCreator builds the creator for the destination's
 * DB kind through the class registry, owns the helper, and wraps both in a TCreateTableCommand.
 * Execute fills the helper from the source options; the command then builds the column proposal
 * and shows the dialog. When the dialog's OK calls CreateTable, the creator receives the table
 * info, generates its statements, and ExecuteTableCreator runs them. The helper's MappedColumns
 * and SourceColumnNames are the state shared between the mapping and the proposal.
 */
#include "mssql/table_creator_exec.h"

#include <stdexcept>

#include "convert/source_options.h"
#include "mssql/db_dictionary.h"
#include "mssql/db_object_factory.h"
#include "mssql/sql_executor.h"
#include "mssql/table_creator.h"
#include "platform/log.h"
#include "values/table_struct.h"
#include "values/value_helpers.h"

namespace trivanta {
namespace {

// Each entry becomes "name=value" followed by CRLF; the result is used only for the debug log.
std::string ListText(const TNameValueList& list) {
    std::string text;
    for (const auto& [name, value] : list) {
        text += name + "=" + value + "\r\n";
    }
    return text;
}

}  // namespace

bool ExecuteTableCreator(TTableCreator& creator, TSqlExecutor& executor) {
    // AfterExecute is reached only when no statement throws.
    creator.BeforeExecute();
    const bool created = executor.Execute(creator.GetCreateSql());
    if (created) {
        // Index statements run only when the create statement reports success, and their own
        // results are ignored, so the answer reflects the create statement alone.
        for (const std::string& index : creator.GetIndexSqls()) {
            executor.Execute(index);
        }
    }
    creator.AfterExecute();
    return created;
}

void TTableCreateHelper::MapSourceColumns(const TNameValueList& columns, std::string_view db_kind) {
    // With no source struct, no column facts are used and each type comes from the field type name
    // alone.
    MapColumns(columns, db_kind, nullptr);
}

void TTableCreateHelper::MapSourceColumns(const TTableStruct& source, std::string_view db_kind) {
    MapColumns(source.GetFieldTypeNames(), db_kind, &source);
}

void TTableCreateHelper::MapColumns(const TNameValueList& columns, std::string_view db_kind,
                                    const TTableStruct* source) {
    GlobalLog().Debug("Source DB Type: Query");
    GlobalLog().Debug(ListText(columns));
    FTypeMap.SetDBKind(db_kind);
    // The facts give SQL Server types only.
    const bool with_facts = source != nullptr && GetDBKind(db_kind) == "MsSql";
    // Both lists are cleared first, so mapping again replaces the previous result instead of
    // extending it.
    MappedColumns.Clear();
    SourceColumnNames.clear();
    for (const auto& [name, field_type] : columns) {
        SourceColumnNames.push_back(name);
        MappedColumns.Set(name, NewColumnType(with_facts ? source->FindColumnFacts(name) : nullptr,
                                              FieldTypeByName(field_type), FTypeMap));
    }
    GlobalLog().Debug("Dest DB Type: " + std::string(db_kind));
    GlobalLog().Debug(ListText(MappedColumns));
}

TCreateTableCommand::TCreateTableCommand(TTableCreateHelper& helper, TTableCreator& creator,
                                         TDBDictionary* dictionary, TSqlExecutor* executor)
    : FHelper(helper), FCreator(creator), FDictionary(dictionary), FExecutor(executor) {}

TCreateTableCommand::~TCreateTableCommand() = default;

void TCreateTableCommand::SetDialog(std::unique_ptr<TCreateTableDialog> dialog) {
    FDialog = std::move(dialog);
}

std::string TCreateTableCommand::ProposedTableName() const {
    return FCreator.CleanTableName(FHelper.ProposedTableName);
}

TNameValueList TCreateTableCommand::BuildColumnList() const {
    // A non-empty mapping wins; the fallback below runs only when nothing was mapped.
    if (!FHelper.MappedColumns.Empty()) {
        return FHelper.MappedColumns;
    }
    TNameValueList columns;
    for (std::size_t position = 0; position < FHelper.SourceColumnNames.size(); ++position) {
        std::string name = FHelper.SourceColumnNames[position];
        if (name.empty()) {
            // Positions are zero-based. For example, the names "", "A", "A", "A" give "Field_0",
            // "A", "A_2", "A_3": the third "A" finds "A_2" taken and moves on to suffix 3.
            name = "Field_" + std::to_string(position);
        }
        if (columns.Contains(name)) {
            int suffix = 2;
            while (columns.Contains(name + "_" + std::to_string(suffix))) {
                ++suffix;
            }
            name += "_" + std::to_string(suffix);
        }
        columns.Set(name, FCreator.GetDefaultType());
    }
    return columns;
}

bool TCreateTableCommand::ShowForNewTable() {
    // Throws before any proposal is built; the dialog must be supplied through SetDialog
    // beforehand.
    if (!FDialog) {
        throw std::runtime_error("The create-table dialog is not available.");
    }
    // The proposal is rebuilt on every show, so it follows the latest mapping.
    FColumns = BuildColumnList();
    return FDialog->ShowModal(*this);
}

bool TCreateTableCommand::CreateTable(TTableInfo& info) {
    if (FExecutor == nullptr) {
        throw std::runtime_error("No database to create the table in.");
    }
    // The creator keeps only the pointer, so the info must stay alive while Generate reads it
    // here.
    FCreator.SetTableInfo(&info);
    FCreator.Generate();
    return ExecuteTableCreator(FCreator, *FExecutor);
}

TDestTableCreator::TDestTableCreator(TDBObjectFactory& destination)
    : FDBKind(destination.GetDBKind()), FExecutor(&destination.GetSqlExecutor()) {
    // Registration comes before the lookup so that the class name built from the DB kind can be
    // resolved.
    RegisterTableCreatorClasses();
    FCreator = TDBClassRegistry::CreateAs<TTableCreator>(
        QualifiedClassName(FDBKind + "TableCreator"), "TTableCreator");
    // The command keeps references to FHelper and *FCreator; FCommand is declared last, so it is
    // destroyed before both of them.
    FCommand = std::make_unique<TCreateTableCommand>(FHelper, *FCreator,
                                                     &destination.GetDictionary(), FExecutor);
    FCommand->SetSchema(destination.GetDictionary().GetDefaultSchema());
}

TDestTableCreator::~TDestTableCreator() = default;

bool TDestTableCreator::Execute() {
    if (FSourceOptions != nullptr) {
        FHelper.ProposedTableName = FSourceOptions->GetItemName();
        // The source as it stands now: the wizard may have changed it since
        // its columns were last read.
        FSourceOptions->Refresh();
        FSourceOptions->RefreshTableStruct();
        FHelper.MapSourceColumns(FSourceOptions->GetTableStruct(), FDBKind);
    }
    return FCommand->ShowForNewTable();
}

// Empty until a dialog has been set.
std::string TDestTableCreator::GetCreatedTableName() const {
    return FCommand->Dialog() == nullptr ? std::string() : FCommand->Dialog()->GetTableName();
}

}  // namespace trivanta
