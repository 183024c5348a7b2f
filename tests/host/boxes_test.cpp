// Tests of the host's boxes as the box, picture, geometry, hyperlink and
// per-box data services hand them out: record copies laid out per face,
// stored back and tracked until released; names, anchored boxes, chains;
// pictures with their files and data; free shapes; fault switches and
// what is left alive after.

#include <cstring>
#include <functional>

#include "host/model/document.h"
#include "hosttest.h"
#include "win/linkfile.h"
#include "xtapi/xtbox.h"
#include "xtapi/xtboxrec.h"
#include "xtapi/xtfile.h"
#include "xtapi/xtgeometry.h"
#include "xtapi/xthyperlink.h"
#include "xtapi/xtmemory.h"
#include "xtapi/xtpicture.h"

using host::boxlay;

namespace {

// A copy of the box's record through face H's box service, as bytes; the
// copy is released.
template <int H>
std::vector<uint8_t> fetchrecord(xtboxref b)
{
    // The face number H selects both the service table and the record layout, so the two always
    // agree in here.
    xtboxsvc bx = hosttable<xtboxsvc>(H, xtif_box);
    void* rec = nullptr;
    EXPECT_EQ(bx.getboxrecord(b, &rec), 0);
    // An empty vector makes the caller's size check fail instead of letting a null record be read.
    if (rec == nullptr)
        return {};
    const uint8_t* p = static_cast<const uint8_t*>(rec);
    // The bytes are copied out before the release, after which rec may no longer be read. The
    // length comes from the face's layout because the service does not report it.
    std::vector<uint8_t> v(p, p + xtboxlayout<H>::size);
    bx.releaseboxrecord(rec, 1);
    return v;
}

template <class T>
T field(const std::vector<uint8_t>& rec, int32 off)
{
    // boxfield gets a bare pointer and cannot check the range: the caller keeps off plus the size
    // of T within the record of the face it came from.
    return boxfield<T>(rec.data(), off);
}

}  // namespace

// Starts each test with a reset host and one new document. The document is handed out by the host
// by reference, so doc is never freed here.
class HostBoxes : public HostFixture {
protected:
    host::document* doc = nullptr;

    void SetUp() override
    {
        // Several tests compare the counters of copies, handles, shapes and bad releases with
        // absolute numbers, so nothing may be carried over from an earlier test.
        host::reset();
        doc = &host::newdocument();
    }
};

// Each kind of box has its content kind, shape and flags where every face
// puts them, and face 6's text part 86 bytes lower than face 8's.
template <int H>
static void checkkinds(host::document& d)
{
    struct kindcase {
        const char* what;
        xtboxref box;
        uint8 content, shape;
        uint16 flagsb;
        int32 right; // points: a 1 x 1 table is one 72-point column wide
    };
    xtboxref text = host::addtextbox(d, u"x").ref;
    xtboxref pic = host::newpicturebox(d.ref);
    xtboxref empty = host::newemptybox(d.ref);
    xtboxref line = host::newlinebox(d.ref);
    xtboxref table = host::newtable(d.ref, 1, 1);
    // The first three rows and the line share a right edge of 336 points. The table ends at 108,
    // its single column of 72 points starting at 36.
    const kindcase cases[] = {
        {"text", text, boxcontent_text, 5, 0, 336},
        {"picture", pic, boxcontent_picture, 5, 0, 336},
        {"empty", empty, boxcontent_none, 5, 0, 336},
        {"line", line, boxcontent_none, 1, 0, 336},
        {"table", table, boxcontent_table, 5, boxflagb_table, 108},
    };
    typedef xtboxlayout<H> L;
    for (const kindcase& c : cases) {
        SCOPED_TRACE(testing::Message() << "face " << H << " " << c.what);
        std::vector<uint8_t> rec = fetchrecord<H>(c.box);
        // Stops before the field reads, which would run past a short vector. The totals differ by
        // 82 although the text and picture fields lie 86 bytes apart, so one face's size cannot be
        // worked out from the other's by that shift.
        ASSERT_EQ(rec.size(), size_t(H == 6 ? 456 : 538));
        EXPECT_EQ(rec, host::boxrecordbytes(c.box, H));
        EXPECT_EQ(field<uint8>(rec, 40), c.content);
        EXPECT_EQ(field<uint8>(rec, 41), c.shape);
        EXPECT_EQ(field<uint16>(rec, 38), c.flagsb);
        // Of these kinds just the table has a flag, so the same comparison demands a nonzero value
        // for it and zero for the others.
        EXPECT_EQ(field<int32>(rec, 210) != 0, c.flagsb != 0) << "table value";
        // Coordinates are 16.16 fixed point, with whole points in the upper half: 36 points are 36
        // * 0x10000 = 0x240000.
        EXPECT_EQ(field<int32>(rec, 146), 36 * 0x10000) << "top";
        // Within the bounds, the bottom lies at + 8 and the right edge at + 12. Their start is
        // taken from the layout of the face.
        EXPECT_EQ(field<int32>(rec, L::bounds + 12), c.right * 0x10000) << "right";
        if (c.content == boxcontent_text) {
            // The shift between the faces in numbers: 422 - 86 = 336, and for the picture's scale
            // below 410 - 86 = 324.
            EXPECT_EQ(field<uint8>(rec, H == 6 ? 336 : 422), 1) << "columns";
        }
        if (c.content == boxcontent_picture) {
            // In 16.16 fixed point 0x10000 is 1.0, so a new picture box has its picture unscaled.
            EXPECT_EQ(field<int32>(rec, H == 6 ? 324 : 410), 0x10000) << "x scale";
        }
    }
}

