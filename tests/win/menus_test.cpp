// Tests of menus loaded from registered menu resources: the tree of items,
// texts by position and by id, item states, malformed resources refused,
// and handles that are refused once their menu is destroyed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "win/winstandin.h"

namespace {

// Builds a menu resource.
struct menubytes {
    // Two 16-bit words start the resource: the version, and the number of further header bytes to
    // skip before the first item. The malformed cases patch b[0] and b[2] to spoil them.
    std::vector<uint8_t> b = {0, 0, 0, 0};

    menubytes& word(unsigned w)
    {
        // Low byte first, as the resource format stores its words. Returning the object lets calls
        // be chained in file order.
        b.push_back(uint8_t(w & 0xFF));
        b.push_back(uint8_t(w >> 8));
        return *this;
    }
    menubytes& text(std::u16string_view t)
    {
        for (char16_t u : t)
            word(u);
        return word(0);
    }
    menubytes& item(unsigned flags, unsigned id, std::u16string_view t) { return word(flags).word(id).text(t); }
    // A popup has no id word. The items that follow belong to it until one carries MF_END.
    menubytes& popup(unsigned flags, std::u16string_view t) { return word(flags | MF_POPUP).text(t); }
};

// An invented handle value that serves just to tell this module's menus from another's.
const HINSTANCE kmodule = reinterpret_cast<HINSTANCE>(uintptr_t(0x5A000));

class Menus : public ::testing::Test {
protected:
    void SetUp() override { winforgetmenus(kmodule); }
    void TearDown() override
    {
        winforgetmenus(kmodule);
        // Every test has to destroy the menus it loads, or it fails here.
        EXPECT_EQ(winlivemenus(), 0);
    }
    static void add(UINT id, const menubytes& m) { winregistermenu(kmodule, id, m.b.data(), m.b.size()); }
    static HMENU load(UINT id) { return LoadMenuA(kmodule, MAKEINTRESOURCEA(id)); }
};

// "&File" {Open 11, separator, "Recent" {a 12, b 13}, Exit 14 (grayed)}, "Help" 15 (checked).
menubytes sample()
{
    menubytes m;
    // MF_END closes the innermost open level: item 13 ends Recent, 14 ends &File and 15 ends the
    // menu itself. &File carries no MF_END because Help follows it on the same level.
    m.popup(0, u"&File")
        .item(0, 11, u"&Open...")
        .item(MF_SEPARATOR, 0, u"")
        .popup(0, u"Recent")
        .item(0, 12, u"a.txt")
        .item(MF_END, 13, u"b \u0416.txt")
        .item(MF_END | MF_GRAYED, 14, u"E&xit");
    m.item(MF_END | MF_CHECKED, 15, u"Help");
    return m;
}

// Gives the empty string when the item or menu is refused, since the call then has to return 0 and
// empty the buffer.
std::string text(HMENU m, UINT item, UINT flags)
{
    char buf[64] = "untouched";
    int n = GetMenuStringA(m, item, buf, sizeof buf, flags);
    EXPECT_EQ(n, int(std::string(buf).size()));
    return buf;
}

TEST_F(Menus, LoadsTheTreeOfItems)
{
    add(300, sample());
    HMENU m = load(300);
    ASSERT_NE(m, nullptr);
    // The whole tree counts as one menu; its popups are not counted apart.
    EXPECT_EQ(winlivemenus(), 1);
    EXPECT_EQ(GetMenuItemCount(m), 2);
    HMENU file = GetSubMenu(m, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetSubMenu(m, 1), nullptr);
    EXPECT_EQ(GetSubMenu(m, 2), nullptr);
    EXPECT_EQ(GetSubMenu(m, -1), nullptr);
    EXPECT_EQ(GetMenuItemCount(file), 4);

    struct Case { HMENU menu; UINT item, flags; const char* text; UINT state; };
    // For a popup the state holds the number of its items in the second byte: &File has 4, so
    // MF_POPUP | 4 << 8 is 0x410. MF_END is not reported, as Help, the last item, shows just
    // MF_CHECKED.
    const Case cases[] = {
        {m, 0, MF_BYPOSITION, "&File", MF_POPUP | 4 << 8},
        {m, 1, MF_BYPOSITION, "Help", MF_CHECKED},
        {file, 0, MF_BYPOSITION, "&Open...", 0},
        {file, 1, MF_BYPOSITION, "", MF_SEPARATOR},
        {file, 2, MF_BYPOSITION, "Recent", MF_POPUP | 2 << 8},
        {file, 3, MF_BYPOSITION, "E&xit", MF_GRAYED},
        {m, 13, MF_BYCOMMAND, "b ?.txt", 0}, // found inside the popups; no Latin form: '?'
        {m, 15, MF_BYCOMMAND, "Help", MF_CHECKED},
        {file, 11, MF_BYCOMMAND, "&Open...", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.item));
        EXPECT_EQ(text(c.menu, c.item, c.flags), c.text);
        EXPECT_EQ(GetMenuState(c.menu, c.item, c.flags), c.state);
    }
    EXPECT_EQ(text(m, 2, MF_BYPOSITION), "");
    EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuState(m, 99, MF_BYCOMMAND), 0xFFFFFFFFu);
    EXPECT_TRUE(DestroyMenu(m));
}

