/* The model's neutral records laid out as each face's records: character
 * and paragraph attributes, tab entries in a handle, style sheets and H&J
 * sets. Reserved bytes are zero. Names: face 8 UTF-16 with a
 * length word, faces 7 and 6 Windows Latin; at most 63 units or bytes. */
#pragma once

#include <cstring>
#include <type_traits>

#include "host/model/document.h"
#include "host/services/services.h"
#include "xtapi/xtrecords.h"

namespace host {

/* The fields the model's records and the faces' records share, under the
 * same names, copied either way (d from s). */
template <class D, class S>
void copycharfields(D& d, const S& s)
{
    d.font = s.font;
    d.face = s.face;
    d.size = s.size;
    d.hscale = s.hscale;
    d.scaleflags = s.scaleflags;
    d.kern = s.kern;
    d.track = s.track;
    d.baseshift = s.baseshift;
    d.language = s.language;
    d.readerbits = s.readerbits;
    d.shade = s.shade;
    d.opacity = s.opacity;
    d.colorid = s.colorid;
}

template <class D, class S>
void copyrulefields(D& d, const S& s)
{
    d.width = s.width;
    d.style = s.style;
    d.shade = s.shade;
    d.colorid = s.colorid;
    d.leftindent = s.leftindent;
    d.rightindent = s.rightindent;
    d.position = s.position;
}

/* Without the tab stops and the style id. */
template <class D, class S>
void copyparafields(D& d, const S& s)
{
    d.flags = s.flags;
    d.just = s.just;
    d.dropcaplines = s.dropcaplines;
    d.dropcapchars = s.dropcapchars;
    d.keeptgthrstart = s.keeptgthrstart;
    d.keeptgthrend = s.keeptgthrend;
    d.handjset = s.handjset;
    d.language = s.language;
    d.leftindent = s.leftindent;
    d.firstindent = s.firstindent;
    d.rightindent = s.rightindent;
    d.leading = s.leading;
    d.spcbefore = s.spcbefore;
    d.spcafter = s.spcafter;
    copyrulefields(d.ruleabove, s.ruleabove);
    copyrulefields(d.rulebelow, s.rulebelow);
}

/* Character attributes into a face's record. */
template <class R>
void tofacechar(const charformat& f, R& r)
{
    std::memset(&r, 0, sizeof r);
    copycharfields(r, f);
}

/* Paragraph attributes into a face's record, with the given tab handle. */
template <class R>
void tofacepara(const paraformat& f, R& r, xthandle tabs)
{
    std::memset(&r, 0, sizeof r);
    copyparafields(r, f);
    r.tabs.word = int16(f.notabs ? 0x8000 : 0);
    r.tabs.count = int16(f.tabs.size());
    r.tabs.tabs = tabs;
}

inline void tofacetab(const tabstop& t, tabentry8& e)
{
    std::memset(&e, 0, sizeof e);
    e.align = t.align;
    e.alignchar = int32(t.alignchar);
    e.fill1 = t.fill1;
    e.fill2 = t.fill2;
    e.position = t.position;
}

/* Faces 7 and 6: 8-bit characters, the fill word first << 8 | second. */
inline void tofacetab(const tabstop& t, tabentry7& e)
{
    std::memset(&e, 0, sizeof e);
    e.align = uint8(t.align);
    e.alignchar = t.alignchar ? latinbyte(t.alignchar) : 0;
    uint16 first = t.fill1 ? latinbyte(t.fill1) : 0;
    uint16 second = t.fill2 ? latinbyte(t.fill2) : 0;
    e.fillchars = uint16(first << 8 | second);
    e.position = t.position;
}

/* A new handle of the face's tab entries; 0 when there are none. */
template <int H>
xthandle newtabhandle(const std::vector<tabstop>& tabs)
{
    if (tabs.empty())
        return 0;
    std::vector<typename xtface<H>::tabentry> v(tabs.size());
    for (size_t i = 0; i < tabs.size(); ++i)
        tofacetab(tabs[i], v[i]);
    return handlefrom(v.data(), v.size() * sizeof v[0]);
}

/* ---- the other way: face records into the model ---- */

/* A face's character attributes as the model's; the style id and the
 * page-number kind are not in the record and stay as they were in f. */
template <class R>
void fromfacechar(const R& r, charformat& f)
{
    copycharfields(f, r);
}

/* A face's paragraph attributes as the model's, without the tab stops
 * (they come from a handle) and the style id. */
template <class R>
void fromfacepara(const R& r, paraformat& f)
{
    copyparafields(f, r);
    f.notabs = (uint16(r.tabs.word) & 0x8000) != 0;
}

inline tabstop fromfacetab(const tabentry8& e)
{
    tabstop t;
    t.align = e.align;
    t.alignchar = char32_t(uint32(e.alignchar));
    t.fill1 = e.fill1;
    t.fill2 = e.fill2;
    t.position = e.position;
    return t;
}

/* Faces 7 and 6: 8-bit characters (0 stays 0). */
inline tabstop fromfacetab(const tabentry7& e)
{
    tabstop t;
    t.align = e.align;
    t.alignchar = e.alignchar ? latinunit(e.alignchar) : 0;
    uint8_t first = uint8_t(e.fillchars >> 8), second = uint8_t(e.fillchars & 0xFF);
    t.fill1 = first ? latinunit(first) : 0;
    t.fill2 = second ? latinunit(second) : 0;
    t.position = e.position;
    return t;
}

/* The tab stops of a handle of the face's tab entries (as many as whole
 * entries fit in its size); false for a handle that is not 0 and no
 * live handle. */
template <int H>
bool tabsfromhandle(xthandle h, std::vector<tabstop>& out)
{
    out.clear();
    if (h == 0)
        return true;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!handleview(h, &bytes, &size))
        return false;
    typedef typename xtface<H>::tabentry entry;
    size_t n = size / sizeof(entry);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        entry e;
        std::memcpy(&e, bytes + i * sizeof e, sizeof e);
        out.push_back(fromfacetab(e));
    }
    return true;
}

