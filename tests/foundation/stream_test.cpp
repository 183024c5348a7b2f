// The input stream: sniffing of byte-order marks and zero bytes in its fixed
// order, decoding in every encoding (host 6: 8-bit text for the 8-bit
// encodings), line-end folding, sticky errors, put-back at every position
// and across buffer refills, seeking, and the three kinds of source: a file
// (with the busy retry and the mode bits), a host handle and a memory block.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/encodings.h"
#include "foundation/stream.h"
#include "host/host.h"
#include "support/filespecs.h"
#include "support/fixture.h"
#include "win/linkfile.h"

namespace {

typedef std::vector<uint8> bytes;
// Decoded characters are held as int32, wide enough for code points above FFFF and of the same
// type as the -1 that streamgetchar returns when there is nothing to give.
typedef std::vector<int32> chars;

// Text mode turns CR LF and a lone LF into CR, so CR is the line end in the folded expectations.
constexpr int32 CR = 13, LF = 10;

#if MORVIT_HOST == 6
// Picks the expected value by host. H6(0x20AC, 0x80) expects the byte 80 on host 6, where 8-bit
// text stays 8-bit, and the code point of the euro sign on the others.
#define H6(others, six) (six)
#else
#define H6(others, six) (others)
#endif

enum class source { block, handle, file };
const source allsources[] = {source::block, source::handle, source::file};

const char* sourcename(source k)
{
    return k == source::block ? "block" : k == source::handle ? "handle" : "file";
}

// The left operand is taken by value and extended, so joining a byte-order mark to encoded text
// leaves the caller's vectors as they were.
bytes operator+(bytes a, const bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bytes ascii(const std::string& s)
{
    return bytes(s.begin(), s.end());
}

// Characters in an encoding, each as the stream gives it back: code points
// for UTF-8 and UTF-32, units for UTF-16 (surrogates given one by one),
// bytes for the 8-bit encodings.
bytes encode(const chars& cs, int32 enc)
{
    bytes b;
    for (int32 c : cs) {
        // Unsigned, so that the shifts below take the bytes apart without a sign getting in the
        // way.
        uint32 v = uint32(c);
        switch (enc) {
        case enc_utf8: {
            char buf[4];
            // The helper returns how many of the four bytes it filled, and just those are copied.
            int32 n = unitoutf8(c, 4, buf);
            b.insert(b.end(), buf, buf + n);
            break;
        }
        // Two bytes hold one 16-bit unit, so a character above FFFF would lose its high bits here.
        // Callers pass its surrogates separately, as D83D and DE00 for 1F600.
        case enc_utf16le: b.insert(b.end(), {uint8(v), uint8(v >> 8)}); break;
        case enc_utf16be: b.insert(b.end(), {uint8(v >> 8), uint8(v)}); break;
        case enc_utf32le: b.insert(b.end(), {uint8(v), uint8(v >> 8), uint8(v >> 16), uint8(v >> 24)}); break;
        case enc_utf32be: b.insert(b.end(), {uint8(v >> 24), uint8(v >> 16), uint8(v >> 8), uint8(v)}); break;
        // No translation table is applied: the low byte goes out unchanged. Text for the 8-bit
        // encodings therefore has to use characters whose value is also their byte, such as ASCII.
        default: b.push_back(uint8(v)); break;
        }
    }
    return b;
}

chars repeat(int32 c, int n)
{
    // Parentheses choose the constructor taking a count and a value; braces would make a vector of
    // the two numbers instead.
    return chars(size_t(n), c);
}

chars operator+(chars a, const chars& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each test starts with an initialised, closed stream and a temporary folder. Tests either go
// through open, which sets up one source of a chosen kind, or call the stream's own open functions
// to check what those set.
class StreamTest : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ASSERT_FALSE(tmp.path().empty());
        streaminit(&st);
    }

    void TearDown() override
    {
        // Closed before the base fixture is torn down, in the reverse of the order in SetUp.
        streamclose(&st);
        PluginTest::TearDown();
    }

    // Writes the bytes to a file of the test's folder; its full path.
    std::string writefile(const bytes& b, const std::string& name = "data.txt")
    {
        std::string path = tmp.at(name);
        testfiles::writefile(path, std::string(b.begin(), b.end()));
        return path;
    }

    static bytes filebytes(const std::string& path)
    {
        // Binary mode, so that the C++ library doesn't translate line ends and the comparison sees
        // the bytes really on disk.
        std::ifstream f(path, std::ios::binary);
        return bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    // Opens the bytes as a source of kind k after streaminit, then sets the
    // encoding, the text mode and the sniffing as a caller would.
    void open(source k, const bytes& b, int32 enc, int32 textmode, bool sniff = true)
    {
        // A test may call open many times, so the previous source is closed before the stream is
        // initialised again; otherwise a file opened by an earlier call would stay open.
        streamclose(&st);
        streaminit(&st);
        // The bytes go into a member because the stream is given a pointer to them: they have to
        // outlive this call, and b is often a temporary.
        keep = b;
        switch (k) {
        case source::block:
            streamopenbytes(&st, keep.data(), int32(keep.size()));
            break;
        case source::handle:
            if (handle != 0)
                xt.mem.disposehandle(handle);
            handle = host::newhandle(keep.data(), int32(keep.size()));
            streamopenhandle(handle, &st);
            break;
        case source::file: {
            // The file is written again just when its content changes, which spares the put-back
            // test a write for each position. The test for an empty path matters when the first
            // data is empty: b then equals written, and without it no file would be made. Writing
            // data.txt directly between two calls of open would leave this record out of date.
            if (path.empty() || written != b) {
                path = writefile(b);
                written = b;
            }
            filespec fs = pathspec(path);
            // A failed ASSERT leaves just this helper, not the test. Callers that can meet it wrap
            // the call in ASSERT_NO_FATAL_FAILURE so that the test stops as well.
            ASSERT_EQ(streamopenfile(&st, &fs, streammode_read, 0), 0);
            break;
        }
        }
        ASSERT_EQ(st.length, keep.size());
        // These settings come after the open because the open functions set some of them too: a
        // handle makes the encoding UTF-16, and a file takes its text mode from the mode bits.
        st.enc = enc;
        st.textmode = textmode;
        st.sniffpending = sniff ? 1 : 0;
    }

    // Characters up to the end of the data or an error.
    chars readall(size_t limit = 100000)
    {
        chars out;
        for (;;) {
            int32 c = streamgetchar(&st);
            // The decoded flag has to follow each result: 1 after a character was given, 0 after
            // the end of the data or an error.
            EXPECT_EQ(st.decoded, c >= 0 ? 1 : 0);
            // The limit is tested after a character has been read, and that character is dropped.
            // With a limit of 600 the stream has therefore moved on by 601 characters when this
            // returns.
            if (c < 0 || out.size() >= limit)
                break;
            out.push_back(c);
        }
        return out;
    }

    // Shared by all the helpers: open prepares it, readall drains it, and the tests look into its
    // fields directly.
    stream st{};
    bytes keep;
    bytes written;
    // Zero means that no handle is held. A test that disposes the handle itself sets it back to
    // zero, so that open can't dispose it a second time.
    xthandle handle = 0;
    std::string path;
    testfiles::tempfolder tmp;
};

// ---- sniffing ----

TEST_F(StreamTest, SniffsTheStartInItsFixedOrder)
{
    struct Case {
        const char* name;
        bytes data;
        int32 enc;         // the encoding the caller set
        int32 textmode;
        chars expect;
        int32 encafter;
        int sniffed;
        int16 error;       // after the last read
    };
    // A read that stops at the proper end leaves xteof in lasterror, while broken data leaves
    // streammalformed. Both make streamgetchar return -1, so the error code is what tells them
    // apart.
    const int16 eof = xteof, bad = streammalformed;
    // Longer marks win over shorter ones: FF FE 00 00 is UTF-32, but in FF FE 00 61 the second
    // zero is missing, so the first one is put back and 00 61 becomes the unit 6100. Without a
    // mark the place of the zeros decides: 00 00 means UTF-32 big-endian, 00 61 UTF-16 big-endian
    // and 61 00 UTF-16 little-endian. Zeros found this way belong to the first character and are
    // read again, while a mark is swallowed.
    const Case cases[] = {
        {"utf-8 mark", {0xEF, 0xBB, 0xBF, 0x61}, enc_winlatin, 0, {'a'}, enc_utf8, 1, eof},
        {"utf-8 mark over a utf-16 setting", {0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, enc_utf16le, 0, {0xE9}, enc_utf8, 1, eof},
        {"utf-8 mark alone", {0xEF, 0xBB, 0xBF}, enc_winlatin, 0, {}, enc_utf8, 1, eof},
        {"cut utf-8 mark", {0xEF, 0xBB, 0x61}, enc_winlatin, 0, {0xEF, 0xBB, 'a'}, enc_winlatin, 0, eof},
        {"cut utf-8 mark at the end", {0xEF, 0xBB}, enc_winlatin, 0, {0xEF, 0xBB}, enc_winlatin, 0, eof},
        {"utf-16 big-endian mark", {0xFE, 0xFF, 0x00, 0x61}, enc_winlatin, 0, {'a'}, enc_utf16be, 1, eof},
        {"utf-16 little-endian mark", {0xFF, 0xFE, 0x61, 0x00}, enc_winlatin, 0, {'a'}, enc_utf16le, 1, eof},
        {"utf-32 little-endian mark", {0xFF, 0xFE, 0x00, 0x00, 0x61, 0x00, 0x00, 0x00}, enc_winlatin, 0, {'a'}, enc_utf32le, 1, eof},
        {"utf-16 mark, one zero put back", {0xFF, 0xFE, 0x00, 0x61}, enc_winlatin, 0, {0x6100}, enc_utf16le, 1, eof},
        {"utf-16 mark with a last lone zero", {0xFF, 0xFE, 0x00}, enc_winlatin, 0, {}, enc_utf16le, 1, bad},
        {"utf-32 big-endian mark", {0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x61}, enc_winlatin, 0, {'a'}, enc_utf32be, 1, eof},
        {"two zeros: utf-32 big-endian", {0x00, 0x00, 0x00, 0x61}, enc_winlatin, 0, {'a'}, enc_utf32be, 1, eof},
        {"two zeros cut short", {0x00, 0x00, 0x00}, enc_winlatin, 0, {}, enc_utf32be, 1, bad},
        {"zero then a byte: utf-16 big-endian", {0x00, 0x61, 0x00, 0x62}, enc_utf8, 0, {'a', 'b'}, enc_utf16be, 1, eof},
        {"a byte then zero: utf-16 little-endian", {0x61, 0x00, 0x0D, 0x00, 0x0A, 0x00}, enc_winlatin, 1, {'a', CR}, enc_utf16le, 1, eof},
        {"FE 00 is not a mark", {0xFE, 0x00}, enc_winlatin, 0, {0xFE}, enc_utf16le, 1, eof},
        {"FF 00 is not a mark", {0xFF, 0x00}, enc_winlatin, 0, {0xFF}, enc_utf16le, 1, eof},
        {"EF 00 is not a mark", {0xEF, 0x00}, enc_winlatin, 0, {0xEF}, enc_utf16le, 1, eof},
        {"first character CR of sniffed utf-16", {0x0D, 0x00, 0x0A, 0x00, 0x62, 0x00}, enc_winlatin, 1, {CR, 'b'}, enc_utf16le, 1, eof},
        {"one zero byte alone", {0x00}, enc_utf8, 0, {0}, enc_utf8, 0, eof},
        {"one byte alone", {0x80}, enc_winlatin, 0, {H6(0x20AC, 0x80)}, enc_winlatin, 0, eof},
        {"only the start is examined", {0x61, 0x62, 0x00, 0x00}, enc_winlatin, 0, {'a', 'b', 0, 0}, enc_winlatin, 0, eof},
        {"a mark later on is a character", {0x61, 0x62, 0xEF, 0xBB, 0xBF}, enc_utf8, 0, {'a', 'b', 0xFEFF}, enc_utf8, 0, eof},
        {"no data", {}, enc_winlatin, 0, {}, enc_winlatin, 0, eof},
    };
    for (source k : allsources) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(sourcename(k)) + ": " + c.name);
            ASSERT_NO_FATAL_FAILURE(open(k, c.data, c.enc, c.textmode));
            // Reading comes before the checks because the start is examined by the first read, not
            // by the open; until then the encoding is still the one set by the caller.
            EXPECT_EQ(readall(), c.expect);
            EXPECT_EQ(st.enc, c.encafter);
            EXPECT_EQ(st.sniffed, c.sniffed);
            EXPECT_EQ(st.sniffpending, c.data.empty() ? 1 : 0);  // no byte, no examination
            EXPECT_EQ(st.lasterror, c.error);
        }
    }
}

