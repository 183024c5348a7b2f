/* Placeholder until its module is written. */
#include "executor/exec.h"

void chunkchars(value*, const value*, int32, int32) {}
void chunkwords(value*, const value*, int32, int32) {}
void chunkdelimited(value*, const value*, int32, int32, tunit) {}
int32 chunkcount(const value*, int32) { return 0; }
int16 textfind(const value*, const value*, int32* pos) { *pos = 0; return -1; }
