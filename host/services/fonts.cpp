/* The font service (xtfontsvc): fonts of the current document by name,
 * ignoring case, with the host's spelling of the name. Face 8 passes string
 * objects, faces 7 and 6 a 256-byte Windows Latin buffer that takes the
 * spelling back. */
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

static const xtfontsvc<8> fontsvc8 = {
    findbyname8, /* findbyname */
};

static const xtfontsvc<7> fontsvc7 = {
    findbyname8bit<7>, /* findbyname */
};

static const xtfontsvc<6> fontsvc6 = {{
    findbyname8bit<6>, /* findbyname */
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
