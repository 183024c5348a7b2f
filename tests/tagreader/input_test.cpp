// The reader's input layers read directly: sources longer than the main
// buffer read back whole, put-back on each layer and after the end,
// translations made to apply at the current position, memory text that is
// never sniffed, the switch to another encoding part way through a source,
// and the lookahead snapshot.
#include <algorithm>
#include <memory>
#include <vector>
#include <string>

#include "foundation/encodings.h"
#include "host/host.h"
#include "tagreader/tagtest.h"
#include "win/linkfile.h"

namespace {

class Input : public TagTest {
protected:
    std::string bytes; // the source of startsource, kept while it is read
    stream source;

    // A full start over a stream of the bytes as any source of bytes
    // reads (Windows Latin, its start examined for byte-order marks).
    void startsource(std::string b)
    {
        bytes = std::move(b);
        streaminit(&source);
        streamopenbytes(&source, bytes.data(), int32(bytes.size()));
        taginit(c, xt.doc.curdoc(), 0, &source, false);
    }

    // The next n units (fewer at the end), as the drain reports text.
    std::u16string read(size_t n)
    {
        std::u16string s;
        for (size_t i = 0; i < n; ++i) {
            int32 u = taggetc(c);
            if (u < 0)
                break;
            s.push_back(char16_t(u));
        }
        return s;
    }

    std::u16string readall() { return read(SIZE_MAX); }

    // Adds the translation key -> repl (in the build's units).
    void translate(std::u16string_view key, std::u16string_view repl)
    {
        auto e = std::make_unique<tagtransentry>();
        tstr k = T(key), r = T(repl);
        e->keylen = int32(k.size());
        e->repllen = int32(r.size());
        std::copy(k.begin(), k.end(), e->key);
        std::copy(r.begin(), r.end(), e->repl);
        if (c->transstore == 0) {
            ASSERT_TRUE(tagtransinit(c));
        }
        ASSERT_TRUE(tagtransadd(c, e.get()));
    }
};

// A text several buffers long, with a surrogate pair wherever it may fall.
std::u16string longtext()
{
    std::u16string s;
    for (int i = 0; s.size() < 10000; ++i) {
        s.push_back(char16_t(u'a' + i % 26));
        if (kHostVersion != 6 && i % 7 == 3)
            s += u"\U0001F600";
    }
    return s;
}

TEST_F(Input, ALongSourceReadsBackWholeAlsoWithAPutBackAfterEveryUnit)
{
    const std::u16string text = longtext();
    start(text, 0);
    EXPECT_EQ(readall(), B(text));
    start(text, 0);
    std::u16string again;
    for (;;) {
        int32 u = taggetc(c);
        if (u < 0)
            break;
        tagungetc(c);
        EXPECT_EQ(taggetc(c), u);
        again.push_back(char16_t(u));
    }
    EXPECT_EQ(again, B(text));
}

TEST_F(Input, APutBackAfterTheEndOfInputDoesNothing)
{
    start(u"ab", 0);
    EXPECT_EQ(read(2), u"ab");
    EXPECT_EQ(taggetc(c), -1);
    tagungetc(c);
    EXPECT_EQ(taggetc(c), -1) << "the b is not read again";
    // the same when the last units came from a replacement
    start(u"xk", 0);
    translate(u"k", u"RS");
    tagresync(c);
    EXPECT_EQ(read(3), u"xRS");
    EXPECT_EQ(taggetc(c), -1);
    tagungetc(c);
    tagungetc(c);
    EXPECT_EQ(taggetc(c), -1);
}

TEST_F(Input, APutBackStepsBackTheLayerThatDeliveredTheUnit)
{
    start(u"akb", 0);
    translate(u"k", u"XY");
    tagresync(c);
    EXPECT_EQ(taggetc(c), 'a');
    tagungetc(c);
    EXPECT_EQ(read(2), u"aX");
    tagungetc(c);
    EXPECT_EQ(read(2), u"XY");
    tagungetc(c);
    EXPECT_EQ(read(2), u"Yb");
    tagungetc(c);
    EXPECT_EQ(readall(), u"b");
}

TEST_F(Input, ATranslationAppliesFromWhereTheTableWasResynced)
{
    start(u"kkk", 0);
    EXPECT_EQ(taggetc(c), 'k');
    translate(u"k", u"R");
    EXPECT_EQ(taggetc(c), 'k') << "the segment read before the entry goes on";
    tagresync(c);
    EXPECT_EQ(readall(), u"R");
}

// Keys that may begin at every unit of a text several buffers long, some
// of them across the buffer's end, match as a scan that tries the longest
// key first at every place would match them.
TEST_F(Input, TranslationsOverALongTextMatchLongestFirstEverywhere)
{
    struct entry {
        std::u16string key, repl;
    };
    std::vector<entry> entries;
    for (char16_t ch = u'a'; ch <= u'z'; ++ch) {
        entries.push_back({std::u16string{ch, char16_t(ch == u'z' ? u'a' : ch + 1)},
                           std::u16string(1, char16_t(ch - u'a' + u'A'))});
        entries.push_back({std::u16string(3, ch), u""});
    }
    entries.push_back({u"xyzab", u"<long>"});
    std::u16string text;
    for (int i = 0; text.size() < 20000; ++i)
        text += i % 5 == 0 ? u"xyzab" : i % 3 == 0 ? u"qqqq" : std::u16string(1, char16_t(u'a' + i % 26));
    // the reference: at each place the longest key that matches, else the unit
    std::vector<entry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const entry& a, const entry& b) { return a.key.size() > b.key.size(); });
    std::u16string expected;
    for (size_t i = 0; i < text.size();) {
        const entry* hit = nullptr;
        for (const entry& e : sorted)
            if (text.compare(i, e.key.size(), e.key) == 0) {
                hit = &e;
                break;
            }
        expected += hit ? hit->repl : text.substr(i, 1);
        i += hit ? hit->key.size() : 1;
    }
    start(text, 0);
    for (const entry& e : entries)
        translate(e.key, e.repl);
    EXPECT_EQ(readall(), expected);
}

