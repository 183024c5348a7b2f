/* The character-attribute codes of a tag: style bits, style-sheet forms
 * and codes with a value (clamped, `$` the style sheets' value), then the
 * font and colour lookups by name, and the special characters after a
 * backslash, which go straight into the run. */
#include <cstdint>

#include "foundation/hostapi.h"
#include "foundation/hosttext.h"
#include "foundation/ustring.h"
#include "tagreader/tagargs.h"
#include "tagreader/tagcodes.h"

constexpr xtfixed one = 0x10000;           /* 1.0, also 100% */
constexpr uint16 nobreakbit = 0x80;
constexpr uint16 verticalscale = 0x1;      /* bit of scaleflags */
constexpr uint16 readermask = 0x3;         /* the field of G in readerbits */
constexpr int32 lookupnamesize = 64;       /* a name of 64 bytes or more is not found */
constexpr int32 hostnamesize = 256;        /* names the host writes back */
constexpr int32 pagenumberchar = 4;
constexpr int32 measure_length = 0;        /* no kind flag: a length in points */

/* Units a run holds, as the scan loop fills it. */

/* ---- style bits ---- */

/* A style code: its bit and the bit that excludes it (0 none). */
struct stylecode {
    int32 code;
    uint16 bit;
    uint16 excludes;
};

static const stylecode stylecodes[] = {
    {'B', 0x1, 0},         /* bold */
    {'I', 0x2, 0},         /* italic */
    {'U', 0x4, 0x1000},    /* underline */
    {'W', 0x1000, 0x4},    /* word underline */
    {'O', 0x8, 0},         /* outline */
    {'S', 0x10, 0},        /* shadow */
    {'+', 0x20, 0x40},     /* superscript */
    {'-', 0x40, 0x20},     /* subscript */
    {'V', 0x100, 0},       /* superior */
    {'/', 0x200, 0},       /* strike-through */
    {'K', 0x400, 0x800},   /* all caps */
    {'H', 0x800, 0x400},   /* small caps */
    {0, 0, 0},
};

static const stylecode* findstyle(int32 code)
{
    for (const stylecode* s = stylecodes; s->code != 0; ++s)
        if (s->code == code)
            return s;
    return nullptr;
}

/* Toggles (or with set, sets) the code's bit and clears the one it
 * excludes; false when the code is no style code. */
static bool applystyle(charattrs* t, int32 code, bool set)
{
    const stylecode* s = findstyle(code);
    if (s == nullptr)
        return false;
    uint16 face = set ? uint16(t->face | s->bit) : uint16(t->face ^ s->bit);
    t->face = uint16(face & ~s->excludes);
    return true;
}

/* `~` and a style code: the code's bit is set instead of toggled. */
static void setstyle(tagctx* c, charattrs* t)
{
    int32 ch = tagnextletter(c);
    if (ch < 0)
        return;
    if (!applystyle(t, ch, true))
        c->error = tagerr_unknowncode;
}

/* ---- the style sheets' attributes ---- */

/* After a `$` already read: a second `$` chooses the character style's
 * attributes, anything else (put back) the paragraph style's. */
static const charattrs* stylesource(tagctx* c)
{
    int32 ch = taggetc(c);
    if (ch == '$')
        return &c->scratchchar.attrs;
    if (ch >= 0)
        tagungetc(c);
    return &c->scratchpara.cattrs;
}

/* `$`, `$$`: the style bits of the paragraph or the character style. */
static void facefromstyle(tagctx* c, charattrs* t)
{
    t->face = stylesource(c)->face;
}

/* `a$`, `a$$`: the whole target := the style's attributes; `a` with
 * anything else leaves that unit for the next code (error 1). */
static void allfromstyle(tagctx* c, charattrs* t)
{
    int32 ch = taggetc(c);
    if (ch != '$') {
        if (ch >= 0)
            tagungetc(c);
        c->error = tagerr_badarg;
        return;
    }
    *t = *stylesource(c);
}

/* `N0`, `N1`, `N$`, `N$$`: the no-break bit. Anything else is error 10; a
 * `>` or a line end there is left for the next code, so that it still ends
 * the tag (and the line end is still text). */
