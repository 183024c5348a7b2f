// The record splitter: a table of data texts through a memory stream with the
// records they give (quoting, subfields, controls, line ends, the header, too
// many fields, stream errors); offsets; growth of the record text with and
// without memory; a host read failure; every encoding; the bytes of host 6.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/encodings.h"
#include "foundation/records.h"
#include "foundation/stream.h"
#include "host/host.h"
#include "support/filespecs.h"
#include "support/fixture.h"
#include "support/units.h"
#include "win/linkfile.h"

namespace {

#if MORVIT_HOST == 6
#define H6(others, six) (six)
#else
#define H6(others, six) (others)
#endif

#define SUB u"\x1D" /* the subfield mark, as a literal of its own */

typedef std::vector<uint8> bytes;
typedef std::vector<std::u16string> fieldlist;

// A read as the test expects it: the result and, unless it is -1 or -2, the
// fields filled (the slots after them must hold {0, units of the record}).
struct record {
    int16 result;
    fieldlist fields;
};

const record atend{read_end, {}};
const record failed{read_error, {}};

// The comma preset: no flags, fields by comma, subfields by 29, records by
// CR, quote ", CR stays CR, VT becomes 7, LF is dropped.
dataformat comma()
{
    return dataformat{0, 44, 29, 13, 34, 13, 7, -1, 0};
}

bytes tobytes(const std::string& s)
{
    return bytes(s.begin(), s.end());
}

// n fields named prefix1 ... prefixn, as data joined by commas and as the
// fields expected.
std::string joined(const char* prefix, int n)
{
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += (i > 1 ? "," : "") + std::string(prefix) + std::to_string(i);
    return s;
}

fieldlist names(const char* prefix, int n)
{
    fieldlist f;
    for (int i = 1; i <= n; ++i) {
        std::string s = prefix + std::to_string(i);
        f.push_back(std::u16string(s.begin(), s.end()));
    }
    return f;
}

// The text in an encoding: UTF-8, UTF-16 or UTF-32 code by code, the 8-bit
// encodings byte by byte ('?' for a character without one).
bytes encode(const std::u16string& s, int32 enc)
{
    bytes b;
    for (size_t i = 0; i < s.size(); ++i) {
        int32 u = s[i];
        int32 c = u;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size())
            c = 0x10000 + (u - 0xD800) * 0x400 + (s[++i] - 0xDC00);
        switch (enc) {
        case enc_utf8: {
            char buf[4];
            int32 n = unitoutf8(c, 4, buf);
            b.insert(b.end(), buf, buf + n);
            break;
        }
        case enc_utf16le:
        case enc_utf16be: {
            std::u16string units = c > 0xFFFF ? s.substr(i - 1, 2) : std::u16string(1, char16_t(c));
            for (char16_t v : units)
                b.insert(b.end(), enc == enc_utf16le ? std::initializer_list<uint8>{uint8(v), uint8(v >> 8)}
                                                     : std::initializer_list<uint8>{uint8(v >> 8), uint8(v)});
            break;
        }
        case enc_utf32le:
            b.insert(b.end(), {uint8(c), uint8(c >> 8), uint8(c >> 16), uint8(c >> 24)});
            break;
        default: {
            int32 x = enc == enc_macroman ? unitomacroman(c) : unitowinlatin(c);
            b.push_back(x < 0 ? uint8('?') : uint8(x));
            break;
        }
        }
    }
    return b;
}