#if MORVIT_HOST != 6
// Styled values held as UTF-16 are read as they are, whatever their first
// units look like as bytes.
TEST_F(Input, TextHeldAsUtf16IsNeverSniffed)
{
    const std::u16string cases[] = {
        u"\u0100abc",      // bytes 00 01: a big-endian pattern
        u"\u4E00\u4E01x",  // 00 4E
        u"\uFEFFab",       // FF FE: a byte-order mark
        u"\uFFFEab",       // FE FF
        u"\uBBEF\u00BFz",  // EF BB BF
    };
    for (const std::u16string& text : cases) {
        SCOPED_TRACE(int(text[0]));
        tagstartchars(c, 0, text.data(), 0, int32(text.size()), false, xt.doc.curdoc());
        EXPECT_EQ(readall(), text);
        tagcontinuechars(c, 0, text.data(), 0, int32(text.size()));
        EXPECT_EQ(readall(), text);
        EXPECT_EQ(c->source->sniffed, 0);
    }
}
#else
// Host 6 holds its text as Windows Latin bytes, whatever they look like.
TEST_F(Input, TextHeldAsWindowsLatinIsNeverSniffed)
{
    const std::string cases[] = {"\xFF\xFE" "ab", "\xEF\xBB\xBF" "x", std::string("a\0b", 3)};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.size());
        std::u16string expected;
        for (char b : text)
            expected.push_back(char16_t(uint8(b)));
        tagstartbytes(c, 0, text.data(), 0, int32(text.size()), false, xt.doc.curdoc());
        EXPECT_EQ(readall(), expected);
        tagcontinuechars(c, 0, text.data(), 0, int32(text.size()));
        EXPECT_EQ(readall(), expected);
        EXPECT_EQ(c->source->sniffed, 0);
    }
}
#endif