TEST_F(HostBoxes, RecordsHoldKindShapeAndFlagsAtEachFacesOffsets)
{
    // The face is a template argument, needed at compile time for the layout, so the calls are
    // written out instead of looped.
    checkkinds<8>(*doc);
    checkkinds<7>(*doc);
    checkkinds<6>(*doc);
    EXPECT_EQ(host::liverecordcopies(), 0);
}

// A record stored through face 6 changes what face 8 reads at its own
// offsets, and leaves the bytes only face 8 has as they were.
TEST_F(HostBoxes, StoringThroughOneFaceIsSeenThroughTheOthers)
{
    host::box& b = host::addtextbox(*doc, u"abc");
    // The pattern A0 to AF repeats every 16 bytes; zeroed bytes, or bytes moved by a few places,
    // would no longer match it.
    for (int k = 0; k < boxrec6gap; ++k)
        b.record[size_t(boxrec6gapstart + k)] = uint8_t(0xA0 + k % 16);
    // Copied before the store, which may change b.record. The comparison further down needs the
    // bytes as they were.
    std::vector<uint8_t> gap(b.record.begin() + boxrec6gapstart,
                             b.record.begin() + boxrec6gapstart + boxrec6gap);

    xtboxsvc b6 = hosttable<xtboxsvc>(6, xtif_box);
    void* rec = nullptr;
    ASSERT_EQ(b6.getboxrecord(b.ref, &rec), 0);
    setboxfield<uint16>(rec, xtboxlayout<6>::textflags, 0x0446);
    setboxfield<int32>(rec, xtboxlayout<6>::firstbase, 7 * 0x10000);
    setboxfield<int32>(rec, xtboxlayout<6>::bounds + 8, 400 * 0x10000);
    // Storing does not hand the copy over: the caller still has to release it, as the next line
    // does.
    EXPECT_EQ(b6.storeboxrecord(b.ref, rec), 0);
    b6.releaseboxrecord(rec, 1);

    std::vector<uint8_t> r8 = fetchrecord<8>(b.ref);
    // The literal offset checks the layout constant used for writing: 392 in face 8 is 306 in face
    // 6, 86 bytes lower.
    EXPECT_EQ(field<uint16>(r8, 392), 0x0446);
    EXPECT_EQ(field<int32>(r8, xtboxlayout<8>::firstbase), 7 * 0x10000);
    // The new bottom is read from the box itself, which shows that the store reached its geometry
    // and not just the bytes of the record.
    EXPECT_EQ(host::getboxbounds(b).bottom, 400 * 0x10000);
    EXPECT_TRUE(std::equal(gap.begin(), gap.end(), r8.begin() + boxrec6gapstart));
    EXPECT_EQ(host::recordstores(), 1);

    // and back the other way: face 7 stores, face 6 reads
    xtboxsvc b7 = hosttable<xtboxsvc>(7, xtif_box);
    ASSERT_EQ(b7.getboxrecord(b.ref, &rec), 0);
    setboxfield<uint16>(rec, xtboxlayout<7>::textflags, 0x0002);
    EXPECT_EQ(b7.storeboxrecord(b.ref, rec), 0);
    b7.releaseboxrecord(rec, 1);
    EXPECT_EQ(field<uint16>(fetchrecord<6>(b.ref), 306), 0x0002);

    // r8 holds a full record, so the unknown box is the one thing wrong here. The next call swaps
    // the roles: a known box and no record.
    EXPECT_EQ(b6.storeboxrecord(9999, r8.data()), -43);
    EXPECT_EQ(b6.storeboxrecord(b.ref, nullptr), -43);
}

