// The output queue: which formats are queued, overwritten in place or
// dropped, how plain text joins and grows, what happens without memory, the
// flush at the queue's bound, and font cycling in order and by the
// generator.
#include <cstring>
#include <string>
#include <vector>

#include "executor/output.h"
#include "foundation/hostapi.h"
#include "host/host.h"
#include "host/model/document.h"
#include "support/fixture.h"
#include "support/units.h"

namespace {

class OutQueue : public PluginTest {
protected:
    host::document* doc = nullptr;
    host::box* box = nullptr;
    outctx* ctx = nullptr;

    // Records the queue's formats point at: two of each kind, a copy of
    // the first paragraph record with tabs, and two tab lists that differ
    // only in their last entry.
    paraattrs pa[2];
    charattrs ca[2];
    tabentry tabs1[3], tabs2[3];

    void SetUp() override
    {
        PluginTest::SetUp();
        doc = &host::newdocument();
        box = &host::addtextbox(*doc, u"");
        ctx = outnew();
        ASSERT_NE(ctx, nullptr);
        std::memset(pa, 0, sizeof pa);
        std::memset(ca, 0, sizeof ca);
        std::memset(tabs1, 0, sizeof tabs1);
        for (int i = 0; i < 2; ++i) {
            pa[i].leftindent = (i + 1) * 65536;
            ca[i].size = (10 + i) * 65536;
            ca[i].hscale = 65536;
        }
        for (int i = 0; i < 3; ++i)
            tabs1[i].position = (i + 1) * 36 * 65536;
        std::memcpy(tabs2, tabs1, sizeof tabs1);
        tabs2[2].position += 65536;
    }
    void TearDown() override
    {
        if (ctx != nullptr)
            outfree(ctx);
        PluginTest::TearDown();
    }

    host::story& st() { return *host::findstory(box->story); }

    // One queueing step by letter: p q paragraph formats, r R the first
    // with the two tab lists, u the first with another style id; c d
    // character formats; t plain text, s styled text, m a marker.
    void step(char op)
    {
        static const tunit x[] = {'x'};
        switch (op) {
        case 'p': outparaformat(ctx, 0, &pa[0], 0, nullptr); break;
        case 'q': outparaformat(ctx, 0, &pa[1], 0, nullptr); break;
        case 'r': outparaformat(ctx, 0, &pa[0], 3, tabs1); break;
        case 'R': outparaformat(ctx, 0, &pa[0], 3, tabs2); break;
        case 'u': outparaformat(ctx, 1, &pa[0], 0, nullptr); break;
        case 'c': outcharformat(ctx, 0, &ca[0]); break;
        case 'd': outcharformat(ctx, 0, &ca[1]); break;
        case 't': outtext(ctx, x, 1, 0, 0, 0, 0); break;
        case 's': outtext(ctx, x, 1, 1, 0, 0, 0); break;
        case 'm': outmarker(ctx, 0x41495042); break;
        default: FAIL() << op;
        }
    }

