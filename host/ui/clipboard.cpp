/* The clipboard's Unicode text as the user of the host sees it: read and
 * set through the Windows clipboard, as the host's own commands do. */
#include <cstring>

#include "host/ui/ui.h"
#include "win/winstandin.h"

namespace host::ui {

// The flag, not the string, tells whether there was text: an empty text on the clipboard gives
// true with an empty result. has must not be null.
std::u16string clipboardtext(bool* has)
{
    *has = false;
    std::u16string t;
    if (!OpenClipboard(nullptr))
        return t;
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    if (h != nullptr) {
        const char16_t* p = static_cast<const char16_t*>(GlobalLock(h));
        if (p != nullptr) {
            // The block's size bounds the search for the terminator, as a block may be larger than
            // its text or lack one: "ab" in 6 bytes gives n = 3 and k = 2.
            size_t n = GlobalSize(h) / sizeof(char16_t);
            size_t k = 0;
            while (k < n && p[k] != 0)
                k++;
            t.assign(p, k);
            *has = true;
        }
        GlobalUnlock(h);
    }
    CloseClipboard();
    return t;
}

// Null only empties the clipboard, while an empty string stores a lone terminator.
bool setclipboardtext(const std::u16string* text)
{
    if (!OpenClipboard(nullptr))
        return false;
    bool ok = EmptyClipboard() != 0;
    if (ok && text != nullptr) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text->size() + 1) * sizeof(char16_t));
        void* p = h ? GlobalLock(h) : nullptr;
        if (p != nullptr) {
            std::memcpy(p, text->c_str(), (text->size() + 1) * sizeof(char16_t));
            GlobalUnlock(h);
            // On success the clipboard owns the block, so it is freed here only on failure.
            ok = SetClipboardData(CF_UNICODETEXT, h) != nullptr;
            if (!ok)
                GlobalFree(h);
        } else {
            if (h)
                GlobalFree(h);
            ok = false;
        }
    }
    CloseClipboard();
    return ok;
}

}  // namespace host::ui
