// Tests of the story writer: which character attributes go to the host and
// when, paragraph attributes and tab stops with the handles behind them,
// text runs, anchors, hyperlinks by destination, and index entries with and
// without the index service. The host's own entries are watched through
// the plug-in's bound table, so each test sees the codes and values sent.
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/hostapi.h"
#include "foundation/owndata.h"
#include "host/host.h"
#include "host/model/document.h"
#include "tagreader/tagtest.h"

namespace {

constexpr xtfixed pt(int32 v)
{
    return v * 65536;
}

// The calls of setcharattr and applyparaattrs, forwarded to the host.
struct paracall {
    int32 selector;
    xthandle tabs;
    bool withrecord;
};
std::vector<std::pair<int32, int32>> attrsent;
std::vector<paracall> parasent;
decltype(xt.text.setcharattr) realsetcharattr;
decltype(xt.text.applyparaattrs) realapplypara;

int32 spysetcharattr(xtstoryref s, int32 code, int32 value)
{
    attrsent.push_back({code, value});
    return realsetcharattr(s, code, value);
}

int32 spyapplypara(xtstoryref s, int32 start, int32 end, int32 selector, xthandle tabs,
                   const void* rec)
{
    parasent.push_back({selector, tabs, rec != nullptr});
    return realapplypara(s, start, end, selector, tabs, rec);
}

typedef std::vector<std::pair<int32, int32>> sends;

class StoryWriter : public TagTest {
protected:
    host::document* doc = nullptr;
    host::box* box = nullptr;
    xtstoryref story = 0;

