// The run cycle: the record window and its edges, which records run, the
// callback's stop, read errors, the reports with their record-number suffix,
// the missing-picture warnings, the set-up's failure on memory and that
// nothing of a run survives its tear-down.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "executor/exec.h"
#include "executor/rundriver.h"
#include "foundation/arena.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/records.h"
#include "foundation/stream.h"
#include "host/host.h"
#include "host/model/document.h"
#include "language/parser.h"
#include "language/tokenizer.h"
#include "language/tree.h"
#include "support/units.h"
#include "win/winstandin.h"

namespace {

// Each record takes three bytes with its line end, so record n ends at byte 3 * n. The offset
// expected in the end-record test rests on this.
constexpr const char* fourrecords = "r1\nr2\nr3\nr4\n";

// The record-number suffix of an error in record n.
std::string suffix(int32 n)
{
    // The leading space belongs to the suffix, because it is appended straight after the message's
    // closing period.
    return " (This error occurred while importing record number " + std::to_string(n) + ".)";
}

bool endswith(const std::string& s, const std::string& end)
{
    // The size comparison has to come first: with s shorter than end, the unsigned subtraction
    // would wrap and compare would throw.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The text of a value in the build's units.
tstr text(const value& v)
{
    return tstr(v.text, size_t(v.length));
}

// Drives the executor one record at a time, without a prototype. begin and end form a pair, and a
// test that loops over cases calls both in every round, because begin reuses the same stream,
// reader and data members.
class ExecRun : public ExecTest {
protected:
    stream src{};
    recreader reader{};
    std::string data;
    // True from a successful execsetup until end. It tells TearDown whether there is a run to take
    // down.
    bool begun = false;

    void TearDown() override
    {
        // A test that leaves through a fatal assertion never reaches its own end, so an open run
        // is closed here, before the base fixture's tear-down.
        if (begun)
            end();
        winsetlocaleseparators(nullptr, nullptr);
        ExecTest::TearDown();
    }

    // A run's set-up without a prototype, then execstart over the data
    // (comma-delimited, UTF-8) with the start and end records.
    void begin(std::string_view records, int32 startrec = 1, int32 endrec = 0)
    {
        // The bytes are kept in a member because the stream is opened on a pointer into them and
        // goes on reading after begin has returned.
        data = std::string(records);
        // A fatal assertion in this helper returns from begin only; the calling test goes on with
        // its next line.
        ASSERT_TRUE(execsetup(256));
        // Set before the remaining steps, so that a failing assertion on execstart still leads to
        // a tear-down.
        begun = true;
        streaminit(&src);
        streamopenbytes(&src, data.data(), int32(data.size()));
        src.enc = enc_utf8;
        src.textmode = 1;
        // The reader keeps the address of src, which is why both are members and not locals of
        // begin.
        reader = recreader{xs.format, 1, &src};
        host::document& d = host::newdocument();
        box = host::addtextbox(d, u"x").ref;
        ASSERT_EQ(execstart(box, 0, 1, 1, false, nullptr, startrec, endrec, 0, nullptr, &reader,
                            0, 0, 256),
                  0);
    }

    void end()
    {
        // Cleared first, so that TearDown does not end the same run a second time.
        begun = false;
        streamclose(&src);
        execteardown();
    }

    // Field 0 of the slot.
    static tstr first(int32 slot)
    {
        // The text must be copied while v is alive, since execfieldtext can point v.text at v's
        // own inbuf.
        value v;
        execfieldtext(slot, 0, &v);
        return text(v);
    }
};

// ---- the window ----

struct WindowStep {
    // The expected return of execnextrecord: 0 when a record became current, -2 at the end of the
    // run. For -2 the three texts are null and must not be read.
    int16 answer;
    const char16_t* previous;
    const char16_t* current;
    const char16_t* next;
};

struct WindowCase {
    const char* name;
    // Record numbers count from 1; an endrec of 0 sets no end.
    int32 startrec, endrec;
    std::vector<WindowStep> steps;
};

TEST_F(ExecRun, WindowShowsNeighboursAndEmptyEdges)
{
    // Records ahead of the start still pass through the window and answer 0. With the start at 3,
    // steps one and two show r1 and r2 as current; at step three the previous slot is empty
    // although r2 was read just before. With the end at 2, the second step hides r3 in the same
    // way. Asking again after the end gives -2 again.
    const WindowCase cases[] = {
        {"whole source", 1, 0,
         {{0, u"", u"r1", u"r2"}, {0, u"r1", u"r2", u"r3"}, {0, u"r2", u"r3", u"r4"},
          {0, u"r3", u"r4", u""}, {-2, nullptr, nullptr, nullptr}}},
        {"start at 3: its previous record is empty", 3, 0,
         {{0, u"", u"r1", u"r2"}, {0, u"r1", u"r2", u"r3"}, {0, u"", u"r3", u"r4"},
          {0, u"r3", u"r4", u""}, {-2, nullptr, nullptr, nullptr}}},
        {"end at 2: its next record is empty", 1, 2,
         {{0, u"", u"r1", u"r2"}, {0, u"r1", u"r2", u""}, {-2, nullptr, nullptr, nullptr},
          {-2, nullptr, nullptr, nullptr}}},
        {"start and end at the same record", 2, 2,
         {{0, u"", u"r1", u"r2"}, {0, u"", u"r2", u""}, {-2, nullptr, nullptr, nullptr}}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(fourrecords, c.startrec, c.endrec);
        int32 n = 0;
        for (const WindowStep& s : c.steps) {
            SCOPED_TRACE(++n);
            ASSERT_EQ(execnextrecord(), s.answer);
            // The null texts of an end step would otherwise be passed to T.
            if (s.answer != 0)
                continue;
            EXPECT_EQ(first(slot_previous), T(s.previous));
            EXPECT_EQ(first(slot_current), T(s.current));
            EXPECT_EQ(first(slot_next), T(s.next));
        }
        // Running out of records is a normal end, so nothing may be reported.
        EXPECT_TRUE(winalerts().empty());
        end();
    }
}

TEST_F(ExecRun, WindowStopsBeforeReadingPastTheEndRecord)
{
    begin(fourrecords, 1, 2);
    ASSERT_EQ(execnextrecord(), 0);
    ASSERT_EQ(execnextrecord(), 0);
    // The window read record 3 ahead; the step past the end reads no more.
    int32 offset = ex.slots[slot_next].offset;
    // Three records of three bytes have been consumed: 3 * 3 = 9, although only record 2 is
    // current.
    EXPECT_EQ(offset, 9);
    EXPECT_EQ(execnextrecord(), -2);
    // An unchanged offset shows that no fourth record was fetched, and the current slot still
    // holds the last record that ran.
    EXPECT_EQ(ex.slots[slot_next].offset, offset);
    EXPECT_EQ(first(slot_current), T(u"r2"));
}

TEST_F(ExecRun, RecordCounterStopsAtItsLimit)
{
    begin(fourrecords);
    ASSERT_EQ(execnextrecord(), 0);
    // The counter is put at its largest value by hand. One more increment would overflow a signed
    // integer, so the step has to answer -2, as at the end of the data, and leave the counter
    // alone.
    ex.recnum = INT32_MAX;
    EXPECT_EQ(execnextrecord(), -2);
    EXPECT_EQ(ex.recnum, INT32_MAX);
    EXPECT_TRUE(winalerts().empty());
}

TEST_F(ExecRun, FieldTextsOutsideTheTableAreEmpty)
{
    begin("a1,b1,c1\n");
    ASSERT_EQ(execnextrecord(), 0);
    value v;
    execfieldtext(slot_current, 2, &v);
    EXPECT_EQ(text(v), T(u"c1"));
    EXPECT_EQ(v.flags, vf_record);
    // One case on each side of the limits: a negative index, the first index past the table
    // (fieldcap itself), a huge index, and slot numbers just below and just above the window's
    // three slots.
    const std::pair<int32, int32> outside[] = {
        {slot_current, -1}, {slot_current, ex.fieldcap}, {slot_current, INT32_MAX},
        {-1, 0}, {3, 0}};
    for (auto [slot, index] : outside) {
        SCOPED_TRACE(std::to_string(slot) + "/" + std::to_string(index));
        execfieldtext(slot, index, &v);
        EXPECT_EQ(v.length, 0);
        // An empty result still points at a buffer, never at null, so callers can use text and
        // length without a test.
        EXPECT_EQ(v.text, v.inbuf);
        EXPECT_EQ(v.flags, 0);
    }
    // A field slot that points past the record text is cut to the text.
    ex.slots[slot_current].fields[0] = fieldslot{100000, 2};
    execfieldtext(slot_current, 0, &v);
    // The handle's size is in bytes, while field slots count in units.
    int32 units = xt.mem.gethandlesize(ex.slots[slot_current].text) / int32(sizeof(tunit));
    // The slot asks for 100000 units from position 2, so what is left is the whole text less those
    // two units.
    EXPECT_EQ(v.length, units - 2);
    // Here the start itself lies one unit past the end. The remainder would be -1, and the length
    // must come out as 0.
    ex.slots[slot_current].fields[0] = fieldslot{5, units + 1};
    execfieldtext(slot_current, 0, &v);
    EXPECT_EQ(v.length, 0);
}

// ---- the set-up ----

TEST_F(ExecRun, SetUpEntersFieldsWordsAndTables)
{
    begin("x\n");
    tunit z = 'z';
    symbol* s = symlookup(1, &z);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, sk_field);
    // Single-letter fields are numbered from 0, so z, the 26th letter, has index 25 and the table
    // starts with room for 26.
    EXPECT_EQ(s->value.index, 25);
    EXPECT_EQ(ex.fieldcap, 26);

    struct Word {
        const char16_t* name;
        const char16_t* value;
        bool global;
    };
    const Word words[] = {
        {u"true", u"true", false}, {u"false", u"false", false}, {u"guillemetleft", u"\u00AB", false},
        {u"tab", u"\t", false}, {u"return", u"\r", false}, {u"quote", u"\"", false},
        {u"aspectratiofill", u"6", false}, {u"fith", u"2", false}, {u"manual", u"3", false},
        {u"width", u"", false}, {u"debugtree", u"", true}, {u"recsep", u"", true},
        {u"fieldquote", u"", true}, {u"defaultisstyled", u"", true}, {u"picturefolders", u"", false},
    };
    for (const Word& w : words) {
        SCOPED_TRACE(std::string(w.name, w.name + std::char_traits<char16_t>::length(w.name)));
        tstr name = T(w.name);
        symbol* b = symlookup(int32(name.size()), name.data());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->kind, sk_builtin);
        EXPECT_NE(b->builtin, 0);
        EXPECT_EQ(tstr(b->value.text, size_t(b->vallen)), T(w.value));
        EXPECT_EQ((b->flags & sf_global) != 0, w.global);
    }

    ASSERT_NE(ex.it, nullptr);
    EXPECT_EQ(ex.it->kind, sk_variable);
    EXPECT_EQ(ex.it->builtin, bi_it);
    EXPECT_EQ(execvarcapacity(ex.it), itunits);
    // A variable's room is the buffer it was made with.
    tstr vname = T(u"v1");
    symbol* var = symlookup(int32(vname.size()), vname.data());
    ASSERT_EQ(makevariable(var), 0);
    // The capacity is the smaller of the buffer's 256 units and the current maxstrlen: a limit of
    // 1000 leaves 256, a limit of 100 gives 100.
    ex.maxstrlen = 1000;
    EXPECT_EQ(execvarcapacity(var), 256);
    ex.maxstrlen = 100;
    EXPECT_EQ(execvarcapacity(var), 100);
    value v;
    EXPECT_TRUE(execsymtext(var, &v));
    EXPECT_EQ(v.length, 0);
    // A false answer means that this word has no stored text to hand out. Both temporaries made by
    // T live until the call has returned.
    EXPECT_FALSE(execsymtext(symlookup(int32(T(u"width").size()), T(u"width").data()), &v));
    EXPECT_EQ(ex.folderlen, 1);
    EXPECT_EQ(ex.folders[0], ',');
    EXPECT_EQ(ex.itemdelim, ',');

    // The samples sit on the edges: control and space codes up to 32 and code 127 are no word
    // characters, while 33 and the codes from 128 on are.
    const std::pair<int32, int> chars[] = {{0, 0}, {32, 0}, {33, 1}, {'a', 1}, {127, 0}, {128, 1},
                                           {255, 1}};
    for (auto [c, word] : chars)
        EXPECT_EQ(ex.wordchars[c], word) << c;
    EXPECT_EQ(ex.uppertab['q'], 'Q');
    EXPECT_EQ(ex.uppertab['Q'], 'Q');
    // Case mapping leaves bytes above ASCII as they are. The bracket tested below is the code
    // right after Z, which catches a range that runs one too far.
    EXPECT_EQ(ex.uppertab[0xE9], 0xE9);
    EXPECT_EQ(ex.lowertab['Q'], 'q');
    EXPECT_EQ(ex.lowertab['['], '[');
}

TEST_F(ExecRun, LocaleSeparatorsTakeTheFirstByte)
{
    // Set before begin, because the set-up is what takes the separators over. The second character
    // of each string must not show up anywhere.
    winsetlocaleseparators(",x", "\xA0y");
    begin("x\n");
    EXPECT_EQ(ex.decimalsep, ',');
    // The comparison with 160 holds only if the byte is kept unsigned; as a signed char it would
    // read as -96.
    EXPECT_EQ(ex.thousandsep, 0xA0);
}

TEST_F(ExecRun, SetUpOutOfMemoryFreesWhatItMade)
{
    // Both counts are taken before the first round and compared after each one, so a leak is
    // pinned to the value of n that caused it.
    int32 handles = host::livehandles();
    int32 ptrs = host::liveptrs();
    bool made = false;
    // With n, the first n memory calls succeed and the next one fails. The sweep moves the failure
    // one call further each round until execinit gets through; 2000 only keeps a set-up that never
    // succeeds from looping forever.
    for (int32 n = 0; n < 2000 && !made; n++) {
        SCOPED_TRACE(n);
        // The steps of the set-up are spelled out so that the failure can be armed around execinit
        // alone, after everything it depends on is in place.
        ASSERT_EQ(meminit(), 0);
        parsereset();
        ASSERT_EQ(tokinit(), 0);
        ASSERT_EQ(parseinit(), 0);
        pstate.maxvarlen = 256;
        loadruntexts();
        host::failafter(host::group::memory, n);
        int16 r = execinit();
        host::failafter(host::group::memory, -1);
        made = r == 0;
        if (!made) {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(ex.out, nullptr);
            EXPECT_EQ(ex.slots[slot_current].fields, nullptr);
        }
        execterm(); // harmless after a failed set-up
        tokfree();
        memfreeall();
        parsereset();
        EXPECT_EQ(host::livehandles(), handles);
        EXPECT_EQ(host::liveptrs(), ptrs);
    }
    // Without this, a sweep that ended at its bound would pass without having seen one complete
    // set-up.
    EXPECT_TRUE(made);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

// ---- reports ----

TEST_F(ExecRun, ReportsCarryTheRecordNumberAndHostCode)
{
    begin("x\n");
    struct Report {
        int32 recnum;
        int16 code;
        std::string culprit;
        std::string shown;
    };
    const std::string e40 = "[E40] You can't put a string this long into a variable (in this case, ";
    // Record number 0 gives no suffix and code 0 gives no bracket. When both are present the
    // record suffix comes first, then the code, as in the case with record 12 and code -108.
    const Report reports[] = {
        {0, 0, "v", e40 + "\x91v\x92)."},
        {7, 0, "v", e40 + "\x91v\x92)." + suffix(7)},
        {12, -108, "v", e40 + "\x91v\x92)." + suffix(12) + " [-108]"},
        {0, 35, "", e40 + "\x91\x92). [35]"},
    };
    for (const Report& r : reports) {
        winclearalerts();
        ex.recnum = r.recnum;
        EXPECT_EQ(execreport(strq_exec, 40, r.culprit.data(), int32(r.culprit.size()), r.code), -1);
        ASSERT_EQ(winalerts().size(), 1u);
        EXPECT_EQ(winalerts()[0].text, r.shown);
    }
    // A culprit in units: Windows Latin where it has a form, else "?".
    winclearalerts();
    ex.recnum = 3;
    // One unit of each kind: the first is in Latin-1 and keeps its value E9, the euro sign becomes
    // 80 in Windows Latin, the Chinese character has no form there and becomes a question mark,
    // and ASCII passes unchanged.
    tstr culprit = T(u"\u00E9\u20AC\u4E2D!");
    EXPECT_EQ(execerror(int32(culprit.size()), strq_exec, 40, culprit.data()), -1);
    ASSERT_EQ(winalerts().size(), 1u);
    EXPECT_EQ(winalerts()[0].text, e40 + "\x91\xE9\x80?!\x92)." + suffix(3));
    winclearalerts();
    ex.recnum = 0;
    execnotyet("Anchored boxes are not available yet.");
    ASSERT_EQ(winalerts().size(), 1u);
    EXPECT_EQ(winalerts()[0].text, "Anchored boxes are not available yet.");
    // The four reports of the loop, the one from execerror and the one from execnotyet add up to
    // 6.
    EXPECT_EQ(errorcount, 6);
}

TEST_F(ExecRun, MissingPicturesWarnOnceAtTheEnd)
{
    const std::pair<int32, std::string> cases[] = {
        {1, "[E29] Warning: During data import, a picture file was not found, and its picture "
            "frame was left empty."},
        {3, "[E30] Warning: During data import, 3 picture files were not found, and the "
            "corresponding picture frames were left empty."},
    };
    for (const auto& [count, shown] : cases) {
        SCOPED_TRACE(count);
        winclearalerts();
        // begin is called once per case in the same test, so the count is cleared by hand to make
        // each case start from zero.
        warningcount = 0;
        begin("x\n");
        ex.missingpics = count;
        execfinish();
        ASSERT_EQ(winalerts().size(), 1u);
        EXPECT_EQ(winalerts()[0].text, shown);
        // One warning is counted however many pictures are missing, and it does not count as an
        // error.
        EXPECT_EQ(warningcount, 1);
        EXPECT_EQ(errorcount, 0);
        end();
    }
    winclearalerts();
    begin("x\n");
    execfinish();
    EXPECT_TRUE(winalerts().empty());
}

// ---- runs through the driver ----

struct RunCase {
    const char* name;
    int32 first, last;
    std::u16string story;
    // The record numbers the run's callback was given, which include records that were read but
    // wrote nothing.
    std::vector<int32> seen;
};

TEST_F(ExecRun, RecordsBeforeTheStartAreReadNotRun)
{
    const RunCase cases[] = {
        {"all", 1, 0, u"[r1>r2][r2>r3][r3>]", {1, 2, 3}},
        {"from 2", 2, 0, u"[r2>r3][r3>]", {1, 2, 3}},
        {"to 2", 1, 2, u"[r1>r2][r2>]", {1, 2}},
        {"2 only", 2, 2, u"[r2>]", {1, 2}},
        {"start past the data", 5, 0, u"", {1, 2, 3}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions o;
        o.settings = [&c](xset& s) {
            s.firstrecord = c.first;
            s.lastrecord = c.last;
        };
        // The prototype writes the current and the next record, so the story shows both which
        // records ran and what the window held. From 2, the callback sees 1, 2 and 3, but the
        // story begins with r2.
        RunResult r = run(u"[\u00ABa\u00BB>\u00ABnext a\u00BB]", "r1\nr2\nr3\n", o);
        EXPECT_EQ(r.parsed, 0);
        EXPECT_EQ(r.story, c.story);
        std::vector<int32> seen;
        for (auto [rec, offset] : r.seen) {
            seen.push_back(rec);
            EXPECT_EQ(offset, rec * 3) << rec; // just after "rN\n"
        }
        EXPECT_EQ(seen, c.seen);
        // The streamed part is evaluated only when the expectation fails, so front is not called
        // on an empty list.
        EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    }
}

TEST_F(ExecRun, PreviousRecordOfTheFirstRunIsEmpty)
{
    RunOptions o;
    o.settings = [](xset& s) { s.firstrecord = 2; };
    RunResult r = run(u"(\u00ABprevious a\u00BB<\u00ABa\u00BB)", "r1\nr2\nr3\n", o);
    // Record 2 is the first to run and sees no previous record, although r1 was read; record 3
    // then sees r2.
    EXPECT_EQ(r.story, u"(<r2)(r2<r3)");
    EXPECT_EQ(r.errors, 0);
}

TEST_F(ExecRun, CallbackStopEndsTheRunWithoutMessage)
{
    RunOptions o;
    o.stopat = 2;
    RunResult r = run(u"\u00ABa\u00BB;", "r1\nr2\nr3\n", o);
    // The callback comes before a record's output: it is called for record 2, asks for the stop
    // there, and r2 is never written.
    EXPECT_EQ(r.story, u"r1;");
    EXPECT_EQ(r.seen, (std::vector<std::pair<int32, int32>>{{1, 3}, {2, 6}}));
    EXPECT_TRUE(r.alerts.empty());
    EXPECT_EQ(r.steps, 2);
}

TEST_F(ExecRun, ExtraFieldsAreDroppedSilently)
{
    // Thirty fields against a table of 26: f27 to f30 have no slot. The record is given twice to
    // show that the surplus does not spill into the record after it.
    std::string record;
    for (int i = 1; i <= 30; i++)
        record += (i > 1 ? "," : "") + std::string("f") + std::to_string(i);
    RunResult r = run(u"\u00ABa\u00BB/\u00ABz\u00BB;", record + "\n" + record + "\n");
    EXPECT_EQ(r.story, u"f1/f26;f1/f26;");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    EXPECT_EQ(r.errors, 0);
}

TEST_F(ExecRun, ReadErrorStopsTheRunWithItsRecord)
{
    // The byte C3 opens a two-byte UTF-8 sequence, and the parenthesis after it cannot continue
    // one, so record 3 is malformed.
    const std::string bad = "r1\nr2\n\xC3(x\nr4\n";
    {
        // The stream itself fails on the malformed record.
        ASSERT_EQ(meminit(), 0);
        stream s;
        streaminit(&s);
        streamopenbytes(&s, bad.data(), int32(bad.size()));
        s.enc = enc_utf8;
        s.textmode = 1;
        recreader rr{xs.format, 1, &s};
        fieldslot fields[26];
        xthandle h = xt.mem.newhandle(recordtextbytes, 0);
        int32 offset = 0;
        EXPECT_EQ(readrecord(&rr, fields, 26, h, &offset), read_ok);
        EXPECT_EQ(readrecord(&rr, fields, 26, h, &offset), read_ok);
        EXPECT_EQ(readrecord(&rr, fields, 26, h, &offset), read_error);
        xt.mem.disposehandle(h);
        streamclose(&s);
        memfreeall();
    }
    RunResult r = run(u"\u00ABa\u00BB;", bad);
    // Record 3 is read ahead while record 2 is current, yet record 2 still runs in full. The error
    // waits until its own record is due, and so carries the number 3.
    EXPECT_EQ(r.story, u"r1;r2;");
    ASSERT_EQ(r.alerts.size(), 1u);
    EXPECT_EQ(r.alerts[0], "[E9] Morvit encountered an I/O error reading the data file." + suffix(3));
    EXPECT_EQ(r.errors, 1);
    std::vector<int32> seen;
    for (auto [rec, offset] : r.seen)
        seen.push_back(rec);
    EXPECT_EQ(seen, (std::vector<int32>{1, 2}));
}

TEST_F(ExecRun, RecordThatCannotGrowIsReportedNotRun)
{
    // Record 3 needs a larger text; each memory call of its read fails in
    // turn. The record is either read whole or reported when it becomes
    // current, never run cut short.
    const std::string big(5000, 'w');
    int reported = 0;
    for (int32 n = 0; n < 12; n++) {
        SCOPED_TRACE(n);
        winclearalerts();
        begin("r1\nr2\n" + big + "\nr4\n");
        ASSERT_EQ(execnextrecord(), 0);
        // The failure is armed for the second step only, because that is when the window reads
        // record 3 ahead.
        host::failafter(host::group::memory, n);
        int16 second = execnextrecord();
        host::failafter(host::group::memory, -1);
        // A failure in reading ahead must not harm the record that becomes current in this step.
        EXPECT_EQ(second, 0);
        EXPECT_EQ(first(slot_current), T(u"r2"));
        if (execnextrecord() == 0) {
            EXPECT_EQ(first(slot_current).size(), big.size());
            EXPECT_TRUE(winalerts().empty());
        } else {
            reported++;
            ASSERT_EQ(winalerts().size(), 1u);
            EXPECT_EQ(winalerts()[0].text,
                      "[E11] Morvit can't store the current input record, because it's too large "
                      "for available memory." + suffix(3));
        }
        end();
    }
    // Guards the sweep itself: if no n had hit a call of the read, every round would pass without
    // testing a failure.
    EXPECT_GT(reported, 0);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

TEST_F(ExecRun, ErrorInARecordNamesItDeclarationErrorDoesNot)
{
    std::string data;
    for (int i = 1; i <= 8; i++)
        data += (i == 7 ? "x" : std::to_string(i)) + "\n";
    RunResult r = run(u"\u00ABa + 1\u00BB;", data);
    EXPECT_EQ(r.story, u"2;3;4;5;6;7;");
    ASSERT_EQ(r.alerts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(r.alerts[0].rfind("[E", 0), 0u) << r.alerts[0];
    EXPECT_TRUE(endswith(r.alerts[0], suffix(7))) << r.alerts[0];
    EXPECT_EQ(r.errors, 1);

    r = run(u"\u00ABfields b, a\u00BB\u00ABa\u00BB", "1,2\n");
    // The declaration fails before a record is current, so its message has no record number to
    // name.
    EXPECT_EQ(r.decls, -1);
    ASSERT_EQ(r.alerts.size(), 1u);
    EXPECT_EQ(r.alerts[0].rfind("[E6] ", 0), 0u) << r.alerts[0];
    EXPECT_EQ(r.alerts[0].find("This error occurred"), std::string::npos) << r.alerts[0];
}

TEST_F(ExecRun, ExitAndNextOutsideARepeat)
{
    // exit ends the whole run, so only r1 is written. next drops the rest of the current record,
    // hence no semicolon, and goes on with the following one.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"\u00ABa\u00BB\u00ABexit\u00BB;", u"r1"},
        {u"\u00ABa\u00BB\u00ABexit repeat\u00BB;", u"r1"},
        {u"\u00ABa\u00BB\u00ABnext\u00BB;", u"r1r2r3"},
        {u"\u00ABa\u00BB\u00ABnext repeat\u00BB;", u"r1r2r3"},
    };
    for (const auto& [prototype, story] : cases) {
        SCOPED_TRACE(std::u16string(prototype).size());
        RunResult r = run(prototype, "r1\nr2\nr3\n");
        EXPECT_EQ(r.parsed, 0);
        EXPECT_EQ(r.story, story);
        EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    }
}

TEST_F(ExecRun, NothingOfARunLeaksIntoTheNext)
{
    // Declares 28 fields, two more than the initial table holds, so it has to grow; name is the
    // last of them and takes the value after the 27 numbers.
    RunResult r = run(u"\u00ABfields c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, "
                      u"c14, c15, c16, c17, c18, c19, c20, c21, c22, c23, c24, c25, c26, c27, "
                      u"name\u00BB\u00ABname\u00BB;",
                      "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,"
                      "Ann\n");
    EXPECT_EQ(r.story, u"Ann;");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();

    // Both start with values the expectations below reject, so a hook that is not called cannot
    // pass unnoticed.
    int32 cap = 0;
    int32 namekind = -1;
    RunOptions o;
    o.before = [&] {
        cap = ex.fieldcap;
        tstr name = T(u"name");
        symbol* s = symlookup(int32(name.size()), name.data());
        namekind = s != nullptr ? s->kind : -1;
    };
    r = run(u"\u00ABa\u00BB/\u00ABname\u00BB;", "Bob,Oslo\n", o);
    // The table is back at its initial size, and name is an ordinary name again, not the field
    // that the first run declared.
    EXPECT_EQ(cap, 26);
    EXPECT_EQ(namekind, sk_name);
    // An unknown name shows itself.
    EXPECT_EQ(r.story, u"Bob/name;");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
}

} // namespace
