// Tests of the host's cut command (the selection to the clipboard, then
// removed) and copy command, the update bracket, the optional view-update
// service behind its switch, the index service in the host's record of
// services, and the box service's selection and cell queries.

#include <cstring>
#include <string>

#include "host/model/document.h"
#include "hosttest.h"
#include "win/winstandin.h"
#include "xtapi/xtbox.h"
#include "xtapi/xtcommand.h"

namespace {

// Drives the host's command, view, index and box services the way a plug-in does, through the
// tables and records of faces 6, 7 and 8, with one text box holding "Hello cruel world" as the
// subject. Each test binds a table, sets a selection or one of the host's switches, makes the
// calls, and then compares the story, the clipboard and what the host recorded. The clipboard
// outlives a single call, so it is reset before and after each test; otherwise text left by one
// test could satisfy another.
class HostCommands : public StoryFixture {
protected:
    void SetUp() override
    {
        StoryFixture::SetUp();
        winclipboardreset();
        maketextbox(u"Hello cruel world");
    }
    void TearDown() override
    {
        winclipboardreset();
        StoryFixture::TearDown();
    }

    // The clipboard's Unicode text; empty when it has none.
    static std::u16string clipboard()
    {
        std::u16string t;
        // A clipboard that cannot be opened also reads as empty text, so an empty result alone
        // does not prove that the clipboard holds nothing.
        if (!OpenClipboard(nullptr))
            return t;
        HANDLE h = GetClipboardData(CF_UNICODETEXT);
        // The handle is null when there is no Unicode text, and the lock is then skipped. The
        // clipboard owns the block, so it is unlocked but not freed, and the text is copied while
        // the lock still holds.
        if (const char16_t* p = h ? static_cast<const char16_t*>(GlobalLock(h)) : nullptr) {
            t = p;
            GlobalUnlock(h);
        }
        CloseClipboard();
        return t;
    }
};

}  // namespace

TEST_F(HostCommands, CutPutsTheSelectionOnTheClipboard)
{
    xtcmdsvc c = hosttable<xtcmdsvc>(8, xtif_command);
    const uint8_t data[] = {7};
    // The item takes positions 8 and 9, which moves "uel " to 10 to 13. The range 6 to 14
    // therefore covers "cr", the item and "uel ", and the clipboard gets only the characters.
    ASSERT_EQ(st->insertitem(8, 0x41495022, data, 1), 0); // inside "cruel": 2 positions
    st->select(6, 14);                                      // "cr" item "uel "
    EXPECT_EQ(c.prepare(0), 0);
    EXPECT_EQ(c.run(hostcmd_cut), 0);
    EXPECT_EQ(clipboard(), u"cruel ");
    EXPECT_EQ(st->text(), u"Hello world");
    EXPECT_EQ(st->selstart(), 6);
    EXPECT_EQ(st->selend(), 6);
    // The cut has to close the clipboard itself, or the next OpenClipboard by anyone would fail.
    EXPECT_FALSE(winclipboardopen());
    // a selection that starts inside an item takes the whole item; the
    // caret stands where the removed text began
    ASSERT_EQ(st->insertitem(6, 0x41495022, data, 1), 0); // 6, 7
    // Position 7 is the second half of the item at 6 and 7, with "w" at 8 and "o" at 9. The cut
    // widens its start to 6, so no half item stays behind.
    st->select(7, 10);
    EXPECT_EQ(c.run(hostcmd_cut), 0);
    EXPECT_EQ(clipboard(), u"wo");
    EXPECT_EQ(st->text(), u"Hello rld");
    EXPECT_EQ(st->selstart(), 6);
    EXPECT_EQ(st->selend(), 6);
    ASSERT_EQ(st->insert(6, u"wo", nullptr), 0);
    // nothing selected, an unknown command, no current story: refused
    EXPECT_EQ(c.run(hostcmd_cut), -43);
    EXPECT_EQ(c.run(206), -43);
    // The selection made next is not empty, so this refusal can come only from the missing current
    // box.
    host::setcurbox(0);
    st->select(0, 5);
    EXPECT_EQ(c.run(hostcmd_cut), -43);
    EXPECT_EQ(st->text(), u"Hello world");
}

