// Tests of the host's entry-point records: getinterface's checks of id,
// size, level and build per face, the numbered and copied services per
// face, the call log, the fault switches and the reset.

#include <cstddef>
#include <cstring>

#include "hosttest.h"
#include "xtapi/xtbox.h"
#include "xtapi/xtcolorfont.h"
#include "xtapi/xtcommand.h"
#include "xtapi/xtdialog.h"
#include "xtapi/xtdocument.h"
#include "xtapi/xterror.h"
#include "xtapi/xtfile.h"
#include "xtapi/xtgeometry.h"
#include "xtapi/xthidden.h"
#include "xtapi/xthyperlink.h"
#include "xtapi/xtmeasure.h"
#include "xtapi/xtmemory.h"
#include "xtapi/xtpicture.h"
#include "xtapi/xtresource.h"
#include "xtapi/xtstyles.h"
#include "xtapi/xttable.h"
#include "xtapi/xttext.h"

using HostInterfaces = HostFixture;

namespace {

// Every group of one face with the size of that face's table.
struct groupsize {
    uint32 id;
    // In bytes, and exact: getinterface refuses any other size tried for the id.
    int32 size;
};

}  // namespace

// The tables written with <H> are sized per face; the rest have one size for all faces. The view
// and box data services are not listed, because they are refused until switched on and would fail
// the general check.
template <int H>
static std::vector<groupsize> groupsizes()
{
    return {
        {xtif_memory, sizeof(xtmemsvc)},           {xtif_measure, sizeof(xtmeasuresvc<H>)},
        {xtif_resource, sizeof(xtressvc<H>)},      {xtif_error, sizeof(xterrsvc)},
        {xtif_document, sizeof(xtdocsvc<H>)},      {xtif_box, sizeof(xtboxsvc)},
        {xtif_styles, sizeof(xtstylesvc<H>)},      {xtif_text, sizeof(xttextsvc<H>)},
        {xtif_dialog, sizeof(xtdlgsvc<H>)},        {xtif_color, sizeof(xtcolorsvc<H>)},
        {xtif_font, sizeof(xtfontsvc<H>)},         {xtif_file, sizeof(xtfilesvc<H>)},
        {xtif_picture, sizeof(xtpicsvc<H>)},       {xtif_hyperlink, sizeof(xtlinksvc<H>)},
        {xtif_hidden, sizeof(xthiddensvc)},        {xtif_command, sizeof(xtcmdsvc)},
        {xtif_table, sizeof(xttablesvc)},          {xtif_geometry, sizeof(xtgeomsvc)},
    };
}

