#include "ui/command_states.h"

namespace trivanta {

bool IsCommandEnabled(TMainCommand command, const TMainState& state) {
    switch (command) {
        case TMainCommand::Logon:
            return !state.LoggedOn;
        case TMainCommand::Logoff:
        case TMainCommand::SqlQuery:
        case TMainCommand::OpenSqlFile:
        case TMainCommand::DatabaseInformation:
        case TMainCommand::SelectTask:
            return state.LoggedOn;
        case TMainCommand::Settings:
        case TMainCommand::Exit:
        case TMainCommand::CreateBatchFile:
        case TMainCommand::ScheduledTasks:
        // A wizard can always write a SQL script; tables need a logon.
        case TMainCommand::Import1To1:
        case TMainCommand::Open1To1Session:
        case TMainCommand::ImportNTo1:
        case TMainCommand::OpenNTo1Session:
            return true;
        case TMainCommand::CloseWindow:
            return state.ChildWindows > 0;
        default:
            return false;
    }
}

bool IsTreeCommandEnabled(TTreeCommand command, const TTreeState& state) {
    if (!state.Attached) {
        return false;
    }
    switch (command) {
        case TTreeCommand::DropTable:
        case TTreeCommand::ViewTableStruct:
            // Enabled until a selection says otherwise; without a table the
            // command answers "Please select a table.".
            return !state.SelectionMade || state.TableSelected;
        default:
            return true;
    }
}

}  // namespace trivanta
