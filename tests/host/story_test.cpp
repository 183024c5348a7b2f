// Tests of the story engine itself: insertion with and without attributes
// and the caret's insertion attributes, deletion across runs, paragraphs
// and items, paragraph splits, and a long randomised run of edits checked
// against a naive model (a vector of units with per-unit attributes).

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/model/story.h"
#include "xtapi/xttext.h"

using host::charformat;
using host::paraformat;
using host::story;

namespace {

charformat fmt(int16 font, uint16 face = 0)
{
    charformat f;
    f.font = font;
    f.face = face;
    return f;
}

paraformat pfmt(uint8 just, std::vector<host::tabstop> tabs = {})
{
    paraformat p;
    p.just = just;
    p.tabs = std::move(tabs);
    return p;
}

}  // namespace

TEST(StoryEngine, InsertionWithAndWithoutARecord)
{
    story st(u"abcd");
    st.setchar(2, 4, fmt(7));
    st.select(0, 0);
    // without a record: at the caret its attributes, elsewhere the unit before's
    ASSERT_EQ(st.insert(3, u"xy", nullptr), 0); // inside the font-7 run
    EXPECT_EQ(st.text(), u"abcxyd");
    EXPECT_EQ(st.charat(3).font, 7);
    EXPECT_EQ(st.charat(4).font, 7);
    charformat nine = fmt(9);
    ASSERT_EQ(st.insert(2, u"Q", &nine), 0);
    EXPECT_EQ(st.text(), u"abQcxyd");
    EXPECT_EQ(st.charat(1).font, 0);
    EXPECT_EQ(st.charat(2).font, 9);
    EXPECT_EQ(st.charat(3).font, 7);
    EXPECT_EQ(st.runcount(), 3);
    // at 0 without a record: the first unit's attributes
    st.setchar(0, 1, fmt(3));
    st.select(5, 5);
    ASSERT_EQ(st.insert(0, u"<", nullptr), 0);
    EXPECT_EQ(st.charat(0).font, 3);
    EXPECT_EQ(st.selstart(), 6); // the caret after the insertion moved with the text
    // refused: outside the story
    EXPECT_EQ(st.insert(-1, u"z", nullptr), -43);
    EXPECT_EQ(st.insert(st.length() + 1, u"z", nullptr), -43);
    EXPECT_EQ(st.text(), u"<abQcxyd");
}

TEST(StoryEngine, CaretInsertionAttributes)
{
    story st(u"abc");
    st.setchar(1, 2, fmt(5, 1));
    st.select(2, 2); // after the bold 'b'
    EXPECT_EQ(st.insertionattrs().font, 5);
    st.select(0, 0); // at 0: the first unit's
    EXPECT_EQ(st.insertionattrs().font, 0);
    // setcharattr on the caret changes only the insertion attributes
    EXPECT_EQ(st.setcharattr(charattr_font, 11), 0);
    EXPECT_EQ(st.insertionattrs().font, 11);
    EXPECT_EQ(st.charat(0).font, 0);
    ASSERT_EQ(st.insert(0, u"12", nullptr), 0);
    EXPECT_EQ(st.charat(0).font, 11);
    EXPECT_EQ(st.charat(1).font, 11);
    EXPECT_EQ(st.selstart(), 2);
    EXPECT_EQ(st.insertionattrs().font, 11); // kept while the caret follows the text
    // an insertion with a record at the caret makes the record the insertion attributes
    charformat rec = fmt(4, 2);
    ASSERT_EQ(st.insert(2, u"r", &rec), 0);
    EXPECT_EQ(st.insertionattrs(), rec);
    ASSERT_EQ(st.insert(3, u"s", nullptr), 0);
    EXPECT_EQ(st.charat(3), rec);
    // placing the caret again takes the unit before it
    st.select(1, 1);
    EXPECT_EQ(st.insertionattrs().font, 11);
}