TEST_F(Menus, TextIsCutToTheBuffer)
{
    add(300, sample());
    HMENU m = load(300);
    HMENU file = GetSubMenu(m, 0);
    char buf[8] = "xxxxxxx";
    // Size 4 holds 3 characters and the NUL. With no buffer or size 0 the answer is the full
    // length instead, 8 for "&Open...".
    EXPECT_EQ(GetMenuStringA(file, 0, buf, 4, MF_BYPOSITION), 3);
    EXPECT_STREQ(buf, "&Op");
    EXPECT_EQ(buf[4], 'x');
    EXPECT_EQ(GetMenuStringA(file, 0, nullptr, 0, MF_BYPOSITION), 8); // the length
    EXPECT_EQ(GetMenuStringA(file, 0, buf, 0, MF_BYPOSITION), 8);
    EXPECT_TRUE(DestroyMenu(m));
}

TEST_F(Menus, AnEmptyItemWithoutIdIsASeparator)
{
    menubytes m;
    // The first item has neither flags, id nor text and becomes a separator; the second also has
    // id 0, but its text keeps it an ordinary item. MF_END on the popup ends the top level, yet
    // its own items still follow.
    m.popup(MF_END, u"P").item(0, 0, u"").item(MF_END, 0, u"last");
    add(301, m);
    HMENU h = load(301);
    ASSERT_NE(h, nullptr);
    HMENU p = GetSubMenu(h, 0);
    EXPECT_EQ(GetMenuState(p, 0, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(p, 1, MF_BYPOSITION), 0u);
    EXPECT_TRUE(DestroyMenu(h));
}

TEST_F(Menus, MalformedResourcesAreRefused)
{
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    std::vector<uint8_t> whole = sample().b;
    cases.push_back({"empty", {}});
    cases.push_back({"header only", {0, 0, 0, 0}});
    // The header takes 4 bytes and the flags 2, so "&File" starts at byte 6 and a cut after 15
    // bytes splits its last letter.
    cases.push_back({"cut in a text", std::vector<uint8_t>(whole.begin(), whole.begin() + 15)});
    // The 2 bytes dropped are the NUL that ends "Help".
    cases.push_back({"cut before the last level ends", std::vector<uint8_t>(whole.begin(), whole.end() - 2)});
    menubytes noend;
    noend.item(0, 1, u"a").item(0, 2, u"b");
    cases.push_back({"no last item", noend.b});
    menubytes version;
    version.b[0] = 1;
    version.item(MF_END, 1, u"a");
    cases.push_back({"version 1", version.b});
    menubytes skip;
    // Asks to skip 64 bytes, while the resource has 12 in all.
    skip.b[2] = 0x40;
    skip.item(MF_END, 1, u"a");
    cases.push_back({"header size past the end", skip.b});
    menubytes deep;
    // Each popup is the last of its level and holds the next, so the nesting is well formed and
    // just its depth is at fault.
    for (int i = 0; i < 12; i++)
        deep.popup(MF_END, u"p");
    deep.item(MF_END, 1, u"a");
    cases.push_back({"nested too deep", deep.b});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registering under the same number again replaces the case before.
        winregistermenu(kmodule, 302, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(load(302), nullptr);
    }
}

TEST_F(Menus, OnlyRegisteredNumberedMenusLoad)
{
    add(300, sample());
    EXPECT_EQ(load(299), nullptr);
    EXPECT_EQ(LoadMenuA(reinterpret_cast<HINSTANCE>(uintptr_t(0x5B000)), MAKEINTRESOURCEA(300)),
              nullptr);
    // A pointer to text is a name, not a number, even when the text reads "300".
    EXPECT_EQ(LoadMenuA(kmodule, "300"), nullptr); // by name: there are none
    // Registering no bytes takes the place of the good menu, so the number stops loading.
    winregistermenu(kmodule, 300, nullptr, 0);
    EXPECT_EQ(load(300), nullptr);
    add(300, sample());
    winforgetmenus(kmodule);
    EXPECT_EQ(load(300), nullptr);
}

TEST_F(Menus, DestroyedMenusAndTheirPopupsAreRefused)
{
    add(300, sample());
    HMENU a = load(300);
    HMENU b = load(300);
    ASSERT_NE(a, b);
    EXPECT_EQ(winlivemenus(), 2);
    // Both popup handles are fetched while the menu lives, so that the checks after DestroyMenu
    // can show them dying with it, down to the second level.
    HMENU file = GetSubMenu(a, 0);
    HMENU recent = GetSubMenu(file, 2);
    ASSERT_NE(recent, nullptr);
    EXPECT_FALSE(DestroyMenu(file)); // a popup belongs to its menu
    EXPECT_TRUE(DestroyMenu(a));
    EXPECT_FALSE(DestroyMenu(a));
    EXPECT_EQ(GetMenuItemCount(a), -1);
    EXPECT_EQ(GetMenuItemCount(recent), -1);
    EXPECT_EQ(GetSubMenu(a, 0), nullptr);
    EXPECT_EQ(GetMenuState(file, 0, MF_BYPOSITION), 0xFFFFFFFFu);
    EXPECT_EQ(text(file, 0, MF_BYPOSITION), "");
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(b, 0)), 4); // the other copy is untouched
    EXPECT_TRUE(DestroyMenu(b));
    EXPECT_EQ(GetMenuItemCount(nullptr), -1);
    EXPECT_FALSE(DestroyMenu(nullptr));
}

} // namespace