TEST_F(StreamTest, SniffsOnlyWhenArmed)
{
    // A stream the caller has switched to UTF-8 without sniffing reads a
    // mark as the character U+FEFF and zero bytes as NULs.
    open(source::block, {0xEF, 0xBB, 0xBF, 0x61, 0x00}, enc_utf8, 0, false);
    EXPECT_EQ(readall(), (chars{0xFEFF, 'a', 0}));
    EXPECT_EQ(st.sniffed, 0);
    // Armed again, the next read examines the bytes where it stands.
    streamseek(0, &st, 0);
    // Going back to the start doesn't arm the sniffing by itself, so the test sets the flag.
    st.sniffpending = 1;
    // This time the mark is swallowed and settles the encoding as UTF-8. The zero after the 'a' is
    // then an ordinary character and no sign of UTF-16.
    EXPECT_EQ(readall(), (chars{'a', 0}));
    EXPECT_EQ(st.sniffed, 1);
}

// ---- decoding ----

TEST_F(StreamTest, DecodesEachEncoding)
{
    struct Case {
        const char* name;
        bytes data;
        int32 enc;
        chars expect;
        int16 error;
    };
    const int16 eof = xteof, bad = streammalformed;
    // The 8-bit rows differ by host: Mac Roman DB is the euro sign, given as 20AC in general but
    // as its Windows Latin byte 80 on host 6. In the UTF-8 rows, E2 82 AC gives 2, 2 and 2C as its
    // payloads, together 20AC; the overlong E0 81 81 gives 0, 1 and 1, together 41. FFFFFFFF in
    // UTF-32 would be -1 as an int32, the same as the end of the data, so the error code has to
    // show the difference.
    const Case cases[] = {
        {"windows latin", {0x41, 0x80, 0x81, 0x00, 0xE9, 0x9F}, enc_winlatin,
         {0x41, H6(0x20AC, 0x80), H6('?', 0x81), 0, 0xE9, H6(0x178, 0x9F)}, eof},
        {"mac roman", {0x41, 0xDB, 0xBD, 0x80, 0xAD, 0x00}, enc_macroman,
         {0x41, H6(0x20AC, 0x80), H6(0x3A9, 0x9E), 0xC4, H6(0x2260, 0x3F), 0}, eof},
        {"ascii keeps every byte", {0x41, 0xE9, 0x80}, enc_ascii, {0x41, 0xE9, 0x80}, eof},
        {"no encoding keeps every byte", {0x80, 0xFF, 0x00}, 0, {0x80, 0xFF, 0}, eof},
        {"unknown encoding keeps every byte", {0x80, 0xFF}, 99, {0x80, 0xFF}, eof},
        {"utf-8", {0x61, 0xC3, 0xA9, 0x62, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0xF4, 0x8F, 0xBF, 0xBF},
         enc_utf8, {'a', 0xE9, 'b', 0x20AC, 0x1F600, 0x10FFFF}, eof},
        {"utf-8 overlong forms are accepted", {0xC0, 0x80, 0xE0, 0x81, 0x81}, enc_utf8, {0, 0x41}, eof},
        {"utf-8 bad continuation", {0x61, 0xC3, 0x28, 0x62}, enc_utf8, {'a'}, bad},
        {"utf-8 byte FF", {0x61, 0xFF, 0x62}, enc_utf8, {'a'}, bad},
        {"utf-8 five-byte lead", {0xF8, 0x88, 0x80, 0x80, 0x80}, enc_utf8, {}, bad},
        {"utf-8 continuation as lead", {0x80, 0x61}, enc_utf8, {}, bad},
        {"utf-8 surrogate", {0x61, 0xED, 0xA0, 0x80}, enc_utf8, {'a'}, bad},
        {"utf-8 FFFE", {0xEF, 0xBF, 0xBE}, enc_utf8, {}, bad},
        {"utf-8 FFFF", {0xEF, 0xBF, 0xBF}, enc_utf8, {}, bad},
        {"utf-8 above 10FFFF", {0xF4, 0x90, 0x80, 0x80}, enc_utf8, {}, bad},
        {"utf-8 cut at the end", {0x61, 0xE2, 0x82}, enc_utf8, {'a'}, bad},
        {"utf-16 little-endian, surrogates unpaired", {0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0xAC, 0x20},
         enc_utf16le, {0x41, 0xD83D, 0xDE00, 0x20AC}, eof},
        {"utf-16 big-endian", {0x00, 0x41, 0xD8, 0x3D, 0x00, 0x00}, enc_utf16be, {0x41, 0xD83D, 0}, eof},
        {"utf-16 odd byte count", {0x41, 0x00, 0x42}, enc_utf16le, {0x41}, bad},
        {"utf-32 little-endian", {0x00, 0xF6, 0x01, 0x00, 0x41, 0x00, 0x00, 0x00}, enc_utf32le, {0x1F600, 0x41}, eof},
        {"utf-32 big-endian", {0x00, 0x01, 0xF6, 0x00, 0x00, 0x00, 0xD8, 0x3D}, enc_utf32be, {0x1F600, 0xD83D}, eof},
        {"utf-32 cut short", {0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, enc_utf32le, {0x41}, bad},
        // Values no code point has are malformed, never the end of the data.
        {"utf-32 FFFFFFFF", {0x41, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x42, 0, 0, 0}, enc_utf32le, {0x41}, bad},
        {"utf-32 above 10FFFF", {0x00, 0x11, 0x00, 0x00}, enc_utf32be, {}, bad},
    };
    for (source k : {source::block, source::handle}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(sourcename(k)) + ": " + c.name);
            // Sniffing is off because several rows start with zero bytes: 00 41 would be
            // recognised as UTF-16 big-endian whatever encoding the row asks for, and the setting
            // would not be tested.
            open(k, c.data, c.enc, 0, false);
            EXPECT_EQ(readall(), c.expect);
            EXPECT_EQ(st.lasterror, c.error);
            // The position is taken before the put-back, so that the malformed cases can show that
            // the put-back didn't move it.
            int32 at = streamtell(&st);
            streamungetchar(&st);
            if (c.error == bad) {
                // After an error nothing moves and every read fails.
                EXPECT_EQ(streamtell(&st), at);
                EXPECT_EQ(streamgetchar(&st), -1);
                EXPECT_EQ(st.lasterror, bad);
            } else {
                // The end of the data is no error: the last character can
                // be put back and read again.
                EXPECT_EQ(streamgetchar(&st), c.expect.empty() ? -1 : c.expect.back());
                EXPECT_EQ(streamgetchar(&st), -1);
                EXPECT_EQ(st.lasterror, eof);
            }
        }
    }
}

