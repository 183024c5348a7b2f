/* Tables built from queued table definitions: the table start and the
 * move to the next cell as the flush carries them out. Host tables are not
 * built yet: a table start leaves the table state at none, so the cells'
 * output goes into the story, and a cell move does nothing. */
#include "executor/output.h"

/* outtablebegin: the table start of the command and the later ones of its
 * queue. */
void outtablebegin(outctx*, outcmd*) {}

/* outcellmove: closes the open cell and opens the next one. */
void outcellmove(outctx*) {}
