/* Macros of tagged text: the definitions of the &! tags, kept in one store
 * with the newest entry first; the call after ! in a tag, which copies a
 * body into the expansion buffer and fills its placeholders with the call's
 * arguments; and the start of the expansion on the input's macro layer. */
#include <cstring>

#include "foundation/hostapi.h"
#include "foundation/ustring.h"
#include "tagreader/tagargs.h"
#include "tagreader/tagcodes.h"

/* ---- the store ---- */

/* The first bytes of an entry in the store; the name's units, the body's
 * units and the separator follow. */
struct macrohead {
    int32 next;    /* offset of the next (older) entry, -1 at the end */
    int32 namelen; /* units */
    int32 bodylen; /* units, at most tagmacrobodysize */
};
static_assert(sizeof(macrohead) == 12);

constexpr int32 initialstore = 1024;
constexpr int32 maxstore = 0x40000000; /* the store is never doubled past this */

/* Bytes an entry takes: its head, name, body and separator, rounded up to 4. */
static int32 entrysize(int32 namelen, int32 bodylen)
{
    return (int32(sizeof(macrohead)) + (namelen + bodylen + 1) * int32(sizeof(tunit)) + 3) & ~3;
}

/* tagmacrostore: adds an entry in front of the others, making the store
 * (1024 bytes) or doubling it as needed. Without memory: error 34, nothing
 * stored, false. */
static bool tagmacrostore(tagctx* c, const tunit* name, int32 namelen, const tunit* body,
                          int32 bodylen, tunit sep)
{
    tagmacros& m = c->macros;
    if (m.store == 0)
        m.storefirst = -1;
    int32 at = 0;
    uint8* base = tagstoreroom(&m.store, &m.storefree, entrysize(namelen, bodylen), initialstore,
                               maxstore, &at);
    if (base == nullptr) {
        c->error = tagerr_macromem;
        return false;
    }
    macrohead h{m.storefirst, namelen, bodylen};
    uint8* p = base + at;
    std::memcpy(p, &h, sizeof h);
    p += sizeof h;
    std::memcpy(p, name, size_t(namelen) * sizeof(tunit));
    p += size_t(namelen) * sizeof(tunit);
    std::memcpy(p, body, size_t(bodylen) * sizeof(tunit));
    p += size_t(bodylen) * sizeof(tunit);
    std::memcpy(p, &sep, sizeof sep);
    m.storefirst = at;
    m.storefree -= entrysize(namelen, bodylen);
    return true;
}

/* tagmacrofind: the newest entry whose name is the namelen units of name
 * (case matters). Its body goes into buf, whose room *cap gives (OUT: the
 * body's length), and its separator into *sep. False when there is none,
 * or with error 33 when the body does not fit. */
static bool tagmacrofind(tagctx* c, tunit* buf, int32* cap, const tunit* name, int32 namelen,
                         tunit* sep /* OUT */)
{
    const tagmacros& m = c->macros;
    if (m.store == 0)
        return false;
    const uint8* base = static_cast<const uint8*>(xt.mem.handleaddr(m.store));
    int32 total = xt.mem.gethandlesize(m.store);
    if (base == nullptr || total <= 0)
        return false;
    for (int32 cur = m.storefirst; cur >= 0 && cur <= total - int32(sizeof(macrohead));) {
        macrohead h;
        std::memcpy(&h, base + cur, sizeof h);
        if (h.namelen < 0 || h.bodylen < 0 || h.namelen > tagmacronamesize ||
            h.bodylen > tagmacrobodysize || entrysize(h.namelen, h.bodylen) > total - cur)
            return false; /* not an entry this module wrote */
        const uint8* text = base + cur + sizeof h;
        if (h.namelen == namelen &&
            std::memcmp(text, name, size_t(namelen) * sizeof(tunit)) == 0) {
            if (h.bodylen > *cap) {
                c->error = tagerr_macrobody;
                return false;
            }
            const uint8* body = text + size_t(namelen) * sizeof(tunit);
            std::memcpy(buf, body, size_t(h.bodylen) * sizeof(tunit));
            std::memcpy(sep, body + size_t(h.bodylen) * sizeof(tunit), sizeof *sep);
            *cap = h.bodylen;
            return true;
        }
        if (h.next >= cur)
            return false; /* older entries lie before the newer ones */
        cur = h.next;
    }
    return false;
}

