// Tests of where boxes lie: the spreads of pages with and without facing
// pages, the box service's page information (page boxes, pasteboard boxes,
// anchored boxes and cells), the walk over the free boxes of a spread, the
// search for a box by its story holder's own data, and the text service's
// line records of the boxes of a chain on each face.

#include <cstring>
#include <vector>

#include "host/model/document.h"
#include "hosttest.h"
#include "xtapi/xtbox.h"
#include "xtapi/xtmemory.h"
#include "xtapi/xttext.h"

namespace {

class Spreads : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        d = &host::newdocument();
        while (d->pages.size() < 5)
            host::addpage(*d, 3);
        svc = hosttable<xtboxsvc>(8, xtif_box);
    }
    xtboxref boxon(int32 page, int32 spread = 1)
    {
        xtboxref b = host::newtextbox(d->ref, u"x");
        EXPECT_TRUE(host::placebox(b, page, spread));
        return b;
    }
    // The five words the box's page information begins with; the other
    // words must have been cleared.
    std::vector<int> info(xtboxref b)
    {
        int16 w[pageinfowords];
        for (int16& x : w)
            x = 0x7777;
        if (svc.pageinfo(b, w) != 0)
            return {};
        for (int k = 5; k < pageinfowords; ++k)
            EXPECT_EQ(w[k], 0) << "word " << k;
        return {w[0], w[1], w[2], w[3], w[4]};
    }
    // The boxes of the spread, as the walk gives them.
    std::vector<xtboxref> walk(int32 spread)
    {
        std::vector<xtboxref> out;
        for (xtboxref b = svc.firstonspread(d->ref, spread, 1); b != 0 && out.size() < 100;
             b = svc.nextonspread(b))
            out.push_back(b);
        return out;
    }
    host::document* d = nullptr;
    xtboxsvc svc{};
};

}  // namespace

TEST_F(Spreads, PagesPairUpWithFacingPages)
{
    struct row {
        int32 page, plain, facing;
    } rows[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 2}, {4, 4, 3}, {5, 5, 3}, {6, 0, 0}};
    for (const row& r : rows) {
        host::setfacingpages(d->ref, false);
        EXPECT_EQ(host::spreadofpage(d->ref, r.page), r.plain) << "page " << r.page;
        host::setfacingpages(d->ref, true);
        EXPECT_EQ(host::spreadofpage(d->ref, r.page), r.facing) << "page " << r.page;
    }
    EXPECT_EQ(host::spreadofpage(d->ref + 1, 1), 0);
}

TEST_F(Spreads, PageInformationOfPageBoxesPasteboardBoxesAndContainers)
{
    xtboxref p[6] = {0};
    for (int32 n = 1; n <= 5; ++n)
        p[n] = boxon(n);
    xtboxref board = boxon(0, 2);
    xtboxref anchored = host::newpicturebox(d->ref);
    ASSERT_EQ(host::anchorboxat(anchored, host::findbox(p[4])->story, 1), 0);
    xtboxref onboard = host::newpicturebox(d->ref);
    ASSERT_EQ(host::anchorboxat(onboard, host::findbox(board)->story, 0), 0);
    xtboxref table = host::newtable(d->ref, 2, 2);
    ASSERT_TRUE(host::placebox(table, 3));
    xtboxref cell = host::tablecellbox(table, 1, 1);

    using words = std::vector<int>;
    host::setfacingpages(d->ref, false);
    EXPECT_EQ(info(p[1]), (words{1, 0, 0, 1, 0}));
    EXPECT_EQ(info(p[3]), (words{3, 0, 0, 3, 0}));
    EXPECT_EQ(info(board), (words{2, 0, 0, 2001, 0}));
    host::setfacingpages(d->ref, true);
    EXPECT_EQ(info(p[1]), (words{1, 0, 0, 1, 0}));
    EXPECT_EQ(info(p[2]), (words{2, 0, 0, 2, 0}));
    EXPECT_EQ(info(p[3]), (words{2, 1, 1, 3, 0}));
    EXPECT_EQ(info(p[5]), (words{3, 1, 1, 5, 0}));
    EXPECT_EQ(info(board), (words{2, 0, 0, 2001, 0}));
    // an anchored box lies where its container lies, a cell where its table does
    EXPECT_EQ(info(anchored), info(p[4]));
    EXPECT_EQ(info(onboard), info(board));
    EXPECT_EQ(info(cell), (words{2, 1, 1, 3, 0}));
    // once its anchor is deleted the box lies on its own page again
    host::placebox(anchored, 1);
    host::boxstory(p[4])->erase(0, host::boxstory(p[4])->length());
    EXPECT_EQ(info(anchored), (words{1, 0, 0, 1, 0}));
    // no such box, no place to write
    int16 w[pageinfowords];
    EXPECT_EQ(svc.pageinfo(cell + 1000, w), -43);
    EXPECT_EQ(svc.pageinfo(p[1], nullptr), -43);
}