    // The queue as letters: a format by the record (and tabs, style id) it
    // points at, text as t or s repeated by its length, m a marker.
    std::string queue()
    {
        std::string q;
        int32 n = 0;
        for (outcmd* c = ctx->head; c != nullptr; c = c->next, ++n) {
            switch (c->kind) {
            case outcmd_para: {
                auto* p = static_cast<outparapayload*>(c->payload);
                if (p->styleid == 1)
                    q += 'u';
                else if (p->tabcount == 3)
                    q += p->tabs == tabs1 ? 'r' : 'R';
                else
                    q += p->pa == &pa[0] ? 'p' : 'q';
                break;
            }
            case outcmd_char:
                q += static_cast<outcharpayload*>(c->payload)->ca == &ca[0] ? 'c' : 'd';
                break;
            case outcmd_text: {
                auto* t = static_cast<outtextpayload*>(c->payload);
                q += std::string(t->length, t->styled ? 's' : 't');
                break;
            }
            case outcmd_marker: q += 'm'; break;
            default: q += '?'; break;
            }
        }
        EXPECT_EQ(n, ctx->count);
        return q;
    }
};

TEST_F(OutQueue, FormatsAreOverwrittenDroppedOrQueued)
{
    struct Case {
        const char* steps;
        const char* queued;
    };
    const Case cases[] = {
        {"pc", "pc"},
        {"pcqd", "qd"},     // a pair no output has used is replaced whole
        {"pcqt", "qct"},    // the new paragraph format with the old character format
        {"ptq", "ptq"},     // text after it: the old format was used, so not overwritten
        {"pmq", "pmq"},     // nor after a marker
        {"pq", "pq"},       // the last command itself is not overwritten
        {"pp", "p"},        // equal: dropped
        {"ptp", "pt"},      // equal to the last one: dropped, whatever came between
        {"rR", "rR"},       // tab lists that differ in their last entry
        {"rr", "r"},
        {"rp", "rp"},       // tabs against none
        {"pu", "pu"},       // another style id
        {"cd", "d"},        // the tail is overwritten
        {"ctc", "ct"},      // equal to the last one: dropped
        {"ctd", "ctd"},
        {"cpc", "cpc"},     // a paragraph format between: always queued
        {"pcqtq", "qct"},
        {"tt", "tt"},       // joined: one command of two units
        {"ts", "ts"},
        {"st", "st"},
        {"ss", "ss"},
        {"tct", "tct"},     // a format between: a new command
        {"tmt", "tmt"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.steps);
        outfree(ctx);
        ctx = outnew();
        ASSERT_NE(ctx, nullptr);
        outbegin(ctx, box->ref, 0, 0, false);
        for (const char* s = k.steps; *s; ++s)
            step(*s);
        EXPECT_EQ(queue(), k.queued);
        outend(ctx);
    }
}

TEST_F(OutQueue, TableStartAndNextCellForgetTheLastFormats)
{
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        outfree(ctx);
        ctx = outnew();
        step('p');
        step('c');
        if (kind == 0)
            outnextcell(ctx);
        else
            outtablestart(ctx, nullptr);
        EXPECT_EQ(ctx->lastpara, nullptr);
        EXPECT_EQ(ctx->lastchar, nullptr);
        step('p');
        step('c');
        EXPECT_EQ(ctx->count, 5);
    }
}

TEST_F(OutQueue, PlainTextJoinsAndGrowsByDoubling)
{
    tstr a = T(u"abc");
    outtext(ctx, a.data(), 3, 0, 1, 1, 1);
    ASSERT_EQ(ctx->count, 1);
    auto* t = static_cast<outtextpayload*>(ctx->head->payload);
    EXPECT_EQ(t->capacity, 16u);
    struct Grow {
        int32 add;
        size_t length, capacity;
    };
    const Grow grows[] = {{13, 16, 16}, {1, 17, 32}, {100, 117, 128}, {0, 117, 128}};
    tstr more(200, tunit('z'));
    for (const Grow& g : grows) {
        SCOPED_TRACE(g.add);
        outtext(ctx, more.data(), g.add, 0, 0, 0, 0);
        EXPECT_EQ(ctx->count, 1);
        EXPECT_EQ(t->length, g.length);
        EXPECT_EQ(t->capacity, g.capacity);
    }
    EXPECT_EQ(tstr(t->text, 3), a);
    EXPECT_EQ(t->text[116], tunit('z'));
    // the flags of the command that was there stay
    EXPECT_EQ(t->tags, 1);
    EXPECT_EQ(t->quotes, 1);
    EXPECT_EQ(t->keepformat, 1);
    // styled text of 17 units: a command of its own, rounded to 32
    outtext(ctx, more.data(), 17, 1, 0, 0, 0);
    ASSERT_EQ(ctx->count, 2);
    EXPECT_EQ(static_cast<outtextpayload*>(ctx->tail->payload)->capacity, 32u);
}