// Binds every group at its size, and refuses one byte less, one more, and
// an unknown id; the refused call leaves the caller's table alone.
template <int H>
static void checkgroups()
{
    // Stops here for a face without a record, before the pointer is used.
    const xthostrecord* r = host::hostrecord(H);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->hostversion, H);
    for (const groupsize& g : groupsizes<H>()) {
        SCOPED_TRACE(testing::Message() << "face " << H << " id " << std::hex << g.id);
        // Filled with a marker and 16 bytes longer than the table, so that a write by a refused
        // call, or one past the end, shows up as a changed byte.
        std::vector<unsigned char> t(size_t(g.size) + 16, 0xEE);
        EXPECT_EQ(r->getinterface(g.id, xtapilevel, xtapibuild, t.data(), g.size - 1), -1);
        EXPECT_EQ(r->getinterface(g.id, xtapilevel, xtapibuild, t.data(), g.size + 1), -1);
        EXPECT_EQ(t[0], 0xEE);
        EXPECT_EQ(r->getinterface(g.id, xtapilevel, xtapibuild, t.data(), g.size), 0);
        // every slot is filled, and nothing is written past the table
        for (int32 off = 0; off < g.size; off += int32(sizeof(void*))) {
            void* p = nullptr;
            // The table is read as a plain row of pointers, whatever its type, so a slot added to
            // a service is checked without a change here.
            std::memcpy(&p, t.data() + off, sizeof p);
            // The fifth slot, at byte 32 where pointers have 8 bytes. It is given by position,
            // unlike the two exceptions below, so it must follow any reordering of the resource
            // table.
            bool nolist = g.id == xtif_resource && H != 8 && off == 4 * int32(sizeof(void*));
            bool noname = g.id == xtif_box && H == 6 && off == int32(offsetof(xtboxsvc, getboxname));
            bool nosecond = g.id == xtif_document && H != 6 &&
                            off == int32(offsetof(xtdocsvc<H>, secondwindow));
            if (nolist) {
                // The exceptions are checked as strictly as the rest: a slot filled on a face that
                // lacks the call fails too.
                EXPECT_EQ(p, nullptr) << "faces 7 and 6 have no getliststring";
            } else if (noname) {
                EXPECT_EQ(p, nullptr) << "face 6 has no box names";
            } else if (nosecond) {
                EXPECT_EQ(p, nullptr) << "faces 8 and 7 have no second window";
            } else {
                EXPECT_NE(p, nullptr) << "slot at " << off;
            }
        }
        // The first byte after the table still holds the marker.
        EXPECT_EQ(t[size_t(g.size)], 0xEE);
    }
    unsigned char t[64];
    // the view-update service is optional: refused until a test offers it
    EXPECT_EQ(r->getinterface(xtif_view, xtapilevel, xtapibuild, t, sizeof(xtviewsvc)), -1);
    // so is the per-box data service, which face 6 never has
    EXPECT_EQ(r->getinterface(xtif_boxdata, xtapilevel, xtapibuild, t, sizeof(xtboxdatasvc)), -1);
    host::setboxdataservice(true);
    xtboxdatasvc bd{};
    EXPECT_EQ(r->getinterface(xtif_boxdata, xtapilevel, xtapibuild, &bd, sizeof bd),
              H == 6 ? -1 : 0);
    if (H != 6) {
        EXPECT_NE(bd.hasdata, nullptr);
        EXPECT_NE(bd.readdata, nullptr);
        EXPECT_EQ(r->getinterface(xtif_boxdata, xtapilevel, xtapibuild, t, sizeof bd - 1), -1);
    }
    // The faces are checked one after another within a single test, with no reset in between. Left
    // on, the service would break the refusal expected at the start of the next face's check.
    host::setboxdataservice(false);
    EXPECT_EQ(r->getinterface(0x4B4F4F42, xtapilevel, xtapibuild, t, 8), -1);
    // Id, size, level and build are all right here, so only the null destination can cause the
    // refusal.
    EXPECT_EQ(r->getinterface(xtif_memory, xtapilevel, xtapibuild, nullptr, sizeof(xtmemsvc)), -1);
}

TEST_F(HostInterfaces, EveryGroupBindsAtItsOwnSizeOnly)
{
    checkgroups<8>();
    checkgroups<7>();
    checkgroups<6>();
    // The numbers just below and just above the three faces have no record.
    EXPECT_EQ(host::hostrecord(5), nullptr);
    EXPECT_EQ(host::hostrecord(9), nullptr);
}

TEST_F(HostInterfaces, OnlyFace8AsksForLevelAndBuild)
{
    xtmemsvc m;
    struct levelcase { int face; int32 level, build, result; };
    // On face 8 one step down in either value is enough for a refusal, as 10 with 295 and 11 with
    // 294 show, and a higher level is refused as well. Faces 7 and 6 accept pairs such as 3 with 1
    // or 0 with 0.
    static const levelcase cases[] = {
        {8, 11, 295, 0}, {8, 10, 295, -1}, {8, 11, 294, -1}, {8, 12, 0, -1},
        {7, 11, 295, 0}, {7, 3, 1, 0},     {6, 0, 0, 0},
    };
    for (const levelcase& c : cases) {
        SCOPED_TRACE(testing::Message() << "face " << c.face << " level " << c.level << " build "
                                        << c.build);
        EXPECT_EQ(host::hostrecord(c.face)->getinterface(xtif_memory, c.level, c.build, &m,
                                                         sizeof m),
                  c.result);
    }
}

