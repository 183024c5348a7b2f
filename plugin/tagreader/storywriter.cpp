/* The story writer: what the reader's consumers write into a story goes
 * through here. Character and paragraph attributes are sent only when they
 * differ from those sent last (kept in c->writer); text runs, hyperlink
 * anchors, hyperlinks and index entries follow. The index service of
 * another plug-in is looked up once, at activation. */
#include <cstring>

#include "foundation/hostapi.h"
#include "foundation/owndata.h"
#include "foundation/ustring.h"
#include "tagreader/tagctx.h"

/* The index service, when another plug-in offers one. */
static struct {
    bool present;
    int32 (*addentry)(void* entry);
} ixs;

/* A last-sent page-number kind that matches no kind, so the next send
 * sends it. */
constexpr int32 pagekindunknown = INT32_MIN;

/* Trap value: bits 2-4 of the scale flags. */
static int32 trapof(const charattrs& a)
{
    return (a.scaleflags >> 2) & 7;
}

static bool vscaleof(const charattrs& a)
{
    return (a.scaleflags & 1) != 0;
}

static void sendattr(xtstoryref story, int32 code, int32 value)
{
    xt.text.setcharattr(story, code, value);
}

/* storysetcharattrs: sends each character attribute that differs from the
 * one sent last, in the host's order, or every one of them when the
 * attributes-sent flag is 0. The style bits go as 0 and then the whole set
 * when all are sent, else as the bits that changed (the host toggles the
 * bits it is sent). With leavepagekind the page-number kind is neither
 * sent nor remembered. */
void storysetcharattrs(tagctx* c, xtstoryref story, bool withpara, bool leavepagekind)
{
    if (withpara)
        storysetparaattrs(c, story);
    tagwriter* w = &c->writer;
    const charattrs& now = c->ca;
    const charattrs& last = w->lastchar;
    bool all = w->charsent == 0;

    if (all || c->charstyle != w->lastcharstyle)
        sendattr(story, charattr_style, c->charstyle);
    if (!leavepagekind) {
        if (all || c->pagekind != w->lastpagekind)
            sendattr(story, charattr_pagekind, c->pagekind);
        w->lastpagekind = c->pagekind;
    } else if (all) {
        w->lastpagekind = pagekindunknown; /* not sent with the rest */
    }
    if (all || now.font != last.font)
        sendattr(story, charattr_font, now.font);
    if (all) {
        sendattr(story, charattr_face, 0);
        sendattr(story, charattr_face, now.face);
    } else if (now.face != last.face) {
        sendattr(story, charattr_face, int32(now.face ^ last.face));
    }
    if (all || now.size != last.size)
        sendattr(story, charattr_size, now.size);
    if (all || now.hscale != last.hscale || vscaleof(now) != vscaleof(last))
        sendattr(story, vscaleof(now) ? charattr_vscale : charattr_hscale, now.hscale);
    if (all || now.colorid != last.colorid)
        sendattr(story, charattr_color, now.colorid);
    if (all || trapof(now) != trapof(last))
        sendattr(story, charattr_trap, trapof(now));
    if (all || now.shade != last.shade)
        sendattr(story, charattr_shade, now.shade);
    if (all || now.kern != last.kern)
        sendattr(story, charattr_kern, now.kern);
    if (all || now.track != last.track)
        sendattr(story, charattr_track, now.track);
    if (all || now.baseshift != last.baseshift)
        sendattr(story, charattr_baseshift, now.baseshift);

    w->lastchar = now;
    w->lastcharstyle = c->charstyle;
    w->charsent = 1;
}

/* ---- paragraph attributes and tab stops ---- */

/* Whether the tab spec cur differs from other: in its word or count, in
 * having a handle, or in the handle's bytes. Handles of different sizes
 * differ; only handles of one size are compared byte by byte. */
static bool tabsdiffer(const tabspec* cur, const tabspec* other)
{
    if (cur->word != other->word || cur->count != other->count)
        return true;
    if ((cur->tabs != 0) != (other->tabs != 0))
        return true;
    if (cur->tabs == 0 || cur->tabs == other->tabs)
        return false;
    int32 size = xt.mem.gethandlesize(cur->tabs);
    if (size != xt.mem.gethandlesize(other->tabs))
        return true;
    if (size <= 0)
        return false;
    return std::memcmp(xt.mem.handleaddr(cur->tabs), xt.mem.handleaddr(other->tabs),
                       size_t(size)) != 0;
}

