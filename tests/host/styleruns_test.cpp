// Reading a story run by run through the text service in each face: the
// style runs (text split where its character attributes change, every item
// a run of its own) and what stands at the selection's first position.

#include <cstring>
#include <vector>

#include "host/model/document.h"
#include "hosttest.h"
#include "xtapi/xtmemory.h"
#include "xtapi/xttext.h"

namespace {

constexpr uint32 kbegin = 0x41495041; // a begin item: (code & 0x60) = 0x40
constexpr uint32 kend = 0x41495024;   // an end item: (code & 0x60) = 0x20

class HostStyleRuns : public StoryFixture {
protected:
    // "ab" "cd" bold "ef": then a begin item at 2, an end item with three
    // data bytes at 5, an anchored box at 10 and a named anchor at 14.
    //   0 a  1 b  2 begin  3 c  4 d  5 end  6-8 data  9 e  10-12 anchored
    //   13 f  14 anchor  15 g
    void SetUp() override
    {
        StoryFixture::SetUp();
        maketextbox(u"abcdefg");
        host::charformat bold;
        bold.face = 1;
        st->setchar(2, 4, bold);
        const uint8_t data[] = {1, 2, 3};
        ASSERT_EQ(st->insertitem(2, kbegin, nullptr, 0), 0);
        ASSERT_EQ(st->insertitem(5, kend, data, 3), 0);
        host::box& other = host::addtextbox(*doc, u"x");
        ASSERT_EQ(st->insertanchored(10, other.ref), 0);
        ASSERT_EQ(st->insertanchor(14, u"here"), 0);
        ASSERT_EQ(st->length(), 16);
    }

    template <int H>
    std::vector<int32> runs(xtstoryref s)
    {
        xttextsvc<H> t = hosttable<xttextsvc<H>>(H, xtif_text);
        xtmemsvc m = hosttable<xtmemsvc>(H, xtif_memory);
        xthandle h = 0;
        EXPECT_EQ(t.getstyleruns(s, &h), 0);
        std::vector<int32> v(size_t(m.gethandlesize(h)) / sizeof(int32));
        if (!v.empty())
            std::memcpy(v.data(), m.handleaddr(h), v.size() * sizeof(int32));
        m.disposehandle(h);
        return v;
    }

    template <int H>
    void checkface()
    {
        SCOPED_TRACE(testing::Message() << "face " << H);
        // "ab", the begin item, "cd" (bold), the end item, its data, "e",
        // the anchored item, "f", the anchor, "g"
        EXPECT_EQ(runs<H>(box->story), (std::vector<int32>{2, 1, 2, 1, 3, 1, 3, 1, 1, 1}));

        xttextsvc<H> t = hosttable<xttextsvc<H>>(H, xtif_text);
        struct kindcase { int32 pos, kind; };
        const kindcase kinds[] = {
            {0, selkind_text}, {2, int32(kbegin)},   {3, selkind_text},  {5, int32(kend)},
            {6, selkind_data}, {8, selkind_data},    {10, selkind_anchored}, {12, selkind_anchored},
            {14, selkind_anchor}, {15, selkind_text}, {16, selkind_text},
        };
        for (const kindcase& c : kinds) {
            SCOPED_TRACE(testing::Message() << "at " << c.pos);
            ASSERT_EQ(t.setselection(box->story, c.pos, c.pos + 1), 0);
            int32 kind = -1;
            EXPECT_EQ(t.selattr(box->story, selattr_kind, &kind), 0);
            EXPECT_EQ(kind, c.kind);
        }
        int32 kind = -1;
        EXPECT_EQ(t.selattr(box->story, 99, &kind), -43);
        EXPECT_EQ(t.selattr(box->story + 99, selattr_kind, &kind), -43);
        xthandle h = 1;
        EXPECT_EQ(t.getstyleruns(box->story + 99, &h), -43);
        EXPECT_EQ(h, 0u);
    }
};

}  // namespace

TEST_F(HostStyleRuns, ItemsAreRunsOfTheirOwnInEveryFace)
{
    checkface<8>();
    checkface<7>();
    checkface<6>();
}

// Attribute changes inside an item do not split it; a story without items
// is one run per attribute run; an empty story has no runs.
TEST_F(HostStyleRuns, RunsFollowAttributesOutsideItems)
{
    host::charformat big;
    big.size = 20 << 16;
    st->setchar(1, 2, big);   // "b": a run of its own
    st->setchar(7, 8, big);   // inside the data
    st->setchar(11, 14, big); // from inside the anchored item to the anchor
    EXPECT_EQ(runs<8>(box->story), (std::vector<int32>{1, 1, 1, 2, 1, 3, 1, 3, 1, 1, 1}));

    host::box& plain = host::addtextbox(*host::curdocument(), u"one two three");
    host::story* p = host::findstory(plain.story);
    p->setchar(4, 7, big);
    EXPECT_EQ(runs<7>(plain.story), (std::vector<int32>{4, 3, 6}));
    p->settext(u"");
    EXPECT_EQ(runs<6>(plain.story), std::vector<int32>{});
}

TEST_F(HostStyleRuns, FailuresAreReported)
{
    xttextsvc<8> t = hosttable<xttextsvc<8>>(8, xtif_text);
    host::failafter(host::group::text, 0);
    xthandle h = 1;
    EXPECT_EQ(t.getstyleruns(box->story, &h), xtnomem);
    EXPECT_EQ(h, 0u);
    host::failafter(host::group::text, 0);
    int32 kind = -1;
    EXPECT_EQ(t.selattr(box->story, selattr_kind, &kind), xtnomem);
}
