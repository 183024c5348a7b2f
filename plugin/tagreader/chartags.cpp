/* Placeholder until the character-attribute codes land. */
#include "tagreader/tagcodes.h"

void tagcharcode(tagctx* c, int32, charattrs*, bool)
{
    c->error = tagerr_unknowncode;
}

void tagspecialchar(tagctx* c, charattrs*)
{
    c->error = tagerr_unknowncode;
}
