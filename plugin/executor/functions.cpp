/* Placeholder until its module is written. */
#include "executor/exec.h"

int16 execfunction(node*, value*, value*, value*, int32) { return -1; }
