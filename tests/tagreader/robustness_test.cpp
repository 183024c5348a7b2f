// The reader on hostile input: generated texts of random units and of the
// pieces that stress tags, the dispatcher's codes, arguments, translations
// and runs, under every option word and with starts that keep the state;
// random sequences of the structural actions posted straight to the
// protocol; the list parser and the argument readers on random text. Every
// step must keep the context consistent, every source must end with action
// 32 within a bounded number of actions, and freeing the context must
// release all it took.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/hostapi.h"
#include "host/host.h"
#include "host/model/document.h"
#include "support/rng.h"
#include "tagreader/tagargs.h"
#include "tagreader/tagtest.h"

namespace {

// Units of a run before it is ended on this build.
constexpr int32 runlimit = kHostVersion == 6 ? tagrunmax + 1 : tagrunmax;

bool validaction(int32 a)
{
    return a >= 0 && a <= 32 && a != 26 && a != 27;
}

// The first broken rule of the context, or "" when it is consistent.
std::string inconsistency(const tagctx* c)
{
    if (!validaction(c->action))
        return "action " + std::to_string(c->action);
    if (!validaction(c->pending))
        return "pending " + std::to_string(c->pending);
    if (c->runlen < 0 || c->runlen > runlimit)
        return "run length " + std::to_string(c->runlen);
    if (c->action == tagact_text && c->runlen == 0)
        return "an empty text run";
    if (c->lineend != 0 && c->lineend != 1)
        return "line end flag";
    if (c->scanstate < tagscan_tag || c->scanstate > tagscan_text)
        return "scan state " + std::to_string(c->scanstate);
    if (c->tablelevel < -1 || c->tablelevel >= tagmaxtables)
        return "table level " + std::to_string(c->tablelevel);
    for (int32 i = 0; i < tagmaxtables; ++i)
        if ((c->tableflags[i] & ~uint16(tabflag_anchored | tabflag_incell | tabflag_intextcell)) != 0)
            return "table flags";
    if (c->mainpos < 0 || c->maincount < 0 || c->heldback < 0 ||
        int64_t(c->mainpos) + c->maincount + c->heldback > tagmainsize)
        return "main layer " + std::to_string(c->mainpos) + "+" + std::to_string(c->maincount) +
               "+" + std::to_string(c->heldback);
    if (c->replpos < 0 || c->replcount < 0 || int64_t(c->replpos) + c->replcount > tagreplsize)
        return "replacement layer";
    if (c->consumed < 0)
        return "consumed";
    if (c->marker.length < 0 || c->marker.length >= tagmarkerdatasize)
        return "marker length";
    if (ustrnlen(c->token, tagtokensize) >= tagtokensize)
        return "token without its NUL";
    // the stacks
    if (c->attrfloor < -1 || c->attrtop < c->attrfloor)
        return "attribute top " + std::to_string(c->attrtop) + " below the floor " +
               std::to_string(c->attrfloor);
    if (c->attrs == 0 ? c->attrtop != -1
                      : c->attrtop >= c->attrcap ||
                            xt.mem.gethandlesize(c->attrs) < c->attrcap * int32(sizeof(tagattrentry)))
        return "attribute storage";
    if (c->nesttop < -1)
        return "nesting top";
    if (c->nests == 0 ? c->nesttop != -1
                      : c->nesttop >= c->nestcap ||
                            xt.mem.gethandlesize(c->nests) < c->nestcap * int32(sizeof(tagnestentry)))
        return "nesting storage";
    if (c->nesttop < 0 && c->attrfloor != -1)
        return "a floor without a level";
    if (c->nesttop >= 0 && c->attrfloor < c->nesttop)
        return "each level holds one saved entry";
    int32 tables = 0;
    int16 floor = c->attrfloor;
    for (int16 i = c->nesttop; i >= 0; --i) {
        tagnestentry n;
        std::memcpy(&n, static_cast<const uint8*>(xt.mem.handleaddr(c->nests)) + size_t(i) * sizeof n,
                    sizeof n);
        if (n.kind != tagnest_textbox && n.kind != tagnest_table && n.kind != tagnest_cell)
            return "nesting kind " + std::to_string(n.kind);
        if (n.prevfloor >= floor || n.prevfloor < -1)
            return "nesting floors";
        floor = n.prevfloor;
        tables += n.kind == tagnest_table;
    }
    if (tables != c->tablelevel + 1)
        return "table levels " + std::to_string(c->tablelevel) + " with " + std::to_string(tables) +
               " open";
    return "";
}

std::u16string unit(int32 u)
{
    return std::u16string(1, char16_t(u));
}

// Codes of the dispatcher, whole and cut short: paragraph codes, first
// baseline and masters, the extension codes, raw markers, comments,
// continuations, encoding and version, markers, index entries, anchors.
std::u16string dispatchcode(rng& r)
{
    static const char16_t* const codes[] = {
        u"*L", u"*C", u"*R", u"*J", u"*F", u"*h\"Standard\"", u"*h\"Tight\"", u"*h$", u"*h",
        u"*kn1", u"*kn0", u"*kn$", u"*kt(1,2)", u"*d(2,3)", u"*p(1pt,2pt,,3)", u"*ra(1pt,\"x\")",
        u"*rb(", u"*t(10pt,0,\" \")", u"*t", u"*k", u"*r", u"*", u"^f(1,2)", u"^f", u"^m2",
        u"^mpf\"Body\"", u"^m", u"^", u"&m1", u"&mp2", u"&mf$", u"&mpf\"b-body\"",
        u"&m\"Nobody\"", u"&m\"40000\"", u"&m\"-3\"", u"&m", u"&o(1,2)", u"&g(1,2)", u"&h0",
        u"&nb(1)", u"&nbu2(", u"&pb(1,\"a\")", u"&pbu2", u"&lb(", u"&lbu(1)", u"&tb(1,(2,3))",
        u"&tbu2(", u"&te", u"&ts(", u"&tsu(1)", u"&tse", u"&trs(1)", u"&tre", u"&tcs(", u"&tcp(1)",
        u"&tce", u"&tr", u"&tc", u"&ts", u"&t", u"&Cs", u"&Ce(a,P)", u"&Cb(1,\"d\")", u"&Ys",
        u"&Ye(1,\"n\",2)", u"&Yb(\"n\")", u"&Ya\"x\"", u"&C", u"&Y", u"&", u"&>", u"#", u"#raw",
        u"'", u"'c\\'m'", u"'\\", u":", u":\r", u":\r\n", u"e", u"e0", u"e5", u"e8", u"e9", u"e$",
        u"v", u"v1.5", u"v7", u"v99999", u"x", u"A(x,AIPD,\"q\")[n]", u"A(", u"A(x,AIPD)", u"XO",
        u"XC,a,b", u"XI,(1,2)", u"X", u"w\"a\"", u"w", u"@Emph:fz", u"@", u"o(\"liga\")", u"Q",
    };
    switch (r.below(8)) {
    case 0: { // tables nested to the limit and beyond
        std::u16string s;
        for (int32 n = 7 + r.below(4); n > 0; --n)
            s += u"<&ts>";
        return s;
    }
    case 1: // a raw marker beyond its capacity
        return u"<#" + std::u16string(size_t(2040 + r.below(20)), u'm') + u">";
    default: { // a few codes, in a tag or loose
        std::u16string s = r.chance(70) ? u"<" : u"";
        for (int32 n = 1 + r.below(3); n > 0; --n) {
            s += codes[r.below(int32(std::size(codes)))];
            if (r.chance(20))
                s += u" ";
        }
        if (r.chance(70))
            s += u">";
        return s;
    }
    }
}

// The pieces that texts are made of.
std::u16string piece(rng& r)
{
    static const std::u16string lone[] = {unit(0xD800), unit(0xDBFF), unit(0xDC00), unit(0xDFFF),
                                          unit(0xD83D) + u"x", u"x" + unit(0xDE00)};
    static const char16_t* const fixed[] = {
        u"<", u">", u"<&d(", u"&d(", u"<&d(0)>", u"<&d(1)>", u"&d(1", u"<&tte(", u"&tte(", u"<&tt2e(",
        u"&tt2e(", u"<&+>", u"<&->", u"&+", u"&-", u"&", u"&t", u"&tt2", u"<&", u"\"", u"\u201C",
        u"\u201D", u"\\", u"\\#", u"\\#U+", u"\\#U", u"\\#U+10FFFF", u"\\#U+110000", u"\\#U+D800",
        u"\\#U+FFFF", u"\\#U+1F600", u"\\#255", u"\\#999", u"\\#0", u"(", u")", u",", u"\r", u"\n",
        u"\r\n", u"\v", u"\f", u"$", u"-", u"--", u"'", u"@", u"@x:", u" ", u"\t", u".", u".+", u"./0",
        u"123.5", u"-7", u"\uFFFF", u"\U0001F600",
        u"\uFEFF", u"<&tte(a,b)>", u"<&tt2e(\\r,x)>", u"<&tte(\"\",b)>", u"<&tte((a,b),c,d)>",
        u"<&tte(\U0001F600,\\#U+D800)>", u"<&tte(<,&)>", u"<&tte(x,<&+>)>", u"<&tte(y,<&tte(y,z)>)>",
        u"<<>", u"<>", u"<\t >", u"<\r>", u"\x7F", u"\x1F", u"\x10", u"a", u"b", u"x", u"y",
    };
    switch (r.below(14)) {
    case 11:
    case 12:
    case 13:
        return dispatchcode(r);
    case 4: // a lone surrogate
        return lone[r.below(int32(std::size(lone)))];
    case 0: { // random units
        std::u16string s;
        for (int32 n = 1 + r.below(8); n > 0; --n)
            s.push_back(char16_t(r.chance(50) ? r.below(0x10000) : r.below(0x100)));
        return s;
    }
    case 1: { // a long token, item or quoted string
        std::u16string body(size_t(200 + r.below(120)), char16_t(u"xq1 \\\u201C\uFFFF"[r.below(7)]));
        switch (r.below(5)) {
        case 0: return u"<&tte(" + body + u",b)>";
        case 1: return u"<&tte(a,\"" + body + u"\")>";
        case 2: return u"<&d(" + body + u")>";
        case 3: return u"<&tte(a,(" + body + u"),c)>";
        default: return body;
        }
    }
    case 2: { // a long translation
        std::u16string key(size_t(1 + r.below(300)), u'k');
        std::u16string repl(size_t(r.below(300)), u'r');
        return u"<&tte(" + key + u"," + repl + u")>" + key + key;
    }
    case 3: { // a NUL
        return std::u16string(1, u'\0');
    }
    default:
        return fixed[r.below(int32(std::size(fixed)))];
    }
}

std::u16string text(rng& r, int32 pieces)
{
    std::u16string s;
    for (int32 i = 0; i < pieces; ++i)
        s += piece(r);
    return s;
}

class Robust : public TagTest {
protected:
    std::vector<char16_t> units;
    std::vector<uint8> bytes;

