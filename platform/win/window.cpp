// Window handles, the focus window, the redraw and enabled state of windows
// and their procedures. A handle is a value made by the stand-in; it points at
// nothing. SendMessageA keeps the redraw state itself and then hands the
// message to the window's procedure.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include "win/winstandin.h"

namespace {

constexpr std::uintptr_t kfirsthandle = 0x10000;  // handles are above it, in steps of 4

struct windowstate {
  std::atomic<HWND> focus{nullptr};
  std::atomic<std::uintptr_t> lasthandle{kfirsthandle};
  std::mutex lock;  // guards redraws, disabled and procs
  std::map<std::uintptr_t, winredraw> redraws;
  std::set<std::uintptr_t> disabled;  // windows EnableWindow switched off
  std::map<std::uintptr_t, WNDPROC> procs;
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

bool winiswindow(HWND window) {
  std::uintptr_t k = key(window);
  return k > kfirsthandle && k <= state.lasthandle.load() && (k - kfirsthandle) % 4 == 0;
}

void winsetwindowproc(HWND window, WNDPROC proc) {
  if (window == nullptr) return;
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    if (proc)
      state.procs[key(window)] = proc;
    else
      state.procs.erase(key(window));
  } catch (...) {
  }
}

WNDPROC winwindowproc(HWND window) {
  std::lock_guard<std::mutex> hold(state.lock);
  auto it = state.procs.find(key(window));
  return it == state.procs.end() ? nullptr : it->second;
}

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

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (window == nullptr) return 0;
  if (message == WM_SETREDRAW) {
    try {
      std::lock_guard<std::mutex> hold(state.lock);
      state.redraws[key(window)].off = wparam == 0;
    } catch (...) {
    }
  }
  // The procedure runs without the lock: it may send or post in turn.
  WNDPROC proc = winwindowproc(window);
  return proc ? proc(window, message, wparam, lparam) : 0;
}

winredraw winredrawof(HWND window) {
  std::lock_guard<std::mutex> hold(state.lock);
  auto it = state.redraws.find(key(window));
  return it == state.redraws.end() ? winredraw{} : it->second;
}

void winforgetredraws() {
  std::lock_guard<std::mutex> hold(state.lock);
  state.redraws.clear();
  state.disabled.clear();
}

BOOL IsWindowEnabled(HWND window) {
  if (!winiswindow(window)) return 0;
  std::lock_guard<std::mutex> hold(state.lock);
  return state.disabled.count(key(window)) == 0 ? 1 : 0;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  if (!winiswindow(window)) return 0;
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    bool wasdisabled = enable ? state.disabled.erase(key(window)) != 0
                              : !state.disabled.insert(key(window)).second;
    return wasdisabled ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
