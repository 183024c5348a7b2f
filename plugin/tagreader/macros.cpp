/* Placeholder until macros land. */
#include "tagreader/tagcodes.h"

void tagmacrocall(tagctx* c)
{
    c->error = tagerr_unknowncode;
}

void tagmacrodefitem(tagctx* c, int16, int16, void*, int32)
{
    c->error = tagerr_unknowncode;
}
