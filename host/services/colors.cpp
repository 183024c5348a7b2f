/* The colour service (xtcolorsvc): colours of a document by name, and the
 * name of a colour of the current document. Face 8 passes string objects
 * (a filled string for the name), faces 7 and 6 Windows Latin text. */
#include "host/model/document.h"
#include "host/services/services.h"
#include "xtapi/xtcolorfont.h"

using host::group;

/* The id of the document's colour of that name (ignoring case); -43 when
 * there is none. */
static int32 colorbyname(xtdocref d, const std::u16string& name, int32* id)
{
    host::document* doc = host::finddocument(d);
    if (doc == nullptr || id == nullptr)
        return -43;
    for (const host::colorentry& c : doc->colors)
        if (host::samename(c.name, name)) {
            *id = c.id;
            return 0;
        }
    return -43;
}

/* The current document's colour of that id; null when none. */
static const host::colorentry* colorof(int32 color)
{
    host::document* doc = host::curdocument();
    if (doc == nullptr)
        return nullptr;
    for (const host::colorentry& c : doc->colors)
        if (c.id == color)
            return &c;
    return nullptr;
}

template <int H>
static int32 findbyname(xtdocref d, xthstr name, int32 /*arg*/, int32* id)
{
    if (host::failcall(group::color, "findbyname", H))
        return xtnomem;
    const std::u16string* t = host::hstrget(name);
    return t ? colorbyname(d, *t, id) : -43;
}

template <int H>
static int32 name(int32 color, int32 /*a*/, int32 /*b*/, xthfstr out)
{
    if (host::failcall(group::color, "name", H))
        return xtnomem;
    const host::colorentry* c = colorof(color);
    if (c == nullptr)
        return -43;
    return host::hfstrfill(out, c->name) ? 0 : -1;
}

template <int H>
static int32 findbyname8bit(xtdocref d, const char* name, int32 /*arg*/, int32* id)
{
    if (host::failcall(group::color, "findbyname", H))
        return xtnomem;
    if (name == nullptr)
        return -43;
    return colorbyname(d, host::latinctext(name, 256), id);
}

template <int H>
static int32 name8bit(int32 color, int32 /*a*/, int32 /*b*/, char* buf)
{
    if (host::failcall(group::color, "name", H))
        return xtnomem;
    if (buf == nullptr)
        return -1;
    const host::colorentry* c = colorof(color);
    if (c == nullptr)
        return -43;
    host::latinput(c->name, buf, 256);
    return 0;
}

static const xtcolorsvc<8> colorsvc8 = {
    findbyname<8>, /* findbyname */
    name<8>,       /* name */
};

static const xtcolorsvc<7> colorsvc7 = {
    findbyname8bit<7>, /* findbyname */
    name8bit<7>,       /* name */
};

static const xtcolorsvc<6> colorsvc6 = {{
    findbyname8bit<6>, /* findbyname */
    name8bit<6>,       /* name */
}};

host::servicetable host::colortable(int face)
{
    switch (face) {
    case 8: return {&colorsvc8, sizeof(xtcolorsvc<8>)};
    case 7: return {&colorsvc7, sizeof(xtcolorsvc<7>)};
    case 6: return {&colorsvc6, sizeof(xtcolorsvc<6>)};
    default: return {nullptr, 0};
    }
}
