// The user-interface thread's message queue: posting, peeking through the
// WH_GETMESSAGE hooks, key translation, dispatch to window procedures and
// the dialog hook; and the tick clock, which a poll of the queue moves on
// while it is virtual.

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "win/winstandin.h"

namespace {

constexpr std::size_t kmaxqueued = 10000;  // posted messages a queue holds, as Windows allows
constexpr std::uintptr_t kfirsthook = 0x20000;

struct hookrec {
  HHOOK handle;
  HOOKPROC proc;
};

struct queuestate {
  std::mutex lock;  // guards everything below; never held while a hook or procedure runs
  std::deque<MSG> queue;
  std::vector<hookrec> hooks;  // newest first: the order a message passes them
  std::uintptr_t lasthook = kfirsthook;
  std::map<int, WPARAM> keychars;
  std::function<BOOL(HWND, MSG*)> dialoghook;
};

// One walk down the hook chain: the hooks as they were when it started and
// the one now running, so CallNextHookEx knows what comes next.
struct chainwalk {
  std::vector<hookrec> chain;
  std::size_t at;
};

struct clockstate {
  std::mutex lock;
  bool isvirtual = true;
  DWORD now = 0;   // the virtual count, or the real count at the last switch
  DWORD step = 1;  // added at every poll while virtual
  std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
};

}  // namespace

static queuestate qs;
static clockstate cs;
static thread_local std::vector<chainwalk> walks;

// ---- the clock ----

static DWORD realnow() {
  auto elapsed = std::chrono::steady_clock::now() - cs.since;
  return cs.now + DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

DWORD GetTickCount() {
  std::lock_guard<std::mutex> hold(cs.lock);
  return cs.isvirtual ? cs.now : realnow();
}

void winsetclock(bool isvirtual, DWORD step) {
  std::lock_guard<std::mutex> hold(cs.lock);
  if (!cs.isvirtual) cs.now = realnow();
  cs.since = std::chrono::steady_clock::now();
  cs.isvirtual = isvirtual;
  cs.step = step;
}

void winadvanceclock(DWORD ms) {
  std::lock_guard<std::mutex> hold(cs.lock);
  cs.now += ms;
}

void winresetclock() {
  std::lock_guard<std::mutex> hold(cs.lock);
  cs.isvirtual = true;
  cs.now = 0;
  cs.step = 1;
  cs.since = std::chrono::steady_clock::now();
}

// One poll of the queue.
static void clockpoll() {
  std::lock_guard<std::mutex> hold(cs.lock);
  if (cs.isvirtual) cs.now += cs.step;
}

// ---- threads ----

DWORD GetCurrentThreadId() { return DWORD(syscall(SYS_gettid)); }

// The user-interface thread is the process's main thread.
static DWORD uithread() { return DWORD(getpid()); }

// ---- hooks ----

static bool hookalive(HHOOK h) {
  std::lock_guard<std::mutex> hold(qs.lock);
  for (const hookrec& r : qs.hooks)
    if (r.handle == h) return true;
  return false;
}

// Runs the first hook still installed from position i of walk `depth`; 0
// when none is left.
static LRESULT callfrom(std::size_t depth, std::size_t i, int code, WPARAM wparam, LPARAM lparam) {
  for (; i < walks[depth].chain.size(); i++) {
    hookrec r = walks[depth].chain[i];
    if (!hookalive(r.handle)) continue;
    walks[depth].at = i;
    return r.proc(code, wparam, lparam);
  }
  return 0;
}

// Passes the message through the hook chain, the newest hook first.
static void runhooks(int code, WPARAM wparam, LPARAM lparam) {
  chainwalk w;
  {
    std::lock_guard<std::mutex> hold(qs.lock);
    if (qs.hooks.empty()) return;
    w.chain = qs.hooks;
    w.at = 0;
  }
  walks.push_back(std::move(w));
  callfrom(walks.size() - 1, 0, code, wparam, lparam);
  walks.pop_back();
}

HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD thread) {
  if (kind != WH_GETMESSAGE || proc == nullptr || thread != uithread()) return nullptr;
  try {
    std::lock_guard<std::mutex> hold(qs.lock);
    qs.lasthook += 4;
    HHOOK h = reinterpret_cast<HHOOK>(qs.lasthook);
    qs.hooks.insert(qs.hooks.begin(), hookrec{h, proc});
    return h;
  } catch (...) {
    return nullptr;
  }
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  std::lock_guard<std::mutex> hold(qs.lock);
  for (auto it = qs.hooks.begin(); it != qs.hooks.end(); ++it)
    if (it->handle == hook) {
      qs.hooks.erase(it);
      return 1;
    }
  return 0;
}

