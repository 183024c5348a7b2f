/* The dialog service (xtdlgsvc): texts of dialog items. Until the host has
 * a user interface an item is a slot holding a UTF-16 text; setting a text
 * makes the slot, reading an item never set answers -43. Faces 8 and 7
 * pass string objects, face 6 length-prefixed Windows Latin strings. */
#include <map>

#include "host/services/services.h"
#include "xtapi/xtdialog.h"

using host::group;

constexpr size_t kmaxitemtext = 256; /* units an item's text gives at most */

namespace {

static struct dlgstate {
    std::map<xtdlgitem, std::u16string> items;
} ds;

}  // namespace

/* Sets the item's text from a string object (null: empty); -43 for an
 * unknown object. */
static int32 settextof(xtdlgitem item, xthstr text)
{
    if (text == nullptr) {
        ds.items[item].clear();
        return 0;
    }
    const std::u16string* t = host::hstrget(text);
    if (t == nullptr)
        return -43;
    ds.items[item] = *t;
    return 0;
}

/* A new object with the item's text (at most 256 units); -43 for an item
 * never set. */
static int32 gettextof(xtdlgitem item, xthstr* out)
{
    if (out == nullptr)
        return -1;
    *out = nullptr;
    auto it = ds.items.find(item);
    if (it == ds.items.end())
        return -43;
    *out = host::hstrmake(it->second.substr(0, kmaxitemtext));
    return 0;
}

template <int H>
static int32 settext(xtdlgitem item, xthstr text)
{
    return host::failcall(group::dialog, "settext", H) ? xtnomem : settextof(item, text);
}

template <int H>
static int32 gettext(xtdlgitem item, xthstr* out)
{
    if (host::failcall(group::dialog, "gettext", H)) {
        if (out)
            *out = nullptr;
        return xtnomem;
    }
    return gettextof(item, out);
}

template <int H>
static int32 setedittext(xtdlgitem item, xthstr text, int32 /*a*/)
{
    return host::failcall(group::dialog, "setedittext", H) ? xtnomem : settextof(item, text);
}

template <int H>
static int32 getedittext(xtdlgitem item, xthstr* out, int32 /*a*/, int32 /*b*/)
{
    if (host::failcall(group::dialog, "getedittext", H)) {
        if (out)
            *out = nullptr;
        return xtnomem;
    }
    return gettextof(item, out);
}

template <int H>
static int32 setcombotext(xtdlgitem item, xthstr text, int32 /*a*/, int32 /*b*/)
{
    return host::failcall(group::dialog, "setcombotext", H) ? xtnomem : settextof(item, text);
}

template <int H>
static int32 getcombotext(xtdlgitem item, xthstr* out, int32 /*a*/, int32 /*b*/, int32 /*c*/)
{
    if (host::failcall(group::dialog, "getcombotext", H)) {
        if (out)
            *out = nullptr;
        return xtnomem;
    }
    return gettextof(item, out);
}

/* ---- face 6: length-prefixed strings ---- */

static int32 psettextof(xtdlgitem item, const unsigned char* pstr)
{
    ds.items[item] = host::pstrtext(pstr);
    return 0;
}

/* The item's text into pstr (256 bytes); -43 and pstr untouched for an
 * item never set. */
static int32 pgettextof(xtdlgitem item, unsigned char* pstr)
{
    if (pstr == nullptr)
        return -1;
    auto it = ds.items.find(item);
    if (it == ds.items.end())
        return -43;
    host::pstrput(it->second, pstr);
    return 0;
}

static int32 settext6(xtdlgitem item, const unsigned char* pstr)
{
    return host::failcall(group::dialog, "settext", 6) ? xtnomem : psettextof(item, pstr);
}

static int32 gettext6(xtdlgitem item, unsigned char* pstr)
{
    return host::failcall(group::dialog, "gettext", 6) ? xtnomem : pgettextof(item, pstr);
}

static int32 setedittext6(xtdlgitem item, const unsigned char* pstr, int32 /*a*/)
{
    return host::failcall(group::dialog, "setedittext", 6) ? xtnomem : psettextof(item, pstr);
}

static int32 getedittext6(xtdlgitem item, unsigned char* pstr, int32 /*a*/, int32 /*b*/)
{
    return host::failcall(group::dialog, "getedittext", 6) ? xtnomem : pgettextof(item, pstr);
}

static int32 setcombotext6(xtdlgitem item, const unsigned char* pstr, int32 /*a*/, int32 /*b*/)
{
    return host::failcall(group::dialog, "setcombotext", 6) ? xtnomem : psettextof(item, pstr);
}

static int32 getcombotext6(xtdlgitem item, unsigned char* pstr, int32 /*a*/, int32 /*b*/,
                           int32 /*c*/)
{
    return host::failcall(group::dialog, "getcombotext", 6) ? xtnomem : pgettextof(item, pstr);
}

template <int H>
static const xtdlgsvc<H> dlgsvc = {
    settext<H>,      /* settext */
    gettext<H>,      /* gettext */
    setedittext<H>,  /* setedittext */
    getedittext<H>,  /* getedittext */
    setcombotext<H>, /* setcombotext */
    getcombotext<H>, /* getcombotext */
};

static const xtdlgsvc<6> dlgsvc6 = {
    settext6,      /* settext */
    gettext6,      /* gettext */
    setedittext6,  /* setedittext */
    getedittext6,  /* getedittext */
    setcombotext6, /* setcombotext */
    getcombotext6, /* getcombotext */
};

host::servicetable host::dialogtable(int face)
{
    switch (face) {
    case 8: return {&dlgsvc<8>, sizeof(xtdlgsvc<8>)};
    case 7: return {&dlgsvc<7>, sizeof(xtdlgsvc<7>)};
    case 6: return {&dlgsvc6, sizeof(xtdlgsvc<6>)};
    default: return {nullptr, 0};
    }
}

void host::dialogreset()
{
    ds.items.clear();
}

void host::setitemtext(int32_t item, std::u16string text)
{
    ds.items[item] = std::move(text);
}

std::optional<std::u16string> host::itemtext(int32_t item)
{
    auto it = ds.items.find(item);
    if (it == ds.items.end())
        return std::nullopt;
    return it->second;
}