TEST(StoryEngine, SetCharAttrByCode)
{
    struct codecase {
        const char* name;
        int32 code, value;
        bool (*check)(const charformat&);
    };
    static const codecase cases[] = {
        {"style sheet", charattr_style, 4, [](const charformat& f) { return f.styleid == 4; }},
        {"page kind", charattr_pagekind, 6, [](const charformat& f) { return f.pagekind == 6; }},
        {"font", charattr_font, 12, [](const charformat& f) { return f.font == 12; }},
        {"size", charattr_size, 9 << 16, [](const charformat& f) { return f.size == 9 << 16; }},
        {"hscale", charattr_hscale, 3 << 15,
         [](const charformat& f) { return f.hscale == 3 << 15 && (f.scaleflags & 1) == 0; }},
        {"vscale", charattr_vscale, 3 << 15,
         [](const charformat& f) { return f.hscale == 3 << 15 && (f.scaleflags & 1) == 1; }},
        {"colour", charattr_color, 6, [](const charformat& f) { return f.colorid == 6; }},
        {"trap", charattr_trap, 5,
         [](const charformat& f) { return (f.scaleflags >> 2 & 7) == 5 && (f.scaleflags & 0xE3) == 0x02; }},
        {"shade", charattr_shade, 1 << 15, [](const charformat& f) { return f.shade == 1 << 15; }},
        {"kern", charattr_kern, -3, [](const charformat& f) { return f.kern == -3; }},
        {"track", charattr_track, 7, [](const charformat& f) { return f.track == 7; }},
        {"baseshift", charattr_baseshift, 2 << 16,
         [](const charformat& f) { return f.baseshift == 2 << 16; }},
    };
    for (const codecase& c : cases) {
        SCOPED_TRACE(c.name);
        story st(u"one two");
        charformat base;
        base.scaleflags = 0x02; // a bit the trap value must leave alone
        st.setchar(0, 7, base);
        st.select(2, 5);
        ASSERT_EQ(st.setcharattr(c.code, c.value), 0);
        EXPECT_TRUE(c.check(st.charat(2)));
        EXPECT_TRUE(c.check(st.charat(4)));
        EXPECT_FALSE(c.check(st.charat(1)));
        EXPECT_FALSE(c.check(st.charat(5)));
    }
    story st(u"x");
    EXPECT_EQ(st.setcharattr(-99, 1), -43);
    EXPECT_EQ(st.setcharattr(charattr_pending, 1), 0);
    EXPECT_TRUE(st.pending());
    EXPECT_EQ(st.setcharattr(charattr_pending, 0), 0);
    EXPECT_FALSE(st.pending());
}

TEST(StoryEngine, StyleBitsToggleOverMixedRuns)
{
    // bold (1) then italic (2) over "abcdef": old XOR new turns old into new
    story st(u"abcdef");
    st.setchar(0, 3, fmt(0, 1));
    st.setchar(3, 6, fmt(0, 4));
    st.select(1, 5);
    ASSERT_EQ(st.setcharattr(charattr_face, 1 | 2), 0);
    const uint16 want[] = {1, 2, 2, 4 ^ 3, 4 ^ 3, 4};
    for (int32 p = 0; p < 6; ++p)
        EXPECT_EQ(st.charat(p).face, want[p]) << p;
    ASSERT_EQ(st.setcharattr(charattr_face, 0), 0); // 0 clears them all
    for (int32 p = 1; p < 5; ++p)
        EXPECT_EQ(st.charat(p).face, 0) << p;
    EXPECT_EQ(st.charat(0).face, 1);
    EXPECT_EQ(st.charat(5).face, 4);
    // on the caret too
    st.select(6, 6);
    ASSERT_EQ(st.setcharattr(charattr_face, 5), 0);
    EXPECT_EQ(st.insertionattrs().face, 4 ^ 5);
}

TEST(StoryEngine, ParagraphsSplitApplyAndJoin)
{
    story st(u"aa\rbb\rcc");
    ASSERT_EQ(st.paragraphcount(), 3);
    st.applypara(1, 4, pfmt(2)); // touches paragraphs 0 and 1
    EXPECT_EQ(st.para(0).just, 2);
    EXPECT_EQ(st.para(1).just, 2);
    EXPECT_EQ(st.para(2).just, 0);
    st.applypara(6, 6, pfmt(3)); // an empty range touches its paragraph
    EXPECT_EQ(st.para(2).just, 3);
    st.applytabs(3, 3, {{1, 0, u'.', 0, 9 << 16}});
    EXPECT_EQ(st.para(1).just, 2);
    ASSERT_EQ(st.para(1).tabs.size(), 1u);
    EXPECT_EQ(st.para(0).tabs.size(), 0u);
    // a return inside paragraph 1 splits it; both halves keep its attributes
    ASSERT_EQ(st.insert(4, u"\rX\r", nullptr), 0);
    EXPECT_EQ(st.text(), u"aa\rb\rX\rb\rcc");
    ASSERT_EQ(st.paragraphcount(), 5);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(st.para(n).just, 2) << n;
        EXPECT_EQ(st.para(n).tabs.size(), 1u) << n;
    }
    EXPECT_EQ(st.para(4).just, 3);
    EXPECT_EQ(st.paragraphstart(4), 9);
    EXPECT_EQ(st.paragraphof(8), 3); // a return belongs to the paragraph it ends
    EXPECT_EQ(st.paragraphof(9), 4);
    // deleting a return joins the paragraphs; the first keeps its attributes
    EXPECT_EQ(st.erase(7, 10), 3); // "b\rc"
    EXPECT_EQ(st.text(), u"aa\rb\rX\rc");
    ASSERT_EQ(st.paragraphcount(), 4);
    EXPECT_EQ(st.para(3).just, 2);
    // a return at the very end makes an empty last paragraph
    ASSERT_EQ(st.insert(st.length(), u"\r", nullptr), 0);
    EXPECT_EQ(st.paragraphcount(), 5);
    EXPECT_EQ(st.paragraphstart(4), st.length());
    EXPECT_EQ(st.erase(st.length() - 1, st.length()), 1);
    EXPECT_EQ(st.paragraphcount(), 4);
}