// ---- line ends ----

TEST_F(StreamTest, FoldsLineEndsInTextMode)
{
    // A NUL, read the slow way in text mode like the line ends, stays itself.
    const chars text = {'a', CR, LF, 'b', 0, LF, 'c', CR, 'd', CR, CR, LF, LF, 'e', CR};
    // The run CR CR LF LF becomes three line ends: the first CR stands alone, the second takes the
    // LF after it, and the last LF counts by itself. The CR at the very end has nothing after it
    // to look at and must still be given.
    const chars folded = {'a', CR, 'b', 0, CR, 'c', CR, 'd', CR, CR, CR, 'e', CR};
    for (int32 enc : {enc_winlatin, enc_macroman, enc_utf8, enc_utf16le, enc_utf16be, enc_utf32le, enc_utf32be}) {
        for (int32 textmode : {1, 0}) {
            SCOPED_TRACE("encoding " + std::to_string(enc) + (textmode ? " text" : " binary"));
            // The text starts with 'a', whose UTF-16 and UTF-32 forms contain zeros. With sniffing
            // on they would choose the encoding themselves, so it is off and the loop's setting
            // counts.
            open(source::block, encode(text, enc), enc, textmode, false);
            EXPECT_EQ(readall(), textmode ? folded : text);
            EXPECT_EQ(st.lasterror, xteof);
        }
    }
}

