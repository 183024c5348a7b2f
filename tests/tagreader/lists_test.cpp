// Tests of the list parser: which item indexes reach the handler for bare
// values, lists, quoted strings, sub-lists and raw items, what ends a list
// early, and items too long to pass.
#include <string>
#include <vector>

#include "tagreader/tagtest.h"

namespace {

// One call of the item handler as the handler saw it.
struct itemcall {
    int16 item;
    int16 sub;
    std::u16string text;  // the token, or the raw data bytes in raw mode
    uint16 quoted;
    bool operator==(const itemcall&) const = default;
};

std::ostream& operator<<(std::ostream& o, const itemcall& k)
{
    o << "(" << k.item << "," << k.sub << ",\"";
    for (char16_t u : k.text)
        o << (u < 128 ? char(u) : '?');
    return o << "\"," << k.quoted << ")";
}

struct recorder {
    std::vector<itemcall> calls;
    bool raw = false;
};

void record(tagctx* c, int16 item, int16 sub, void* a, int32 b)
{
    (void)b;
    auto* r = static_cast<recorder*>(a);
    itemcall k{item, sub, {}, c->quoted};
    if (item == -4 || item == -3) {
        // the token means nothing at the start and the end
    } else if (r->raw && item >= 0) {
        for (int32 i = 0; i < c->marker.length; ++i)
            k.text.push_back(char16_t(c->marker.data[i]));
    } else {
        for (int32 i = 0; c->token[i] != 0; ++i)
            k.text.push_back(char16_t(c->token[i]));
    }
    r->calls.push_back(k);
}

class Lists : public TagTest {
protected:
    recorder rec;