TEST(StoryEngine, DeletionAcrossRunsAndItems)
{
    story st(u"abcdefgh");
    st.setchar(2, 4, fmt(1));
    st.setchar(4, 6, fmt(2));
    const uint8_t data[] = {'x', 'y', 'z'};
    ASSERT_EQ(st.insertitem(6, 0x41495022, data, 3), 0); // 6 .. 9
    EXPECT_EQ(st.text(6, 10), std::u16string(u"\uFFFC\uF778\uF779\uF77A"));
    ASSERT_EQ(st.length(), 12);
    // a deletion that ends inside the item takes the whole item
    EXPECT_EQ(st.erase(3, 8), 7);
    EXPECT_EQ(st.text(), u"abcgh");
    EXPECT_EQ(st.charat(2).font, 1);
    EXPECT_EQ(st.charat(3).font, 0);
    EXPECT_EQ(st.runcount(), 3);
    EXPECT_TRUE(st.items().empty());
    // insertion inside an item is refused
    ASSERT_EQ(st.insertanchored(1, 77), 0); // 1 .. 3
    EXPECT_EQ(st.insert(2, u"no", nullptr), -43);
    EXPECT_EQ(st.insertitem(3, 9, nullptr, 0), -43);
    EXPECT_EQ(st.insert(4, u"ok", nullptr), 0);
    EXPECT_EQ(st.kindat(3), host::posk_anchored);
    EXPECT_EQ(st.kindat(4), host::posk_text);
    // a deletion that starts inside takes it too
    EXPECT_EQ(st.erase(2, 5), 4);
    EXPECT_EQ(st.text(), u"akbcgh");
    // everything: the empty story keeps the first unit's attributes
    st.setchar(0, 1, fmt(8));
    EXPECT_EQ(st.erase(-10, 100), 6);
    EXPECT_EQ(st.length(), 0);
    EXPECT_EQ(st.runcount(), 1);
    EXPECT_EQ(st.charat(0).font, 8);
    EXPECT_EQ(st.erase(0, 5), 0);
}

TEST(StoryEngine, ReportsItsMemory)
{
    story st;
    charformat a = fmt(1), b = fmt(2);
    const std::u16string run = u"12345678";
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(st.insert(st.length(), run, i % 2 ? &a : &b), 0);
    EXPECT_EQ(st.runcount(), 20000);
    EXPECT_GE(st.memoryuse(), size_t(st.length()) * 2);
    EXPECT_LT(st.memoryuse(), size_t(st.length()) * 8);
}

// ---- the randomised test ----

namespace {

// A story as a plain vector of units, each with its own attributes, link
// and item, and a vector of paragraph attributes.
struct naive {
    std::u16string units;
    std::vector<charformat> fmts;
    std::vector<int32> links;
    std::vector<int32> item;  // 0 text, else the item's number
    std::vector<bool> first;  // the item's first position
    std::vector<int32> kinds;
    std::vector<paraformat> paras{paraformat{}};
    charformat empty;         // the attributes of the empty story
    charformat caret;
    int32 ss = 0, se = 0;
    int32 nextitem = 1;

    int32 len() const { return int32(units.size()); }
    int32 paraof(int32 p) const
    {
        int32 n = 0;
        for (int32 i = 0; i < p && i < len(); ++i)
            n += units[size_t(i)] == u'\r';
        return n;
    }
    charformat caretat(int32 p) const
    {
        if (len() == 0)
            return empty;
        return fmts[size_t(p > 0 ? p - 1 : 0)];
    }
    bool inside(int32 p) const { return p < len() && item[size_t(p)] != 0 && !first[size_t(p)]; }

