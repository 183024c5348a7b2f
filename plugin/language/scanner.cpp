/* The prototype scanner: reads the story of a box run by run through the
 * host text service and fills the flat scan list in text order (format
 * snapshots, literal text, captured boxes, anchors, hidden items and the
 * tokens of the statements between the chevrons), then has it parsed.
 * The state of one scan is a local record, so the scan of an anchored text
 * box's story can run inside the scan of the story it stands in. */
#include <cstring>

#include "foundation/arena.h"
#include "foundation/hostapi.h"
#include "foundation/hosttext.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "foundation/ustring.h"
#include "language/capture.h"
#include "language/parser.h"
#include "language/tokenizer.h"

/* Units read from the story at a time. */
static constexpr int32 readmax = 1024;
/* The longest hidden-item data a node carries. */
static constexpr int32 maxdata = 65535;

static constexpr int32 anchortag = 0x48595063;
static constexpr int32 datakind = 0x80;

/* One scan of [start, end) of a story. */
struct scanstate {
    xtstoryref story;
    int32 start, end;
    int32 prevkind;      /* kind of the run before the current one */
    bool inside;         /* inside a statement */
    bool parapending;    /* a paragraph starts with the next text */
    bool runpending;     /* a character run starts with the next text */
    int32 litstart;      /* where the pending literal text begins */
    int32 bufpos;        /* the story position of buf[0] */
    tunit buf[readmax];  /* the units of the current read */
};

static bool islinebreak(int32 u)
{
    return u == 11 || u == 12 || u == 13;
}

int16 copytabs(node* n)
{
    paraformat* f = static_cast<paraformat*>(payload(n));
    tabspec* spec = &f->attrs.tabs;
    xthandle h = spec->tabs;
    f->tabcount = 0;
    f->tabs = nullptr;
    /* The stops live in the node from now on; the host's handle, which is
     * ours, goes here, so the record keeps no reference to it. */
    spec->tabs = 0;
    int16 r = 0;
    if ((uint16(spec->word) & 0x8000) == 0 && h != 0 && spec->count > 0) {
        /* never more stops than the handle holds */
        int32 size = xt.mem.gethandlesize(h);
        int32 count = size > 0 ? size / int32(sizeof(tabentry)) : 0;
        if (count > spec->count)
            count = spec->count;
        if (count > 0) {
            tabentry* tabs = static_cast<tabentry*>(memalloc(count * int32(sizeof(tabentry))));
            const void* src = xt.mem.handleaddr(h);
            if (tabs == nullptr) {
                r = parsenomem();
            } else if (src != nullptr) {
                std::memcpy(tabs, src, size_t(count) * sizeof(tabentry));
                f->tabcount = uint16(count);
                f->tabs = tabs;
            }
        }
    }
    if (h != 0)
        xt.mem.disposehandle(h);
    return r;
}

/* A paragraph-format node at pos with the attributes of [pos, pos + 1);
 * 0, or -1 after [P16]. */
static int16 paraformatnode(xtstoryref story, int32 pos)
{
    node* n = newscannode(int32(sizeof(paraformat)), nk_paraformat, pos, 0);
    if (n == nullptr)
        return parsenomem();
    paraformat* f = static_cast<paraformat*>(payload(n));
    int32 id = 0;
    if (!gettextparaattrs(story, pos, pos + 1, &f->attrs, &id))
        return parsenomem();
    f->runid = id;
    return copytabs(n);
}

/* A character-format node at pos with the attributes of [pos, pos + 1). */
static int16 charformatnode(xtstoryref story, int32 pos)
{
    node* n = newscannode(int32(sizeof(charformat)), nk_charformat, pos, 0);
    if (n == nullptr)
        return parsenomem();
    charformat* f = static_cast<charformat*>(payload(n));
    int32 id = 0;
    if (!gettextcharattrs(story, pos, pos + 1, &f->attrs, &id))
        return parsenomem();
    f->runid = id;
    return 0;
}

/* Flushes the pending literal text up to upto (which lies in the current
 * read): the format snapshots a paragraph or run start still owes, then
 * the text itself. With always false nothing is made when there is no
 * text, so a prototype ending in a return owes no snapshots. */
static int16 flushliteral(scanstate* sc, int32 upto, bool always)
{
    int32 p = sc->litstart;
    int32 m = upto - p;
    sc->litstart = upto;
    if (m <= 0 && !always)
        return 0;
    if (sc->parapending) {
        sc->parapending = false;
        sc->runpending = true;
        if (paraformatnode(sc->story, p) != 0)
            return -1;
    }
    if (sc->runpending) {
        sc->runpending = false;
        if (charformatnode(sc->story, p) != 0)
            return -1;
    }
    if (m > 0) {
        node* n = newscannode(m * int32(sizeof(tunit)), nk_literal, p, m);
        if (n == nullptr)
            return parsenomem();
        std::memcpy(nodetext(n), sc->buf + (p - sc->bufpos), size_t(m) * sizeof(tunit));
    }
    return 0;
}

