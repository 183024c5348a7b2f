/* The tag dispatcher: reads one code of a tag and carries it out, or hands
 * it with its targets to the code that owns it. Here are the ends of a
 * tag, blanks, the literal <, line continuation, comments, raw markers,
 * master pages, the version and encoding of the text, the alignment, H&J
 * and keep-with-next paragraph codes, the open flags of link markers,
 * hyperlinks and index entries, and the table of every other code with
 * its list handler and the action it posts. Also the encodings of the
 * encoding tag's codes, and the style-sheet tag reader called after an @
 * in text, which here finds no style tag. */
#include <cstring>

#include "foundation/hostapi.h"
#include "foundation/hosttext.h"
#include "foundation/owndata.h"
#include "foundation/ustring.h"
#include "tagreader/tagargs.h"
#include "tagreader/tagcodes.h"

/* Item codes of the markers the dispatcher posts. */
constexpr uint32 rawmarkercode = 0x416D417A;
constexpr uint32 linkstartcode = 0x41495044;
constexpr uint32 linkbegincode = 0x41495064;
constexpr uint32 linkendcode = 0x41495024;

constexpr int32 hjnamesize = 65;      /* an H&J name holds at most 64 units */
constexpr int32 masternamesize = 256;
constexpr xtfixed maxversion = 10000 * 65536;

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

bool tagrunput(tagctx* c, int32 ch)
{
    int32 need = kHostVersion != 6 && ch > 0xFFFF ? 2 : 1;
    if (c->runlen + need > tagrunlimit)
        return false;
    c->runlen = int16(c->runlen + uputchar(ch, c->run + c->runlen));
    c->lastchar = uint16(ch);
    return true;
}

/* ---- targets ---- */

/* The records a code acts on, by the style-definition state: the current
 * ones (states 0 and 5), the paragraph style's (1), or the character
 * style's with no paragraph target (2). */
struct codetargets {
    charattrs* chars;
    paraattrs* para;     /* null: no paragraph target */
    tabspec* tabs;       /* the tab spec the paragraph target goes with */
};

static codetargets choosetargets(tagctx* c)
{
    switch (c->defstate) {
    case 1: return {&c->defpara.cattrs, &c->defpara.pattrs, &c->defpara.pattrs.tabs};
    case 2: return {&c->defchar.attrs, nullptr, nullptr};
    default: return {&c->ca, &c->pa, &c->tabs};
    }
}

/* Posts the action of a code whose list was read without error. */
static void listaction(tagctx* c, bool ok, int32 action)
{
    if (ok)
        tagsetaction(c, action);
}

/* ---- codes of this module ---- */

/* `<` in a tag: a literal `<` for the run; the tag ends. */
static void literalless(tagctx* c)
{
    tagrunput(c, '<');
    tagendtag(c);
}

/* `:` continuation: before `>` error 1 and the tag ends; a line end (and
 * a line feed right after it) or any other unit is dropped. */
static void continuation(tagctx* c)
{
    int32 ch = taggetc(c);
    if (ch < 0) {
        tagendofinput(c);
        return;
    }
    if (ch == '>') {
        c->error = tagerr_badarg;
        tagendtag(c);
        return;
    }
    if (ch == taglineend) {
        int32 lf = taggetc(c);
        if (lf >= 0 && lf != 10)
            tagungetc(c);
    }
}

/* `'` comment up to the next `'`; `\'` is a quote of the comment, any
 * other backslash is dropped. A line end inside ends the tag. */
static void comment(tagctx* c)
{
    for (;;) {
        int32 ch = taggetc(c);
        if (ch == '\\') {
            ch = taggetc(c);
            if (ch == '\'')
                continue;
            if (ch >= 0) {
                tagungetc(c);
                continue;
            }
        }
        if (ch < 0) {
            tagendofinput(c);
            return;
        }
        if (ch == taglineend) {
            taglineendintag(c);
            return;
        }
        if (ch == '\'')
            return;
    }
}

/* `#` raw marker: the units up to `>` (or the end of input), those of 32
 * and above as their low bytes, at most 2047; the unit that ended it is
 * left for the next call. Action 16. */