/* Whether the paragraph attributes differ, leaving out their tab spec:
 * it only mirrors the context's own, whose handle changes on every
 * duplicate; the tab stops are compared on their own. */
static bool paradiffer(const paraattrs& a, const paraattrs& b)
{
    paraattrs x = a, y = b;
    std::memset(&x.tabs, 0, sizeof x.tabs);
    std::memset(&y.tabs, 0, sizeof y.tabs);
    return std::memcmp(&x, &y, sizeof x) != 0;
}

/* The last sent tab spec becomes a copy of the current one (its old handle
 * released). Without memory for the copy it holds no handle, so the next
 * comparison sends the tab stops again. */
static void remembertabs(tagctx* c)
{
    tabspec copy = c->tabs;
    bool ok = owntabs(&copy);
    tabspecrelease(&c->writer.lasttabs);
    if (ok) {
        c->writer.lasttabs = copy;
    } else {
        c->writer.lasttabs.word = c->tabs.word;
        c->writer.lasttabs.count = -1; /* matches no tab spec */
    }
}

/* After tab stops were sent, the reader goes on with a fresh duplicate of
 * the handle it passed (the one passed is released: the host keeps a copy
 * of the stops), and the last sent tab spec takes another duplicate. When
 * no duplicate can be had, the current handle stays as it was. */
static void retaketabs(tagctx* c)
{
    tabspec fresh = c->tabs;
    if (fresh.tabs != 0 && owntabs(&fresh)) {
        tabspecrelease(&c->tabs);
        c->tabs = fresh;
        c->pa.tabs = fresh;
    }
    remembertabs(c);
}

/* storysetparaattrs: sends the paragraph attributes with the tab stops for
 * the story's selection when they, or the paragraph style, changed (or the
 * paragraph-attributes-sent flag is 0); otherwise the tab stops alone when
 * only they changed. */
void storysetparaattrs(tagctx* c, xtstoryref story)
{
    tagwriter* w = &c->writer;
    int32 start = 0, end = 0;
    xt.text.getselection(story, &start, &end);

    bool tabschanged;
    if (w->parasent == 0 || c->parastyle != w->lastparastyle || paradiffer(c->pa, w->lastpara)) {
        tabschanged = tabsdiffer(&c->tabs, &c->scratchpara.pattrs.tabs);
        xtparaapply<MORVIT_HOST> rec;
        std::memset(&rec, 0, sizeof rec);
        rec.zero = 0;
        rec.styleid = decltype(rec.styleid)(c->parastyle);
        rec.pa = c->pa;
        rec.pa.tabs = c->tabs;
        xt.text.applyparaattrs(story, start, end, parasel_all, c->tabs.tabs, &rec);
        w->lastpara = c->pa;
        w->lastparastyle = c->parastyle;
        /* the host now holds these tab stops, whatever it had before */
        if (!tabschanged && tabsdiffer(&c->tabs, &w->lasttabs))
            remembertabs(c);
    } else {
        tabschanged = tabsdiffer(&c->tabs, &w->lasttabs);
        if (tabschanged)
            xt.text.applyparaattrs(story, start, end, parasel_tabs, c->tabs.tabs, nullptr);
    }
    if (tabschanged)
        retaketabs(c);
    w->parasent = 1;
}

/* ---- text runs ---- */

/* storyinsertrun: inserts count units at *pos, with the current character
 * attributes and style unless the story's format is kept (then the units
 * take the insertion attributes). A refused insertion changes nothing;
 * otherwise *pos advances by count and the attributes sent with the text
 * become the last sent ones. */
void storyinsertrun(tagctx* c, xtstoryref story, bool withpara, bool keepformat, int32* pos,
                    int32 count, const tunit* text)
{
    if (withpara)
        storysetparaattrs(c, story);
    if (count < 0 || (count > 0 && text == nullptr))
        return;
    xtinsertattrs<MORVIT_HOST> rec;
    std::memset(&rec, 0, sizeof rec);
    rec.ca = c->ca;
    rec.styleid = int16(c->charstyle);
    if (xt.text.inserttext(story, *pos, text, count, keepformat ? nullptr : &rec) != 0)
        return;
    if (!keepformat) {
        /* the record holds no page-number kind: when nothing was sent
         * before, the next send must still send it */
        if (c->writer.charsent == 0)
            c->writer.lastpagekind = pagekindunknown;
        c->writer.lastchar = c->ca;
        c->writer.lastcharstyle = c->charstyle;
        c->writer.charsent = 1;
    }
    *pos += count;
}