static void nobreakcode(tagctx* c, charattrs* t)
{
    int32 ch = taggetc(c);
    switch (ch) {
    case '0': t->face = uint16(t->face & ~nobreakbit); return;
    case '1': t->face = uint16(t->face | nobreakbit); return;
    case '$': {
        uint16 bit = uint16(stylesource(c)->face & nobreakbit);
        t->face = uint16((t->face & ~nobreakbit) | bit);
        return;
    }
    default:
        if (ch == '>' || ch == taglineend)
            tagungetc(c);
        c->error = tagerr_range;
        return;
    }
}

#if MORVIT_HOST != 6
/* `G$`, `G$$` copy the reader's two-bit field from a style; otherwise an
 * integer 0 to 1 becomes the field. */
static void readerbitscode(tagctx* c, charattrs* t)
{
    int32 ch = taggetc(c);
    if (ch == '$') {
        uint16 bits = uint16(stylesource(c)->readerbits & readermask);
        t->readerbits = uint16((t->readerbits & ~readermask) | bits);
        return;
    }
    if (ch >= 0)
        tagungetc(c);
    int16 v = int16(t->readerbits & readermask);
    if (tagreadint(c, &v, 0, 0, 1, 0))
        t->readerbits = uint16((t->readerbits & ~readermask) | (v & readermask));
}
#endif

/* ---- codes with a value ---- */

/* -v, kept inside the 32-bit range. */
static xtfixed negate(xtfixed v)
{
    return v == INT32_MIN ? INT32_MAX : -v;
}

/* One value code's argument: the current value for the relative forms,
 * the style value for `$`, clamped to min .. max; false (field unchanged)
 * when it cannot be read. */
static bool readvalue(tagctx* c, xtfixed* field, xtfixed def, int32 kind, xtfixed min,
                      xtfixed max)
{
    xtfixed v = *field;
    if (!tagreadmeasure(c, &v, def, kind | measure_relative | measure_default, min, max))
        return false;
    *field = v;
    return true;
}

/* `h`, `y`, `&h`: the scale in the given direction. The record holds one
 * scale and its direction; a scale in the other direction counts as 100%. */
static void scalecode(tagctx* c, charattrs* t, bool vertical, bool zeroallowed)
{
    const charattrs& s = c->scratchchar.attrs;
    bool stylevertical = (s.scaleflags & verticalscale) != 0;
    bool curvertical = (t->scaleflags & verticalscale) != 0;
    xtfixed def = stylevertical == vertical ? s.hscale : one;
    xtfixed v = curvertical == vertical ? t->hscale : one;
    if (!readvalue(c, &v, def, measure_percent, zeroallowed ? 0 : one / 4, 4 * one))
        return;
    t->hscale = v;
    if (vertical)
        t->scaleflags = uint16(t->scaleflags | verticalscale);
    else
        t->scaleflags = uint16(t->scaleflags & ~verticalscale);
}

/* `b` (points) and `br` (percent of the size): the baseline shift, kept as
 * a multiple of the size with its sign turned. `b` turns the sign only
 * when the version of the text is above 0; `br` always. */
static void shiftcode(tagctx* c, charattrs* t)
{
    const charattrs& s = c->scratchchar.attrs;
    xtfixed v = 0;
    if (tagoptionalletter(c, 'r')) {
        if (tagreadmeasure(c, &v, negate(s.baseshift), measure_percent | measure_default,
                           -3 * one, 3 * one))
            t->baseshift = negate(v);
        return;
    }
    bool turned = c->version > 0;
    xtfixed size = t->size;
    xtfixed lo = xt.mem.fixmul(size, -3 * one);
    xtfixed hi = xt.mem.fixmul(size, 3 * one);
    if (lo > hi) {
        xtfixed x = lo;
        lo = hi;
        hi = x;
    }
    xtfixed def = xt.mem.fixmul(s.baseshift, size);
    if (turned)
        def = negate(def);
    if (!tagreadmeasure(c, &v, def, measure_default, lo, hi))
        return;
    /* a record without a size holds no shift (rather than the host's
     * answer to a division by 0) */
    xtfixed multiple = size != 0 ? xt.mem.fixdiv(v, size) : 0;
    t->baseshift = turned ? negate(multiple) : multiple;
}

#if MORVIT_HOST != 6
/* `n`: the language, 0 to 106. */
static void languagecode(tagctx* c, charattrs* t)
{
    int16 v = t->language;
    if (tagreadint(c, &v, c->scratchchar.attrs.language, 0, 106, measure_default))
        t->language = uint8(v);
}
#endif

/* ---- fonts and colours ---- */

/* The 8-bit name of the font into out (256 bytes); empty when the host
 * has none. */
