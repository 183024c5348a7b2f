// Tests of own data on host objects: holders of boxes, documents, page-list
// items and other objects, and data stored as copies and read back as new
// handles, across faces.

#include "host/model/document.h"
#include "hosttest.h"
#include "xtapi/xtbox.h"
#include "xtapi/xtdocument.h"
#include "xtapi/xtmemory.h"

// Stores bytes under a holder and an id, then reads them back as handles. The box service turns a
// box, project, page-list entry or number into a holder, and that holder keys putdata, getdata and
// removedata. The tables of faces 8 and 6 work on the same host state, so what one stores the
// other reads. The tables are bound when the fixture is constructed, before SetUp resets the host,
// and stay usable afterwards.
class HostOwnData : public HostFixture {
protected:
    xtboxsvc b8 = hosttable<xtboxsvc>(8, xtif_box);
    xtboxsvc b6 = hosttable<xtboxsvc>(6, xtif_box);
    xtmemsvc m = hosttable<xtmemsvc>(8, xtif_memory);
    xtdocsvc<8> d8 = hosttable<xtdocsvc<8>>(8, xtif_document);
};

TEST_F(HostOwnData, RoundTripOnEveryKindOfHolder)
{
    host::document& doc = host::newdocument();
    host::addmaster(doc, u"B-Master B", u"Master B");
    host::addpage(doc, 4);
    host::box& box = host::addtextbox(doc, u"text");
    xtprojref proj = 0;
    ASSERT_EQ(d8.docproject(d8.curdoc(), &proj), 0);
    xtlistref pages = 0;
    ASSERT_EQ(d8.pagelist(doc.ref, &pages), 0);
    // Masters come before pages in the page list, so with 4 masters page 1 is entry 5 and page 2
    // entry 6. Another count would shift the entries used below.
    ASSERT_EQ(d8.mastercount(doc.ref), 4);

    struct holdercase { const char* what; xtholder h; };
    // Later checks pick holders by index (0, 5, 6 and 7), so new entries belong at the end.
    const holdercase holders[] = {
        {"box 1", b8.boxholder(b8.curbox(), 1)},
        {"box 2", b8.boxholder(box.ref, 2)},
        {"document", b8.docholder(proj)},
        {"master 3", b8.pageholder(pages, 3)},
        {"master 4", b8.pageholder(pages, 4)},
        {"page 1", b8.pageholder(pages, 5)},
        {"page 2", b8.pageholder(pages, 6)},
        {"object", b8.objholder(77)},
    };
    // every holder is its own
    for (size_t i = 0; i < std::size(holders); ++i) {
        SCOPED_TRACE(holders[i].what);
        ASSERT_NE(holders[i].h, 0);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(holders[i].h, holders[j].h) << holders[j].what;
    }
    // docpageholder counts pages alone, while pageholder counts list entries: page 1 here is entry
    // 5 there.
    EXPECT_EQ(b6.docpageholder(doc.ref, 1), holders[5].h);
    EXPECT_EQ(b6.docpageholder(doc.ref, 2), holders[6].h);
    EXPECT_EQ(b8.objholder(77), holders[7].h);

    const uint32 id = xtfourcc("AIPC");
    for (const holdercase& c : holders) {
        SCOPED_TRACE(c.what);
        std::string bytes = std::string("data of ") + c.what;
        xthandle h = host::newhandle(bytes.data(), int32(bytes.size()));
        EXPECT_EQ(b8.datacheck(b8.putdata(c.h, id, h)), 0);
        m.disposehandle(h); // the host keeps a copy
        xthandle got = b6.getdata(c.h, id);
        ASSERT_NE(got, 0u);
        std::vector<uint8_t> back = host::handlebytes(got);
        EXPECT_EQ(std::string(back.begin(), back.end()), bytes);
        // Handles are numbered in sequence, so this holds only while nothing allocates a handle
        // between the two reads.
        EXPECT_EQ(b6.getdata(c.h, id), got + 1) << "every read a new handle";
        EXPECT_EQ(b8.getdata(c.h, xtfourcc("AIPd")), 0u) << "another id has nothing";
    }
    // storing again replaces; an empty block is data too
    xthandle empty = m.newhandle(0, 0);
    ASSERT_EQ(b8.putdata(holders[0].h, id, empty), 0);
    xthandle got = b8.getdata(holders[0].h, id);
    // A nonzero handle of size 0 means empty data; handle 0 means no data.
    ASSERT_NE(got, 0u);
    EXPECT_EQ(m.gethandlesize(got), 0);
    // taking it away leaves nothing under the id, and again is no error
    EXPECT_EQ(b8.removedata(holders[0].h, id), 0);
    EXPECT_EQ(b8.getdata(holders[0].h, id), 0u);
    EXPECT_EQ(b8.removedata(holders[0].h, id), 0);
    // Unlike a missing id, an unknown holder is an error.
    EXPECT_EQ(b8.removedata(0x7FFFFFF, id), -43);
}

TEST_F(HostOwnData, NoHolderNoData)
{
    host::document& doc = host::newdocument();
    host::box& box = host::addtextbox(doc, u"");
    xthandle h = host::newhandle("x", 1);
    EXPECT_EQ(b8.boxholder(box.ref, 0), 0);
    EXPECT_EQ(b8.boxholder(box.ref, 3), 0);
    EXPECT_EQ(b8.boxholder(box.ref + 1, 1), 0);
    EXPECT_EQ(b8.docholder(doc.project + 1), 0);
    EXPECT_EQ(b8.pageholder(doc.pagelist, 1), 0) << "the blank masters have none";
    EXPECT_EQ(b8.pageholder(doc.pagelist, 0), 0);
    // A new document has 3 masters and one page, which is entry 4.
    EXPECT_EQ(b8.pageholder(doc.pagelist, 5), 0) << "past the last page";
    EXPECT_EQ(b8.pageholder(doc.sheetlist, 3), 0) << "not a page list";
    EXPECT_EQ(b8.objholder(0), 0);
    EXPECT_EQ(b6.docpageholder(doc.ref, 0), 0);
    EXPECT_EQ(b6.docpageholder(doc.ref, 2), 0);
    EXPECT_EQ(b8.putdata(0, 1, h), -43);
    EXPECT_EQ(b8.putdata(box.holders[0], 1, 0), -43);
    // No live handle has this number, so there are no bytes to copy.
    EXPECT_EQ(b8.putdata(box.holders[0], 1, h + 50), -43);
    EXPECT_EQ(b8.getdata(0, 1), 0u);
    EXPECT_EQ(b8.datacheck(-108), -108);
    // A count of 0 makes the very next box call fail, so putdata must follow directly.
    host::failafter(host::group::box, 0);
    EXPECT_EQ(b8.putdata(box.holders[0], 1, h), xtnomem);
    // Neither the refused calls nor the failed one left anything under id 1.
    EXPECT_EQ(b8.getdata(box.holders[0], 1), 0u);
}
