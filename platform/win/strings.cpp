// String tables of modules (LoadStringA) and the locale's number separators
// (GetLocaleInfoA). Tables are registered by the host and the tests.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "win/pathmap.h"
#include "win/winstandin.h"

namespace {

// One lock guards the string table and both separators; every function here that reads or changes
// them holds it until it returns.
struct stringstate {
  std::mutex lock;
  // Keyed by module handle value and entry id.
  std::map<std::pair<std::uintptr_t, UINT>, std::string> table;
  std::string decimal = ".", thousands = ",";
};

}  // namespace

static stringstate state;

static std::uintptr_t key(HINSTANCE module) { return reinterpret_cast<std::uintptr_t>(module); }

int LoadStringA(HINSTANCE module, UINT id, LPSTR buf, int cap) {
  if (!buf || cap <= 0) return 0;
  // Held through the copy, since the iterator points into the table and another thread could erase
  // the entry.
  std::lock_guard<std::mutex> hold(state.lock);
  auto it = state.table.find({key(module), id});
  if (it == state.table.end()) {
    buf[0] = '\0';
    return 0;
  }
  return int(winpath::copycut(it->second, buf, size_t(cap)));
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
  // The size counts the NUL: for "." it is 2, so cap 0 answers 2, cap 1 fails with 0 and cap 2
  // succeeds. Unlike LoadStringA, text that does not fit is refused, not cut.
  int need = int(text->size()) + 1;
  if (cap == 0) return need;
  if (cap < need) return 0;
  return int(winpath::copycut(*text, buf, size_t(cap))) + 1;
}

void winregisterstrings(HINSTANCE module, UINT id, const char* text) {
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    // Null text removes the entry; registering an id again replaces its text.
    if (text)
      state.table[{key(module), id}] = text;
    else
      state.table.erase({key(module), id});
  } catch (...) {
  }
}

void winforgetmodule(HINSTANCE module) {
  std::lock_guard<std::mutex> hold(state.lock);
  // Pairs sort by module first and 0 is the lowest id, so the module's entries form one run
  // starting here.
  auto it = state.table.lower_bound({key(module), 0});
  while (it != state.table.end() && it->first.first == key(module)) it = state.table.erase(it);
}

void winsetlocaleseparators(const char* decimal, const char* thousands) {
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    // Null restores the default rather than keeping the current separator, so each call sets both.
    state.decimal = decimal ? decimal : ".";
    state.thousands = thousands ? thousands : ",";
  } catch (...) {
  }
}