/* ---- hyperlink anchors and hyperlinks ---- */

/* Units of the anchor name with its leading "#" (added unless the name has
 * one), or -1 without memory. The name is built whole in host memory the
 * caller releases (*text), never cut to a fixed size. Host 6 adds a NUL. */
static int32 anchortext(const tunit* name, int32 length, tunit** text)
{
    if (length > INT32_MAX / int32(sizeof(tunit)) - 2)
        return -1;
    bool hash = name[0] == '#';
    int32 n = hash ? length : length + 1;
    tunit* t = static_cast<tunit*>(xt.mem.newptr((n + 1) * int32(sizeof(tunit)), 0));
    if (t == nullptr)
        return -1;
    int32 k = 0;
    if (!hash)
        t[k++] = '#';
    std::memcpy(t + k, name, size_t(length) * sizeof(tunit));
    t[n] = 0;
    *text = t;
    return n;
}

/* Makes the anchor of the name at *pos when the host lets the name be
 * used for the story's item (free, or ours: already one of the story's);
 * *pos advances by what the host inserted. */
template <typename N>
static bool anchorat(xtstoryref story, int32* pos, N name, int32 ours)
{
    int32 usable = xt.link.canname(xt.text.storybox(story), name);
    if (usable != linkname_free && usable != ours)
        return false;
    int32 before = xt.text.storylength(story);
    if (xt.link.makeanchor(story, *pos, name) != 0)
        return false;
    *pos += xt.text.storylength(story) - before;
    return true;
}

/* storyaddanchor: a named hyperlink anchor at *pos. The name gets a
 * leading "#" unless it has one; the host must accept the name for the
 * story's item (free, or already one of the story's). On success *pos
 * advances by what the host inserted; false when the name is empty or the
 * host refused. */
bool storyaddanchor(const tunit* name, int32 length, xtstoryref story, int32* pos)
{
    if (name == nullptr || length <= 0)
        return false;
    tunit* text = nullptr;
    int32 n = anchortext(name, length, &text);
    if (n < 0)
        return false;
    bool made = false;
#if MORVIT_HOST != 6
    xthstr s = nullptr;
    if (xt.hstr.newfromunits(text, 0, n, &s) == 0 && s != nullptr)
        made = anchorat(story, pos, s, linkname_ours);
    if (s != nullptr)
        xt.hstr.release(s);
#else
    made = anchorat(story, pos, reinterpret_cast<const char*>(text), linkname_ours6);
#endif
    xt.mem.disposeptr(text);
    return made;
}

/* The kind of hyperlink a destination text names: "#..." an anchor, seven
 * units or fewer a URL, "file://..." (any case) a file, else a URL. */
static int32 destkind(const tunit* dest, int32 len)
{
    if (len > 0 && dest[0] == '#')
        return link_anchor;
    if (len <= 7)
        return link_url;
    if (ustrncasecmpcstr("file://", dest, 7) == 0)
        return link_file;
    return link_url;
}

/* The document's hyperlink of the description, found or else made; 0
 * when neither. */
template <typename D>
static int32 findormake(xtdocref doc, const D* desc)
{
    int32 id = 0;
    if (xt.link.findlink(doc, desc, &id) == 0 && id > 0)
        return id;
    id = 0;
    if (xt.link.newlink(doc, desc, &id) != 0)
        return 0;
    return id;
}

/* storymakehyperlink: the hyperlink the context describes (name,
 * destination, page), looked up in the context's document or made there.
 * A page of 1 or more makes a page link, whatever the destination says.
 * The id, or 0 when there is none (or it does not fit 16 bits). */