class RecordsTest : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        text = xt.mem.newhandle(recordtextsize, 0);
        ASSERT_NE(text, 0u);
        slots.assign(size_t(initialfieldslots), fieldslot{-7, -7});
        streaminit(&st);
    }

    void TearDown() override
    {
        host::failafter(host::group::memory, -1);
        host::failafter(host::group::file, -1);
        streamclose(&st);
        xt.mem.disposehandle(text);
        PluginTest::TearDown();
    }

    // The reader of a run over the stream, with the format.
    void setreader(const dataformat& f)
    {
        reader = recreader{};
        reader.format = f;
        reader.headerskip = 1;
        reader.source = &st;
    }

    // The bytes as a memory stream read in the encoding (sniffing armed, so
    // a byte-order mark still decides), binary unless textmode is 1.
    void open(const bytes& b, const dataformat& f, int32 enc = enc_winlatin, int32 textmode = 0)
    {
        data = b;
        streamclose(&st);
        streaminit(&st);
        streamopenbytes(&st, data.data(), int32(data.size()));
        st.enc = enc;
        st.textmode = textmode;
        setreader(f);
    }

    int16 read()
    {
        offset = -7;
        return readrecord(&reader, slots.data(), int32(slots.size()), text, &offset);
    }

    // Units of the record text from offset on.
    tstr textat(int32 at, int32 length) const
    {
        const tunit* p = static_cast<const tunit*>(xt.mem.handleaddr(text));
        return tstr(p + at, size_t(length));
    }

    // The slots hold the fields back to back from the text's start, then
    // {0, units of the record} in every slot left.
    void expectfields(const fieldlist& want)
    {
        ASSERT_LE(want.size(), slots.size());
        int32 at = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE("field " + std::to_string(i + 1));
            EXPECT_EQ(slots[i].offset, at);
            ASSERT_GE(slots[i].length, 0);
            EXPECT_EQ(textat(slots[i].offset, slots[i].length), T(want[i]));
            at = slots[i].offset + slots[i].length;
        }
        for (size_t i = want.size(); i < slots.size(); ++i) {
            EXPECT_EQ(slots[i].length, 0) << "slot " << i + 1;
            EXPECT_EQ(slots[i].offset, at) << "slot " << i + 1;
        }
    }

    // Reads the records in turn; after a final -1 or -2 another read must
    // give the same again.
    void expectrecords(const std::vector<record>& want)
    {
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE("read " + std::to_string(i + 1));
            int16 r = read();
            ASSERT_EQ(r, want[i].result);
            if (r != read_end && r != read_error)
                expectfields(want[i].fields);
        }
        int16 last = want.empty() ? 0 : want.back().result;
        if (last == read_end || last == read_error) {
            EXPECT_EQ(read(), last) << "the read after the last";
        }
    }

    stream st{};
    recreader reader{};
    bytes data;
    xthandle text = 0;
    std::vector<fieldslot> slots;
    int32 offset = -7;
};

struct splitcase {
    const char* name;
    std::string data;
    std::vector<record> want;
    void (*tweak)(dataformat&) = nullptr;
    int32 textmode = 0;
    int32 enc = enc_winlatin;
};

