/* Text translations: the store of key and replacement entries, kept in one
 * list ordered by key length (longest first, earlier first among equals),
 * the match at the front of the main buffer, the translation files that
 * the &tt tags load (found through the consumer's resolver or the
 * support-file search) and the inline entries of the &tte tags. */
#include <cstring>

#include "foundation/files.h"
#include "foundation/hostapi.h"
#include "foundation/hosttext.h"
#include "foundation/ustring.h"
#include "tagreader/tagctx.h"

/* The first bytes of an entry in the store; the key's and then the
 * replacement's units follow. */
struct transhead {
    int32 next;    /* offset of the next entry, -1 at the end */
    int32 keylen;  /* units, 1-4096 */
    int32 repllen; /* units, 0-16384 */
};
static_assert(sizeof(transhead) == 12);

constexpr int32 initialstore = 1024;

/* Bytes an entry takes: its head and units, rounded up to 4. */
static int32 entrysize(int32 keylen, int32 repllen)
{
    return (int32(sizeof(transhead)) + (keylen + repllen) * int32(sizeof(tunit)) + 3) & ~3;
}

static transhead headat(const uint8* base, int32 at)
{
    transhead h;
    std::memcpy(&h, base + at, sizeof h);
    return h;
}

static const tunit* keyat(const uint8* base, int32 at)
{
    return reinterpret_cast<const tunit*>(base + at + sizeof(transhead));
}

/* The store's bytes, or null when it holds no entry. */
static const uint8* entries(const tagctx* c)
{
    if (c->transstore == 0 || c->transfirst < 0)
        return nullptr;
    return static_cast<const uint8*>(xt.mem.handleaddr(c->transstore));
}

/* A new entry buffer for the lines of a file or the inline tag, or null. */
static tagtransentry* newentry(void)
{
    return static_cast<tagtransentry*>(xt.mem.newptr(int32(sizeof(tagtransentry)), 0));
}

/* tagtransinit: a new empty store (any old one released). */
bool tagtransinit(tagctx* c)
{
    xt.mem.disposehandle(c->transstore);
    std::memset(c->firstunit, 0, sizeof c->firstunit);
    c->transfirst = -1;
    c->transfree = 0;
    c->transstore = xt.mem.newhandle(initialstore, 0);
    if (c->transstore == 0)
        return false;
    c->transfree = initialstore;
    return true;
}

uint8* tagstoreroom(xthandle* store, int32* freebytes, int32 size, int32 initial, int32 limit,
                    int32* at)
{
    if (*store == 0) {
        *freebytes = 0;
        *store = xt.mem.newhandle(initial, 0);
        if (*store == 0)
            return nullptr;
        *freebytes = initial;
    }
    int32 total = xt.mem.gethandlesize(*store);
    if (total <= 0 || *freebytes < 0 || *freebytes > total || size < 0)
        return nullptr;
    int32 grown = total, room = *freebytes;
    while (room < size) {
        if (grown > limit / 2)
            return nullptr;
        room += grown;
        grown *= 2;
    }
    if (grown != total && xt.mem.sethandlesize(*store, grown) != 0)
        return nullptr;
    uint8* base = static_cast<uint8*>(xt.mem.handleaddr(*store));
    if (base == nullptr)
        return nullptr;
    *freebytes = room;
    *at = grown - room;
    return base;
}

/* tagtransadd: copies the entry into the store, growing it by doubling,
 * and links it in after every entry whose key is as long or longer. */
bool tagtransadd(tagctx* c, const tagtransentry* e)
{
    if (e->keylen <= 0)
        return true;
    if (e->keylen > tagkeymax || e->repllen < 0 || e->repllen > tagreplsize)
        return false;
    if (c->transstore == 0 && !tagtransinit(c))
        return false;
    int32 size = entrysize(e->keylen, e->repllen);
    int32 at = 0;
    uint8* base = tagstoreroom(&c->transstore, &c->transfree, size, initialstore, INT32_MAX, &at);
    if (base == nullptr)
        return false;
    int32 prev = -1, cur = c->transfirst;
    while (cur >= 0) {
        transhead h = headat(base, cur);
        if (h.keylen < e->keylen)
            break;
        prev = cur;
        cur = h.next;
    }
    transhead nh{cur, e->keylen, e->repllen};
    std::memcpy(base + at, &nh, sizeof nh);
    uint8* text = base + at + sizeof nh;
    std::memcpy(text, e->key, size_t(e->keylen) * sizeof(tunit));
    std::memcpy(text + size_t(e->keylen) * sizeof(tunit), e->repl, size_t(e->repllen) * sizeof(tunit));
    if (prev < 0) {
        c->transfirst = at;
    } else {
        transhead ph = headat(base, prev);
        ph.next = at;
        std::memcpy(base + prev, &ph, sizeof ph);
    }
    c->transfree -= size;
#if MORVIT_HOST != 6
    if (e->key[0] < 256)
#endif
        c->firstunit[e->key[0]] = 1;
    return true;
}

