/* The dialog service (xtdlgsvc): texts and states of dialog items, the
 * open dialog's rectangle, menus, and the plug-in's own dialogs (run by
 * host/ui/dialogs.cpp). An item of an open dialog is that dialog's; with
 * no dialog open an item is a slot holding a UTF-16 text and a state:
 * setting a text makes the slot, reading an item never set answers -43,
 * and the open dialog is a rectangle tests set. A menu is a title and a
 * list of items. Faces 8 and 7 pass string objects, face 6
 * length-prefixed Windows Latin strings. */
#include <algorithm>
#include <map>

#include "host/services/services.h"
#include "host/ui/dialogs.h"
#include "xtapi/xtdialog.h"

using host::group;

constexpr size_t kmaxitemtext = 256; /* units an item's text gives at most */

namespace {

constexpr int32 kfirstitemid = 0x1000; /* menu item ids the host hands out */
constexpr int32 klastitemid = 0x7FFF;

static struct dlgstate {
    std::map<xtdlgitem, std::u16string> items;
    std::map<xtdlgitem, int32> states;
    std::optional<xtrect> rect;            /* the open dialog's rectangle */
    std::map<xtmenuref, host::hostmenu> menus;
    xtmenuref nextmenu = 1;
    int32 nextitemid = kfirstitemid;
} ds;

}  // namespace

/* Sets the text of an open dialog's item, or else of the item's slot. */
static int32 puttext(xtdlgitem item, std::u16string_view text, int32 kind)
{
    int32 r = host::ui::dialogsettext(item, text, kind);
    if (r != host::ui::kitemnotopen)
        return r;
    ds.items[item] = text;
    return 0;
}

/* The text of an open dialog's item, or else of the item's slot; -43 for
 * no such item or a slot never set. */
static int32 fetchtext(xtdlgitem item, std::u16string* out)
{
    int32 r = host::ui::dialoggettext(item, out);
    if (r != host::ui::kitemnotopen)
        return r;
    auto it = ds.items.find(item);
    if (it == ds.items.end())
        return -43;
    *out = it->second;
    return 0;
}

/* Sets the item's text from a string object (null: empty); -43 for an
 * unknown object. */
static int32 settextof(xtdlgitem item, xthstr text, int32 kind)
{
    if (text == nullptr)
        return puttext(item, std::u16string_view(), kind);
    const std::u16string* t = host::hstrget(text);
    if (t == nullptr)
        return -43;
    return puttext(item, *t, kind);
}

/* A new object with the item's text (at most 256 units); -43 for an item
 * never set. */
static int32 gettextof(xtdlgitem item, xthstr* out)
{
    if (out == nullptr)
        return -1;
    *out = nullptr;
    std::u16string text;
    int32 r = fetchtext(item, &text);
    if (r != 0)
        return r;
    text.resize(std::min(text.size(), kmaxitemtext));
    *out = host::hstrmake(std::move(text));
    return 0;
}

