// Own data on host objects and the shared host fetches: the holder each
// kind reaches, data round trips, style sheets and H&Js by id and by index
// (with the caller's own tab handle), and the attributes of a range.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/owndata.h"
#include "host/host.h"
#include "host/model/document.h"
#include "support/fixture.h"

namespace {

// Checks the plug-in's data stored on host objects and its fetches of style sheets, H&Js and text
// attributes against a model document. Each test changes the model directly, calls the plug-in's
// function and compares the answer with the model. The fixture supplies a current document and a
// text box of two paragraphs. Handles run through most tests: whatever a fetch hands out belongs
// to the caller and must be disposed, and the counts of live handles and bad memory uses show
// whether that was kept.
class OwnData : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        doc = &host::newdocument();
        // The first paragraph's text is at 0-5 with its return at 5, and the second's at 6-11; the
        // attribute test relies on these positions.
        box = &host::addtextbox(*doc, u"Hello\rworld\r");
    }
    host::document* doc = nullptr;
    host::box* box = nullptr;
};

// The handle holds its own copy of the bytes, so a temporary vector may be passed. The caller
// disposes the handle.
xthandle handleof(const std::vector<uint8_t>& bytes)
{
    return host::newhandle(bytes.data(), int32(bytes.size()));
}

// The name of a fetched sheet or H&J record, as UTF-16.
template <class R>
std::u16string recordname(const R& r)
{
#if MORVIT_HOST == 8
    // Host 8 gives the name as UTF-16 with a length, so no terminator is looked for.
    return std::u16string(r.name, size_t(r.namelen));
#else
    std::u16string s;
    // The other hosts give bytes ended by a zero. The cast through uint8_t keeps a byte such as
    // 0xE9 at 0x00E9; a signed char would widen to 0xFFE9.
    for (const char* p = r.name; *p; ++p)
        s.push_back(char16_t(uint8_t(*p)));
    return s;
#endif
}

TEST_F(OwnData, EachKindReachesItsHolder)
{
    host::box& other = host::addtextbox(*doc, u"other");
    // Object 0 with a box kind means the current box, so the box made current must differ from the
    // one the other rows name.
    host::setcurbox(box->ref);
    struct Case {
        const char* name;
        int16 kind;
        int32 object;
        xtholder holder;
    };
    const Case cases[] = {
        {"box given", ownkind_box, other.ref, other.holders[0]},
        {"current box", ownkind_box, 0, box->holders[0]},
        {"kind 3 as kind 0", ownkind_boxalt, other.ref, other.holders[0]},
        {"second holder", ownkind_box2, other.ref, other.holders[1]},
        {"page 1", ownkind_page, 1, doc->pages[0].holder},
        {"document", ownkind_doc, 0, doc->holder},
        {"other object", ownkind_object, 77, host::objectholder(77)},
        {"kind 5 has none", 5, other.ref, 0},
        {"kind -1 has none", -1, other.ref, 0},
    };
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(owndataitem(c.object, c.kind), c.holder);
        // The row number is added to the id because rows share holders: "box given" and "kind 3 as
        // kind 0" both reach other.holders[0], and with one id the later row could read back the
        // earlier row's data.
        uint32 id = xtfourcc("TsT1") + uint32(&c - cases);
        xthandle h = handleof(bytes);
        int16 put = putowndata(c.kind, c.object, id, h);
        // The caller's handle stays the caller's.
        EXPECT_TRUE(host::handlealive(h));
        // The source handle is gone before the data is read back, so the bytes found below must be
        // the host's own copy.
        xt.mem.disposehandle(h);
        xthandle got = getowndata(c.kind, c.object, id);
        // Without a holder the store reports an error and the fetch gives no handle, so there is
        // nothing to compare or dispose.
        if (c.holder == 0) {
            EXPECT_NE(put, 0);
            EXPECT_EQ(got, 0u);
            continue;
        }
        EXPECT_EQ(put, 0);
        ASSERT_NE(host::holderdata(c.holder, id), nullptr);
        EXPECT_EQ(*host::holderdata(c.holder, id), bytes);
        ASSERT_NE(got, 0u);
        EXPECT_EQ(host::handlebytes(got), bytes);
        xt.mem.disposehandle(got);
    }
    EXPECT_EQ(host::badmemoryuses(), 0);
}

