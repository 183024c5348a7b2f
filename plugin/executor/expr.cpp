/* Placeholder until its module is written. */
#include "executor/exec.h"

int16 execexprnode(node*, value*, bool) { return -1; }
int16 valuecompare(const value*, const value*, bool, int16*) { return -1; }
