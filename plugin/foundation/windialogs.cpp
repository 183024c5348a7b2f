/* Small window-level services: the modifier keys held, dialog item states
 * and the dialog's saved position, the facing-pages setting, the
 * selection display of a box, and redrawing a document's window. */
#include "foundation/winservices.h"

static bool keyheld(int key)
{
    // The high bit tells whether the key is down now; the mask drops the low bit, which can
    // reflect an earlier press.
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

int16 winmodifierkeys(void)
{
    int16 keys = 0;
    if (keyheld(VK_SHIFT))
        keys |= modkey_shift;
    if (keyheld(VK_CONTROL))
        keys |= modkey_ctrl;
    if (keyheld(VK_MENU))
        keys |= modkey_alt;
    return keys;
}

// The upper bound comes first; both ends are included, and last below first changes nothing.
void enableitems(int32 last, int32 first, bool enable)
{
    int32 state = enable ? itemstate_enabled : itemstate_disabled;
    // The 64-bit counter lets the loop end even when last is the largest int32.
    for (int64_t item = first; item <= last; item++)
        xt.dlg.setitemstate(xtdlgitem(item), state);
}

void savedlgpos(int16* pos)
{
    xtrect r;
    if (pos == nullptr || xt.dlg.getdlgrect(&r) != 0)
        return;
    pos[0] = int16(r.left);
    pos[1] = int16(r.top);
}

// Moves the dialog without resizing it: a box spanning 100 to 500 with a saved left of 20 ends at
// 420.
void restoredlgpos(const int16* pos)
{
    xtrect r;
    if (pos == nullptr || (pos[0] == nodlgpos && pos[1] == nodlgpos) || xt.dlg.getdlgrect(&r) != 0)
        return;
    // Measured before left and top are overwritten, since right and bottom are rebuilt from it.
    int32 width = r.right - r.left, height = r.bottom - r.top;
    r.left = pos[0];
    r.top = pos[1];
    r.right = r.left + width;
    r.bottom = r.top + height;
    xt.dlg.setdlgrect(&r);
}

// On failure *facing becomes false and the checked result is returned.
int32 docfacingpages(bool* facing)
{
    int32 yes = 0;
    int32 result = xt.box.datacheck(xt.doc.facingpages(xt.doc.curdoc(), &yes));
    if (facing != nullptr)
        *facing = result == 0 && yes != 0;
    return result;
}

void hideselection(xtboxref box, bool range)
{
    if (range)
        xt.text.selectionoff(box);
    else if (xt.err.caretshowing())
        xt.err.hidecaret();
}

// Only invalidates, so painting waits for the window's next WM_PAINT.
void docwinredraw(bool children, xtdocref doc)
{
    HWND window = xt.doc.docwindow(doc);
    if (window != nullptr)
        RedrawWindow(window, nullptr, nullptr, children ? RDW_INVALIDATE | RDW_ALLCHILDREN
                                                        : RDW_INVALIDATE);
}

void docwinredrawoff(xtdocref doc)
{
    HWND window = xt.doc.docwindow(doc);
    if (window != nullptr)
        SendMessageA(window, WM_SETREDRAW, 0, 0);
}

void docwinredrawon(xtdocref doc)
{
    HWND window = xt.doc.docwindow(doc);
    if (window != nullptr)
        SendMessageA(window, WM_SETREDRAW, 1, 0);
    // Turning redraw on does not repaint what changed meanwhile, so the window and its children
    // are invalidated.
    docwinredraw(true, doc);
}
