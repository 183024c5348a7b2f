/* The menu service (xtmenusvc) and the menu bar: menus the dialog service
 * made (newmenu, addmenuitem) go into the bar, their items are enabled,
 * checked and given submenus here, and choosing an item sends its id as
 * event command. Items start enabled and unchecked; a disposed menu is
 * gone for every entry. */
#include <map>
#include <set>

#include "host/services/services.h"
#include "host/ui/registry.h"
#include "host/ui/ui.h"
#include "win/winstandin.h"
#include "xtapi/xtmenu.h"

using host::group;

namespace {

constexpr int32 kfirstcommand = 0x0800; /* accelerator command ids, below the item ids */
constexpr int32 klastcommand = 0x0FFF;
constexpr int kmaxdepth = 8;            /* submenus within submenus */

struct itemflags {
    bool enabled = true;
    bool checked = false;
    bool hostanswered = false;          /* the host's one-time item: no command */
    xtmenuref sub = 0;                  /* the submenu the item opens */
};

struct barentry {
    int32 word;                         /* the insertion word */
    xtmenuref menu;
};

static struct menustate {
    std::map<xtmenuref, std::map<int16, itemflags>> states;
    std::set<xtmenuref> disposed;
    std::vector<barentry> bar;          /* in bar order */
    int32 nextword = 1;
    int32 nextcommand = kfirstcommand;
} ms;

}  // namespace

static bool menualive(xtmenuref m)
{
    return m != 0 && ms.disposed.count(m) == 0 && host::menuof(m).has_value();
}

static bool hasitem(xtmenuref m, int16 item)
{
    std::optional<host::hostmenu> menu = host::menuof(m);
    if (!menu)
        return false;
    for (const host::menuitem& i : menu->items)
        if (i.id == item)
            return true;
    return false;
}

static bool inbar(xtmenuref m)
{
    for (const barentry& e : ms.bar)
        if (e.menu == m)
            return true;
    return false;
}

/* The item's state; a fresh one for an item never set. */
static itemflags stateof(xtmenuref m, int16 item)
{
    auto mi = ms.states.find(m);
    if (mi == ms.states.end())
        return {};
    auto ii = mi->second.find(item);
    return ii == mi->second.end() ? itemflags{} : ii->second;
}

/* Whether target is m or opens from it through submenus. */
static bool reaches(xtmenuref m, xtmenuref target, int depth)
{
    if (m == target)
        return true;
    if (depth >= kmaxdepth)
        return true; /* too deep to tell: counts as a cycle */
    auto mi = ms.states.find(m);
    if (mi == ms.states.end())
        return false;
    for (const auto& [id, s] : mi->second)
        if (s.sub != 0 && reaches(s.sub, target, depth + 1))
            return true;
    return false;
}

/* ---- the service's entries ---- */

template <int H>
static int32 insertmenu(xtmenuref m, int32 position, int32* word)
{
    if (word)
        *word = 0;
    if (host::failcall(group::menu, "insertmenu", H))
        return xtnomem;
    if (word == nullptr || position != menupos_plugins || !menualive(m) || inbar(m))
        return -43;
    ms.bar.push_back({ms.nextword, m});
    *word = ms.nextword++;
    return 0;
}

template <int H>
static int32 removemenu(int32 word)
{
    if (host::failcall(group::menu, "removemenu", H))
        return xtnomem;
    for (auto it = ms.bar.begin(); it != ms.bar.end(); ++it)
        if (it->word == word) {
            ms.bar.erase(it);
            return 0;
        }
    return -43;
}

/* A menu still in the bar leaves it; disposing of a menu twice, or of
 * one never made, does nothing. */
template <int H>
static void disposemenu(xtmenuref m)
{
    host::logcall(group::menu, "disposemenu", H);
    if (!menualive(m))
        return;
    ms.disposed.insert(m);
    std::erase_if(ms.bar, [m](const barentry& e) { return e.menu == m; });
    ms.states.erase(m);
    for (auto& [menu, items] : ms.states)
        for (auto& [id, s] : items)
            if (s.sub == m)
                s.sub = 0;
}

template <int H>
static int32 attachsubmenu(xtmenuref m, int16 item, xtmenuref sub)
{
    if (host::failcall(group::menu, "attachsubmenu", H))
        return xtnomem;
    if (!menualive(m) || !menualive(sub) || !hasitem(m, item) || reaches(sub, m, 0))
        return -43;
    ms.states[m][item].sub = sub;
    return 0;
}

template <int H>
static int32 enableitem(xtmenuref m, int16 item, int32 enable)
{
    if (host::failcall(group::menu, "enableitem", H))
        return xtnomem;
    if (!menualive(m) || !hasitem(m, item))
        return -43;
    ms.states[m][item].enabled = enable != 0;
    return 0;
}

