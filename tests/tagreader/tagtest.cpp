// The reader's test fixture.
#include "tagreader/tagtest.h"

#include "foundation/hostapi.h"

// Gives each test its own reader context, starts it over a text and turns the actions it reports
// into plain vectors to compare. SetUp comes first, then start, then drain, because drain records
// the action already in the context before it scans. The context reads from held, so another start
// replaces the text under the earlier one.
static tstr held; // the started text lives as long as the test reads it

void TagTest::SetUp()
{
    PluginTest::SetUp();
    c = static_cast<tagctx*>(xt.mem.newptr(int32(sizeof(tagctx)), 1));
    ASSERT_NE(c, nullptr);
}

void TagTest::TearDown()
{
    // c is null when the allocation in SetUp failed, as TearDown still runs then. tagfree needs
    // the context's memory, so it goes before disposeptr.
    if (c != nullptr) {
        tagfree(c);
        xt.mem.disposeptr(c);
        c = nullptr;
    }
    PluginTest::TearDown();
}

void TagTest::start(std::u16string_view text, int32 options, bool keep)
{
    held = T(text);
#if MORVIT_HOST != 6
    if (keep)
        tagcontinuechars(c, options, reinterpret_cast<const char16_t*>(held.data()), 0,
                         int32(held.size()));
    else
        tagstartchars(c, options, reinterpret_cast<const char16_t*>(held.data()), 0,
                      int32(held.size()), false, xt.doc.curdoc());
#else
    if (keep)
        tagcontinuechars(c, options, held.data(), 0, int32(held.size()));
    else
        tagstartbytes(c, options, held.data(), 0, int32(held.size()), false, xt.doc.curdoc());
#endif
}

static std::u16string runtext(const tagctx* c)
{
    std::u16string s;
    for (int32 i = 0; i < c->runlen; ++i)
        s.push_back(char16_t(c->run[i])); // host 6: the Windows Latin byte's value
    return s;
}

std::vector<drained> TagTest::drain(int32 limit)
{
    std::vector<drained> out;
    for (int32 n = 0; n < limit; ++n) {
        // Copied before tagscan moves the context on. With limit 1 this records one action and
        // still scans, so a later drain begins at the next action.
        drained d{c->action, c->error, {}, c->lineend};
        if (c->action == tagact_text)
            d.text = runtext(c);
        out.push_back(d);
        if (c->action == tagact_end)
            break;
        tagscan(c);
    }
    return out;
}

std::u16string TagTest::runs(const std::vector<drained>& d)
{
    std::u16string s;
    for (const drained& x : d)
        s += x.text;
    // Actions other than text have an empty text and add nothing here.
    return s;
}

std::vector<std::u16string> TagTest::runlist(const std::vector<drained>& d)
{
    std::vector<std::u16string> r;
    for (const drained& x : d)
        if (x.action == tagact_text)
            r.push_back(x.text);
    return r;
}

std::vector<int32> TagTest::errors(const std::vector<drained>& d)
{
    std::vector<int32> e;
    for (const drained& x : d)
        if (x.action == tagact_error)
            e.push_back(x.error);
    return e;
}

std::u16string TagTest::B(std::u16string_view s)
{
    tstr t = T(s);
    return std::u16string(t.begin(), t.end());
}

std::vector<int32> TagTest::actions(const std::vector<drained>& d)
{
    std::vector<int32> a;
    for (const drained& x : d)
        a.push_back(x.action);
    return a;
}