static void fontname(char* out, int16 font)
{
    out[0] = 0;
#if MORVIT_HOST == 8
    if (getfontname(font, out) != 0)
        out[0] = 0;
#else
    if (xt.font.name(font, out) != 0)
        out[0] = 0;
    out[hostnamesize - 1] = 0;
#endif
}

/* The name as Windows Latin into out (256 bytes); false when it takes 64
 * bytes or more. */
static bool lookupname(char* out, const tunit* name)
{
    out[0] = 0;
    return cstrcatustr(out, lookupnamesize, name) == 0;
}

/* tagfontid: the host font of the name. */
bool tagfontid(int16* id, const tunit* name)
{
    /* the host writes its spelling back into the buffer: 256 bytes */
    char buf[hostnamesize];
    if (name == nullptr || !lookupname(buf, name))
        return false;
    int16 font = 0;
#if MORVIT_HOST == 8
    if (!findfontbyname(0, buf, 0, 0, &font))
        return false;
#else
    if (xt.font.findbyname(0, buf, 0, 0, &font) != 0)
        return false;
#endif
    *id = font;
    return true;
}

/* The host colour id of a one-letter colour name; -1 for any other. */
static int32 lettercolor(const tunit* name)
{
    if (name[0] == 0 || name[1] != 0)
        return -1;
    switch (name[0]) {
    case 'C': case 'c': return color_cyan;
    case 'K': case 'k': return color_black;
    case 'M': case 'm': return color_magenta;
    case 'W': case 'w': return color_white;
    case 'Y': case 'y': return color_yellow;
    default: return -1;
    }
}

/* tagcolorid: a one-letter name, else the document's colour of the name. */
bool tagcolorid(int16* id, const tunit* name, xtdocref doc)
{
    if (name == nullptr)
        return false;
    int32 color = lettercolor(name);
    if (color < 0) {
        char buf[hostnamesize];
        if (!lookupname(buf, name))
            return false;
#if MORVIT_HOST == 8
        color = findcolorbyname(doc, buf, 0);
        if (color == color_none)
            return false;
#else
        if (xt.color.findbyname(doc, buf, 0, &color) != 0)
            return false;
#endif
    }
    *id = int16(color);
    return true;
}

/* tagcolorname: the colour's name from the document's colour list. */
bool tagcolorname(char* out, int32 color, xtdocref doc)
{
    (void)doc; /* the host names the colours of the current document */
    out[0] = 0;
#if MORVIT_HOST == 8
    bool found = getcolorname(color, 0, 0, out) == 0;
#else
    bool found = xt.color.name(color, 0, 0, out) == 0;
    out[hostnamesize - 1] = 0;
#endif
    if (!found)
        out[0] = 0;
    return found;
}

/* `f`: the font by name; `$` names the character style's font. */
static void fontcode(tagctx* c, charattrs* t)
{
    char def[hostnamesize];
    fontname(def, c->scratchchar.attrs.font);
    if (!tagreadtoken(c, def))
        return;
    int16 id = 0;
    if (tagfontid(&id, c->token))
        t->font = id;
    else
        c->error = tagerr_font;
}

/* `c`: the colour by name; `$` names the character style's colour. */
static void colorcode(tagctx* c, charattrs* t)
{
    char def[hostnamesize];
    tagcolorname(def, c->scratchchar.attrs.colorid, c->doc);
    if (!tagreadtoken(c, def))
        return;
    int16 id = 0;
    if (tagcolorid(&id, c->token, c->doc))
        t->colorid = id;
    else
        c->error = tagerr_color;
}

/* tagcharattrcode: one character-attribute code on the target. */
void tagcharattrcode(tagctx* c, int32 code, charattrs* t, bool zeroallowed)
{
    if (t == nullptr) {
        c->error = tagerr_unknowncode;
        return;
    }
    const charattrs& s = c->scratchchar.attrs;
    switch (code) {
    case '$': facefromstyle(c, t); return;
    case 'a': allfromstyle(c, t); return;
    case 'P': t->face = 0; return;
    case '~': setstyle(c, t); return;
    case 'N': nobreakcode(c, t); return;
    case 'f': fontcode(c, t); return;
    case 'c': colorcode(c, t); return;
    case 'z': readvalue(c, &t->size, s.size, measure_length, 2 * one, 720 * one); return;
    case 'h': scalecode(c, t, false, zeroallowed); return;
    case 'y': scalecode(c, t, true, false); return;
    case 'k': readvalue(c, &t->kern, s.kern, measure_number, -500 * one, 500 * one); return;
    case 't': readvalue(c, &t->track, s.track, measure_number, -500 * one, 500 * one); return;
    case 's': readvalue(c, &t->shade, s.shade, measure_percent, 0, one); return;
    case 'b': shiftcode(c, t); return;
#if MORVIT_HOST != 6
    case 'G': readerbitscode(c, t); return;
    case 'n': languagecode(c, t); return;
    case 'p': readvalue(c, &t->opacity, s.opacity, measure_percent, 0, one); return;
#endif
    default:
        if (!applystyle(t, code, false))
            c->error = tagerr_unknowncode;
        return;
    }
}