TEST_F(StreamTest, PutsBackThePartOfALineFeedThatDidNotMatch)
{
    struct Case {
        const char* name;
        bytes data;
        int32 enc;
        chars expect;
    };
    // After a CR the stream looks for a line feed byte by byte, and a mismatch has to return all
    // bytes taken so far. In 0A 41 the first byte fits and the second doesn't, so both go back and
    // form 410A. In the row with three bytes, 0A 00 00 01 goes back and is then read as 100000A,
    // above 10FFFF, so the CR is the last character given.
    const Case cases[] = {
        {"utf-16 little-endian", {0x0D, 0x00, 0x0A, 0x41}, enc_utf16le, {CR, 0x410A}},
        {"utf-16 big-endian", {0x00, 0x0D, 0x00, 0x41}, enc_utf16be, {CR, 0x41}},
        {"utf-32 little-endian", {0x0D, 0, 0, 0, 0x0A, 0x00, 0x01, 0x00}, enc_utf32le, {CR, 0x1000A}},
        {"utf-32 big-endian", {0, 0, 0, 0x0D, 0x00, 0x00, 0x01, 0x0A}, enc_utf32be, {CR, 0x10A}},
        {"utf-32 little-endian, three bytes", {0x0D, 0, 0, 0, 0x0A, 0x00, 0x00, 0x01}, enc_utf32le, {CR}},
        {"utf-8", {0x0D, 0xC3, 0xA9}, enc_utf8, {CR, 0xE9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(source::block, c.data, c.enc, 1, false);
        EXPECT_EQ(readall(), c.expect);
    }
}

// ---- put-back ----

struct ungetcase {
    const char* name;
    bytes data;
    // The encoding set before the first read. Where sniff is true and the data starts with a mark
    // or with zeros, the stream replaces it.
    int32 enc;
    int32 textmode;
    bool sniff;
    chars expect;  // the characters read straight through
};

// Data that puts multi-byte characters, surrogate pairs and CR LF pairs
// right across the 512-byte boundary of the buffer.
std::vector<ungetcase> ungetcases()
{
    const int32 smile = 0x1F600, euro = 0x20AC;
    // Ends each longer case with a lone LF, a lone CR, a CR LF pair and a CR as the last
    // character, so that putting back is tried after each form of line end. Folded, LF CR CR LF
    // gives three CRs.
    const chars tail = {'y', LF, CR, CR, LF, 'z', CR};
    const chars tailfolded = {'y', CR, CR, CR, 'z', CR};
    std::vector<ungetcase> v;
    v.push_back({"short windows latin", ascii("a\r\nb\nc\rd"), enc_winlatin, 1, true,
                 {'a', CR, 'b', CR, 'c', CR, 'd'}});
    v.push_back({"short binary", ascii("a\r\nb"), enc_winlatin, 0, true, {'a', CR, LF, 'b'}});
    // The mark and 507 letters take 510 bytes, so the four bytes of the last UTF-8 character
    // before 'a' lie at 510 to 513, two on each side of the boundary.
    v.push_back({"utf-8 mark, four bytes across the boundary",
                 bytes{0xEF, 0xBB, 0xBF} + encode(repeat('x', 507) + chars{smile, 'a'} + tail, enc_utf8),
                 enc_winlatin, 1, true, repeat('x', 507) + chars{smile, 'a'} + tailfolded});
    // With 509 letters the three bytes of the euro sign end exactly at the boundary; with 510 and
    // 511 they are split after the second and after the first byte.
    for (int pad : {509, 510, 511}) {
        v.push_back({"utf-8 three bytes across the boundary",
                     encode(repeat('x', pad) + chars{euro, 0xE9, CR, LF} + tail, enc_utf8), enc_utf8, 1,
                     false, repeat('x', pad) + chars{euro, 0xE9, CR} + tailfolded});
    }
    // The CR is byte 511, the last one of the first buffer, and its LF is byte 512, the first one
    // of the next. Folding has to refill to see it, and putting the pair back has to cross the
    // boundary again.
    v.push_back({"8-bit CR LF across the boundary", encode(repeat('x', 511) + chars{CR, LF} + tail, enc_winlatin),
                 enc_winlatin, 1, true, repeat('x', 511) + chars{CR} + tailfolded});
    // The same bytes without folding: CR and LF are two characters here, and each is put back
    // separately.
    v.push_back({"8-bit binary CR LF across the boundary",
                 encode(repeat('x', 511) + chars{CR, LF} + tail, enc_winlatin), enc_winlatin, 0, true,
                 repeat('x', 511) + chars{CR, LF} + tail});
    // Two bytes of mark and 254 units make 510 bytes, so the CR fills 510 and 511 and the LF
    // starts the next buffer.
    v.push_back({"utf-16 little-endian mark, CR LF across the boundary",
                 bytes{0xFF, 0xFE} + encode(repeat('x', 254) + chars{CR, LF, 0xD83D, 0xDE00} + tail, enc_utf16le),
                 enc_winlatin, 1, true, repeat('x', 254) + chars{CR, 0xD83D, 0xDE00} + tailfolded});
    // Here the boundary falls between the two surrogates. They are given as separate characters,
    // so putting back the second must not take the first along.
    v.push_back({"utf-16 big-endian mark, pair across the boundary",
                 bytes{0xFE, 0xFF} + encode(repeat('x', 254) + chars{0xD83D, 0xDE00, CR, LF} + tail, enc_utf16be),
                 enc_winlatin, 1, true, repeat('x', 254) + chars{0xD83D, 0xDE00, CR} + tailfolded});
    // There is no mark: the first letter is followed by a zero, which makes the data UTF-16
    // little-endian, and 255 units put the CR at byte 510.
    v.push_back({"utf-16 sniffed from zeros, binary",
                 encode(repeat('x', 255) + chars{CR, LF} + tail, enc_utf16le), enc_winlatin, 0, true,
                 repeat('x', 255) + chars{CR, LF} + tail});
    // Four bytes of mark and 126 characters of four bytes come to 508, so the CR takes 508 to 511
    // and the LF begins at 512.
    v.push_back({"utf-32 little-endian mark, CR LF across the boundary",
                 bytes{0xFF, 0xFE, 0, 0} + encode(repeat('x', 126) + chars{CR, LF, smile} + tail, enc_utf32le),
                 enc_winlatin, 1, true, repeat('x', 126) + chars{CR, smile} + tailfolded});
    // Without a mark one more letter is needed to reach byte 508. The two zeros at the start are
    // what identify the encoding.
    v.push_back({"utf-32 big-endian from zeros, CR LF across the boundary",
                 encode(repeat('x', 127) + chars{CR, LF, smile} + tail, enc_utf32be), enc_winlatin, 1, true,
                 repeat('x', 127) + chars{CR, smile} + tailfolded});
    return v;
}

TEST_F(StreamTest, PutsBackTheLastCharacterAtEveryPosition)
{
    for (source k : allsources) {
        for (const ungetcase& c : ungetcases()) {
            SCOPED_TRACE(std::string(sourcename(k)) + ": " + c.name);
            ASSERT_NO_FATAL_FAILURE(open(k, c.data, c.enc, c.textmode, c.sniff));
            // The plain reading is checked first, so that a fault in decoding isn't reported as
            // one of the put-back.
            ASSERT_EQ(readall(), c.expect);
            // After n characters, putting the last back and reading on gives
            // the same characters from the n-th on.
            for (size_t n = 1; n <= c.expect.size(); ++n) {
                // The data is opened anew for each n, so the buffer is in the state that n plain
                // reads leave and not in one left by an earlier put-back.
                ASSERT_NO_FATAL_FAILURE(open(k, c.data, c.enc, c.textmode, c.sniff));
                for (size_t i = 0; i < n; ++i)
                    streamgetchar(&st);
                int32 after = streamtell(&st);
                streamungetchar(&st);
                EXPECT_EQ(st.decoded, 0);
                int32 back = streamtell(&st);
                // The put-back has to move by the whole character in bytes. After a folded CR LF
                // it covers both; if it went back over the LF alone, the rest would still start
                // with a CR but leave the stream at the wrong byte.
                EXPECT_LT(back, after);
                chars rest = readall();
                // For n = 1 the rest is the whole text again, for the last n it is one character.
                // The first mismatch ends the case, so that one fault doesn't produce a message
                // for each position that follows.
                if (!std::equal(rest.begin(), rest.end(), c.expect.begin() + long(n) - 1, c.expect.end()) ||
                    rest.size() != c.expect.size() - n + 1) {
                    ADD_FAILURE() << "after " << n << " characters the put-back gave " << rest.size()
                                  << " characters, the first " << (rest.empty() ? -1 : rest[0]);
                    break;
                }
                EXPECT_EQ(st.lasterror, xteof);
            }
        }
    }
}

TEST_F(StreamTest, PutBackDoesNothingAtTheStart)
{
    for (source k : {source::block, source::handle}) {
        SCOPED_TRACE(sourcename(k));
        open(k, {0xFF, 0xFE, 0x61, 0x00}, enc_winlatin, 0);
        // Nothing has been read, so there is no character to put back. The mark must stay
        // unexamined too, since the next read is expected to swallow it and give 'a'.
        streamungetchar(&st);
        EXPECT_EQ(streamtell(&st), 0);
        EXPECT_EQ(streamgetchar(&st), 'a');
        // Putting back the first character stops after the mark.
        streamungetchar(&st);
        EXPECT_EQ(streamtell(&st), 2);
        EXPECT_EQ(streamgetchar(&st), 'a');
        EXPECT_EQ(streamgetchar(&st), -1);
    }
}

// ---- position ----

TEST_F(StreamTest, SeeksWithinTheData)
{
    struct Case {
        const char* name;
        int32 from;       // position before the seek
        int32 offset;
        int32 origin;
        int32 result;
        int32 tell;       // position after it
        int32 next;       // the next character
    };
    // 1200 bytes: byte i is 'a' + i % 26.
    bytes data;
    // Neighbouring bytes differ, so a position off by one shows in the character. The pattern
    // repeats after 26, not 512, so reading from the wrong buffer shows as well: byte 700 is 'y',
    // byte 188 is 'g'.
    for (int i = 0; i < 1200; ++i)
        data.push_back(uint8('a' + i % 26));
    auto at = [](int32 pos) { return int32('a' + pos % 26); };
    // The length itself is a valid target, where the next read finds the end; 1201 is not. A
    // refused seek returns -1 and keeps the old position, as with -1201 from the end, which would
    // come to -1.
    const Case cases[] = {
        {"from the start", 10, 700, 0, 0, 700, at(700)},
        {"any other origin counts from the start", 10, 3, 7, 0, 3, at(3)},
        {"forward from here", 600, 30, 1, 0, 630, at(630)},
        {"back from here across the buffer", 600, -590, 1, 0, 10, at(10)},
        {"from the end", 5, -1, 2, 0, 1199, at(1199)},
        {"to the length", 5, 1200, 0, 0, 1200, -1},
        {"to the end from the end", 5, 0, 2, 0, 1200, -1},
        {"beyond the length", 5, 1201, 0, -1, 5, at(5)},
        {"beyond the end from here", 1000, 201, 1, -1, 1000, at(1000)},
        {"below the start", 5, -6, 1, -1, 5, at(5)},
        {"below the start from the end", 5, -1201, 2, -1, 5, at(5)},
        {"to the start", 900, 0, 0, 0, 0, at(0)},
    };
    for (source k : allsources) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(sourcename(k)) + ": " + c.name);
            ASSERT_NO_FATAL_FAILURE(open(k, data, enc_winlatin, 0));
            // The starting position is reached by reading and not by seeking, so the seek under
            // test meets a buffer filled in the ordinary way.
            for (int32 i = 0; i < c.from; ++i)
                streamgetchar(&st);
            ASSERT_EQ(streamtell(&st), c.from);
            EXPECT_EQ(streamseek(c.offset, &st, c.origin), c.result);
            EXPECT_EQ(streamtell(&st), c.tell);
            EXPECT_EQ(streamgetchar(&st), c.next);
            // A refused seek is reported by its result alone. Were it to leave an error behind,
            // the following reads would fail, although the position is still good.
            EXPECT_TRUE(st.lasterror == 0 || st.lasterror == xteof) << st.lasterror;
            if (c.next >= 0) {
                // Put-back right after a seek stays inside the new buffer.
                streamungetchar(&st);
                EXPECT_EQ(streamtell(&st), c.tell);
                EXPECT_EQ(streamgetchar(&st), c.next);
            }
        }
    }
}

