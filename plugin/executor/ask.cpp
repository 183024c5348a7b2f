/* The query dialog of the `ask` statement, which comes with a later
 * version of Morvit: asking reports that it is not available yet. */
#include "executor/exec.h"

int16 askdialog(const tunit*, tunit*, int32)
{
    execnotyet("The ask dialog is not available yet in this version of Morvit.");
    return -1;
}