TEST_F(RecordsTest, SplitsDataIntoRecordsAndFields)
{
    const splitcase cases[] = {
        // quoting
        {"a quoted field keeps its separators", "a,\"b,c\",d\r", {{0, {u"a", u"b,c", u"d"}}, atend}},
        {"the apostrophe as the quote", "a,'b,c',d", {{0, {u"a", u"b,c", u"d"}}, atend},
         [](dataformat& f) { f.quote = '\''; }},
        {"a doubled quote is one", "\"say \"\"hi\"\"\"\r", {{0, {u"say \"hi\""}}, atend}},
        {"FoxPro quoting keeps both", "\"say \"\"hi\"\"\"\r", {{0, {u"say \"\"hi\"\""}}, atend},
         [](dataformat& f) { f.flags = dfflag_foxpro; }},
        {"a quote before a non-separator is data", "\"ab\"cd,e\rf", {{0, {u"ab\"cd,e\rf"}}, atend}},
        {"the field closes at a quote before a separator", "\"a\"b\",c", {{0, {u"a\"b", u"c"}}, atend}},
        {"a quote inside an unquoted field", "ab\"c,d\"\r", {{0, {u"ab\"c", u"d\""}}, atend}},
        {"an unclosed quote runs to the end", "\"a,b\rc", {{0, {u"a,b\rc"}}, atend}},
        {"no quote character", "\"a\",b", {{0, {u"\"a\"", u"b"}}, atend},
         [](dataformat& f) { f.quote = -1; }},
        // subfields
        {"subfields, quoted ones too", "a\x1D" "b\x1D\"c,d\",e", {{0, {u"a" SUB u"b" SUB u"c,d", u"e"}}, atend}},
        {"29 inside quotes is dropped", "\"a\x1D" "b\",c", {{0, {u"ab", u"c"}}, atend}},
        {"a printable subfield separator", "a;b,\"c;d\";e\r", {{0, {u"a" SUB u"b", u"c;d" SUB u"e"}}, atend},
         [](dataformat& f) { f.subfieldsep = ';'; }},
        // control characters
        {"controls inside quotes", "\"a\rb\vc\nd\"\r", {{0, {u"a\rb\acd"}}, atend}},
        {"controls outside quotes", "a\vb\x01" "c\x7F" "d\te\r", {{0, {u"a\ab" u"cd\te"}}, atend}},
        {"replacements 0 and -1 drop, 32 replaces", "\"a\rb\vc\nd\"", {{0, {u"abc d"}}, atend},
         [](dataformat& f) { f.crrepl = -1; f.vtrepl = 0; f.lfrepl = 32; }},
        {"a tab as the field separator", "a\tb\t\"c\td\"\r", {{0, {u"a", u"b", u"c\td"}}, atend},
         [](dataformat& f) { f.fieldsep = 9; }},
        // line ends and empty things
        {"empty fields", ",,\r", {{0, {u"", u"", u""}}, atend}},
        {"a separator at the end of the data", "a,b,", {{0, {u"a", u"b", u""}}, atend}},
        {"the last record without a separator", "a\rb", {{0, {u"a"}}, {0, {u"b"}}, atend}},
        {"a closing quote at the end of the data", "a,\"b\"", {{0, {u"a", u"b"}}, atend}},
        {"an empty line", "a\r\rb\r", {{0, {u"a"}}, {0, {u""}}, {0, {u"b"}}, atend}},
        {"empty data", "", {atend}},
        {"CR LF in binary data", "a,b\r\nc\r\n", {{0, {u"a", u"b"}}, {0, {u"c"}}, atend}},
        {"a lone LF ends the record", "a\nb\r\nc", {{0, {u"a"}}, {0, {u"b"}}, {0, {u"c"}}, atend}},
        {"a LF after a closing quote", "\"a\"\nb", {{0, {u"a"}}, {0, {u"b"}}, atend}},
        {"CR CR LF in binary data", "a\r\r\nb", {{0, {u"a"}}, {0, {u""}}, {0, {u"b"}}, atend}},
        {"line ends folded in text mode", "a\r\nb\nc\rd", {{0, {u"a"}}, {0, {u"b"}}, {0, {u"c"}}, {0, {u"d"}}, atend},
         nullptr, 1},
        {"LF as the record separator", "a\nb\rc\n", {{0, {u"a"}}, {0, {u"b\rc"}}, atend},
         [](dataformat& f) { f.recordsep = 10; }},
        // the header
        {"the header is skipped", "h1,h2\ra,b\r", {{0, {u"a", u"b"}}, atend},
         [](dataformat& f) { f.flags = dfflag_header; }},
        {"only a header", "h1,h2\r", {atend}, [](dataformat& f) { f.flags = dfflag_header; }},
        {"only a header without a line end", "h1,h2", {atend}, [](dataformat& f) { f.flags = dfflag_header; }},
        {"a header of empty data", "", {atend}, [](dataformat& f) { f.flags = dfflag_header; }},
        {"a header with more fields than slots", joined("h", 30) + "\ra\r", {{0, {u"a"}}, atend},
         [](dataformat& f) { f.flags = dfflag_header; }},
        {"without the flag the header is a record", "h\ra\r", {{0, {u"h"}}, {0, {u"a"}}, atend}},
        // the field table's limit
        {"30 fields in 26 slots", joined("f", 30) + "\rnext,x\r",
         {{read_toomany, names("f", 26)}, {0, {u"next", u"x"}}, atend}},
        {"26 fields fit", joined("f", 26) + "\r", {{0, names("f", 26)}, atend}},
        // decoding errors of the stream
        {"a decoding error inside a record", "a,b\rc,\xC3(d\re\r", {{0, {u"a", u"b"}}, failed},
         nullptr, 0, enc_utf8},
        {"a decoding error inside a quoted field", "\"a\xFF", {failed}, nullptr, 0, enc_utf8},
        {"a decoding error after a record", "a\r\xFF", {{0, {u"a"}}, failed}, nullptr, 0, enc_utf8},
    };
    for (const splitcase& c : cases) {
        SCOPED_TRACE(c.name);
        dataformat f = comma();
        if (c.tweak != nullptr)
            c.tweak(f);
        open(tobytes(c.data), f, c.enc, c.textmode);
        expectrecords(c.want);
    }
}