TEST_F(Input, AnEncodingSwitchReadsTheRestOfTheSourceAfresh)
{
    struct switchcase {
        const char* name;
        std::string source;          // bytes, read as Windows Latin at first
        std::u16string before;       // units read before the switch
        int32 enc;                   // the new encoding
        std::u16string after;        // what the rest reads as
    } cases[] = {
        {"Windows Latin to UTF-8", "a\xC3\xA9z", u"a", enc_utf8, u"\u00E9z"},
        {"the same encoding", "a\xE9z", u"a", enc_winlatin, u"\u00E9z"},
        {"Windows Latin to Mac Roman", "ab\x8E", u"ab", enc_macroman, u"\u00E9"},
        {"encoding 0: bytes as characters", "a\x80", u"a", 0, u"\u0080"},
        {"a source with a byte-order mark keeps its encoding", "\xEF\xBB\xBF" "a\xC3\xA9", u"a",
         enc_winlatin, u"\u00E9"},
        {"CR and LF are two characters", "a\r\n\xC3\xA9", u"a\r\n", enc_utf8, u"\u00E9"},
    };
    for (const switchcase& k : cases) {
        SCOPED_TRACE(k.name);
        startsource(k.source);
        EXPECT_EQ(read(k.before.size()), B(k.before));
        tagsetencoding(c, k.enc);
        std::u16string after = readall();
#if MORVIT_HOST == 6
        if (k.enc == 0)
            EXPECT_EQ(after, u"\x80") << "the byte itself";
        else
#endif
            EXPECT_EQ(after, B(k.after));
    }
}

// The start position is a byte offset into the buffer; an encoding switch
// reads again from there.
TEST_F(Input, ReadingBeginsAtTheStartPosition)
{
    const std::string text = "xya\xC3\xA9";
    struct startcase {
        int32 start;
        std::u16string expected;
    } cases[] = {{0, u"xya\u00C3\u00A9"}, {2, u"a\u00C3\u00A9"}, {5, u""}, {9, u""}, {-3, u"xya\u00C3\u00A9"}};
    for (const startcase& k : cases) {
        SCOPED_TRACE(k.start);
        tagstartbytes(c, 0, text.data(), k.start, int32(text.size()), false, xt.doc.curdoc());
        EXPECT_EQ(readall(), B(k.expected));
    }
    tagstartbytes(c, 0, text.data(), 2, int32(text.size()), false, xt.doc.curdoc());
    EXPECT_EQ(read(1), u"a");
    tagsetencoding(c, enc_utf8);
    EXPECT_EQ(readall(), B(u"\u00E9"));
#if MORVIT_HOST != 6
    const std::u16string units = u"abcd";
    tagstartchars(c, 0, units.data(), 4, int32(units.size()), false, xt.doc.curdoc());
    EXPECT_EQ(readall(), u"cd") << "two units are four bytes";
#endif
}

// After an earlier switch to UTF-8, a character above U+FFFF took two
// units but is one character of the source: the second switch must not
// skip the character after it.
TEST_F(Input, ASecondSwitchAfterACharacterAboveFFFFSkipsNothing)
{
    startsource("a\xF0\x9F\x98\x80" "bc\x8E");
    EXPECT_EQ(read(1), u"a");
    tagsetencoding(c, enc_utf8);
    EXPECT_EQ(read(kHostVersion == 6 ? 2 : 3), B(u"\U0001F600b"));
    tagsetencoding(c, enc_macroman);
    EXPECT_EQ(readall(), B(u"c\u00E9"));
}

