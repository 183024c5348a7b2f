/* Placeholder until its module is written. */
#include "executor/exec.h"

stmtresult execsetnode(node*, bool) { return sr_error; }