TEST_F(HostCommands, CutLeavesTheStoryWhenTheClipboardIsBusy)
{
    xtcmdsvc c = hosttable<xtcmdsvc>(6, xtif_command);
    st->select(0, 6);
    winsetclipboardbusy(true);
    EXPECT_EQ(c.run(hostcmd_cut), -43);
    winsetclipboardbusy(false);
    EXPECT_EQ(st->text(), u"Hello cruel world");
    // The refused cut may not leave a global memory block behind.
    EXPECT_EQ(winliveglobals(), 0);
    // Running again without a new select shows that the refusal also kept the selection 0 to 6.
    EXPECT_EQ(c.run(hostcmd_cut), 0);
    EXPECT_EQ(clipboard(), u"Hello ");
    // Refused runs count as well: one busy, one successful.
    EXPECT_EQ(host::callcount(host::group::command, "run"), 2);
}

TEST_F(HostCommands, CopyLeavesTheStoryAsItWas)
{
    xtcmdsvc c = hosttable<xtcmdsvc>(7, xtif_command);
    const uint8_t data[] = {7};
    ASSERT_EQ(st->insertitem(8, 0x41495022, data, 1), 0); // inside "cruel": 2 positions
    st->select(6, 14);
    EXPECT_EQ(c.run(hostcmd_copy), 0);
    EXPECT_EQ(clipboard(), u"cruel ");
    // 17 characters plus the item's 2 positions. The length shows that the item survived, which
    // the text on the clipboard cannot show.
    EXPECT_EQ(st->length(), 19);
    EXPECT_EQ(st->selstart(), 6);
    EXPECT_EQ(st->selend(), 14);
    // nothing selected copies an empty text
    st->select(3, 3);
    EXPECT_EQ(c.run(hostcmd_copy), 0);
    // The empty text replaces "cruel "; a copy that merely did nothing would leave the old text
    // here.
    EXPECT_EQ(clipboard(), u"");
    // a busy clipboard, then no current story: refused, clipboard untouched
    st->select(0, 5);
    winsetclipboardbusy(true);
    EXPECT_EQ(c.run(hostcmd_copy), -43);
    winsetclipboardbusy(false);
    EXPECT_EQ(winliveglobals(), 1) << "only the clipboard's own text is alive";
    host::setcurbox(0);
    EXPECT_EQ(c.run(hostcmd_copy), -43);
    EXPECT_EQ(clipboard(), u"");
}

TEST_F(HostCommands, UpdateBracketsNestAndAnEndAloneDoesNothing)
{
    xtcmdsvc c = hosttable<xtcmdsvc>(6, xtif_command);
    // Were the depth to drop below zero here, the two begins that follow would reach 1 instead of
    // 2.
    EXPECT_EQ(c.updateend(), 0);
    EXPECT_EQ(host::updatedepth(), 0);
    EXPECT_EQ(c.updatebegin(0, 0, 0), 0);
    EXPECT_EQ(c.updatebegin(0, 0, 0), 0);
    EXPECT_EQ(host::updatedepth(), 2);
    EXPECT_EQ(c.updateend(), 0);
    EXPECT_EQ(c.updateend(), 0);
    EXPECT_EQ(c.updateend(), 0);
    EXPECT_EQ(host::updatedepth(), 0);
    // The two begins with their matching ends make 2; the ends without a begin add nothing.
    EXPECT_EQ(host::updatebrackets(), 2);
    host::failafter(host::group::command, 0);
    EXPECT_EQ(c.updatebegin(0, 0, 0), xtnomem);
    EXPECT_EQ(host::updatedepth(), 0) << "a begin that failed opens nothing";
    // The fault was good for one call, so this begin succeeds. It is left open so that the reset
    // has a depth and a count to clear.
    EXPECT_EQ(c.updatebegin(0, 0, 0), 0);
    host::reset();
    EXPECT_EQ(host::updatedepth(), 0);
    EXPECT_EQ(host::updatebrackets(), 0);
}

