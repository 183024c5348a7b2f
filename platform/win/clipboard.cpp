// Global memory blocks and the clipboard. Blocks are kept by handle value;
// the clipboard holds text blocks by format and makes CF_TEXT from
// CF_UNICODETEXT (and back) when one is asked for and only the other is
// there. Busy, refused and failing calls are switched on by the hooks.

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "win/cp1252.h"
#include "win/winstandin.h"

namespace {

struct globalblock {
  // Never empty: a block of size 0 still holds one byte, which blocksize() leaves out again.
  std::vector<std::uint8_t> bytes;  // its bytes and one more, so the address is never null
  int locks = 0;
  bool clipboard = false;  // owned by the clipboard
};

struct clipstate {
  std::mutex lock;
  // Handles are keys here, not addresses, so an unknown or freed one is simply not found. Map
  // nodes do not move, so a block pointer from findblock() survives changes to other entries.
  std::map<std::uintptr_t, globalblock> blocks;
  std::uintptr_t lasthandle = 0x7F000000;
  bool open = false;
  HWND opener = nullptr;
  HWND owner = nullptr;
  // Both format maps hold keys into blocks, and each block they name has its clipboard flag set.
  std::map<UINT, std::uintptr_t> data;  // formats set by SetClipboardData
  std::map<UINT, std::uintptr_t> made;  // formats made from another on request
  // Checked by OpenClipboard, SetClipboardData and GetClipboardData respectively.
  bool busy = false, refuse = false, nodata = false;
  int allocfail = -1, lockfail = -1;  // countdowns; -1: off
};

}  // namespace

static clipstate state;

static std::uintptr_t key(HGLOBAL h) { return reinterpret_cast<std::uintptr_t>(h); }
static HGLOBAL handleof(std::uintptr_t k) { return reinterpret_cast<HGLOBAL>(k); }

// True when the countdown says this call fails (it then switches off).
static bool countdown(int& n) {
  // With n at 2, two calls pass (2 to 1, 1 to 0), the third fails and sets -1, and later calls
  // pass again.
  if (n < 0) return false;
  if (n > 0) {
    n--;
    return false;
  }
  n = -1;
  return true;
}

static SIZE_T blocksize(const globalblock& b) { return b.bytes.size() - 1; }

// The caller must hold state.lock, as for the other helpers that touch the blocks; the mutex is
// not recursive, so they must not take it themselves.
static globalblock* findblock(HGLOBAL h) {
  auto it = state.blocks.find(key(h));
  return it == state.blocks.end() ? nullptr : &it->second;
}

// A new block of size bytes, cleared; 0 when out of memory.
static std::uintptr_t newblock(SIZE_T size) {
  // The limit also keeps size + 1 below from wrapping to 0 for a huge size.
  constexpr SIZE_T kmaxblock = SIZE_T(1) << 30;
  if (size > kmaxblock) return 0;
  globalblock b;
  try {
    b.bytes.assign(size + 1, 0);
  } catch (...) {
    return 0;
  }
  state.lasthandle += 8;
  state.blocks[state.lasthandle] = std::move(b);
  return state.lasthandle;
}

static void freeformats(std::map<UINT, std::uintptr_t>& formats) {
  for (auto& [format, k] : formats) state.blocks.erase(k);
  formats.clear();
}

static bool istext(UINT format) { return format == CF_TEXT || format == CF_UNICODETEXT; }

// CF_TEXT made from UTF-16 units (up to a NUL or the block's end); a
// surrogate pair becomes one '?'.
static std::string bytesofunits(const globalblock& b) {
  std::u16string units;
  // Halving the size drops an odd last byte: 5 bytes are read as 2 units, low byte first.
  for (size_t i = 0; i < blocksize(b) / 2; ++i) {
    char16_t u = char16_t(b.bytes[2 * i] | b.bytes[2 * i + 1] << 8);
    if (u == 0) break;
    units += u;
  }
  // The NUL is part of the returned string, so its size is the full size of the block to make.
  return winlatin::tobytes(units) + '\0';
}

// CF_UNICODETEXT made from Windows Latin bytes (up to a NUL or the end).
static std::string unitsofbytes(const globalblock& b) {
  // Bounded by the block's size, since the bytes need not hold a NUL; find() then gives npos and
  // substr() takes them all.
  std::string_view text(reinterpret_cast<const char*>(b.bytes.data()), blocksize(b));
  std::string out;
  for (char16_t u : winlatin::tounits(text.substr(0, text.find('\0')))) {
    out += char(u & 0xFF);
    out += char(u >> 8);
  }
  return out + std::string(2, '\0');
}

HGLOBAL GlobalAlloc(UINT, SIZE_T size) {
  std::lock_guard<std::mutex> hold(state.lock);
  if (countdown(state.allocfail)) return nullptr;
  return handleof(newblock(size));
}

LPVOID GlobalLock(HGLOBAL mem) {
  std::lock_guard<std::mutex> hold(state.lock);
  globalblock* b = findblock(mem);
  // An unknown handle is refused before the countdown is asked, so it does not use up a step.
  if (b == nullptr || countdown(state.lockfail)) return nullptr;
  b->locks++;
  return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  std::lock_guard<std::mutex> hold(state.lock);
  globalblock* b = findblock(mem);
  if (b == nullptr || b->locks == 0) return 0;
  // Nonzero while locks remain: from 2 locks the answer is 1, from 1 it is 0, the same as for a
  // bad handle or an unlocked block.
  return --b->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  std::lock_guard<std::mutex> hold(state.lock);
  globalblock* b = findblock(mem);
  // Returning the handle signals failure, null success. The clipboard's blocks are refused because
  // its format maps still name them.
  if (b == nullptr || b->clipboard) return mem;
  state.blocks.erase(key(mem));
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL mem) {
  std::lock_guard<std::mutex> hold(state.lock);
  globalblock* b = findblock(mem);
  return b ? blocksize(*b) : 0;
}