TEST_F(RecordsTest, TellsTheStreamOffsetAfterEachRecord)
{
    struct offsetcase {
        const char* name;
        std::string data;
        int32 textmode;
        std::vector<int32> offsets; /* after each read, the last one -1 */
    };
    const offsetcase cases[] = {
        {"CR LF taken with the record", "a,b\r\ncd\r", 0, {5, 8, 8}},
        {"the character after CR put back", "a\rb", 0, {2, 3, 3}},
        {"text mode", "a\r\nb\n\nc", 1, {3, 5, 6, 7, 7}},
    };
    for (const offsetcase& c : cases) {
        SCOPED_TRACE(c.name);
        open(tobytes(c.data), comma(), enc_winlatin, c.textmode);
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            int16 r = read();
            EXPECT_EQ(r, i + 1 < c.offsets.size() ? read_ok : read_end) << "read " << i + 1;
            EXPECT_EQ(offset, c.offsets[i]) << "read " << i + 1;
        }
    }
}

TEST_F(RecordsTest, GrowsTheTextByDoubling)
{
    const std::string longfield(5000, 'x');
    open(tobytes("a," + longfield + ",b\rc\r"), comma());
    host::clearcalllog();
    ASSERT_EQ(read(), read_ok);
    expectfields({u"a", std::u16string(5000, u'x'), u"b"});
    // 2048 bytes to 4096, 8192 (and 16384 for two-byte units)
    EXPECT_EQ(xt.mem.gethandlesize(text), H6(16384, 8192));
    EXPECT_EQ(host::callcount(host::group::memory, "sethandlesize"), H6(3, 2));
    // A shorter record after it needs no more room; the text keeps its size.
    ASSERT_EQ(read(), read_ok);
    expectfields({u"c"});
    EXPECT_EQ(xt.mem.gethandlesize(text), H6(16384, 8192));
    EXPECT_EQ(host::callcount(host::group::memory, "sethandlesize"), H6(3, 2));
}

TEST_F(RecordsTest, GrowsForASurrogatePairAtTheEndOfTheText)
{
    // The text's units at first, the last one kept spare: the pair (one '?'
    // in host 6) lands across the end for each of these lengths.
    const int units = recordtextsize / int(sizeof(tunit));
    for (int before : {units - 3, units - 2, units - 1, units}) {
        SCOPED_TRACE(before);
        std::u16string field = std::u16string(size_t(before), u'x') + u"\U0001F600z";
        ASSERT_EQ(xt.mem.sethandlesize(text, recordtextsize), 0);
        open(encode(field + u",b\r", enc_utf8), comma(), enc_utf8);
        ASSERT_EQ(read(), read_ok);
        expectfields({field, u"b"});
    }
}

