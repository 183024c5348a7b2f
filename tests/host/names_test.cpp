// Tests of the services that pass names and texts: colours and fonts of the
// document model by name, dialog item texts, hyperlink anchor names, the
// error log, a missing file, and the picture service's answer until
// pictures exist.

#include <cstring>

#include "host/model/document.h"
#include "hosttest.h"
#include "xtapi/xtcolorfont.h"
#include "xtapi/xtdialog.h"
#include "xtapi/xterror.h"
#include "xtapi/xtfile.h"
#include "xtapi/xthyperlink.h"
#include "xtapi/xtpicture.h"

// Checks services that look things up by name or hand text back, mostly by running one question
// through several faces and comparing the answers in each face's string form. The colour and font
// tests share the document built in SetUp, whose ids they rely on; the dialog, anchor, error log
// and file tests use the plain host fixture and make what they need. A pattern runs through the
// tests: an output is preset, the call is made to fail, and the output is then checked, since the
// services differ in whether a failure leaves it alone or clears it.
class HostNames : public HostFixture {
protected:
    host::document* doc = nullptr;
    void SetUp() override
    {
        HostFixture::SetUp();
        doc = &host::newdocument();
        // Added colours are numbered in order from 8, and the tests below use 8 and 9 directly, so
        // adding another colour ahead of these would shift them.
        ASSERT_EQ(host::addcolor(*doc, u"Rot\u00E9"), 8);
        ASSERT_EQ(host::addcolor(*doc, u"PANTONE 185 C"), 9);
        ASSERT_EQ(host::addcolor(*doc, u"black"), -1) << "names are the host's, ignoring case";
        ASSERT_TRUE(host::addfont(*doc, 12, u"Helvetica"));
        ASSERT_TRUE(host::addfont(*doc, 40, u"Times New Roman"));
    }
};

TEST_F(HostNames, ColoursByNameAndId)
{
    xtcolorsvc<8> c8 = hosttable<xtcolorsvc<8>>(8, xtif_color);
    xtcolorsvc<7> c7 = hosttable<xtcolorsvc<7>>(7, xtif_color);
    xtcolorsvc<6> c6 = hosttable<xtcolorsvc<6>>(6, xtif_color);
    // The same name is held twice, as UTF-16 for face 8 and as Latin bytes for faces 7 and 6. An
    // id of -7 in a failing row means that the call must leave the output as it was.
    struct colorcase { std::u16string name; std::string latin; int32 result, id; };
    const colorcase cases[] = {
        {u"White", "White", 0, 0},     {u"Black", "Black", 0, 1},   {u"Cyan", "Cyan", 0, 5},
        {u"Magenta", "Magenta", 0, 6}, {u"Yellow", "Yellow", 0, 7}, {u"Rot\u00E9", "Rot\xE9", 0, 8},
        {u"ROT\u00C9", "ROT\xC9", 0, 8}, {u"pantone 185 c", "pantone 185 c", 0, 9},
        {u"Red", "Red", -43, -7},      {u"", "", -43, -7},          {u"Blac", "Blac", -43, -7},
    };
    for (const colorcase& c : cases) {
        SCOPED_TRACE(c.latin);
        xthstr s = host::newhstr(c.name);
        // Put back before the call on each face, because a success on one face would otherwise
        // hide a missing answer on the next.
        int32 id = -7;
        EXPECT_EQ(c8.findbyname(doc->ref, s, 0, &id), c.result);
        EXPECT_EQ(id, c.id);
        host::releasehstr(s);
        id = -7;
        EXPECT_EQ(c7.findbyname(doc->ref, c.latin.c_str(), 0, &id), c.result);
        EXPECT_EQ(id, c.id);
        id = -7;
        EXPECT_EQ(c6.findbyname(doc->ref, c.latin.c_str(), 0, &id), c.result);
        EXPECT_EQ(id, c.id);
    }
    int32 id = -7;
    // The document is looked up first: Black exists in the document made here, but not under an
    // unknown reference.
    EXPECT_EQ(c7.findbyname(doc->ref + 1, "Black", 0, &id), -43);
    EXPECT_EQ(c7.findbyname(doc->ref, nullptr, 0, &id), -43);

    // names of the current document's colours
    xthfstr f = host::newhfstr(u"old");
    EXPECT_EQ(c8.name(8, 0, 0, f), 0);
    EXPECT_EQ(host::hfstrtext(f), u"Rot\u00E9");
    // Id 2 has no colour in this document, and the string keeps the name from the call before.
    EXPECT_EQ(c8.name(2, 0, 0, f), -43);
    EXPECT_EQ(host::hfstrtext(f), u"Rot\u00E9");
    char buf[256] = "untouched";
    EXPECT_EQ(c7.name(6, 0, 0, buf), 0);
    EXPECT_STREQ(buf, "Magenta");
    EXPECT_EQ(c6.name(8, 0, 0, buf), 0);
    EXPECT_STREQ(buf, "Rot\xE9");
    std::strcpy(buf, "untouched");
    // On faces 7 and 6 the name goes straight into the caller's buffer, so a failed lookup must
    // not write even a terminator.
    EXPECT_EQ(c6.name(99, 0, 0, buf), -43);
    EXPECT_STREQ(buf, "untouched");
}