template <int H>
static int32 checkitem(xtmenuref m, int16 item, int32 check)
{
    if (host::failcall(group::menu, "checkitem", H))
        return xtnomem;
    if (!menualive(m) || !hasitem(m, item))
        return -43;
    ms.states[m][item].checked = check != 0;
    return 0;
}

/* The host answers the item itself: it is disabled from now on unless the
 * plug-in enables it, and choosing it sends no command. */
template <int H>
static int32 onetimeitem(xtmenuref m, int16 item)
{
    if (host::failcall(group::menu, "onetimeitem", H))
        return xtnomem;
    if (!menualive(m) || !hasitem(m, item))
        return -43;
    itemflags& s = ms.states[m][item];
    s.hostanswered = true;
    s.enabled = false;
    return 0;
}

template <int H>
static int32 newcommandid(int16* out)
{
    if (host::failcall(group::menu, "newcommandid", H))
        return xtnomem;
    if (out == nullptr)
        return -1;
    if (ms.nextcommand > klastcommand)
        return xtnomem;
    *out = int16(ms.nextcommand++);
    return 0;
}

template <int H>
static const xtmenusvc menusvc = {
    insertmenu<H>,    /* insertmenu */
    removemenu<H>,    /* removemenu */
    disposemenu<H>,   /* disposemenu */
    attachsubmenu<H>, /* attachsubmenu */
    enableitem<H>,    /* enableitem */
    checkitem<H>,     /* checkitem */
    onetimeitem<H>,   /* onetimeitem */
    newcommandid<H>,  /* newcommandid */
};

host::servicetable host::menutable(int face)
{
    switch (face) {
    case 8: return {&menusvc<8>, sizeof menusvc<8>};
    case 7: return {&menusvc<7>, sizeof menusvc<7>};
    case 6: return {&menusvc<6>, sizeof menusvc<6>};
    default: return {nullptr, 0};
    }
}

/* ---- the menu bar ---- */

namespace host::ui {

static std::vector<menuentry> entriesof(xtmenuref m, int depth)
{
    std::vector<menuentry> out;
    std::optional<hostmenu> menu = menuof(m);
    if (!menu)
        return out;
    for (const menuitem& i : menu->items) {
        itemflags s = stateof(m, i.id);
        menuentry e{i.text, i.id, i.separator, s.enabled, s.checked, {}};
        if (s.sub != 0 && depth < kmaxdepth)
            e.sub = entriesof(s.sub, depth + 1);
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<menubarmenu> menubar()
{
    adjustmenus();
    std::vector<menubarmenu> bar;
    for (const barentry& e : ms.bar) {
        std::optional<hostmenu> menu = menuof(e.menu);
        if (menu)
            bar.push_back({menu->title, entriesof(e.menu, 0)});
    }
    return bar;
}

/* The text without its & marks ("&&" stands for one &). */
std::u16string menuplain(std::u16string_view text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == u'&' && i + 1 < text.size())
            i++;
        else if (text[i] == u'&')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

static std::string quoted(std::u16string_view text)
{
    return "\"" + winutf16toutf8(text) + "\"";
}

std::string choosemenu(const std::vector<std::u16string>& path)
{
    adjustmenus();
    if (path.empty())
        return "no menu given";
    xtmenuref menu = 0;
    for (const barentry& e : ms.bar) {
        std::optional<hostmenu> m = menuof(e.menu);
        if (m && menuplain(m->title) == menuplain(path[0])) {
            menu = e.menu;
            break;
        }
    }
    if (menu == 0)
        return "no menu " + quoted(path[0]) + " in the menu bar";
    if (path.size() == 1)
        return quoted(path[0]) + " is a menu, not an item";
    for (size_t k = 1; k < path.size(); k++) {
        std::optional<hostmenu> m = menuof(menu);
        if (!m)
            return "no menu under " + quoted(path[k - 1]);
        const menuitem* found = nullptr;
        for (const menuitem& i : m->items)
            if (!i.separator && menuplain(i.text) == menuplain(path[k])) {
                found = &i;
                break;
            }
        if (found == nullptr) {
            bool separator = path[k].empty();
            return separator ? "a separator cannot be chosen"
                             : "no item " + quoted(path[k]) + " in " + quoted(path[k - 1]);
        }
        itemflags s = stateof(menu, found->id);
        if (!s.enabled)
            return quoted(path[k]) + " is disabled";
        bool last = k + 1 == path.size();
        if (!last) {
            if (s.sub == 0 || !menualive(s.sub))
                return quoted(path[k]) + " has no submenu";
            menu = s.sub;
            continue;
        }
        if (s.sub != 0)
            return quoted(path[k]) + " opens a submenu";
        if (s.hostanswered)
            return {};
        if (!sendcommand(found->id))
            return "nothing took the command of " + quoted(path[k]);
        return {};
    }
    return {};
}

void menureset()
{
    ms = menustate{};
}

}  // namespace host::ui
