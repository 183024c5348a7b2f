/* Host memory service: movable handles, plain pointers, the last memory
 * error and 16.16 arithmetic. The same table serves hosts 8, 7 and 6. */
#pragma once

#include "xtapi/xttypes.h"

struct xtmemsvc {
    xthandle (*newhandle)(int32 size, int32 clear);   /* 0 when out of memory; cleared when asked */
    int32 (*sethandlesize)(xthandle h, int32 size);   /* 0, or -108; the block may move, keeps its bytes */
    int32 (*gethandlesize)(xthandle h);               /* bytes, or -1 for no such handle */
    void* (*lockhandle)(xthandle h);                  /* address of the bytes, until unlocked or resized */
    void (*unlockhandle)(xthandle h);                 /* balances lockhandle */
    void* (*handleaddr)(xthandle h);                  /* address of the bytes without locking */
    void (*disposehandle)(xthandle h);                /* frees; 0 is ignored */
    void* (*newptr)(int32 size, int32 clear);         /* null when out of memory */
    void (*disposeptr)(void* p);                      /* frees; null is ignored */
    int32 (*memerror)(void);                          /* result of the last memory call: 0 or -108 */
    xtfixed (*fixmul)(xtfixed a, xtfixed b);          /* a x b in 16.16 */
    xtfixed (*fixdiv)(xtfixed a, xtfixed b);          /* a / b in 16.16; b = 0 gives 0x7FFF0000 */
};
