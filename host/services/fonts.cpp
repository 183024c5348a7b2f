/* The font service (xtfontsvc): fonts of the current document by name,
 * ignoring case, with the host's spelling of the name, and the name of a
 * font by its id. Face 8 passes string objects, faces 7 and 6 a 256-byte
 * Windows Latin buffer that takes the spelling or the name back. */
#include "host/model/document.h"
#include "host/services/services.h"
#include "xtapi/xtcolorfont.h"

using host::group;

/* The current document's font of that name; null when none. */
static const host::fontentry* fontbyname(const std::u16string& name)
{
    host::document* doc = host::curdocument();
    if (doc == nullptr)
        return nullptr;
    for (const host::fontentry& f : doc->fonts)
        if (host::samename(f.name, name))
            return &f;
    return nullptr;
}

/* 0 with the font's id and spelling when found, else -43. */
static int32 findbyname8(int32 /*arg*/, xthstr name, int32 /*a*/, int32 /*b*/, int16* font,
                         xthfstr spelling)
{
    if (host::failcall(group::font, "findbyname", 8))
        return xtnomem;
    const std::u16string* t = host::hstrget(name);
    const host::fontentry* f = t ? fontbyname(*t) : nullptr;
    if (f == nullptr)
        return -43;
    if (font)
        *font = f->id;
    host::hfstrfill(spelling, f->name);
    return 0;
}

template <int H>
static int32 findbyname8bit(int32 /*arg*/, char* name, int32 /*a*/, int32 /*b*/, int16* font)
{
    if (host::failcall(group::font, "findbyname", H))
        return xtnomem;
    if (name == nullptr)
        return -43;
    const host::fontentry* f = fontbyname(host::latinctext(name, 256));
    if (f == nullptr)
        return -43;
    if (font)
        *font = f->id;
    host::latinput(f->name, name, 256);
    return 0;
}

/* The current document's font of that id; null when none. */
static const host::fontentry* fontbyid(int16 id)
{
    host::document* doc = host::curdocument();
    if (doc == nullptr)
        return nullptr;
    for (const host::fontentry& f : doc->fonts)
        if (f.id == id)
            return &f;
    return nullptr;
}

/* 0 with the font's name filled in, else -43. */
static int32 name8(int16 font, xthfstr out)
{
    if (host::failcall(group::font, "name", 8))
        return xtnomem;
    const host::fontentry* f = fontbyid(font);
    if (f == nullptr)
        return -43;
    return host::hfstrfill(out, f->name) ? 0 : -1;
}

/* 0 with the font's name in the 256-byte buffer, else -43 (buffer empty). */
template <int H>
static int32 name8bit(int16 font, char* buf)
{
    if (host::failcall(group::font, "name", H))
        return xtnomem;
    if (buf == nullptr)
        return -1;
    buf[0] = 0;
    const host::fontentry* f = fontbyid(font);
    if (f == nullptr)
        return -43;
    host::latinput(f->name, buf, 256);
    return 0;
}

static const xtfontsvc<8> fontsvc8 = {
    findbyname8, /* findbyname */
    name8,       /* name */
};

static const xtfontsvc<7> fontsvc7 = {
    findbyname8bit<7>, /* findbyname */
    name8bit<7>,       /* name */
};

static const xtfontsvc<6> fontsvc6 = {{
    findbyname8bit<6>, /* findbyname */
    name8bit<6>,       /* name */
}};

host::servicetable host::fonttable(int face)
{
    switch (face) {
    case 8: return {&fontsvc8, sizeof(xtfontsvc<8>)};
    case 7: return {&fontsvc7, sizeof(xtfontsvc<7>)};
    case 6: return {&fontsvc6, sizeof(xtfontsvc<6>)};
    default: return {nullptr, 0};
    }
}