uint16 storymakehyperlink(tagctx* c)
{
    const tunit* dest = c->link.dest;
    const tunit* name = c->link.name;
    int32 destlen = ustrnlen(dest, tagnamesize);
    int32 namelen = ustrnlen(name, tagnamesize);
    int32 kind = c->link.page >= 1 ? link_page : destkind(dest, destlen);
    int32 page = kind == link_page ? c->link.page : 0;
    int32 id = 0;
#if MORVIT_HOST == 8
    xtlinkdesc<8> desc = {kind, page, nullptr, nullptr};
    bool ok = xt.hstr.newfromunits(name, 0, namelen, &desc.name) == 0 && desc.name != nullptr;
    if (ok && kind != link_page)
        ok = xt.hstr.newfromunits(dest, 0, destlen, &desc.dest) == 0 && desc.dest != nullptr;
    if (ok)
        id = findormake(c->doc, &desc);
    if (desc.name != nullptr)
        xt.hstr.release(desc.name);
    if (desc.dest != nullptr)
        xt.hstr.release(desc.dest);
#elif MORVIT_HOST == 7
    xtlinkdesc<7> desc;
    std::memset(&desc, 0, sizeof desc);
    desc.kind = kind;
    desc.page = page;
    int32 n = namelen < 255 ? namelen : 255;
    if (n == 255 && name[254] >= 0xD800 && name[254] <= 0xDBFF)
        n = 254; /* never half a surrogate pair */
    std::memcpy(desc.name, name, size_t(n) * sizeof(tunit));
    desc.name[n] = 0;
    desc.namelen = int16(n);
    if (kind != link_page) {
        tunit d[tagnamesize + 1]; /* terminated, whatever the buffer held */
        std::memcpy(d, dest, size_t(destlen) * sizeof(tunit));
        d[destlen] = 0;
        cstrcatustr(desc.dest, int32(sizeof desc.dest), d);
    }
    id = findormake(c->doc, &desc);
#else
    xtlinkdesc<6> desc;
    std::memset(&desc, 0, sizeof desc);
    desc.kind = kind;
    desc.page = page;
    std::memcpy(desc.name, name, size_t(namelen < 255 ? namelen : 255));
    if (kind != link_page)
        std::memcpy(desc.dest, dest, size_t(destlen < 255 ? destlen : 255));
    id = findormake(c->doc, &desc);
#endif
    return id > 0 && id <= 0xFFFF ? uint16(id) : 0;
}

/* storysethyperlink: applies hyperlink id from start to *pos; on success
 * *pos advances by the change of the story's length. false for a start
 * below 0 or when the host refused. */
bool storysethyperlink(xtstoryref story, int32 start, uint16 id, int32* pos)
{
    if (start < 0)
        return false;
    int32 before = xt.text.storylength(story);
    if (xt.link.applylink(story, start, *pos, id) != 0)
        return false;
    *pos += xt.text.storylength(story) - before;
    return true;
}

/* ---- index entries ---- */

/* Offsets of the story and the positions in the index-entry block. */
typedef xtindexlayout<MORVIT_HOST> ixblock;

/* Hands the block to the index service: *pos advances by the units it
 * inserted and the attributes-sent flag is cleared (the story changed
 * under the writer). True when it inserted anything; false without the
 * service. A negative answer counts as nothing inserted. */
static bool indexcall(tagctx* c, int32* pos)
{
    if (!ixs.present)
        return false;
    int32 n = ixs.addentry(c->indexblock);
    c->writer.charsent = 0;
    if (n <= 0)
        return false;
    *pos += n;
    return true;
}

/* storyindexrange: the index entry over the range from the start the
 * consumer set to *pos. */
bool storyindexrange(tagctx* c, xtstoryref story, int32* pos)
{
    tagindexput(c, ixblock::story, story);
    tagindexput(c, ixblock::end, *pos);
    return indexcall(c, pos);
}

/* storyindexpoint: an index entry at *pos. */
bool storyindexpoint(tagctx* c, xtstoryref story, int32* pos)
{
    tagindexput(c, ixblock::story, story);
    tagindexput(c, ixblock::start, *pos);
    tagindexput(c, ixblock::end, *pos);
    return indexcall(c, pos);
}

/* indexserviceinit: looks for another plug-in's index service through the
 * host's record of services. It is present when the host gives both the
 * service and an entry block that holds its call. */
void indexserviceinit(void)
{
    ixs.present = false;
    ixs.addentry = nullptr;
    const xthostrecord* h = xt.host;
    if (h == nullptr || h->findplugservice == nullptr || h->plugserviceblock == nullptr)
        return;
    int32 svc = 0;
    if (h->findplugservice(xtplugsvc_index, &svc) != 0)
        return;
    const void* block = nullptr;
    int32 size = 0;
    if (h->plugserviceblock(svc, &block, &size) != 0 || block == nullptr)
        return;
    /* the block must hold the call; hosts 7 and 6 also want 8 bytes */
    if (size < int32(sizeof(xtindexblock)) || (kHostVersion != 8 && size < 8))
        return;
    xtindexblock b;
    std::memcpy(&b, block, sizeof b);
    if (b.addentry == nullptr)
        return;
    ixs.addentry = b.addentry;
    ixs.present = true;
}