    bool insert(int32 p, const std::u16string& u, const charformat* f, int32 kind = 0)
    {
        if (p < 0 || p > len() || inside(p))
            return false;
        bool atcaret = ss == se && ss == p;
        charformat c = f ? *f : atcaret ? caret : caretat(p);
        int32 link = p > 0 && p < len() && links[size_t(p - 1)] == links[size_t(p)]
                         ? links[size_t(p)] : 0;
        int32 k = paraof(p);
        int32 returns = 0;
        for (char16_t ch : u)
            returns += ch == u'\r';
        paras.insert(paras.begin() + k + 1, size_t(returns), paras[size_t(k)]);
        size_t n = u.size();
        units.insert(size_t(p), u);
        fmts.insert(fmts.begin() + p, n, c);
        links.insert(links.begin() + p, n, link);
        int32 id = kind ? nextitem++ : 0;
        item.insert(item.begin() + p, n, id);
        first.insert(first.begin() + p, n, false);
        kinds.insert(kinds.begin() + p, n, kind == host::posk_hidden ? host::posk_hiddendata : kind);
        if (kind) {
            first[size_t(p)] = true;
            kinds[size_t(p)] = kind;
        }
        if (ss >= p)
            ss += int32(n);
        if (se >= p)
            se += int32(n);
        if (f && atcaret)
            caret = *f;
        return true;
    }
    int32 erase(int32 a, int32 b)
    {
        a = std::clamp(a, 0, len());
        b = std::clamp(b, 0, len());
        if (a > b)
            std::swap(a, b);
        while (a > 0 && inside(a))
            a--;
        while (inside(b))
            b++;
        if (a >= b)
            return 0;
        if (a == 0 && b == len())
            empty = fmts[0];
        int32 k = paraof(a);
        int32 returns = 0;
        for (int32 i = a; i < b; ++i)
            returns += units[size_t(i)] == u'\r';
        paras.erase(paras.begin() + k + 1, paras.begin() + k + 1 + returns);
        units.erase(size_t(a), size_t(b - a));
        fmts.erase(fmts.begin() + a, fmts.begin() + b);
        links.erase(links.begin() + a, links.begin() + b);
        item.erase(item.begin() + a, item.begin() + b);
        first.erase(first.begin() + a, first.begin() + b);
        kinds.erase(kinds.begin() + a, kinds.begin() + b);
        int32 n = b - a, s0 = ss, e0 = se;
        ss = ss >= b ? ss - n : std::min(ss, a);
        se = se >= b ? se - n : std::min(se, a);
        if (ss == se && (ss != s0 || se != e0))
            caret = caretat(ss);
        return n;
    }
    void select(int32 a, int32 b)
    {
        a = std::clamp(a, 0, len());
        b = std::clamp(b, 0, len());
        ss = std::min(a, b);
        se = std::max(a, b);
        caret = caretat(ss);
    }
};

// Compares everything the story reports with the model.
void compare(const story& st, const naive& m, int step)
{
    SCOPED_TRACE(testing::Message() << "step " << step);
    ASSERT_EQ(st.text(), m.units);
    int32 para = 0;
    for (int32 p = 0; p < m.len(); ++p) {
        ASSERT_EQ(st.charat(p), m.fmts[size_t(p)]) << "attributes at " << p;
        ASSERT_EQ(st.linkat(p), m.links[size_t(p)]) << "link at " << p;
        ASSERT_EQ(st.kindat(p), m.kinds[size_t(p)]) << "kind at " << p;
        ASSERT_EQ(st.paragraphof(p), para) << "paragraph of " << p;
        para += m.units[size_t(p)] == u'\r';
    }
    if (m.len() == 0) {
        ASSERT_EQ(st.charat(0), m.empty);
    }
    ASSERT_EQ(st.paragraphcount(), int32(m.paras.size()));
    for (int32 n = 0; n < int32(m.paras.size()); ++n)
        ASSERT_EQ(st.para(n), m.paras[size_t(n)]) << "paragraph " << n;
    ASSERT_EQ(st.selstart(), m.ss);
    ASSERT_EQ(st.selend(), m.se);
    if (m.ss == m.se) {
        ASSERT_EQ(st.insertionattrs(), m.caret);
    }
    // runs are merged: no two neighbours alike
    std::vector<host::storyrun> runs = st.charruns();
    for (size_t i = 1; i < runs.size(); ++i)
        ASSERT_FALSE(*runs[i].f == *runs[i - 1].f) << "run " << i;
}

}  // namespace

