// The text functions on the run state's tables: case changes (by code
// point, with the word-character table deciding word starts), trimming,
// decimals as fractions, the control-character filter, the comma list
// reader, and the picture-file search over the document's folder and the
// picture folders on real files; results never pass the output capacity.
#include <cstring>
#include <string>
#include <vector>

#include "executor/exec.h"
#include "executor/rundriver.h"
#include "foundation/files.h"
#include "host/host.h"
#include "language/langtest.h"
#include "language/tree.h"
#include "support/filespecs.h"
#include "support/fixture.h"
#include "support/units.h"
#include "win/linkfile.h"

namespace {

// A run of this unit fills the output buffer before each call, so a write past the capacity shows
// up as a changed unit.
constexpr tunit guardunit = 0x5A; // 'Z' after the output capacity

// The run state the functions read, pointed at the test's own tables, and
// an output buffer of the maximum string length with guard units after it.
class ExecTextFuncs : public PluginTest {
protected:
    // The functions under test read the global run state, so SetUp keeps a whole copy before it
    // points that state at this fixture's arrays.
    execstate saved;
    uint8 words[256], upper[256], lower[256];
    // A value from out() points into this buffer, and setcapacity() may move it, so set the
    // capacity first and take the output value afterwards.
    std::vector<tunit> buf;

    void SetUp() override
    {
        PluginTest::SetUp();
        saved = ex;
        // Codes above 32 except 127 count as word characters, digits and apostrophes included. The
        // case tables change ASCII letters only, so 'a' (97) becomes 65 while 0xE9 maps to itself.
        // That is why the accented letters keep their case in the host 6 expectations.
        for (int i = 0; i < 256; ++i) {
            words[i] = i > 32 && i != 127 ? 1 : 0;
            upper[i] = uint8(i >= 'a' && i <= 'z' ? i - 32 : i);
            lower[i] = uint8(i >= 'A' && i <= 'Z' ? i + 32 : i);
        }
        ex.wordchars = words;
        ex.uppertab = upper;
        ex.lowertab = lower;
        ex.itemdelim = ',';
        setcapacity(256);
    }
    void TearDown() override
    {
        // The pointers to this object's tables have to leave the global state before the fixture
        // goes, or a later test would read freed memory.
        ex = saved;
        PluginTest::TearDown();
    }

    // Capacity and buffer change together, because guardintact() finds the guard from
    // ex.maxstrlen. A capacity of 3 gives 11 units, with places 3 to 10 as the guard.
    void setcapacity(int32 units)
    {
        ex.maxstrlen = units;
        buf.assign(size_t(units) + 8, guardunit);
    }
    bool guardintact() const
    {
        for (size_t i = size_t(ex.maxstrlen); i < buf.size(); ++i)
            if (buf[i] != guardunit)
                return false;
        return true;
    }
    // The result starts empty with the record flag set on purpose, so that a test can see the
    // function clear it.
    value out()
    {
        value v{};
        v.text = buf.data();
        v.flags = vf_record;
        return v;
    }
    // Nothing is copied: the value looks into the string, which must outlive it and stay unchanged
    // in size. The cast is there because the text pointer of a value is not const.
    static value view(const tstr& s)
    {
        value v{};
        v.text = const_cast<tunit*>(s.data());
        v.length = int32(s.size());
        return v;
    }
    static std::string text(const value& v) { return utf8(v.text, v.length); }
};

// One source text, the function code to apply and the result expected on each kind of host.
struct CaseCase {
    int32 which;
    std::u16string source;
    std::u16string expected;  // hosts 8 and 7
    std::u16string expected6; // host 6: the tables alone
};

TEST_F(ExecTextFuncs, CaseChanges)
{
    // Word case also lowers the rest of each word, so "hELLO" gives "Hello". In "x1y" the digit is
    // a word character, so the y starts no new word, while the tab (9) in "two\twords" does end
    // one.
    const CaseCase cases[] = {
        {bi_upcase, u"abc xyz 09!", u"ABC XYZ 09!", u"ABC XYZ 09!"},
        {bi_downcase, u"ABC Xyz", u"abc xyz", u"abc xyz"},
        {bi_upcase, u"caf\u00E9", u"CAF\u00C9", u"CAF\u00E9"},
        {bi_downcase, u"\u00C0B", u"\u00E0b", u"\u00C0b"},
        {bi_wordcase, u"hELLO wORLD", u"Hello World", u"Hello World"},
        {bi_wordcase, u"x1y", u"X1y", u"X1y"},
        {bi_wordcase, u"\u00E9LAN vITAL", u"\u00C9lan Vital", u"\u00E9lan Vital"},
        {bi_wordcase, u"  two\twords", u"  Two\tWords", u"  Two\tWords"},
        {bi_upcase, u"", u"", u""},
        // a surrogate pair is one code point: kept whole, and a word character
        {bi_upcase, u"a\U00010428b", u"A\U00010428B", u"A?B"},
        {bi_wordcase, u"\U00010428AB", u"\U00010428ab", u"?ab"},
    };
    for (const CaseCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.which) + ": " + casename(c.source));
        tstr src = T(c.source);
        value in = view(src), o = out();
        textcase(&in, &o, c.which);
        EXPECT_EQ(text(o), casename(kHostVersion == 6 ? c.expected6 : c.expected));
        EXPECT_EQ(o.flags & vf_record, 0);
        // The text must be written into the caller's buffer, not handed back through another
        // pointer.
        EXPECT_EQ(o.text, buf.data());
    }
}

