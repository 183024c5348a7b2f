// The keyboard's state as GetAsyncKeyState reports it: the keys held are
// set by the host and the tests through a hook.

#include <mutex>
#include <set>

#include "win/winstandin.h"

namespace {

struct keystate {
  std::mutex lock;
  std::set<int> held;
};

}  // namespace

static keystate state;

static bool isheld(int key) { return state.held.count(key) != 0; }

SHORT GetAsyncKeyState(int key) {
  std::lock_guard<std::mutex> hold(state.lock);
  bool down = isheld(key);
  if (key == VK_SHIFT) down = down || isheld(VK_LSHIFT) || isheld(VK_RSHIFT);
  if (key == VK_CONTROL) down = down || isheld(VK_LCONTROL) || isheld(VK_RCONTROL);
  if (key == VK_MENU) down = down || isheld(VK_LMENU) || isheld(VK_RMENU);
  return down ? SHORT(-0x8000) : SHORT(0);
}

void winsetkeydown(int key, bool down) {
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    if (down)
      state.held.insert(key);
    else
      state.held.erase(key);
  } catch (...) {
  }
}

void winreleasekeys() {
  std::lock_guard<std::mutex> hold(state.lock);
  state.held.clear();
}