TEST_F(OwnData, PagesCountAfterTheMastersUnlessTheListShowsThem)
{
    host::addpage(*doc);
    // Page 1 and 2 are the document's two pages; a list showing its masters
    // counts them first (masters 1-3, then the pages). Host 6 asks for the
    // document's page n in one call.
    struct Case {
        bool showmasters;
        int32 n;
        int page8;   // index into pages, -1: none, -2: master 3
        int page6;
    };
    // With masters shown, position 4 is 4 - 3 = 1, the first page, index 0. Host 6 takes 4 as a
    // page number, and a document of two pages has none.
    const Case cases[] = {
        {false, 1, 0, 0}, {false, 2, 1, 1}, {false, 0, -1, -1}, {false, 3, -1, -1},
        {true, 3, -2, -1}, {true, 4, 0, -1}, {true, 5, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.showmasters ? "masters shown, " : "") + "page " +
                     std::to_string(c.n));
        doc->showmasters = c.showmasters;
        int which = MORVIT_HOST == 6 ? c.page6 : c.page8;
        // The value -2 stands for the master at position 3, which is masters[0] in the model.
        xtholder want = which >= 0 ? doc->pages[size_t(which)].holder
                        : which == -2 ? doc->masters[0].holder : 0;
        EXPECT_EQ(owndataitem(c.n, ownkind_page), want);
    }
}

TEST_F(OwnData, GetOwnDataOfAMissingIdIsNone)
{
    xthandle h = handleof({9, 8, 7});
    ASSERT_EQ(putowndata(ownkind_doc, 0, settingsdataid, h), 0);
    xt.mem.disposehandle(h);
    // The document holds data under another id, and the box kind does not find the document's
    // data: a fetch has to match both holder and id.
    EXPECT_EQ(getowndata(ownkind_doc, 0, linkdataid), 0u);
    EXPECT_EQ(getowndata(ownkind_box, 0, settingsdataid), 0u);
    xthandle got = getowndata(ownkind_doc, 0, settingsdataid);
    EXPECT_EQ(host::handlebytes(got), (std::vector<uint8_t>{9, 8, 7}));
    xt.mem.disposehandle(got);

    // No current document: no document holder.
    host::setcurdocument(-1);
    // The settings stored above were not removed; they are out of reach because the document kind
    // goes through the current document.
    EXPECT_EQ(curdocid(), -1);
    EXPECT_EQ(owndataitem(0, ownkind_doc), 0);
    EXPECT_EQ(getowndata(ownkind_doc, 0, settingsdataid), 0u);
}

TEST_F(OwnData, DocNotifyMarksTheCurrentDocumentChanged)
{
    EXPECT_EQ(curdocid(), doc->ref);
    // The count is compared with its value just before the call, since building the fixture may
    // already have changed it.
    int32 before = doc->modified;
    docnotify();
    EXPECT_EQ(doc->modified, before + 1);
}

TEST_F(OwnData, SheetIdsThatNameNoneAnswerFalseWithoutAskingTheHost)
{
    struct Case {
        const char* name;
        int32 id;
        bool nodoc;
        bool asks6; // host 6 fetches by id alone and still asks for a document -1
    };
    // Paragraph sheet 0 does exist in the fixture's document, so in the "document -1" row it is
    // the document that makes the fetch fail, not the id.
    const Case cases[] = {
        {"id -2", -2, false, false},
        {"id -1", -1, false, false},
        {"document -1", 0, true, true},
#if MORVIT_HOST == 6
        {"bit 15", 0x8001, false, false},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xtdocref d = c.nodoc ? -1 : doc->ref;
        // The log is cleared for each row so that the count below covers just these three fetches.
        host::clearcalllog();
        charsheet cs;
        parasheet ps;
        EXPECT_FALSE(getcharsheet(&cs, c.id, d));
        EXPECT_FALSE(getcharsheet(nullptr, c.id, d));
        EXPECT_FALSE(getparasheet(&ps, c.id, d));
        if (MORVIT_HOST != 6 || !c.asks6) {
            EXPECT_EQ(host::callcount(host::group::styles), 0);
        }
    }
}