TEST_F(ExecTextFuncs, WordcaseFollowsTheWordCharacterTable)
{
    // ex.wordchars already points at this array, so the edit takes effect at once. With letters
    // alone as word characters, the 1 and the apostrophe end a word, and the letters after them
    // become capitals: "x1y o'neil" gives "X1Y O'Neil".
    for (int i = 32; i < 256; ++i)
        words[i] = (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z') ? 1 : 0;
    tstr src = T(u"x1y o'neil");
    value in = view(src), o = out();
    textcase(&in, &o, bi_wordcase);
    EXPECT_EQ(text(o), "X1Y O'Neil");
}

TEST_F(ExecTextFuncs, CaseStopsAtTheCapacity)
{
    setcapacity(3);
    tstr src = T(u"abcdef");
    value in = view(src), o = out();
    textcase(&in, &o, bi_upcase);
    EXPECT_EQ(text(o), "ABC");
    EXPECT_TRUE(guardintact());
#if MORVIT_HOST != 6
    // a pair that no longer fits whole is left out
    tstr pair = T(u"ab\U00010428");
    // Two of the three units are taken by "ab", and the pair needs two more. Writing its first
    // half into the last place would leave a broken character.
    value p = view(pair);
    // The output value still holds the previous length and flags, so each call gets a new one.
    o = out();
    textcase(&p, &o, bi_downcase);
    EXPECT_EQ(text(o), "ab");
    EXPECT_TRUE(guardintact());
    // a lone surrogate is one code point of its own
    tstr lone = T(u"\xD800x");
    value l = view(lone);
    o = out();
    textcase(&l, &o, bi_upcase);
    // The units are compared directly, since a lone surrogate has no valid UTF-8 form to compare
    // as text. The length is asserted first because the next checks index by it.
    ASSERT_EQ(o.length, 2);
    EXPECT_EQ(o.text[0], 0xD800);
    EXPECT_EQ(o.text[1], 'X');
#endif
}

struct TrimCase {
    std::u16string source, set, expected;
};

TEST_F(ExecTextFuncs, Trim)
{
    // The second text is a set of characters, not a prefix: with "+-" both leading and trailing
    // signs go in any order, while those inside "a+-b" stay. An empty set trims nothing, and a
    // source made up of set characters ends empty.
    const TrimCase cases[] = {
        {u"--x--", u"-", u"x"},     {u"---", u"-", u""},      {u"  a b  ", u" ", u"a b"},
        {u"xy", u"", u"xy"},        {u"-+a+-b+", u"+-", u"a+-b"}, {u"", u"-", u""},
        {u"a", u"b", u"a"},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(casename(c.source) + " by " + casename(c.set));
        tstr src = T(c.source), set = T(c.set);
        value in = view(src), sv = view(set), o = out();
        texttrim(&in, &sv, &o);
        EXPECT_EQ(text(o), casename(c.expected));
        EXPECT_EQ(o.flags & vf_record, 0);
    }
    // The leading space must not use up capacity: trimming gives "abcd" and the cut then gives
    // "ab". Cutting to two units first would leave just "a".
    setcapacity(2);
    tstr src = T(u" abcd "), set = T(u" ");
    value in = view(src), sv = view(set), o = out();
    texttrim(&in, &sv, &o);
    EXPECT_EQ(text(o), "ab");
    EXPECT_TRUE(guardintact());
}

struct FracCase {
    std::u16string source, expected;
};

TEST_F(ExecTextFuncs, DecimalsAsFractions)
{
    // Two digits become the simplest fraction, as .25 becomes 1/4, but 05 stays 05/100. Thirds and
    // eighths are recognised from their digits, as in 1.33 and 2.125. Otherwise further digits are
    // dropped without rounding, so 2.999 ends in 99/100. A zero whole part disappears before a
    // fraction but its minus sign stays. One point is converted at most, as "1.5.5" shows, and a
    // point with no digits after it is removed.
    const FracCase cases[] = {
        {u"2.5", u"2 1/2"},      {u"10.25 m", u"10 1/4 m"}, {u"0.5", u"1/2"},
        {u"-0.5", u"-1/2"},      {u"2.05", u"2 05/100"},    {u"2.125", u"2 1/8"},
        {u"3.00", u"3"},         {u"0.0", u"0"},            {u"1.5.5", u"1 1/2.5"},
        {u".5", u"1/2"},         {u"1.3", u"1 3/10"},       {u"1.33", u"1 1/3"},
        {u"1.666", u"1 2/3"},    {u"7.875in", u"7 7/8in"},  {u"2.999", u"2 99/100"},
        {u"-0.0", u"-0"},        {u"abc", u"abc"},          {u"5.", u"5"},
        {u"x.y", u"xy"},         {u"100.50", u"100 1/2"},   {u"", u""},
    };
    for (const FracCase& c : cases) {
        SCOPED_TRACE(casename(c.source));
        tstr src = T(c.source);
        value in = view(src), o = out();
        textdec2frac(&in, &o);
        EXPECT_EQ(text(o), casename(c.expected));
        EXPECT_EQ(o.flags & vf_record, 0);
    }
}

TEST_F(ExecTextFuncs, DecimalsAsFractionsStayWithinTheCapacity)
{
    // The whole part and the space take three units, so the cut falls inside the fraction, after
    // its first digit.
    setcapacity(4);
    tstr src = T(u"12.37 more");
    value in = view(src), o = out();
    textdec2frac(&in, &o);
    EXPECT_EQ(text(o), "12 3");
    EXPECT_TRUE(guardintact());
}

TEST_F(ExecTextFuncs, FilterDropsTheControlCharacters)
{
    tstr all;
    for (int u = 0; u < 40; ++u)
        all += tunit(u);
    all += T(u"\u00E9");
    value v = view(all);
    // The filter works in place: it changes the string behind the view and shortens the value's
    // length, so the result is read through the value and not from the string.
    textfilter(&v);
    tstr kept;
    // Of the codes below 32 these stay; 0 to 6, 8, 10, 14 and 21 to 28 are dropped.
    for (int u : {7, 9, 11, 12, 13, 15, 16, 17, 18, 19, 20, 29, 30, 31})
        kept += tunit(u);
    for (int u = 32; u < 40; ++u)
        kept += tunit(u);
    kept += T(u"\u00E9");
    EXPECT_EQ(tstr(v.text, size_t(v.length)), kept);
}

// Item numbers start at 1. A result of 0 means the item exists, even if empty, and -1 that the
// list has no such item.
struct ItemCase {
    std::u16string list;
    int32 n;
    int16 result;
    std::string item; // Windows Latin bytes
};

TEST_F(ExecTextFuncs, ListItems)
{
    // A leading comma makes item 1 empty, and an empty item between two commas counts too. A comma
    // at the very end opens no further item, so "a," has one, and an empty list has none.
    const ItemCase cases[] = {
        {u",C:\\Pics,D:\\More", 1, 0, ""},
        {u",C:\\Pics,D:\\More", 2, 0, "C:\\Pics"},
        {u",C:\\Pics,D:\\More", 3, 0, "D:\\More"},
        {u",C:\\Pics,D:\\More", 4, -1, ""},
        {u"a,,b", 2, 0, ""},
        {u"a,,b", 3, 0, "b"},
        {u"a,", 1, 0, "a"},
        {u"a,", 2, -1, ""},
        {u"", 1, -1, ""},
        {u"Caf\u00E9 \u20AC", 1, 0, "Caf\xE9 \x80"},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(casename(c.list) + " #" + std::to_string(c.n));
        tstr list = T(c.list);
        char item[256];
        // The buffer starts without a NUL, so the terminator that the comparison relies on has to
        // come from the call.
        std::memset(item, 'q', sizeof item);
        EXPECT_EQ(listitem(c.n, list.data(), int32(list.size()), item), c.result);
        if (c.result == 0) {
            EXPECT_EQ(std::string(item), c.item);
        }
    }
    // the list's length counts, not a NUL; a long item is cut to 255 bytes
    tstr list = T(u"ab,cd") + tstr(300, tunit('x'));
    char item[256];
    // Four units cover "ab,c", so the second item is "c" although the string goes on.
    EXPECT_EQ(listitem(2, list.data(), 4, item), 0);
    EXPECT_STREQ(item, "c");
    // With the full length the item has 302 characters; 255 of them and the NUL exactly fill the
    // buffer.
    EXPECT_EQ(listitem(2, list.data(), int32(list.size()), item), 0);
    EXPECT_EQ(std::strlen(item), 255u);
}

// ---- the picture-file search on real files ----

class ExecPicSearch : public ExecTextFuncs {
protected:
    testfiles::tempfolder tmp;
    xthandle record = 0;
    // The document's folder as a file spec with an empty name; the volume and folder fields alone
    // say where it is.
    filespec docfolder{};

    void SetUp() override
    {
        ExecTextFuncs::SetUp();
        ASSERT_FALSE(tmp.path().empty());
        // The Windows paths in these tests resolve below the temporary folder, so
        // "C:\\Pics\\a.tif" is the file written as "Pics/a.tif".
        host::setroot(tmp.path());
        // Two names exist in two folders each, so the path found tells which folder was tried
        // first. c.tif exists in More alone.
        for (const char* f : {"Doc/doc.lay", "Doc/a.tif", "Pics/a.tif", "Pics/b.tif", "More/b.tif",
                              "More/c.tif"})
            testfiles::writefile(tmp.at(f), "pic");
        docfolder = madespec("C:\\Doc\\doc.lay");
        docfolder.name[0] = '\0';
        record = xt.mem.newhandle(264, 1);
        ASSERT_NE(record, xthandle(0));
    }
    void TearDown() override
    {
        // The handle is released before the base fixture is taken down, while the memory calls are
        // still in use.
        xt.mem.disposehandle(record);
        ExecTextFuncs::TearDown();
    }

    // The full path of the file the record holds.
    std::string found()
    {
        std::vector<uint8_t> b = host::handlebytes(record);
        // The name starts at byte 8, so a shorter record can hold none; "?" equals no expected
        // path.
        if (b.size() < 9)
            return "?";
        filespec fs{};
        // In the record the volume takes two bytes at 2, the folder four bytes at 4, and the name
        // follows from 8. The spec was zeroed and the copy stops one byte short, so the name ends
        // in a NUL.
        std::memcpy(&fs.volume, b.data() + 2, 2);
        std::memcpy(&fs.folder, b.data() + 4, 4);
        std::strncpy(fs.name, reinterpret_cast<const char*>(b.data()) + 8, sizeof fs.name - 1);
        char path[256];
        EXPECT_EQ(specfullpath(&fs, path), 0);
        return path;
    }
    bool search(const char* name, std::u16string_view list)
    {
        tstr l = T(list);
        return picfilesearch(name, record, &docfolder, l.data(), int32(l.size()));
    }
};

TEST_F(ExecPicSearch, DocumentFolderFirstThenEachFolderInTurn)
{
    // The empty item before the first comma stands for the document's folder. D:\More has to be
    // passed over without ending the search.
    const std::u16string list = u",C:\\Pics,D:\\More,C:\\More\\";
    struct {
        const char* name;
        const char* path; // null: not found
    } cases[] = {
        {"a.tif", "C:\\Doc\\a.tif"},   // beside the document before the folders
        {"b.tif", "C:\\Pics\\b.tif"},  // C:\Pics before C:\More
        {"c.tif", "C:\\More\\c.tif"},  // D:\More passed, then a folder with its backslash
        {"C:\\More\\b.tif", "C:\\More\\b.tif"}, // an absolute name as it is
        {"none.tif", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(search(c.name, list), c.path != nullptr);
        // The record is read after a hit alone; what it holds after a miss is not checked.
        if (c.path != nullptr) {
            EXPECT_EQ(found(), c.path);
        }
    }
    // without the leading comma the document's folder is not tried
    EXPECT_TRUE(search("a.tif", u"C:\\Pics"));
    EXPECT_EQ(found(), "C:\\Pics\\a.tif");
}

TEST_F(ExecPicSearch, LongCandidatesArePassedOver)
{
    // The file really exists, so its length is the one reason for the miss: 8 bytes of folder and
    // 250 of name make 258.
    std::string longname(250, 'n');
    testfiles::writefile(tmp.at("Pics/" + longname), "pic");
    // "C:\Pics\" + 250 bytes is too long: passed over, and the search goes on
    EXPECT_FALSE(search(longname.c_str(), u"C:\\Pics"));
    std::u16string longfolder = u"C:\\" + std::u16string(260, u'f');
    // The folder alone is 263 characters long, and the search must still reach the item after it.
    EXPECT_TRUE(search("c.tif", longfolder + u",C:\\More"));
    EXPECT_EQ(found(), "C:\\More\\c.tif");
}

// ---- through a whole run ----

class ExecTextFuncsRun : public ExecTest {};

TEST_F(ExecTextFuncsRun, FunctionsInAPrototype)
{
    // These runs use the tables of a real run rather than the ones the fixture above fills, and
    // check that the functions can be called by name from a prototype. The closing return of the
    // prototype comes out as a line feed in the story.
    struct {
        std::u16string prototype;
        std::string data;
        std::u16string story;
    } cases[] = {
        {u"\u00ABfields val\u00BB\u00ABput wordcase(val)\u00BB\r", "hELLO wORLD\n",
         u"Hello World\n"},
        {u"\u00ABfields val\u00BB\u00ABput trim(val, \"-\")\u00BB\r", "--x--\n", u"x\n"},
        {u"\u00ABfields val\u00BB\u00ABput dec2frac(val)\u00BB\r", "10.25 m\n", u"10 1/4 m\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(casename(c.prototype));
        RunResult r = run(c.prototype, c.data);
        EXPECT_EQ(r.errors, 0) << (r.alerts.empty() ? "" : r.alerts[0]);
        EXPECT_EQ(casename(r.story), casename(c.story));
    }
}

}  // namespace