// Copies are the caller's until released; a release of anything else is
// counted and frees nothing; a changed copy does not change the box.
TEST_F(HostBoxes, CopiesAreTrackedUntilReleased)
{
    xtboxsvc bx = hosttable<xtboxsvc>(8, xtif_box);
    xtboxref b = host::newpicturebox(doc->ref);
    void* one = nullptr;
    void* two = nullptr;
    ASSERT_EQ(bx.getboxrecord(b, &one), 0);
    ASSERT_EQ(bx.getboxrecord(b, &two), 0);
    EXPECT_NE(one, two);
    EXPECT_EQ(host::liverecordcopies(), 2);
    // Offset 40 is the content kind. It is changed in the copy and never stored, so the box must
    // still answer picture.
    setboxfield<uint8>(one, 40, 3);
    EXPECT_EQ(host::boxcontent(*host::findbox(b)), boxcontent_picture);
    bx.releaseboxrecord(one, 1);
    bx.releaseboxrecord(one, 1);
    int local = 0;
    // The two bad releases counted below are the second one of `one` and this address of a local
    // variable. The null on the next line is ignored and not counted.
    bx.releaseboxrecord(&local, 1);
    bx.releaseboxrecord(nullptr, 1);
    EXPECT_EQ(host::liverecordcopies(), 1);
    EXPECT_EQ(host::recordcopies(), std::vector<const void*>{two});
    EXPECT_EQ(host::badrecordreleases(), 2);
    bx.releaseboxrecord(two, 1);
    EXPECT_EQ(host::liverecordcopies(), 0);

    // Starts out as a non-null pointer to show that a failed fetch clears it, so a caller may test
    // the pointer as well as the answer.
    void* none = &local;
    EXPECT_EQ(bx.getboxrecord(12345, &none), -43);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(bx.getboxrecord(b, nullptr), -43);
    EXPECT_EQ(host::liverecordcopies(), 0);
}

TEST_F(HostBoxes, NamesAreNulTerminatedUtf16OfAtMostTwentyUnits)
{
    xtboxref b = host::newpicturebox(doc->ref);
    xtboxref unnamed = host::newemptybox(doc->ref);
    // Nineteen letters and one accented one make exactly 20 UTF-16 units. The accented letter is
    // one unit here but would be two bytes in UTF-8.
    const std::u16string twenty = u"ABCDEFGHIJKLMNOPQRS\u00e9";
    EXPECT_TRUE(host::namebox(b, twenty));
    // The 21-unit name is refused and not cut; the reads below show that the earlier name stays in
    // place.
    EXPECT_FALSE(host::namebox(b, twenty + u"x"));
    for (int face : {8, 7}) {
        SCOPED_TRACE(face);
        xtboxsvc bx = hosttable<xtboxsvc>(face, xtif_box);
        // boxnamesize counts bytes, so half of it is the number of char16_t units.
        char16_t name[boxnamesize / 2];
        // Filled with nonzero bytes so that the end of the string has to come from the service and
        // not from a buffer that happened to be zero.
        std::memset(name, 0xEE, sizeof name);
        EXPECT_EQ(bx.getboxname(b, name), 0);
        EXPECT_EQ(std::u16string(name), twenty);
        std::memset(name, 0xEE, sizeof name);
        EXPECT_EQ(bx.getboxname(unnamed, name), -43);
        // Without a name the answer is -43, yet the buffer holds an empty string and can be read.
        EXPECT_EQ(name[0], 0);
        EXPECT_EQ(bx.getboxname(777, name), -43);
        EXPECT_EQ(bx.getboxname(b, nullptr), -43);
    }
    // Face 6 has no such entry and leaves the pointer null, so code serving several faces must
    // test it before calling.
    EXPECT_EQ(hosttable<xtboxsvc>(6, xtif_box).getboxname, nullptr);
}

// An anchored box is found at its item's first position only; anchoring
// refuses a second anchoring, its own story and positions inside items.
TEST_F(HostBoxes, AnchoredBoxesAreFoundAtTheirItem)
{
    host::box& main = host::addtextbox(*doc, u"abcd");
    xtboxref pic = host::newpicturebox(doc->ref);
    xtboxref table = host::newtable(doc->ref, 2, 2);
    ASSERT_TRUE(host::placebox(main.ref, 0));
    // An anchored item takes three positions: this one fills 2 to 4, which makes 3 an inside
    // position and 5 the first one behind it. With both items the story grows from 4 to 4 + 3 + 3
    // = 10.
    EXPECT_EQ(host::anchorboxat(pic, main.story, 2), 0);
    EXPECT_EQ(host::anchorboxat(pic, main.story, 0), -43) << "anchored already";
    EXPECT_EQ(host::anchorboxat(table, main.story, 3), -43) << "inside the item";
    EXPECT_EQ(host::anchorboxat(table, main.story, 99), -43);
    EXPECT_EQ(host::anchorboxat(main.ref, main.story, 0), -43) << "its own story";
    EXPECT_EQ(host::anchorboxat(table, main.story, 5), 0);
    EXPECT_EQ(host::findbox(pic)->page, 0) << "takes the page of the story's box";
    EXPECT_EQ(host::boxstory(main.ref)->length(), 10);
    // once its item is gone the box can be anchored again
    xtboxref line = host::newlinebox(doc->ref);
    // The box added here has to be the current one: the line is anchored through curbox() and its
    // item erased through `other`, and both must mean the same story.
    host::story* other = host::boxstory(host::addtextbox(*doc, u"xy").ref);
    ASSERT_EQ(host::anchorboxat(line, host::curbox()->story, 1), 0);
    // The arguments cover less than the item, but an item goes as a whole, hence the answer 3.
    // With it gone, the box counts as free again.
    EXPECT_EQ(other->erase(1, 2), 3);
    EXPECT_EQ(host::anchorboxat(line, host::curbox()->story, 0), 0);
    for (int face : {8, 7, 6}) {
        SCOPED_TRACE(face);
        xtboxsvc bx = hosttable<xtboxsvc>(face, xtif_box);
        struct poscase {
            int32 pos;
            xtboxref box;
        };
        // Besides the two items, this covers plain text (0), the end of the story (10) and a
        // position before its start (-1), which answer 0 and not an error.
        const poscase cases[] = {{2, pic}, {3, 0}, {4, 0}, {5, table}, {0, 0}, {10, 0}, {-1, 0}};
        for (const poscase& c : cases)
            EXPECT_EQ(bx.anchoredbox(main.story, c.pos), c.box) << "pos " << c.pos;
        EXPECT_EQ(bx.anchoredbox(0, 2), 0);
    }
}