TEST_F(OwnData, CharSheetsByIdAndByIndex)
{
    host::charsheetdef s;
    s.name = u"Emphasis";
    s.attrs.font = 4;
    s.attrs.size = 14 * host::kone;
    int32 id = host::addcharsheet(*doc, s);
    ASSERT_GT(id, 0);

    charsheet cs;
    ASSERT_TRUE(getcharsheet(&cs, id, doc->ref));
    EXPECT_EQ(recordname(cs), u"Emphasis");
    EXPECT_EQ(cs.attrs.font, 4);
    EXPECT_EQ(cs.attrs.size, 14 * host::kone);
    // A null record asks only whether the sheet exists.
    EXPECT_TRUE(getcharsheet(nullptr, id, doc->ref));
    EXPECT_FALSE(getcharsheet(&cs, id + 50, doc->ref));

    struct Case {
        int32 index;
        bool found;
        const char16_t* name;
    };
    // A new document already has "Normal" at index 0, so the added sheet is at 1 and index 2 is
    // the first past the end.
    const Case cases[] = {{0, true, u"Normal"}, {1, true, u"Emphasis"}, {2, false, u""},
                          {-1, false, u""}};
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        // The record still holds "Emphasis" from the fetch by id; without clearing it, a fetch
        // that wrote nothing would pass at index 1.
        std::memset(&cs, 0, sizeof cs);
        EXPECT_EQ(getcharsheetat(&cs, c.index, doc->ref), c.found);
        if (c.found) {
            EXPECT_EQ(recordname(cs), c.name);
        }
    }
    EXPECT_FALSE(getcharsheetat(&cs, 0, -1));
}

// A paragraph sheet's tab handle is a copy the caller owns: two fetches
// give two handles, and disposing one leaves the other and the host's
// sheet intact.
TEST_F(OwnData, ParaSheetGivesTheCallerItsOwnTabHandle)
{
    host::parasheetdef s;
    s.name = u"Tabbed";
    host::tabstop t1, t2;
    t1.position = 36 * host::kone;
    t2.position = 72 * host::kone;
    t2.align = 2;
    s.pattrs.tabs = {t1, t2};
    int32 id = host::addparasheet(*doc, s);
    ASSERT_GT(id, 0);

    parasheet a, b;
    ASSERT_TRUE(getparasheet(&a, id, doc->ref));
    ASSERT_TRUE(getparasheet(&b, id, doc->ref));
    EXPECT_EQ(recordname(a), u"Tabbed");
    ASSERT_NE(a.pattrs.tabs.tabs, 0u);
    ASSERT_NE(b.pattrs.tabs.tabs, 0u);
    EXPECT_NE(a.pattrs.tabs.tabs, b.pattrs.tabs.tabs);
    // Disposing one copy while the other is still in use shows that the two do not share memory.
    xt.mem.disposehandle(a.pattrs.tabs.tabs);
    ASSERT_TRUE(host::handlealive(b.pattrs.tabs.tabs));
    ASSERT_EQ(b.pattrs.tabs.count, 2);
    std::vector<uint8_t> entries = host::handlebytes(b.pattrs.tabs.tabs);
    // The size must be asserted before the memcpy, which reads room for two entries whatever the
    // vector holds.
    ASSERT_EQ(entries.size(), 2 * sizeof(tabentry));
    tabentry e[2];
    std::memcpy(e, entries.data(), sizeof e);
    EXPECT_EQ(e[0].position, 36 * host::kone);
    EXPECT_EQ(e[1].position, 72 * host::kone);
    EXPECT_EQ(e[1].align, 2);
    xt.mem.disposehandle(b.pattrs.tabs.tabs);

    // Fetched again after both copies are gone: intact.
    parasheet c;
    ASSERT_TRUE(getparasheet(&c, id, doc->ref));
    EXPECT_EQ(host::handlebytes(c.pattrs.tabs.tabs), entries);
    xt.mem.disposehandle(c.pattrs.tabs.tabs);

    // Asking only makes no handle for the caller.
    int32 live = host::livehandles();
    // The count of live handles has to stay the same here, since with a null record the caller
    // gets no handle it could dispose.
    EXPECT_TRUE(getparasheet(nullptr, id, doc->ref));
    EXPECT_EQ(host::livehandles(), live);
    EXPECT_EQ(host::badmemoryuses(), 0);

    // A sheet without tabs has no handle to copy.
    parasheet n;
    // Sheet 0 is there without being added, and its tab handle is 0, so there is nothing to
    // dispose.
    ASSERT_TRUE(getparasheet(&n, 0, doc->ref));
    EXPECT_EQ(n.pattrs.tabs.tabs, 0u);
}