TEST_F(HostInterfaces, NumberedServicesByFace)
{
    // One service under its two names: id is what getservice takes on face 8, code is what
    // copyservice takes on face 7.
    struct svccase { uint32 id, code; int32 size; };
    static const svccase cases[] = {
        {xtsvc_hstr, xtcopy_hstr, sizeof(xthstrsvc)},
        {xtsvc_hfstr, xtcopy_hfstr, sizeof(xthfstrsvc)},
        {xtsvc_conv, xtcopy_conv, sizeof(xtconvsvc)},
        {xtsvc_class, xtcopy_class, sizeof(xtclasssvc)},
    };
    for (const svccase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        const void* p = nullptr;
        // Has to hold the largest of the four tables, since face 7 copies the whole table into it.
        unsigned char t[128] = {};
        // face 8: getservice only
        EXPECT_EQ(host::hostrecord(8)->getservice(c.id, &p), 0);
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(host::hostrecord(8)->copyservice(c.code, t, c.size), -43);
        // face 7: copyservice only, at the table's size
        EXPECT_EQ(host::hostrecord(7)->getservice(c.id, &p), -43);
        // The face 8 call above left a pointer in p, so the null proves that a refused getservice
        // clears it.
        EXPECT_EQ(p, nullptr);
        // A wrong size gives -1, while a service the face does not know gives -43.
        EXPECT_EQ(host::hostrecord(7)->copyservice(c.code, t, c.size - 1), -1);
        EXPECT_EQ(host::hostrecord(7)->copyservice(c.code, t, c.size), 0);
        // The buffer began as zeros, so a nonzero byte here shows that the table was really
        // copied.
        EXPECT_NE(t[0] | t[1] | t[2] | t[3], 0);
        // a face 8 id is no copy code and the other way round
        EXPECT_EQ(host::hostrecord(7)->copyservice(c.id, t, c.size), -43);
        EXPECT_EQ(host::hostrecord(8)->getservice(c.code, &p), -43);
        // face 6: neither
        EXPECT_EQ(host::hostrecord(6)->getservice(c.id, &p), -43);
        EXPECT_EQ(host::hostrecord(6)->copyservice(c.code, t, c.size), -43);
    }
}

using HostCallLog = HostFixture;

TEST_F(HostCallLog, LogsGroupEntryAndFace)
{
    xtmemsvc m8 = hosttable<xtmemsvc>(8, xtif_memory);
    xtmemsvc m6 = hosttable<xtmemsvc>(6, xtif_memory);
    xterrsvc e7 = hosttable<xterrsvc>(7, xtif_error);
    xthandle h = m8.newhandle(4, 1);
    // A handle made through face 8 is released through face 6: the faces share one set of handles.
    m6.disposehandle(h);
    e7.setcursor(cursor_busy);
    // Only the three service calls are logged; binding the tables above leaves no entry.
    ASSERT_EQ(host::calllog().size(), 3u);
    EXPECT_EQ(host::calllog()[0].g, host::group::memory);
    EXPECT_STREQ(host::calllog()[0].name, "newhandle");
    EXPECT_EQ(host::calllog()[0].face, 8);
    EXPECT_STREQ(host::calllog()[1].name, "disposehandle");
    EXPECT_EQ(host::calllog()[1].face, 6);
    EXPECT_EQ(host::calllog()[2].g, host::group::error);
    EXPECT_EQ(host::calllog()[2].face, 7);
    EXPECT_EQ(host::callcount(host::group::memory), 2);
    EXPECT_EQ(host::callcount(host::group::memory, "newhandle"), 1);
    EXPECT_EQ(host::cursor(), cursor_busy);
    host::clearcalllog();
    EXPECT_TRUE(host::calllog().empty());
    // Clearing the log sets the counters back too, not just the list of entries.
    EXPECT_EQ(host::callcount(host::group::memory), 0);
}