int lstrlenA(LPCSTR s) { return s ? int(std::strlen(s)) : 0; }

int lstrlenW(LPCWSTR s) {
  if (!s) return 0;
  int n = 0;
  while (s[n]) ++n;
  return n;
}

BOOL OpenClipboard(HWND owner) {
  std::lock_guard<std::mutex> hold(state.lock);
  if (state.open || state.busy) return 0;
  state.open = true;
  state.opener = owner;
  return 1;
}

BOOL CloseClipboard() {
  std::lock_guard<std::mutex> hold(state.lock);
  if (!state.open) return 0;
  state.open = false;
  state.opener = nullptr;
  return 1;
}

BOOL EmptyClipboard() {
  std::lock_guard<std::mutex> hold(state.lock);
  if (!state.open) return 0;
  freeformats(state.data);
  freeformats(state.made);
  // Ownership passes here, not on opening, and stays after CloseClipboard has cleared the opener.
  state.owner = state.opener;
  return 1;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  std::lock_guard<std::mutex> hold(state.lock);
  // Either text format answers for both, since GetClipboardData can make the missing one.
  if (istext(format)) return state.data.count(CF_TEXT) || state.data.count(CF_UNICODETEXT);
  return state.data.count(format) != 0;
}

HANDLE GetClipboardData(UINT format) {
  std::lock_guard<std::mutex> hold(state.lock);
  if (!state.open || state.nodata) return nullptr;
  if (auto it = state.data.find(format); it != state.data.end()) return handleof(it->second);
  if (auto it = state.made.find(format); it != state.made.end()) return handleof(it->second);
  // For a format that is not text this picks CF_TEXT, but the istext() test below turns the
  // request away.
  UINT other = format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
  auto src = state.data.find(other);
  if (!istext(format) || src == state.data.end()) return nullptr;
  try {
    const globalblock& from = state.blocks.at(src->second);
    std::string text = format == CF_TEXT ? bytesofunits(from) : unitsofbytes(from);
    // Calls newblock() directly, so a conversion does not advance the GlobalAlloc failure
    // countdown.
    std::uintptr_t k = newblock(text.size());
    if (k == 0) return nullptr;
    globalblock& b = state.blocks[k];
    std::memcpy(b.bytes.data(), text.data(), text.size());
    b.clipboard = true;
    // Kept so that repeated requests get the same handle, until the clipboard is emptied, set
    // again or reset.
    state.made[format] = k;
    return handleof(k);
  } catch (...) {
    return nullptr;
  }
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
  std::lock_guard<std::mutex> hold(state.lock);
  globalblock* b = findblock(mem);
  // On refusal nothing has changed and the block is still the caller's to free. A block the
  // clipboard already owns is refused, so the erase below cannot hit the block being set.
  if (!state.open || !istext(format) || b == nullptr || b->clipboard || b->locks > 0 ||
      state.refuse)
    return nullptr;
  if (auto it = state.data.find(format); it != state.data.end()) state.blocks.erase(it->second);
  // Converted blocks came from the earlier data and would be stale beside the new.
  freeformats(state.made);
  b->clipboard = true;
  state.data[format] = key(mem);
  return mem;
}

void winclipboardreset() {
  std::lock_guard<std::mutex> hold(state.lock);
  // Drops callers' blocks as well as the clipboard's. The handle counter is not rewound, so a
  // handle from before the reset cannot match a later block.
  state.blocks.clear();
  state.data.clear();
  state.made.clear();
  state.open = false;
  state.opener = state.owner = nullptr;
  state.busy = state.refuse = state.nodata = false;
  state.allocfail = state.lockfail = -1;
}

void winsetclipboardbusy(bool busy) {
  std::lock_guard<std::mutex> hold(state.lock);
  state.busy = busy;
}

void winsetclipboardrefuse(bool refuse) {
  std::lock_guard<std::mutex> hold(state.lock);
  state.refuse = refuse;
}

void winsetclipboardnodata(bool nodata) {
  std::lock_guard<std::mutex> hold(state.lock);
  state.nodata = nodata;
}

void winfailglobalalloc(int n) {
  std::lock_guard<std::mutex> hold(state.lock);
  // 0 fails the very next call, and any negative number switches the countdown off.
  state.allocfail = n < 0 ? -1 : n;
}

void winfailgloballock(int n) {
  std::lock_guard<std::mutex> hold(state.lock);
  state.lockfail = n < 0 ? -1 : n;
}

bool winclipboardopen() {
  std::lock_guard<std::mutex> hold(state.lock);
  return state.open;
}

HWND winclipboardowner() {
  std::lock_guard<std::mutex> hold(state.lock);
  return state.owner;
}

int winliveglobals() {
  std::lock_guard<std::mutex> hold(state.lock);
  // Counts the blocks the clipboard owns, converted ones included, along with those callers have
  // not freed.
  return int(state.blocks.size());
}