#if MORVIT_HOST != 6
// The fetches by index for paragraph sheets and H&Js are tested on hosts other than 6. Each list
// starts with a built-in entry, so the added one is at index 1 and index 2 must fail.
TEST_F(OwnData, ParaSheetsAndHjsByIndex)
{
    host::parasheetdef s;
    s.name = u"Body";
    host::tabstop t;
    t.position = host::kone;
    s.pattrs.tabs = {t};
    ASSERT_GT(host::addparasheet(*doc, s), 0);
    host::hjdef h;
    h.name = u"Tight";
    ASSERT_GT(host::addhj(*doc, h), 0);

    parasheet ps;
    ASSERT_TRUE(getparasheetat(&ps, 1, doc->ref));
    EXPECT_EQ(recordname(ps), u"Body");
    ASSERT_NE(ps.pattrs.tabs.tabs, 0u);
    // A fetch by index hands out a tab handle of the caller's own, just as the fetch by id does.
    xt.mem.disposehandle(ps.pattrs.tabs.tabs);
    EXPECT_FALSE(getparasheetat(&ps, 2, doc->ref));
    EXPECT_FALSE(getparasheetat(&ps, -1, doc->ref));

    hjspec hj;
    ASSERT_TRUE(gethjat(&hj, 0, doc->ref));
    EXPECT_EQ(recordname(hj), u"Standard");
    ASSERT_TRUE(gethjat(&hj, 1, doc->ref));
    EXPECT_EQ(recordname(hj), u"Tight");
    EXPECT_TRUE(gethjat(nullptr, 1, doc->ref));
    EXPECT_FALSE(gethjat(&hj, 2, doc->ref));
    EXPECT_FALSE(gethjat(&hj, -1, doc->ref));
    EXPECT_FALSE(gethjat(&hj, 0, -1));
    EXPECT_EQ(host::badmemoryuses(), 0);
}
#endif

TEST_F(OwnData, TextAttributesOfARange)
{
    host::story* st = host::findstory(box->story);
    ASSERT_NE(st, nullptr);
    host::charformat bold;
    bold.font = 3;
    bold.face = 1;
    bold.size = 18 * host::kone;
    bold.colorid = 5;
    bold.styleid = -3; // a negative id comes back sign-extended
    // The range 6-11 is "world", the text of the second paragraph; "Hello" keeps its default
    // format for the first row below.
    st->setchar(6, 11, bold);
    host::paraformat second;
    second.leftindent = 9 * host::kone;
    second.styleid = 2;
    host::tabstop t;
    t.position = 20 * host::kone;
    second.tabs = {t};
    // Paragraphs count from 0, so 1 is the second.
    ASSERT_TRUE(st->setpara(1, second));

    struct Case {
        int32 start, end;
        int16 font;
        xtfixed size;
        int32 charid;
        xtfixed leftindent;
        int32 paraid;
        int16 tabs;
    };
    // The first row expects the defaults: font 0, size 12, style 0, no indent and no tabs. The
    // second expects the values set above.
    const Case cases[] = {
        {0, 5, 0, 12 * host::kone, 0, 0, 0, 0},
        {6, 11, 3, 18 * host::kone, -3, 9 * host::kone, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("range " + std::to_string(c.start) + "-" + std::to_string(c.end));
        charattrs ca;
        // The starting value 99 matches no expected id, so a fetch that leaves the id unwritten
        // fails even where 0 is expected.
        int32 id = 99;
        ASSERT_TRUE(gettextcharattrs(box->story, c.start, c.end, &ca, &id));
        EXPECT_EQ(ca.font, c.font);
        EXPECT_EQ(ca.size, c.size);
        EXPECT_EQ(id, c.charid);
        paraattrs pa;
        id = 99;
        ASSERT_TRUE(gettextparaattrs(box->story, c.start, c.end, &pa, &id));
        EXPECT_EQ(pa.leftindent, c.leftindent);
        EXPECT_EQ(id, c.paraid);
        EXPECT_EQ(pa.tabs.count, c.tabs);
        if (c.tabs > 0) {
            ASSERT_NE(pa.tabs.tabs, 0u);
            // The tab handle in the attributes is the caller's too. Leaving it would not fail the
            // check below, whose starting count is taken after this loop.
            xt.mem.disposehandle(pa.tabs.tabs);
        }
#if MORVIT_HOST == 6
        // Host 6 reads the attributes through the selection.
        EXPECT_EQ(st->selstart(), c.start);
        EXPECT_EQ(st->selend(), c.end);
#endif
    }

    // No out id and no out record: the answer alone, and no handle left over.
    int32 live = host::livehandles();
    EXPECT_TRUE(gettextcharattrs(box->story, 6, 11, nullptr, nullptr));
    EXPECT_TRUE(gettextparaattrs(box->story, 6, 11, nullptr, nullptr));
    EXPECT_EQ(host::livehandles(), live);
    // A story id that names no story must be answered with false, even when no record is asked
    // for.
    EXPECT_FALSE(gettextcharattrs(box->story + 1000, 0, 1, nullptr, nullptr));
    EXPECT_FALSE(gettextparaattrs(box->story + 1000, 0, 1, nullptr, nullptr));
    EXPECT_EQ(host::badmemoryuses(), 0);
}

}  // namespace
