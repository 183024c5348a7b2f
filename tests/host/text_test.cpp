// Tests of the document model's stories through the text service in each
// face: attributes at a range's start, paragraph attributes with a tab
// handle the caller owns, the selection, the current story, and the
// document service's current document, changes and master names.

#include <cstring>

#include "host/model/document.h"
#include "hosttest.h"
#include "xtapi/xtdocument.h"
#include "xtapi/xtmemory.h"
#include "xtapi/xttext.h"

// Checks how a story's formatting, selection and current state look through the text and document
// services. The fixture gives one text box three paragraphs, with a bold word and a centred
// paragraph set through the model. A template then reads that story through a face's function
// table, and the same story serves the three faces in turn. Further tests work on the model's runs
// directly, follow the current document and box as they change, and read master names in two
// encodings. Tab handles and name strings belong to the caller, and live counts at the end show
// that they were given back.
class HostText : public StoryFixture {
protected:
    // "Hello world\rSecond\rThird": "world" bold 14 pt in colour 5 with
    // style 2; the second paragraph centred with two tabs and style 3.
    void SetUp() override
    {
        StoryFixture::SetUp();
        maketextbox(u"Hello world\rSecond\rThird");
        host::charformat bold;
        bold.face = 1;
        bold.size = 14 << 16;
        bold.colorid = 5;
        bold.styleid = 2;
        // The end is exclusive: 6 to 11 covers "world" and leaves the return at 11 plain.
        st->setchar(6, 11, bold);
        host::paraformat centred;
        centred.just = 1;
        centred.leftindent = 18 << 16;
        centred.styleid = 3;
        centred.tabs = {{0, 0, u' ', 0, 20 << 16}, {2, 0, u'.', 0, 40 << 16}};
        // Paragraphs count from 0, so this is "Second", characters 12 to 18 with its return.
        ASSERT_TRUE(st->setpara(1, centred));
    }
};

template <int H>
static void checkattrs(xtstoryref s)
{
    SCOPED_TRACE(testing::Message() << "face " << H);
    using F = xtface<H>;
    xttextsvc<H> t = hosttable<xttextsvc<H>>(H, xtif_text);
    xtmemsvc m = hosttable<xtmemsvc>(H, xtif_memory);
    EXPECT_EQ(t.curstory(), s);
    // 11 and 6 and 5 letters with two returns make 24.
    EXPECT_EQ(t.storylength(s), 24);

    struct charcase { int32 start, end; uint16 face; xtfixed size; int16 color, id; };
    // Only the start decides: 10..12 is bold though 11 is plain, and the empty range 6..6 takes
    // the character at 6. A start below 0 reads the first character, and one at or past the end
    // reads the last run.
    static const charcase chars[] = {
        {0, 24, 0, 12 << 16, 1, 0},   {5, 6, 0, 12 << 16, 1, 0},  {6, 6, 1, 14 << 16, 5, 2},
        {10, 12, 1, 14 << 16, 5, 2}, {11, 20, 0, 12 << 16, 1, 0}, {24, 24, 0, 12 << 16, 1, 0},
        {-5, 3, 0, 12 << 16, 1, 0},  {999, 999, 0, 12 << 16, 1, 0},
    };
    for (const charcase& c : chars) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        typename F::charattrs a;
        // The fill shows fields the face leaves unwritten, such as the reader bits, which must
        // come back as 0.
        std::memset(&a, 0xEE, sizeof a);
        int16 id = -9;
        ASSERT_EQ(t.getcharattrs(s, c.start, c.end, &a, &id), 0);
        EXPECT_EQ(a.face, c.face);
        EXPECT_EQ(a.size, c.size);
        EXPECT_EQ(a.colorid, c.color);
        EXPECT_EQ(a.hscale, 0x10000);
        EXPECT_EQ(a.readerbits, 0);
        EXPECT_EQ(id, c.id);
    }

    struct paracase { int32 start; uint8 just; int16 tabs, id; };
    // A return belongs to the paragraph it ends: 11 is still the first and 18 still the second,
    // while 19 begins the third.
    static const paracase paras[] = {{0, 0, 0, 0}, {11, 0, 0, 0}, {12, 1, 2, 3}, {18, 1, 2, 3}, {19, 0, 0, 0}};
    for (const paracase& c : paras) {
        SCOPED_TRACE(testing::Message() << "paragraph at " << c.start);
        typename F::paraattrs p;
        int16 id = -9;
        ASSERT_EQ(t.getparaattrs(s, c.start, c.start, &p, &id), 0);
        EXPECT_EQ(p.just, c.just);
        EXPECT_EQ(p.tabs.count, c.tabs);
        EXPECT_EQ(id, c.id);
        if (c.tabs == 0) {
            // A paragraph without tabs gives no handle, so there is nothing to dispose.
            EXPECT_EQ(p.tabs.tabs, 0u);
            continue;
        }
        // a new handle for each call, the caller's to dispose
        typename F::paraattrs q;
        // The style id is optional; a null pointer for it is accepted.
        ASSERT_EQ(t.getparaattrs(s, c.start, c.start, &q, nullptr), 0);
        EXPECT_NE(q.tabs.tabs, p.tabs.tabs);
        ASSERT_EQ(m.gethandlesize(p.tabs.tabs), int32(2 * sizeof(typename F::tabentry)));
        auto* e = static_cast<const typename F::tabentry*>(m.handleaddr(p.tabs.tabs));
        EXPECT_EQ(e[1].align, 2);
        EXPECT_EQ(e[1].position, 40 << 16);
        // Both reads made a handle of their own. One left behind would break the count of 0 at the
        // end of the test.
        m.disposehandle(p.tabs.tabs);
        m.disposehandle(q.tabs.tabs);
    }

    // the selection and its attributes
    EXPECT_EQ(t.setselection(s, 14, 7), 0);
    int32 a = -1, b = -1;
    ASSERT_EQ(t.getselection(s, &a, &b), 0);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 14);
    typename F::charattrs ca;
    int16 id = -9;
    // The selection begins inside "world", so its attributes are bold with style 2, although it
    // runs on into the next paragraph.
    ASSERT_EQ(t.getselcharattrs(s, &ca, &id), 0);
    EXPECT_EQ(ca.face, 1);
    EXPECT_EQ(id, 2);
    typename F::paraattrs pa;
    ASSERT_EQ(t.setselection(s, 13, 13), 0);
    ASSERT_EQ(t.getselparaattrs(s, &pa, &id), 0);
    EXPECT_EQ(pa.just, 1);
    EXPECT_EQ(id, 3);
    // Reading through the selection makes a tab handle too, and it is the caller's as well.
    m.disposehandle(pa.tabs.tabs);
    // Ends outside the story are brought inside: -3 becomes 0 and 400 becomes 24.
    EXPECT_EQ(t.setselection(s, -3, 400), 0);
    ASSERT_EQ(t.getselection(s, &a, &b), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 24);

    // no such story
    EXPECT_EQ(t.getcharattrs(s + 1, 0, 1, &ca, &id), -43);
    EXPECT_EQ(t.getselection(s + 1, &a, &b), -43);
    // A length has no room for an error code, so a missing story answers -1.
    EXPECT_EQ(t.storylength(s + 1), -1);
}

