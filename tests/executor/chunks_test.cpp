// Chunks of a text as views into it (characters, words, items, lines and
// subfields from first to last), their counts, the word-character table
// they follow, and the search of one text in another with its length
// limit; then a few chunk expressions through a whole run.
#include <cstring>
#include <string>
#include <vector>

#include "executor/exec.h"
#include "executor/rundriver.h"
#include "language/langtest.h"
#include "support/fixture.h"
#include "support/units.h"
#include "win/winstandin.h"

namespace {

// The run state the chunks read, pointed at the test's own tables.
class ExecChunks : public PluginTest {
protected:
    execstate saved;
    uint8 words[256];

    void SetUp() override
    {
        PluginTest::SetUp();
        saved = ex;
        for (int i = 0; i < 256; ++i)
            words[i] = i > 32 && i != 127 ? 1 : 0;
        ex.wordchars = words;
        ex.itemdelim = ',';
        ex.maxstrlen = 256;
    }
    void TearDown() override
    {
        ex = saved;
        PluginTest::TearDown();
    }

    static value view(const tstr& s, uint16 flags = 0)
    {
        value v{};
        v.text = const_cast<tunit*>(s.data());
        v.length = int32(s.size());
        v.flags = flags;
        return v;
    }
};

enum chunkkind { k_chars, k_words, k_items, k_lines, k_subfields };

struct ChunkCase {
    chunkkind kind;
    std::u16string source;
    int32 first, last;
    std::u16string expected;
    int32 at; // offset of the result in the source
};

TEST_F(ExecChunks, RangesOfEachKind)
{
    const ChunkCase cases[] = {
        {k_chars, u"abc", 0, 2, u"ab", 0},
        {k_chars, u"abc", 3, 2, u"", 0},
        {k_chars, u"abc", 2, 99, u"bc", 1},
        {k_chars, u"abc", 3, 3, u"c", 2},
        {k_chars, u"abc", 4, 9, u"", 0},
        {k_chars, u"abc", 0, 0, u"", 0},
        {k_chars, u"abc", -5, 1, u"a", 0},
        {k_chars, u"", 1, 1, u"", 0},
        {k_words, u"a  bb   ccc dd", 2, 3, u"bb   ccc", 3},
        {k_words, u"a  bb   ccc dd", 5, 5, u"", 0},
        {k_words, u"a  bb   ccc dd", 3, 9, u"ccc dd", 8},
        {k_words, u"a  bb   ccc dd", 0, 1, u"a", 0},
        {k_words, u"a  bb   ccc dd", 4, 4, u"dd", 12},
        {k_words, u"  lead trail  ", 2, 9, u"trail  ", 7},
        {k_words, u"  lead trail  ", 1, 1, u"lead", 2},
        {k_words, u"x\ty\rz", 2, 3, u"y\rz", 2},
        {k_words, u"   ", 1, 1, u"", 0},
        {k_items, u"a,b,c", 2, 3, u"b,c", 2},
        {k_items, u"a,,b", 2, 2, u"", 2},
        {k_items, u"a,,b", 3, 3, u"b", 3},
        {k_items, u"a,b,", 3, 3, u"", 0},
        {k_items, u"a,b,", 2, 9, u"b,", 2},
        {k_items, u",x", 1, 1, u"", 0},
        {k_items, u",x", 2, 2, u"x", 1},
        {k_items, u"", 1, 1, u"", 0},
        {k_items, u"a,b", 2, 1, u"", 0},
        {k_lines, u"one\rtwo\rthree", 2, 2, u"two", 4},
        {k_lines, u"one\rtwo\rthree", 0, 2, u"one\rtwo", 0},
        {k_lines, u"one\r", 1, 5, u"one\r", 0},
        {k_subfields, u"p\x1Dq\x1Dr", 2, 2, u"q", 2},
        {k_subfields, u"p,q\x1Dr", 1, 1, u"p,q", 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ChunkCase& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + casename(c.source));
        tstr src = T(c.source);
        value in = view(src);
        value out{};
        out.flags = vf_record;
        switch (c.kind) {
        case k_chars: chunkchars(&out, &in, c.first, c.last); break;
        case k_words: chunkwords(&out, &in, c.first, c.last); break;
        case k_items: chunkdelimited(&out, &in, c.first, c.last, ','); break;
        case k_lines: chunkdelimited(&out, &in, c.first, c.last, 13); break;
        case k_subfields: chunkdelimited(&out, &in, c.first, c.last, 0x1D); break;
        }
        EXPECT_EQ(utf8(out.text, out.length), casename(c.expected));
        EXPECT_EQ(out.text - in.text, c.at) << "a view into the source";
        EXPECT_EQ(out.flags & vf_record, 0) << "the source's flag, not the old one";
    }
}

TEST_F(ExecChunks, ViewsKeepTheRecordFlagAndMayReplaceTheirSource)
{
    tstr src = T(u"alpha beta,gamma");
    value v = view(src, vf_record);
    value out{};
    chunkwords(&out, &v, 2, 2);
    EXPECT_EQ(out.flags & vf_record, vf_record);
    EXPECT_EQ(utf8(out.text, out.length), "beta,gamma");
    // the result written over its own source, as a chain of chunks does
    chunkdelimited(&out, &out, 2, 2, ',');
    EXPECT_EQ(utf8(out.text, out.length), "gamma");
    EXPECT_EQ(out.flags & vf_record, vf_record);
    chunkchars(&out, &out, 2, 3);
    EXPECT_EQ(utf8(out.text, out.length), "am");
    EXPECT_EQ(out.text, src.data() + 12);
}

struct CountCase {
    int32 kind;
    std::u16string source;
    int32 count;
};

TEST_F(ExecChunks, Counts)
{
    const CountCase cases[] = {
        {0, u"abc", 3},      {0, u"", 0},
        {1, u"a  bb   ccc dd", 4}, {1, u"", 0}, {1, u"  \r ", 0}, {1, u" x ", 1},
        {2, u"a,", 2},       {2, u"", 0},      {2, u"a", 1},     {2, u",,", 3},
        {3, u"a\rb\r", 2},   {3, u"a\r\rb", 3}, {3, u"", 0},     {3, u"\r", 1},
        {3, u"\r\r", 2},     {9, u"abc", 0},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ": " + casename(c.source));
        tstr src = T(c.source);
        value v = view(src);
        EXPECT_EQ(chunkcount(&v, c.kind), c.count);
    }
}