/* ---- the definition ---- */

/* tagmacrodefitem: the items of &! (b 0: name, then the body) and &!2
 * (b 1: name, separator, then the body). The body's items are joined with
 * nothing between them; a sub-item counts as its enclosing item. A body of
 * more than 4096 units is error 33; no list, or a list without a name,
 * error 1. The macro is stored at the end when no error is set. */
void tagmacrodefitem(tagctx* c, int16 item, int16 sub, void* a, int32 b)
{
    (void)sub;
    (void)a;
    tagmacros& m = c->macros;
    switch (item) {
    case -4:
        m.defname[0] = 0; /* no name is left over from an earlier definition */
        m.deflen = 0;
        m.defsep = ',';
        return;
    case -3:
        if (c->error != 0)
            return;
        if (m.defname[0] == 0) {
            c->error = tagerr_badarg;
            return;
        }
        tagmacrostore(c, m.defname, ustrlen(m.defname), m.defbody, m.deflen, m.defsep);
        return;
    case -2:
    case -1: c->error = tagerr_badarg; return;
    default: break;
    }
    if (c->error != 0 || item < 0)
        return;
    if (item == 0) {
        ustrcopy(m.defname, tagmacronamesize, c->token);
        return;
    }
    if (b == 1 && item == 1) {
        if (c->token[0] != 0)
            m.defsep = c->token[0];
        return;
    }
    int32 len = ustrlen(c->token);
    if (m.deflen + len > tagmacrobodysize) {
        c->error = tagerr_macrobody;
        return;
    }
    std::memcpy(m.defbody + m.deflen, c->token, size_t(len) * sizeof(tunit));
    m.deflen = uint16(m.deflen + len);
}

/* ---- placeholders ---- */

/* What a placeholder is. */
enum phkind {
    ph_escape, /* ! and a character: the character */
    ph_arg,    /* an argument, or a part of it */
    ph_bad,    /* a parenthesised form that does not read */
};

/* Which part of the argument. */
enum phform {
    form_whole, /* !d, !(n) */
    form_one,   /* !(n s) */
    form_from,  /* !(n s:) */
    form_range, /* !(n s:e) */
};

struct placeholder {
    int32 at;     /* index of its ! in the expansion */
    int32 span;   /* units it takes */
    phkind kind;
    phform form;
    int32 number; /* the argument, from 1 */
    int32 first;  /* the positions as written */
    int32 last;
};

/* Numbers beyond this are taken as this: no argument or position reaches it. */
constexpr int32 maxphnumber = 1000000;

/* The cursor over a parenthesised placeholder: the expansion's units and
 * marks, n units of them, the next at i. */
struct phreader {
    const tunit* units;
    const uint8* marks;
    int32 n;
    int32 i;
};

/* The unit at the cursor, or -1 where the body's own text ends. */
static int32 phpeek(const phreader* r)
{
    return r->i < r->n && r->marks[r->i] != 0 ? int32(r->units[r->i]) : -1;
}

static void phskipblanks(phreader* r)
{
    while (tagisblank(phpeek(r)))
        ++r->i;
}

/* An optional minus and decimal digits into *v; false when no digit
 * follows. */
static bool phnumber(phreader* r, int32* v /* OUT */)
{
    bool minus = phpeek(r) == '-';
    if (minus)
        ++r->i;
    if (!tagisdigit(phpeek(r)))
        return false;
    int32 x = 0;
    while (tagisdigit(phpeek(r))) {
        x = x * 10 + (phpeek(r) - '0');
        if (x > maxphnumber)
            x = maxphnumber;
        ++r->i;
    }
    *v = minus ? -x : x;
    return true;
}

/* The parenthesised form after "!(": n, then optionally a position, a
 * colon and an end position, blanks allowed around them, and ")". The
 * cursor ends after the ")", or where the form stopped reading. */
