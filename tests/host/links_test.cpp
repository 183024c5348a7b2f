// Tests of the hyperlink service's named anchors (whether a name can be
// used, making an anchor at a position, reading its name back) and of
// hyperlinks found by description, made and applied over ranges, in each
// face.

#include <cstring>
#include <string>

#include "host/model/document.h"
#include "hosttest.h"
#include "xtapi/xthyperlink.h"
#include "xtapi/xttext.h"

namespace {

// Checks named anchors and hyperlinks through the service tables of the faces and then looks at
// the document's model to see what really changed. SetUp makes one document with two text boxes:
// one already holds the anchor "#taken", the other is the box the tests work on. The answer about
// a name depends on which of the two asks. The hyperlink checks are one template run for each
// face, with a helper that builds the face's own form of description, and the last test edits the
// story directly.
class HostLinks : public HostFixture {
protected:
    host::document* doc = nullptr;
    host::box* box = nullptr;
    host::box* other = nullptr;
    host::story* st = nullptr;

    void SetUp() override
    {
        HostFixture::SetUp();
        doc = &host::newdocument();
        other = &host::addtextbox(*doc, u"elsewhere");
        box = &host::addtextbox(*doc, u"see here");
        st = host::findstory(box->story);
        host::findstory(other->story)->addanchor(0, 4, u"#taken");
    }
};

}  // namespace

TEST_F(HostLinks, CanNameAndMakeAnchorFace8)
{
    xtlinksvc<8> l = hosttable<xtlinksvc<8>>(8, xtif_hyperlink);
    xthstr mine = host::newhstr(u"#mine"), taken = host::newhstr(u"#taken");
    xthstr empty = host::newhstr(u"");
    EXPECT_EQ(l.canname(box->ref, mine), linkname_free);
    EXPECT_EQ(l.canname(box->ref, taken), linkname_taken);
    // The same name is taken for one box and its own for the box whose story holds the anchor.
    EXPECT_EQ(l.canname(other->ref, taken), linkname_ours);
    EXPECT_EQ(l.canname(box->ref, empty), -43);
    EXPECT_EQ(l.canname(box->ref + 100, mine), -43);
    // one position is inserted; the name then counts as the story's own
    ASSERT_EQ(l.makeanchor(box->story, 4, mine), 0);
    // The 8 characters of "see here" and the anchor's own position make 9.
    EXPECT_EQ(st->length(), 9);
    EXPECT_EQ(st->kindat(4), host::posk_anchor);
    EXPECT_EQ(l.canname(box->ref, mine), linkname_ours);
    EXPECT_EQ(l.canname(other->ref, mine), linkname_taken);
    // Using the name again is allowed within the same story and inserts a second anchor, so the
    // length grows to 10. That is why 11 is out of range below.
    ASSERT_EQ(l.makeanchor(box->story, 4, mine), 0); // the story's own name again
    EXPECT_EQ(st->length(), 10);
    EXPECT_EQ(l.makeanchor(box->story, 0, taken), -43);
    EXPECT_EQ(l.makeanchor(box->story, 11, mine), -43);
    EXPECT_EQ(l.makeanchor(box->story + 100, 0, mine), -43);
    EXPECT_EQ(st->length(), 10);
    // the name read back where the anchor stands, *start moved onto it
    xthfstr f = host::newhfstr(u"none");
    // The search runs from 3 up to the limit 6 and stops at the first anchor, at 4. From 6 to 8
    // there is none, and start keeps its value.
    int32 start = 3;
    EXPECT_EQ(l.anchorname(box->story, &start, 6, f), 0);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(host::hfstrtext(f), u"#mine");
    start = 6;
    EXPECT_EQ(l.anchorname(box->story, &start, 8, f), -43);
    EXPECT_EQ(start, 6);
    // deleting the anchors frees the name
    EXPECT_EQ(st->erase(4, 6), 2);
    EXPECT_EQ(l.canname(other->ref, mine), linkname_free);
    host::releasehstr(mine);
    host::releasehstr(taken);
    host::releasehstr(empty);
    hostservice<xthfstrsvc>(8, xtsvc_hfstr, xtcopy_hfstr).release(f);
}

TEST_F(HostLinks, CanNameAndMakeAnchorFace6)
{
    xtlinksvc<6> l = hosttable<xtlinksvc<6>>(6, xtif_hyperlink);
    // Face 6 takes names as 8-bit strings. The byte E9 must arrive in the story as U+00E9 and come
    // back as the same byte.
    EXPECT_EQ(l.canname(box->ref, "#caf\xE9"), linkname_free);
    ASSERT_EQ(l.makeanchor(box->story, 0, "#caf\xE9"), 0);
    EXPECT_EQ(st->hasanchor(u"#caf\u00E9"), true);
    // Face 6 has its own value for a name the story already holds, so the constant of face 8
    // cannot be used here.
    EXPECT_EQ(l.canname(box->ref, "#caf\xE9"), linkname_ours6);
    EXPECT_EQ(l.canname(box->ref, "#taken"), linkname_taken);
    EXPECT_EQ(l.canname(box->ref, nullptr), -43);
    EXPECT_EQ(l.makeanchor(box->story, 0, nullptr), -43);
    char buf[256] = "none";
    int32 start = 0;
    EXPECT_EQ(l.anchorname(box->story, &start, 1, buf), 0);
    EXPECT_STREQ(buf, "#caf\xE9");
}

