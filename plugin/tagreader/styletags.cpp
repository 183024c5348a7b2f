/* Style-sheet codes inside a tag: the character-style code `@`, a name
 * with optional attribute letters after a colon. For now the code is read
 * to its end and applies nothing: no character style is looked up. */
#include "tagreader/tagcodes.h"

/* Reads the token up to one of the delimiters into *end; false when the
 * input ended (error 12, action 32) or a line end came (put back, error
 * 13, the tag ends). */
static bool readpart(tagctx* c, const char* delimiters, int32* end)
{
    bool over = false;
    int32 d = tagreadname(c, &over, delimiters);
    if (d < 0) {
        tagendofinput(c);
        return false;
    }
    if (d == 13) {
        taglineendintag(c);
        return false;
    }
    *end = d;
    return true;
}

/* tagcharstylecode: `@name>` or `@name:letters>`; the `>` ends the tag. */
void tagcharstylecode(tagctx* c)
{
    int32 end = 0;
    if (!readpart(c, ":>\r", &end))
        return;
    if (end == ':' && !readpart(c, ">\r", &end))
        return;
    tagendtag(c);
}