template <int H>
static int32 settext(xtdlgitem item, xthstr text)
{
    return host::failcall(group::dialog, "settext", H) ? xtnomem
                                                        : settextof(item, text, itemkind_static);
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
    return host::failcall(group::dialog, "setedittext", H) ? xtnomem
                                                            : settextof(item, text, itemkind_edit);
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
    if (host::failcall(group::dialog, "setcombotext", H))
        return xtnomem;
    return settextof(item, text, itemkind_combo);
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

/* ---- item states, the dialog's rectangle, menus: all faces ---- */

template <int H>
static int32 getdlgrect(xtrect* out)
{
    if (host::failcall(group::dialog, "getdlgrect", H))
        return xtnomem;
    if (out == nullptr)
        return -43;
    if (host::ui::dialoggetrect(out))
        return 0;
    if (!ds.rect)
        return -43;
    *out = *ds.rect;
    return 0;
}

template <int H>
static int32 setdlgrect(const xtrect* r)
{
    if (host::failcall(group::dialog, "setdlgrect", H))
        return xtnomem;
    if (r == nullptr)
        return -43;
    if (host::ui::dialogsetrect(*r))
        return 0;
    if (!ds.rect)
        return -43;
    ds.rect = *r;
    return 0;
}

template <int H>
static int32 setitemstate(xtdlgitem item, int32 state)
{
    if (host::failcall(group::dialog, "setitemstate", H))
        return xtnomem;
    int32 r = host::ui::dialogsetstate(item, state);
    if (r != host::ui::kitemnotopen)
        return r;
    ds.states[item] = state;
    return 0;
}

/* A menu with the title; -1 without a place for it. */
static int32 newmenuof(std::u16string title, xtmenuref* out)
{
    if (out == nullptr)
        return -1;
    *out = ds.nextmenu++;
    ds.menus[*out].title = std::move(title);
    return 0;
}

template <int H>
static int32 newitemid(int16* out)
{
    if (host::failcall(group::dialog, "newitemid", H))
        return xtnomem;
    if (out == nullptr)
        return -1;
    if (ds.nextitemid > klastitemid)
        return xtnomem;
    *out = int16(ds.nextitemid++);
    return 0;
}

/* Appends an item; -43 for no such menu. */
static int32 additemof(xtmenuref m, int16 id, std::u16string text, bool separator)
{
    auto it = ds.menus.find(m);
    if (it == ds.menus.end())
        return -43;
    it->second.items.push_back({id, std::move(text), separator});
    return 0;
}

template <int H>
static int32 newmenu(xthstr title, xtmenuref* out)
{
    if (host::failcall(group::dialog, "newmenu", H)) {
        if (out)
            *out = 0;
        return xtnomem;
    }
    const std::u16string* t = title ? host::hstrget(title) : nullptr;
    if (title != nullptr && t == nullptr)
        return -43;
    return newmenuof(t ? *t : std::u16string(), out);
}

template <int H>
static int32 addmenuitem(xtmenuref m, int16 id, xthstr text)
{
    if (host::failcall(group::dialog, "addmenuitem", H))
        return xtnomem;
    const std::u16string* t = host::hstrget(text);
    if (t == nullptr)
        return -43;
    return additemof(m, id, *t, false);
}

template <int H>
static int32 addmenuseparator(xtmenuref m, int16 id)
{
    if (host::failcall(group::dialog, "addmenuseparator", H))
        return xtnomem;
    return additemof(m, id, std::u16string(), true);
}

/* ---- face 6: length-prefixed strings ---- */

static int32 psettextof(xtdlgitem item, const unsigned char* pstr, int32 kind)
{
    /* one buffer for all calls: a run sets item texts at every record */
    static std::u16string units;
    units.clear();
    for (int32 i = 1; pstr != nullptr && i <= pstr[0]; ++i)
        units += host::latinunit(pstr[i]);
    return puttext(item, units, kind);
}

/* The item's text into pstr (256 bytes); -43 and pstr untouched for an
 * item never set. */
static int32 pgettextof(xtdlgitem item, unsigned char* pstr)
{
    if (pstr == nullptr)
        return -1;
    std::u16string text;
    int32 r = fetchtext(item, &text);
    if (r != 0)
        return r;
    host::pstrput(text, pstr);
    return 0;
}

static int32 settext6(xtdlgitem item, const unsigned char* pstr)
{
    return host::failcall(group::dialog, "settext", 6) ? xtnomem
                                                        : psettextof(item, pstr, itemkind_static);
}

static int32 gettext6(xtdlgitem item, unsigned char* pstr)
{
    return host::failcall(group::dialog, "gettext", 6) ? xtnomem : pgettextof(item, pstr);
}

static int32 setedittext6(xtdlgitem item, const unsigned char* pstr, int32 /*a*/)
{
    return host::failcall(group::dialog, "setedittext", 6) ? xtnomem
                                                            : psettextof(item, pstr, itemkind_edit);
}

static int32 getedittext6(xtdlgitem item, unsigned char* pstr, int32 /*a*/, int32 /*b*/)
{
    return host::failcall(group::dialog, "getedittext", 6) ? xtnomem : pgettextof(item, pstr);
}

static int32 setcombotext6(xtdlgitem item, const unsigned char* pstr, int32 /*a*/, int32 /*b*/)
{
    if (host::failcall(group::dialog, "setcombotext", 6))
        return xtnomem;
    return psettextof(item, pstr, itemkind_combo);
}

static int32 getcombotext6(xtdlgitem item, unsigned char* pstr, int32 /*a*/, int32 /*b*/,
                           int32 /*c*/)
{
    return host::failcall(group::dialog, "getcombotext", 6) ? xtnomem : pgettextof(item, pstr);
}

static int32 newmenu6(const unsigned char* title, xtmenuref* out)
{
    if (host::failcall(group::dialog, "newmenu", 6)) {
        if (out)
            *out = 0;
        return xtnomem;
    }
    return newmenuof(title ? host::pstrtext(title) : std::u16string(), out);
}

static int32 addmenuitem6(xtmenuref m, int16 id, const unsigned char* pstr)
{
    if (host::failcall(group::dialog, "addmenuitem", 6))
        return xtnomem;
    if (pstr == nullptr)
        return -43;
    return additemof(m, id, host::pstrtext(pstr), false);
}

/* ---- the plug-in's dialogs: all faces ---- */

template <int H>
static int32 runmodal(int32 id, void* param)
{
    if (host::failcall(group::dialog, "runmodal", H))
        return xtnomem;
    return host::ui::dialogrunmodal(id, param);
}

template <int H>
static int32 binditemclass(uint32 cls, int32 id)
{
    if (host::failcall(group::dialog, "binditemclass", H))
        return xtnomem;
    return host::ui::dialogbindclass(cls, id);
}

template <int H>
static int32 frontdialog(xtdlgref* out)
{
    if (host::failcall(group::dialog, "frontdialog", H)) {
        if (out)
            *out = 0;
        return xtnomem;
    }
    return out ? host::ui::dialogfront(out) : -43;
}

template <int H>
static int32 dialogitem(xtdlgref d, int32 number, xtdlgitem* out)
{
    if (host::failcall(group::dialog, "dialogitem", H)) {
        if (out)
            *out = 0;
        return xtnomem;
    }
    return out ? host::ui::dialogitemref(d, number, out) : -43;
}

template <int H>
static HWND__* dialogwindow(xtdlgref d)
{
    host::logcall(group::dialog, "dialogwindow", H);
    return host::ui::dialogwindowof(d);
}

template <int H>
static int32 declareitem(xtdlgref d, int32 number, int32 kind, int32 style)
{
    if (host::failcall(group::dialog, "declareitem", H))
        return xtnomem;
    return host::ui::dialogdeclare(d, number, kind, style);
}

template <int H>
static int32 setprogress(xtdlgitem item, int32 value, int32 max)
{
    if (host::failcall(group::dialog, "setprogress", H))
        return xtnomem;
    return host::ui::dialogsetprogress(item, value, max);
}

template <int H>
static int32 setitemvalue(xtdlgitem item, int32 value)
{
    if (host::failcall(group::dialog, "setitemvalue", H))
        return xtnomem;
    return host::ui::dialogsetvalue(item, value);
}

template <int H>
static int32 getitemvalue(xtdlgitem item, int32* out)
{
    if (host::failcall(group::dialog, "getitemvalue", H)) {
        if (out)
            *out = 0;
        return xtnomem;
    }
    return out ? host::ui::dialoggetvalue(item, out) : -43;
}

template <int H>
static int32 openmodeless(int32 id, void* param, xtdlgref* out)
{
    if (host::failcall(group::dialog, "openmodeless", H)) {
        if (out)
            *out = 0;
        return xtnomem;
    }
    return out ? host::ui::dialogopenmodeless(id, param, out) : -43;
}

template <int H>
static int32 closemodeless(xtdlgref d, int32 how)
{
    host::logcall(group::dialog, "closemodeless", H);
    return host::ui::dialogclosemodeless(d, how);
}

template <int H>
static void* dialogparam(int32 param)
{
    host::logcall(group::dialog, "dialogparam", H);
    return host::ui::dialogparamof(param);
}

template <int H>
static int32 pressitem(xtdlgitem item)
{
    if (host::failcall(group::dialog, "pressitem", H))
        return xtnomem;
    return host::ui::dialogpress(item);
}

template <int H>
static constexpr xtdlgown dlgown = {
    runmodal<H>,        /* runmodal */
    binditemclass<H>,   /* binditemclass */
    frontdialog<H>,     /* frontdialog */
    dialogitem<H>,      /* dialogitem */
    dialogwindow<H>,    /* dialogwindow */
    declareitem<H>,     /* declareitem */
    setprogress<H>,     /* setprogress */
    setitemvalue<H>,    /* setitemvalue */
    getitemvalue<H>,    /* getitemvalue */
    openmodeless<H>,    /* openmodeless */
    closemodeless<H>,   /* closemodeless */
    dialogparam<H>,     /* dialogparam */
    pressitem<H>,       /* pressitem */
};

template <int H>
static const xtdlgsvc<H> dlgsvc = {
    {
        settext<H>,          /* settext */
        gettext<H>,          /* gettext */
        setedittext<H>,      /* setedittext */
        getedittext<H>,      /* getedittext */
        setcombotext<H>,     /* setcombotext */
        getcombotext<H>,     /* getcombotext */
        getdlgrect<H>,       /* getdlgrect */
        setdlgrect<H>,       /* setdlgrect */
        setitemstate<H>,     /* setitemstate */
        newmenu<H>,          /* newmenu */
        newitemid<H>,        /* newitemid */
        addmenuitem<H>,      /* addmenuitem */
        addmenuseparator<H>, /* addmenuseparator */
    },
    dlgown<H>,
};

static const xtdlgsvc<6> dlgsvc6 = {
    {
        settext6,            /* settext */
        gettext6,            /* gettext */
        setedittext6,        /* setedittext */
        getedittext6,        /* getedittext */
        setcombotext6,       /* setcombotext */
        getcombotext6,       /* getcombotext */
        getdlgrect<6>,       /* getdlgrect */
        setdlgrect<6>,       /* setdlgrect */
        setitemstate<6>,     /* setitemstate */
        newmenu6,            /* newmenu */
        newitemid<6>,        /* newitemid */
        addmenuitem6,        /* addmenuitem */
        addmenuseparator<6>, /* addmenuseparator */
    },
    dlgown<6>,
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
    ds = dlgstate{};
    host::ui::dialogsreset();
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

std::optional<int32_t> host::itemstate(int32_t item)
{
    auto it = ds.states.find(item);
    if (it == ds.states.end())
        return std::nullopt;
    return it->second;
}

void host::opendialog(const xtrect& rect)
{
    ds.rect = rect;
}

void host::closedialog()
{
    ds.rect.reset();
}

std::optional<xtrect> host::dialogrect()
{
    return ds.rect;
}

std::optional<host::hostmenu> host::menuof(xtmenuref m)
{
    auto it = ds.menus.find(m);
    if (it == ds.menus.end())
        return std::nullopt;
    return it->second;
}

int32_t host::menucount()
{
    return int32_t(ds.menus.size());
}