/* ---- special characters ---- */

/* A special with a fixed character: the character on hosts 8 and 7 and on
 * host 6 (-1: none there, error 2), and whether `!` is honoured. */
struct specialchar {
    int32 code;
    int32 wide;
    int32 latin;
    bool nobreak;
};

static const specialchar specials[] = {
    {'_', 0x2014, -1, true},   /* em dash */
    {'-', 0x2D, 0x2D, true},
    {'5', 0x2004, -1, true},   /* thirds, quarter, sixth and figure spaces */
    {'$', 0x2005, -1, true},
    {'^', 0x2006, -1, true},
    {'8', 0x2007, -1, true},
    {'p', 0x2008, 16, true},   /* punctuation space */
    {'[', 0x2009, -1, true},   /* thin, hair and zero-width spaces */
    {'{', 0x200A, -1, true},
    {'z', 0x200B, -1, true},
    {'j', 0x2060, -1, true},   /* word joiner */
    {'e', 0x2002, -1, true},   /* en space */
    {'h', 0xAD, 31, true},     /* soft hyphen */
    {'q', 15, 15, true},
    {'s', 32, 32, true},
    {'n', 7, 7, false},
    {'c', 11, 11, false},
    {'b', 12, 12, false},
    {'d', 29, 29, false},
    {'i', 30, 30, false},
    {'<', '<', '<', false},
    {'>', '>', '>', false},
    {'@', '@', '@', false},
    {'\\', '\\', '\\', false},
    {0, 0, 0, false},
};

/* The character of a special code into *ch and whether `!` is honoured;
 * -2 when it adds nothing, false for an unknown code. */
static bool specialof(tagctx* c, int32 code, int32* ch, bool* nobreak)
{
    const bool h6 = kHostVersion == 6;
    const bool seven = c->version >= 7 * one;
    *nobreak = true;
    switch (code) {
    case 'm': *ch = h6 ? 0x97 : seven ? 0x2003 : 0x2014; return true;
    case 'f': *ch = h6 ? 0xA0 : seven ? 15 : 0x2002; return true;
    case 't': *ch = 9; return true;
    case '#': {
        int32 v = tagcharcode(c, false);
        *ch = v >= 0 && v < 32 ? tagcontrolchar(v) : v;
        return true;
    }
    case '2': case '3': case '4':
        *ch = pagenumberchar;
        *nobreak = false;
        c->pagekind = 5 + (code - '2');
        return true;
    default: break;
    }
    for (const specialchar* s = specials; s->code != 0; ++s)
        if (s->code == code) {
            *ch = h6 ? s->latin : s->wide;
            *nobreak = s->nobreak;
            return *ch >= 0;
        }
    return false;
}

/* tagspecialchar: an optional `!` (no-break for one character), then the
 * code of the special character. */
void tagspecialchar(tagctx* c, charattrs* target)
{
    int32 code = taggetc(c);
    bool asked = code == '!';
    if (asked)
        code = taggetc(c);
    if (code < 0) {
        tagendofinput(c);
        return;
    }
    if (code == taglineend) {
        taglineendintag(c);
        return;
    }
    int32 ch = 0;
    bool honoured = false;
    if (!specialof(c, code, &ch, &honoured)) {
        c->error = tagerr_unknowncode;
        return;
    }
    if (ch == -2 || !tagrunput(c, ch))
        return;
    /* the no-break bit for this character only: the scan loop clears it
     * again before the next run. It belongs to the current attributes; a
     * bit set already stays and is not cleared later. */
    if (((asked && honoured) || code == 't') && target == &c->ca &&
        (target->face & nobreakbit) == 0) {
        target->face = uint16(target->face | nobreakbit);
        c->nobreakone = 1;
    }
}
