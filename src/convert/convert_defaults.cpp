/*
 * Holds the process-wide cap on records between progress reports, 1000 until set.
 */
#include "convert/convert_defaults.h"

namespace trivanta {
namespace {

int progress_step_cap = 1000;

}  // namespace

int GetProgressStepCap() {
    return progress_step_cap;
}
void SetProgressStepCap(int records) {
    progress_step_cap = records;
}

}  // namespace trivanta