TEST(StoryEngine, RandomEditsMatchANaiveModel)
{
    std::mt19937 rng(20240611);
    auto pick = [&](int32 n) { return int32(rng() % uint32(n)); };
    const charformat formats[] = {fmt(0), fmt(1), fmt(2, 1), fmt(3, 4)};
    const paraformat paras[] = {pfmt(0), pfmt(1), pfmt(2, {{0, 0, u' ', 0, 5 << 16}})};
    // the long piece makes the buffers grow while the gap is inside them
    const std::u16string pieces[] = {u"a",     u"bc",   u"\r", u"d\re",
                                     u"fghij", u"\r\r", u"k\rl\rm\rn\ro\rp\rq\rr\rs\rt\ru"};
    for (int round = 0; round < 4; ++round) {
        story st;
        naive m;
        for (int step = 0; step < 1500; ++step) {
            int32 len = m.len();
            // mostly short ranges, so the story grows to hundreds of units
            int32 p = pick(len + 1);
            int32 q = pick(4) != 0 ? std::min(len, p + pick(6)) : pick(len + 1);
            switch (pick(12)) {
            case 0: case 1: case 2: { // text, with or without a record
                const std::u16string& u = pieces[pick(7)];
                const charformat* f = pick(2) ? &formats[pick(4)] : nullptr;
                bool ok = m.insert(p, u, f);
                ASSERT_EQ(st.insert(p, u, f), ok ? 0 : -43) << step;
                break;
            }
            case 3: // at the caret, as an import writes
                if (m.ss == m.se) {
                    const std::u16string& u = pieces[pick(7)];
                    bool ok = m.insert(m.ss, u, nullptr);
                    ASSERT_EQ(st.insert(st.selstart(), u, nullptr), ok ? 0 : -43) << step;
                }
                break;
            case 4: case 5:
                ASSERT_EQ(st.erase(p, q), m.erase(p, q)) << step;
                break;
            case 6:
                if (pick(3) != 0)
                    q = p;
                st.select(p, q);
                m.select(p, q);
                break;
            case 7: { // one attribute by code on the selection or the caret
                int32 v = pick(8);
                bool face = pick(2) != 0;
                ASSERT_EQ(st.setcharattr(face ? charattr_face : charattr_font, v), 0);
                auto apply = [&](charformat& f) {
                    if (face)
                        f.face = v == 0 ? 0 : uint16(f.face ^ v);
                    else
                        f.font = int16(v);
                };
                if (m.ss == m.se)
                    apply(m.caret);
                else
                    for (int32 i = m.ss; i < m.se; ++i)
                        apply(m.fmts[size_t(i)]);
                break;
            }
            case 8: {
                const paraformat& f = paras[pick(3)];
                st.applypara(p, q, f);
                int32 last = m.paraof(std::max(p, q));
                for (int32 n = m.paraof(std::min(p, q)); n <= last; ++n)
                    m.paras[size_t(n)] = f;
                break;
            }
            case 9: { // an item: hidden with data, anchored, or an anchor
                int32 kind = pick(3);
                bool ok;
                int32 r;
                if (kind == 0) {
                    uint8_t data[3] = {13, 1, 2};
                    int32 n = pick(4);
                    ok = m.insert(p, std::u16string(1, u'\uFFFC') +
                                         std::u16string(u"\uF70D\uF701\uF702").substr(0, size_t(n)),
                                  nullptr, host::posk_hidden);
                    r = st.insertitem(p, 0x41495042, data, n);
                } else if (kind == 1) {
                    ok = m.insert(p, u"\uFFFC\uFFFC\uFFFC", nullptr, host::posk_anchored);
                    r = st.insertanchored(p, 5);
                } else {
                    ok = m.insert(p, u"\uFFFC", nullptr, host::posk_anchor);
                    r = st.insertanchor(p, u"#a");
                }
                ASSERT_EQ(r, ok ? 0 : -43) << step;
                break;
            }
            case 10: {
                int32 id = pick(3);
                st.applylink(p, q, id);
                for (int32 i = std::min(p, q); i < std::max(p, q); ++i)
                    m.links[size_t(i)] = id;
                break;
            }
            case 11: { // attributes over a range
                const charformat& f = formats[pick(4)];
                st.setchar(std::min(p, q), std::max(p, q), f);
                for (int32 i = std::min(p, q); i < std::max(p, q); ++i)
                    m.fmts[size_t(i)] = f;
                break;
            }
            }
            compare(st, m, step);
            if (HasFatalFailure())
                return;
        }
    }
}
