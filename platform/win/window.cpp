// Window handles, the focus window and the redraw state of windows. A
// handle is a value made by the stand-in; it points at nothing.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "win/winstandin.h"

namespace {

struct windowstate {
  std::atomic<HWND> focus{nullptr};
  std::atomic<std::uintptr_t> lasthandle{0x10000};
  std::mutex lock;  // guards redraws
  std::map<std::uintptr_t, winredraw> redraws;
};

}  // namespace

static windowstate state;

HWND GetFocus() { return state.focus.load(); }

HWND SetFocus(HWND window) { return state.focus.exchange(window); }

HWND winnewwindow() {
  // Steps of 4, like real handle values; far from null and from small integers.
  return reinterpret_cast<HWND>(state.lasthandle.fetch_add(4) + 4);
}

static std::uintptr_t key(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

BOOL RedrawWindow(HWND window, const RECT*, HRGN, UINT flags) {
  if (window == nullptr) return 0;
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    winredraw& r = state.redraws[key(window)];
    r.redraws++;
    r.lastflags = flags;
    return 1;
  } catch (...) {
    return 0;
  }
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM) {
  if (window == nullptr || message != WM_SETREDRAW) return 0;
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    state.redraws[key(window)].off = wparam == 0;
  } catch (...) {
  }
  return 0;
}

winredraw winredrawof(HWND window) {
  std::lock_guard<std::mutex> hold(state.lock);
  auto it = state.redraws.find(key(window));
  return it == state.redraws.end() ? winredraw{} : it->second;
}

void winforgetredraws() {
  std::lock_guard<std::mutex> hold(state.lock);
  state.redraws.clear();
}
