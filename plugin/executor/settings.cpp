/* The settings record: presets and defaults, validation with the upgrade of
 * the version-1 record, loading and saving (the document's own data first,
 * else the preferences resource), the conversion of records written on the
 * other platform, and the parsers of setting values held in msgbuf. */
#include "executor/settings.h"

#include <cstring>

#include "foundation/hostapi.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "foundation/winservices.h"

xset xs;

constexpr int32 resmissing = -192;  /* the resource service's "no such resource" */
constexpr int32 dfv1size = int32(sizeof(dataformatv1));
constexpr int32 namerecsize = 70;   /* the story-name record */
constexpr int32 nameat = 6;         /* its 8-bit name */

/* ---- bytes in stored order (this platform: least significant first) ---- */

static uint16 get16(const uint8* p)
{
    return uint16(p[0] | p[1] << 8);
}

static void put16(uint8* p, uint16 v)
{
    p[0] = uint8(v);
    p[1] = uint8(v >> 8);
}

static void swap16at(uint8* p)
{
    uint8 t = p[0];
    p[0] = p[1];
    p[1] = t;
}

static void swap32at(uint8* p)
{
    uint8 t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
}

/* ---- presets and defaults ---- */

void setdelimpreset(dataformat* f, int32 preset)
{
    switch (preset) {
    case preset_tab: f->fieldsep = 9; f->flags &= uint16(~dfflag_header); break;
    case preset_comma: f->fieldsep = 44; f->flags &= uint16(~dfflag_header); break;
    case preset_merge: f->fieldsep = 44; f->flags |= dfflag_header; break;
    case preset_works: f->fieldsep = 9; f->flags |= dfflag_header; break;
    default: return;
    }
    f->subfieldsep = 29;
    f->recordsep = 13;
    f->quote = 34;
}

void xsetdefaults(xset* r)
{
    std::memset(r, 0, sizeof *r);
    r->magic = xsetmagic;
    r->version = 2;
    r->picpos = 1;
    r->viewmode = viewmode_none;
    r->byteorder = byteorder_here;
    r->viewevery = 10;
    r->firstrecord = 1;
    setdelimpreset(&r->format, preset_comma);
    r->format.crrepl = 13;
    r->format.vtrepl = 7;
    r->format.lfrepl = -1;
    r->charset = 2;
}

/* ---- validation and the upgrade ---- */

/* upgradedataformat: the old flag bits 0 and 3 become bits 0 and 1; the
 * characters are copied; no line-feed replacement. */
void upgradedataformat(dataformat* out, const dataformatv1* old)
{
    out->flags = uint16((old->flags & 0x1) | ((old->flags >> 3) & 0x1) << 1);
    out->fieldsep = old->fieldsep;
    out->subfieldsep = old->subfieldsep;
    out->recordsep = old->recordsep;
    out->quote = old->quote;
    out->crrepl = old->crrepl;
    out->vtrepl = old->vtrepl;
    out->lfrepl = -1;
    out->spare = 0;
}

/* xsetvalidate: a current record must hold all its 96 bytes (a shorter one
 * is refused and left as it is); a version-1 record of exactly 102 bytes is
 * rewritten as a current one; any other version is emptied. */
bool xsetvalidate(xthandle h)
{
    if (h == 0)
        return false;
    int32 size = xt.mem.gethandlesize(h);
    if (size < 5)
        return false;
    uint8* p = static_cast<uint8*>(xt.mem.handleaddr(h));
    if (p == nullptr)
        return false;
    switch (p[4]) {
    case 2:
        return size >= xsetsize;
    case 1: {
        if (size != xsetv1size)
            return false;
        dataformatv1 old;
        std::memcpy(&old, p + xsetdfat, sizeof old);
        if (xt.mem.sethandlesize(h, xsetsize) != 0)
            return false;
        p = static_cast<uint8*>(xt.mem.handleaddr(h));
        dataformat now;
        upgradedataformat(&now, &old);
        std::memcpy(p + xsetdfat, &now, sizeof now);
        put16(p + offsetof(xset, charset), old.charsetflag == 1 ? 3 : 2);
        std::memset(p + offsetof(xset, spare2), 0, sizeof xset::spare2);
        p[4] = 2;
        return true;
    }
    default:
        xt.mem.sethandlesize(h, 0);
        return false;
    }
}

/* ---- loading and saving ---- */

/* What a loaded record means in memory: a maximum variable length of 0 is
 * the default and any other is kept to what every buffer sized from it can
 * hold; a character set of 0 is Windows Latin (host 6 has no Unicode
 * either). The stored bytes keep their values. */
static void xsetinmemory(void)
{
    int32 maxlen = xs.maxvarlen;
    if (maxlen == 0)
        maxlen = maxvarlendefault;
    else if (maxlen < maxvarlenmin)
        maxlen = maxvarlenmin;
    else if (maxlen > maxvarlenmax)
        maxlen = maxvarlenmax;
    xs.maxvarlen = maxlen;
    if (xs.charset == 0)
        xs.charset = 2;
#if MORVIT_HOST == 6
    if (xs.charset >= 4)
        xs.charset = 2;
#endif
}

