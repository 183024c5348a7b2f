// The test driver's run: set-up as an import sets up, the parse, the
// declarations, the record loop with its callback, the finish and the
// tear-down, then the story and the alerts.
#include "executor/rundriver.h"

#include "executor/exec.h"
#include "foundation/arena.h"
#include "foundation/messages.h"
#include "foundation/stream.h"
#include "host/model/document.h"
#include "language/capture.h"
#include "language/parser.h"
#include "language/tokenizer.h"
#include "win/winstandin.h"

namespace {

// Points into the result of the run in progress and is null outside one, so a callback that
// arrives then records nothing.
std::vector<std::pair<int32, int32>>* seenlog = nullptr;
int32 stoprecord = 0;

int32 recordcallback(int32 recnum, int32 offset)
{
    if (seenlog != nullptr)
        seenlog->emplace_back(recnum, offset);
    // A stoprecord of 0 never matches; with 2, record 1 answers 0 and record 2 answers 1.
    return stoprecord != 0 && recnum == stoprecord ? 1 : 0;
}

} // namespace

bool execsetup(int32 maxvarlen)
{
    loadruntexts();
    bool ready = meminit() == 0;
    parsereset();
    // The chain stops at the first step that fails, so execinit runs only over a working arena,
    // tokenizer and parser. The two lengths below are set either way.
    ready = ready && tokinit() == 0 && parseinit() == 0 && execinit() == 0;
    pstate.maxvarlen = maxvarlen;
    ex.maxstrlen = maxvarlen;
    return ready;
}

void execteardown()
{
    // The arena is freed after the executor, boxes and tokenizer have been ended; parsereset comes
    // last, so the parser state starts empty for the next set-up.
    execterm();
    freeprototypeboxes();
    tokfree();
    memfreeall();
    parsereset();
}

void ExecUnitTest::SetUp()
{
    PluginTest::SetUp();
    ASSERT_TRUE(execsetup(maxvarlendefault));
}

void ExecUnitTest::TearDown()
{
    execteardown();
    PluginTest::TearDown();
}

void ExecTest::SetUp()
{
    PluginTest::SetUp();
    xsetdefaults(&xs);
    importsrc = importsource{};
}

void ExecTest::TearDown()
{
    seenlog = nullptr;
    PluginTest::TearDown();
}

host::story* ExecTest::target()
{
    return host::boxstory(box);
}

RunResult ExecTest::run(std::u16string_view prototype, std::string_view data,
                        const RunOptions& options)
{
    RunResult r;
    host::document& d = host::newdocument();
    box = host::addtextbox(d, std::u16string(prototype)).ref;
    // Repeated for each run, so a second run in one test doesn't inherit what the first one's set
    // statements changed.
    xsetdefaults(&xs);
    if (options.settings)
        options.settings(xs);
    int32 maxvarlen = xs.maxvarlen > 0 ? int32(xs.maxvarlen) : maxvarlendefault;
    winclearalerts();
    errorcount = 0;
    warningcount = 0;
    seenlog = &r.seen;
    stoprecord = options.stopat;

    proto p{};
    if (execsetup(maxvarlen)) {
        if (options.before)
            options.before();
        xtstoryref story = host::findbox(box)->story;
        // Measured after options.before, so a box anchored there lies inside the parsed range.
        int32 length = host::findstory(story)->length();
        r.parsed = parseprototype(maxvarlen, &p, box, story, 0, length);
        if (r.parsed == 0)
            r.decls = execdecls(p.stmts);
        // When the parse or the declarations fail, no record is read: steps stays 0.
        if (r.parsed == 0 && r.decls == 0) {
            stream s;
            streaminit(&s);
            streamopenbytes(&s, data.data(), int32(data.size()));
            s.enc = enc_utf8;
            s.textmode = 1;
            recreader reader{xs.format, 1, &s};
            execstart(box, 0, length, length, false, &p, xs.firstrecord, xs.lastrecord,
                      xs.picpos, recordcallback, &reader, (xs.options & xsopt_ignoremissing) != 0,
                      (xs.options & xsopt_styled) != 0, maxvarlen);
            // The last call, whose nonzero answer ends the loop, is counted too, so steps is at
            // least 1 once the loop is reached.
            do
                r.steps++;
            while (execrecord() == 0);
            execfinish();
            streamclose(&s);
        }
    }
    execteardown();
    // The log belongs to the local result, so the pointer must not outlive this call.
    seenlog = nullptr;
    stoprecord = 0;

    r.story = shownstory(*host::boxstory(box));
    for (const winalert& a : winalerts())
        r.alerts.push_back(a.text);
    r.errors = errorcount;
    r.warnings = warningcount;
    return r;
}

std::u16string shownstory(const host::story& st)
{
    std::u16string out;
    int32 length = st.length();
    for (int32 pos = 0; pos < length;) {
        host::storyitem item;
        if (st.itemat(pos, &item)) {
            if (item.kind == host::posk_anchored)
                out += u'\uFFFC';
            // An item with no span still moves on by one unit; otherwise the loop would never end.
            pos += item.span > 0 ? item.span : 1;
            continue;
        }
        char16_t u = st.unitat(pos++);
        out += u == u'\r' ? u'\n' : u;
    }
    return out;
}