TEST_F(OutQueue, TextThatCannotJoinStartsACommandOfItsOwn)
{
    tstr a(16, tunit('a'));
    tstr b = T(u"b");
    // the larger buffer cannot be had: a new command
    outtext(ctx, a.data(), 16, 0, 0, 0, 0);
    host::failafter(host::group::memory, 0);
    outtext(ctx, b.data(), 1, 0, 0, 0, 0);
    host::failafter(host::group::memory, -1);
    EXPECT_EQ(queue(), std::string(16, 't') + "t");

    // a joined length beyond what the host can hold never wraps around:
    // the text goes into a new command instead
    auto* t = static_cast<outtextpayload*>(ctx->tail->payload);
    size_t len = t->length, cap = t->capacity;
    t->length = t->capacity = (size_t(INT32_MAX) / sizeof(tunit)) & ~size_t(15);
    outtext(ctx, b.data(), 1, 0, 0, 0, 0);
    EXPECT_EQ(ctx->count, 3);
    t->length = len;
    t->capacity = cap;
}

TEST_F(OutQueue, WithoutMemoryACommandIsDroppedAndNothingLeaks)
{
    static const uint8 data[4] = {1, 2, 3, 4};
    tstr name = T(u"Top");
    outbegin(ctx, box->ref, 0, 0, false);
    // after n successful memory calls the next one fails: the payload, its
    // copy or the command record
    for (int32 n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        int32 before = host::liveptrs();
        host::failafter(host::group::memory, n);
        outhidden(ctx, 0x41495022, data, 4);
        host::failafter(host::group::memory, -1);
        EXPECT_EQ(ctx->count, n < 3 ? 0 : 1);
        EXPECT_EQ(host::liveptrs(), before + (n < 3 ? 0 : 3));
        outflush(ctx);
    }
    for (int32 n = 0; n < 2; ++n) {
        int32 before = host::liveptrs();
        host::failafter(host::group::memory, n);
        outanchor(ctx, name.data(), 3);
        outmarker(ctx, 0x41495042);
        host::failafter(host::group::memory, -1);
        EXPECT_EQ(host::liveptrs() - before, 2 * ctx->count);
        outflush(ctx);
    }
    // marked text answers 1 unless it refuses hidden text
    host::failafter(host::group::memory, 0, true);
    EXPECT_EQ(outmarked(ctx, name.data(), 3, 'a', 1), 1);
    host::failafter(host::group::memory, -1);
    EXPECT_EQ(ctx->count, 0);
    outend(ctx);
}

TEST_F(OutQueue, HiddenMarkedTextBeyondTheLimitIsRefused)
{
    tstr text(outhiddenmax + 1, tunit('h'));
    EXPECT_EQ(outmarked(ctx, text.data(), outhiddenmax, 'a', 1), 1);
    EXPECT_EQ(outmarked(ctx, text.data(), outhiddenmax + 1, 'a', 1), 0);
    EXPECT_EQ(outmarked(ctx, text.data(), outhiddenmax + 1, 'a', 0), 1);
    EXPECT_EQ(ctx->count, 2);
    EXPECT_EQ(kHostVersion == 6 ? 2046 : 1023, outhiddenmax);
    outbegin(ctx, box->ref, 0, 0, false);
    outend(ctx);
}

TEST_F(OutQueue, TheQueueIsFlushedAtItsBound)
{
    // empty: nothing changes
    EXPECT_EQ(outflush(ctx), 1);
    EXPECT_EQ(ctx->head, nullptr);

    // cell moves do nothing while no table is built
    for (int32 i = 0; i < outqueuemax - 1; ++i)
        outnextcell(ctx);
    EXPECT_EQ(ctx->count, outqueuemax - 1);
    pa[0].spcafter = 6 * 65536;
    step('p'); // the bound: flushed with the rest, inside the call
    EXPECT_EQ(ctx->count, 0);
    EXPECT_EQ(ctx->head, nullptr);
    EXPECT_EQ(ctx->tail, nullptr);
    EXPECT_EQ(ctx->reader->pa.spcafter, 6 * 65536);
    // the formats queued next are queued whatever came before
    step('p');
    step('c');
    EXPECT_EQ(queue(), "pc");
}

