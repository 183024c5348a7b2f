// Tests of the hidden-item service: the positions items take, finding
// them forward and backward with limits and codes (anchored items as code
// 1), the end of an item's data, reading the data and removing pairs.

#include <climits>
#include <cstring>
#include <vector>

#include "host/model/document.h"
#include "hosttest.h"
#include "xtapi/xthidden.h"
#include "xtapi/xttext.h"

namespace {

constexpr uint32 kbegin = 0x41495042, kend = 0x41495022, kother = 0x41495043;

// "ab" BEGIN "cd" END+3 bytes "e" ANCHORED "f": positions
//  0 1   2    3 4   5 6..8      9   10..12   13
class HostHidden : public HostFixture {
protected:
    host::story* st = nullptr;
    xtstoryref s = 0;
    xthiddensvc h{};

    void SetUp() override
    {
        HostFixture::SetUp();
        host::document& d = host::newdocument();
        host::box& b = host::addtextbox(d, u"abcdef");
        s = b.story;
        st = host::findstory(s);
        h = hosttable<xthiddensvc>(8, xtif_hidden);
        const uint8_t data[] = {'2', 'x', 'y'};
        ASSERT_EQ(h.insertitem(s, 2, kbegin, nullptr, 0), 0);
        ASSERT_EQ(h.insertitem(s, 5, kend, data, 3), 0);
        ASSERT_EQ(st->insertanchored(10, b.ref), 0);
        ASSERT_EQ(st->text(), u"ab\uFFFCcd\uFFFC\uF732\uF778\uF779e\uFFFC\uFFFC\uFFFCf");
    }
};

}  // namespace

TEST_F(HostHidden, ItemsTakeOnePositionAndOnePerByte)
{
    EXPECT_EQ(st->length(), 14);
    // refusals: no story, inside an item, outside the story, data missing
    const uint8_t one = 1;
    EXPECT_EQ(h.insertitem(s + 50, 0, kbegin, nullptr, 0), -43);
    EXPECT_EQ(h.insertitem(s, 7, kbegin, nullptr, 0), -43);
    EXPECT_EQ(h.insertitem(s, 15, kbegin, nullptr, 0), -43);
    EXPECT_EQ(h.insertitem(s, 0, kbegin, nullptr, 4), -43);
    EXPECT_EQ(h.insertitem(s, 0, kbegin, &one, -1), -43);
    EXPECT_EQ(st->length(), 14);
    // the text service still reads the units of both
    xttextsvc<8> t = hosttable<xttextsvc<8>>(8, xtif_text);
    EXPECT_EQ(t.runkind(s, 5), runkind_hidden);
    EXPECT_EQ(t.runkind(s, 8), runkind_hiddendata);
    EXPECT_EQ(t.runkind(s, 9), runkind_text);
}

TEST_F(HostHidden, FindForwardAndBackwardWithLimitsAndCodes)
{
    struct findcase {
        const char* name;
        int32 pos, direction;
        uint32 code;
        int32 limit;
        int32 result, found;
        uint32 foundcode;
    };
    static const findcase cases[] = {
        {"any from 0", 0, hidden_forward, 0, 14, 1, 2, kbegin},
        {"at pos itself", 2, hidden_forward, 0, 14, 1, 2, kbegin},
        {"past the begin", 3, hidden_forward, 0, 14, 1, 5, kend},
        {"end code", 0, hidden_forward, kend, 14, 1, 5, kend},
        {"limit before it", 0, hidden_forward, kend, 5, 0, -1, 0},
        {"limit just after", 0, hidden_forward, kend, 6, 1, 5, kend},
        {"anchored as 1", 6, hidden_forward, 0, 14, 1, 10, hiddencode_anchored},
        {"anchored by code", 0, hidden_forward, 1, 14, 1, 10, hiddencode_anchored},
        {"unknown code", 0, hidden_forward, kother, 14, 0, -1, 0},
        {"back: before pos", 5, hidden_backward, 0, 0, 1, 2, kbegin},
        {"back: not at pos", 2, hidden_backward, 0, 0, 0, -1, 0},
        {"back: from the end", 14, hidden_backward, 0, 0, 1, 10, hiddencode_anchored},
        {"back: by code", 14, hidden_backward, kbegin, 0, 1, 2, kbegin},
        {"back: limit at it", 14, hidden_backward, kbegin, 2, 1, 2, kbegin},
        {"back: limit past it", 14, hidden_backward, kbegin, 3, 0, -1, 0},
        {"from the lowest position", INT32_MIN, hidden_forward, 0, INT32_MAX, 1, 2, kbegin},
        {"back from the highest", INT32_MAX, hidden_backward, kend, INT32_MIN, 1, 5, kend},
    };
    for (const findcase& c : cases) {
        SCOPED_TRACE(c.name);
        int32 pos = c.pos;
        uint32 found = 99;
        EXPECT_EQ(h.finditem(s, &pos, c.direction, c.code, &found, c.limit), c.result);
        EXPECT_EQ(pos, c.found);
        EXPECT_EQ(found, c.foundcode);
    }
    int32 pos = 0;
    EXPECT_LT(h.finditem(s + 50, &pos, hidden_forward, 0, nullptr, 14), 0);
    // named anchors are no hidden items
    st->insertanchor(0, u"#a");
    pos = 0;
    EXPECT_EQ(h.finditem(s, &pos, hidden_forward, 0, nullptr, 4), 1);
    EXPECT_EQ(pos, 3);
}