static void rawmarker(tagctx* c)
{
    c->marker.length = 0;
    int32 ch;
    for (;;) {
        ch = taggetc(c);
        if (ch < 0 || ch == '>')
            break;
        if (ch >= 32 && c->marker.length < tagmarkerdatasize - 1)
            c->marker.data[c->marker.length++] = uint8(ch);
    }
    if (ch >= 0)
        tagungetc(c);
    c->marker.itemcode = rawmarkercode;
    c->marker.flag = 1;
    tagsetaction(c, tagact_marker);
}

/* The master of the token: a plain number n is master n + 2, else the
 * first of masters 3 up to count whose name in either form equals the
 * token ignoring case; 0 when none. */
static int32 findmaster(tagctx* c, int32 count)
{
    xtfixed n = 0;
    if (ustrtonum(c->token, &n, measkind_number, 0) == 0)
        return n / 65536 + 2;
    for (int32 i = 3; i <= count; ++i) {
        tunit name[masternamesize];
        if ((getmastername(c->doc, i, name, masternamesize) == 0 &&
             ustrcasecmp(name, c->token) == 0) ||
            (getmasteraltname(c->doc, i, name, masternamesize) == 0 &&
             ustrcasecmp(name, c->token) == 0))
            return i;
    }
    return 0;
}

/* &m, &mp, &mf, &mpf and ^m (the m already read): the master page by
 * number or name; action 14, or error 19 when there is no such master. */
static void masterpage(tagctx* c)
{
    c->masterpage = tagoptionalletter(c, 'p') ? 1 : 0;
    c->masterfirst = tagoptionalletter(c, 'f') ? 1 : 0;
    if (!tagreadtoken(c, "1"))
        return;
    int32 count = xt.doc.mastercount(c->doc);
    int32 index = findmaster(c, count);
    if (index < 3 || index > count || index > 32767) {
        c->error = tagerr_master;
        return;
    }
    c->masterindex = int16(index);
    tagsetaction(c, tagact_master);
}

/* `e`: the encoding tag code 0-9 (1 when unreadable); the source is read
 * on in its encoding, and the rest of the line produces nothing. */
static void encodingcode(tagctx* c)
{
    int16 v = 1;
    if (!tagreadint(c, &v, 1, 0, 9, 0))
        v = 1;
    c->enccode = v;
    tagsetencoding(c, tagencodingof(v));
    c->defstate = 5;
}

/* `v`: the version of the text, a plain number 0-10000; the rest of the
 * line produces nothing, also when the number is unreadable. */
static void versioncode(tagctx* c)
{
    xtfixed v = c->version;
    if (tagreadmeasure(c, &v, 0, measure_number, 0, maxversion))
        c->version = v;
    c->defstate = 5;
}

/* ---- paragraph codes ---- */

/* taghjid: the H&J's index through the document's list of H&Js. */
int32 taghjid(const tunit* name, xtdocref doc)
{
    int32 index = -1;
    if (!tagfindnamed(nullptr, &index, sheetkind_hj, name, ustrlen(name), doc))
        return -1;
    return index;
}

/* The `$` of *h: the 8-bit name of the current paragraph style's H&J, or
 * "Standard" when the host gives none (host 6 fetches no H&Js by index). */
static void hjdefault(tagctx* c, char (&out)[hjnamesize])
{
    std::strcpy(out, "Standard");
#if MORVIT_HOST != 6
    hjspec rec;
    if (!gethjat(&rec, c->scratchpara.pattrs.handjset, c->doc))
        return;
    constexpr int32 field = int32(sizeof rec.name / sizeof rec.name[0]);
    out[0] = 0;
#if MORVIT_HOST == 8
    tunit name[field + 1];
    ustrcopyn(name, field + 1, rec.name, field);
    cstrcatustr(out, hjnamesize, name);
#else
    size_t len = strnlen(rec.name, field);
    std::memcpy(out, rec.name, len);
    out[len] = 0;
#endif
#else
    (void)c;
#endif
}

/* *h: the H&J of the name; error 7 when the document has none of it. */
static void hjcode(tagctx* c, paraattrs* p)
{
    char def[hjnamesize];
    hjdefault(c, def);
    if (!tagreadtoken(c, def))
        return;
    int32 index = taghjid(c->token, c->doc);
    if (index >= 0)
        p->handjset = int16(index);
    else if (c->error == 0)
        c->error = tagerr_hj;
}

