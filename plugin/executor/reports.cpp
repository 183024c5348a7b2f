/* Placeholder until its module is written. */
#include "executor/exec.h"

int16 execreport(int16, int16, const char*, int32, int16) { return -1; }
int16 execerror(int32, int16, int16, const tunit*) { return -1; }
void execwarncount(int16, int16, int32) {}
int16 execnotyet(const char*) { return -1; }
