#pragma once

#include <string>
#include <utility>

#include "mssql/table_creator_exec.h"
#include "mssql/table_info.h"

namespace trivanta::testing {

// A create-table dialog that accepts the proposed columns as they stand,
// under `table_name` or, when that is empty, the proposed name.
class TAcceptingCreateDialog : public TCreateTableDialog {
  public:
    explicit TAcceptingCreateDialog(std::string table_name = {})
        : FTableName(std::move(table_name)) {}

    bool ShowModal(TCreateTableCommand& command) override {
        Proposed = command.Columns();
        if (FTableName.empty()) {
            FTableName = command.ProposedTableName();
        }
        TTableInfo info;
        info.FSchema = command.Schema();
        info.FTableName = FTableName;
        for (const auto& [name, type] : command.Columns()) {
            info.FColumnNames.push_back(name);
            info.FColumnTypes.Set(name, type);
        }
        return command.CreateTable(info);
    }
    std::string GetTableName() const override { return FTableName; }

    TNameValueList Proposed;

  private:
    std::string FTableName;
};

}  // namespace trivanta::testing