TEST_F(HostNames, FontsByNameGiveTheHostsSpelling)
{
    xtfontsvc<8> f8 = hosttable<xtfontsvc<8>>(8, xtif_font);
    xtfontsvc<6> f6 = hosttable<xtfontsvc<6>>(6, xtif_font);
    xthstr s = host::newhstr(u"times new ROMAN");
    xthfstr spelling = host::newhfstr(u"");
    int16 font = -1;
    // The search ignores case and the answer carries the document's own spelling in a second
    // string; the text searched for is a separate object.
    EXPECT_EQ(f8.findbyname(0, s, 0, 0, &font, spelling), 0);
    EXPECT_EQ(font, 40);
    EXPECT_EQ(host::hfstrtext(spelling), u"Times New Roman");
    host::releasehstr(s);
    s = host::newhstr(u"Arial");
    // A miss leaves the spelling of the earlier hit in place, so callers have to go by the result
    // code.
    EXPECT_EQ(f8.findbyname(0, s, 0, 0, &font, spelling), -43);
    EXPECT_EQ(host::hfstrtext(spelling), u"Times New Roman");

    char name[256] = "HELVETICA";
    font = -1;
    // Here one buffer serves for both input and output: HELVETICA goes in and Helvetica replaces
    // it.
    EXPECT_EQ(f6.findbyname(0, name, 0, 0, &font), 0);
    EXPECT_EQ(font, 12);
    EXPECT_STREQ(name, "Helvetica");
    std::strcpy(name, "Helv");
    EXPECT_EQ(f6.findbyname(0, name, 0, 0, &font), -43);
    EXPECT_STREQ(name, "Helv");
    // a name buffer without a NUL is read no further than its 256 bytes
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(f6.findbyname(0, name, 0, 0, &font), -43);
    // Fonts are looked up in the current document. With none current, even a name that was found
    // above gives -43.
    host::setcurdocument(-1);
    std::strcpy(name, "Helvetica");
    EXPECT_EQ(f6.findbyname(0, name, 0, 0, &font), -43);
}

using HostDialogs = HostFixture;