static void readparenthesised(placeholder* p, phreader* r)
{
    p->kind = ph_bad;
    phskipblanks(r);
    if (!phnumber(r, &p->number))
        return;
    phskipblanks(r);
    p->form = form_whole;
    if (phpeek(r) != ')') {
        if (!phnumber(r, &p->first))
            return;
        phskipblanks(r);
        p->form = form_one;
        if (phpeek(r) == ':') {
            ++r->i;
            phskipblanks(r);
            p->form = form_from;
            if (phpeek(r) != ')') {
                if (!phnumber(r, &p->last))
                    return;
                phskipblanks(r);
                p->form = form_range;
            }
        }
        if (phpeek(r) != ')')
            return;
    }
    ++r->i;
    p->kind = ph_arg;
}

/* tagmacronextph: the first placeholder from the index from on: a ! that
 * stands at a marked place and has a unit after it (a ! that ends the
 * expansion stays as it is). False when there is none. */
static bool tagmacronextph(tagctx* c, int32 from, placeholder* p /* OUT */)
{
    const tagmacros& m = c->macros;
    int32 n = m.expcount;
    for (int32 i = from < 0 ? 0 : from; i + 1 < n; ++i) {
        if (m.expansion[i] != '!' || m.marks[i] == 0)
            continue;
        p->at = i;
        p->number = 0;
        p->first = 0;
        p->last = 0;
        p->form = form_whole;
        int32 next = m.expansion[i + 1];
        if (tagisdigit(next)) {
            p->kind = ph_arg;
            p->number = next - '0';
            p->span = 2;
        } else if (next == '(') {
            phreader r{m.expansion, m.marks, n, i + 2};
            readparenthesised(p, &r);
            p->span = r.i - i;
        } else {
            p->kind = ph_escape;
            p->span = 2;
        }
        return true;
    }
    return false;
}

/* tagmacroreplace: the span units at the index at become the len units of
 * text, the rest of the expansion and its marks shifted; the inserted
 * units are unmarked. An expansion beyond 8192 units is error 36 and
 * nothing is replaced. */
static bool tagmacroreplace(tagctx* c, int32 at, int32 span, const tunit* text, int32 len)
{
    tagmacros& m = c->macros;
    int32 n = m.expcount;
    if (n - span + len > tagexpandsize) {
        c->error = tagerr_macrogrow;
        return false;
    }
    int32 rest = n - at - span;
    std::memmove(m.expansion + at + len, m.expansion + at + span, size_t(rest) * sizeof(tunit));
    std::memmove(m.marks + at + len, m.marks + at + span, size_t(rest));
    if (len > 0) {
        std::memcpy(m.expansion + at, text, size_t(len) * sizeof(tunit));
        std::memset(m.marks + at, 0, size_t(len));
    }
    m.expcount = n - span + len;
    return true;
}

/* The units of an argument of len units that the placeholder selects:
 * OUT the index of the first and the count (0 for none). Positions count
 * from 1, or from the end at 0 and below; an end beyond the argument is
 * cut to it, a start before it cut to the first unit; a single position
 * outside the argument selects nothing. */
static void selection(const placeholder& p, const tunit* text, int32 len, int32* from, int32* count)
{
    auto index = [len](int32 pos) { return pos > 0 ? pos : len + pos; };
    *from = 0;
    *count = 0;
    switch (p.form) {
    case form_whole: *count = len; return;
    case form_one: {
        int32 q = index(p.first);
        if (q < 1 || q > len)
            return;
        *from = q - 1;
        *count = 1;
#if MORVIT_HOST != 6
        /* the one character: a surrogate pair is not split */
        if (text[q - 1] >= 0xD800 && text[q - 1] <= 0xDBFF && q < len && text[q] >= 0xDC00 &&
            text[q] <= 0xDFFF)
            *count = 2;
#else
        (void)text;
#endif
        return;
    }
    case form_from:
    case form_range: {
        int32 first = index(p.first);
        int32 last = p.form == form_from ? len : index(p.last);
        if (last > len)
            last = len;
        if (first < 1)
            first = 1;
        if (first > last)
            return;
        *from = first - 1;
        *count = last - first + 1;
        return;
    }
    }
}