// The countdown lets n fallible calls pass and fails the next one; only
// that group is affected; persist keeps failing; reset clears it all.
TEST_F(HostCallLog, CountdownFailsTheNextCallOfItsGroupOnly)
{
    xtmemsvc m = hosttable<xtmemsvc>(8, xtif_memory);
    xtressvc<8> r = hosttable<xtressvc<8>>(8, xtif_resource);
    // Traced through: newhandle uses the first pass and newptr the second, while disposehandle and
    // the resource call use none, so the next newhandle is the one that fails.
    host::failafter(host::group::memory, 2);
    xthandle a = m.newhandle(1, 0);
    m.disposehandle(a); // cannot fail: not counted
    EXPECT_EQ(r.getresource(1, 0, 0), 0u); // another group
    void* p = m.newptr(8, 1);
    EXPECT_NE(a, 0u);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(m.newhandle(1, 0), 0u);
    EXPECT_EQ(m.memerror(), xtnomem);
    xthandle b = m.newhandle(1, 0); // one-shot: works again
    EXPECT_NE(b, 0u);
    // The error belongs to the latest call, so a success wipes the earlier xtnomem.
    EXPECT_EQ(m.memerror(), 0);

    // With persist set, both the newptr and the sethandlesize below fail; a one-shot fault would
    // be used up by the first.
    host::failafter(host::group::memory, 0, true);
    EXPECT_EQ(m.newptr(4, 0), nullptr);
    EXPECT_EQ(m.sethandlesize(b, 8), xtnomem);
    EXPECT_EQ(m.gethandlesize(b), 1); // bytes were kept
    // A count of -1 disarms the fault, and the same resize then succeeds.
    host::failafter(host::group::memory, -1);
    EXPECT_EQ(m.sethandlesize(b, 8), 0);

    host::failafter(host::group::memory, 0, true);
    host::reset();
    EXPECT_NE(m.newhandle(1, 0), 0u);
    // Only the handle made after the reset is counted. The older handles and the pointer p were
    // not released by the test, so the reset dropped them from the counts.
    EXPECT_EQ(host::livehandles(), 1);
    EXPECT_EQ(host::liveptrs(), 0);
}

TEST_F(HostCallLog, SwitchedOffTheLogStillCounts)
{
    xterrsvc e = hosttable<xterrsvc>(8, xtif_error);
    host::setcalllog(false);
    e.setcursor(cursor_busy);
    e.setcursor(0);
    EXPECT_TRUE(host::calllog().empty());
    // The counters run apart from the log: two calls counted, no entry written.
    EXPECT_EQ(host::callcount(host::group::error), 2);
    host::setcalllog(true);
    e.setcursor(0);
    ASSERT_EQ(host::calllog().size(), 1u);
    EXPECT_EQ(host::callcount(host::group::error), 3);
    host::setcalllog(false);
    host::reset(); // logs again
    e.setcursor(0);
    // One entry, because the reset both emptied the log and switched it back on.
    EXPECT_EQ(host::calllog().size(), 1u);
}

TEST_F(HostCallLog, ErrorObserverSeesEachReportAfterItIsLogged)
{
    xterrsvc e = hosttable<xterrsvc>(6, xtif_error);
    std::vector<std::string> seen;
    // The observer holds a reference to the local list, so it must be gone before this test ends;
    // the last reset sees to that.
    host::seterrorobserver([&](const host::reportederror& r) {
        EXPECT_EQ(host::errorlog().back().code, r.code) << "logged first";
        seen.push_back(std::to_string(r.code) + " " + r.what);
    });
    e.reporterror(-43, "Not found");
    e.reporterror(-108, nullptr);
    // A null text arrives as an empty string, which leaves just the code and the blank.
    EXPECT_EQ(seen, (std::vector<std::string>{"-43 Not found", "-108 "}));
    // an observer may remove itself and reset the host while it runs
    host::seterrorobserver([&](const host::reportederror&) {
        host::seterrorobserver({});
        host::reset();
        // Uses the captured list after the observer has removed itself, so the host must keep a
        // running observer alive until it returns.
        seen.push_back("reset");
    });
    e.reporterror(1, "x");
    e.reporterror(2, "y");
    // Two reports and "reset"; the report with code 2 found no observer.
    EXPECT_EQ(seen.size(), 3u);
    // The reset inside the observer wiped the report that was being delivered, leaving only code
    // 2.
    EXPECT_EQ(host::errorlog().size(), 1u) << "the report after the reset";
    host::seterrorobserver([&](const host::reportederror&) { seen.push_back("again"); });
    host::reset();
    e.reporterror(3, "z");
    EXPECT_EQ(seen.size(), 3u) << "the reset removes the observer";
}
