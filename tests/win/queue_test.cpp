// Tests of the message queue: posting and peeking with filters, the
// WH_GETMESSAGE hook chain (what a hook sees with and without removal, what
// it may change), key translation, dispatch and sending to window
// procedures, the dialog hook, and the virtual tick clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/winstandin.h"

namespace {

class Queue : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    void TearDown() override { fresh(); }
    static void fresh()
    {
        winqueuereset();
        winsetdialoghook({});
        winreleasekeys();
        winresetclock();
    }
};

// What the hooks of a test saw, in order.
struct seen {
    std::string hook;
    UINT message;
    WPARAM remove;
};
std::vector<seen> hooklog;
HHOOK first = nullptr, second = nullptr;

LRESULT firsthook(int code, WPARAM wparam, LPARAM lparam)
{
    auto* m = reinterpret_cast<MSG*>(lparam);
    hooklog.push_back({"first", m->message, wparam});
    return CallNextHookEx(first, code, wparam, lparam);
}

// Swallows message 0x401 while it is being removed, as an accelerator hook does.
LRESULT secondhook(int code, WPARAM wparam, LPARAM lparam)
{
    auto* m = reinterpret_cast<MSG*>(lparam);
    hooklog.push_back({"second", m->message, wparam});
    if (code == HC_ACTION && m->message == 0x401)
        m->message = WM_NULL;
    return CallNextHookEx(second, code, wparam, lparam);
}

TEST_F(Queue, HooksSeePeekedMessagesAndMayChangeWhatIsRemoved)
{
    hooklog.clear();
    HWND w = winnewwindow();
    first = SetWindowsHookExA(WH_GETMESSAGE, firsthook, nullptr, GetCurrentThreadId());
    second = SetWindowsHookExA(WH_GETMESSAGE, secondhook, nullptr, GetCurrentThreadId());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(winlivehooks(), 2);
    ASSERT_TRUE(PostMessageA(w, 0x401, 7, 9));

    // Peeked without removal: the hooks see PM_NOREMOVE, the newest first;
    // the change they make is the caller's copy only.
    MSG m{};
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_NULL);
    EXPECT_EQ(winqueuedmessages(), 1);
    // Removed: the hooks see PM_REMOVE (PM_NOYIELD does not count).
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(m.message, WM_NULL);
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, 9);
    EXPECT_EQ(winqueuedmessages(), 0);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));

    const std::vector<std::pair<std::string, WPARAM>> want = {
        {"second", PM_NOREMOVE}, {"first", PM_NOREMOVE}, {"second", PM_REMOVE}, {"first", PM_REMOVE}};
    ASSERT_EQ(hooklog.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hooklog[i].hook, want[i].first);
        EXPECT_EQ(hooklog[i].remove, want[i].second);
        EXPECT_EQ(hooklog[i].message, i % 2 ? WM_NULL : 0x401u) << "the first hook sees the change";
    }

    // Unhooked, a hook sees nothing more; unhooking twice fails.
    EXPECT_TRUE(UnhookWindowsHookEx(second));
    EXPECT_FALSE(UnhookWindowsHookEx(second));
    EXPECT_EQ(winlivehooks(), 1);
    hooklog.clear();
    PostMessageA(w, 0x401, 0, 0);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, 0x401u);
    ASSERT_EQ(hooklog.size(), 1u);
    EXPECT_EQ(hooklog[0].hook, "first");
    // Outside a hook there is no next one.
    EXPECT_EQ(CallNextHookEx(first, HC_ACTION, 0, 0), 0);
}

TEST_F(Queue, HooksAreRefusedForOtherKindsAndThreads)
{
    EXPECT_EQ(SetWindowsHookExA(2, firsthook, nullptr, GetCurrentThreadId()), nullptr);
    EXPECT_EQ(SetWindowsHookExA(WH_GETMESSAGE, nullptr, nullptr, GetCurrentThreadId()), nullptr);
    EXPECT_EQ(SetWindowsHookExA(WH_GETMESSAGE, firsthook, nullptr, GetCurrentThreadId() + 1), nullptr);
    EXPECT_EQ(SetWindowsHookExA(WH_GETMESSAGE, firsthook, nullptr, 0), nullptr);
    EXPECT_EQ(winlivehooks(), 0);
}

TEST_F(Queue, PeekFiltersByWindowAndMessageRange)
{
    HWND a = winnewwindow(), b = winnewwindow();
    EXPECT_FALSE(PostMessageA(nullptr, 0x400, 0, 0));
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), 0x400, 0, 0));
    ASSERT_TRUE(PostMessageA(a, 0x400, 1, 0));
    ASSERT_TRUE(PostMessageA(b, 0x500, 2, 0));
    ASSERT_TRUE(PostMessageA(a, 0x600, 3, 0));
    MSG m{};
    ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0x600, 0x6FF, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));

    // A full queue refuses more.
    int posted = 0;
    while (posted < 20000 && PostMessageA(a, 0x400, 0, 0))
        posted++;
    EXPECT_EQ(posted, 10000);
}

