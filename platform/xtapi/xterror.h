/* Host error reporting and the cursor. */
#pragma once

#include "xtapi/xttypes.h"

enum : int32 { cursor_standard = 0, cursor_busy = -1 };

struct xterrsvc {
    void (*reporterror)(int32 code, const char* what); /* the host shows its own message for the code */
    void (*setcursor)(int32 cursor);
    int32 (*caretshowing)(void);                     /* 1 while the text caret is showing, else 0 */
    void (*hidecaret)(void);
};
