// Messages and alerts: items fetched from the string lists, the alert box's
// caption and text, "%" substitution and the run's counters.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/messages.h"
#include "support/fixture.h"
#include "win/windows.h"
#include "win/winstandin.h"

namespace {

class Messages : public PluginTest {};

std::string lastalert()
{
    return winalerts().empty() ? std::string("<none>") : winalerts().back().text;
}

TEST_F(Messages, FetchesItemsByListAndPosition)
{
    struct Case { int16 list, item; const char* text; };
    const Case cases[] = {
        {strq_tokenizer, 9, ""},
        {strq_tokenizer, 10, ""},
        {strq_endrecord, 1, "\x83"},
        {strq_endrecord, 2, "end"},
        {strq_endrecord, 6, ""},
        {strq_runtexts, 1, "true"},
        {strq_runtexts, 3, "\xAB"},
        {strq_general, 1, "[M1] Uh-oh, the self-consistency check named \x93"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + "/" + std::to_string(c.item));
        EXPECT_STREQ(getmsg(c.list, c.item), c.text);
    }
}

TEST_F(Messages, MissingItemLeavesBufferEmptyNotThePreviousMessage)
{
    // The buffer is filled with "true" first; otherwise the empty answers below could come from a
    // buffer that was empty anyway.
    getmsg(strq_runtexts, 1);
    EXPECT_STREQ(getmsg(strq_runtexts, 5), "");
    EXPECT_STREQ(getmsg(20999, 1), "");
    getmsgw(strq_runtexts, 2);
    EXPECT_EQ(getmsgw(strq_runtexts, 5)[0], 0);

    // The lower-level fetch leaves its buffer alone.
    char buf[msgbufsize] = "kept";
    loadstrqstring(buf, strq_runtexts, 99);
    EXPECT_STREQ(buf, "kept");
}

TEST_F(Messages, WideFetchConvertsAndLeavesMsgbufAlone)
{
    getmsg(strq_runtexts, 1);
    // Item 4 is a single character, so the wide text is one unit, 0xBB, followed by the
    // terminator.
    const tunit* w = getmsgw(strq_runtexts, 4);
    EXPECT_EQ(w[0], tunit(0xBB));
    EXPECT_EQ(w[1], 0);
    EXPECT_STREQ(msgbuf, "true");
}

TEST_F(Messages, AlertBoxCaptionStyleAndOwner)
{
    HWND w = winnewwindow();
    // The focused window is the one the alert must name as its owner.
    SetFocus(w);
    EXPECT_EQ(alerterror("boom"), -1);
    ASSERT_EQ(winalerts().size(), 1u);
    const winalert& a = winalerts()[0];
    EXPECT_EQ(a.caption, "Morvit Error Alert");
    EXPECT_EQ(a.text, "boom");
    EXPECT_EQ(a.style, UINT(MB_ICONERROR | MB_OK));
    EXPECT_EQ(a.owner, w);
    EXPECT_EQ(errorcount, 1);
}

TEST_F(Messages, CountersSeparateErrorsFromWarnings)
{
    alertwarning("w1");
    alertwarning("w2");
    EXPECT_EQ(warningcount, 2);
    EXPECT_EQ(errorcount, 0);
    alerterror("e");
    EXPECT_EQ(errorcount, 1);
}

TEST_F(Messages, SubstitutesCulprit)
{
    // [E6] holds one "%" between curly quotes.
    const std::string head = "[E6] You can't re-use the field name \x91";
    const std::string tail = "\x92, which is already in use (as a different field).";
    const char* forty = "0123456789012345678901234567890123456789";
    struct Case { int32 len; const char* culprit; const char* suffix; std::string shown; };
    // A culprit longer than 32 is cut to its first 32 characters plus "...", while exactly 32
    // stays whole. A length of 0 or -1 with a culprit replaces "%" with nothing, but a null
    // culprit leaves the "%" standing. The suffix follows the finished message.
    const Case cases[] = {
        {5, "alpha", nullptr, "alpha"},
        {3, "alpha", nullptr, "alp"},           // culprit given by length, not NUL
        {40, forty, nullptr, std::string(forty, 32) + "..."},
        {32, forty, nullptr, std::string(forty, 32)},
        {0, "x", nullptr, ""},
        {-1, "x", nullptr, ""},
        {0, nullptr, nullptr, "%"},
        {1, "q", " (record 3.)", "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        winclearalerts();
        EXPECT_EQ(alertsubst(c.len, c.culprit, strq_exec, 6, c.suffix), -1);
        std::string want = head + c.shown + tail + (c.suffix ? c.suffix : "");
        EXPECT_EQ(lastalert(), want);
    }
}

TEST_F(Messages, LongTextsAreCutNeverOverrun)
{
    // A suffix of 400 already exceeds the limit by itself, so the result is 255 characters
    // whatever the message and culprit add.
    std::string suffix(400, 's');
    alertsubst(40, "0123456789012345678901234567890123456789", strq_exec, 6, suffix.c_str());
    EXPECT_EQ(lastalert().size(), 255u);
    std::string name(300, 'n');
    checkfailed(name.c_str());
    EXPECT_EQ(lastalert().size(), 255u);
    alertbox(suffix.c_str(), suffix.c_str(), nullptr);
    EXPECT_EQ(lastalert().size(), 255u);
}

TEST_F(Messages, SelfCheckReportNamesTheRoutine)
{
    checkfailed("memalloc");
    // The name stands between the two halves of the message. The escape \x93 ends before
    // "memalloc" because m is not a hex digit.
    EXPECT_EQ(lastalert(), "[M1] Uh-oh, the self-consistency check named \x93memalloc\x94 has failed. "
                           "Please report the exact circumstances to Re Vudizuda.");
    EXPECT_EQ(errorcount, 1);
    EXPECT_EQ(winalerts().size(), 1u);
}

// Every coded message the plug-in issues sits at its item: [Mn] at item n + 1
// (item 1 and 2 are the self-check's halves), [En], [Pn] and [Tn] at item n.
TEST_F(Messages, EveryIssuedMessageExistsAtItsItem)
{
    // The offset turns a code into its item: [M3] is looked up at item 3 + 1 = 4, [E5] at item 5.
    struct List { int16 list; char letter; int16 offset; std::vector<int> codes; };
    const List lists[] = {
        {strq_general, 'M', 1, {3, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 32, 33, 34, 46, 47, 48, 49, 50}},
        {strq_exec, 'E', 0, {1, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53}},
        {strq_parse, 'P', 0, {1, 2, 3, 16, 17, 19, 21, 25, 34}},
        {strq_tokenizer, 'T', 0, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const List& l : lists)
        for (int n : l.codes) {
            std::string code = std::string("[") + l.letter;
            code += std::to_string(n);
            code += "]";
            SCOPED_TRACE(code);
            std::string text = getmsg(l.list, int16(n + l.offset));
            // Taking a prefix of an empty text gives an empty string, so a missing item fails the
            // comparison without throwing.
            EXPECT_EQ(text.substr(0, code.size() + 1), code + " ");
        }
}

TEST(MessagesText, AppendsAByte)
{
    // The initializer zeroes the rest of the array; "abc" and its terminator use four of the eight
    // bytes.
    char t[8] = "ab";
    cstrappendchar(t, 'c');
    EXPECT_STREQ(t, "abc");
}

} // namespace