/* The count units of the current read, one by one: statement text goes to
 * the tokenizer, the rest is literal text. */
static int16 scanunits(scanstate* sc, int32 count)
{
    for (int32 i = 0; i < count; i++) {
        int32 u = sc->buf[i];
        int32 pos = sc->bufpos + i;
        if (sc->inside) {
            if (u == pstate.closechevron || islinebreak(u)) {
                /* the chevron or the break ends the statement and is not output */
                sc->inside = false;
                if (islinebreak(u))
                    sc->parapending = true;
                if (tokend(pos) != 0)
                    return -1;
                if (newscannode(0, nk_token, pos, 1) == nullptr)
                    return parsenomem();
                sc->litstart = pos + 1;
            } else if (tokchar(u, pos) != 0) {
                return -1;
            }
        } else if (u == pstate.openchevron) {
            if (flushliteral(sc, pos, true) != 0)
                return -1;
            sc->inside = true;
            tokreset();
            sc->litstart = pos + 1;
        } else if (u == pstate.closechevron) {
            return parseerror(pos, getmsg(strq_parse, 2), 1);
        } else if (islinebreak(u)) {
            /* the break is the last unit of its paragraph's literal */
            if (flushliteral(sc, pos + 1, true) != 0)
                return -1;
            sc->parapending = true;
        }
    }
    return 0;
}

/* A text run [s, s + n), read readmax units at a time. */
static int16 scantext(scanstate* sc, int32 s, int32 n)
{
    sc->runpending = true;
    int32 pos = s;
    int32 left = n;
    while (left > 0) {
        int32 count = left < readmax ? left : readmax;
        if (xt.text.readtext(sc->story, pos, &count, sc->buf, readmax) != 0 || count <= 0 ||
            count > readmax)
            return checkfailed("parse box");
        sc->bufpos = pos;
        if (!sc->inside)
            sc->litstart = pos;
        if (scanunits(sc, count) != 0)
            return -1;
        pos += count;
        left -= count;
        if (!sc->inside && flushliteral(sc, pos, false) != 0)
            return -1;
    }
    return 0;
}

/* An anchored item at s: the formats in force there, then the box captured
 * as a node of the kind the capture reports. 0 or the capture's code. */
static int16 scananchored(scanstate* sc, int32 s, int32 n)
{
    if (sc->parapending) {
        sc->parapending = false;
        if (paraformatnode(sc->story, s) != 0)
            return -1;
    }
    if (charformatnode(sc->story, s) != 0)
        return -1;
    xtboxref box = xt.box.anchoredbox(sc->story, s);
    if (box == 0)
        return checkfailed("parse box");
    boxrec* rec = nullptr;
    int32 kind = 0;
    int16 r = parseboxp(&rec, &kind, box, pstate.result);
    if (r == capture_refused || r == capture_norecord) {
        parseerror(s, getmsg(strq_parse, 19), 3);
        return r;
    }
    if (r == capture_table6) {
        parseerror(s, getmsg(strq_parse, 34), 3);
        return r;
    }
    if (r != 0)
        return r; /* shown where it happened, in the box's own story */
    if (rec == nullptr || kind < capkind_picture || kind > capkind_table)
        return checkfailed("parse box");
    node* nd = newscannode(int32(sizeof rec), kind, s, n);
    if (nd == nullptr)
        return parsenomem();
    std::memcpy(payload(nd), &rec, sizeof rec);
    return 0;
}

/* A named hyperlink anchor at s: a node with its name, when it has one. */
static int16 scananchor(scanstate* sc, int32 s, int32 n)
{
    int32 at = s;
    if (getanchorname(sc->story, &at, s + n, msgbufw, msgbufsize) != 0 || msgbufw[0] == 0)
        return 0;
    int32 len = ustrlen(msgbufw);
    node* nd = newscannode(len * int32(sizeof(tunit)), nk_anchor, s, n);
    if (nd == nullptr)
        return parsenomem();
    nd->tag = uint32(anchortag);
    std::memcpy(nodetext(nd), msgbufw, size_t(len) * sizeof(tunit));
    return 0;
}

/* The data [s, s + n) of the hidden end item at s - 1 of the kind. */
static int16 scandata(scanstate* sc, int32 s, int32 n, int32 kind)
{
    node* nd = newscannode(n, nk_hiddendata, s, n);
    if (nd == nullptr)
        return parsenomem();
    nd->tag = uint32(kind);
    int32 len = n;
    if (xt.hidden.itemdata(sc->story, s - 1, payload(nd), &len) != 0)
        return checkfailed("parse box");
    return 0;
}

