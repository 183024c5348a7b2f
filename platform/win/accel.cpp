// Accelerator tables: the accelerator resources that modules register (as the
// plug-in's loader registers its menus), tables loaded from them (owned by
// their module) or made from entries (owned by the caller), and the
// translation of key messages into WM_COMMAND. Tables are known by handle,
// so a stale or foreign handle is refused, never followed.

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "win/winstandin.h"

namespace {

struct acceltable {
  std::vector<ACCEL> entries;
  bool loaded = false;  // loaded from a resource: its module owns it
};

struct accelstate {
  std::mutex lock;
  std::map<std::pair<std::uintptr_t, UINT>, std::vector<std::uint8_t>> resources;
  // the table loaded from each resource, handed out again by later loads
  std::map<std::pair<std::uintptr_t, UINT>, std::uintptr_t> loadedof;
  std::map<std::uintptr_t, acceltable> tables;  // every table not destroyed
  std::uintptr_t lasthandle = 0x30000;
};

}  // namespace

static accelstate state;

// A resource entry: 16-bit flags (0x80 on the last entry), key, command, padding.
constexpr size_t kentrysize = 8;
constexpr unsigned kresendflag = 0x80;
constexpr BYTE kflagmask = FVIRTKEY | 0x02 | FSHIFT | FCONTROL | FALT;

static std::uintptr_t key(HINSTANCE module) { return reinterpret_cast<std::uintptr_t>(module); }

static std::uintptr_t newhandle() {
  state.lasthandle += 4;
  return state.lasthandle;
}

static acceltable* findtable(HACCEL h) {
  auto it = state.tables.find(reinterpret_cast<std::uintptr_t>(h));
  return it == state.tables.end() ? nullptr : &it->second;
}

// The entries of a resource up to the one flagged last; false when the bytes
// end before it or hold no entry.
static bool readresource(const std::vector<std::uint8_t>& bytes, std::vector<ACCEL>& out) {
  for (size_t pos = 0; pos + kentrysize <= bytes.size(); pos += kentrysize) {
    unsigned flags = bytes[pos] | bytes[pos + 1] << 8;
    ACCEL a;
    a.fVirt = BYTE(flags & kflagmask);
    a.key = WORD(bytes[pos + 2] | bytes[pos + 3] << 8);
    a.cmd = WORD(bytes[pos + 4] | bytes[pos + 5] << 8);
    out.push_back(a);
    if (flags & kresendflag) return true;
  }
  return false;
}

HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name) {
  std::uintptr_t id = reinterpret_cast<std::uintptr_t>(name);
  if (id == 0 || id > 0xFFFF) return nullptr;
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    std::pair<std::uintptr_t, UINT> k{key(module), UINT(id)};
    auto it = state.resources.find(k);
    if (it == state.resources.end()) return nullptr;
    auto known = state.loadedof.find(k);
    if (known != state.loadedof.end()) return reinterpret_cast<HACCEL>(known->second);
    acceltable t;
    t.loaded = true;
    if (!readresource(it->second, t.entries)) return nullptr;
    std::uintptr_t h = newhandle();
    state.tables.emplace(h, std::move(t));
    state.loadedof.emplace(k, h);
    return reinterpret_cast<HACCEL>(h);
  } catch (...) {
    return nullptr;
  }
}

int CopyAcceleratorTableA(HACCEL table, LPACCEL entries, int count) {
  std::lock_guard<std::mutex> hold(state.lock);
  acceltable* t = findtable(table);
  if (t == nullptr) return 0;
  if (entries == nullptr) return int(t->entries.size());
  if (count <= 0) return 0;
  size_t n = std::min(t->entries.size(), size_t(count));
  std::copy_n(t->entries.begin(), n, entries);
  return int(n);
}

HACCEL CreateAcceleratorTableA(LPACCEL entries, int count) {
  if (entries == nullptr || count < 1) return nullptr;
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    acceltable t;
    for (int i = 0; i < count; ++i) {
      ACCEL a = entries[i];
      a.fVirt &= kflagmask;
      t.entries.push_back(a);
    }
    std::uintptr_t h = newhandle();
    state.tables.emplace(h, std::move(t));
    return reinterpret_cast<HACCEL>(h);
  } catch (...) {
    return nullptr;
  }
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  std::lock_guard<std::mutex> hold(state.lock);
  acceltable* t = findtable(table);
  if (t == nullptr || t->loaded) return 0;
  state.tables.erase(reinterpret_cast<std::uintptr_t>(table));
  return 1;
}

static bool held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// Whether the entry is the message's key with the modifiers held now. A
// virtual-key entry matches a key-down message and wants Shift, Ctrl and Alt
// exactly as flagged; a character entry matches a character message and
// wants Alt as flagged (Shift and Ctrl are part of the character).
static bool matches(const ACCEL& a, UINT message, WPARAM wparam, bool shift, bool ctrl,
                    bool alt) {
  if (a.key != (wparam & 0xFFFF)) return false;
  if (a.fVirt & FVIRTKEY) {
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return false;
    return shift == ((a.fVirt & FSHIFT) != 0) && ctrl == ((a.fVirt & FCONTROL) != 0) &&
           alt == ((a.fVirt & FALT) != 0);
  }
  if (message != WM_CHAR && message != WM_SYSCHAR) return false;
  return alt == ((a.fVirt & FALT) != 0);
}

int TranslateAcceleratorA(HWND window, HACCEL table, LPMSG msg) {
  if (window == nullptr || msg == nullptr) return 0;
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) return 0;
  bool shift = held(VK_SHIFT), ctrl = held(VK_CONTROL), alt = held(VK_MENU);
  WORD cmd = 0;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    acceltable* t = findtable(table);
    if (t == nullptr) return 0;
    auto it = std::find_if(t->entries.begin(), t->entries.end(), [&](const ACCEL& a) {
      return matches(a, m, msg->wParam, shift, ctrl, alt);
    });
    if (it == t->entries.end()) return 0;
    cmd = it->cmd;
  }
  // Sent outside the lock: the window's procedure may use the tables.
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
  return 1;
}

void winregisteraccel(HINSTANCE module, UINT id, const void* bytes, std::size_t size) {
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    std::pair<std::uintptr_t, UINT> k{key(module), id};
    // A table loaded from the old bytes stays valid until the module is forgotten.
    if (bytes == nullptr) {
      state.resources.erase(k);
      return;
    }
    const std::uint8_t* b = static_cast<const std::uint8_t*>(bytes);
    state.resources[k] = std::vector<std::uint8_t>(b, b + size);
  } catch (...) {
  }
}

void winforgetaccels(HINSTANCE module) {
  std::lock_guard<std::mutex> hold(state.lock);
  std::uintptr_t m = key(module);
  for (auto it = state.resources.begin(); it != state.resources.end();)
    it = it->first.first == m ? state.resources.erase(it) : std::next(it);
  for (auto it = state.loadedof.begin(); it != state.loadedof.end();) {
    if (it->first.first == m) {
      state.tables.erase(it->second);
      it = state.loadedof.erase(it);
    } else {
      it = std::next(it);
    }
  }
}

int winliveaccels() {
  std::lock_guard<std::mutex> hold(state.lock);
  return int(std::count_if(state.tables.begin(), state.tables.end(),
                           [](const auto& t) { return !t.second.loaded; }));
}