namespace {

// A description of each face: kind, page, name, destination.
template <int H>
struct desc {
    // Zeroed first, so text shorter than the fixed fields of faces 7 and 6 ends in a NUL.
    xtlinkdesc<H> d{};
    desc(int32 kind, int32 page, const char16_t* name, const char* dest)
    {
        d.kind = kind;
        d.page = page;
        std::u16string n(name);
        // The fields have different types in each face, so the branches must be chosen at compile
        // time; the others would not compile.
        if constexpr (H == 8) {
            d.name = host::newhstr(n);
            d.dest = dest ? host::newhstr(std::u16string(dest, dest + std::strlen(dest))) : nullptr;
        } else if constexpr (H == 7) {
            n.copy(d.name, 255);
            // The copy above writes no NUL, so the name's length is passed in its own field.
            d.namelen = int16(n.size());
            std::strncpy(d.dest, dest ? dest : "", 255);
        } else {
            for (size_t i = 0; i < n.size(); ++i)
                d.name[i] = char(n[i]);
            std::strncpy(d.dest, dest ? dest : "", 255);
        }
    }
    // In face 8 the description owns two string handles. Copying a desc would release them twice.
    ~desc()
    {
        if constexpr (H == 8) {
            host::releasehstr(d.name);
            host::releasehstr(d.dest);
        }
    }
};

// Runs the same steps for one face. The list is cleared first so that ids start at 1 again; an id
// is the place in the list plus one, so id 2 is hyperlinks[1].
template <int H>
void findnewapply(host::document* doc, host::box* box)
{
    SCOPED_TRACE(testing::Message() << "face " << H);
    xtlinksvc<H> l = hosttable<xtlinksvc<H>>(H, xtif_hyperlink);
    doc->hyperlinks.clear();
    int32 before = host::addhyperlink(doc->ref, link_url, u"site", u"http://example.org");
    ASSERT_EQ(before, 1);
    desc<H> url(link_url, 0, u"site", "http://example.org");
    // It differs from the first description in the destination alone, so finding it must fail
    // until it is made.
    desc<H> other(link_url, 0, u"site", "http://example.net");
    desc<H> page(link_page, 12, u"p", nullptr);
    int32 id = -1;
    EXPECT_EQ(l.findlink(doc->ref, &url.d, &id), 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(l.findlink(doc->ref, &other.d, &id), -43);
    EXPECT_EQ(id, 0);
    ASSERT_EQ(l.newlink(doc->ref, &other.d, &id), 0);
    EXPECT_EQ(id, 2);
    ASSERT_EQ(l.newlink(doc->ref, &page.d, &id), 0);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(l.findlink(doc->ref, &page.d, &id), 0);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(doc->hyperlinks[1].dest, u"http://example.net");
    EXPECT_EQ(doc->hyperlinks[2].page, 12);
    EXPECT_EQ(l.findlink(doc->ref + 9, &url.d, &id), -43);
    EXPECT_EQ(l.newlink(doc->ref, nullptr, &id), -43);

    host::story* st = host::findstory(box->story);
    st->settext(u"see here");
    // Ranges leave out their end: 0 to 3 is "see" and 4 to 8 is "here". The two refused calls
    // below must add no link.
    EXPECT_EQ(l.applylink(box->story, 0, 3, 2), 0);
    EXPECT_EQ(l.applylink(box->story, 4, 8, 3), 0);
    EXPECT_EQ(l.applylink(box->story, 0, 3, 4), -43); // no such hyperlink
    EXPECT_EQ(l.applylink(box->story + 99, 0, 3, 1), -43);
    ASSERT_EQ(st->links().size(), 2u);
    EXPECT_EQ(st->links()[0].end, 3);
    EXPECT_EQ(st->links()[1].id, 3);
}

}  // namespace

TEST_F(HostLinks, FindMakeAndApplyHyperlinks)
{
    findnewapply<8>(doc, box);
    findnewapply<7>(doc, box);
    findnewapply<6>(doc, box);
}

TEST_F(HostLinks, TextInsertedAtALinksEdgeStaysOutside)
{
    st->applylink(4, 8, 1); // "here"
    // The link starts as 4 to 8. Text at its end leaves it alone, text at its start shifts it to 5
    // to 9, and text inside stretches it to 5 to 10.
    st->insert(8, u"!", nullptr);
    st->insert(4, u"[", nullptr);
    st->insert(7, u"-", nullptr); // inside: joins the link
    EXPECT_EQ(st->text(), u"see [he-re!");
    ASSERT_EQ(st->links().size(), 1u);
    EXPECT_EQ(st->links()[0].start, 5);
    EXPECT_EQ(st->links()[0].end, 10);
    // This removes "e-r" from "he-re", so the end moves back by three, from 10 to 7.
    st->erase(6, 9);
    EXPECT_EQ(st->links()[0].end, 7);
}