    // A start over the text: as UTF-16 units (hosts 8 and 7), or as bytes:
    // the low byte of each unit, or (hosts 8 and 7) both bytes, which the
    // stream sniffs. Sometimes from an offset (also one beyond the text)
    // and over fewer units or bytes than there are (also a negative count).
    void startover(rng& r, const std::u16string& t, int32 options, bool keep, int32 how)
    {
        auto range = [&r](int32 size, int32* start, int32* count) {
            *start = 0;
            *count = size;
            if (r.chance(15))
                *start = r.below(size + 8) - 2;
            if (r.chance(15))
                *count = r.below(size + 6) - 5;
        };
        int32 start = 0, count = 0;
        xtdocref doc = r.chance(25) ? -1 : xt.doc.curdoc(); // now and then no document
#if MORVIT_HOST != 6
        if (how == 0) {
            units.assign(t.begin(), t.end());
            range(int32(units.size()), &start, &count);
            if (keep)
                tagcontinuechars(c, options, units.data(), start, count);
            else
                tagstartchars(c, options, units.data(), start, count, false, doc);
            return;
        }
#endif
        bytes.clear();
        for (char16_t u : t) {
            bytes.push_back(uint8(u));
            if (how == 2 && kHostVersion != 6)
                bytes.push_back(uint8(u >> 8));
        }
        range(int32(bytes.size()), &start, &count);
#if MORVIT_HOST == 6
        if (keep) {
            tagcontinuechars(c, options, bytes.data(), start, count);
            return;
        }
#endif
        tagstartbytes(c, options, bytes.data(), start, count, keep, doc);
    }