/* *kn: keep with next, 0 or 1. */
static void keepnext(tagctx* c, paraattrs* p)
{
    int16 v = (p->flags & pa_keepwithnext) != 0 ? 1 : 0;
    if (!tagreadint(c, &v, 0, 0, 1, 0))
        return;
    if (v == 1)
        p->flags |= pa_keepwithnext;
    else
        p->flags &= uint16(~pa_keepwithnext);
}

/* *t: the target's tab stops go before the list is read; the paragraph
 * attributes keep a copy of the context's own tab spec. */
static void tabscode(tagctx* c, paraattrs* p, tabspec* tabs)
{
    tabspecrelease(tabs);
    std::memset(tabs, 0, sizeof *tabs);
    tagparselist(c, tagtabsitem, tabs, 0);
    if (tabs != &p->tabs)
        p->tabs = *tabs;
}

/* The codes after `*`. Without a paragraph target (a character style is
 * being defined) a code sets error 45 and acts on the paragraph style
 * record being defined, which is not used then. */
static void paracode(tagctx* c, const codetargets& t)
{
    static const char codes[] = "LCRJFhkdprt";
    int32 ch = tagnextletter(c);
    if (ch < 0)
        return;
    if (ch == 0 || ch > 127 || std::strchr(codes, ch) == nullptr) {
        c->error = tagerr_unknowncode;
        return;
    }
    paraattrs* p = t.para;
    tabspec* tabs = t.tabs;
    if (p == nullptr) {
        c->error = tagerr_parainchar;
        p = &c->defpara.pattrs;
        tabs = &c->defpara.pattrs.tabs;
    }
    switch (ch) {
    case 'L': p->just = 0; return;
    case 'C': p->just = 1; return;
    case 'R': p->just = 2; return;
    case 'J': p->just = 3; return;
    case 'F': p->just = 4; return;
    case 'h': hjcode(c, p); return;
    case 'd': tagparselist(c, tagdropcapitem, p, 0); return;
    case 'p': tagparselist(c, tagparaitem, p, 0); return;
    case 't': tabscode(c, p, tabs); return;
    case 'k':
        ch = tagnextletter(c);
        if (ch == 'n')
            keepnext(c, p);
        else if (ch == 't')
            tagparselist(c, tagkeepitem, p, 0);
        else if (ch >= 0)
            c->error = tagerr_unknowncode;
        return;
    default: /* 'r' */
        ch = tagnextletter(c);
        if (ch == 'a' || ch == 'b')
            tagparselist(c, tagruleitem, p, ch == 'a' ? 1 : 0);
        else if (ch >= 0)
            c->error = tagerr_unknowncode;
        return;
    }
}

/* The codes after `^`: f first baseline, m master page. */
static void caretcode(tagctx* c, const codetargets& t)
{
    int32 ch = tagnextletter(c);
    if (ch == 'f') {
        paraattrs* p = t.para != nullptr ? t.para : &c->defpara.pattrs;
        listaction(c, tagparselist(c, tagfirstbaselineitem, p, 0), tagact_firstbaseline);
    } else if (ch == 'm') {
        masterpage(c);
    } else if (ch >= 0) {
        c->error = tagerr_unknowncode;
    }
}

/* ---- markers, anchors, hyperlinks, index entries ---- */

/* A(...)[name]: a hidden marker; action 16 when it was read without error. */
static void markercode(tagctx* c)
{
    if (tagparselistx(c, tagmarkeritem, nullptr, 2, '(', ')', ',', true)) {
        c->marker.flag = 1;
        tagsetaction(c, tagact_marker);
    }
}

/* w and &Ya: an anchor of the token's name; action 28. */
static void anchorcode(tagctx* c)
{
    if (!tagreadtoken(c, "")) {
        c->error = tagerr_badarg;
        return;
    }
    ustrcopy(c->link.name, tagnamesize, c->token);
    tagsetaction(c, tagact_anchor);
}

/* XO opens an index entry, XC closes it, XI is an index point; the lists
 * of XC and XI begin with their letter and end at `>`. */
static void indexcode(tagctx* c)
{
    int32 ch = tagnextletter(c);
    switch (ch) {
    case -1: return;
    case 'O':
        if (c->indexopen != 0)
            c->error = tagerr_badarg;
        c->indexopen = 1;
        tagsetaction(c, tagact_indexopen);
        return;
    case 'C':
        if (c->indexopen == 0)
            c->error = tagerr_badarg;
        c->indexopen = 0;
        tagungetc(c);
        tagparselistx(c, tagindexitem, nullptr, 0, 'C', '>', ',', false);
        tagsetaction(c, tagact_indexclose);
        return;
    case 'I':
        tagungetc(c);
        tagparselistx(c, tagindexitem, nullptr, 0, 'I', '>', ',', false);
        tagsetaction(c, tagact_indexpoint);
        return;
    default: c->error = tagerr_badarg; return;
    }
}

