// Tests of the clipboard as a source and a sink of text: round trips in both
// formats, the block handed to the clipboard, reads that stay inside the
// clipboard's block, and the busy, refusing and failing clipboard answered
// with the right code and without a leaked block.

#include <string>
#include <vector>

#include "win/clipblock.h"
#include "wintest.h"

namespace {

class WinClipboard : public WinTest {
protected:
    // The clipboard's block of the format, as bytes; "<none>" for none.
    static std::string block(UINT format)
    {
        if (!OpenClipboard(nullptr))
            return "<busy>";
        std::string out = testclip::blockbytes(GetClipboardData(format));
        CloseClipboard();
        return out;
    }
    // Puts a block of exactly these bytes on the clipboard.
    static void putblock(UINT format, const std::string& bytes)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(format, testclip::newblock(bytes.data(), bytes.size()));
        CloseClipboard();
    }
    // The clipboard's text of the type read into a new handle; "<code>" on failure.
    static std::string get(uint32 type)
    {
        xthandle h = xt.mem.newhandle(3, 0);
        int32 n = wingetscrap(h, type, nullptr);
        std::string out;
        if (n < 0) {
            out = "<" + std::to_string(n) + ">";
        } else {
            std::vector<uint8_t> b = host::handlebytes(h);
            out.assign(b.begin(), b.end());
            EXPECT_EQ(size_t(n), b.size());
        }
        xt.mem.disposehandle(h);
        EXPECT_FALSE(winclipboardopen());
        return out;
    }
};

using testclip::utf16;

TEST_F(WinClipboard, UnicodeTextWrittenIsReadInBothFormats)
{
    std::string text = utf16(u"Hell\u00F6"); // 10 bytes of UTF-16
    winzeroscrap();
    ASSERT_EQ(winputscrap(int32(text.size()), scrap_utxt, text.data()), 0);
    // A 12-byte block ending in two NUL bytes.
    EXPECT_EQ(block(CF_UNICODETEXT), text + std::string(2, '\0'));
    EXPECT_EQ(get(scrap_utxt), text);
    EXPECT_EQ(get(scrap_text), "Hell\xF6");
    EXPECT_EQ(wingetscrap(0, scrap_utxt, nullptr), 10); // counting only
    EXPECT_EQ(winclipboardowner(), mainwindow);
}

TEST_F(WinClipboard, EightBitTextWrittenIsReadInBothFormats)
{
    winzeroscrap();
    ASSERT_EQ(winputscrap(4, scrap_text, "caf\xE9"), 0);
    EXPECT_EQ(block(CF_TEXT), std::string("caf\xE9\0", 5));
    EXPECT_EQ(get(scrap_text), "caf\xE9");
    EXPECT_EQ(get(scrap_utxt), utf16(u"caf\u00E9"));
    // Putting does not empty: a second format joins the first.
    std::string u = utf16(u"x");
    ASSERT_EQ(winputscrap(2, scrap_utxt, u.data()), 0);
    EXPECT_EQ(get(scrap_text), "caf\xE9");
    EXPECT_EQ(get(scrap_utxt), u);
    // Empty text.
    winzeroscrap();
    ASSERT_EQ(winputscrap(0, scrap_text, nullptr), 0);
    EXPECT_EQ(get(scrap_text), "");
}

TEST_F(WinClipboard, ReadsStayInsideTheClipboardsBlock)
{
    struct Case { const char* name; UINT format; std::string bytes; uint32 type; std::string text; };
    const Case cases[] = {
        {"no NUL", CF_TEXT, "abcd", scrap_text, "abcd"},
        {"NUL inside", CF_TEXT, std::string("ab\0cd", 5), scrap_text, "ab"},
        {"UTF-16 without NUL", CF_UNICODETEXT, utf16(u"ab"), scrap_utxt, utf16(u"ab")},
        {"UTF-16, odd size", CF_UNICODETEXT, utf16(u"ab") + "c", scrap_utxt, utf16(u"ab")},
        {"UTF-16 NUL unit", CF_UNICODETEXT, utf16(u"a") + std::string(2, '\0') + utf16(u"b"),
         scrap_utxt, utf16(u"a")},
        {"UTF-16, a zero byte in a unit", CF_UNICODETEXT, utf16(u"\u0100a"), scrap_utxt,
         utf16(u"\u0100a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putblock(c.format, c.bytes);
        EXPECT_EQ(get(c.type), c.text);
    }
}

TEST_F(WinClipboard, OtherTypesAndMissingTextAnswerNoScrap)
{
    int32 offset = 99;
    EXPECT_EQ(wingetscrap(0, scrap_text, &offset), xtnoscrap); // empty clipboard
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(winputscrap(1, xtfourcc("PICT"), "x"), xtnoscrap);
    ASSERT_EQ(winputscrap(1, scrap_text, "x"), 0);
    EXPECT_EQ(wingetscrap(0, xtfourcc("PICT"), nullptr), xtnoscrap);
    EXPECT_EQ(winputscrap(-1, scrap_text, "x"), xtnoscrap);
    EXPECT_EQ(winputscrap(3, scrap_text, nullptr), xtnoscrap);
    EXPECT_EQ(winliveglobals(), 1);
}

TEST_F(WinClipboard, BusyRefusingAndFailingClipboard)
{
    ASSERT_EQ(winputscrap(3, scrap_text, "old"), 0);
    int before = winliveglobals();
    struct Case { const char* name; void (*fault)(); int16 put; std::string get; };
    const Case cases[] = {
        {"busy", [] { winsetclipboardbusy(true); }, xtnoscrap, "<-102>"},
        {"refusing", [] { winsetclipboardrefuse(true); }, xtnomem, "old"},
        {"no data given", [] { winsetclipboardnodata(true); }, 0, "<-102>"},
        {"no memory", [] { winfailglobalalloc(0); }, xtnomem, "old"},
        {"cannot lock", [] { winfailgloballock(0); }, xtnomem, "<-108>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fault();
        EXPECT_EQ(winputscrap(3, scrap_text, "new"), c.put);
        EXPECT_FALSE(winclipboardopen());
        EXPECT_EQ(winliveglobals(), before); // no block is left behind
        if (c.put != 0)
            c.fault(); // a one-time fault was used up by the put: set it again for the get
        EXPECT_EQ(get(scrap_text), c.get);
        winsetclipboardbusy(false);
        winsetclipboardrefuse(false);
        winsetclipboardnodata(false);
        winfailglobalalloc(-1);
        winfailgloballock(-1);
        winzeroscrap();
        ASSERT_EQ(winputscrap(3, scrap_text, "old"), 0);
    }
}

TEST_F(WinClipboard, HandleThatCannotGrowAnswersNoMemory)
{
    ASSERT_EQ(winputscrap(5, scrap_text, "hello"), 0);
    xthandle h = xt.mem.newhandle(1, 0);
    host::failafter(host::group::memory, 0);
    EXPECT_EQ(wingetscrap(h, scrap_text, nullptr), xtnomem);
    EXPECT_FALSE(winclipboardopen());
    host::failafter(host::group::memory, -1);
    xt.mem.disposehandle(h);
}

TEST_F(WinClipboard, ZeroingEmptiesUnlessBusy)
{
    ASSERT_EQ(winputscrap(1, scrap_text, "x"), 0);
    winsetclipboardbusy(true);
    winzeroscrap();
    winsetclipboardbusy(false);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    winzeroscrap();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(winliveglobals(), 0);
    EXPECT_FALSE(winclipboardopen());
}

} // namespace
