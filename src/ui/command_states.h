#pragma once

// Which main-window commands are enabled in which state. Kept apart from the
// window so the rules read as one table and are tested without one.
namespace trivanta {

enum class TMainCommand {
    Logon,
    Logoff,
    SqlQuery,
    OpenSqlFile,
    DatabaseInformation,
    Settings,
    Exit,
    CloseWindow,
    // The folder wizard commands wait for their window.
    Import1To1,
    ImportNTo1,
    Open1To1Session,
    OpenNTo1Session,
    SelectTask,
    // The batch-file dialog chooses its session itself; neither needs a logon.
    CreateBatchFile,
    ScheduledTasks,
};

struct TMainState {
    bool LoggedOn = false;
    int ChildWindows = 0;
};

bool IsCommandEnabled(TMainCommand command, const TMainState& state);

// Tree commands: Drop Table and View Table Struct need a table; the rest of
// the five need a logon.
enum class TTreeCommand { Refresh, CreateTable, DropTable, ViewTableStruct, ViewTableData };

struct TTreeState {
    bool Attached = false;
    bool TableSelected = false;
    // Before the first selection the tree has not chosen anything yet.
    bool SelectionMade = false;
};

bool IsTreeCommandEnabled(TTreeCommand command, const TTreeState& state);

}  // namespace trivanta
