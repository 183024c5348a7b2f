/* Placeholder until its module is written. */
#include "executor/exec.h"

void valuecopy(value* dst, const value* src) { *dst = *src; }
int16 valuetobool(const value*, int16*, bool) { return -1; }
int16 valuetonumber(const value*, double* out, bool, bool, bool) { *out = 0; return -1; }
int16 valuetoint(const value*, int32* out) { *out = 0; return -1; }
int16 valuetomeasure(const value*, xtfixed*, int32, xtfixed, xtfixed) { return -1; }
int16 valuetomsgbuf(const value*) { return -1; }
int16 valuetoustr(const value*, tunit*, int32) { return -1; }
void valuesetbool(value*, bool) {}
void valuesetint(value*, int32) {}
void valuesetustr(value*, const tunit*) {}
void valuesetcstr(value*, const char*) {}
