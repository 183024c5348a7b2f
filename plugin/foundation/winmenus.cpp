/* Host menus built from the plug-in's Windows menu resources: the title
 * from the menu's first top-level item, the items and separators from its
 * first submenu, each under a new host item id. Hosts 8 and 7 pass texts
 * as string objects, host 6 as length-prefixed strings. */
#include "foundation/winservices.h"

#include <cstring>

#include "foundation/hosttext.h"

constexpr int32 kmenutextsize = 256; /* GetMenuStringA buffers: 255 bytes and a NUL */
constexpr int32 knosubmenu = 12;

/* The text of the item at the position (empty when it has none). */
static int32 menutext(HMENU m, int32 pos, char* buf)
{
    buf[0] = 0;
    return GetMenuStringA(m, UINT(pos), buf, kmenutextsize, MF_BYPOSITION);
}

#if MORVIT_HOST != 6
/* A new string object of the 8-bit text; the host's result. */
static int32 newtextobj(const char* text, int32 len, xthstr* out)
{
    *out = nullptr;
    return xt.hstr.newfrombytes(text, 0, len, out);
}
#endif

/* Adds the submenu's items under new ids; 0, -1 when they do not all fit
 * in idcap, or the host's result. */
static int32 additems(xtmenuref menu, int16* ids, int32 idcap, HMENU sub)
{
    char text[kmenutextsize];
    int32 count = GetMenuItemCount(sub);
    for (int32 i = 0; i < count; i++) {
        if (i >= idcap)
            return -1;
        int32 r = xt.dlg.newitemid(&ids[i]);
        if (r != 0)
            return r;
        UINT state = GetMenuState(sub, UINT(i), MF_BYPOSITION);
        if (state != 0xFFFFFFFF && (state & MF_SEPARATOR) != 0) {
            r = xt.dlg.addmenuseparator(menu, ids[i]);
        } else {
#if MORVIT_HOST != 6
            int32 len = menutext(sub, i, text);
            xthstr s;
            r = newtextobj(text, len, &s);
            if (r == 0) {
                r = xt.dlg.addmenuitem(menu, ids[i], s);
                xt.hstr.release(s);
            }
#else
            menutext(sub, i, text);
            unsigned char p[pstrmax + 1];
            pstrfromcstr(p, pstrmax, 0, text);
            r = xt.dlg.addmenuitem(menu, ids[i], p);
#endif
        }
        if (r != 0)
            return r;
    }
    return 0;
}

/* The checks both faces of winbuildpopupmenu start with: *menu cleared and
 * *sub the menu's first submenu; -1 for a missing argument, knosubmenu
 * when the menu has no submenu. */
static int32 firstsubmenu(xtmenuref* menu, const int16* ids, HMENU winmenu, HMENU* sub)
{
    if (menu == nullptr || ids == nullptr)
        return -1;
    *menu = 0;
    *sub = GetSubMenu(winmenu, 0);
    return *sub == nullptr ? knosubmenu : 0;
}

#if MORVIT_HOST != 6
int32 winbuildpopupmenu(xtmenuref* menu, int16* ids, int32 idcap, xthstr* title, HMENU winmenu)
{
    if (title != nullptr)
        *title = nullptr;
    HMENU sub = nullptr;
    int32 r = firstsubmenu(menu, ids, winmenu, &sub);
    if (r != 0)
        return r;
    char text[kmenutextsize];
    int32 len = menutext(winmenu, 0, text);
    xthstr t;
    r = newtextobj(text, len, &t);
    if (r != 0)
        return r;
    r = xt.dlg.newmenu(t, menu);
    /* The caller who asks for the title receives the object and releases
     * it; otherwise it goes here. */
    if (title != nullptr && r == 0)
        *title = t;
    else
        xt.hstr.release(t);
    if (r != 0)
        return r;
    return additems(*menu, ids, idcap, sub);
}
#else
int32 winbuildpopupmenu(xtmenuref* menu, int16* ids, int32 idcap, unsigned char* title,
                        HMENU winmenu)
{
    if (title != nullptr)
        title[0] = 0;
    HMENU sub = nullptr;
    int32 r = firstsubmenu(menu, ids, winmenu, &sub);
    if (r != 0)
        return r;
    char text[kmenutextsize];
    menutext(winmenu, 0, text);
    unsigned char p[pstrmax + 1];
    pstrfromcstr(p, pstrmax, 0, text);
    r = xt.dlg.newmenu(p, menu);
    if (r != 0)
        return r;
    if (title != nullptr)
        std::memcpy(title, p, sizeof p);
    return additems(*menu, ids, idcap, sub);
}
#endif