TEST_F(StreamTest, ReadsAgainAfterTheEndOnceSeekedBack)
{
    open(source::block, ascii("ab"), enc_winlatin, 0);
    EXPECT_EQ(readall(), (chars{'a', 'b'}));
    EXPECT_EQ(st.lasterror, xteof);
    EXPECT_EQ(streamgetchar(&st), -1);
    // Reaching the end isn't sticky as malformed data is: one step back from byte 2 leads to byte
    // 1, and reading goes on with 'b'.
    EXPECT_EQ(streamseek(-1, &st, 1), 0);
    EXPECT_EQ(readall(), (chars{'b'}));
    EXPECT_EQ(streamseek(0, &st, 0), 0);
    EXPECT_EQ(readall(), (chars{'a', 'b'}));
}

TEST_F(StreamTest, TellsTheBytePosition)
{
    open(source::block, {0xEF, 0xBB, 0xBF, 0x61, 0xE2, 0x82, 0xAC, 0x0D, 0x0A, 0x62}, enc_winlatin, 1);
    // Each pair is a character and the byte position after it: the mark and 'a' take 4 bytes, the
    // euro sign 3 more, and the folded CR LF counts both its bytes, from 7 to 9. The failed read
    // at the end doesn't move.
    const std::pair<int32, int32> steps[] = {{'a', 4}, {0x20AC, 7}, {CR, 9}, {'b', 10}, {-1, 10}};
    // The mark is still ahead at this point, as it is skipped by the first read and not by the
    // open.
    EXPECT_EQ(streamtell(&st), 0);
    for (auto [c, tell] : steps) {
        EXPECT_EQ(streamgetchar(&st), c);
        EXPECT_EQ(streamtell(&st), tell);
    }
}