/* The marker of a link marker read without error: action 16. */
static void linkmarker(tagctx* c, bool ok, uint32 itemcode, uint16 flag)
{
    if (!ok)
        return;
    if (!taglinkencode(c)) {
        c->error = tagerr_badarg;
        return;
    }
    c->marker.itemcode = itemcode;
    c->marker.flag = flag;
    tagsetaction(c, tagact_marker);
}

/* &Cs opens a link marker, &Ce closes it, &Cb is one by itself. */
static void linkmarkercode(tagctx* c)
{
    int32 ch = tagnextletter(c);
    switch (ch) {
    case -1: return;
    case 's':
        if (c->linkmarkeropen != 0) {
            c->error = tagerr_linkmarker;
            return;
        }
        c->marker.length = 0;
        c->linkmarkeropen = 1;
        c->marker.itemcode = linkstartcode;
        c->marker.flag = 1;
        tagsetaction(c, tagact_marker);
        return;
    case 'e':
        if (c->linkmarkeropen == 0) {
            c->error = tagerr_linkmarker;
            return;
        }
        c->linkmarkeropen = 0;
        linkmarker(c, tagparselist(c, taglinkitem, nullptr, 0), linkendcode, 1);
        return;
    case 'b': linkmarker(c, tagparselist(c, taglinkitem, nullptr, 1), linkbegincode, 0); return;
    default: c->error = tagerr_unknowncode; return;
    }
}

/* &Ys opens a hyperlink, &Ye closes it, &Yb describes one, &Ya is an anchor. */
static void hyperlinkcode(tagctx* c)
{
    int32 ch = tagnextletter(c);
    switch (ch) {
    case -1: return;
    case 's':
        if (c->link.open != 0) {
            c->error = tagerr_hyperlink;
            return;
        }
        c->link.open = 1;
        tagsetaction(c, tagact_linkstart);
        return;
    case 'e':
        if (c->link.open == 0) {
            c->error = tagerr_hyperlink;
            return;
        }
        c->link.open = 0;
        listaction(c, tagparselist(c, taghyperlinkitem, nullptr, 0), tagact_linkend);
        return;
    case 'b':
        listaction(c, tagparselist(c, taghyperlinkitem, nullptr, 1), tagact_linkdesc);
        return;
    case 'a': anchorcode(c); return;
    default: c->error = tagerr_unknowncode; return;
    }
}

/* ---- boxes and tables ---- */

/* The variant word of a box code: 0x1 for `u`, then 0x2 for `2` when the
 * code has that variant. */
static int32 boxvariant(tagctx* c, bool two)
{
    int32 v = tagoptionalletter(c, 'u') ? 0x1 : 0;
    if (two && tagoptionalletter(c, '2'))
        v |= 0x2;
    return v;
}

/* &nb.., &pb.., &lb.. (the first letter already read): action 12 when the
 * list was read without error. */
static void boxcode(tagctx* c, int32 kind)
{
    int32 ch = tagnextletter(c);
    if (ch < 0)
        return;
    if (ch != 'b') {
        c->error = tagerr_unknowncode;
        return;
    }
    tagitemhandler h = kind == 'n' ? tagemptyboxitem : kind == 'p' ? tagpictboxitem : taglineitem;
    int32 variant = boxvariant(c, kind != 'l');
    listaction(c, tagparselist(c, h, nullptr, variant), tagact_box);
}

/* &ts, &tsu: a table, refused (error 1, nothing read or posted) when
 * eight are open already; action 20 after every list. */
static void tablestart(tagctx* c, int32 variant)
{
    if (c->tablelevel >= tagmaxtables - 1) {
        c->error = tagerr_badarg;
        return;
    }
    tagparselist(c, tagtableitem, nullptr, variant);
    tagsetaction(c, tagact_tablestart);
}

/* &tt, &tt2 (the second t already read) with e: inline entries; else
 * (optionally w, quiet) a file. */