TEST_F(HostBoxes, ChainsLinkTextBoxesSharingOneStory)
{
    host::box& a = host::addtextbox(*doc, u"flowing text");
    // A box can join a chain as the next one while its own story is empty; that is why b and c are
    // made without text and `full` is refused.
    xtboxref b = host::addtextbox(*doc, u"").ref;
    xtboxref c = host::addtextbox(*doc, u"").ref;
    xtboxref full = host::addtextbox(*doc, u"own").ref;
    xtboxref pic = host::newpicturebox(doc->ref);
    EXPECT_FALSE(host::chainafter(a.ref, full)) << "its text would be lost";
    EXPECT_FALSE(host::chainafter(a.ref, pic));
    EXPECT_FALSE(host::chainafter(a.ref, a.ref));
    EXPECT_TRUE(host::chainafter(a.ref, b));
    EXPECT_FALSE(host::chainafter(a.ref, c)) << "a has a next box";
    // Accepting this would close the chain into a ring, and a walk along chainnext would never
    // reach the 0 that ends it.
    EXPECT_FALSE(host::chainafter(b, a.ref)) << "a is in a chain already";
    EXPECT_TRUE(host::chainafter(b, c));
    // Joining replaces the box's own story with that of the chain's first box, so a change of the
    // text through one box concerns the others too.
    EXPECT_EQ(host::findbox(c)->story, a.story);
    for (int face : {8, 7, 6}) {
        SCOPED_TRACE(face);
        xtboxsvc bx = hosttable<xtboxsvc>(face, xtif_box);
        EXPECT_EQ(bx.chainprev(a.ref), 0);
        EXPECT_EQ(bx.chainnext(a.ref), b);
        EXPECT_EQ(bx.chainprev(b), a.ref);
        EXPECT_EQ(bx.chainnext(b), c);
        EXPECT_EQ(bx.chainprev(c), b);
        EXPECT_EQ(bx.chainnext(c), 0);
        EXPECT_EQ(bx.chainnext(4242), 0);
        EXPECT_EQ(bx.boxstory(c), a.story);
    }
}

class HostPictures : public HostBoxes {
protected:
    testfiles::tempfolder tmp;

    void SetUp() override
    {
        HostBoxes::SetUp();
        ASSERT_FALSE(tmp.path().empty());
        // The temporary folder stands for the root of drive C, so C:\Art\Logo.tif is the file
        // Art/Logo.tif written on the next line.
        host::setroot(tmp.path());
        // These three bytes are no complete TIFF. The type the service reports comes from the
        // filetype given to setpicture.
        testfiles::writefile(tmp.at("Art/Logo.tif"), "II*");
    }

    // A picture of the file with data of kind 3 and its attributes.
    static host::boxpicture logo(int32 kind)
    {
        host::boxpicture p;
        p.present = true;
        p.file = "C:\\Art\\Logo.tif";
        p.filetype = xtfourcc("TIFF");
        p.kind = kind;
        p.data = {1, 2, 3, 4, 5};
        p.attr1 = 7;
        // 0x8000 and 0x20000 do not fit a signed 16-bit number, and field2 is negative, so a value
        // narrowed or stripped of its sign on the way would be noticed.
        p.attr2 = 0x8000;
        p.attr3 = 0x20000;
        p.field1 = 11;
        p.field2 = -12;
        return p;
    }
};

