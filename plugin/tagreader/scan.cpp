/* The scan loop: tagscan acknowledges the consumer's action and reads in
 * the tag, style-tag and text states until the next one is posted. Text
 * goes into runs of at most 255 units (host 6: 256 bytes) that end at line
 * ends; control characters are mapped, straight quotes and double hyphens
 * made typographic on request. Also the &d tag's switch of tag recognition. */
#include "foundation/hostapi.h"
#include "foundation/ustring.h"
#include "tagreader/tagargs.h"

/* Units a run holds before it is ended. */

/* The typographic characters of the build. */
#if MORVIT_HOST != 6
constexpr int32 emdash = 0x2014, leftsingle = 0x2018, rightsingle = 0x2019;
#else
constexpr int32 emdash = 0x97, leftsingle = 0x91, rightsingle = 0x92;
#endif

/* Actions after which a quote opens: boxes, tables, markers and the rest,
 * and the missing character style. */
static bool isstructural(int32 action)
{
    return action == tagact_charstylemissing ||
           (action >= tagact_textboxstart && action <= tagact_end);
}

static bool islineend(int32 ch)
{
    return ch == 11 || ch == 12 || ch == 13;
}

/* Posts action 1 when the error code is set; true when it did. */
static bool posterror(tagctx* c)
{
    if (c->error == 0)
        return false;
    tagsetaction(c, tagact_error);
    return true;
}

/* tagflushrun: ends the run. Outside a style definition a run of at least
 * one unit is posted as action 3; inside one it is dropped, and its line
 * end posts the definition's action (state 5 just returns to 0). */
bool tagflushrun(tagctx* c)
{
    if (c->runlen <= 0)
        return false;
    int32 last = c->run[c->runlen - 1];
    c->lineend = islineend(last) ? 1 : 0;
    if (c->defstate == 0) {
        c->lastchar = uint16(last);
        tagsetaction(c, tagact_text);
        return true;
    }
    c->runlen = 0;
    if (c->lineend == 0)
        return false;
    switch (c->defstate) {
    case 1: tagsetaction(c, tagact_parastyledef); return true;
    case 2: tagsetaction(c, tagact_charstyledef); return true;
    case 3: tagsetaction(c, tagact_def8); return true;
    case 4: tagsetaction(c, tagact_def9); return true;
    default: c->defstate = 0; return false;
    }
}

/* tagcontrolchar: 7, 9, 11-13, 15, 17-20, 29 and 30 stay; 16 becomes the
 * punctuation space and 31 the soft hyphen (host 6: both stay); the rest
 * is dropped (-2). */
int32 tagcontrolchar(int32 ch)
{
    switch (ch) {
    case 7: case 9: case 11: case 12: case 13: case 15:
    case 17: case 18: case 19: case 20: case 29: case 30:
        return ch;
    case 16: return kHostVersion == 6 ? 16 : 0x2008;
    case 31: return kHostVersion == 6 ? 31 : 0x00AD;
    default: return -2;
    }
}

/* tagquoteopens: whether a quote q after the character p opens: after
 * blanks, breaks, opening brackets and opening quotes. */
bool tagquoteopens(int32 prev, int32 quote)
{
    switch (prev) {
    case 7: case 9: case 11: case 12: case 13: case 15: case 30: case 32:
    case '(': case '[': case '{':
        return true;
    default:
        break;
    }
#if MORVIT_HOST != 6
    if (prev == 0x2002 || prev == 0x2008 || prev == 0x201C)
        return true;
    if (prev == 0x2018 && quote != 0x27)
        return true;
    int32 yes = 0;
    return xt.cclass.isspace(uint32(prev), &yes) == 0 && yes != 0;
#else
    return prev == 16 || prev == 0xA0 || prev == 0x93 || (prev == 0x91 && quote != 0x27);
#endif
}

/* The typographic form of ch: "--" as one dash, straight quotes curly. */
static int32 smartchar(tagctx* c, int32 ch)
{
    if (ch == '-') {
        int32 next = taggetc(c);
        if (next == '-')
            return emdash;
        if (next >= 0)
            tagungetc(c);
        return ch;
    }
    if (ch == 0x27)
        return tagquoteopens(c->lastchar, 0x27) ? leftsingle : rightsingle;
    if (ch == 0x22)
        return tagquoteopens(c->lastchar, 0x22) ? c->openquote : c->closequote;
    return ch;
}