TEST_F(HostDialogs, ItemTextsInEachFace)
{
    xtdlgsvc<8> d8 = hosttable<xtdlgsvc<8>>(8, xtif_dialog);
    xtdlgsvc<7> d7 = hosttable<xtdlgsvc<7>>(7, xtif_dialog);
    xtdlgsvc<6> d6 = hosttable<xtdlgsvc<6>>(6, xtif_dialog);
    xthstr s = host::newhstr(u"Caf\u00E9 \u20AC \u0100");
    EXPECT_EQ(d8.settext(21101, s), 0);
    host::releasehstr(s);
    EXPECT_EQ(host::itemtext(21101), u"Caf\u00E9 \u20AC \u0100");
    xthstr out = nullptr;
    EXPECT_EQ(d7.getedittext(21101, &out, 0, 0), 0); // one slot, whatever the item kind
    EXPECT_EQ(host::hstrtext(out), u"Caf\u00E9 \u20AC \u0100");
    host::releasehstr(out);
    unsigned char p[256];
    std::memset(p, 0xEE, sizeof p);
    EXPECT_EQ(d6.getcombotext(21101, p, 0, 0, 0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "Caf\xE9 \x80 ?");
    const unsigned char set[] = {3, 'a', 0xE9, 'c'};
    EXPECT_EQ(d6.setedittext(21102, set, 0), 0);
    EXPECT_EQ(host::itemtext(21102), u"a\u00E9c");
    // Clearing leaves an empty text, which is not the same as an item never set: that one has no
    // value at all, as item 99 shows below.
    EXPECT_EQ(d8.setcombotext(21102, nullptr, 0, 0), 0); // null clears
    EXPECT_EQ(host::itemtext(21102), u"");

    // long texts: at most 256 units, 255 bytes
    host::setitemtext(7, std::u16string(300, u'z'));
    EXPECT_EQ(d8.gettext(7, &out), 0);
    EXPECT_EQ(host::hstrtext(out), std::u16string(256, u'z'));
    host::releasehstr(out);
    EXPECT_EQ(d6.gettext(7, p), 0);
    // One unit fewer than face 8 gives, since 255 is the most a length byte can hold.
    EXPECT_EQ(p[0], 255);

    // an item never set
    EXPECT_EQ(d8.gettext(99, &out), -43);
    // The variable still held the string released above, so the failed call must have set it to
    // null. The face 6 buffer is left alone instead.
    EXPECT_EQ(out, nullptr);
    p[0] = 9;
    EXPECT_EQ(d6.gettext(99, p), -43);
    EXPECT_EQ(p[0], 9);
    EXPECT_FALSE(host::itemtext(99).has_value());
    EXPECT_EQ(host::livestrings(), 0);
}

using HostAnchors = HostFixture;

TEST_F(HostAnchors, AnchorNamesOverRanges)
{
    xtlinksvc<8> l8 = hosttable<xtlinksvc<8>>(8, xtif_hyperlink);
    xtlinksvc<6> l6 = hosttable<xtlinksvc<6>>(6, xtif_hyperlink);
    host::document& doc = host::newdocument();
    host::box& b = host::addtextbox(doc, u"see chapter one here");
    host::story* st = host::findstory(b.story);
    // The end is exclusive: the word chapter takes positions 4 to 10, and 11 is the space after
    // it. The second anchor is empty and sits at 12.
    st->addanchor(4, 11, u"chap\u00EEtre");
    st->addanchor(12, 12, u"point");
    struct anchorcase { int32 start; int32 result; std::u16string name; };
    // Each row asks about the single position from start to start + 1. Position 3 stops just short
    // of the anchor at 4, while the empty anchor at 12 is still found.
    const anchorcase cases[] = {
        {4, 0, u"chap\u00EEtre"}, {10, 0, u"chap\u00EEtre"}, {11, -43, u""},
        {12, 0, u"point"},        {3, -43, u""},             {-1, -43, u""},
    };
    for (const anchorcase& c : cases) {
        SCOPED_TRACE(c.start);
        xthfstr f = host::newhfstr(u"none");
        // Passed by pointer, so the call could move it; the check below shows that it does not,
        // whether an anchor is found or not.
        int32 start = c.start;
        EXPECT_EQ(l8.anchorname(b.story, &start, c.start + 1, f), c.result);
        EXPECT_EQ(host::hfstrtext(f), c.result == 0 ? c.name : u"none");
        EXPECT_EQ(start, c.start);
        char buf[256] = "none";
        EXPECT_EQ(l6.anchorname(b.story, &start, c.start + 1, buf), c.result);
        std::string latin;
        for (char16_t u : c.name)
            latin += char(u);
        EXPECT_EQ(std::string(buf), c.result == 0 ? latin : "none");
    }
    int32 start = 4;
    char buf[256];
    EXPECT_EQ(l6.anchorname(b.story + 1, &start, 5, buf), -43);
    EXPECT_EQ(l6.anchorname(b.story, nullptr, 5, buf), -43);
}

using HostErrorLog = HostFixture;

TEST_F(HostErrorLog, ReportsAndCursorAreKept)
{
    xterrsvc e = hosttable<xterrsvc>(6, xtif_error);
    e.reporterror(-43, "vo.ini");
    // A null text is logged as an empty one, so entries can be read without a null check.
    e.reporterror(-108, nullptr);
    e.setcursor(cursor_busy);
    ASSERT_EQ(host::errorlog().size(), 2u);
    EXPECT_EQ(host::errorlog()[0].code, -43);
    EXPECT_EQ(host::errorlog()[0].what, "vo.ini");
    EXPECT_EQ(host::errorlog()[1].what, "");
    EXPECT_EQ(host::cursor(), cursor_busy);
    host::reset();
    EXPECT_TRUE(host::errorlog().empty());
    EXPECT_EQ(host::cursor(), cursor_standard);
}

// Files are real (tests/host/files_test.cpp): a missing one is "not found";
// pictures are not imported yet.
TEST_F(HostErrorLog, MissingFilesAreNotFoundAndPicturesAreNotThereYet)
{
    xtfilesvc<8> f8 = hosttable<xtfilesvc<8>>(8, xtif_file);
    xtfilesvc<7> f7 = hosttable<xtfilesvc<7>>(7, xtif_file);
    xtpicsvc<6> p6 = hosttable<xtpicsvc<6>>(6, xtif_picture);
    host::setprefsfolder("/nonexistent-morvit-folder");
    filespec fs{};
    std::strcpy(fs.name, "C:\\nonexistent-morvit-folder\\file.txt");
    // Starts as 5, and the object below as a non-null pointer, to show that failed opens reset
    // both.
    int16 ref = 5;
    xtfsobj o = reinterpret_cast<xtfsobj>(1);
    EXPECT_EQ(f8.openspec(&fs, fileperm_read, &ref), -43);
    EXPECT_EQ(ref, 0);
    EXPECT_EQ(f7.openbyname("Morvit.prf", fileloc_preferences, fileperm_readwrite, &ref), -43);
    EXPECT_EQ(f8.newspecobj(&fs, &o), -43);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(p6.importfile(&fs, 1, 0, 0, 0), -1);
}