TEST_F(HostText, AttributesOfRangesInEachFace)
{
    checkattrs<8>(box->story);
    checkattrs<7>(box->story);
    checkattrs<6>(box->story);
    EXPECT_EQ(host::livehandles(), 0);
}

TEST_F(HostText, RunsMergeAndSplit)
{
    host::charformat f;
    // Plain 0 to 6, bold 6 to 11 and plain 11 to 24.
    EXPECT_EQ(st->runcount(), 3);
    st->setchar(0, 24, f); // all plain again
    EXPECT_EQ(st->runcount(), 1);
    f.size = 9 << 16;
    st->setchar(3, 5, f);
    st->setchar(5, 8, f);
    // The two touching ranges have the same format and join: 0 to 3, 3 to 8, 8 to 24.
    EXPECT_EQ(st->runcount(), 3);
    EXPECT_EQ(st->charat(2).size, 12 << 16);
    EXPECT_EQ(st->charat(3).size, 9 << 16);
    EXPECT_EQ(st->charat(7).size, 9 << 16);
    EXPECT_EQ(st->charat(8).size, 12 << 16);
    st->setchar(8, 24, f);
    // The rest now matches the middle run and joins it, leaving 0 to 3 and 3 to 24.
    EXPECT_EQ(st->runcount(), 2);
    // Position 24 is past the last character and answers with the last run's format.
    EXPECT_EQ(st->charat(24).size, 9 << 16);
    EXPECT_EQ(st->paragraphcount(), 3);
    EXPECT_EQ(st->paragraphof(11), 0); // the return ends its paragraph
    // Three paragraphs have the indexes 0 to 2, so 3 is refused.
    EXPECT_FALSE(st->setpara(3, {}));
}

