/* Placeholder until its module is written. */
#include "executor/exec.h"

void textcase(const value*, value*, int32) {}
void texttrim(const value*, const value*, value*) {}
void textdec2frac(const value*, value*) {}
void textfilter(value*) {}
int16 listitem(int32, const tunit*, int32, char*) { return -1; }
bool picfilesearch(const char*, xthandle, const filespec*, const tunit*, int32) { return false; }