    void SetUp() override
    {
        TagTest::SetUp();
        doc = &host::newdocument();
        box = &host::addtextbox(*doc, u"");
        story = box->story;
        start(u"", 0);
        c->doc = doc->ref;
        attrsent.clear();
        parasent.clear();
        realsetcharattr = xt.text.setcharattr;
        realapplypara = xt.text.applyparaattrs;
        xt.text.setcharattr = spysetcharattr;
        xt.text.applyparaattrs = spyapplypara;
        // a plain 12 pt text in black
        c->ca.font = 3;
        c->ca.size = pt(12);
        c->ca.hscale = pt(1);
        c->ca.shade = pt(1);
        c->ca.colorid = 1;
    }
    void TearDown() override
    {
        xt.text.setcharattr = realsetcharattr;
        xt.text.applyparaattrs = realapplypara;
        TagTest::TearDown();
    }
    host::story& st() { return *host::findstory(story); }
    // Writes the run as the output does with font cycling: the attributes
    // first, then the text with the story's format kept.
    void writeattrsandtext(std::u16string_view text, int32* pos)
    {
        storysetcharattrs(c, story, false, false);
        tstr t = T(text);
        storyinsertrun(c, story, false, true, pos, int32(t.size()), t.data());
    }
    // A tab spec with stops at the positions (in points), in a new handle.
    static tabspec stops(std::vector<int32> at)
    {
        std::vector<tabentry> e(at.size());
        std::memset(e.data(), 0, e.size() * sizeof(tabentry));
        for (size_t i = 0; i < at.size(); ++i)
            e[i].position = pt(at[i]);
        return {0, int16(at.size()), host::newhandle(e.data(), int32(e.size() * sizeof(tabentry)))};
    }
    // The context's current tab spec becomes t (the old one released).
    void settabs(tabspec t)
    {
        tabspecrelease(&c->tabs);
        c->tabs = t;
        c->pa.tabs = t;
    }
    std::vector<int32> storytabs(int32 para = 0)
    {
        std::vector<int32> v;
        for (const host::tabstop& s : st().para(para).tabs)
            v.push_back(s.position / 65536);
        return v;
    }
};

// ---- character attributes ----

TEST_F(StoryWriter, IdenticalRunsSendNoAttributesTheSecondTime)
{
    int32 pos = 0;
    c->ca.face = 1;
    writeattrsandtext(u"one ", &pos);
    EXPECT_FALSE(attrsent.empty());
    attrsent.clear();
    writeattrsandtext(u"two", &pos);
    EXPECT_TRUE(attrsent.empty());
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(st().text(), u"one two");
    EXPECT_EQ(st().charat(5).face, 1);
    EXPECT_EQ(st().charat(5).size, pt(12));
}

TEST_F(StoryWriter, ClearedFlagSendsEveryAttributeInOrder)
{
    c->ca.face = 0x5;
    c->ca.scaleflags = 0x3 << 2; // trap value 3
    c->ca.kern = 7;
    c->ca.track = -4;
    c->ca.baseshift = pt(2);
    c->charstyle = 0;
    c->pagekind = 5;
    storysetcharattrs(c, story, false, false);
    attrsent.clear();
    c->writer.charsent = 0;
    storysetcharattrs(c, story, false, false);
    sends want = {{charattr_style, 0},  {charattr_pagekind, 5}, {charattr_font, 3},
                  {charattr_face, 0},   {charattr_face, 0x5},   {charattr_size, pt(12)},
                  {charattr_hscale, pt(1)}, {charattr_color, 1}, {charattr_trap, 3},
                  {charattr_shade, pt(1)}, {charattr_kern, 7},   {charattr_track, -4},
                  {charattr_baseshift, pt(2)}};
    EXPECT_EQ(attrsent, want);
    EXPECT_EQ(c->writer.charsent, 1);
    // the caret's insertion attributes hold the full set, not a toggle of it
    EXPECT_EQ(st().insertionattrs().face, 0x5);
    EXPECT_EQ(st().insertionattrs().pagekind, 5);

    // leaving the page-number kind out sends the rest
    attrsent.clear();
    c->writer.charsent = 0;
    storysetcharattrs(c, story, false, true);
    want.erase(want.begin() + 1);
    EXPECT_EQ(attrsent, want);
}

TEST_F(StoryWriter, StyleBitsChangeAsTheirExclusiveOr)
{
    c->ca.face = 0x1; // bold
    storysetcharattrs(c, story, false, false);
    attrsent.clear();
    c->ca.face = 0x2; // italic
    storysetcharattrs(c, story, false, false);
    EXPECT_EQ(attrsent, (sends{{charattr_face, 0x3}}));
    EXPECT_EQ(st().insertionattrs().face, 0x2);
}

TEST_F(StoryWriter, EachChangedAttributeAloneIsSent)
{
    struct change {
        const char* name;
        void (*apply)(tagctx*);
        sends want;
    };
    const change cases[] = {
        {"style", [](tagctx* x) { x->charstyle = 4; }, {{charattr_style, 4}}},
        {"pagekind", [](tagctx* x) { x->pagekind = 6; }, {{charattr_pagekind, 6}}},
        {"font", [](tagctx* x) { x->ca.font = 9; }, {{charattr_font, 9}}},
        {"size", [](tagctx* x) { x->ca.size = pt(30); }, {{charattr_size, pt(30)}}},
        {"hscale", [](tagctx* x) { x->ca.hscale = pt(2); }, {{charattr_hscale, pt(2)}}},
        {"vertical flag alone", [](tagctx* x) { x->ca.scaleflags |= 1; },
         {{charattr_vscale, pt(1)}}},
        {"color", [](tagctx* x) { x->ca.colorid = 5; }, {{charattr_color, 5}}},
        {"trap", [](tagctx* x) { x->ca.scaleflags = uint16(7 << 2); }, {{charattr_trap, 7}}},
        {"shade", [](tagctx* x) { x->ca.shade = pt(1) / 2; }, {{charattr_shade, pt(1) / 2}}},
        {"kern", [](tagctx* x) { x->ca.kern = 12; }, {{charattr_kern, 12}}},
        {"track", [](tagctx* x) { x->ca.track = -20; }, {{charattr_track, -20}}},
        {"baseshift", [](tagctx* x) { x->ca.baseshift = pt(-3); },
         {{charattr_baseshift, pt(-3)}}},
        {"reserved bytes only", [](tagctx* x) { x->ca.language = 3; }, {}},
    };
    charattrs base = c->ca;
    for (const change& k : cases) {
        SCOPED_TRACE(k.name);
        c->ca = base;
        c->charstyle = 0;
        c->pagekind = 0;
        c->writer.charsent = 0;
        storysetcharattrs(c, story, false, false);
        attrsent.clear();
        k.apply(c);
        storysetcharattrs(c, story, false, false);
        EXPECT_EQ(attrsent, k.want);
    }
}

// ---- text runs ----

TEST_F(StoryWriter, RunsCarryTheirAttributesAndBecomeTheLastSent)
{
    int32 pos = 0;
    c->ca.face = 0x4;
    c->ca.size = pt(20);
    tstr t = T(u"abc");
    storyinsertrun(c, story, false, false, &pos, 3, t.data());
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(st().text(), u"abc");
    EXPECT_EQ(st().charat(1).face, 0x4);
    EXPECT_EQ(st().charat(1).size, pt(20));
    EXPECT_TRUE(attrsent.empty());
    EXPECT_EQ(c->writer.charsent, 1);

    // what the record carried counts as sent; the page-number kind, which
    // no record carries, is still sent
    storysetcharattrs(c, story, false, false);
    EXPECT_EQ(attrsent, (sends{{charattr_pagekind, 0}}));
}

TEST_F(StoryWriter, RefusedInsertionLeavesThePosition)
{
    int32 pos = 99; // beyond the story's end
    tstr t = T(u"abc");
    storyinsertrun(c, story, false, false, &pos, 3, t.data());
    EXPECT_EQ(pos, 99);
    EXPECT_EQ(st().length(), 0);
    EXPECT_EQ(c->writer.charsent, 0);

    pos = 0;
    host::failafter(host::group::text, 0);
    storyinsertrun(c, story, false, false, &pos, 3, t.data());
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(st().length(), 0);
}

// ---- paragraph attributes and tab stops ----

TEST_F(StoryWriter, ParagraphAttributesGoOnlyWhenChanged)
{
    c->pa.leftindent = pt(10);
    storysetparaattrs(c, story);
    ASSERT_EQ(parasent.size(), 1u);
    EXPECT_EQ(parasent[0].selector, parasel_all);
    EXPECT_TRUE(parasent[0].withrecord);
    EXPECT_EQ(st().para(0).leftindent, pt(10));

    parasent.clear();
    storysetparaattrs(c, story);
    EXPECT_TRUE(parasent.empty());

    c->pa.leftindent = pt(14);
    storysetparaattrs(c, story);
    ASSERT_EQ(parasent.size(), 1u);
    EXPECT_EQ(parasent[0].selector, parasel_all);
    EXPECT_EQ(st().para(0).leftindent, pt(14));

    parasent.clear();
    c->parastyle = 1;
    host::parasheetdef s;
    s.name = u"Body";
    s.id = 1;
    ASSERT_EQ(host::addparasheet(*doc, s), 1);
    storysetparaattrs(c, story);
    ASSERT_EQ(parasent.size(), 1u);
    EXPECT_EQ(st().para(0).styleid, 1);

    // with the paragraph flag, storysetcharattrs sends them first
    parasent.clear();
    c->writer.parasent = 0;
    storysetcharattrs(c, story, true, false);
    EXPECT_EQ(parasent.size(), 1u);
}

TEST_F(StoryWriter, TabStopsAloneGoWithTheirSelector)
{
    settabs(stops({36, 72}));
    storysetparaattrs(c, story);
    ASSERT_EQ(parasent.size(), 1u);
    EXPECT_EQ(storytabs(), (std::vector<int32>{36, 72}));

    parasent.clear();
    storysetparaattrs(c, story);
    EXPECT_TRUE(parasent.empty());

    // new stops, same count: the tab stops alone are sent
    std::vector<uint8> b = host::handlebytes(c->tabs.tabs);
    tabentry e[2];
    std::memcpy(e, b.data(), sizeof e);
    e[1].position = pt(90);
    std::memcpy(xt.mem.handleaddr(c->tabs.tabs), e, sizeof e);
    storysetparaattrs(c, story);
    ASSERT_EQ(parasent.size(), 1u);
    EXPECT_EQ(parasent[0].selector, parasel_tabs);
    EXPECT_FALSE(parasent[0].withrecord);
    EXPECT_EQ(storytabs(), (std::vector<int32>{36, 90}));
}

TEST_F(StoryWriter, SentTabHandlesAreReplacedByDuplicates)
{
    tabspec t = stops({36, 72});
    settabs(t);
    storysetparaattrs(c, story);
    ASSERT_EQ(parasent.size(), 1u);
    EXPECT_EQ(parasent[0].tabs, t.tabs);
    // the handle passed is let go; the reader and the last sent record
    // each hold a duplicate of it
    EXPECT_FALSE(host::handlealive(t.tabs));
    ASSERT_TRUE(host::handlealive(c->tabs.tabs));
    ASSERT_TRUE(host::handlealive(c->writer.lasttabs.tabs));
    EXPECT_NE(c->tabs.tabs, c->writer.lasttabs.tabs);
    EXPECT_EQ(c->pa.tabs.tabs, c->tabs.tabs);
    EXPECT_EQ(host::handlebytes(c->tabs.tabs), host::handlebytes(c->writer.lasttabs.tabs));
    EXPECT_EQ(c->writer.lasttabs.count, 2);

    // stops equal to the paragraph style's stay with the reader's handle
    tabspecrelease(&c->scratchpara.pattrs.tabs);
    c->scratchpara.pattrs.tabs = c->tabs;
    ASSERT_TRUE(owntabs(&c->scratchpara.pattrs.tabs));
    xthandle kept = c->tabs.tabs;
    c->writer.parasent = 0;
    storysetparaattrs(c, story);
    EXPECT_EQ(c->tabs.tabs, kept);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

TEST_F(StoryWriter, TabHandlesOfOtherSizesDiffer)
{
    // one of the two tab specs claims two stops but its handle holds only
    // the first, which both share: the stops count as changed, and nothing
    // is read past the shorter handle
    for (bool currentshort : {false, true}) {
        SCOPED_TRACE(currentshort ? "current handle shorter" : "last sent handle shorter");
        settabs(stops({36, 72}));
        c->writer.parasent = 0;
        storysetparaattrs(c, story);
        parasent.clear();
        tabspec* shorter = currentshort ? &c->tabs : &c->writer.lasttabs;
        tabentry first;
        std::memcpy(&first, host::handlebytes(shorter->tabs).data(), sizeof first);
        tabspecrelease(shorter);
        *shorter = {c->tabs.word, 2, host::newhandle(&first, sizeof first)};
        c->pa.tabs = c->tabs;
        storysetparaattrs(c, story);
        ASSERT_EQ(parasent.size(), 1u);
        EXPECT_EQ(parasent[0].selector, parasel_tabs);
    }
}

TEST_F(StoryWriter, StopsSentWithTheStyleCountAsLastSent)
{
    // a paragraph with stops of its own
    settabs(stops({36}));
    storysetparaattrs(c, story);
    EXPECT_EQ(storytabs(), (std::vector<int32>{36}));

    // a new paragraph style whose own stops the paragraph takes
    host::parasheetdef s;
    s.name = u"Body";
    s.id = 1;
    ASSERT_EQ(host::addparasheet(*doc, s), 1);
    tabspecrelease(&c->scratchpara.pattrs.tabs);
    c->scratchpara.pattrs.tabs = stops({50});
    tabspec own = c->scratchpara.pattrs.tabs;
    ASSERT_TRUE(owntabs(&own));
    settabs(own);
    c->parastyle = 1;
    storysetparaattrs(c, story);
    EXPECT_EQ(storytabs(), (std::vector<int32>{50}));

    // back to the first stops within the paragraph: they must be sent
    parasent.clear();
    settabs(stops({36}));
    storysetparaattrs(c, story);
    ASSERT_EQ(parasent.size(), 1u);
    EXPECT_EQ(parasent[0].selector, parasel_tabs);
    EXPECT_EQ(storytabs(), (std::vector<int32>{36}));
}

// ---- anchors ----

// The names of the story's anchors the plug-in made, in order.
std::vector<std::u16string> anchornames(const host::story& s)
{
    std::vector<std::u16string> v;
    for (const host::storyitem& i : s.items())
        if (i.kind == host::posk_anchor && i.name != nullptr)
            v.push_back(*i.name);
    return v;
}

TEST_F(StoryWriter, AnchorsGetOneLeadingNumberSign)
{
    int32 strings = host::livestrings();
    st().insert(0, u"abcdef", nullptr);
    struct anchorcase {
        std::u16string name;
        std::u16string want;
    };
    const anchorcase cases[] = {{u"top", u"#top"}, {u"#mid", u"#mid"}, {u"##x", u"##x"}};
    int32 pos = 2;
    std::vector<std::u16string> want;
    for (const anchorcase& k : cases) {
        SCOPED_TRACE(std::string(k.name.begin(), k.name.end()));
        tstr n = T(k.name);
        int32 before = pos;
        EXPECT_TRUE(storyaddanchor(n.data(), int32(n.size()), story, &pos));
        EXPECT_EQ(pos, before + 1);
        want.push_back(k.want);
    }
    EXPECT_EQ(anchornames(st()), want);
    EXPECT_EQ(st().length(), 9);
    EXPECT_EQ(host::livestrings(), strings);
}

TEST_F(StoryWriter, AnchorNamesAreNeverCut)
{
    std::u16string name(300, u'n');
    tstr n = T(name);
    int32 pos = 0;
    ASSERT_TRUE(storyaddanchor(n.data(), int32(n.size()), story, &pos));
    std::vector<std::u16string> names = anchornames(st());
    ASSERT_EQ(names.size(), 1u);
#if MORVIT_HOST != 6
    EXPECT_EQ(names[0], u"#" + name);
#else
    EXPECT_EQ(names[0].size(), 255u); // host 6 takes at most 255 bytes of a name
    EXPECT_EQ(names[0][0], u'#');
#endif
}

TEST_F(StoryWriter, RefusedAnchorsChangeNothing)
{
    int32 strings = host::livestrings();
    tstr n = T(u"taken");
    int32 pos = 0;
    EXPECT_FALSE(storyaddanchor(n.data(), 0, story, &pos));
    EXPECT_EQ(host::callcount(host::group::hyperlink), 0);

    // a name another story of the document has
    host::box& other = host::addtextbox(*doc, u"x");
    host::findstory(other.story)->insertanchor(0, u"#taken");
    EXPECT_FALSE(storyaddanchor(n.data(), int32(n.size()), story, &pos));
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(st().length(), 0);

    // a position outside the story
    tstr m = T(u"free");
    pos = 5;
    EXPECT_FALSE(storyaddanchor(m.data(), int32(m.size()), story, &pos));
    EXPECT_EQ(pos, 5);

    // a length no name with its number sign can have
    pos = 0;
    EXPECT_FALSE(storyaddanchor(m.data(), INT32_MAX, story, &pos));
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(host::livestrings(), strings);
}

// ---- hyperlinks ----

TEST_F(StoryWriter, HyperlinkKindFollowsTheDestination)
{
    struct linkcase {
        std::u16string dest;
        int16 page;
        int32 kind;
        std::u16string hostdest;
    };
    int32 strings = host::livestrings();
    const linkcase cases[] = {
        {u"#chapter", 0, link_anchor, u"#chapter"},
        {u"file://", 0, link_url, u"file://"},        // seven units: a URL
        {u"FILE://C:/notes.txt", 0, link_file, u"FILE://C:/notes.txt"},
        {u"File://x", 0, link_file, u"File://x"},
        {u"http://example.org/a", 0, link_url, u"http://example.org/a"},
        {u"files:/x/y", 0, link_url, u"files:/x/y"},
        {u"", 0, link_url, u""},
        {u"#chapter", 3, link_page, u""},            // a page wins over the text
        {u"http://example.org/a", 1, link_page, u""},
    };
    for (const linkcase& k : cases) {
        SCOPED_TRACE(std::string(k.dest.begin(), k.dest.end()) + " page " +
                     std::to_string(k.page));
        doc->hyperlinks.clear();
        tstr d = T(k.dest), n = T(u"Link");
        std::memset(c->link.dest, 0, sizeof c->link.dest);
        std::memset(c->link.name, 0, sizeof c->link.name);
        std::memcpy(c->link.dest, d.data(), d.size() * sizeof(tunit));
        std::memcpy(c->link.name, n.data(), n.size() * sizeof(tunit));
        c->link.page = k.page;
        EXPECT_EQ(storymakehyperlink(c), 1);
        ASSERT_EQ(doc->hyperlinks.size(), 1u);
        EXPECT_EQ(doc->hyperlinks[0].kind, k.kind);
        EXPECT_EQ(doc->hyperlinks[0].page, k.kind == link_page ? k.page : 0);
        EXPECT_EQ(doc->hyperlinks[0].name, u"Link");
        EXPECT_EQ(doc->hyperlinks[0].dest, k.hostdest);
    }
    EXPECT_EQ(host::livestrings(), strings);
}

TEST_F(StoryWriter, HyperlinksAreFoundBeforeTheyAreMade)
{
    int32 strings = host::livestrings();
    host::addhyperlink(doc->ref, link_url, u"Other", u"http://example.org/b");
    int32 known = host::addhyperlink(doc->ref, link_url, u"Home", u"http://example.org/a");
    tstr d = T(u"http://example.org/a"), n = T(u"Home");
    std::memcpy(c->link.dest, d.data(), d.size() * sizeof(tunit));
    std::memcpy(c->link.name, n.data(), n.size() * sizeof(tunit));
    EXPECT_EQ(storymakehyperlink(c), known);
    EXPECT_EQ(doc->hyperlinks.size(), 2u);

    // neither found nor made: 0
    c->link.name[0] = 'X';
    host::failafter(host::group::hyperlink, 1);
    EXPECT_EQ(storymakehyperlink(c), 0);
    EXPECT_EQ(doc->hyperlinks.size(), 2u);
    EXPECT_EQ(host::livestrings(), strings);
}

TEST_F(StoryWriter, HyperlinksApplyFromTheStartToThePosition)
{
    st().insert(0, u"see here now", nullptr);
    int32 id = host::addhyperlink(doc->ref, link_url, u"x", u"http://example.org/x");
    int32 pos = 8;
    EXPECT_FALSE(storysethyperlink(story, -1, uint16(id), &pos));
    EXPECT_TRUE(st().links().empty());
    EXPECT_TRUE(storysethyperlink(story, 4, uint16(id), &pos));
    EXPECT_EQ(pos, 8);
    EXPECT_EQ(st().linkat(4), id);
    EXPECT_EQ(st().linkat(7), id);
    EXPECT_EQ(st().linkat(8), 0);
    // an id the document does not have is refused
    EXPECT_FALSE(storysethyperlink(story, 0, uint16(id + 1), &pos));
    EXPECT_EQ(st().linkat(0), 0);
}

// ---- index entries ----

// A stand-in of another plug-in's index service that writes a mark of
// three units at the entry's end, offered through a copy of the host's
// record of services.
xthostrecord fakerecord;
int32 fakeblocksize = 0;

int32 fakeaddentry(void* entry)
{
    int32 s, end;
    std::memcpy(&s, static_cast<uint8*>(entry), 4);
    std::memcpy(&end, static_cast<uint8*>(entry) + 8, 4);
    host::story* st = host::findstory(s);
    return st != nullptr && st->insert(end, u"[i]", nullptr) == 0 ? 3 : 0;
}
const xtindexblock fakeblock = {fakeaddentry};
int32 fakefind(uint32 id, int32* svc)
{
    if (id != xtplugsvc_index)
        return -43;
    *svc = 77;
    return 0;
}
int32 fakeservice(int32 svc, const void** block, int32* size)
{
    if (svc != 77)
        return -43;
    *block = &fakeblock;
    *size = fakeblocksize;
    return 0;
}

TEST_F(StoryWriter, IndexEntriesGoToTheService)
{
    st().insert(0, u"alpha beta", nullptr);
    indexserviceinit();
    c->writer.charsent = 1;
    int32 pos = 5;
    EXPECT_FALSE(storyindexpoint(c, story, &pos)); // the stand-in inserts nothing
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(c->writer.charsent, 0);
    // the range's start is the consumer's
    int32 from = 6;
    std::memcpy(c->indexblock + 4, &from, 4);
    pos = 10;
    EXPECT_FALSE(storyindexrange(c, story, &pos));
    const std::vector<host::indexentry>& e = host::indexentries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].story, story);
    EXPECT_EQ(e[0].start, 5);
    EXPECT_EQ(e[0].end, 5);
    EXPECT_EQ(e[1].story, story);
    EXPECT_EQ(e[1].start, 6);
    EXPECT_EQ(e[1].end, 10);
    EXPECT_EQ(st().text(), u"alpha beta");
}

