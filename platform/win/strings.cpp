// String tables of modules (LoadStringA) and the locale's number separators
// (GetLocaleInfoA). Tables are registered by the host and the tests.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "win/winstandin.h"

namespace {

struct stringstate {
  std::mutex lock;
  // Keyed by module handle value and entry id.
  std::map<std::pair<std::uintptr_t, UINT>, std::string> table;
  std::string decimal = ".", thousands = ",";
};

}  // namespace

static stringstate state;

static std::uintptr_t key(HINSTANCE module) { return reinterpret_cast<std::uintptr_t>(module); }

// Copies at most cap-1 bytes of text and a NUL; answers the bytes copied.
static int copycut(const std::string& text, LPSTR buf, int cap) {
  size_t n = std::min(text.size(), size_t(cap - 1));
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return int(n);
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buf, int cap) {
  if (!buf || cap <= 0) return 0;
  std::lock_guard<std::mutex> hold(state.lock);
  auto it = state.table.find({key(module), id});
  if (it == state.table.end()) {
    buf[0] = '\0';
    return 0;
  }
  return copycut(it->second, buf, cap);
}

int GetLocaleInfoA(LCID, LCTYPE type, LPSTR buf, int cap) {
  if (cap < 0 || (cap > 0 && !buf)) return 0;
  std::lock_guard<std::mutex> hold(state.lock);
  const std::string* text;
  if (type == LOCALE_SDECIMAL)
    text = &state.decimal;
  else if (type == LOCALE_STHOUSAND)
    text = &state.thousands;
  else
    return 0;
  int need = int(text->size()) + 1;
  if (cap == 0) return need;
  if (cap < need) return 0;
  return copycut(*text, buf, cap) + 1;
}

void winregisterstrings(HINSTANCE module, UINT id, const char* text) {
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    if (text)
      state.table[{key(module), id}] = text;
    else
      state.table.erase({key(module), id});
  } catch (...) {
  }
}

void winforgetmodule(HINSTANCE module) {
  std::lock_guard<std::mutex> hold(state.lock);
  auto it = state.table.lower_bound({key(module), 0});
  while (it != state.table.end() && it->first.first == key(module)) it = state.table.erase(it);
}

void winsetlocaleseparators(const char* decimal, const char* thousands) {
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    state.decimal = decimal ? decimal : ".";
    state.thousands = thousands ? thousands : ",";
  } catch (...) {
  }
}
