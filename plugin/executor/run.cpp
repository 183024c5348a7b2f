/* Placeholder until its module is written. */
#include "executor/exec.h"

tunit runtrue[runwordcap];
tunit runfalse[runwordcap];
tunit runopen[runchevroncap];
tunit runclose[runchevroncap];
uint16 debugtree;
uint16 debugterse;
execstate ex;
void loadruntexts(void) {}
int16 execinit(void) { return -1; }
symbol* execkeyword(int32, tunit*, bool) { return nullptr; }
int16 execdecls(node*) { return -1; }
int16 execstart(xtboxref, int32, int32, int32, bool, proto*, int32, int32, int32, execrecordcb, recreader*, uint16, uint16, int32) { return 0; }
int16 execrecord(void) { return -1; }
int16 execnextrecord(void) { return -2; }
void execflush(void) {}
void execfinish(void) {}
void execterm(void) {}
void localeseparators(void) {}
void execfieldtext(int32, int32, value* out) { out->text = out->inbuf; out->length = 0; out->flags = 0; }
bool execsymtext(symbol*, value*) { return false; }
void execlockrecords(void) {}
void execunlockrecords(void) {}
int32 execvarcapacity(const symbol*) { return 0; }