TEST_F(HostText, CurrentDocumentBoxAndStory)
{
    xttextsvc<8> t = hosttable<xttextsvc<8>>(8, xtif_text);
    xtdocsvc<8> d = hosttable<xtdocsvc<8>>(8, xtif_document);
    EXPECT_EQ(d.curdoc(), doc->ref);
    // Making a document also makes it the current one.
    host::document& other = host::newdocument();
    EXPECT_EQ(d.curdoc(), other.ref);
    EXPECT_EQ(t.curstory(), 0) << "the box is in the other document";
    // The new box becomes current at once, which gives the service a story again.
    host::box& b2 = host::addtextbox(other, u"x");
    EXPECT_EQ(t.curstory(), b2.story);
    // Choosing a box brings its document along as the current one.
    host::setcurbox(box->ref);
    EXPECT_EQ(d.curdoc(), doc->ref);
    EXPECT_EQ(t.curstory(), box->story);
    host::setcurdocument(-1);
    EXPECT_EQ(d.curdoc(), -1);
    EXPECT_EQ(t.curstory(), 0);
    host::reset();
    // The function table fetched before the reset still answers.
    EXPECT_EQ(d.curdoc(), -1);
}

using HostDocuments = HostFixture;

TEST_F(HostDocuments, ChangesProjectAndMasterNames)
{
    xtdocsvc<8> d8 = hosttable<xtdocsvc<8>>(8, xtif_document);
    xtdocsvc<7> d7 = hosttable<xtdocsvc<7>>(7, xtif_document);
    xtdocsvc<6> d6 = hosttable<xtdocsvc<6>>(6, xtif_document);
    host::document& doc = host::newdocument();
    // The new master gets number 4, because the document already has "A-Master A" as number 3.
    EXPECT_EQ(host::addmaster(doc, u"B-Caf\u00E9 \u0152\u0100", u"Caf\u00E9"), 4);
    EXPECT_EQ(d8.docchanged(doc.ref, docchange_modified), 0);
    EXPECT_EQ(d6.docchanged(doc.ref, docchange_modified), 0);
    EXPECT_EQ(d6.docchanged(doc.ref, 1), 0);
    // Two of the three calls count. The change code 1 is accepted with 0 but does not add to the
    // number.
    EXPECT_EQ(doc.modified, 2);
    EXPECT_EQ(d8.docchanged(doc.ref + 1, docchange_modified), -43);
    xtprojref p = 0;
    EXPECT_EQ(d7.docproject(doc.ref, &p), 0);
    EXPECT_EQ(p, doc.project);
    xtlistref l = 0;
    int32 yes = -1;
    ASSERT_EQ(d7.pagelist(doc.ref, &l), 0);
    EXPECT_EQ(d7.listshowsmasters(l, &yes), 0);
    EXPECT_EQ(yes, 0);
    doc.showmasters = true;
    // The same list reference gives the new answer, so the setting is read from the document at
    // each call.
    EXPECT_EQ(d7.listshowsmasters(l, &yes), 0);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(d6.mastercount(doc.ref), 4);
    // An unknown document has a count of 0, not an error code.
    EXPECT_EQ(d6.mastercount(doc.ref + 1), 0);

    struct namecase { int32 n, form, result; std::u16string name; std::string latin; };
    // The applied form has the prefix and the other form has the bare name. In the byte form the
    // ligature is 0x8C, as in Windows-1252, and the letter without a byte becomes a question mark.
    // Form 2 is refused even for a master that exists.
    const namecase cases[] = {
        {3, mastername_applied, 0, u"A-Master A", "A-Master A"},
        {3, mastername_other, 0, u"Master A", "Master A"},
        {4, mastername_applied, 0, u"B-Caf\u00E9 \u0152\u0100", "B-Caf\xE9 \x8C?"},
        {4, mastername_other, 0, u"Caf\u00E9", "Caf\xE9"},
        {2, mastername_applied, -43, u"", ""},
        {5, mastername_applied, -43, u"", ""},
        {3, 2, -43, u"", ""},
    };
    for (const namecase& c : cases) {
        SCOPED_TRACE(testing::Message() << "master " << c.n << " form " << c.form);
        xthstr s = nullptr;
        // Face 8 hands out a string object the caller must release; the older faces write bytes
        // into the caller's buffer instead.
        EXPECT_EQ(d8.mastername(doc.ref, c.n, c.form, &s, nullptr), c.result);
        if (c.result == 0) {
            EXPECT_EQ(host::hstrtext(s), c.name);
            host::releasehstr(s);
        } else {
            EXPECT_EQ(s, nullptr);
        }
        char buf[256] = "untouched";
        EXPECT_EQ(d7.mastername(doc.ref, c.n, c.form, nullptr, buf), c.result);
        EXPECT_EQ(std::string(buf), c.result == 0 ? c.latin : "untouched");
        // Reset so that face 6 is not judged by what face 7 wrote.
        std::strcpy(buf, "untouched");
        EXPECT_EQ(d6.mastername(doc.ref, c.n, c.form, nullptr, buf), c.result);
        EXPECT_EQ(std::string(buf), c.result == 0 ? c.latin : "untouched");
    }
    // The four successful reads each made a string, and each was released in the loop.
    EXPECT_EQ(host::livestrings(), 0);
}