// ---- the kinds of source ----

TEST_F(StreamTest, InitLeavesAClosedEmptyStream)
{
    // Fills the stream with a pattern first, so that a checked field which streaminit failed to
    // set would show up. It is closed at this moment, so nothing it held is lost.
    std::memset(&st, 0x5A, sizeof st);
    streaminit(&st);
    EXPECT_EQ(st.kind, stream_closed);
    EXPECT_EQ(st.length, 0u);
    EXPECT_EQ(st.lasterror, 0);
    EXPECT_EQ(st.enc, enc_winlatin);
    EXPECT_EQ(st.textmode, 0);
    EXPECT_EQ(st.sniffpending, 1);
    EXPECT_EQ(st.sniffed, 0);
    EXPECT_EQ(streamtell(&st), 0);
    EXPECT_EQ(streamgetchar(&st), -1);
    EXPECT_EQ(st.lasterror, xteof);
    int32 length = 77;
    // For a closed stream the call succeeds but doesn't touch the length, which is why 77 is still
    // there.
    EXPECT_EQ(streamgeteof(&st, &length), 0);
    EXPECT_EQ(length, 77);
    filespec fs{};
    EXPECT_FALSE(streamfilespec(&st, &fs));
}

TEST_F(StreamTest, ReadsAHandleAsUtf16)
{
    const bytes text = encode({'a', CR, LF, 0xE9, 0x20AC}, enc_utf16le);
    handle = host::newhandle(text.data(), int32(text.size()));
    streamopenhandle(handle, &st);
    EXPECT_EQ(st.kind, stream_handle);
    // A handle sets the encoding to UTF-16 little-endian by itself, in place of the Windows Latin
    // that streaminit chose.
    EXPECT_EQ(st.enc, enc_utf16le);
    EXPECT_EQ(st.length, text.size());
    EXPECT_EQ(st.textmode, 0);  // as streaminit left it
    EXPECT_EQ(readall(), (chars{'a', CR, LF, 0xE9, 0x20AC}));
    // Text mode, when the caller asks for it.
    streaminit(&st);
    // Text mode may be set before the open here, since streamopenhandle leaves it as it finds it.
    st.textmode = 1;
    streamopenhandle(handle, &st);
    EXPECT_EQ(readall(), (chars{'a', CR, 0xE9, 0x20AC}));
}

TEST_F(StreamTest, StopsAtAHandleThatShrankAndFollowsOneThatMoved)
{
    const bytes text = encode(repeat('x', 1000), enc_utf16le);
    handle = host::newhandle(text.data(), int32(text.size()));
    streamopenhandle(handle, &st);
    // Switched off so that the repeated letters are decoded with the encoding from the open alone.
    st.sniffpending = 0;
    EXPECT_EQ(streamgetchar(&st), 'x');
    // The rest of the first buffer was fetched before the handle shrank.
    ASSERT_EQ(xt.mem.sethandlesize(handle, 600), 0);
    // The handle now holds 600 bytes, 300 units. One was read before it shrank, 255 more were
    // already in the buffer of 512 bytes, and the remaining 88 bytes give 44, which makes 299.
    EXPECT_EQ(readall().size(), 299u);
    EXPECT_EQ(st.lasterror, xteof);

    // Grown (and so perhaps moved), it is read from its new place, up to
    // the length it had when it was opened.
    streaminit(&st);
    streamopenhandle(handle, &st);
    st.sniffpending = 0;
    ASSERT_EQ(xt.mem.sethandlesize(handle, 100000), 0);
    // The handle had 600 bytes when it was opened again, so 300 characters come out although it
    // has grown to 100000 bytes since.
    EXPECT_EQ(readall().size(), 300u);
    // A disposed handle is a read error, not the end of the data.
    streaminit(&st);
    streamopenhandle(handle, &st);
    xt.mem.disposehandle(handle);
    handle = 0;
    EXPECT_EQ(streamgetchar(&st), -1);
    EXPECT_EQ(st.lasterror, xtioerr);
}

