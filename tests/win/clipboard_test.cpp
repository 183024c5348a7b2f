// Tests of global memory and the clipboard: text of either format read in
// the other, the open state and its owner, who owns a block once it is on
// the clipboard, and the busy, refusing and failing clipboard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/clipblock.h"
#include "win/winstandin.h"

namespace {

class Clipboard : public ::testing::Test {
protected:
    HWND window = winnewwindow();

    void SetUp() override { winclipboardreset(); }
    void TearDown() override { winclipboardreset(); }

    static HGLOBAL block(const void* bytes, size_t size)
    {
        HGLOBAL h = testclip::newblock(bytes, size);
        EXPECT_NE(h, nullptr);
        return h;
    }
    // Puts the bytes on the clipboard under the format, emptying it first.
    void put(UINT format, const void* bytes, size_t size)
    {
        ASSERT_TRUE(OpenClipboard(window));
        EXPECT_TRUE(EmptyClipboard());
        EXPECT_NE(SetClipboardData(format, block(bytes, size)), nullptr);
        EXPECT_TRUE(CloseClipboard());
    }
    // The format's bytes as the clipboard gives them; "<none>" for no data.
    std::string get(UINT format)
    {
        EXPECT_TRUE(OpenClipboard(window));
        std::string out = testclip::blockbytes(GetClipboardData(format));
        EXPECT_TRUE(CloseClipboard());
        return out;
    }
};

// The units as a block holds them: little-endian and NUL-terminated.
std::string units(std::u16string_view s)
{
    return testclip::utf16(s) + std::string(2, '\0');
}

TEST_F(Clipboard, TextOfOneFormatIsOfferedInTheOther)
{
    struct Case { const char* name; std::u16string unicode; std::string latin; };
    const Case cases[] = {
        {"ascii", u"Hello", "Hello"},
        {"latin", u"caf\u00E9 \u20AC\u201C", "caf\xE9 \x80\x93"},
        {"no latin form", u"\u0416\U0001F600!", "?" "?!"},
        {"empty", u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string u = units(c.unicode);
        put(CF_UNICODETEXT, u.data(), u.size());
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
        EXPECT_EQ(get(CF_TEXT), c.latin + '\0');
        EXPECT_EQ(get(CF_UNICODETEXT), u);
    }
    // And back: Windows Latin bytes read as UTF-16.
    const char latin[] = "\x93quoted\x94 \xE9";
    put(CF_TEXT, latin, sizeof latin);
    EXPECT_EQ(get(CF_UNICODETEXT), units(u"\u201Cquoted\u201D \u00E9"));
    EXPECT_FALSE(IsClipboardFormatAvailable(2));
}

TEST_F(Clipboard, ConversionStopsAtTheNulOrTheBlockEnd)
{
    put(CF_TEXT, "ab\0cd", 5);
    EXPECT_EQ(get(CF_UNICODETEXT), units(u"ab"));
    put(CF_TEXT, "abc", 3); // no NUL at all
    EXPECT_EQ(get(CF_UNICODETEXT), units(u"abc"));
    put(CF_UNICODETEXT, "a\0b\0c", 5); // odd size: the half unit is left out
    EXPECT_EQ(get(CF_TEXT), std::string("ab\0", 3));
}

TEST_F(Clipboard, OpenStateAndOwner)
{
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    HWND other = winnewwindow();
    ASSERT_TRUE(OpenClipboard(other));
    EXPECT_TRUE(winclipboardopen());
    EXPECT_FALSE(OpenClipboard(window)); // open already
    EXPECT_EQ(winclipboardowner(), nullptr); // not emptied yet
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(winclipboardowner(), other);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(winclipboardopen());

    winsetclipboardbusy(true);
    EXPECT_FALSE(OpenClipboard(window));
    winsetclipboardbusy(false);
    EXPECT_TRUE(OpenClipboard(window));
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(Clipboard, TheClipboardOwnsWhatItHolds)
{
    ASSERT_TRUE(OpenClipboard(window));
    HGLOBAL first = block("one", 4);
    HGLOBAL locked = block("two", 4);
    GlobalLock(locked);
    EXPECT_EQ(SetClipboardData(CF_TEXT, locked), nullptr); // a locked block is refused
    GlobalUnlock(locked);
    EXPECT_EQ(SetClipboardData(7, first), nullptr);        // not a text format
    EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
    EXPECT_EQ(GlobalFree(first), first);                   // the clipboard's now
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, first), nullptr);
    EXPECT_EQ(GetClipboardData(CF_TEXT), first);
    EXPECT_EQ(winliveglobals(), 2);
    // Replacing a format frees its old block and what was made from it.
    ASSERT_NE(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_EQ(winliveglobals(), 3);
    EXPECT_EQ(SetClipboardData(CF_TEXT, locked), locked);
    EXPECT_EQ(winliveglobals(), 1);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(winliveglobals(), 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(Clipboard, RefusedDataStaysTheCallers)
{
    ASSERT_TRUE(OpenClipboard(window));
    winsetclipboardrefuse(true);
    HGLOBAL h = block("x", 2);
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(winliveglobals(), 0);
    winsetclipboardrefuse(false);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, block("y", 2)), nullptr); // closed
}

TEST_F(Clipboard, NoDataWhileTheFormatIsOffered)
{
    put(CF_TEXT, "x", 2);
    winsetclipboardnodata(true);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(get(CF_TEXT), "<none>");
}

TEST_F(Clipboard, GlobalBlocks)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 5);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 5u);
    unsigned char* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(p, p + 5), std::vector<unsigned char>(5, 0));
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_TRUE(GlobalUnlock(h));  // one lock left
    EXPECT_FALSE(GlobalUnlock(h)); // none left
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), nullptr);
    // A freed or made-up handle is refused, never followed.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h);
    HGLOBAL none = GlobalAlloc(GMEM_FIXED, 0);
    EXPECT_EQ(GlobalSize(none), 0u);
    EXPECT_NE(GlobalLock(none), nullptr);
    EXPECT_EQ(GlobalFree(none), nullptr);

    winfailglobalalloc(1);
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 1);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 1), nullptr);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 1); // once only
    EXPECT_NE(b, nullptr);
    winfailgloballock(0);
    EXPECT_EQ(GlobalLock(a), nullptr);
    EXPECT_NE(GlobalLock(a), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_T(-1)), nullptr);

    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrlenA("abc"), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenW(u"ab\u00E9"), 3);
}

} // namespace