TEST_F(Spreads, AnchoredBoxLiesWithTheFirstBoxOfALongChain)
{
    // boxes made first and chained last: the story's first box is the
    // newest, more than a thousand links back from the oldest
    constexpr int kboxes = 1500;
    std::vector<xtboxref> made;
    for (int k = 0; k < kboxes; ++k)
        made.push_back(host::newtextbox(d->ref, u""));
    for (int k = kboxes - 1; k > 0; --k)
        ASSERT_TRUE(host::chainafter(made[size_t(k)], made[size_t(k) - 1]));
    xtboxref head = made.back();
    for (xtboxref b : made)
        ASSERT_TRUE(host::placebox(b, b == head ? 4 : 2));
    xtboxref anchored = host::newpicturebox(d->ref);
    ASSERT_EQ(host::anchorboxat(anchored, host::findbox(head)->story, 0), 0);
    EXPECT_EQ(info(anchored), (std::vector<int>{4, 0, 0, 4, 0}));
}

TEST_F(Spreads, PasteboardBoxesLieBesideASpreadOfTheDocument)
{
    xtboxref b = host::newtextbox(d->ref, u"x");
    EXPECT_FALSE(host::placebox(b, 0, 0));
    EXPECT_FALSE(host::placebox(b, 0, 6));
    EXPECT_FALSE(host::placebox(b, 6));
    EXPECT_TRUE(host::placebox(b, 0, 5));
    EXPECT_EQ(info(b), (std::vector<int>{5, 0, 0, 2001, 0}));
    // facing pages leave three spreads: the box lies beside the last
    host::setfacingpages(d->ref, true);
    EXPECT_EQ(info(b), (std::vector<int>{3, 0, 0, 2001, 0}));
    EXPECT_FALSE(host::placebox(b, 0, 4));
    // a document without pages still has spread 1 beside its pasteboard
    host::document& empty = host::newdocument();
    empty.pages.clear();
    xtboxref e = host::newtextbox(empty.ref, u"");
    EXPECT_TRUE(host::placebox(e, 0, 1));
    EXPECT_FALSE(host::placebox(e, 0, 2));
    EXPECT_EQ(info(e), (std::vector<int>{1, 0, 0, 2001, 0}));
}

TEST_F(Spreads, WalkGivesTheFreeBoxesOfASpreadInDocumentOrder)
{
    host::setfacingpages(d->ref, true);
    xtboxref a = boxon(2);
    xtboxref board = boxon(0, 2);
    xtboxref first = boxon(1);
    xtboxref third = boxon(3);
    xtboxref anchored = host::newpicturebox(d->ref);
    ASSERT_EQ(host::anchorboxat(anchored, host::findbox(third)->story, 0), 0);
    xtboxref table = host::newtable(d->ref, 1, 2);
    ASSERT_TRUE(host::placebox(table, 2));
    xtboxref fourth = boxon(4);
    xtboxref boardthree = boxon(0, 3);

    EXPECT_EQ(walk(1), (std::vector<xtboxref>{first}));
    EXPECT_EQ(walk(2), (std::vector<xtboxref>{a, board, third, table}));
    EXPECT_EQ(walk(3), (std::vector<xtboxref>{fourth, boardthree}));
    EXPECT_EQ(walk(4), (std::vector<xtboxref>{}));
    EXPECT_EQ(walk(0), (std::vector<xtboxref>{}));
    EXPECT_EQ(svc.firstonspread(d->ref + 1, 1, 1), 0);
    // from a box that is not free the walk goes on after it on its spread
    EXPECT_EQ(svc.nextonspread(anchored), table);
    EXPECT_EQ(svc.nextonspread(host::tablecellbox(table, 0, 0)), 0);
    EXPECT_EQ(svc.nextonspread(fourth + 1000), 0);
}