TEST_F(HostHidden, ExtentAndData)
{
    // called just after an end item: just after its data
    EXPECT_EQ(h.extent(s, 6, hidden_forward, extent_data), 9);
    EXPECT_EQ(h.extent(s, 3, hidden_forward, extent_data), 3); // no data
    EXPECT_EQ(h.extent(s, 5, hidden_forward, extent_data), -1);
    EXPECT_EQ(h.extent(s, 7, hidden_forward, extent_data), -1);
    EXPECT_EQ(h.extent(s, 11, hidden_forward, extent_data), -1); // anchored: no hidden item
    EXPECT_EQ(h.extent(s, 6, hidden_backward, extent_data), -1);
    EXPECT_EQ(h.extent(s + 50, 6, hidden_forward, extent_data), -1);
    EXPECT_EQ(h.extent(s, INT32_MIN, hidden_forward, extent_data), -1);

    uint8_t buf[8];
    std::memset(buf, 0xEE, sizeof buf);
    int32 len = 8;
    EXPECT_EQ(h.itemdata(s, 5, buf, &len), 0);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(std::memcmp(buf, "2xy", 3), 0);
    EXPECT_EQ(buf[3], 0xEE);
    len = 2; // too small: what fits, and the whole length
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(h.itemdata(s, 5, buf, &len), 0);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(buf[2], 0xEE);
    len = 0;
    EXPECT_EQ(h.itemdata(s, 5, nullptr, &len), 0);
    EXPECT_EQ(len, 3);
    len = 8;
    EXPECT_EQ(h.itemdata(s, 2, buf, &len), 0);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(h.itemdata(s, 6, buf, &len), -43);  // data, not an item
    EXPECT_EQ(h.itemdata(s, 10, buf, &len), -43); // anchored
    EXPECT_EQ(h.itemdata(s, 5, buf, nullptr), -43);
}

TEST_F(HostHidden, RemovesPairsInARange)
{
    // a second pair inside the first, and a begin item without its end
    const uint8_t d = 'z';
    ASSERT_EQ(h.insertitem(s, 4, kend, &d, 1), 0);    // 4, 5
    ASSERT_EQ(h.insertitem(s, 3, kbegin, nullptr, 0), 0); // 3
    ASSERT_EQ(h.insertitem(s, 16, kbegin, nullptr, 0), 0); // after the anchored item
    // positions: a b B B c E z d E 2 x y e A A A B f
    ASSERT_EQ(st->length(), 18);
    // a range that holds only the inner pair
    EXPECT_EQ(h.removepairs(s, 3, 6, kbegin, kend), 3);
    EXPECT_EQ(st->length(), 15);
    // the whole story: the outer pair goes; the lone begin and the anchored item stay
    EXPECT_EQ(h.removepairs(s, INT32_MIN, INT32_MAX, kbegin, kend), 5);
    EXPECT_EQ(st->text(), u"abcde\uFFFC\uFFFC\uFFFC\uFFFCf");
    EXPECT_EQ(st->kindat(8), host::posk_hidden);
    EXPECT_EQ(h.removepairs(s, 0, 15, kbegin, kend), 0);
    EXPECT_EQ(h.removepairs(s + 50, 0, 15, kbegin, kend), 0);
}

TEST_F(HostHidden, EveryFaceAndTheLog)
{
    for (int face : {8, 7, 6}) {
        SCOPED_TRACE(face);
        xthiddensvc f = hosttable<xthiddensvc>(face, xtif_hidden);
        host::clearcalllog();
        int32 pos = 0;
        EXPECT_EQ(f.finditem(s, &pos, hidden_forward, kend, nullptr, 14), 1);
        EXPECT_EQ(f.extent(s, 6, hidden_forward, extent_data), 9);
        ASSERT_EQ(host::calllog().size(), 2u);
        EXPECT_EQ(host::calllog()[0].g, host::group::hidden);
        EXPECT_STREQ(host::calllog()[0].name, "finditem");
        EXPECT_STREQ(host::calllog()[1].name, "extent");
        EXPECT_EQ(host::calllog()[1].face, face);
    }
    host::failafter(host::group::hidden, 0);
    EXPECT_EQ(h.insertitem(s, 0, kbegin, nullptr, 0), -108);
    EXPECT_EQ(st->length(), 14);
}
