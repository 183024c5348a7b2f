/* Placeholder until its module is written. */
#include "executor/exec.h"

stmtresult execnode(node*) { return sr_error; }
stmtresult execfieldsnode(node*, bool) { return sr_error; }
stmtresult execopennode(node*, bool) { return sr_error; }
