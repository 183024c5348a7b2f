/* The tag dispatcher: reads one code of a tag and carries it out. Known
 * here are the ends of a tag, the blanks between codes, the literal <, and
 * after & the switch of tag recognition, the translation tags and the
 * attribute stack; every other code is unknown (error 2) and the tag goes
 * on. Also the encodings of the encoding tag's codes, and the style-sheet
 * tag reader called after an @ in text, which here finds no style tag. */
#include "tagreader/tagcodes.h"

/* ---- ends and letters ---- */

void tagendtag(tagctx* c)
{
    c->scanstate = tagscan_text;
}

void tagendofinput(tagctx* c)
{
    c->error = tagerr_eoi;
    tagsetaction(c, tagact_end);
}

void taglineendintag(tagctx* c)
{
    tagungetc(c);
    c->error = tagerr_lineend;
    tagendtag(c);
}

int32 tagnextletter(tagctx* c)
{
    int32 ch = taggetc(c);
    if (ch < 0) {
        tagendofinput(c);
        return -1;
    }
    if (ch == 13) {
        taglineendintag(c);
        return -1;
    }
    if (ch == '>') {
        c->error = tagerr_unknowncode;
        tagendtag(c);
        return -1;
    }
    return ch;
}

bool tagoptionalletter(tagctx* c, int32 letter)
{
    int32 ch = taggetc(c);
    if (ch == letter)
        return true;
    if (ch >= 0)
        tagungetc(c);
    return false;
}

/* ---- codes ---- */

/* `<` in a tag: a literal `<` for the run; the tag ends. */
static void literalless(tagctx* c)
{
    if (c->runlen < tagrunmax)
        c->run[c->runlen++] = '<';
    c->lastchar = '<';
    tagendtag(c);
}

/* &tt, &tt2 with e: inline entries; else (optionally w, quiet) a file. */
static void translationcode(tagctx* c)
{
    int32 ch = tagnextletter(c);
    if (ch < 0)
        return;
    if (ch != 't') {
        c->error = tagerr_unknowncode;
        return;
    }
    bool escapes = tagoptionalletter(c, '2');
    if (tagoptionalletter(c, 'e')) {
        tagparselist(c, tagtteitem, nullptr, escapes ? 2 : 0);
        return;
    }
    bool quiet = tagoptionalletter(c, 'w');
    if (tagreadtoken(c, ""))
        tagttload(c, c->token, escapes, quiet);
}

/* The codes after `&`. */
static void extensioncode(tagctx* c, charattrs* target)
{
    int32 ch = tagnextletter(c);
    switch (ch) {
    case -1: return;
    case '+': tagattrpush(c); return;
    case '-': tagattrpop(c); return;
    case 'd': tagparselist(c, tagditem, nullptr, 0); return;
    case '!':
        tagparselist(c, tagmacrodefitem, nullptr, tagoptionalletter(c, '2') ? 1 : 0);
        return;
    case 'h': tagcharcode(c, 'h', target, true); return;
    case 't': translationcode(c); return;
    default: c->error = tagerr_unknowncode; return;
    }
}

/* Inside a definition whose content is skipped, the whole tag goes. */
static void skiptag(tagctx* c)
{
    for (;;) {
        int32 ch = taggetc(c);
        if (ch < 0 || ch == '>')
            break;
    }
    tagendtag(c);
}

/* tagdispatch: one code of the tag. */
void tagdispatch(tagctx* c)
{
    if (c->defstate == 3 || c->defstate == 4) {
        skiptag(c);
        return;
    }
    charattrs* target = c->defstate == 1   ? &c->defpara.cattrs
                        : c->defstate == 2 ? &c->defchar.attrs
                                           : &c->ca;
    c->error = 0;
    int32 ch = taggetc(c);
    switch (ch) {
    case -1: tagendofinput(c); return;
    case 13: taglineendintag(c); return;
    case 9:
    case 32: return;
    case '>': tagendtag(c); return;
    case '<': literalless(c); return;
    case '&': extensioncode(c, target); return;
    case '!': tagmacrocall(c); return;
    case '\\': tagspecialchar(c, target); return;
    case '$': case 'a': case 'P': case 'B': case 'I': case 'U': case 'W': case 'O':
    case 'S': case 'V': case '/': case 'K': case 'H': case '+': case '-': case '~':
    case 'N': case 'G': case 'f': case 'c': case 'z': case 'h': case 'y': case 'k':
    case 't': case 'b': case 'n': case 's': case 'p':
        tagcharcode(c, ch, target, false);
        return;
    default: c->error = tagerr_unknowncode; return;
    }
}

/* tagencodingof: the encoding of an encoding tag's code; 0 (each byte
 * its own character) for codes without one. */
int32 tagencodingof(int32 code)
{
    switch (code) {
    case tagenc_macroman: return enc_macroman;
    case tagenc_winlatin: return enc_winlatin;
    case tagenc_utf16le: return enc_utf16le;
    case tagenc_utf8: return enc_utf8;
    default: return 0;
    }
}

/* tagstyletag: what follows an @ is never a style tag here; the @ is text. */
int32 tagstyletag(tagctx* c)
{
    c->scanstate = tagscan_text;
    return 0;
}