template <int H>
static void checkpicture(xtboxref b)
{
    SCOPED_TRACE(H);
    xtpicsvc<H> ps = hosttable<xtpicsvc<H>>(H, xtif_picture);
    xtfilesvc<H> fs = hosttable<xtfilesvc<H>>(H, xtif_file);
    xtmemsvc mem = hosttable<xtmemsvc>(H, xtif_memory);
    xtpicinfo info{};
    // A successful call gives the caller two things to release: a file object, which goes back
    // through the file service, and a data handle, which goes back through the memory service.
    // Both come from tables of the same face.
    ASSERT_EQ(ps.getpicture(b, &info), 0);
    EXPECT_EQ(info.state, 0);
    ASSERT_NE(info.file, nullptr);
    filespec spec{};
    EXPECT_EQ(fs.objspec(info.file, &spec), 0);
    EXPECT_STREQ(spec.name, "Logo.tif");
    EXPECT_EQ(uint32(info.type), xtfourcc("TIFF"));
    EXPECT_EQ(info.kind, 3);
    // Compared while the handle is alive; the calls to releasespecobj and disposehandle come after
    // the last use of info's contents.
    EXPECT_EQ(host::handlebytes(info.data), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(info.attr1, 7);
    EXPECT_EQ(info.attr2, 0x8000);
    EXPECT_EQ(info.attr3, 0x20000);
    EXPECT_EQ(info.field1, 11);
    EXPECT_EQ(info.field2, -12);
    EXPECT_EQ(host::livespecobjs(), 1);
    fs.releasespecobj(info.file);
    mem.disposehandle(info.data);
    EXPECT_EQ(host::livespecobjs(), 0);
    EXPECT_EQ(host::livehandles(), 0);
}

TEST_F(HostPictures, GetPictureHandsOutTheFileAndDataForTheCallerToRelease)
{
    xtboxref b = host::newpicturebox(doc->ref);
    ASSERT_TRUE(host::setpicture(b, logo(3)));
    checkpicture<8>(b);
    checkpicture<7>(b);
    // the record's picture kind byte is the picture's
    EXPECT_EQ(field<uint8>(host::boxrecordbytes(b, 8), 426), 3);
    EXPECT_EQ(field<uint8>(host::boxrecordbytes(b, 6), 340), 3);
}

// A box without a picture answers -43; a picture whose file is unknown
// has state 1 and no file; one of another kind has no data handle.
TEST_F(HostPictures, PicturesWithoutFileOrData)
{
    xtpicsvc<8> ps = hosttable<xtpicsvc<8>>(8, xtif_picture);
    xtboxref none = host::newpicturebox(doc->ref);
    xtboxref text = host::addtextbox(*doc, u"t").ref;
    xtpicinfo info{};
    EXPECT_EQ(ps.getpicture(none, &info), -43);
    EXPECT_EQ(ps.getpicture(text, &info), -43);
    EXPECT_FALSE(host::setpicture(text, logo(3)));
    // logo() fills in data bytes for any kind, so the missing handle below follows from kind 1 and
    // not from a picture without data.
    host::boxpicture p = logo(1);
    p.file.clear();
    // From here on the box called `none` does have a picture; the earlier calls needed it without
    // one.
    ASSERT_TRUE(host::setpicture(none, p));
    ASSERT_EQ(ps.getpicture(none, &info), 0);
    EXPECT_EQ(info.state, 1);
    EXPECT_EQ(info.file, nullptr);
    EXPECT_EQ(info.data, 0u);
    EXPECT_EQ(info.kind, 1);
    EXPECT_EQ(host::livespecobjs(), 0);
    EXPECT_EQ(host::livehandles(), 0);
    // a file that is gone is still the picture's file
    p = logo(0);
    // No such file was written. State 0 therefore says that the picture knows its file, not that
    // the file exists, and the file object still has to be released.
    p.file = "C:\\Art\\Gone.tif";
    ASSERT_TRUE(host::setpicture(none, p));
    ASSERT_EQ(ps.getpicture(none, &info), 0);
    EXPECT_EQ(info.state, 0);
    EXPECT_NE(info.file, nullptr);
    hosttable<xtfilesvc<8>>(8, xtif_file).releasespecobj(info.file);
    EXPECT_EQ(host::livespecobjs(), 0);
}

// Face 6: the data handle only for kind 3, the picture-file record
// with its name's length, and the two fields one query at a time.
TEST_F(HostPictures, Face6GivesThePictureFileRecordAndQueriesTheFields)
{
    xtpicsvc<6> ps = hosttable<xtpicsvc<6>>(6, xtif_picture);
    xtmemsvc mem = hosttable<xtmemsvc>(6, xtif_memory);
    xtboxref b = host::newpicturebox(doc->ref);
    ASSERT_TRUE(host::setpicture(b, logo(3)));
    xtpicinfo6 info{};
    ASSERT_EQ(ps.getpicture(b, &info), 0);
    EXPECT_EQ(host::handlebytes(info.data), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    mem.disposehandle(info.data);
    // Asserted because the name is read and copied with this length below; "Logo.tif" has 8
    // characters.
    ASSERT_EQ(info.namelen, 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.rec) + picrec6_name, 8), "Logo.tif");
    EXPECT_EQ(boxfield<uint32>(info.rec, picrec6_type), xtfourcc("TIFF"));
    // The braces zero the whole structure. The memcpy further down brings 8 characters and no
    // terminator, so the name ends at the zeros already there.
    filespec fs{};
    fs.volume = boxfield<int16>(info.rec, picrec6_volume);
    fs.folder = boxfield<int32>(info.rec, picrec6_folder);
    std::memcpy(fs.name, info.rec + picrec6_name, size_t(info.namelen));
    filespec made{};
    // Volume, folder and name from the record are put through the file service again. The answer 0
    // shows that the three belong together.
    EXPECT_EQ(hosttable<xtfilesvc<6>>(6, xtif_file).makespec(fs.volume, fs.folder, fs.name, &made),
              0)
        << "the record names the file";

    // Replaces the kind 3 picture, so the same call now answers without a data handle and there is
    // nothing to dispose of.
    ASSERT_TRUE(host::setpicture(b, logo(1)));
    ASSERT_EQ(ps.getpicture(b, &info), 0);
    EXPECT_EQ(info.data, 0u);
    int32 v = 0;
    // Index 0 asks for field1 and index 1 for field2; 2 is the first index out of range.
    EXPECT_EQ(ps.boxqueryattr(b, 0, &v), 0);
    EXPECT_EQ(v, 11);
    EXPECT_EQ(ps.boxqueryattr(b, 1, &v), 0);
    EXPECT_EQ(v, -12);
    EXPECT_EQ(ps.boxqueryattr(b, 2, &v), -43);
    EXPECT_EQ(ps.boxqueryattr(host::newpicturebox(doc->ref), 0, &v), -43);
    EXPECT_EQ(host::livehandles(), 0);
}

