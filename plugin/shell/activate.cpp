/* The plug-in's one export. The host calls it first with its activation
 * record; until the shell's start-up is in place the plug-in refuses, so a
 * host drops it cleanly. */
#include "foundation/base.h"

extern "C" __attribute__((visibility("default"))) uint32 XTActivateCallback(void* record)
{
    (void)record;
    return xtanswerrefused;
}