#if MORVIT_HOST != 6
TEST_F(Input, TextHeldAsUtf16KeepsItsEncodingThroughASwitch)
{
    const std::u16string text = u"a\u00E9\U0001F600b";
    tagstartchars(c, 0, text.data(), 0, int32(text.size()), false, xt.doc.curdoc());
    EXPECT_EQ(read(1), u"a");
    tagsetencoding(c, enc_utf8);
    EXPECT_EQ(c->source->enc, enc_utf16le);
    EXPECT_EQ(readall(), text.substr(1));
}
#endif

// The switch also holds for a file read through the context.
TEST_F(Input, AWindowsLatinFileSwitchedToUtf8ReadsOnCorrectly)
{
    testfiles::tempfolder tmp;
    testfiles::writefile(tmp.at("source.txt"), std::string(5000, 'x') + "\xC3\xA9!");
    filespec fs{};
    ASSERT_EQ(xt.file.makespec(0, 0, tmp.at("source.txt").c_str(), &fs), 0);
    stream s;
    streaminit(&s);
    ASSERT_EQ(streamopenfile(&s, &fs, streammode_read | streammode_binary, 0), 0);
    taginit(c, xt.doc.curdoc(), 0, &s, false);
    EXPECT_EQ(read(5000), std::u16string(5000, u'x'));
    tagsetencoding(c, enc_utf8);
    EXPECT_EQ(readall(), B(u"\u00E9!"));
    c->source = nullptr;
    streamclose(&s);
}

TEST_F(Input, ASnapshotRestoresTheLayersAlsoAcrossARefill)
{
    const std::u16string text = longtext();
    start(text, 0);
    EXPECT_FALSE(tagsnaprestore(c)) << "no snapshot taken";
    std::u16string head = read(4090);
    tagsnapshot(c);
    ASSERT_NE(c->snapshot, nullptr);
    std::u16string ahead = read(40); // past the end of the first buffer
    EXPECT_TRUE(tagsnaprestore(c));
    EXPECT_EQ(c->snapshot, nullptr);
    EXPECT_EQ(read(40), ahead);
    EXPECT_EQ(head + ahead + readall(), B(text));

    // while a replacement is being read
    start(u"xkz", 0);
    translate(u"k", u"LONG");
    tagresync(c);
    EXPECT_EQ(read(2), u"xL");
    tagsnapshot(c);
    EXPECT_EQ(readall(), u"ONGz");
    EXPECT_TRUE(tagsnaprestore(c));
    EXPECT_EQ(readall(), u"ONGz");
    EXPECT_FALSE(tagsnaprestore(c)) << "a snapshot is restored once";
}

// A macro expansion saves the main count while it is read; the snapshot
// keeps the main buffer's units behind it, which a refill during the
// lookahead overwrites.
TEST_F(Input, ASnapshotTakenInAMacroExpansionKeepsTheMainBuffer)
{
    const std::u16string text = longtext();
    start(text, 0);
    std::u16string head = read(10);
    const std::u16string expansion = u"XY";
    tagmacros& m = c->macros;
    std::copy(expansion.begin(), expansion.end(), m.expansion);
    m.exppos = 0;
    m.expcount = int32(expansion.size());
    m.savedmaincount = c->maincount;
    c->maincount = 0;
    c->macroactive = 1;
    tagsnapshot(c);
    ASSERT_NE(c->snapshot, nullptr);
    const std::u16string rest = readall(); // refills the main buffer
    EXPECT_EQ(head + rest, B(text.substr(0, 10)) + expansion + B(text.substr(10)));
    EXPECT_TRUE(tagsnaprestore(c));
    EXPECT_EQ(readall(), rest);
}

TEST_F(Input, ASnapshotThatCannotBeTakenRestoresNothing)
{
    start(u"abc", 0);
    EXPECT_EQ(taggetc(c), 'a');
    host::failafter(host::group::memory, 0);
    tagsnapshot(c);
    EXPECT_EQ(c->snapshot, nullptr);
    EXPECT_EQ(taggetc(c), 'b');
    EXPECT_FALSE(tagsnaprestore(c));
    EXPECT_EQ(readall(), u"c");
}

} // namespace