/* Appends a character to the run (-2: dropped) and ends the run when it is
 * full, at a line end, and for every character while kerning or a page
 * number is set. True when ending it posted an action. A run is ended
 * before it fills, and the caller makes sure a surrogate pair fits. */
static bool appendchar(tagctx* c, int32 ch)
{
    if (ch == -2)
        return false;
    if (kHostVersion == 6 || ch <= 0xFFFF)
        c->run[c->runlen++] = tunit(ch);
    else
        c->runlen = int16(c->runlen + uputchar(ch, c->run + c->runlen));
    c->lastchar = uint16(ch);
    if (c->runlen >= tagrunlimit || islineend(ch) || c->ca.kern != 0 || c->pagekind != 0)
        return tagflushrun(c);
    return false;
}

/* One character in the text state; true when the scan returns. */
static bool scantext(tagctx* c)
{
    int32 ch = taggetc(c);
    if (ch < 0) {
        if (!tagflushrun(c))
            tagsetaction(c, tagact_end);
        return true;
    }
#if MORVIT_HOST != 6
    /* a surrogate pair travels whole: end the run first when the pair
     * would not fit, then read the pair again */
    if (ch >= 0xD800 && ch <= 0xDBFF && c->runlen > tagrunlimit - 2) {
        tagungetc(c);
        return tagflushrun(c);
    }
#endif
    ch = tagwholechar(c, ch);
    if (ch == '<' && c->tagson) {
        c->scanstate = tagscan_tag;
        return tagflushrun(c);
    }
    if (c->tablelevel >= 0 && c->tablelevel < tagmaxtables &&
        (c->tableflags[c->tablelevel] & tabflag_intextcell) == 0)
        return posterror(c); /* text between table tags outside a text cell */
    if (ch == '@' && c->tagson) {
        c->scanstate = tagscan_styletag;
        return tagflushrun(c);
    }
    if (ch < 32 && c->keepcontrols == 0)
        ch = tagcontrolchar(ch);
    if (c->smart != 0)
        ch = smartchar(c, ch);
    if (appendchar(c, ch))
        return true;
    return posterror(c);
}

/* One code of a tag; true when the scan returns. */
static bool scantag(tagctx* c)
{
    tagdispatch(c);
    if (isstructural(c->action)) {
        c->lastchar = 13;
        return true;
    }
    if (c->action != tagact_none)
        return true;
    if (tagflushrun(c))
        return true;
    return posterror(c);
}

/* The style-sheet tag after an @; true when the scan returns. */
static bool scanstyletag(tagctx* c)
{
    int32 found = tagstyletag(c);
    if (c->scanstate == tagscan_styletag)
        c->scanstate = tagscan_text;
    if (found == 0) {
        if (appendchar(c, '@'))
            return true;
        return posterror(c);
    }
    if (c->action != tagact_none) {
        if (c->action == tagact_parastylemissing || isstructural(c->action))
            c->lastchar = 13;
        return true;
    }
    return posterror(c);
}

/* tagscan: acknowledges the posted action and reads until the next. */
int32 tagscan(tagctx* c)
{
    if (c->nobreakone != 0) {
        c->ca.face &= uint16(~0x80u);
        c->nobreakone = 0;
    }
    c->pagekind = 0;
    c->runlen = 0;
    c->error = 0;
    if (!tagsetaction(c, tagact_none))
        return c->action;
    for (;;) {
        bool done;
        switch (c->scanstate) {
        case tagscan_tag: done = scantag(c); break;
        case tagscan_styletag: done = scanstyletag(c); break;
        default: done = scantext(c); break;
        }
        if (done)
            return c->action;
    }
}

/* tagditem: the &d list's first item, 0 or 1, switches tag recognition;
 * a bare value changes nothing. */
void tagditem(tagctx* c, int16 item, int16 sub, void* a, int32 b)
{
    (void)a;
    (void)b;
    if (item != 0 || sub != -1)
        return;
    int16 v = int16(c->tagson);
    if (tagparseint(c, &v, 0, 0, 1, measure_refuse))
        c->tagson = uint16(v);
}