TEST_F(Spreads, FindByDataMatchesSizeAndBytesOnTheStoryHolder)
{
    constexpr uint32 id = 0x41424344;
    const std::vector<uint8_t> want = {1, 2, 3};
    struct candidate {
        std::vector<uint8_t> bytes;
        uint32 id;
        int holder;
    } cands[] = {
        {{1, 2, 4}, id, 0},     // bytes differ
        {{1, 2, 3, 0}, id, 0},  // longer
        {{1, 2}, id, 0},        // shorter
        {{1, 2, 3}, id + 1, 0}, // another id
        {{1, 2, 3}, id, 1},     // the box's own holder
        {{1, 2, 3}, id, 0},     // the match
        {{1, 2, 3}, id, 0},     // a later match is not the first
    };
    std::vector<xtboxref> boxes;
    for (const candidate& c : cands) {
        xtboxref b = host::newtextbox(d->ref, u"x");
        ASSERT_TRUE(host::setholderdata(host::findbox(b)->holders[c.holder], c.id, c.bytes));
        boxes.push_back(b);
    }
    xthandle h = host::newhandle(want.data(), int32(want.size()));
    EXPECT_EQ(svc.findbydata(d->ref, id, h), boxes[5]);
    EXPECT_EQ(svc.findbydata(d->ref, id + 2, h), 0);
    host::document& other = host::newdocument();
    EXPECT_EQ(svc.findbydata(other.ref, id, h), 0);
    EXPECT_EQ(svc.findbydata(d->ref, id, h + 99), 0) << "no such handle";
    hosttable<xtmemsvc>(8, xtif_memory).disposehandle(h);
}

template <int H>
static void checklines()
{
    SCOPED_TRACE(H);
    host::reset();
    host::document& d = host::newdocument();
    xtboxref a = host::newtextbox(d.ref, u"text");
    xtboxref b = host::newtextbox(d.ref, u"");
    xtboxref c = host::newtextbox(d.ref, u"");
    ASSERT_TRUE(host::chainafter(a, b));
    ASSERT_TRUE(host::chainafter(b, c));
    xtboxref alone = host::newtextbox(d.ref, u"y");
    xttextsvc<H> t = hosttable<xttextsvc<H>>(H, xtif_text);
    xtmemsvc m = hosttable<xtmemsvc>(H, xtif_memory);
    auto mark = [&](xtboxref box) -> uint32 {
        xthandle h = 0;
        if (t.getlines(box, &h) != 0)
            return 0;
        std::vector<uint8_t> rec = host::handlebytes(h);
        m.disposehandle(h);
        EXPECT_EQ(rec.size(), size_t(linerecsize<H>));
        if (rec.size() != size_t(linerecsize<H>))
            return 0;
        uint32 w = 0;
        std::memcpy(&w, rec.data() + linemarkat<H>, 4);
        std::memset(rec.data() + linemarkat<H>, 0, 4);
        EXPECT_EQ(rec, std::vector<uint8_t>(rec.size(), 0)) << "the rest is zero";
        return w;
    };
    EXPECT_EQ(mark(a), linemark_line);
    EXPECT_EQ(mark(b), linemark_line);
    EXPECT_EQ(mark(c), linemark_end);
    EXPECT_EQ(mark(alone), linemark_end);
    // overflow set on any box of the chain shows on its last box only
    ASSERT_TRUE(host::setoverflow(a, true));
    EXPECT_EQ(mark(a), linemark_line);
    EXPECT_EQ(mark(c), linemark_overflow);
    EXPECT_EQ(mark(alone), linemark_end);
    host::setoverflow(a, false);
    host::setoverflow(alone, true);
    EXPECT_EQ(mark(c), linemark_end);
    EXPECT_EQ(mark(alone), linemark_overflow);
    // no text box: nothing handed out
    xthandle h = 77;
    EXPECT_EQ(t.getlines(host::newpicturebox(d.ref), &h), -43);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(t.getlines(alone + 1000, &h), -43);
    EXPECT_EQ(t.getlines(a, nullptr), -43);
    host::failafter(host::group::text, 0);
    EXPECT_EQ(t.getlines(a, &h), xtnomem);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(host::livehandles(), 0);
    EXPECT_FALSE(host::setoverflow(alone + 1000, true));
}

TEST_F(Spreads, LineRecordsMarkTheChainOnEachFace)
{
    checklines<8>();
    checklines<7>();
    checklines<6>();
}