TEST_F(HostBoxes, BoxLinksByFace)
{
    xtboxref b = host::newpicturebox(doc->ref);
    xtboxref none = host::newemptybox(doc->ref);
    int32 id = host::addhyperlink(doc->ref, link_url, u"site", u"http://example.org");
    ASSERT_TRUE(host::setboxlink(b, id));
    int32 got = -1;
    EXPECT_EQ(hosttable<xtlinksvc<8>>(8, xtif_hyperlink).boxlink(b, &got), 0);
    EXPECT_EQ(got, id);
    EXPECT_EQ(hosttable<xtlinksvc<7>>(7, xtif_hyperlink).boxlink(none, &got), -43);
    // The box without a link sets the result to 0 besides answering -43, so the id from the call
    // before cannot be mistaken for its own.
    EXPECT_EQ(got, 0);
    EXPECT_EQ(hosttable<xtlinksvc<6>>(6, xtif_hyperlink).boxlink(b, &got), 0);
    EXPECT_EQ(got, id);
    EXPECT_EQ(hosttable<xtlinksvc<6>>(6, xtif_hyperlink).boxlink(b, nullptr), -43);
}

// Faces 8 and 7 read the 36-byte block through the optional service;
// face 6 keeps its 24 bytes as the box's own data in the first holder.
TEST_F(HostBoxes, PerBoxDataThroughTheServiceOrAsOwnData)
{
    xtboxref b = host::newpicturebox(doc->ref);
    xtboxref none = host::newemptybox(doc->ref);
    std::vector<uint8_t> block(36);
    // The largest product is 35 * 7 = 245, still within a byte, so the 36 values all differ and a
    // shifted or shortened copy cannot match.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 7);
    // A block must have exactly 36 bytes; one byte less is refused and nothing is stored.
    EXPECT_FALSE(host::setboxblock(b, std::vector<uint8_t>(35)));
    ASSERT_TRUE(host::setboxblock(b, block));
    // The service is optional and a reset host does not offer it, so it is switched on before its
    // table is asked for.
    host::setboxdataservice(true);
    for (int face : {8, 7}) {
        SCOPED_TRACE(face);
        xtboxdatasvc bd = hosttable<xtboxdatasvc>(face, xtif_boxdata);
        uint8_t out[36] = {};
        EXPECT_EQ(bd.hasdata(b), 1);
        EXPECT_EQ(bd.readdata(b, out), 0);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), out));
        EXPECT_EQ(bd.hasdata(none), 0);
        EXPECT_EQ(bd.readdata(none, out), -43);
        EXPECT_EQ(bd.readdata(b, nullptr), -43);
    }

    std::vector<uint8_t> item(24, 0x5A);
    ASSERT_TRUE(host::setboxitemdata(b, item));
    xtboxsvc b6 = hosttable<xtboxsvc>(6, xtif_box);
    // getdata makes a handle that the caller disposes of. A box without such data answers 0, as
    // the last line checks, and then there is nothing to dispose of.
    xthandle h = b6.getdata(b6.boxholder(b, 1), host::kitemdataid);
    EXPECT_EQ(host::handlebytes(h), item);
    hosttable<xtmemsvc>(6, xtif_memory).disposehandle(h);
    EXPECT_EQ(b6.getdata(b6.boxholder(none, 1), host::kitemdataid), 0u);
}

