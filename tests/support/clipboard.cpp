// Reads the clipboard's Unicode text for the tests.
#include "support/clipboard.h"

#include "win/windows.h"

// Copies the text while its handle is locked, so the result stays valid after the clipboard is
// closed; a failed open returns early.
std::u16string cliptext()
{
    if (!OpenClipboard(nullptr))
        return u"<busy>";
    std::u16string t = u"<none>";
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    if (h != nullptr) {
        const char16_t* p = static_cast<const char16_t*>(GlobalLock(h));
        if (p != nullptr)
            t = p;
        GlobalUnlock(h);
    }
    CloseClipboard();
    return t;
}