TEST_F(StoryWriter, WithoutTheIndexServiceNothingChanges)
{
    st().insert(0, u"alpha", nullptr);
    host::setindexservice(false);
    indexserviceinit();
    c->writer.charsent = 1;
    int32 pos = 2;
    EXPECT_FALSE(storyindexpoint(c, story, &pos));
    EXPECT_FALSE(storyindexrange(c, story, &pos));
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(c->writer.charsent, 1);
    EXPECT_TRUE(host::indexentries().empty());
    EXPECT_EQ(st().text(), u"alpha");
}

TEST_F(StoryWriter, UnitsTheIndexServiceInsertsAdvanceThePosition)
{
    st().insert(0, u"alpha", nullptr);
    const xthostrecord* real = xt.host;
    fakerecord = *real;
    fakerecord.findplugservice = fakefind;
    fakerecord.plugserviceblock = fakeservice;
    xt.host = &fakerecord;

    fakeblocksize = int32(sizeof(xtindexblock));
    indexserviceinit();
    int32 pos = 5;
    EXPECT_TRUE(storyindexpoint(c, story, &pos));
    EXPECT_EQ(pos, 8);
    EXPECT_EQ(st().text(), u"alpha[i]");

    // a block too short to hold the call is no service
    fakeblocksize = 4;
    indexserviceinit();
    EXPECT_FALSE(storyindexpoint(c, story, &pos));
    EXPECT_EQ(pos, 8);

    xt.host = real;
    indexserviceinit();
}

} // namespace