TEST_F(HostCommands, ViewServiceOnlyWhenSwitchedOn)
{
    const xthostrecord* r8 = host::hostrecord(8);
    xtviewsvc v{};
    EXPECT_EQ(r8->getinterface(xtif_view, xtapilevel, xtapibuild, &v, sizeof v), -1);
    host::setviewservice(true, 0);
    // Face 6 refuses the service even while it is switched on. Face 7 takes it with level and
    // build 0, while face 8 is asked with the real values.
    EXPECT_EQ(host::hostrecord(6)->getinterface(xtif_view, 0, 0, &v, sizeof v), -1);
    ASSERT_EQ(host::hostrecord(7)->getinterface(xtif_view, 0, 0, &v, sizeof v), 0);
    ASSERT_EQ(r8->getinterface(xtif_view, xtapilevel, xtapibuild, &v, sizeof v), 0);
    // Starts at a value other than the expected 0, so that the check proves the call wrote it.
    int32 mode = 2;
    EXPECT_EQ(v.mode(box->ref, &mode), 0);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(v.mode(box->ref + 50, &mode), -43);
    v.continuing(box->ref);
    v.refresh(box->ref, 3, 9);
    // Two mode calls, the refused one included, then continuing and refresh, which puts those last
    // two at indexes 2 and 3.
    ASSERT_EQ(host::viewcalls().size(), 4u);
    EXPECT_EQ(host::viewcalls()[2].name, "continuing");
    EXPECT_EQ(host::viewcalls()[3].name, "refresh");
    EXPECT_EQ(host::viewcalls()[3].box, box->ref);
    EXPECT_EQ(host::viewcalls()[3].from, 3);
    EXPECT_EQ(host::viewcalls()[3].to, 9);
    EXPECT_EQ(host::callcount(host::group::view), 4);
    host::reset(); // off again
    EXPECT_EQ(r8->getinterface(xtif_view, xtapilevel, xtapibuild, &v, sizeof v), -1);
    EXPECT_TRUE(host::viewcalls().empty());
}

namespace {

// Fills a text of the index-entry block of the face.
template <int H>
void puttext(uint8_t* b, int32 off, const char* text)
{
    // Face 6 stores bytes with a closing null; the other faces store a 16-bit count of characters,
    // then UTF-16 units without a null. "Cats" takes 5 bytes in the first form and 2 + 8 = 10 in
    // the second. The caller must see to it that the text fits its slot.
    size_t n = std::strlen(text);
    if constexpr (H == 6) {
        std::memcpy(b + off, text, n + 1);
    } else {
        uint16 len = uint16(n);
        std::memcpy(b + off, &len, 2);
        for (size_t i = 0; i < n; ++i) {
            // Going through uint8_t keeps a byte above 0x7F from being sign-extended into a wrong
            // character.
            char16_t u = char16_t(uint8_t(text[i]));
            std::memcpy(b + off + 2 + 2 * i, &u, 2);
        }
    }
}

// Lays out an entry by the face's own offsets, passes it to the service's addentry and reads back
// the host's record of it. A failed ASSERT leaves only this helper, not the calling test, which is
// why the caller counts the entries afterwards.
template <int H>
void addindexentry(xtstoryref s)
{
    SCOPED_TRACE(testing::Message() << "face " << H);
    typedef xtindexlayout<H> L;
    const xthostrecord* r = host::hostrecord(H);
    int32 svc = 0;
    ASSERT_EQ(r->findplugservice(xtplugsvc_index, &svc), 0);
    const void* block = nullptr;
    int32 size = 0;
    ASSERT_EQ(r->plugserviceblock(svc, &block, &size), 0);
    EXPECT_GE(size, 8);
    xtindexblock ib;
    std::memcpy(&ib, block, sizeof ib);

    // The zero fill makes a text that is not set read as empty in both forms, as a zero count or a
    // leading null; levels[2] depends on it. The two spare bytes lie beyond the face's layout.
    std::vector<uint8_t> e(L::size + 2, 0);
    int32 story = s, start = 3, end = 9;
    std::memcpy(&e[L::story], &story, 4);
    std::memcpy(&e[L::start], &start, 4);
    std::memcpy(&e[L::end], &end, 4);
    puttext<H>(e.data(), L::level1, "Animals");
    // The levels follow one another at a distance of textsize, so the second starts one textsize
    // after the first.
    puttext<H>(e.data(), L::level1 + L::textsize, "Cats");
    puttext<H>(e.data(), L::sortas, "cat");
    uint16 style = 4, value = 2;
    std::memcpy(&e[L::charstyle], &style, 2);
    e[L::scopekind] = 3;
    std::memcpy(&e[L::scopevalue], &value, 2);
    puttext<H>(e.data(), L::lasttext, "x");
    EXPECT_EQ(ib.addentry(e.data()), 0); // nothing inserted
    ASSERT_FALSE(host::indexentries().empty());
    const host::indexentry& got = host::indexentries().back();
    EXPECT_EQ(got.face, H);
    EXPECT_EQ(got.story, s);
    EXPECT_EQ(got.start, 3);
    EXPECT_EQ(got.end, 9);
    EXPECT_EQ(got.levels[0], u"Animals");
    EXPECT_EQ(got.levels[1], u"Cats");
    EXPECT_EQ(got.levels[2], u"");
    EXPECT_EQ(got.sortas, u"cat");
    EXPECT_EQ(got.charstyle, 4);
    EXPECT_EQ(got.scopekind, 3);
    EXPECT_EQ(got.scopevalue, 2);
    EXPECT_EQ(got.last, u"x");
    // The host keeps the face's own entry size, without the two spare bytes of the buffer.
    EXPECT_EQ(got.bytes.size(), size_t(L::size));
}

}  // namespace