TEST_F(StreamTest, ReadsBlocksOfBytesAndUnits)
{
    const char text[] = "ab\xE9";
    streamopenbytes(&st, text, 3);
    EXPECT_EQ(st.kind, stream_block);
    EXPECT_EQ(st.enc, enc_winlatin);
    EXPECT_EQ(readall(), (chars{'a', 'b', 0xE9}));
    // No block, or a negative count, is empty data.
    streaminit(&st);
    // Without a block the count of 10 must be ignored, or the stream would read through a null
    // pointer.
    streamopenbytes(&st, nullptr, 10);
    EXPECT_EQ(st.length, 0u);
    EXPECT_EQ(streamgetchar(&st), -1);
    streaminit(&st);
    streamopenbytes(&st, text, -3);
    EXPECT_EQ(st.length, 0u);
    EXPECT_EQ(streamgetchar(&st), -1);
#if MORVIT_HOST != 6
    // Six units, the surrogate pair counting as two. The open takes a count of units, while
    // st.length is in bytes and so becomes 12.
    const char16_t units[] = u"a\r\n\xE9\xD83D\xDE00";
    streaminit(&st);
    streamopenunits(&st, units, 6);
    EXPECT_EQ(st.length, 12u);
    EXPECT_EQ(st.enc, enc_utf16le);
    EXPECT_EQ(readall(), (chars{'a', CR, LF, 0xE9, 0xD83D, 0xDE00}));
#endif
}

// ---- files ----

TEST_F(StreamTest, OpensAFileForReadingWhateverTheModeAsks)
{
    // The stream only reads: bits that ask to write, or to write an empty
    // file, neither empty nor change it; bits 0x10 and 0x20 still start at
    // the end, 0x80 still reads binary.
    struct Case {
        int32 mode;
        int32 textmode;
        int32 start;  // 0 or the length
    };
    // Bit 0x80 turns folding off, and 0x10 or 0x20 starts at byte 6, the length. So 0xB2, which
    // contains all three, is binary from the end, and 0x33 is text from the end.
    const Case cases[] = {
        {0x01, 1, 0}, {0x02, 1, 0}, {0x03, 1, 0}, {0x22, 1, 6}, {0x10, 1, 6},
        {0x20, 1, 6}, {0x33, 1, 6}, {0x81, 0, 0}, {0x82, 0, 0}, {0xB2, 0, 6}, {0x00, 1, 0},
    };
    const bytes content = ascii("ab\r\ncd");
    const std::string file = writefile(content);
    const filespec fs = pathspec(file);
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        streaminit(&st);
        ASSERT_EQ(streamopenfile(&st, &fs, c.mode, 0), 0);
        EXPECT_EQ(st.kind, stream_file);
        EXPECT_EQ(st.length, content.size());
        EXPECT_EQ(st.textmode, c.textmode);
        EXPECT_EQ(st.enc, enc_winlatin);  // as streaminit left it
        EXPECT_EQ(streamtell(&st), c.start);
        chars all = readall();
        // From the end there is nothing left to read. From the start the six bytes give six
        // characters in binary mode and five in text mode, where CR LF is one.
        EXPECT_EQ(all.size(), c.start ? 0u : c.textmode ? 5u : 6u);
        EXPECT_EQ(streamseek(0, &st, 0), 0);
        EXPECT_EQ(readall().size(), c.textmode ? 5u : 6u);
        streamclose(&st);
        EXPECT_EQ(st.kind, stream_closed);
        // The same file serves all the modes and is compared after each, so a mode that emptied or
        // changed it is named by the trace.
        EXPECT_EQ(filebytes(file), content);
    }
    // Unchanged bytes alone would not rule out a call that set the same length again, so the
    // host's record of calls is checked too.
    EXPECT_EQ(host::callcount(host::group::file, "seteof"), 0);
    EXPECT_EQ(host::openfiles(), 0);
}

TEST_F(StreamTest, RetriesABusyFileAfterWaits)
{
    struct Case {
        int32 code;     // what the host answers while busy
        int32 times;    // busy opens
        int32 retries;
        int32 result;
        int32 ticks;    // waited
    };
    // Each wait takes 60 ticks and comes before a retry. Busy twice with three retries means two
    // waits, 120 ticks, and success on the third open. Busy four times uses up the first try and
    // all three retries: 180 ticks, and the busy code is returned. A negative retry count works
    // like zero.
    const Case cases[] = {
        {-49, 0, 3, 0, 0},      {-49, 2, 3, 0, 120},    {-54, 3, 3, 0, 180},
        {-49, 4, 3, -49, 180},  {-54, 1, 0, -54, 0},    {-54, 5, -2, -54, 0},
        {-49, 1, 1, 0, 60},
    };
    const filespec fs = pathspec(writefile(ascii("abc")));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " x" + std::to_string(c.times) + ", retries " +
                     std::to_string(c.retries));
        // Ticks and calls are compared as totals, so each case needs a fresh host, and the host
        // has to be bound again after the reset.
        host::reset();
        ASSERT_EQ(hostbind(host::hostrecord(MORVIT_HOST)), 0);
        host::setfilebusy(c.code, c.times);
        streaminit(&st);
        EXPECT_EQ(streamopenfile(&st, &fs, streammode_read, c.retries), c.result);
        EXPECT_EQ(host::ticks(), c.ticks);
        // One open is always made, and one more follows each busy answer as long as retries
        // remain: four busy answers with three retries make 3 + 1 opens.
        EXPECT_EQ(host::callcount(host::group::file, "openspec"), std::min(c.times, std::max(c.retries, 0)) + 1);
        if (c.result == 0) {
            EXPECT_EQ(readall(), (chars{'a', 'b', 'c'}));
        } else {
            EXPECT_EQ(st.kind, stream_closed);
        }
        streamclose(&st);
        EXPECT_EQ(host::openfiles(), 0);
    }
}