// What a window procedure received.
std::vector<MSG> received;

LRESULT recordproc(HWND w, UINT message, WPARAM wparam, LPARAM lparam)
{
    received.push_back({w, message, wparam, lparam, 0, {0, 0}});
    return 42;
}

TEST_F(Queue, KeyDownsTranslateToCharactersThatComeNext)
{
    received.clear();
    HWND w = winnewwindow();
    winsetwindowproc(w, recordproc);
    winsetkeychar('A', 'a');
    winsetkeychar(0xDC, '\\');
    PostMessageA(w, WM_KEYDOWN, 'A', 1);
    PostMessageA(w, WM_KEYUP, 'A', 0xC0000001);
    PostMessageA(w, WM_SYSKEYDOWN, 0xDC, 1 | 1 << 29);
    PostMessageA(w, WM_KEYDOWN, 'B', 1); // a key that types nothing
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        EXPECT_EQ(DispatchMessageA(&m), 42);
    }
    struct Want { UINT message; WPARAM wparam; };
    const Want want[] = {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'},
                         {WM_SYSKEYDOWN, 0xDC}, {WM_SYSCHAR, '\\'}, {WM_KEYDOWN, 'B'}};
    ASSERT_EQ(received.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].message, want[i].message);
        EXPECT_EQ(received[i].wParam, want[i].wparam);
    }
    EXPECT_EQ(received[1].lParam, 1) << "the character keeps the key's lParam";
    EXPECT_FALSE(TranslateMessage(nullptr));
    MSG up{w, WM_KEYUP, 'A', 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&up));
    EXPECT_EQ(winqueuedmessages(), 0);
}

TEST_F(Queue, MessagesReachWindowProceduresAndTheDialogHook)
{
    received.clear();
    HWND w = winnewwindow(), plain = winnewwindow();
    winsetwindowproc(w, recordproc);
    EXPECT_EQ(winwindowproc(w), recordproc);
    // Sending: straight to the procedure; WM_SETREDRAW still keeps the state.
    EXPECT_EQ(SendMessageA(w, WM_COMMAND, MAKEWPARAM(0x801, 1), 0), 42);
    EXPECT_EQ(SendMessageA(w, WM_SETREDRAW, 0, 0), 42);
    EXPECT_TRUE(winredrawof(w).off);
    EXPECT_EQ(SendMessageA(plain, WM_SETREDRAW, 0, 0), 0);
    EXPECT_TRUE(winredrawof(plain).off);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(LOWORD(received[0].wParam), 0x801u);
    EXPECT_EQ(HIWORD(received[0].wParam), 1u);
    MSG none{plain, 0x400, 0, 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&none), 0);
    EXPECT_EQ(DispatchMessageA(nullptr), 0);

    // The dialog hook decides for IsDialogMessageA; without one nothing is a dialog's.
    MSG m{w, 0x400, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageA(nullptr, &m));
    HWND asked = plain;
    winsetdialoghook([&](HWND dialog, MSG* msg) -> BOOL {
        asked = dialog;
        return msg->hwnd == w;
    });
    EXPECT_TRUE(IsDialogMessageA(nullptr, &m));
    EXPECT_EQ(asked, nullptr);
    MSG other{plain, 0x400, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageA(w, &other));
    EXPECT_EQ(asked, w);
    EXPECT_FALSE(IsDialogMessageA(w, nullptr));
    winsetwindowproc(w, nullptr);
    EXPECT_EQ(SendMessageA(w, WM_COMMAND, 0, 0), 0);
}

TEST_F(Queue, VirtualClockMovesByTheStepAtEveryPoll)
{
    EXPECT_EQ(GetTickCount(), 0u);
    MSG m;
    for (int i = 0; i < 3; i++)
        PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(GetTickCount(), 3u);
    winsetclock(true, 50);
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(GetTickCount(), 53u);
    winadvanceclock(1000);
    EXPECT_EQ(GetTickCount(), 1053u);
    // A posted message carries the time it was posted.
    HWND w = winnewwindow();
    PostMessageA(w, 0x400, 0, 0);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.time, 1053u);
    EXPECT_EQ(GetTickCount(), 1103u);
    // The real clock goes on from where the virtual one stood, and back.
    winsetclock(false, 0);
    DWORD a = GetTickCount();
    EXPECT_GE(a, 1103u);
    DWORD b = GetTickCount();
    EXPECT_GE(b, a);
    winsetclock(true, 1);
    DWORD c = GetTickCount();
    EXPECT_GE(c, b);
    PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(GetTickCount(), c + 1);
    winresetclock();
    EXPECT_EQ(GetTickCount(), 0u);
}

} // namespace