    // Starts over the text as the arguments of a tag code.
    void over(std::u16string_view text)
    {
        start(text, tagopt_tags);
        c->scanstate = tagscan_tag;
        rec = recorder{};
    }
};

const itemcall first{-4, -1, u"", 0};
const itemcall last{-3, -1, u"", 0};

struct listcase {
    const char* name;
    std::u16string text;
    std::vector<itemcall> calls;  // between the start (-4) and the end (-3)
    int32 error;
    int32 next;                   // the next unit left to read
    int32 scanstate;
};

TEST_F(Lists, ItemIndexesReachTheHandler)
{
    const listcase cases[] = {
        {"empty item skipped", u"(a,,b)>", {{0, -1, u"a", 0}, {2, -1, u"b", 0}}, 0, '>', tagscan_tag},
        {"quoted then a blank", u"(\"x\" ,b)>", {{0, -1, u"x", 1}, {2, -1, u"b", 0}}, 0, '>',
         tagscan_tag},
        {"quoted then the separator", u"(\"x\",b)", {{0, -1, u"x", 1}, {1, -1, u"b", 0}}, 0, -1,
         tagscan_tag},
        {"quoted keeps blanks and commas", u"(\" a, b \")", {{0, -1, u" a, b ", 1}}, 0, -1,
         tagscan_tag},
        {"sub-list", u"(a,(b,e)d)>",
         {{0, -1, u"a", 0}, {1, 0, u"b", 0}, {1, 1, u"e", 0}, {1, -1, u"d", 0}}, 0, '>',
         tagscan_tag},
        {"sub-list drops what came before it", u"(x(b)d)", {{0, 0, u"b", 0}, {0, -1, u"d", 0}}, 0,
         -1, tagscan_tag},
        {"bare number", u"  -12.5>", {{-1, -1, u"-12.5", 0}}, 0, '>', tagscan_tag},
        {"bare character", u"x)", {{-1, -1, u"x", 0}}, 0, ')', tagscan_tag},
        {"bare escaped character", u"\\(", {{-1, -1, u"(", 0}}, 0, -1, tagscan_tag},
        {"no arguments", u">x", {{-2, -1, u"", 0}}, 0, '>', tagscan_tag},
        {"blanks folded", u"(  a \t b  ,\tc )", {{0, -1, u"a b", 0}, {1, -1, u"c", 0}}, 0, -1,
         tagscan_tag},
        {"escapes", u"(a\\,b,\\#65)", {{0, -1, u"a,b", 0}, {1, -1, u"A", 0}}, 0, -1, tagscan_tag},
        {"control characters dropped", u"(a\x01" u"b)", {{0, -1, u"ab", 0}}, 0, -1, tagscan_tag},
        {"empty list", u"()", {}, 0, -1, tagscan_tag},
        {"line end", u"(a\rb)", {}, tagerr_lineend, 13, tagscan_text},
        {"line end before the list", u"\r(a)", {}, tagerr_lineend, 13, tagscan_text},
        {"end of input", u"(a,b", {{0, -1, u"a", 0}}, tagerr_eoi, -1, tagscan_tag},
        {"end of input in quotes", u"(\"ab", {}, tagerr_eoi, -1, tagscan_tag},
        {"end of input at once", u"", {}, tagerr_eoi, -1, tagscan_tag},
        {"tag end inside", u"(a>b)", {}, tagerr_badarg, 'b', tagscan_text},
        {"tag end in a sub-list", u"(a,(b>c", {{0, -1, u"a", 0}}, tagerr_badarg, 'c', tagscan_text},
        {"item too long", u"(" + std::u16string(256, u'a') + u",b)>", {}, tagerr_itemlong, '>',
         tagscan_tag},
        {"item of 255 units", u"(" + std::u16string(255, u'a') + u")",
         {{0, -1, std::u16string(255, u'a'), 0}}, 0, -1, tagscan_tag},
        {"sub-item too long", u"(a,(" + std::u16string(256, u's') + u"),c)", {{0, -1, u"a", 0}},
         tagerr_subitemlong, -1, tagscan_tag},
        {"quoted item too long", u"(\"" + std::u16string(256, u'q') + u"\")>", {},
         tagerr_itemlong, '>', tagscan_tag},
    };
    for (const listcase& k : cases) {
        SCOPED_TRACE(k.name);
        over(k.text);
        std::vector<itemcall> want{first};
        want.insert(want.end(), k.calls.begin(), k.calls.end());
        want.push_back(last);
        EXPECT_EQ(tagparselist(c, record, &rec, 0), k.error == 0);
        EXPECT_EQ(rec.calls, want);
        EXPECT_EQ(c->error, k.error);
        EXPECT_EQ(taggetc(c), k.next);
        EXPECT_EQ(c->scanstate, k.scanstate);
    }
}

// A list closed by ">" passes empty items and leaves the ">" for the tag.
TEST_F(Lists, AListClosedByTheTagEndPassesEmptyItems)
{
    over(u"C a,,b>x");
    EXPECT_TRUE(tagparselistx(c, record, &rec, 0, 'C', '>', ',', false));
    const std::vector<itemcall> want{
        first, {0, -1, u"a", 0}, {1, -1, u"", 0}, {2, -1, u"b", 0}, last};
    EXPECT_EQ(rec.calls, want);
    EXPECT_EQ(taggetc(c), '>');
}

TEST_F(Lists, AnotherSeparatorMakesCommasText)
{
    over(u"(a,b;c)");
    EXPECT_TRUE(tagparselistx(c, record, &rec, 0, '(', ')', ';', false));
    const std::vector<itemcall> want{first, {0, -1, u"a,b", 0}, {1, -1, u"c", 0}, last};
    EXPECT_EQ(rec.calls, want);
}

// Raw items are bytes in the pending marker's data; quotes open data
// sections except in item B, where they are data themselves.
TEST_F(Lists, RawItemsAreDataBytes)
{
    struct rawcase {
        const char* name;
        std::u16string text;
        int32 b;
        std::vector<itemcall> calls;
        int32 error;
    };
    const rawcase cases[] = {
        {"quotes and blanks", u"(x y,\"a,b\"c,\"q\")", 2,
         {{0, -1, u"x y", 0}, {1, -1, u"a,bc", 1}, {2, -1, u"\"q\"", 0}}, 0},
        {"empty items passed", u"(,z)", 2, {{0, -1, u"", 0}, {1, -1, u"z", 0}}, 0},
        {"tag end is data", u"(a>b)", 2, {{0, -1, u"a>b", 0}}, 0},
        {"escapes in raw form", u"(\\#200\\))", 2, {{0, -1, u"\u00C8)", 0}}, 0},
        {"2047 bytes", u"(" + std::u16string(2047, u'd') + u")", 2,
         {{0, -1, std::u16string(2047, u'd'), 0}}, 0},
        {"2048 bytes", u"(" + std::u16string(2048, u'd') + u",e)", 2, {}, tagerr_itemlong},
    };
    for (const rawcase& k : cases) {
        SCOPED_TRACE(k.name);
        over(k.text);
        rec.raw = true;
        std::vector<itemcall> want{first};
        want.insert(want.end(), k.calls.begin(), k.calls.end());
        want.push_back(last);
        EXPECT_EQ(tagparselistx(c, record, &rec, k.b, '(', ')', ',', true), k.error == 0);
        EXPECT_EQ(rec.calls, want);
        EXPECT_EQ(c->error, k.error);
        EXPECT_EQ(taggetc(c), -1) << "the list is read to its end";
    }
}

#if MORVIT_HOST != 6
TEST_F(Lists, ACharacterAboveFFFFIsOneRawByteAndTwoTokenUnits)
{
    over(u"(\U0001F600)");
    rec.raw = true;
    EXPECT_TRUE(tagparselistx(c, record, &rec, 0, '(', ')', ',', true));
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[1].text, std::u16string(1, char16_t(0x1F600 & 0xFF)));

    over(u"(\U0001F600)");
    EXPECT_TRUE(tagparselist(c, record, &rec, 0));
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[1].text, u"\U0001F600");
}
#endif

// Once an error stands no further item reaches the handler, but the list
// is still read to its end, so nothing of it is read as tag codes.
TEST_F(Lists, AnErrorFromTheHandlerStopsThePassingButNotTheReading)
{
    over(u"(a,b,c)B");
    auto failing = [](tagctx* ctx, int16 item, int16 sub, void* a, int32 b) {
        record(ctx, item, sub, a, b);
        if (item == 0)
            ctx->error = tagerr_color;
    };
    EXPECT_FALSE(tagparselist(c, failing, &rec, 0));
    const std::vector<itemcall> want{first, {0, -1, u"a", 0}, last};
    EXPECT_EQ(rec.calls, want);
    EXPECT_EQ(taggetc(c), 'B');
}

}  // namespace