TEST_F(HostBoxes, FreeShapesAreCopiedAndDisposedThroughTheGeometryService)
{
    xtboxref b = host::newpicturebox(doc->ref);
    // 5 is the shape byte of the ordinary boxes in checkkinds and carries no points of its own, so
    // it cannot be set as a free shape.
    EXPECT_FALSE(host::setfreeshape(b, 5, {0, 0}));
    ASSERT_TRUE(host::setfreeshape(b, 10, {0, 0, 10, 0, 5, 8}));
    EXPECT_EQ(host::liveshapes(), 1);
    for (int face : {8, 7, 6}) {
        SCOPED_TRACE(face);
        std::vector<uint8_t> rec = host::boxrecordbytes(b, face);
        EXPECT_EQ(field<uint8>(rec, 41), 10);
        // Offset 146 has two meanings: it holds the top edge in an ordinary box but a shape
        // reference in one with a free shape. Look at the shape byte at 41 before using it.
        int32 shape = field<int32>(rec, 146);
        EXPECT_TRUE(host::shapealive(shape));
        xtgeomsvc g = hosttable<xtgeomsvc>(face, xtif_geometry);
        int32 copy = 0;
        EXPECT_EQ(g.dupshape(shape, &copy), 0);
        EXPECT_NE(copy, shape);
        EXPECT_EQ(*host::shapepoints(copy), *host::shapepoints(shape));
        EXPECT_EQ(host::liveshapes(), 2);
        g.disposeshape(copy);
        // The second disposal is on purpose. It frees nothing and is counted, once for each of the
        // three faces, which gives the 3 checked after the loop.
        g.disposeshape(copy);
        EXPECT_EQ(host::liveshapes(), 1);
        // The first argument is passed by value, so the same variable can take the result. It
        // names a shape already disposed of, and the failed call sets it to 0.
        EXPECT_EQ(g.dupshape(copy, &copy), -43);
        EXPECT_EQ(copy, 0);
    }
    EXPECT_EQ(host::badshapedisposals(), 3);
    // a new shape replaces the old one
    ASSERT_TRUE(host::setfreeshape(b, 3, {1, 2}));
    EXPECT_EQ(host::liveshapes(), 1);
}