/* Whether the host gives resources of a resource file as handles. */
static bool hasresourcehandles(void)
{
    return xt.res.getres != nullptr && xt.res.addres != nullptr && xt.res.changedres != nullptr &&
           xt.res.writeres != nullptr && xt.res.releaseres != nullptr &&
           xt.res.reserror != nullptr;
}

/* The preferences resource (a handle of the preferences file), made as an
 * empty new resource when the file has none; 0 when the file cannot give
 * one (unreadable, out of memory), so that nothing is added to a file that
 * could not be read. */
static xthandle prefsresource(void)
{
    if (!hasresourcehandles())
        return 0;
    winuseprefsfile(true);
    xthandle h = xt.res.getres(prefsrestype, prefsresid);
    if (h == 0 && xt.res.reserror() == resmissing) {
        h = xt.mem.newhandle(0, 0);
        if (h != 0) {
            xt.res.addres(h, prefsrestype, prefsresid, prefsresname);
            if (xt.res.reserror() != 0) {
                xt.mem.disposehandle(h);
                h = 0;
            }
        }
    }
    winuseprefsfile(false);
    return h;
}

/* Copies xs into the resource (sized to the record), marks it changed and
 * writes its file; the resource is released in every case. */
static bool prefsresourcewrite(xthandle h)
{
    bool ok = xt.mem.gethandlesize(h) == xsetsize || xt.mem.sethandlesize(h, xsetsize) == 0;
    if (ok) {
        std::memcpy(xt.mem.handleaddr(h), &xs, sizeof xs);
        xt.res.changedres(h);
        ok = xt.res.reserror() == 0;
    }
    if (ok) {
        xt.res.writeres(h);
        ok = xt.res.reserror() == 0;
    }
    xt.res.releaseres(h);
    return ok;
}

/* The current document's record into xs; false when there is no document,
 * no record or no valid one. */
static bool docload(void)
{
    if (curdocid() == -1)
        return false;
    xthandle h = getowndata(ownkind_doc, 0, settingsdataid);
    if (h == 0)
        return false;
    bool ok = xsetvalidate(h);
    if (ok)
        std::memcpy(&xs, xt.mem.handleaddr(h), sizeof xs);
    xt.mem.disposehandle(h);
    return ok;
}

bool prefsload(void)
{
    if (!docload()) {
        xthandle h = prefsresource();
        if (h == 0)
            return false;
        if (xsetvalidate(h)) {
            std::memcpy(&xs, xt.mem.handleaddr(h), sizeof xs);
            xt.res.releaseres(h);
        } else {
            xsetdefaults(&xs);
            if (!prefsresourcewrite(h))
                return false;
        }
    }
    xsetinmemory();
    return true;
}

/* Whether the handle holds a valid record equal to xs. */
static bool storedsame(xthandle h)
{
    return xsetvalidate(h) && std::memcmp(xt.mem.handleaddr(h), &xs, sizeof xs) == 0;
}

/* prefssave on a document: the record becomes its own data unless it holds
 * the same bytes already. A host that refuses the data answers false. */
static bool docsave(void)
{
    xthandle h = getowndata(ownkind_doc, 0, settingsdataid);
    if (h != 0 && storedsame(h)) {
        xt.mem.disposehandle(h);
        return true;
    }
    if (h == 0)
        h = xt.mem.newhandle(xsetsize, 0);
    if (h == 0)
        return false;
    if (xt.mem.gethandlesize(h) != xsetsize && xt.mem.sethandlesize(h, xsetsize) != 0) {
        xt.mem.disposehandle(h);
        return false;
    }
    std::memcpy(xt.mem.handleaddr(h), &xs, sizeof xs);
    bool ok = putowndata(ownkind_doc, 0, settingsdataid, h) == 0;
    if (ok)
        docnotify();
    xt.mem.disposehandle(h);
    return ok;
}

bool prefssave(void)
{
    xs.byteorder = byteorder_here;
    if (curdocid() != -1)
        return docsave();
    xthandle h = prefsresource();
    if (h == 0)
        return false;
    if (!xsetvalidate(h)) {
        xt.res.releaseres(h);
        return false;
    }
    if (std::memcmp(xt.mem.handleaddr(h), &xs, sizeof xs) == 0) {
        xt.res.releaseres(h);
        return true;
    }
    return prefsresourcewrite(h);
}

/* ---- records written on the other platform ---- */

/* The other platform's one-bit fields: bit 15 - k of the swapped word is
 * field k. */
static uint16 fieldbit(uint16 swapped, int k)
{
    return uint16((swapped >> (15 - k)) & 0x1);
}

void flipdataformatv1(uint8* block)
{
    uint8 first = block[0];
    uint16 low = 0;
    for (int k = 0; k < 4; k++)
        low = uint16(low | ((first >> (7 - k)) & 0x1) << k);
    put16(block, uint16((get16(block) & ~0xF) | low));
    static const int words[] = {4, 6, 8, 10, 12, 14, 20};
    for (int at : words)
        swap16at(block + at);
}