TEST_F(HostCommands, IndexServiceRecordsEntries)
{
    addindexentry<8>(box->story);
    addindexentry<7>(box->story);
    addindexentry<6>(box->story);
    EXPECT_EQ(host::indexentries().size(), 3u);
    EXPECT_EQ(st->text(), u"Hello cruel world");
    const xthostrecord* r = host::hostrecord(8);
    int32 svc = 7;
    // Points at something at first, so the null checked below shows that the refused call cleared
    // it.
    const void* block = &svc;
    int32 size = 5;
    EXPECT_EQ(r->findplugservice(0x12345678, &svc), -43);
    EXPECT_EQ(r->plugserviceblock(99, &block, &size), -43);
    EXPECT_EQ(block, nullptr);
    // the test switch removes the service
    host::setindexservice(false);
    EXPECT_EQ(r->findplugservice(xtplugsvc_index, &svc), -43);
    host::reset();
    EXPECT_TRUE(host::indexentries().empty());
    // The reset brings the service back, and the record fetched before it still answers.
    EXPECT_EQ(r->findplugservice(xtplugsvc_index, &svc), 0);
}

TEST_F(HostCommands, BoxSelectionAndCells)
{
    xtboxsvc b = hosttable<xtboxsvc>(7, xtif_box);
    // The ends are given in reverse, and the selection comes out ordered as 2 to 9.
    EXPECT_EQ(b.setboxselection(box->ref, 9, 2), 0);
    EXPECT_EQ(st->selstart(), 2);
    EXPECT_EQ(st->selend(), 9);
    EXPECT_EQ(b.setboxselection(box->ref, 4, 4), 0);
    EXPECT_EQ(st->selend(), 4);
    EXPECT_EQ(b.setboxselection(box->ref + 40, 0, 0), -43);
    EXPECT_EQ(b.iscell(box->ref), 0);
    EXPECT_EQ(b.iscellkind(box->ref), 0);
    // Kind 1 is answered by iscell alone and kind 2 by iscellkind alone; neither query covers
    // both.
    ASSERT_TRUE(host::setboxcell(box->ref, 1));
    EXPECT_EQ(b.iscell(box->ref), 1);
    EXPECT_EQ(b.iscellkind(box->ref), 0);
    ASSERT_TRUE(host::setboxcell(box->ref, 2));
    EXPECT_EQ(b.iscell(box->ref), 0);
    EXPECT_EQ(b.iscellkind(box->ref), 1);
    EXPECT_FALSE(host::setboxcell(box->ref + 40, 1));
    // For an unknown box the query answers 0, where setboxselection returns an error.
    EXPECT_EQ(b.iscell(box->ref + 40), 0);
    EXPECT_EQ(host::callcount(host::group::box, "iscellkind"), 3);
}