/* tagmacrosubst: fills the placeholders of argument n with the len units
 * of text, each with the part it selects; the others stay for later. The
 * final pass (n -1) resolves the escapes and removes every placeholder
 * still there. A malformed placeholder is error 35; both errors end the
 * pass. */
static void tagmacrosubst(tagctx* c, int32 n, const tunit* text, int32 len)
{
    placeholder p;
    for (int32 i = 0; c->error == 0 && tagmacronextph(c, i, &p);) {
        if (p.kind == ph_bad) {
            c->error = tagerr_placeholder;
            return;
        }
        if (n < 0) {
            if (p.kind != ph_escape) {
                tagmacroreplace(c, p.at, p.span, nullptr, 0);
                i = p.at;
                continue;
            }
            /* the ! goes; the character after it is text */
            tagmacroreplace(c, p.at, 1, nullptr, 0);
            tagmacros& m = c->macros;
            int32 w = 1;
#if MORVIT_HOST != 6
            tunit u = m.expansion[p.at];
            if (u >= 0xD800 && u <= 0xDBFF && p.at + 1 < m.expcount)
                w = 2;
#endif
            std::memset(m.marks + p.at, 0, size_t(w));
            i = p.at + w;
        } else if (p.kind == ph_arg && p.number == n) {
            int32 from = 0, count = 0;
            selection(p, text, len, &from, &count);
            if (!tagmacroreplace(c, p.at, p.span, text + from, count))
                return;
            i = p.at + count;
        } else {
            i = p.at + p.span;
        }
    }
}

/* tagmacromark: every unit of the expansion may hold a placeholder. */
static void tagmacromark(tagctx* c)
{
    tagmacros& m = c->macros;
    std::memset(m.marks, 1, size_t(m.expcount));
}

/* tagmacrostart: the expansion is read next, ahead of the main buffer,
 * whose count it keeps until it is exhausted. */
static void tagmacrostart(tagctx* c)
{
    tagmacros& m = c->macros;
    c->macroactive = 1;
    m.exppos = 0;
    m.savedmaincount = c->maincount;
    c->maincount = 0;
}

/* ---- the call ---- */

/* The items of a call's argument list: item i (and its sub-items) fills
 * the placeholders of argument i + 1; at the end the final pass and the
 * start of the expansion. A call needs a list (error 1). Once an error is
 * set nothing more is done, so a call that failed starts nothing. */
static void tagmacrocallitem(tagctx* c, int16 item, int16 sub, void* a, int32 b)
{
    (void)sub;
    (void)a;
    (void)b;
    if (c->error != 0)
        return;
    switch (item) {
    case -4: tagmacromark(c); return;
    case -3:
        tagmacrosubst(c, -1, nullptr, 0);
        tagmacrostart(c); /* also after an error of the final pass */
        return;
    case -2:
    case -1: c->error = tagerr_badarg; return;
    default: break;
    }
    if (item >= 0)
        tagmacrosubst(c, item + 1, c->token, ustrlen(c->token));
}

/* tagmacrocall: the name after `!` up to "(" (or a line end), the macro's
 * body into the expansion, then its argument list, which is read in every
 * case once the "(" is there. A name of more than 255 units is error 42;
 * a call while an expansion is read is error 31 and leaves that expansion
 * alone; an unknown name is error 32. */
void tagmacrocall(tagctx* c)
{
    static const char delimiters[] = {'(', char(taglineend), 0};
    bool over = false;
    int32 d = tagreadname(c, &over, delimiters);
    if (d < 0) {
        tagendofinput(c);
        return;
    }
    if (d == taglineend) {
        taglineendintag(c);
        return;
    }
    tunit sep = ',';
    if (over) {
        c->error = tagerr_macroname;
    } else if (c->macroactive != 0) {
        c->error = tagerr_macronest;
    } else {
        tagmacros& m = c->macros;
        int32 cap = tagexpandsize;
        if (tagmacrofind(c, m.expansion, &cap, c->token, ustrlen(c->token), &sep))
            m.expcount = cap;
        else if (c->error == 0)
            c->error = tagerr_macroundef;
    }
    tagungetc(c); /* the "(" opens the list */
    tagparselistx(c, tagmacrocallitem, nullptr, 0, '(', ')', sep, false);
}
