/* Placeholder until its module is written. */
#include "executor/exec.h"

int16 askdialog(const tunit*, tunit*, int32) { return -1; }
