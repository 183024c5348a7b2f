// Window handles and the focus window. A handle is a value made by the
// stand-in; it points at nothing.

#include <atomic>
#include <cstdint>

#include "win/winstandin.h"

namespace {

struct windowstate {
  std::atomic<HWND> focus{nullptr};
  std::atomic<std::uintptr_t> lasthandle{0x10000};
};

}  // namespace

static windowstate state;

HWND GetFocus() { return state.focus.load(); }

HWND SetFocus(HWND window) { return state.focus.exchange(window); }

HWND winnewwindow() {
  // Steps of 4, like real handle values; far from null and from small integers.
  return reinterpret_cast<HWND>(state.lasthandle.fetch_add(4) + 4);
}