/* One run [s, s + n) of the kind the host reports for it. */
static int16 scanrun(scanstate* sc, int32 s, int32 n, int32 kind)
{
    if (kind == 0 || (kind >= 5 && kind <= 7))
        return scantext(sc, s, n);
    if (kind == 1)
        return scananchored(sc, s, n);
    if (kind == anchortag)
        return scananchor(sc, s, n);
    if ((kind & 0x60) == 0x40) {
        node* nd = newscannode(0, nk_hidden, s, 1);
        if (nd == nullptr)
            return parsenomem();
        nd->tag = uint32(kind);
        return 0;
    }
    if (kind == datakind && (sc->prevkind & 0x60) == 0x20 && n <= maxdata)
        return scandata(sc, s, n, sc->prevkind);
    return 0; /* anything else is passed over */
}

/* Every run of the table that overlaps the range, in order. */
static int16 scanruns(scanstate* sc, xthandle runs)
{
    int32 size = xt.mem.gethandlesize(runs);
    int32 count = size > 0 ? size / int32(sizeof(int32)) : 0;
    int64_t runstart = 0;
    for (int32 i = 0; i < count && runstart < sc->end; i++) {
        /* the address is taken anew: the scan of a nested box allocates */
        const char* table = static_cast<const char*>(xt.mem.handleaddr(runs));
        if (table == nullptr)
            return checkfailed("parse box");
        int32 len;
        std::memcpy(&len, table + size_t(i) * sizeof(int32), sizeof len);
        if (len <= 0)
            continue;
        int64_t runend = runstart + len;
        int64_t from = runstart > sc->start ? runstart : sc->start;
        int64_t to = runend < sc->end ? runend : sc->end;
        runstart = runend;
        if (to <= from)
            continue;
        int32 s = int32(from);
        int32 n = int32(to - from);

        int32 kind = 0;
        if (xt.text.selectflag(sc->story, s, s + 1, 0) != 0 ||
            xt.text.selattr(sc->story, selattr_kind, &kind) != 0)
            return checkfailed("parse box");
        if (sc->inside && kind != 0)
            return parseerror(s, getmsg(strq_parse, 1), 0);
        int16 r = scanrun(sc, s, n, kind);
        if (r != 0)
            return r;
        sc->prevkind = kind;
    }
    if (sc->inside)
        return parseerror(sc->end, getmsg(strq_parse, 3), 0);
    return 0;
}

int16 scanstory(xtstoryref story, int32 start, int32 end)
{
    scanstate sc;
    sc.story = story;
    int32 length = xt.text.storylength(story);
    sc.start = start > 0 ? start : 0;
    sc.end = length >= 0 && end > length ? length : end;
    if (sc.end < sc.start)
        sc.end = sc.start;
    sc.prevkind = 0;
    sc.inside = false;
    sc.parapending = true;
    sc.runpending = false;
    sc.litstart = sc.start;
    sc.bufpos = sc.start;

    xthandle runs = 0;
    int32 got = xt.text.getstyleruns(story, &runs);
    int16 r;
    if (got != 0)
        r = got == xtnomem ? parsenomem() : checkfailed("parse box");
    else
        r = scanruns(&sc, runs);
    if (runs != 0)
        xt.mem.disposehandle(runs);
    if (r != 0)
        return r;

    node* eop = newscannode(0, nk_token, sc.end, 0);
    if (eop == nullptr)
        return parsenomem();
    eop->code = tok_eop;
    return 0;
}

/* Scans and parses into *out, with the flat list empty and the box made
 * the box being scanned. */
static int16 scanandparse(xtstoryref story, int32 start, int32 end, proto* out)
{
    int16 r = scanstory(story, start, end);
    if (r != 0)
        return r;
    if (parsestmtlist(&out->stmts) != 0)
        return -1;
    if (curtokcode() != tok_eop)
        return parseexpected(strq_parse, 4);
    return parsestylefix(out);
}

int16 parsebox(xtboxref box, xtstoryref story, int32 start, int32 end, proto* out)
{
    node* head = pstate.head;
    node* tail = pstate.tail;
    xtboxref outer = pstate.box;
    pstate.head = pstate.tail = nullptr;
    proto scratch;
    if (out == nullptr)
        out = &scratch;
    *out = proto{};
    pstate.box = box;

    /* nested scans are bounded by the capture of the boxes they stand in */
    int16 r = scanandparse(story, start, end, out);

    /* the outer scan goes on as it was, whatever the end of this one */
    pstate.head = head;
    pstate.tail = tail;
    pstate.box = outer;
    return r;
}

int16 parseprototype(int32 maxvarlen, proto* result, xtboxref box, xtstoryref story, int32 start,
                     int32 end)
{
    pstate.maxvarlen = maxvarlen;
    pstate.result = result;
    int32 selstart = 0, selend = 0;
    bool remembered = xt.text.getselection(story, &selstart, &selend) == 0;
    int16 r = parsebox(box, story, start, end, result);
    if (r == 0 && remembered)
        xt.text.setselection(story, selstart, selend);
    return r;
}