TEST_F(RecordsTest, OutOfMemoryDropsTheRestOfTheRecord)
{
    struct nomemcase {
        const char* name;
        std::string data;
        fieldlist filled; /* fields filled before the text failed to grow */
    };
    const nomemcase cases[] = {
        {"in the second field", "a," + std::string(3000, 'x') + ",b\rc,d\r", {u"a"}},
        // the field that fails is one more than the slots: -5 stays
        {"in a field beyond the slots", joined("f", 26) + "," + std::string(3000, 'x') + ",y,z\rc,d\r",
         names("f", 26)},
    };
    for (const nomemcase& c : cases) {
        SCOPED_TRACE(c.name);
        open(tobytes(c.data), comma());
        host::failafter(host::group::memory, 0, true);
        ASSERT_EQ(read(), read_nomem);
        expectfields(c.filled);
        EXPECT_EQ(xt.mem.gethandlesize(text), recordtextsize);
        // The next record needs no more room and reads as usual.
        ASSERT_EQ(read(), read_ok);
        expectfields({u"c", u"d"});
        host::failafter(host::group::memory, -1);
    }
}

TEST_F(RecordsTest, ABadTextOrFieldTableNeverOverruns)
{
    // No slots at all: every record has too many fields.
    open(tobytes("a,b\rc\r"), comma());
    EXPECT_EQ(readrecord(&reader, nullptr, 0, text, &offset), read_toomany);
    EXPECT_EQ(readrecord(&reader, slots.data(), -3, text, &offset), read_toomany);
    EXPECT_EQ(read(), read_end);
    // No text: a record with a character cannot be stored, an empty one can.
    open(tobytes("\ra\r"), comma());
    EXPECT_EQ(readrecord(&reader, slots.data(), 26, 0, &offset), read_ok);
    EXPECT_EQ(slots[0].length, 0);
    EXPECT_EQ(readrecord(&reader, slots.data(), 26, 0, &offset), read_nomem);
    EXPECT_EQ(readrecord(&reader, slots.data(), 26, 0, &offset), read_end);
}

TEST_F(RecordsTest, AHostReadFailureInsideARecordGivesNoRecord)
{
    testfiles::tempfolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    // The second record runs across the first 512-byte buffer.
    const std::string path = tmp.at("data.txt");
    testfiles::writefile(path, "a,b\rc," + std::string(1000, 'x') + "\rd\r");
    const filespec fs = pathspec(path);
    ASSERT_EQ(streamopenfile(&st, &fs, streammode_read, 0), 0);
    setreader(comma());
    ASSERT_EQ(read(), read_ok);
    expectfields({u"a", u"b"});
    // The read that refills the buffer fails.
    host::failafter(host::group::file, 0);
    EXPECT_EQ(read(), read_error);
    EXPECT_EQ(offset, 512);
    host::failafter(host::group::file, -1);
    EXPECT_EQ(read(), read_error);
}

TEST_F(RecordsTest, ReadsEveryEncoding)
{
    const std::u16string latin = u"Caf\u00E9,\"5 \u20AC\"\r\u00C6\u0152\r";
    const std::u16string wide = u"\U0001F600,\u30A2\u0100x\r";
    struct enccase {
        const char* name;
        bytes mark;
        int32 enc;    /* how the data is written */
        int32 opened; /* what the stream is told before sniffing */
        bool widechars;
    };
    const enccase cases[] = {
        {"UTF-8", {}, enc_utf8, enc_utf8, true},
        {"UTF-8 with a mark", {0xEF, 0xBB, 0xBF}, enc_utf8, enc_winlatin, true},
        {"UTF-16 LE with a mark", {0xFF, 0xFE}, enc_utf16le, enc_winlatin, true},
        {"UTF-16 BE with a mark", {0xFE, 0xFF}, enc_utf16be, enc_utf8, true},
        {"UTF-32 LE with a mark", {0xFF, 0xFE, 0, 0}, enc_utf32le, enc_winlatin, true},
        {"Windows Latin", {}, enc_winlatin, enc_winlatin, false},
        {"Mac Roman", {}, enc_macroman, enc_macroman, false},
    };
    for (const enccase& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string all = c.widechars ? latin + wide : latin;
        bytes b = c.mark;
        bytes body = encode(all, c.enc);
        b.insert(b.end(), body.begin(), body.end());
        for (int32 textmode : {0, 1}) {
            SCOPED_TRACE(textmode ? "text mode" : "binary");
            open(b, comma(), c.opened, textmode);
            std::vector<record> want = {{0, {u"Caf\u00E9", u"5 \u20AC"}}, {0, {u"\u00C6\u0152"}}};
            if (c.widechars)
                want.push_back({0, {u"\U0001F600", u"\u30A2\u0100x"}});
            want.push_back(atend);
            expectrecords(want);
        }
    }
}

