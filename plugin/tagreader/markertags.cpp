/* Marker codes: the item handlers of A(...) (a hidden marker with its
 * item code and bracketed name), &Cb and &Ce (link markers), &Yb and &Ye
 * (hyperlinks), XC and XI (index entries) and o(...) (OpenType features),
 * and the encoding of a link marker into the pending marker. For now the
 * handlers store nothing; the marker's bracketed name is read, so that
 * the tag goes on after it. */
#include "tagreader/tagargs.h"
#include "tagreader/tagcodes.h"

/* The `[name]` after the marker list. Anything else is error 1; a `>`, a
 * line end or the end of input is left for the dispatcher, so that the
 * tag still ends there and a line end is still read as text. */
static void markername(tagctx* c)
{
    int32 ch = taggetc(c);
    if (ch != '[') {
        if (ch == '>' || ch == taglineend)
            tagungetc(c);
        if (c->error == 0)
            c->error = tagerr_badarg;
        return;
    }
    bool over = false;
    int32 d = tagreadname(c, &over, "]\r");
    if (d == taglineend)
        tagungetc(c);
    if ((d != ']' || over) && c->error == 0)
        c->error = tagerr_badarg;
}

/* tagmarkeritem: A(...); at the end of a list that was closed (the tag
 * and the input go on) its name follows. */
void tagmarkeritem(tagctx* c, int16 item, int16, void*, int32)
{
    if (item == -3 && c->scanstate == tagscan_tag && c->error != tagerr_eoi)
        markername(c);
}

/* taglinkitem: &Cb (B 1) and &Ce (B 0). */
void taglinkitem(tagctx*, int16, int16, void*, int32) {}

/* taglinkencode: the link marker as the pending marker's data; none yet. */
bool taglinkencode(tagctx* c)
{
    c->marker.length = 0;
    return true;
}

/* taghyperlinkitem: &Yb (B 1) and &Ye (B 0). */
void taghyperlinkitem(tagctx*, int16, int16, void*, int32) {}

/* tagindexitem: XC and XI. */
void tagindexitem(tagctx*, int16, int16, void*, int32) {}

#if MORVIT_HOST != 6
/* tagotfitem: o(...); A the character target. */
void tagotfitem(tagctx*, int16, int16, void*, int32) {}
#endif
