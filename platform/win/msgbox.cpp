// MessageBoxA: alerts are recorded in a log (and handed to an observer, which
// the host application uses to print them), never shown.

#include <mutex>
#include <utility>

#include "win/winstandin.h"

namespace {

struct alertstate {
  std::mutex lock;
  std::vector<winalert> log;
  std::function<void(const winalert&)> observer;
};

}  // namespace

static alertstate state;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // The observer gets a copy: it may clear the log while it runs.
  winalert alert{};
  std::function<void(const winalert&)> observer;
  try {
    alert = winalert{owner, caption ? caption : "", text ? text : "", type};
    std::lock_guard<std::mutex> hold(state.lock);
    state.log.push_back(alert);
    observer = state.observer;
  } catch (...) {
    return 0;
  }
  // Called without the lock, so that the observer may read the log; a failing
  // observer does not undo the alert.
  if (observer) {
    try {
      observer(alert);
    } catch (...) {
    }
  }
  return IDOK;
}

const std::vector<winalert>& winalerts() { return state.log; }

void winclearalerts() {
  std::lock_guard<std::mutex> hold(state.lock);
  state.log.clear();
}

void winsetalertobserver(std::function<void(const winalert&)> observer) {
  std::lock_guard<std::mutex> hold(state.lock);
  state.observer = std::move(observer);
}
