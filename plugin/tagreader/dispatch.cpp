/* The tag dispatcher: reads one code of a tag and carries it out. Known
 * here are the ends of a tag, the blanks between codes, the literal <, and
 * after & the switch of tag recognition, the translation tags and the
 * attribute stack; every other code is unknown (error 2) and the tag goes
 * on. Also the encodings of the encoding tag's codes, and the style-sheet
 * tag reader called after an @ in text, which here finds no style tag. */
#include "tagreader/tagctx.h"

/* ---- ends and letters ---- */

/* The tag ends: back to text. */
static void endtag(tagctx* c)
{
    c->scanstate = tagscan_text;
}

/* The end of input inside a tag: error 12 and the end of the source. */
static void endofinput(tagctx* c)
{
    c->error = tagerr_eoi;
    tagsetaction(c, tagact_end);
}

/* A line end inside a tag is put back to be read as text; error 13. */
static void lineend(tagctx* c)
{
    tagungetc(c);
    c->error = tagerr_lineend;
    endtag(c);
}

/* The next letter of a multi-letter code, or -1 when the code ended
 * instead: at the end of input, a line end or `>` (error 2). */
static int32 nextletter(tagctx* c)
{
    int32 ch = taggetc(c);
    if (ch < 0) {
        endofinput(c);
        return -1;
    }
    if (ch == 13) {
        lineend(c);
        return -1;
    }
    if (ch == '>') {
        c->error = tagerr_unknowncode;
        endtag(c);
        return -1;
    }
    return ch;
}

/* A letter that only may follow: taken when it is there, else put back. */
static bool optionalletter(tagctx* c, int32 letter)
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
    endtag(c);
}

/* &tt, &tt2 with e: inline entries; else (optionally w, quiet) a file. */
static void translationcode(tagctx* c)
{
    int32 ch = nextletter(c);
    if (ch < 0)
        return;
    if (ch != 't') {
        c->error = tagerr_unknowncode;
        return;
    }
    bool escapes = optionalletter(c, '2');
    if (optionalletter(c, 'e')) {
        tagparselist(c, tagtteitem, nullptr, escapes ? 2 : 0);
        return;
    }
    bool quiet = optionalletter(c, 'w');
    if (tagreadtoken(c, ""))
        tagttload(c, c->token, escapes, quiet);
}

/* The codes after `&`. */
static void extensioncode(tagctx* c)
{
    int32 ch = nextletter(c);
    switch (ch) {
    case -1: return;
    case '+': tagattrpush(c); return;
    case '-': tagattrpop(c); return;
    case 'd': tagparselist(c, tagditem, nullptr, 0); return;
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
    endtag(c);
}

/* tagdispatch: one code of the tag. */
void tagdispatch(tagctx* c)
{
    if (c->defstate == 3 || c->defstate == 4) {
        skiptag(c);
        return;
    }
    c->error = 0;
    int32 ch = taggetc(c);
    switch (ch) {
    case -1: endofinput(c); return;
    case 13: lineend(c); return;
    case 9:
    case 32: return;
    case '>': endtag(c); return;
    case '<': literalless(c); return;
    case '&': extensioncode(c); return;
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