TEST_F(OutQueue, ParagraphFormatsCarryTheirTabsIntoTheReader)
{
    tagctx* c = ctx->reader;
    step('r');
    outflush(ctx);
    ASSERT_NE(c->tabs.tabs, 0u);
    EXPECT_EQ(c->tabs.count, 3);
    xthandle held = c->tabs.tabs;
    EXPECT_EQ(host::handlebytes(held),
              std::vector<uint8>(reinterpret_cast<uint8*>(tabs1),
                                 reinterpret_cast<uint8*>(tabs1) + sizeof tabs1));
    // as many tabs: copied over the held list
    step('R');
    outflush(ctx);
    EXPECT_EQ(c->tabs.tabs, held);
    EXPECT_EQ(host::handlebytes(held),
              std::vector<uint8>(reinterpret_cast<uint8*>(tabs2),
                                 reinterpret_cast<uint8*>(tabs2) + sizeof tabs2));
    // none: the list goes
    step('p');
    outflush(ctx);
    EXPECT_EQ(c->tabs.tabs, 0u);
    EXPECT_EQ(c->tabs.count, 0);
    EXPECT_FALSE(host::handlealive(held));
    EXPECT_EQ(c->pa.leftindent, pa[0].leftindent);
}

// ---- font cycling ----

class FontCycling : public OutQueue {
protected:
    int16 fonts[outfontmax];

    void SetUp() override
    {
        OutQueue::SetUp();
        for (int16 i = 0; i < outfontmax; ++i) {
            fonts[i] = int16(20 + i);
            host::addfont(*doc, fonts[i], u"Font" + std::u16string(1, char16_t('A' + i)));
        }
        ctx->fonts = fonts;
    }

    // Writes the text with the current font f, then reads the story's
    // fonts per unit.
    std::vector<int16> write(std::u16string_view text, int16 f)
    {
        ca[0].font = f;
        outbegin(ctx, box->ref, 0, 0, false);
        outcharformat(ctx, 0, &ca[0]);
        tstr t = T(text);
        outtext(ctx, t.data(), int32(t.size()), 0, 0, 0, 0);
        outflush(ctx);
        std::vector<int16> got;
        for (int32 i = 0; i < int32(t.size()); ++i)
            got.push_back(st().charat(i).font);
        EXPECT_EQ(ctx->pos, int32(t.size()));
        return got;
    }
};

TEST_F(FontCycling, InOrderEachUnitTakesTheNextFont)
{
    ctx->fontcount = 3;
    EXPECT_EQ(write(u"abcd", fonts[0]), (std::vector<int16>{20, 21, 22, 20}));
    // afterwards the current font is the insertion font again
    EXPECT_EQ(st().insertionattrs().font, fonts[0]);
    EXPECT_EQ(st().text(), u"abcd\r");
    outend(ctx);
    EXPECT_EQ(st().text(), u"abcd");
}

TEST_F(FontCycling, OnlyWhenTheCurrentFontIsTheListsFirst)
{
    ctx->fontcount = 3;
    EXPECT_EQ(write(u"abc", fonts[1]), (std::vector<int16>{21, 21, 21}));
}

TEST_F(FontCycling, AtRandomFromAFreshGenerator)
{
    ctx->fontcount = 16;
    ctx->randomfonts = 1;
    outfontseed = 1; // as the plug-in is loaded
    // indexes 253, 353, 457, 310 modulo 16
    EXPECT_EQ(write(u"wxyz", fonts[0]), (std::vector<int16>{20 + 13, 20 + 1, 20 + 9, 20 + 6}));
    EXPECT_EQ(outfontseed, 3295386429u);
    outend(ctx);

    // the generator runs on in another context: 446, 233
    outctx* other = outnew();
    ASSERT_NE(other, nullptr);
    other->fonts = fonts;
    other->fontcount = 16;
    other->randomfonts = 1;
    xtboxref second = host::addtextbox(*doc, u"").ref;
    outbegin(other, second, 0, 0, false);
    outcharformat(other, 0, &ca[0]);
    tstr t = T(u"ab");
    outtext(other, t.data(), 2, 0, 0, 0, 0);
    outend(other);
    outfree(other);
    host::story& s2 = *host::boxstory(second);
    EXPECT_EQ(s2.charat(0).font, 20 + 446 % 16);
    EXPECT_EQ(s2.charat(1).font, 20 + 233 % 16);
}

}  // namespace