TEST_F(ExecChunks, ItemsFollowTheRunsDelimiter)
{
    ex.itemdelim = ';';
    tstr src = T(u"a;b,c;");
    value v = view(src);
    EXPECT_EQ(chunkcount(&v, 2), 3);
}

TEST_F(ExecChunks, WordsFollowTheWordCharacterTable)
{
    // letters only, as `wordcharacters` with the 52 letters leaves it
    for (int i = 32; i < 256; ++i)
        words[i] = (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z') ? 1 : 0;
    tstr src = T(u"x1y-z");
    value v = view(src), out{};
    EXPECT_EQ(chunkcount(&v, 1), 3);
    chunkwords(&out, &v, 2, 2);
    EXPECT_EQ(utf8(out.text, out.length), "y");
    // a unit above 255 is always a word character; one below follows the table
#if MORVIT_HOST != 6
    tstr wide = T(u"a\u4E2Db \u00E9c");
    value w = view(wide);
    EXPECT_EQ(chunkcount(&w, 1), 2) << "U+00E9 is a delimiter now";
    chunkwords(&out, &w, 1, 1);
    EXPECT_EQ(utf8(out.text, out.length), casename(u"a\u4E2Db"));
#endif
}

struct FindCase {
    std::u16string needle, text;
    int32 pos;      // hosts 8 and 7
    int32 pos6;     // host 6
};

TEST_F(ExecChunks, FindIgnoresCaseAndAccentsWhereTheBuildDoes)
{
    const FindCase cases[] = {
        {u"b", u"abc", 2, 2},
        {u"BC", u"abc", 2, 2},
        {u"c", u"abc", 3, 3},
        {u"abc", u"abc", 1, 1},
        {u"abcd", u"abc", 0, 0},
        {u"", u"abc", 0, 0},
        {u"x", u"", 0, 0},
        {u"na", u"banana", 3, 3},
        {u"e", u"caf\u00E9", 4, 0},
        {u"CAF\u00C9", u"un caf\u00E9", 4, 4},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(casename(c.needle) + " in " + casename(c.text));
        tstr n = T(c.needle), t = T(c.text);
        value nv = view(n), tv = view(t);
        int32 pos = -1;
        EXPECT_EQ(textfind(&nv, &tv, &pos), 0);
        EXPECT_EQ(pos, kHostVersion == 6 ? c.pos6 : c.pos);
    }
    EXPECT_TRUE(winalerts().empty());
}

TEST_F(ExecChunks, FindRefusesTextsOverTheLimitTextFirst)
{
    tstr limit(32767, tunit('x')), over(32768, tunit('y')), needle = T(u"x");
    value lv = view(limit), ov = view(over), nv = view(needle);
    int32 pos = -1;
    EXPECT_EQ(textfind(&nv, &lv, &pos), 0);
    EXPECT_EQ(pos, 1) << "32767 units are taken";
    EXPECT_TRUE(winalerts().empty());

    pos = -1;
    EXPECT_EQ(textfind(&nv, &ov, &pos), -1);
    EXPECT_EQ(pos, 0);
    pos = -1;
    EXPECT_EQ(textfind(&ov, &nv, &pos), -1) << "a needle over the limit";
    EXPECT_EQ(pos, 0);

    winclearalerts();
    tstr overx(40000, tunit('x'));
    value xv = view(overx);
    EXPECT_EQ(textfind(&ov, &xv, &pos), -1);
    ASSERT_EQ(winalerts().size(), 1u);
    const std::string& text = winalerts()[0].text;
    EXPECT_NE(text.find("[E1]"), std::string::npos) << text;
    EXPECT_NE(text.find("xxxx"), std::string::npos) << "the text is the culprit: " << text;
    EXPECT_EQ(text.find("yyyy"), std::string::npos) << text;
}

// ---- through a whole run ----

class ExecChunksRun : public ExecTest {};

struct RunCase {
    std::u16string prototype;
    std::string data;
    std::u16string story;
};

TEST_F(ExecChunksRun, ChunkExpressions)
{
    const RunCase cases[] = {
        {u"\u00ABfields val\u00BB\u00ABput word 2 of val\u00BB\r", "a  bb   ccc dd\n", u"bb\n"},
        {u"\u00ABfields val\u00BB\u00ABput word 2 to 3 of val\u00BB\r", "a  bb   ccc dd\n",
         u"bb   ccc\n"},
        {u"\u00ABfields val\u00BB\u00ABput character 2 of val\u00BB\r", "abc\n", u"b\n"},
        {u"\u00ABfields one, two\u00BB\u00ABput item 2 of two\u00BB\r", "a,\"p,q,r\"\n", u"q\n"},
        {u"\u00ABfields val\u00BB\u00ABput the number of words in val\u00BB\r", "a  bb   ccc dd\n",
         u"4\n"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(casename(c.prototype));
        RunResult r = run(c.prototype, c.data);
        EXPECT_EQ(r.errors, 0) << (r.alerts.empty() ? "" : r.alerts[0]);
        EXPECT_EQ(casename(r.story), casename(c.story));
    }
}

}  // namespace
