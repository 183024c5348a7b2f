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

/* Character attributes into a face's record (the three share field names). */
template <class R>
void tofacechar(const charformat& f, R& r)
{
    std::memset(&r, 0, sizeof r);
    r.font = f.font;
    r.face = f.face;
    r.size = f.size;
    r.hscale = f.hscale;
    r.scaleflags = f.scaleflags;
    r.kern = f.kern;
    r.track = f.track;
    r.baseshift = f.baseshift;
    r.language = f.language;
    r.readerbits = f.readerbits;
    r.shade = f.shade;
    r.opacity = f.opacity;
    r.colorid = f.colorid;
}

template <class R>
void tofacerule(const rulefmt& f, R& r)
{
    r.width = f.width;
    r.style = f.style;
    r.shade = f.shade;
    r.colorid = f.colorid;
    r.leftindent = f.leftindent;
    r.rightindent = f.rightindent;
    r.position = f.position;
}

/* Paragraph attributes into a face's record, with the given tab handle. */
template <class R>
void tofacepara(const paraformat& f, R& r, xthandle tabs)
{
    std::memset(&r, 0, sizeof r);
    r.flags = f.flags;
    r.just = f.just;
    r.dropcaplines = f.dropcaplines;
    r.dropcapchars = f.dropcapchars;
    r.keeptgthrstart = f.keeptgthrstart;
    r.keeptgthrend = f.keeptgthrend;
    r.handjset = f.handjset;
    r.language = f.language;
    r.leftindent = f.leftindent;
    r.firstindent = f.firstindent;
    r.rightindent = f.rightindent;
    r.leading = f.leading;
    r.spcbefore = f.spcbefore;
    r.spcafter = f.spcafter;
    tofacerule(f.ruleabove, r.ruleabove);
    tofacerule(f.rulebelow, r.rulebelow);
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
    f.font = r.font;
    f.face = r.face;
    f.size = r.size;
    f.hscale = r.hscale;
    f.scaleflags = r.scaleflags;
    f.kern = r.kern;
    f.track = r.track;
    f.baseshift = r.baseshift;
    f.language = r.language;
    f.readerbits = r.readerbits;
    f.shade = r.shade;
    f.opacity = r.opacity;
    f.colorid = r.colorid;
}

template <class R>
void fromfacerule(const R& r, rulefmt& f)
{
    f.width = r.width;
    f.style = r.style;
    f.shade = r.shade;
    f.colorid = r.colorid;
    f.leftindent = r.leftindent;
    f.rightindent = r.rightindent;
    f.position = r.position;
}

/* A face's paragraph attributes as the model's, without the tab stops
 * (they come from a handle) and the style id. */
template <class R>
void fromfacepara(const R& r, paraformat& f)
{
    f.flags = r.flags;
    f.just = r.just;
    f.dropcaplines = r.dropcaplines;
    f.dropcapchars = r.dropcapchars;
    f.keeptgthrstart = r.keeptgthrstart;
    f.keeptgthrend = r.keeptgthrend;
    f.handjset = r.handjset;
    f.language = r.language;
    f.leftindent = r.leftindent;
    f.firstindent = r.firstindent;
    f.rightindent = r.rightindent;
    f.leading = r.leading;
    f.spcbefore = r.spcbefore;
    f.spcafter = r.spcafter;
    fromfacerule(r.ruleabove, f.ruleabove);
    fromfacerule(r.rulebelow, f.rulebelow);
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