void flipdataformat(uint8* block)
{
    swap16at(block);
    uint16 w = get16(block);
    put16(block, uint16(fieldbit(w, 0) | fieldbit(w, 1) << 1));
    for (int at = 2; at <= 14; at += 2)
        swap16at(block + at);
}

/* A record of at least 17 bytes whose byte order says, or whose first
 * record number suggests, the other platform. */
static bool xsetforeign(const uint8* p)
{
    uint8 order = p[offsetof(xset, byteorder)];
    if (order == byteorder_unknown)
        return get16(p + 14) != 0;
    return order != byteorder_here;
}

/* Converts a whole foreign record in place; the caller has checked that
 * the data holds everything touched here. */
static void flipxset(uint8* p)
{
    static const int longs[] = {8, 12, 16, 22};
    for (int at : longs)
        swap32at(p + at);
    p[offsetof(xset, byteorder)] = byteorder_here;
    uint8* opts = p + offsetof(xset, options);
    swap16at(opts);
    uint16 w = get16(opts);
    uint16 f = uint16((w & 0x7FF) << 5);
    for (int k = 0; k < 5; k++)
        f = uint16(f | fieldbit(w, k) << k);
    put16(opts, f);
    if (p[4] == 1) {
        flipdataformatv1(p + xsetdfat);
    } else {
        flipdataformat(p + xsetdfat);
        swap16at(p + offsetof(xset, charset));
    }
}

/* flipxtdata: nothing is read or written beyond size bytes. A settings
 * record is converted only when it holds everything its version has (the
 * old block of version 1, all 96 bytes otherwise); a story name only up to
 * its NUL within the record. */
bool flipxtdata(uint8* data, uint32 id, bool settings, bool name, int32 size)
{
    switch (id) {
    case namemagic:
        if (name && data != nullptr && size > nameat && data[4] == 1 &&
            xt.measure.foreigntext != nullptr) {
            int32 end = size < namerecsize ? size : namerecsize;
            int32 n = 0;
            while (nameat + n < end && data[nameat + n] != 0)
                n++;
            if (n > 0)
                xt.measure.foreigntext(data + nameat, n);
        }
        return true;
    case protmagic:
        return true;
    case xsetmagic:
        if (settings && data != nullptr && size > 16 && xsetforeign(data)) {
            int32 need = data[4] == 1 ? xsetdfat + dfv1size : xsetsize;
            if (size >= need)
                flipxset(data);
        }
        return true;
    default:
        return false;
    }
}

/* ---- setting values in msgbuf ---- */

static bool isblank8(char c)
{
    return c == ' ';
}

static bool isdigit8(char c)
{
    return c >= '0' && c <= '9';
}

/* msgbuf, kept terminated within its room. */
static char* msgbuftext(void)
{
    msgbuf[msgbufsize - 1] = 0;
    return msgbuf;
}

int16 parsecharspec(void)
{
    char* text = msgbuftext();
    char* blank = std::strchr(text, ' ');
    if (blank != nullptr)
        *blank = 0;
    size_t n = std::strlen(text);
    if (n == 0)
        return -1;
    if (n == 1)
        return int16(uint8(text[0]));
    int32 v = 0;
    for (size_t i = 0; i < n; i++) {
        if (!isdigit8(text[i]))
            return -2;
        if (v <= 255)
            v = v * 10 + (text[i] - '0');
    }
    return v > 255 ? int16(-3) : int16(v);
}

/* msgbufparseint: values outside the 32-bit range are malformed too. */
bool msgbufparseint(int32* out)
{
    const char* p = msgbuftext();
    while (isblank8(*p))
        p++;
    bool negative = *p == '-';
    if (negative) {
        p++;
        while (isblank8(*p))
            p++;
    }
    if (!isdigit8(*p))
        return false;
    int64_t v = 0;
    for (; isdigit8(*p); p++) {
        v = v * 10 + (*p - '0');
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    while (isblank8(*p))
        p++;
    if (*p != 0)
        return false;
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        return false;
    *out = int32(v);
    return true;
}

/* Windows Latin letters in lower case. */
static uint8 lower8(uint8 c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return uint8(c + 0x20);
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return uint8(c + 0x10);
    if (c == 0x9F)
        return 0xFF;
    return c;
}

/* Whether the first n bytes of a and b are the same, ignoring case. */
static bool samecasefree(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (lower8(uint8(a[i])) != lower8(uint8(b[i])))
            return false;
    return true;
}

/* The length of item of the list when msgbuf begins with it, ignoring
 * case; -1 when it does not. */
static int32 keywordprefix(int16 list, int16 item)
{
    char keyword[msgbufsize];
    keyword[0] = 0;
    loadstrqstring(keyword, list, item);
    const char* text = msgbuftext();
    size_t n = std::strlen(keyword);
    return std::strlen(text) >= n && samecasefree(text, keyword, n) ? int32(n) : -1;
}

bool msgbufiskeyword(int16 list, int16 item)
{
    int32 n = keywordprefix(list, item); /* first: it keeps msgbuf terminated */
    return n == int32(std::strlen(msgbuf));
}

bool msgbufhaskeyword(int16 list, int16 item)
{
    return keywordprefix(list, item) >= 0;
}