TEST_F(RecordsTest, StoresEachCharacterAsTheBuildsUnits)
{
    // Host 6 stores the Windows Latin byte of a character, or one '?';
    // hosts 8 and 7 store the code point.
    struct unitcase {
        const char* name;
        bytes data;
        int32 enc;
        std::vector<int32> units;
    };
    const unitcase cases[] = {
        {"Windows Latin euro", {0x80, 0x9C, 0xE9}, enc_winlatin, {H6(0x20AC, 0x80), H6(0x153, 0x9C), 0xE9}},
        {"Mac Roman euro", {0xDB, 0x8E}, enc_macroman, {H6(0x20AC, 0x80), 0xE9}},
        {"UTF-8 euro, oe, e acute", {0xE2, 0x82, 0xAC, 0xC5, 0x93, 0xC3, 0xA9}, enc_utf8,
         {H6(0x20AC, 0x80), H6(0x153, 0x9C), 0xE9}},
        {"UTF-8 without a byte", {0xE3, 0x82, 0xA2, 0xC2, 0x80, 0xF0, 0x9F, 0x98, 0x80}, enc_utf8,
         H6((std::vector<int32>{0x30A2, 0x80, 0xD83D, 0xDE00}), (std::vector<int32>{'?', '?', '?'}))},
        {"UTF-16 pair and a lone surrogate", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 0x3D, 0xD8, 0x41, 0x00},
         enc_winlatin, H6((std::vector<int32>{0xD83D, 0xDE00, 0xD83D, 'A'}), (std::vector<int32>{'?', '?', 'A'}))},
    };
    for (const unitcase& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.data, comma(), c.enc);
        ASSERT_EQ(read(), read_ok);
        ASSERT_EQ(slots[0].length, int32(c.units.size()));
        tstr got = textat(0, slots[0].length);
        for (size_t i = 0; i < c.units.size(); ++i)
            EXPECT_EQ(int32(got[i]), c.units[i]) << "unit " << i;
    }
}

TEST_F(RecordsTest, SeparatorsAreTheBuildsCharacters)
{
    // Host 6 compares the Windows Latin byte, so the code 0x80 is the euro
    // sign in every encoding; hosts 8 and 7 compare code points.
    for (int32 enc : {enc_winlatin, enc_utf8}) {
        SCOPED_TRACE(enc);
        dataformat f = comma();
        f.fieldsep = 0x80;
        open(encode(u"a\u20ACb\r", enc), f, enc);
        ASSERT_EQ(read(), read_ok);
        expectfields(H6((fieldlist{u"a\u20ACb"}), (fieldlist{u"a", u"b"})));
    }
    // A section sign (0xA7 in both) separates in every build.
    dataformat f = comma();
    f.fieldsep = 0xA7;
    open(encode(u"a\u00A7b\r", enc_utf8), f, enc_utf8);
    ASSERT_EQ(read(), read_ok);
    expectfields({u"a", u"b"});
}

} // namespace