/* tagtransmatch: the first (so the longest) key that the units at the
 * front of the main layer spell out in full; its replacement goes to the
 * replacement buffer. The key's length, or 0. */
int32 tagtransmatch(tagctx* c)
{
    const uint8* base = entries(c);
    if (base == nullptr)
        return 0;
    const tunit* front = c->mainbuf + c->mainpos;
    for (int32 cur = c->transfirst; cur >= 0;) {
        transhead h = headat(base, cur);
        if (h.keylen <= c->maincount &&
            std::memcmp(keyat(base, cur), front, size_t(h.keylen) * sizeof(tunit)) == 0) {
            std::memcpy(c->replbuf, keyat(base, cur) + h.keylen, size_t(h.repllen) * sizeof(tunit));
            c->replpos = 0;
            c->replcount = h.repllen;
            return h.keylen;
        }
        cur = h.next;
    }
    return 0;
}

/* tagtranslongest: the first entry's key is the longest. */
int32 tagtranslongest(tagctx* c)
{
    const uint8* base = entries(c);
    return base != nullptr ? headat(base, c->transfirst).keylen : 0;
}

/* tagtranshaskey: whether some key begins with the unit. */
bool tagtranshaskey(tagctx* c, int32 unit)
{
    const uint8* base = entries(c);
    if (base == nullptr)
        return false;
    for (int32 cur = c->transfirst; cur >= 0;) {
        if (keyat(base, cur)[0] == unit)
            return true;
        cur = headat(base, cur).next;
    }
    return false;
}

/* ---- building entries ---- */

/* The character an escape in a key stands for, or -1 (dropped). */
static int32 escaped(int32 ch)
{
    switch (ch) {
    case '\\': return '\\';
    case 'b': return 8;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: return -1;
    }
}

/* Appends units to a key (limit 4096) or replacement (16384); false when
 * they do not fit (nothing appended). */
static bool appendunits(tunit* dst, int32* len, int32 cap, const tunit* src, int32 n)
{
    if (n > cap - *len)
        return false;
    std::memcpy(dst + *len, src, size_t(n) * sizeof(tunit));
    *len += n;
    return true;
}

/* Appends the token to the key, resolving escapes when asked; false when
 * the key grew too long. */
static bool appendkey(tagtransentry* e, const tunit* t, bool escapes)
{
    int32 n = ustrnlen(t, tagtokensize);
    for (int32 i = 0; i < n; ++i) {
        tunit u = t[i];
        if (escapes && u == '\\') {
            if (++i >= n)
                break;
            int32 ch = escaped(t[i]);
#if MORVIT_HOST != 6
            /* a pair after the backslash is dropped whole */
            if (ch < 0 && t[i] >= 0xD800 && t[i] <= 0xDBFF && i + 1 < n && t[i + 1] >= 0xDC00 &&
                t[i + 1] <= 0xDFFF)
                ++i;
#endif
            if (ch < 0)
                continue;
            u = tunit(ch);
        }
        if (!appendunits(e->key, &e->keylen, tagkeymax, &u, 1))
            return false;
    }
    return true;
}

/* ---- translation files ---- */

enum linepart { part_key, part_tabs, part_repl, part_ignored };

/* Reads the header line; the comment character (-1 when the line is
 * empty). A header "Xed" with a digit d sets the encoding of the rest of
 * a file read in an 8-bit encoding (a byte-order mark or zero bytes have
 * settled a wider one, which stays). */
static int32 readheader(stream* s)
{
    int32 comment = -1, second = -1, third = -1, n = 0;
    for (;;) {
        int32 ch = streamgetchar(s);
        if (ch < 0 || ch == 13)
            break;
        if (n == 0)
            comment = ch;
        else if (n == 1)
            second = ch;
        else if (n == 2)
            third = ch;
        n++;
    }
    bool bytewise = s->enc == enc_ascii || s->enc == enc_winlatin || s->enc == enc_macroman;
    if (n >= 3 && second == 'e' && third >= '0' && third <= '9' && bytewise)
        s->enc = tagencodingof(third - '0');
    return comment;
}

/* Reads the entries of a translation file line by line: key, tabs,
 * replacement, then anything after a further tab is ignored; the comment
 * character ends a line's content. Stops at the first error. */
