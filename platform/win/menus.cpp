// Menus loaded from the menu resources that modules register (as the
// plug-in's loader registers its string table): the resource is parsed into
// a tree of items; menus and their popups are known by handle so that a
// stale or foreign handle is refused, never followed.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "win/cp1252.h"
#include "win/pathmap.h"
#include "win/winstandin.h"

namespace {

// Turns registered menu resources into trees of items and answers queries about them.
// winregistermenu stores the bytes by module and id; LoadMenuA parses them through reader and
// readlevel, then enlists the menu and its popups as live. A handle is the address of a menu, and
// the query functions look it up in the live set before following it. DestroyMenu takes the whole
// tree off the set and frees it. The functions hold one lock while they work, and the static
// helpers rely on that.
struct menu;

struct menuitem {
  UINT flags = 0;  // MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_POPUP
  UINT id = 0;
  std::u16string text;
  // The popup has its own heap allocation, so its address, which is its handle, stays the same
  // when the items vector moves its elements.
  std::unique_ptr<menu> popup;
};

struct menu {
  std::vector<menuitem> items;
  bool top = false;  // made by LoadMenuA, not a popup of another
};

struct menustate {
  std::mutex lock;
  std::map<std::pair<std::uintptr_t, UINT>, std::vector<std::uint8_t>> resources;
  std::set<const menu*> live;  // every menu and popup not destroyed
};

// Reads a menu resource; every read is checked against its end.
struct reader {
  // Only a reference, so the resource must not change during the parse; LoadMenuA holds the lock
  // throughout.
  const std::vector<std::uint8_t>& bytes;
  size_t pos = 0;
  bool ok = true;

  // The low byte comes first: 0x34, 0x12 give 0x1234. A failed read leaves ok false for good, so a
  // caller may check it once after several reads.
  UINT word() {
    if (pos + 2 > bytes.size()) {
      ok = false;
      return 0;
    }
    UINT w = bytes[pos] | bytes[pos + 1] << 8;
    pos += 2;
    return w;
  }
  std::u16string text() {
    std::u16string t;
    while (ok) {
      char16_t u = char16_t(word());
      if (!ok || u == 0) break;
      t += u;
    }
    return t;
  }
};

}  // namespace

static menustate state;

constexpr int kmaxdepth = 8;  // popups within popups

static std::uintptr_t key(HINSTANCE module) { return reinterpret_cast<std::uintptr_t>(module); }

// Items of one level up to the one flagged MF_END; false when malformed.
static bool readlevel(reader& r, menu& m, int depth) {
  // The top level is depth 0, so popups may nest eight deep below it; the limit bounds the
  // recursion.
  if (depth > kmaxdepth) return false;
  for (;;) {
    menuitem item;
    UINT flags = r.word();
    // A popup entry has no id word; reading one would swallow the first unit of its text.
    if (!(flags & MF_POPUP)) item.id = r.word();
    item.text = r.text();
    if (!r.ok) return false;
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_POPUP) {
      item.popup = std::make_unique<menu>();
      if (!readlevel(r, *item.popup, depth + 1)) return false;
    } else if (item.id == 0 && item.text.empty()) {
      item.flags |= MF_SEPARATOR;
    }
    m.items.push_back(std::move(item));
    // Tests the raw flags, since item.flags has dropped MF_END. On a popup entry the mark ends
    // this level, not the popup's own, which has been read by now.
    if (flags & MF_END) return true;
  }
}

static void enlist(const menu& m) {
  state.live.insert(&m);
  for (const menuitem& i : m.items)
    if (i.popup) enlist(*i.popup);
}

static void delist(const menu& m) {
  state.live.erase(&m);
  for (const menuitem& i : m.items)
    if (i.popup) delist(*i.popup);
}

static menu* findmenu(HMENU h) {
  // The cast pointer is only compared until the set confirms it.
  menu* m = reinterpret_cast<menu*>(h);
  return state.live.count(m) ? m : nullptr;
}

// The item by position or (searching the popups) by id; null when none.
static const menuitem* finditem(const menu& m, UINT item, UINT flags) {
  // A position counts within this level alone. A search by id goes depth first and passes over the
  // popup items themselves.
  if (flags & MF_BYPOSITION) return item < m.items.size() ? &m.items[item] : nullptr;
  for (const menuitem& i : m.items) {
    if (i.popup) {
      if (const menuitem* f = finditem(*i.popup, item, flags)) return f;
    } else if (i.id == item) {
      return &i;
    }
  }
  return nullptr;
}