// Every fallible entry fails through its group's switch with its failure
// answer and hands nothing out.
TEST_F(HostPictures, EveryEntryFailsThroughItsGroupsSwitch)
{
    // The two boxes are given everything the entries ask about, so that each call in the table has
    // a good answer to lose when its switch is set.
    host::box& text = host::addtextbox(*doc, u"ab");
    xtboxref pic = host::newpicturebox(doc->ref);
    ASSERT_TRUE(host::setpicture(pic, logo(3)));
    ASSERT_TRUE(host::namebox(pic, u"P"));
    ASSERT_EQ(host::anchorboxat(pic, text.story, 1), 0);
    ASSERT_TRUE(host::setboxlink(pic, 1));
    ASSERT_TRUE(host::setfreeshape(pic, 11, {0, 0}));
    ASSERT_TRUE(host::setboxblock(pic, std::vector<uint8_t>(36, 1)));
    xtboxref chained = host::addtextbox(*doc, u"").ref;
    ASSERT_TRUE(host::chainafter(text.ref, chained));
    host::setboxdataservice(true);
    // Read after setfreeshape, because the field holds a shape reference only from then on;
    // dupshape needs it below.
    int32 shape = field<int32>(host::boxrecordbytes(pic, 8), 146);

    xtboxsvc bx = hosttable<xtboxsvc>(8, xtif_box);
    xtpicsvc<8> ps = hosttable<xtpicsvc<8>>(8, xtif_picture);
    xtpicsvc<6> ps6 = hosttable<xtpicsvc<6>>(6, xtif_picture);
    xtgeomsvc g = hosttable<xtgeomsvc>(8, xtif_geometry);
    xtlinksvc<8> ls = hosttable<xtlinksvc<8>>(8, xtif_hyperlink);
    xtboxdatasvc bd = hosttable<xtboxdatasvc>(8, xtif_boxdata);

    // `works` and `fails` are the two answers expected of the same call. Entries that answer with
    // a box or a yes or no fail with 0, which a caller cannot tell from "none".
    struct failcase {
        const char* what;
        host::group g;
        std::function<int32()> call; // the answer of one call
        int32 works, fails;
    };
    // The lambdas capture these variables by reference, so they are declared before the table and
    // live as long as it does.
    void* rec = nullptr;
    char16_t name[21];
    xtpicinfo info{};
    xtpicinfo6 info6{};
    int32 out = 0;
    uint8_t block[36];
    std::vector<uint8_t> stored = host::boxrecordbytes(pic, 8);
    const failcase cases[] = {
        {"getboxrecord", host::group::box,
         [&] {
             int32 r = bx.getboxrecord(pic, &rec);
             // Also reached after a failed call. That does no harm because the failure leaves rec
             // null, and releasing null is not counted; badrecordreleases is checked for 0 at the
             // end.
             bx.releaseboxrecord(rec, 1);
             return r;
         },
         0, xtnomem},
        {"storeboxrecord", host::group::box, [&] { return bx.storeboxrecord(pic, stored.data()); },
         0, xtnomem},
        {"getboxname", host::group::box, [&] { return bx.getboxname(pic, name); }, 0, xtnomem},
        {"anchoredbox", host::group::box, [&] { return bx.anchoredbox(text.story, 1); }, pic, 0},
        {"chainprev", host::group::box, [&] { return bx.chainprev(chained); }, text.ref, 0},
        {"chainnext", host::group::box, [&] { return bx.chainnext(text.ref); }, chained, 0},
        {"getpicture", host::group::picture,
         [&] {
             int32 r = ps.getpicture(pic, &info);
             // The file object and the handle exist only after success. On failure info may still
             // hold the values of the call before, which have been released already.
             if (r == 0) {
                 hosttable<xtfilesvc<8>>(8, xtif_file).releasespecobj(info.file);
                 hosttable<xtmemsvc>(8, xtif_memory).disposehandle(info.data);
             }
             return r;
         },
         0, xtnomem},
        {"getpicture 6", host::group::picture,
         [&] {
             info6 = {};
             int32 r = ps6.getpicture(pic, &info6);
             if (r == 0)
                 hosttable<xtmemsvc>(6, xtif_memory).disposehandle(info6.data);
             return r;
         },
         0, xtnomem},
        {"boxqueryattr", host::group::picture, [&] { return ps6.boxqueryattr(pic, 0, &out); }, 0,
         xtnomem},
        {"dupshape", host::group::geometry,
         [&] {
             int32 r = g.dupshape(shape, &out);
             // Disposes without looking at r: a failed dupshape sets out to 0, and the count of
             // bad disposals at the end stays at 0.
             g.disposeshape(out);
             return r;
         },
         0, xtnomem},
        {"boxlink", host::group::hyperlink, [&] { return ls.boxlink(pic, &out); }, 0, xtnomem},
        {"hasdata", host::group::boxdata, [&] { return bd.hasdata(pic); }, 1, 0},
        {"readdata", host::group::boxdata, [&] { return bd.readdata(pic, block); }, 0, xtnomem},
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.what);
        // The 1 lets one call through and fails the second; the third works again. This holds only
        // while a case makes a single counted call of its group, so an added call in a lambda
        // would move the failure.
        host::failafter(c.g, 1);
        EXPECT_EQ(c.call(), c.works);
        EXPECT_EQ(c.call(), c.fails);
        EXPECT_EQ(c.call(), c.works) << "one-shot";
    }
    EXPECT_EQ(host::liverecordcopies(), 0);
    EXPECT_EQ(host::livespecobjs(), 0);
    EXPECT_EQ(host::livehandles(), 0);
    // The shape left is the one the picture box owns; the copies made by dupshape are gone.
    EXPECT_EQ(host::liveshapes(), 1);
    EXPECT_EQ(host::badshapedisposals(), 0);
    EXPECT_EQ(host::badrecordreleases(), 0);
}

// A reset forgets copies, shapes, the per-box data switch and the counters.
TEST_F(HostBoxes, ResetForgetsCopiesShapesAndTheSwitch)
{
    xtboxsvc bx = hosttable<xtboxsvc>(8, xtif_box);
    xtboxref b = host::newpicturebox(doc->ref);
    ASSERT_TRUE(host::setfreeshape(b, 4, {0, 0}));
    void* rec = nullptr;
    // This copy is left unreleased so that the reset has something to forget. After the reset rec
    // must not be used or released any more.
    ASSERT_EQ(bx.getboxrecord(b, &rec), 0);
    host::setboxdataservice(true);
    int x = 0;
    // A release of something that is no copy raises the counter, so the 0 after the reset proves
    // more than its starting value.
    bx.releaseboxrecord(&x, 1);
    host::reset();
    EXPECT_EQ(host::liverecordcopies(), 0);
    EXPECT_EQ(host::liveshapes(), 0);
    EXPECT_EQ(host::badrecordreleases(), 0);
    xtboxdatasvc bd{};
    // Asked of the host directly, since the refusal is the expected result: -1 shows that the
    // switch for the per-box data service is off again.
    EXPECT_EQ(host::hostrecord(8)->getinterface(xtif_boxdata, xtapilevel, xtapibuild, &bd,
                                                sizeof bd),
              -1);
}