// Inside a hook: the hook after the given one in the walk (after the one
// running when the handle is not in it). Outside any walk: 0.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam) {
  if (walks.empty()) return 0;
  std::size_t depth = walks.size() - 1;
  std::size_t next = walks[depth].at + 1;
  for (std::size_t i = 0; i < walks[depth].chain.size(); i++)
    if (walks[depth].chain[i].handle == hook) next = i + 1;
  return callfrom(depth, next, code, wparam, lparam);
}

int winlivehooks() {
  std::lock_guard<std::mutex> hold(qs.lock);
  return int(qs.hooks.size());
}

// ---- the queue ----

static bool post(const MSG& m, bool front) {
  try {
    std::lock_guard<std::mutex> hold(qs.lock);
    if (qs.queue.size() >= kmaxqueued) return false;
    if (front)
      qs.queue.push_front(m);
    else
      qs.queue.push_back(m);
    return true;
  } catch (...) {
    return false;
  }
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!winiswindow(window)) return 0;
  MSG m{window, message, wparam, lparam, GetTickCount(), {0, 0}};
  return post(m, false) ? 1 : 0;
}

static bool matches(const MSG& m, HWND window, UINT first, UINT last) {
  if (window != nullptr && m.hwnd != window) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
  clockpoll();
  if (msg == nullptr) return 0;
  bool removing = (remove & PM_REMOVE) != 0;
  MSG m{};
  bool found = false;
  {
    std::lock_guard<std::mutex> hold(qs.lock);
    for (auto it = qs.queue.begin(); it != qs.queue.end(); ++it)
      if (matches(*it, window, first, last)) {
        m = *it;
        if (removing) qs.queue.erase(it);
        found = true;
        break;
      }
  }
  if (!found) return 0;
  // The hooks see (and may change) the copy handed out; a message peeked
  // without removal stays in the queue as it was.
  runhooks(HC_ACTION, removing ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(&m));
  *msg = m;
  return 1;
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
  WPARAM ch = 0;
  {
    std::lock_guard<std::mutex> hold(qs.lock);
    auto it = qs.keychars.find(int(msg->wParam));
    if (it != qs.keychars.end()) ch = it->second;
  }
  if (ch == 0) return 0;
  bool alt = msg->message == WM_SYSKEYDOWN || (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
  // The character comes next, before any key message still waiting.
  MSG c{msg->hwnd, alt ? WM_SYSCHAR : WM_CHAR, ch, msg->lParam, GetTickCount(), msg->pt};
  return post(c, true) ? 1 : 0;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  WNDPROC proc = winwindowproc(msg->hwnd);
  return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (msg == nullptr) return 0;
  std::function<BOOL(HWND, MSG*)> hook;
  {
    std::lock_guard<std::mutex> hold(qs.lock);
    hook = qs.dialoghook;
  }
  return hook ? hook(dialog, msg) : 0;
}

void winsetdialoghook(std::function<BOOL(HWND dialog, MSG* msg)> hook) {
  std::lock_guard<std::mutex> hold(qs.lock);
  qs.dialoghook = std::move(hook);
}

void winsetkeychar(int key, WPARAM ch) {
  try {
    std::lock_guard<std::mutex> hold(qs.lock);
    if (ch == 0)
      qs.keychars.erase(key);
    else
      qs.keychars[key] = ch;
  } catch (...) {
  }
}

int winqueuedmessages() {
  std::lock_guard<std::mutex> hold(qs.lock);
  return int(qs.queue.size());
}

void winqueuereset() {
  std::lock_guard<std::mutex> hold(qs.lock);
  qs.queue.clear();
  qs.hooks.clear();
  qs.keychars.clear();
}