HMENU LoadMenuA(HINSTANCE module, LPCSTR name) {
  std::uintptr_t id = reinterpret_cast<std::uintptr_t>(name);
  // The name must be a number in pointer form; the address of a string lies above 0xFFFF and is
  // refused.
  if (id == 0 || id > 0xFFFF) return nullptr;
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    auto it = state.resources.find({key(module), UINT(id)});
    if (it == state.resources.end()) return nullptr;
    reader r{it->second};
    UINT version = r.word();
    UINT skip = r.word();
    // The second word counts the bytes to pass over before the first item.
    r.pos += skip;
    auto m = std::make_unique<menu>();
    if (!r.ok || version != 0 || r.pos > it->second.size() || !readlevel(r, *m, 0)) return nullptr;
    m->top = true;
    enlist(*m);
    // The handle now owns the tree, until DestroyMenu frees it.
    return reinterpret_cast<HMENU>(m.release());
  } catch (...) {
    return nullptr;
  }
}

HMENU GetSubMenu(HMENU h, int pos) {
  std::lock_guard<std::mutex> hold(state.lock);
  menu* m = findmenu(h);
  if (m == nullptr || pos < 0 || size_t(pos) >= m->items.size()) return nullptr;
  // The parent still owns the popup; an item without one gives null.
  return reinterpret_cast<HMENU>(m->items[size_t(pos)].popup.get());
}

int GetMenuItemCount(HMENU h) {
  std::lock_guard<std::mutex> hold(state.lock);
  menu* m = findmenu(h);
  return m ? int(m->items.size()) : -1;
}

int GetMenuStringA(HMENU h, UINT item, LPSTR buf, int cap, UINT flags) {
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    menu* m = findmenu(h);
    const menuitem* i = m ? finditem(*m, item, flags) : nullptr;
    if (i == nullptr) {
      if (buf && cap > 0) buf[0] = '\0';
      return 0;
    }
    std::string t = winlatin::tobytes(i->text);
    // Without a buffer the answer is the full length. With one it is the bytes copied: "Open" with
    // cap 3 gives "Op" and 2.
    if (!buf || cap <= 0) return int(t.size());
    return int(winpath::copycut(t, buf, size_t(cap)));
  } catch (...) {
    if (buf && cap > 0) buf[0] = '\0';
    return 0;
  }
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  std::lock_guard<std::mutex> hold(state.lock);
  menu* m = findmenu(h);
  const menuitem* i = m ? finditem(*m, item, flags) : nullptr;
  if (i == nullptr) return 0xFFFFFFFF;
  // The popup's item count goes into bits 8 to 15: 3 items add 0x300.
  if (i->popup) return i->flags | UINT(i->popup->items.size() & 0xFF) << 8;
  return i->flags;
}

BOOL DestroyMenu(HMENU h) {
  std::lock_guard<std::mutex> hold(state.lock);
  menu* m = findmenu(h);
  // A popup is refused because its parent's item owns it and would free it again.
  if (m == nullptr || !m->top) return 0;
  // This walks the tree, so it must come before the delete.
  delist(*m);
  delete m;
  return 1;
}

void winregistermenu(HINSTANCE module, UINT id, const void* bytes, std::size_t size) {
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    if (bytes == nullptr) {
      state.resources.erase({key(module), id});
      return;
    }
    const std::uint8_t* b = static_cast<const std::uint8_t*>(bytes);
    // The bytes are copied, so the caller need not keep them; an earlier resource with the same id
    // is replaced.
    state.resources[{key(module), id}] = std::vector<std::uint8_t>(b, b + size);
  } catch (...) {
  }
}

void winforgetmenus(HINSTANCE module) {
  std::lock_guard<std::mutex> hold(state.lock);
  // Keys sort by module and then id, so a module's resources form one run starting at id 0. Menus
  // already loaded do not use these bytes and stay valid.
  auto it = state.resources.lower_bound({key(module), 0});
  while (it != state.resources.end() && it->first.first == key(module))
    it = state.resources.erase(it);
}

int winlivemenus() {
  std::lock_guard<std::mutex> hold(state.lock);
  return int(std::count_if(state.live.begin(), state.live.end(),
                           [](const menu* m) { return m->top; }));
}
