// Tests of the small window-level services: the modifier keys, item states
// of a range of items, the dialog's saved and restored position, the
// facing-pages setting, hiding the selection or the caret, and redrawing a
// document's window.

#include <initializer_list>

#include "host/model/document.h"
#include "wintest.h"

namespace {

// Drives each service through simulated keys, dialogs, documents and windows, then reads back the
// state it left or counts the host calls it made. Steps within a test build on one another: the
// call log is cleared where only the next call should count, and redraw counts add up from step to
// step. Table-driven tests set their starting state again for each row, so that no row depends on
// the one before.
class WinDialogs : public WinTest {};

TEST_F(WinDialogs, ModifierKeys)
{
    struct Case { std::initializer_list<int> keys; int16 bits; };
    const Case cases[] = {
        {{}, 0},
        {{VK_SHIFT}, modkey_shift},
        {{VK_LCONTROL}, modkey_ctrl},
        {{VK_CONTROL, VK_RMENU}, modkey_ctrl | modkey_alt},
        {{VK_SHIFT, VK_CONTROL, VK_MENU, 'A'}, modkey_shift | modkey_ctrl | modkey_alt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // Keys stay down until released, so without this a row would also report the modifiers of
        // the rows before it.
        winreleasekeys();
        for (int k : c.keys)
            winsetkeydown(k, true);
        EXPECT_EQ(winmodifierkeys(), c.bits);
    }
}

TEST_F(WinDialogs, EnablesAndDisablesARangeOfItems)
{
    // The last item comes first in the argument list: 5, 3 covers items 3, 4 and 5. Below, state 4
    // is enabled, 2 is disabled, and an item never touched has no state at all.
    enableitems(5, 3, true);
    enableitems(8, 8, false);
    enableitems(1, 2, false); // last before first: none
    for (int32 i = 1; i <= 9; i++) {
        SCOPED_TRACE(i);
        std::optional<int32_t> s = host::itemstate(i);
        if (i >= 3 && i <= 5)
            EXPECT_EQ(s, 4);
        else if (i == 8)
            EXPECT_EQ(s, 2);
        else
            EXPECT_FALSE(s);
    }
    // Drops the four calls made above, so that the count of 2 belongs to the next range alone.
    // That range includes INT32_MAX, where a loop that steps past its last item would overflow.
    host::clearcalllog();
    enableitems(INT32_MAX, INT32_MAX - 1, true); // ends, however near the top
    EXPECT_EQ(host::callcount(host::group::dialog, "setitemstate"), 2);
}

TEST_F(WinDialogs, SavesAndRestoresTheDialogsPosition)
{
    int16 pos[2] = {1, 2};
    savedlgpos(pos); // no dialog open
    EXPECT_EQ(pos[0], 1);
    EXPECT_EQ(pos[1], 2);
    host::opendialog({10, 20, 110, 220});
    savedlgpos(pos);
    EXPECT_EQ(pos[0], 10);
    EXPECT_EQ(pos[1], 20);

    struct Case { int16 x, y; xtrect result; };
    // A restore moves the dialog and keeps its size of 100 by 200, so 30, 40 gives right 130 and
    // bottom 240. Only both coordinates together mean no saved position; a lone nodlgpos is used
    // as an ordinary coordinate, as the third row shows.
    const Case cases[] = {
        {nodlgpos, nodlgpos, {10, 20, 110, 220}}, // no saved position: where the host put it
        {30, 40, {30, 40, 130, 240}},
        {nodlgpos, 5, {nodlgpos, 5, nodlgpos + 100, 205}},
        {-4, 0, {-4, 0, 96, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        host::opendialog({10, 20, 110, 220});
        const int16 p[2] = {c.x, c.y};
        restoredlgpos(p);
        xtrect r = host::dialogrect().value();
        EXPECT_EQ(r.left, c.result.left);
        EXPECT_EQ(r.top, c.result.top);
        EXPECT_EQ(r.right, c.result.right);
        EXPECT_EQ(r.bottom, c.result.bottom);
    }
}

TEST_F(WinDialogs, FacingPagesOfTheCurrentDocument)
{
    // Starts as true to prove that the failing call still writes false.
    bool facing = true;
    EXPECT_NE(docfacingpages(&facing), 0); // no document
    EXPECT_FALSE(facing);
    host::document& d = host::newdocument();
    EXPECT_EQ(docfacingpages(&facing), 0);
    EXPECT_FALSE(facing);
    host::setfacingpages(d.ref, true);
    EXPECT_EQ(docfacingpages(&facing), 0);
    EXPECT_TRUE(facing);
    // The call that failed for want of a document is counted too.
    EXPECT_EQ(host::callcount(host::group::box, "datacheck"), 3);
}

TEST_F(WinDialogs, HidesTheSelectionOrTheCaret)
{
    host::document& d = host::newdocument();
    xtboxref box = host::addtextbox(d, u"text").ref;
    host::setcaretshowing(true);
    // The flag picks what is hidden: true the selection, false the caret. Each half also checks
    // that the other one is left showing.
    hideselection(box, true);
    EXPECT_FALSE(host::selectionshown(box));
    EXPECT_TRUE(host::caretshowing());

    xtboxref other = host::addtextbox(d, u"more").ref;
    hideselection(other, false);
    EXPECT_TRUE(host::selectionshown(other));
    EXPECT_FALSE(host::caretshowing());
    host::clearcalllog();
    hideselection(other, false); // not showing: left alone
    EXPECT_EQ(host::callcount(host::group::error, "hidecaret"), 0);
}

TEST_F(WinDialogs, RedrawsTheDocumentsWindow)
{
    host::document& d = host::newdocument();
    HWND w = host::documentwindow(d.ref);
    docwinredraw(false, d.ref);
    EXPECT_EQ(winredrawof(w).redraws, 1);
    EXPECT_EQ(winredrawof(w).lastflags, RDW_INVALIDATE);
    docwinredraw(true, d.ref);
    // 0x81 is RDW_INVALIDATE with RDW_ALLCHILDREN, so true extends the redraw to child windows.
    EXPECT_EQ(winredrawof(w).lastflags, 0x81u);

    docwinredrawoff(d.ref);
    EXPECT_TRUE(winredrawof(w).off);
    // Still the two redraws from above: turning drawing off causes none, while turning it on again
    // repaints the window and its children.
    EXPECT_EQ(winredrawof(w).redraws, 2);
    docwinredrawon(d.ref);
    EXPECT_FALSE(winredrawof(w).off);
    EXPECT_EQ(winredrawof(w).redraws, 3);
    EXPECT_EQ(winredrawof(w).lastflags, 0x81u);

    docwinredraw(true, d.ref + 7); // no such document: nothing
    docwinredrawoff(-1);
    EXPECT_EQ(winredrawof(w).redraws, 3);
}

} // namespace
