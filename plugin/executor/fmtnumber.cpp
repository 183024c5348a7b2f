/* Placeholder until its module is written. */
#include "executor/exec.h"

void fmtnumber(const tunit*, const tunit*, tunit, tunit, tunit*, int32* capacity) { *capacity = 0; }
