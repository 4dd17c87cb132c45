/*
 * Builds the create-table flow and the view-only table-structure dialog on top of the table
 * creators. TNewTableCreator wraps a destination table creator whose command shows the
 * create-table dialog through a small adapter, and RunNewTableDialog runs that flow once.
 * ShowTableStructDialog reads a table's info from the dictionary and shows it read-only in the
 * same dialog class.
 */
#include "mssql/db_dictionary.h"
#include "mssql/db_object_factory.h"
#include "mssql/table_creator.h"
#include "mssql/table_creator_exec.h"
#include "ui/create_table_dialog.h"
#include "ui/prompts.h"

namespace trivanta {

// The creator classes are registered before the lookup, which uses a name built from the database
// kind: kind "X" asks for the qualified "XTableCreator" as a TTableCreator.
std::unique_ptr<TTableCreator> CreateTableCreatorFor(const std::string& db_kind) {
    RegisterTableCreatorClasses();
    return TDBClassRegistry::CreateAs<TTableCreator>(QualifiedClassName(db_kind + "TableCreator"),
                                                     "TTableCreator");
}

namespace {

// The command's view of the dialog.
class TDialogAdapter : public TCreateTableDialog {
  public:
    explicit TDialogAdapter(TCreateTableDlg& dialog) : FDialog(dialog) {}
    // The dialog is prepared with the command before it runs, and the outcome comes from the
    // dialog's own Result rather than from the value exec returns.
    bool ShowModal(TCreateTableCommand& command) override {
        FDialog.PrepareForNewTable(command);
        FDialog.exec();
        return FDialog.Result();
    }
    std::string GetTableName() const override { return FDialog.GetTableName().toStdString(); }

  private:
    TCreateTableDlg& FDialog;
};

}  // namespace

TNewTableCreator::TNewTableCreator(QWidget* parent, TDBObjectFactory& factory,
                                   const std::string& schema, TSourceOptions* source)
    : FDestCreator(std::make_unique<TDestTableCreator>(factory)),
      FDialog(new TCreateTableDlg(parent)) {
    FDestCreator->SetSourceOptions(source);
    // An empty schema falls back to the dictionary's default schema.
    Command().SetSchema(schema.empty() ? factory.GetDictionary().GetDefaultSchema() : schema);
    Command().SetDialog(std::make_unique<TDialogAdapter>(*FDialog));
}

// The creator is destroyed first because its command owns the adapter, which holds a reference to
// the dialog; deleting the dialog first would leave that reference dangling.
TNewTableCreator::~TNewTableCreator() {
    FDestCreator.reset();
    delete FDialog;
}

TCreateTableCommand& TNewTableCreator::Command() {
    return FDestCreator->Command();
}

bool TNewTableCreator::Execute() {
    return FDestCreator->Execute();
}

// Returns whatever Execute reports for the one run.
bool RunNewTableDialog(QWidget* parent, TDBObjectFactory& factory, const std::string& schema) {
    TNewTableCreator creator(parent, factory, schema);
    return creator.Execute();
}

void ShowTableStructDialog(QWidget* parent, TDBObjectFactory& factory, const std::string& schema,
                           const std::string& table) {
    std::unique_ptr<TTableInfo> info;
    // A failed lookup shows its error and no dialog.
    try {
        info = factory.GetDictionary().GetTableInfo(schema, table);
    } catch (const std::exception& error) {
        Prompter().ShowError(parent, error.what());
        return;
    }
    // The creator must outlive the dialog, which is given only a raw pointer to it.
    const std::unique_ptr<TTableCreator> creator = CreateTableCreatorFor(factory.GetDBKind());
    TCreateTableDlg dialog(parent);
    dialog.SetViewOnly();
    dialog.SetTableCreator(creator.get());
    dialog.SetDictionary(&factory.GetDictionary());
    dialog.FillFromTableInfo(*info);
    dialog.exec();
}

}  // namespace trivanta