    // Opens levels straight through the protocol before the text is read,
    // so that the text is read inside boxes, tables and cells.
    void openlevels(rng& r)
    {
        static const int32 starts[] = {10, 20, 22, 24, 24};
        tagsetaction(c, tagact_none);
        for (int32 n = r.below(6); n > 0; --n) {
            c->box.contentkind = uint8(r.below(5));
            tagsetaction(c, starts[r.below(5)]);
            while (c->action != tagact_end && !tagsetaction(c, tagact_none)) {
            }
        }
    }

    // Drains the source, checking the context after every action, with a
    // lookahead snapshot taken and restored, and the encoding switched, now
    // and then; the source must end with action 32 within the bound.
    void drainchecked(rng& r, int64_t bound)
    {
        int32 restores = 0, switches = 0;
        for (int64_t n = 0;; ++n) {
            std::string bad = inconsistency(c);
            ASSERT_EQ(bad, "") << "after " << n << " actions, at action " << c->action;
            if (c->action == tagact_end)
                break;
            ASSERT_LT(n, bound) << "no end of the source";
            int32 what = r.below(100);
            if (what < 3) {
                tagsnapshot(c);
            } else if (what < 5 && restores < 3) {
                restores += tagsnaprestore(c);
            } else if (what < 7 && switches < 3) {
                switches++;
                tagsetencoding(c, r.below(10));
            }
            tagscan(c);
        }
        // the end stays
        tagscan(c);
        EXPECT_EQ(c->action, tagact_end);
        EXPECT_EQ(c->nesttop, -1);
        EXPECT_EQ(c->tablelevel, -1);
    }
};

// Generated texts, each read through several starts in one context (full
// ones and ones that keep the state), every option word, three ways of
// handing the text over, with or without a document, sometimes inside
// levels opened beforehand or with the memory running out.
TEST_F(Robust, GeneratedTextsEndCleanly)
{
    rng r(20240611);
    // a document with two masters and two H&Js for the codes that name them
    host::document& doc = host::newdocument();
    host::addmaster(doc, u"B-Body", u"Body");
    host::addhj(doc, {9, u"Tight"});
    for (int32 run = 0; run < 60; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int32 handles = host::livehandles(), ptrs = host::liveptrs();
        int64_t longest = 0; // no replacement is longer than a text read so far
        for (int32 s = 0; s < 4; ++s) {
            SCOPED_TRACE("start " + std::to_string(s));
            std::u16string t = text(r, 1 + r.below(60));
            longest = std::max(longest, int64_t(t.size()));
            bool keep = s > 0 && r.chance(60);
            int32 options = r.below(16);
            int32 how = r.below(3);
            // now and then the memory runs out on the way
            if (r.chance(10))
                host::failafter(host::group::memory, r.below(12), r.chance(50));
            startover(r, t, options, keep, how);
            if (r.chance(30))
                openlevels(r);
            // a unit of the text, or the replacement of a key that begins
            // there, and each unit gives at most an error and an action;
            // a restored snapshot or a switch of encoding reads some again
            drainchecked(r, int64_t(t.size()) * (longest + 1) * 3 * 7 + 64);
            if (HasFatalFailure()) {
                host::failafter(host::group::memory, -1);
                return;
            }
            host::failafter(host::group::memory, -1);
            if (r.chance(20)) {
                tagsnapshot(c);
                if (r.chance(50))
                    tagsnaprestore(c);
            }
        }
        host::failafter(host::group::memory, -1);
        tagfree(c);
        EXPECT_EQ(host::livehandles(), handles);
        EXPECT_EQ(host::liveptrs(), ptrs);
        EXPECT_EQ(host::badmemoryuses(), 0);
    }
}

// The structural actions posted straight to the protocol in random order,
// each acknowledged as the consumer does, with formats pushed and popped in
// between: the levels and the table flags stay consistent, the end closes
// every level, and nothing is left behind.
TEST_F(Robust, StructuralActionsInAnyOrder)
{
    static const int32 codes[] = {10, 11, 20, 21, 22, 23, 24, 25, 32};
    rng r(77);
    int32 handles = host::livehandles(), ptrs = host::liveptrs();
    for (int32 run = 0; run < 150; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        start(u"", tagopt_tags, run > 0 && r.chance(50));
        ASSERT_TRUE(tagsetaction(c, tagact_none));
        for (int32 step = 0; step < 60; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            c->box.contentkind = uint8(r.below(5));
            c->box.anchored = uint16(r.below(2));
            c->linkmarkeropen = uint16(r.below(2));
            int32 what = r.below(12);
            if (what == 10) {
                tagattrpush(c);
            } else if (what == 11) {
                tagattrpop(c);
            } else {
                int32 code = codes[r.below(int32(std::size(codes)))];
                tagsetaction(c, code);
                // acknowledged until nothing is pending; each close takes a level
                int32 acks = 0;
                while (c->action != tagact_end && !tagsetaction(c, tagact_none)) {
                    ASSERT_EQ(inconsistency(c), "");
                    ASSERT_LT(++acks, tagmaxtables * 3 + 64) << "the closes do not end";
                }
            }
            ASSERT_EQ(inconsistency(c), "");
            if (c->action == tagact_end)
                break;
        }
        // the end of the source closes what is still open, one level a time
        if (c->action != tagact_end) {
            int32 open = c->nesttop + 1;
            tagsetaction(c, tagact_end);
            for (int32 n = 0; c->action != tagact_end; ++n) {
                ASSERT_LE(n, open) << "more closes than levels";
                ASSERT_EQ(inconsistency(c), "");
                tagsetaction(c, tagact_none);
            }
        }
        EXPECT_EQ(c->nesttop, -1);
        EXPECT_EQ(c->tablelevel, -1);
        EXPECT_EQ(c->attrfloor, -1);
    }
    tagfree(c);
    EXPECT_EQ(host::livehandles(), handles);
    EXPECT_EQ(host::liveptrs(), ptrs);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

// What the item handler sees of one list.
struct listwatch {
    int32 starts = 0;
    int32 ends = 0;
    int32 calls = 0;
    std::string bad;
};

void watchitem(tagctx* c, int16 item, int16 sub, void* a, int32 b)
{
    (void)b;
    auto* w = static_cast<listwatch*>(a);
    w->calls++;
    if (!w->bad.empty())
        return;
    if (item == -4) {
        if (w->starts++ != 0 || w->calls != 1)
            w->bad = "the start is not first";
        return;
    }
    if (w->ends != 0)
        w->bad = "a call after the end";
    if (item == -3) {
        w->ends++;
        return;
    }
    if (item < -2 || sub < -1 || ((item == -2 || item == -1) && sub != -1))
        w->bad = "item " + std::to_string(item) + " sub " + std::to_string(sub);
    if (ustrnlen(c->token, tagtokensize) >= tagtokensize)
        w->bad = "token without its NUL";
    if (c->marker.length < 0 || c->marker.length >= tagmarkerdatasize)
        w->bad = "marker length";
}

// The list parser and the argument readers straight on random text: each
// call ends, the list handler sees the start first and the end last, the
// token stays terminated, and the values stay in their ranges.
TEST_F(Robust, ArgumentReadersOnRandomText)
{
    rng r(4242);
    static const char* const delimiters[] = {",)", ">", ":;", "\"", ""};
    for (int32 run = 0; run < 120; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::u16string t = text(r, 1 + r.below(40));
        startover(r, t, tagopt_tags | r.below(16), false, r.below(2));
        ASSERT_TRUE(tagsetaction(c, tagact_none));
        int32 bound = int32(t.size()) * 2 + 16;
        for (int32 n = 0;; ++n) {
            ASSERT_LT(n, bound) << "the readers do not reach the end";
            c->scanstate = tagscan_tag;
            c->error = 0;
            int32 what = r.below(7);
            if (what <= 1) {
                listwatch w;
                int32 open = "((<[\""[r.below(5)], close = ")>]),"[r.below(5)];
                int32 sep = ",,;\t)"[r.below(5)];
                bool raw = r.chance(30);
                c->marker.length = 0;
                if (what == 0)
                    tagparselist(c, watchitem, &w, r.below(3));
                else
                    tagparselistx(c, watchitem, &w, r.below(3), open, close, sep, raw);
                ASSERT_EQ(w.bad, "");
                ASSERT_EQ(w.starts, 1);
                ASSERT_EQ(w.ends, 1);
            } else if (what == 2) {
                static const xtfixed limits[][2] = {
                    {0, 0x7FFF0000}, {int32(0x80000000), 0x7FFFFFFF}, {-65536, 65536}, {0, 0}};
                const xtfixed* lim = limits[r.below(4)];
                xtfixed v = r.chance(50) ? xtfixed(r.next()) : lim[0];
                xtfixed before = v;
                int32 flags = r.below(32);
                if (tagreadmeasure(c, &v, xtfixed(r.next()), flags, lim[0], lim[1])) {
                    if (!(flags & measure_relative) || v != before) {
                        ASSERT_TRUE(v >= lim[0] && v <= lim[1]) << v;
                    }
                } else {
                    ASSERT_EQ(v, before) << "a failed read changed the value";
                }
            } else if (what == 3) {
                int16 lo = int16(r.below(200) - 100), hi = int16(lo + r.below(300));
                int16 v = lo;
                if (tagreadint(c, &v, int16(r.below(65536) - 32768), lo, hi, r.below(32))) {
                    ASSERT_TRUE(v >= lo && v <= hi) << v;
                }
            } else if (what == 4) {
                tagreadtoken(c, r.chance(50) ? nullptr : "dflt");
            } else if (what == 5) {
                bool over = false;
                tagreadname(c, &over, delimiters[r.below(5)]);
            } else {
                tagargchar(c, r.chance(50));
            }
            ASSERT_EQ(ustrnlen(c->token, tagtokensize) < tagtokensize, true);
            ASSERT_EQ(inconsistency(c), "");
            // one unit on, so that a reader that stops at ">" cannot stall
            if (taggetc(c) < 0)
                break;
        }
    }
}

// The token converted as a measure and as an integer for random contents,
// values and ranges: results inside the range (a lone full stop keeps the
// value), a failure leaves the value as it was.
TEST_F(Robust, MeasuresOfRandomTokens)
{
    rng r(99);
    static const char16_t alphabet[] = u"0123456789.-+*/$\"\u201C\u201D ()ptinmc%\u2019\U0001F600";
    start(u"", 0);
    for (int32 run = 0; run < 3000; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int32 len = r.below(12);
        if (r.chance(5))
            len = tagtokensize - 1;
        for (int32 i = 0; i < len; ++i)
            c->token[i] = tunit(alphabet[r.below(int32(std::size(alphabet)) - 1)]);
        c->token[len] = 0;
        if (r.chance(30) && len >= 2) {
            c->token[0] = '.';
            c->token[1] = tunit("+-*/"[r.below(4)]);
        }
        tunit saved[tagtokensize];
        std::memcpy(saved, c->token, sizeof saved);
        xtfixed lo = xtfixed(r.next()), hi = xtfixed(r.next());
        if (lo > hi)
            std::swap(lo, hi);
        if (r.chance(20)) {
            lo = int32(0x80000000);
            hi = 0x7FFFFFFF;
        }
        xtfixed v = r.chance(30) ? (r.chance(50) ? int32(0x80000000) : 0x7FFFFFFF) : xtfixed(r.next());
        xtfixed before = v;
        c->error = 0;
        if (tagparsemeasure(c, &v, xtfixed(r.next()), r.below(32), lo, hi)) {
            ASSERT_TRUE((v >= lo && v <= hi) || v == before) << v;
        } else {
            ASSERT_EQ(v, before);
            ASSERT_NE(c->error, 0);
        }
        std::memcpy(c->token, saved, sizeof saved);
        int16 ilo = int16(r.below(65536) - 32768), ihi = int16(r.below(65536) - 32768);
        if (ilo > ihi)
            std::swap(ilo, ihi);
        int16 iv = int16(r.below(65536) - 32768), ibefore = iv;
        c->error = 0;
        if (tagparseint(c, &iv, int16(r.below(65536) - 32768), ilo, ihi, r.below(32))) {
            ASSERT_TRUE((iv >= ilo && iv <= ihi) || iv == ibefore) << iv;
        } else {
            ASSERT_EQ(iv, ibefore);
        }
    }
}

} // namespace
