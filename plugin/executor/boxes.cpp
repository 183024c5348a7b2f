/* Placeholder until its module is written. */
#include "executor/exec.h"

stmtresult execputboxnode(node*) { return sr_error; }
stmtresult exectablenode(node*) { return sr_error; }
void exectableclose(void) {}
stmtresult execproto(proto*) { return sr_error; }
void boxreset(int32) {}
int16 boxapply(int32) { return 0; }
int32 mastercount(void) { return 2; }
