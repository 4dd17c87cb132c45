#pragma once

namespace trivanta {

// The largest number of records between two progress reports of a run.
int GetProgressStepCap();
void SetProgressStepCap(int records);

}  // namespace trivanta
