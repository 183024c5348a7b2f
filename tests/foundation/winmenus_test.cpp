// Tests of host menus built from the plug-in's menu resources: every menu
// resource's items reach the host in order under the ids handed back, the
// title goes to the caller when asked, and the failures (no submenu, too
// little room for ids, a refusing host) leak nothing.

#include <cstring>
#include <string>
#include <vector>

#include "shell/dllmain.h"
#include "wintest.h"

namespace {

// Builds host menus from Windows menus with winbuildpopupmenu and compares the host's copy with
// the expected items, ids and title. A test loads or registers a menu, builds from it, destroys it
// and then checks that no host string is still live. The builder does not take over the Windows
// menu, so each test must destroy its own, and the teardown fails any test that did not. The title
// slot hides how the builds hand back a title, which lets the same test bodies serve them all.
class WinMenus : public WinTest {
protected:
    static HMENU load(UINT id) { return LoadMenuA(ownmodule, MAKEINTRESOURCEA(id)); }
    void TearDown() override
    {
        // Counted before the base class tears down, so the number is what the test body itself
        // left behind.
        EXPECT_EQ(winlivemenus(), 0);
        WinTest::TearDown();
    }
};

// Where the title comes back: a string object (hosts 8 and 7) or a
// length-prefixed copy (host 6).
struct titleslot {
#if MORVIT_HOST != 6
    xthstr t = nullptr;
    xthstr* arg() { return &t; }
#else
    // One length byte and room for the 255 characters it can count.
    unsigned char t[256] = {};
    unsigned char* arg() { return t; }
#endif
    // The title as UTF-16, released; "<none>" when no object came back.
    std::u16string take()
    {
#if MORVIT_HOST != 6
        // Tells apart no object, an object whose text cannot be read, and a real title.
        std::u16string s = t ? host::hstrtext(t).value_or(u"<bad>") : u"<none>";
        if (t)
            xt.hstr.release(t);
        t = nullptr;
#else
        std::u16string s;
        // Characters start at index 1, after the length. Each byte is widened unchanged, which is
        // enough for the plain ASCII titles compared here.
        for (int i = 1; i <= t[0]; i++)
            s += char16_t(t[i]);
#endif
        return s;
    }
};

TEST_F(WinMenus, EveryMenuResourceReachesTheHost)
{
    // An empty string stands for a separator, here and in the table below.
    const std::vector<std::u16string> plugin = {
        u"&Import from File...", u"Import from &Clipboard", u"Imp&ort from Pasteboard",
        u"Import from SQL &Database...", u"", u"&Make Header/Footer...",
        u"&Update Headers/Footers", u"", u"Use &Story as Prototype", u"&Name Story...",
        u"Nam&e Substory...", u"&Find Story/SubStory...", u"", u"&Preferences", u"&About..."};
    struct Case { UINT id; std::u16string title; std::vector<std::u16string> items; };
    const Case cases[] = {
        {20000, u"&Morvit", plugin},
        {20100, u"&Preferences", {u"&Data...", u"&View...", u"&Range...", u"&General..."}},
        {20200, u"", {u"Tab-delimited", u"Comma-delimited", u"MS Word merge comma-delimited",
                      u"MS Works tab-delimited", u"Custom"}},
        {20400, u"", {u"Return", u"Shift-Return", u"Space", u"Nothing"}},
        {20500, u"", {u"Top Left", u"Center", u"Center, Size to Fit",
                      u"Center, Size to Fit, w/o Distortion", u"Size Box to Picture",
                      u"Size to Fit Horizontally, then Size Box Vertically to Picture",
                      u"Center, Size to Fill, w/o Distortion"}},
        {20600, u"", {u"Mac Roman", u"Windows Latin", u"Unicode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HMENU w = load(c.id);
        ASSERT_NE(w, nullptr);
        xtmenuref m = 0;
        int16 ids[40];
        titleslot title;
        ASSERT_EQ(winbuildpopupmenu(&m, ids, 40, title.arg(), w), 0);
        // Destroyed before the host's menu is examined, so the checks also show that the host's
        // copy does not depend on the Windows menu.
        EXPECT_TRUE(DestroyMenu(w));
        // Taking the title releases its string object, which the count of live strings at the end
        // relies on.
        EXPECT_EQ(title.take(), c.title);
        std::optional<host::hostmenu> got = host::menuof(m);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->title, c.title);
        ASSERT_EQ(got->items.size(), c.items.size());
        for (size_t i = 0; i < c.items.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got->items[i].id, ids[i]);
            EXPECT_EQ(got->items[i].separator, c.items[i].empty());
            EXPECT_EQ(got->items[i].text, c.items[i]);
            // Only neighbouring ids are compared, so this does not prove that all ids of a menu
            // differ.
            if (i > 0) {
                EXPECT_NE(ids[i], ids[i - 1]);
            }
        }
    }
    EXPECT_EQ(host::livestrings(), 0);
}

TEST_F(WinMenus, DelimiterMenuListsTheCharacters)
{
    HMENU w = load(20300);
    ASSERT_NE(w, nullptr);
    xtmenuref m = 0;
    int16 ids[40];
    ASSERT_EQ(winbuildpopupmenu(&m, ids, 40, nullptr, w), 0);
    DestroyMenu(w);
    std::optional<host::hostmenu> got = host::menuof(m);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->items.size(), 36u);
    struct Case { size_t at; std::u16string text; };
    const Case cases[] = {
        {0, u"     (disabled)"}, {1, u"\"   (double quote)"}, {2, u",    (comma)"},
        {3, u"00 (null)"},       {12, u"09 (horizontal tab)"}, {35, u"32 (space)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(got->items[c.at].text, c.text);
    }
    // After the three special rows, item i stands for character code i - 3 in two decimal digits:
    // item 12 is "09" and item 35 is "32". The size check comes first because the digits and the
    // following " (" are read by position.
    for (size_t i = 3; i < 36; i++) {
        std::u16string t = got->items[i].text;
        ASSERT_GE(t.size(), 5u);
        EXPECT_EQ(t[0] - u'0', int(i - 3) / 10);
        EXPECT_EQ(t[1] - u'0', int(i - 3) % 10);
        EXPECT_EQ(t.substr(2, 2), u" (");
    }
    EXPECT_EQ(host::livestrings(), 0);
}

TEST_F(WinMenus, WithoutASubmenuNothingIsMade)
{
    // A menu whose first item is a plain item.
    const unsigned char bytes[] = {0, 0, 0, 0, 0x80, 0, 1, 0, 'a', 0, 0, 0};
    HINSTANCE module = reinterpret_cast<HINSTANCE>(uintptr_t(0x5C000));
    winregistermenu(module, 1, bytes, sizeof bytes);
    HMENU w = LoadMenuA(module, MAKEINTRESOURCEA(1));
    ASSERT_NE(w, nullptr);
    // A value other than 0, to show that the failing call clears the menu reference.
    xtmenuref m = 77;
    int16 ids[4];
    titleslot title;
    EXPECT_EQ(winbuildpopupmenu(&m, ids, 4, title.arg(), w), 12);
    EXPECT_EQ(m, 0);
    // The title stays untouched on this failure: a zero length byte on host 6, no object on the
    // others.
    EXPECT_EQ(title.take(), MORVIT_HOST == 6 ? u"" : u"<none>");
    EXPECT_EQ(host::menucount(), 0);
    // A null menu gets the same answer as one without a submenu.
    EXPECT_EQ(winbuildpopupmenu(&m, ids, 4, nullptr, nullptr), 12);
    DestroyMenu(w);
    // Takes back the registration made above, once the menu loaded from it is gone.
    winforgetmenus(module);
    EXPECT_EQ(host::livestrings(), 0);
}

TEST_F(WinMenus, IdsNeverRunPastTheirRoom)
{
    HMENU w = load(20000);
    xtmenuref m = 0;
    // The fourth entry is a marker just past the room of 3 that is passed on. The menu has 15
    // items, so the builder must stop early: it answers -1, and the three items that had ids stay
    // in the host's menu.
    int16 ids[4] = {0, 0, 0, 0x5555};
    EXPECT_EQ(winbuildpopupmenu(&m, ids, 3, nullptr, w), -1);
    EXPECT_EQ(ids[3], 0x5555);
    EXPECT_EQ(host::menuof(m)->items.size(), 3u);
    DestroyMenu(w);
    EXPECT_EQ(host::livestrings(), 0);
}

TEST_F(WinMenus, HostFailuresAreAnsweredAndLeakNothing)
{
    HMENU w = load(20100);
    // Lets n dialog calls succeed and fails the next. With n = 0 the menu itself fails and the
    // reference stays 0. After that each item takes two calls, an id and then the item, so (n - 1)
    // / 2 items are complete: none for 1 and 2, one for 3 and 4.
    for (int32 n = 0; n < 5; n++) {
        SCOPED_TRACE(n);
        host::failafter(host::group::dialog, n); // menu, id, item, id, item
        xtmenuref m = 0;
        int16 ids[4];
        titleslot title;
        EXPECT_EQ(winbuildpopupmenu(&m, ids, 4, title.arg(), w), xtnomem);
        std::u16string t = title.take();
        if (n == 0) {
            EXPECT_EQ(m, 0);
        } else {
            // The title is handed over before any item is added, so the caller holds it, and must
            // release it, even when the build fails later.
            EXPECT_EQ(t, u"&Preferences");
            EXPECT_EQ(host::menuof(m)->items.size(), size_t((n - 1) / 2));
        }
        EXPECT_EQ(host::livestrings(), 0);
    }
    host::failafter(host::group::dialog, -1);
#if MORVIT_HOST != 6
    host::failafter(host::group::hstr, 0);
    xtmenuref m = 0;
    int16 ids[4];
    EXPECT_EQ(winbuildpopupmenu(&m, ids, 4, nullptr, w), xtnomem);
    // The four menus are the partly built ones from n = 1 to 4, which stay with the host. The
    // failed string adds none, so it must fail before a menu is made.
    EXPECT_EQ(host::menucount(), 4);
    host::failafter(host::group::hstr, -1);
#endif
    DestroyMenu(w);
}

} // namespace
