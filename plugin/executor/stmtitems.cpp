/* Placeholder until its module is written. */
#include "executor/exec.h"

stmtresult execanchornode(node*) { return sr_error; }
stmtresult execmarkernode(node*) { return sr_error; }
stmtresult exechiddennode(node*) { return sr_error; }
stmtresult execasknode(node*) { return sr_error; }