static void readentries(tagctx* c, stream* s, tagtransentry* e, bool escapes)
{
    int32 comment = readheader(s);
    for (bool more = true; more && c->error == 0;) {
        e->keylen = 0;
        e->repllen = 0;
        linepart part = part_key;
        for (;;) {
            int32 ch = streamgetchar(s);
            if (ch < 0)
                more = false;
            if (ch < 0 || ch == 13)
                break;
            if (part == part_ignored)
                continue;
            if (part == part_key && escapes && ch == '\\') {
                int32 next = streamgetchar(s);
                if (next < 0 || next == 13) {
                    more = next >= 0;
                    break;
                }
                ch = escaped(next);
                if (ch < 0)
                    continue;
            } else if (ch == comment) {
                part = part_ignored;
                continue;
            } else if (ch == 9) {
                if (part == part_key)
                    part = part_tabs;
                else if (part == part_repl)
                    part = part_ignored;
                continue;
            }
            if (part == part_tabs)
                part = part_repl;
            tunit units[2];
            int32 n = tagstreamunits(s, ch, units);
            if (part == part_key && !appendunits(e->key, &e->keylen, tagkeymax, units, n)) {
                c->error = tagerr_transkey;
                break;
            }
            if (part == part_repl && !appendunits(e->repl, &e->repllen, tagreplsize, units, n)) {
                c->error = tagerr_transrepl;
                break;
            }
        }
        if (c->error == 0 && e->keylen > 0 && !tagtransadd(c, e))
            c->error = tagerr_transmem;
    }
}

/* Opens the named file: through the consumer's resolver first, else by
 * the support-file search. 0 with *ref open, or the failure's code. */
static int32 opentransfile(tagctx* c, const char* name, int16* ref)
{
    if (c->resolver != nullptr) {
        filespec fs{};
        if (c->resolver(&fs, name, c) == 0 && openfilespec(&fs, fileperm_read, ref) == 0)
            return 0;
    }
    return opensupportfile(nullptr, supportfolder, ref, name);
}

/* tagttload: the translations of the named file replace all others. A
 * file found nowhere is reported to the host and sets error 16, unless
 * quiet. */
void tagttload(tagctx* c, const tunit* name, bool escapes, bool quiet)
{
    if (!tagtransinit(c)) {
        c->error = tagerr_transmem;
        return;
    }
    tagtransentry* e = newentry();
    if (e == nullptr) {
        c->error = tagerr_transmem;
        return;
    }
    char name8[256] = "";
    cstrcatustr(name8, int32(sizeof name8), name);
    int16 ref = 0;
    int32 r = opentransfile(c, name8, &ref);
    if (r == 0) {
        stream s;
        streaminit(&s);
        r = streamopenref(&s, ref, 1) == 0 ? 0 : s.lasterror;
        if (r == 0) {
            readentries(c, &s, e, escapes);
            streamclose(&s);
        }
        xt.file.close(ref);
    }
    xt.mem.disposeptr(e);
    if (r != 0) {
        if (!quiet) {
            xt.err.reporterror(r, name8);
            c->error = tagerr_transfile;
        }
        return;
    }
    tagresync(c);
}

/* tagtteitem: an inline entry: item 0 (with its sub-items) is the key,
 * the later items are joined into the replacement; b set: escapes in the
 * key. The entry joins the current translations at the end of the list. */
void tagtteitem(tagctx* c, int16 item, int16 sub, void* a, int32 b)
{
    (void)sub;
    (void)a;
    tagtransentry* e = static_cast<tagtransentry*>(c->tteentry);
    switch (item) {
    case -4:
        if (c->transstore == 0 && !tagtransinit(c)) {
            c->error = tagerr_transmem;
            return;
        }
        if (e == nullptr) {
            e = newentry();
            if (e == nullptr) {
                c->error = tagerr_transmem;
                return;
            }
            c->tteentry = e;
        }
        e->keylen = 0;
        e->repllen = 0;
        return;
    case -3:
        if (c->error != 0 || e == nullptr)
            return;
        if (!tagtransadd(c, e)) {
            c->error = tagerr_transmem;
            return;
        }
        tagresync(c);
        return;
    case -2:
    case -1:
        c->error = tagerr_badarg;
        return;
    default:
        break;
    }
    if (e == nullptr || c->error != 0 || item < 0)
        return;
    if (item == 0) {
        if (!appendkey(e, c->token, b != 0))
            c->error = tagerr_transkey;
    } else if (!appendunits(e->repl, &e->repllen, tagreplsize, c->token,
                            ustrnlen(c->token, tagtokensize))) {
        c->error = tagerr_transrepl;
    }
}