static void translationcode(tagctx* c)
{
    bool escapes = tagoptionalletter(c, '2');
    if (tagoptionalletter(c, 'e')) {
        tagparselist(c, tagtteitem, nullptr, escapes ? 2 : 0);
        return;
    }
    bool quiet = tagoptionalletter(c, 'w');
    if (tagreadtoken(c, ""))
        tagttload(c, c->token, escapes, quiet);
}

/* &tr.. and &tc..: rows and cells. */
static void rowcellcode(tagctx* c, int32 kind)
{
    int32 ch = tagnextletter(c);
    if (ch < 0)
        return;
    if (kind == 'r' && ch == 's') {
        tagparselist(c, tagrowitem, nullptr, 0);
        tagsetaction(c, tagact_rowstart);
    } else if (kind == 'r' && ch == 'e') {
        tagsetaction(c, tagact_rowend);
    } else if (kind == 'c' && (ch == 's' || ch == 'p')) {
        tagparselist(c, ch == 's' ? tagtextcellitem : tagpictcellitem, nullptr, 1);
        tagsetaction(c, tagact_cellstart);
    } else if (kind == 'c' && ch == 'e') {
        tagsetaction(c, tagact_cellend);
    } else {
        c->error = tagerr_unknowncode;
    }
}

/* The codes after `&t`: translations, text boxes, tables, rows, cells. */
static void tcode(tagctx* c)
{
    int32 ch = tagnextletter(c);
    switch (ch) {
    case -1: return;
    case 't': translationcode(c); return;
    case 'b':
        tagparselist(c, tagtextboxitem, nullptr, boxvariant(c, true));
        tagsetaction(c, tagact_textboxstart);
        return;
    case 'e': tagsetaction(c, tagact_textboxend); return;
    case 's':
        if (tagoptionalletter(c, 'e'))
            tagsetaction(c, tagact_tableend);
        else
            tablestart(c, tagoptionalletter(c, 'u') ? 1 : 0);
        return;
    case 'r':
    case 'c': rowcellcode(c, ch); return;
    default: c->error = tagerr_unknowncode; return;
    }
}

/* The codes after `&`. */
static void extensioncode(tagctx* c, const codetargets& t)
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
    case 'h': tagcharattrcode(c, 'h', t.chars, true); return;
    case 'o': tagparselist(c, tagoitem, nullptr, 0); return;
    case 'g':
        tagparselist(c, taggennumitem, nullptr, 0);
        tagsetaction(c, tagact_gennums);
        return;
    case 'm': masterpage(c); return;
    case 'n':
    case 'p':
    case 'l': boxcode(c, ch); return;
    case 't': tcode(c); return;
    case 'C': linkmarkercode(c); return;
    case 'Y': hyperlinkcode(c); return;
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
    const codetargets t = choosetargets(c);
    c->error = 0;
    int32 ch = taggetc(c);
    switch (ch) {
    case -1: tagendofinput(c); return;
    case 13: taglineendintag(c); return;
    case 9:
    case 32: return;
    case '>': tagendtag(c); return;
    case '<': literalless(c); return;
    case ':': continuation(c); return;
    case '\'': comment(c); return;
    case '#': rawmarker(c); return;
    case '&': extensioncode(c, t); return;
    case '*': paracode(c, t); return;
    case '^': caretcode(c, t); return;
    case '!': tagmacrocall(c); return;
    case '\\': tagspecialchar(c, t.chars); return;
    case '@': tagcharstylecode(c); return;
    case 'A': markercode(c); return;
    case 'X': indexcode(c); return;
    case 'w': anchorcode(c); return;
    case 'o':
#if MORVIT_HOST == 6
        c->error = tagerr_unknowncode; /* no OpenType features */
#else
        tagparselist(c, tagotfitem, t.chars, 0);
#endif
        return;
    case 'e': encodingcode(c); return;
    case 'v': versioncode(c); return;
    case 'x': return;
    case '$': case 'a': case 'P': case 'B': case 'I': case 'U': case 'W': case 'O':
    case 'S': case 'V': case '/': case 'K': case 'H': case '+': case '-': case '~':
    case 'N': case 'G': case 'f': case 'c': case 'z': case 'h': case 'y': case 'k':
    case 't': case 'b': case 'n': case 's': case 'p':
        tagcharattrcode(c, ch, t.chars, false);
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