TEST_F(StreamTest, AMissingFileIsNotRetried)
{
    const filespec fs = pathspec(tmp.at("missing.txt"));
    // Five retries are allowed, yet no tick may pass: waiting is for busy files, and a missing one
    // is reported at once.
    EXPECT_EQ(streamopenfile(&st, &fs, streammode_read, 5), xtnotfound);
    EXPECT_EQ(host::ticks(), 0);
    EXPECT_EQ(st.kind, stream_closed);
    // Reading the stream anyway reports the failed open, not empty data.
    EXPECT_EQ(streamgetchar(&st), -1);
    EXPECT_EQ(st.lasterror, xtnotfound);
    EXPECT_EQ(streamopenfile(&st, nullptr, streammode_read, 0), xtbadname);
}

TEST_F(StreamTest, AHostReadFailureSticks)
{
    bytes data = encode(repeat('x', 1500), enc_winlatin);
    const filespec fs = pathspec(writefile(data));
    ASSERT_EQ(streamopenfile(&st, &fs, streammode_binary, 0), 0);
    // This takes 601 characters off the stream, one more than it returns, and leaves the position
    // inside the second buffer, which ends at byte 1024.
    EXPECT_EQ(readall(600).size(), 600u);
    // The read that refills the buffer at byte 1024 fails.
    host::failafter(host::group::file, 0);
    // What was already buffered is still given: 1024 less the 601 characters taken before, 423 in
    // all. The error appears when the next buffer is needed.
    EXPECT_EQ(readall().size(), 1024u - 601u);
    EXPECT_EQ(st.lasterror, xtioerr);
    // The host's failure is lifted again, so the -1 below comes from the error the stream has
    // kept. The put-back must not clear it or move the position.
    host::failafter(host::group::file, -1);
    streamungetchar(&st);
    EXPECT_EQ(streamgetchar(&st), -1);
    EXPECT_EQ(streamtell(&st), 1024);
}

TEST_F(StreamTest, TellsTheFileItsLengthAndSpec)
{
    const std::string file = writefile(ascii("hello"), "Spec.txt");
    const filespec fs = pathspec(file);
    ASSERT_EQ(streamopenfile(&st, &fs, streammode_read, 0), 0);
    int32 length = -1;
    EXPECT_EQ(streamgeteof(&st, &length), 0);
    EXPECT_EQ(length, 5);
    filespec got{};
    ASSERT_TRUE(streamfilespec(&st, &got));
    // The filespec names the same file: it opens and reads the same bytes.
    stream other;
    // A local stream isn't prepared by the fixture, so it has to be initialised before it is
    // opened, and closed by the test.
    streaminit(&other);
    ASSERT_EQ(streamopenfile(&other, &got, streammode_read, 0), 0);
    EXPECT_EQ(streamgetchar(&other), 'h');
    streamclose(&other);
    streamclose(&st);
    // A closed stream no longer has a file to name, even though it could name one a moment ago.
    EXPECT_FALSE(streamfilespec(&st, &got));
    EXPECT_EQ(host::openfiles(), 0);
}

TEST_F(StreamTest, AttachesToAFileOpenedElsewhere)
{
    const filespec fs = pathspec(writefile(ascii("abc\r\ndef")));
    int16 ref = 0;
    ASSERT_EQ(xt.file.openspec(&fs, fileperm_read, &ref), 0);
    // The file is moved before the stream is attached, to show that the stream starts where the
    // file stands and not at byte 0.
    ASSERT_EQ(xt.file.setpos(ref, 2), 0);
    // Set to a different encoding on purpose: streamopenref puts Windows Latin in its place, as
    // the check below shows.
    st.enc = enc_utf8;
    EXPECT_EQ(streamopenref(&st, ref, 1), 0);
    EXPECT_EQ(st.kind, stream_fileref);
    EXPECT_EQ(st.enc, enc_winlatin);
    EXPECT_EQ(st.length, 8u);
    EXPECT_EQ(streamtell(&st), 2);
    EXPECT_EQ(readall(), (chars{'c', CR, 'd', 'e', 'f'}));
    // Offsets count from the start of the file, not from the place where the stream was attached,
    // so 1 leads to 'b'.
    EXPECT_EQ(streamseek(1, &st, 0), 0);
    EXPECT_EQ(streamgetchar(&st), 'b');
    // Closing the stream leaves the file open for its owner.
    streamclose(&st);
    EXPECT_EQ(host::openfiles(), 1);
    int32 n = 1;
    char b = 0;
    // The stream has moved the file's position while reading, so the owner sets it again before
    // its own read.
    EXPECT_EQ(xt.file.setpos(ref, 0), 0);
    EXPECT_EQ(xt.file.read(ref, &n, &b), 0);
    EXPECT_EQ(b, 'a');
    EXPECT_EQ(xt.file.close(ref), 0);

    // A reference the host does not know.
    streaminit(&st);
    // The same reference, but closed by now, so the host no longer knows it. The result is a plain
    // -1, and the reason is found in lasterror.
    EXPECT_EQ(streamopenref(&st, ref, 1), -1);
    EXPECT_EQ(st.kind, stream_closed);
    EXPECT_EQ(st.lasterror, xtioerr);
}

TEST_F(StreamTest, ASeekTheHostRefusesLeavesThePosition)
{
    const filespec fs = pathspec(writefile(ascii("abcdef")));
    int16 ref = 0;
    ASSERT_EQ(xt.file.openspec(&fs, fileperm_read, &ref), 0);
    ASSERT_EQ(streamopenref(&st, ref, 0), 0);
    EXPECT_EQ(streamgetchar(&st), 'a');
    ASSERT_EQ(xt.file.close(ref), 0);
    // The file has six bytes and the buffer room for 512, yet the seek still goes to the host and
    // gets its refusal, because the reference was closed behind the stream's back.
    EXPECT_EQ(streamseek(4, &st, 0), xtioerr);
    EXPECT_EQ(streamtell(&st), 1);
    EXPECT_EQ(st.lasterror, xtioerr);
    // Unlike a seek out of range, this failure is kept in lasterror, so reading stops although the
    // position is still valid.
    EXPECT_EQ(streamgetchar(&st), -1);
}

}  // namespace