/* A name into a face 8 record: at most 63 units, a NUL, the length word. */
inline void tofacename(const std::u16string& name, int16& len, char16_t (&buf)[64])
{
    size_t n = name.size() < 63 ? name.size() : 63;
    std::memset(buf, 0, sizeof buf);
    name.copy(buf, n);
    len = int16(n);
}

/* A name into a face 7 or 6 record: at most 63 Windows Latin bytes. */
inline void tofacename(const std::u16string& name, char (&buf)[64])
{
    std::memset(buf, 0, sizeof buf);
    latinput(name, buf, sizeof buf);
}

inline void tofacesheet(const charsheetdef& s, charsheet8& r)
{
    std::memset(&r, 0, sizeof r);
    tofacename(s.name, r.namelen, r.name);
    r.basedon = s.basedon;
    tofacechar(s.attrs, r.attrs);
}

inline void tofacesheet(const charsheetdef& s, charsheet7& r)
{
    std::memset(&r, 0, sizeof r);
    tofacename(s.name, r.name);
    r.basedon = s.basedon;
    tofacechar(s.attrs, r.attrs);
}

inline void tofacesheet(const charsheetdef& s, charsheet6& r)
{
    std::memset(&r, 0, sizeof r);
    tofacename(s.name, r.name);
    tofacechar(s.attrs, r.attrs);
}

inline void tofacesheet(const parasheetdef& s, parasheet8& r, xthandle tabs)
{
    std::memset(&r, 0, sizeof r);
    tofacename(s.name, r.namelen, r.name);
    r.basedon = s.basedon;
    tofacechar(s.cattrs, r.cattrs);
    tofacepara(s.pattrs, r.pattrs, tabs);
    r.nextstyle = s.nextstyle;
    r.charstyle = s.charstyle;
}

inline void tofacesheet(const parasheetdef& s, parasheet7& r, xthandle tabs)
{
    std::memset(&r, 0, sizeof r);
    tofacename(s.name, r.name);
    r.basedon = s.basedon;
    tofacechar(s.cattrs, r.cattrs);
    tofacepara(s.pattrs, r.pattrs, tabs);
    r.nextstyle = s.nextstyle;
    r.charstyle = s.charstyle;
}

inline void tofacesheet(const parasheetdef& s, parasheet6& r, xthandle tabs)
{
    std::memset(&r, 0, sizeof r);
    tofacename(s.name, r.name);
    tofacechar(s.cattrs, r.cattrs);
    tofacepara(s.pattrs, r.pattrs, tabs);
    r.nextstyle = s.nextstyle;
    r.charstyle = s.charstyle;
}

inline void tofacehj(const hjdef& h, hjspec8& r)
{
    std::memset(&r, 0, sizeof r);
    tofacename(h.name, r.namelen, r.name);
}

inline void tofacehj(const hjdef& h, hjspec7& r)
{
    std::memset(&r, 0, sizeof r);
    tofacename(h.name, r.name);
}

}  // namespace host
