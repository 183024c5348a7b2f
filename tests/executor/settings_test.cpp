// The settings record without storage: its default bytes, the presets,
// validation and the upgrade of the version-1 record, the conversion of
// records written on the other platform (never beyond the data's size), and
// the parsers of setting values in msgbuf.
#include <cstring>
#include <string>
#include <vector>

#include "executor/settingsbytes.h"
#include "executor/settings.h"
#include "foundation/messages.h"
#include "host/host.h"
#include "support/fixture.h"

namespace {

// Builds settings records by hand at fixed byte offsets, passes them to the settings code and
// compares whole results, so a moved field, a wrong byte order or a stray write fails even where
// single fields look right. Two steps work on a stored record: flipxtdata puts its bytes in this
// platform's order, then xsetvalidate checks its size and version and upgrades it inside its
// handle. They must run in that order, as one test does with a version-1 record. The value parsers
// take no text argument: they read the global msgbuf, which is therefore filled anew before each
// call.
class Settings : public PluginTest {};

// The defaults, written out byte by byte.
bytes defaultbytes()
{
    // The size is part of the check: comparing vectors compares their lengths too, so a record
    // that grows or shrinks from 96 bytes fails. Bytes not set below must be zero.
    bytes b(96, 0);
    put32(b, 0, 0x74657378);
    b[4] = 2;
    b[5] = 1;
    b[6] = 1;
    b[7] = 2;
    put32(b, 8, 10);
    put32(b, 12, 1);
    put16(b, 56, 44);
    put16(b, 58, 29);
    put16(b, 60, 13);
    put16(b, 62, 34);
    put16(b, 64, 13);
    put16(b, 66, 7);
    // This is -1 as a signed 16-bit value.
    put16(b, 68, 0xFFFF);
    put16(b, 72, 2);
    return b;
}

TEST_F(Settings, DefaultsAreTheStoredBytes)
{
    xset r;
    // Filling the record with a nonzero pattern first exposes any byte, spare ones included, that
    // xsetdefaults fails to set.
    std::memset(&r, 0xA5, sizeof r);
    xsetdefaults(&r);
    EXPECT_EQ(recordbytes(r), defaultbytes());
    // The cast hands over a copy. EXPECT_EQ takes its arguments by reference, and this 32-bit
    // field lies at offset 22, which is not a multiple of four.
    EXPECT_EQ(int32(r.maxvarlen), 0) << "0 on disk; the loader reads it as 2048";
}

TEST_F(Settings, PresetsSetSeparatorHeaderAndQuoteOnly)
{
    struct Case {
        int32 preset;
        int16 fieldsep;
        bool header;
        bool changes;
    };
    // Presets 1 and 4 use the tab (9), 2 and 3 the comma (44); 3 and 4 also turn the header on.
    // Preset 5 and the numbers outside the range must leave the format as it is.
    const Case cases[] = {
        {1, 9, false, true}, {2, 44, false, true}, {3, 44, true, true},
        {4, 9, true, true},  {5, 0, false, false}, {0, 0, false, false},
        {6, 0, false, false}, {-1, 0, false, false},
    };
    // Starting with the header flag both clear and set shows that a preset writes the flag either
    // way: preset 1 turns flags 0x3 into 0x2, while preset 5 keeps 0x3.
    for (bool headerbefore : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("preset " + std::to_string(c.preset) +
                         (headerbefore ? ", header set before" : ""));
            // The other flag, the replacements and the spare word stay.
            const dataformat before = {uint16(0x2 | (headerbefore ? 0x1 : 0)), 59, 1, 2, 39, 5,
                                       6, 8, 77};
            dataformat f = before;
            setdelimpreset(&f, c.preset);
            dataformat want = before;
            if (c.changes) {
                want.fieldsep = c.fieldsep;
                want.flags = uint16(0x2 | (c.header ? 0x1 : 0));
                want.subfieldsep = 29;
                want.recordsep = 13;
                want.quote = 34;
            }
            EXPECT_EQ(std::memcmp(&f, &want, sizeof f), 0);
        }
    }
}

// ---- validation and the upgrade ----

// A version-1 record of 102 bytes: header fields, an old block and
// leftovers after it that the upgrade must not keep.
bytes v1record(uint16_t oldflags, int16_t charsetflag)
{
    // Unlike the current record, the old one has an unused word at 56, so its separators start at
    // 58, and its character set flag is at 74.
    bytes b(102, 0);
    put32(b, 0, 0x74657378);
    b[4] = 1;
    b[5] = 4;
    b[6] = 2;
    b[7] = 2;
    put32(b, 8, 25);
    put32(b, 12, 3);
    put32(b, 16, 40);
    put16(b, 20, 0x6);
    put32(b, 22, 4096);
    // Each of these bytes holds its own offset, so a part that the upgrade shifts or drops shows
    // in the comparison.
    for (size_t i = 26; i < 54; i++)
        b[i] = uint8_t(i);
    put16(b, 54, oldflags);
    put16(b, 56, 0xEEEE);  // unused
    put16(b, 58, 9);       // field separator
    put16(b, 60, 29);      // subfield
    put16(b, 62, 10);      // record
    put16(b, 64, 39);      // quote
    put16(b, 66, 32);      // carriage return
    put16(b, 68, 0xFFFF);  // vertical tab: dropped
    put32(b, 70, 0xDDDDDDDD);
    put16(b, 74, uint16_t(charsetflag));
    // The upgraded record must be zero from 74 on, so leftovers copied by mistake would show up as
    // 0xCC.
    for (size_t i = 78; i < 102; i++)
        b[i] = 0xCC;
    return b;
}

TEST_F(Settings, VersionOneRecordOfExactSizeIsUpgradedInPlace)
{
    struct Case {
        uint16_t oldflags;
        int16_t charsetflag;
        uint16_t flags;
        int16_t charset;
    };
    // Only two old flag bits count: bit 0 becomes bit 0 and bit 3 becomes bit 1. So 0x0009 gives
    // 0x3, while 0xFFF6, which has every bit but those two, gives 0. A charset flag of exactly 1
    // becomes character set 3; 0, 2 and -1 become 2.
    const Case cases[] = {
        {0x0001, 1, 0x1, 3}, {0x0008, 0, 0x2, 2}, {0xFFFF, 2, 0x3, 2},
        {0xFFF6, -1, 0x0, 2}, {0x0009, 1, 0x3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("old flags " + std::to_string(c.oldflags) + ", charset flag " +
                     std::to_string(c.charsetflag));
        const bytes old = v1record(c.oldflags, c.charsetflag);
        xthandle h = host::newhandle(old.data(), int32(old.size()));
        ASSERT_TRUE(xsetvalidate(h));
        // The first 54 bytes are the same in both versions, apart from the version number at
        // offset 4.
        bytes want(old.begin(), old.begin() + 54);
        want[4] = 2;
        // Growing the 54 bytes with zeros also sets the spare word at 70 and the tail from 74,
        // which the upgrade must clear.
        want.resize(96, 0);
        put16(want, 54, c.flags);
        // The characters move down by one word, since the unused word is gone: the field separator
        // goes from 58 to 56, and the old word at 66 ends at 64.
        put16(want, 56, 9);
        put16(want, 58, 29);
        put16(want, 60, 10);
        put16(want, 62, 39);
        put16(want, 64, 32);
        put16(want, 66, 0xFFFF);
        put16(want, 68, 0xFFFF);  // no line-feed replacement
        put16(want, 72, uint16_t(c.charset));
        EXPECT_EQ(host::handlebytes(h), want);
        xt.mem.disposehandle(h);
    }
}

TEST_F(Settings, ValidationRefusesWhatIsNotAWholeRecord)
{
    bytes v2 = defaultbytes();
    bytes v2long = v2;
    v2long.resize(100, 0x11);
    bytes v2short(v2.begin(), v2.begin() + 95);
    bytes v1short = v1record(1, 1);
    v1short.resize(101);
    bytes v1long = v1record(1, 1);
    v1long.push_back(0);
    bytes v3 = v2;
    v3[4] = 3;
    bytes v0 = v2;
    v0[4] = 0;
    struct Case {
        const char* name;
        bytes data;
        bool valid;
        bool emptied;  // refused and resized to 0
    };
    // A current record may be longer than 96 bytes and keeps its extra bytes, but a version-1
    // record must have exactly 102. A refusal for size leaves the data alone, whereas an unknown
    // version in a full-sized record empties the handle. The 4-byte case ends just before the
    // version byte.
    const Case cases[] = {
        {"version 2", v2, true, false},
        {"version 2, longer", v2long, true, false},
        {"version 2, 95 bytes", v2short, false, false},
        {"version 2, 5 bytes", bytes(v2.begin(), v2.begin() + 5), false, false},
        {"4 bytes", bytes(v2.begin(), v2.begin() + 4), false, false},
        {"version 1, 101 bytes", v1short, false, false},
        {"version 1, 103 bytes", v1long, false, false},
        {"version 3", v3, false, true},
        {"version 0", v0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xthandle h = host::newhandle(c.data.data(), int32(c.data.size()));
        EXPECT_EQ(xsetvalidate(h), c.valid);
        EXPECT_EQ(host::handlebytes(h), c.emptied ? bytes() : c.data);
        // The handle outlives a refusal, even one that empties it, so it is still the caller's to
        // dispose of.
        xt.mem.disposehandle(h);
    }
    // A null handle must be refused without being used, which the host's count of bad memory uses
    // confirms.
    EXPECT_FALSE(xsetvalidate(0));
    EXPECT_EQ(host::badmemoryuses(), 0);
}

TEST_F(Settings, UpgradeThatCannotResizeLeavesTheOldRecord)
{
    const bytes old = v1record(1, 1);
    xthandle h = host::newhandle(old.data(), int32(old.size()));
    // Memory calls fail from here until the call with -1, so the resize inside the upgrade cannot
    // succeed.
    host::failafter(host::group::memory, 0);
    EXPECT_FALSE(xsetvalidate(h));
    host::failafter(host::group::memory, -1);
    // The caller must find the complete version-1 record, not one that is partly rewritten.
    EXPECT_EQ(host::handlebytes(h), old);
    xt.mem.disposehandle(h);
}

// ---- records written on the other platform ----

// A record as the other platform writes it: most significant byte first,
// one-bit fields from the most significant bit.
bytes foreignrecord()
{
    bytes b(96, 0);
    // The identifier is written least significant byte first here too: the conversion leaves these
    // four bytes as they are.
    put32(b, 0, 0x74657378);
    b[4] = 2;
    b[5] = 3;
    b[6] = 2;
    // Byte order 1 marks the other platform and 2 this one.
    b[7] = 1;
    // 258 is stored as 00 00 01 02. Its two differing low bytes reveal a swap that is only partly
    // done, which a small number might hide.
    const uint8_t longs[] = {0, 0, 0, 25, 0, 0, 0, 1, 0, 0, 1, 2};
    std::memcpy(&b[8], longs, sizeof longs);  // N 25, first 1, last 258
    b[20] = 0x80;                             // autostart
    b[21] = 0x00;
    const uint8_t maxlen[] = {0, 0, 0x10, 0};  // 4096
    std::memcpy(&b[22], maxlen, 4);
    const uint8_t block[] = {0x40, 0x00, 0, 9, 0, 29, 0, 13, 0, 34, 0, 13, 0, 7, 0xFF, 0xFF,
                             0x12, 0x34};
    std::memcpy(&b[54], block, sizeof block);  // quotes not doubled
    b[72] = 0;
    b[73] = 3;
    b[80] = 0x5A;  // spare bytes stay
    return b;
}

TEST_F(Settings, ForeignRecordIsConvertedToThisPlatform)
{
    bytes b = foreignrecord();
    // The third argument asks for settings to be converted and the fourth for the text of a name;
    // later tests switch each of them off.
    EXPECT_TRUE(flipxtdata(b.data(), xsetmagic, true, true, int32(b.size())));
    bytes want = foreignrecord();
    // The conversion also updates the byte order mark, so a second call would find a record of
    // this platform and leave it alone.
    want[7] = 2;
    put32(want, 8, 25);
    put32(want, 12, 1);
    put32(want, 16, 258);
    put16(want, 20, 0x0001);
    put32(want, 22, 4096);
    const int16_t words[] = {0x2, 9, 29, 13, 34, 13, 7, -1};
    for (size_t i = 0; i < 8; i++)
        put16(want, 54 + 2 * i, uint16_t(words[i]));
    want[70] = 0x12;  // the spare word is not swapped
    want[71] = 0x34;
    put16(want, 72, 3);
    EXPECT_EQ(b, want);
}

TEST_F(Settings, OptionFlagsAndBlockFlagsMoveBitByBit)
{
    // Stored option bytes (the other platform's order) and what they become.
    struct Case {
        uint8_t hi, lo;
        uint16_t options;
    };
    // The top five bits of the first byte are single flags and change order: 0x80 becomes bit 0
    // and 0x08 becomes bit 4. The other eleven bits are one field that keeps its value and moves
    // up by five: 0x0001 becomes 0x0020 and 0x0400 becomes 0x8000.
    const Case cases[] = {
        {0x80, 0x00, 0x0001}, {0x40, 0x00, 0x0002}, {0x20, 0x00, 0x0004},
        {0x10, 0x00, 0x0008}, {0x08, 0x00, 0x0010}, {0x04, 0x00, 0x8000},
        {0x00, 0x01, 0x0020}, {0xF8, 0x00, 0x001F}, {0x07, 0xFF, 0xFFE0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hi) + " " + std::to_string(c.lo));
        bytes b = foreignrecord();
        b[20] = c.hi;
        b[21] = c.lo;
        flipxtdata(b.data(), xsetmagic, true, false, 96);
        EXPECT_EQ(get16(b, 20), c.options);
    }
    // The block's flag word keeps only the header and quoting fields.
    struct Block {
        uint8_t hi, lo;
        uint16_t flags;
    };
    // The top two bits become bits 0 and 1 and the other fourteen are dropped, so 0x3FFF gives 0.
    const Block blocks[] = {{0x80, 0x00, 0x1}, {0x40, 0x00, 0x2}, {0xFF, 0xFF, 0x3},
                            {0x3F, 0xFF, 0x0}};
    for (const Block& c : blocks) {
        SCOPED_TRACE("block " + std::to_string(c.hi) + " " + std::to_string(c.lo));
        bytes b = foreignrecord();
        b[54] = c.hi;
        b[55] = c.lo;
        flipxtdata(b.data(), xsetmagic, true, false, 96);
        EXPECT_EQ(get16(b, 54), c.flags);
    }
}

TEST_F(Settings, ForeignVersionOneRecordConvertsItsOldBlock)
{
    bytes b(102, 0);
    put32(b, 0, 0x74657378);
    b[4] = 1;
    b[7] = 1;
    b[15] = 7;  // first record 7
    // flag word: header and not-doubled fields in the first byte's top bits
    b[54] = 0x90;
    b[55] = 0x00;
    const uint8_t words[] = {0, 44, 0, 29, 0, 13, 0, 34, 0, 13, 0, 7};
    std::memcpy(&b[58], words, sizeof words);
    b[74] = 0;
    b[75] = 1;  // Mac Roman
    // This byte follows the last converted word and must stay as it is.
    b[76] = 0xAB;
    bytes want = b;
    EXPECT_TRUE(flipxtdata(b.data(), xsetmagic, true, false, int32(b.size())));
    want[7] = 2;
    put32(want, 12, 7);
    want[15] = 0;
    // The low byte keeps its old 0x90 and gains 0x09, which makes 0x99. The upgrade below reads
    // only bits 0 and 3, so the bits left over do not reach the new record.
    put16(want, 54, 0x0099);  // bits 7 and 4 of the first byte to bits 0 and 3
    const int16_t native[] = {44, 29, 13, 34, 13, 7};
    for (size_t i = 0; i < 6; i++)
        put16(want, 58 + 2 * i, uint16_t(native[i]));
    // The conversion only swaps the bytes of this flag; turning 1 into character set 3 is left to
    // the upgrade.
    put16(want, 74, 1);
    EXPECT_EQ(b, want);

    // Upgraded afterwards, it becomes the current record.
    xthandle h = host::newhandle(b.data(), int32(b.size()));
    // Validation expects this platform's byte order. Without the conversion, the separator bytes
    // 00 2C would be read as 11264 instead of 44.
    ASSERT_TRUE(xsetvalidate(h));
    bytes up = host::handlebytes(h);
    EXPECT_EQ(get16(up, 54), 0x3);
    EXPECT_EQ(get16(up, 56), 44);
    EXPECT_EQ(get16(up, 72), 3);
    xt.mem.disposehandle(h);
}

TEST_F(Settings, RecordsOfThisPlatformAndShortDataAreLeftAlone)
{
    bytes native = defaultbytes();
    bytes zeroorder = native;
    // With byte order 0 the record does not name its platform, so the first record number decides:
    // 01 00 00 00 is 1 in this platform's order, 00 00 00 01 is 1 in the other's.
    zeroorder[7] = 0;  // first record stored 01 00 00 00
    bytes v1 = v1record(1, 1);
    // Only the mark says foreign; the values are still in this platform's order. That is enough
    // here, since the cases only ask whether any byte changes.
    v1[7] = 1;
    struct Case {
        const char* name;
        bytes data;
        size_t size;  // the size passed, and the size of the data
        bool settings;
        bool converted;
    };
    // Conversion needs 96 bytes for version 2 but only 78 for version 1, fewer than the 102 that
    // validation demands. One byte less and nothing is touched.
    const Case cases[] = {
        {"byte order 2", native, 96, true, false},
        {"byte order 0, first record 1", zeroorder, 96, true, false},
        {"foreign, not asked for", foreignrecord(), 96, false, false},
        {"foreign, 95 bytes", foreignrecord(), 95, true, false},
        {"foreign, 16 bytes", foreignrecord(), 16, true, false},
        {"foreign, 8 bytes", foreignrecord(), 8, true, false},
        {"foreign version 1, 77 bytes", v1, 77, true, false},
        {"foreign version 1, 78 bytes", v1, 78, true, true},
        {"foreign, 96 bytes", foreignrecord(), 96, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly size bytes on the heap, so a read beyond them is caught.
        bytes data(c.data.begin(), c.data.begin() + long(c.size));
        const bytes before = data;
        // The answer is true even when nothing is converted, so it cannot tell a caller whether
        // the data changed.
        EXPECT_TRUE(flipxtdata(data.data(), xsetmagic, c.settings, true, int32(c.size)));
        if (c.converted)
            EXPECT_NE(data, before);
        else
            EXPECT_EQ(data, before);
    }

    // Byte order 0 with a first record stored most significant byte first.
    bytes b = zeroorder;
    b[12] = 0;
    b[15] = 1;
    EXPECT_TRUE(flipxtdata(b.data(), xsetmagic, true, true, 96));
    EXPECT_EQ(get32(b, 12), 1u);
    EXPECT_EQ(b[7], 2);
}

TEST_F(Settings, OtherIdsAndTheStoryNameRecord)
{
    bytes prot = {0x70, 0x72, 0x6F, 0x74, 1, 0};
    const bytes protbefore = prot;
    EXPECT_TRUE(flipxtdata(prot.data(), protmagic, true, true, 6));
    EXPECT_EQ(prot, protbefore);
    bytes other = foreignrecord();
    // The identifier passed in decides, not the data: a convertible settings record under an
    // unknown identifier gives false and stays as it is.
    EXPECT_FALSE(flipxtdata(other.data(), 0x12345678, true, true, 96));
    EXPECT_EQ(other, foreignrecord());

    // A name in Mac Roman: "Caf\x8E \xA5 \xF0" is "Café • " and a character
    // Windows Latin has no byte for.
    auto namerecord = [](uint8_t version) {
        bytes b(70, 0);
        put32(b, 0, 0x656D616E);
        b[4] = version;
        const char name[] = "Caf\x8E \xA5 \xF0";
        std::memcpy(&b[6], name, sizeof name - 1);
        b[20] = 0x8E;  // after the NUL: not part of the name
        return b;
    };
    bytes v1 = namerecord(1);
    EXPECT_TRUE(flipxtdata(v1.data(), namemagic, true, true, 70));
    bytes want = namerecord(1);
    const char converted[] = "Caf\xE9 \x95 ?";
    // Each character stays one byte long, so the name is converted in place and the character
    // without a counterpart becomes a question mark.
    std::memcpy(&want[6], converted, sizeof converted - 1);
    EXPECT_EQ(v1, want);

    // Only version 1 of the name record has its text converted.
    for (uint8_t version : {uint8_t(2), uint8_t(0)}) {
        bytes b = namerecord(version);
        EXPECT_TRUE(flipxtdata(b.data(), namemagic, true, true, 70));
        EXPECT_EQ(b, namerecord(version)) << "version " << int(version);
    }
    bytes noflag = namerecord(1);
    EXPECT_TRUE(flipxtdata(noflag.data(), namemagic, true, false, 70));
    EXPECT_EQ(noflag, namerecord(1));

    // A short record without its NUL: converted up to its end, no further.
    const bytes whole = namerecord(1);
    // The name starts at offset 6, so ten bytes end right after the fourth character, 0x8E at
    // offset 9.
    bytes shortname(whole.begin(), whole.begin() + 10);
    EXPECT_TRUE(flipxtdata(shortname.data(), namemagic, true, true, 10));
    EXPECT_EQ(shortname[9], 0xE9);
    // Five bytes end before the name begins, so there is no text to convert.
    bytes tiny(whole.begin(), whole.begin() + 5);
    EXPECT_TRUE(flipxtdata(tiny.data(), namemagic, true, true, 5));
    EXPECT_TRUE(flipxtdata(nullptr, xsetmagic, true, true, 96));
}

// ---- setting values ----

void setmsgbuf(const char* text)
{
    // The filler leaves letters after the terminating NUL, so a parser that runs past it does not
    // meet convenient zeros. The text must be shorter than msgbuf, as strcpy does not check.
    std::memset(msgbuf, 'Z', msgbufsize);
    std::strcpy(msgbuf, text);
}

TEST_F(Settings, CharacterCodes)
{
    struct Case {
        const char* text;
        int16 code;
        const char* left;  // msgbuf afterwards
    };
    // The text is first cut at its first space, so a leading space leaves nothing and gives -1. A
    // single character then stands for its own code, even a digit: "9" is 57, but "09" is the
    // number 9. Longer text must be all digits, or the answer is -2; a number above 255 gives -3,
    // however many digits it has.
    const Case cases[] = {
        {"", -1, ""},         {" 9", -1, ""},        {"9", 57, "9"},
        {"09", 9, "09"},      {"0", 48, "0"},        {"00", 0, "00"},
        {"255", 255, "255"},  {"256", -3, "256"},    {"300", -3, "300"},
        {"9a", -2, "9a"},     {"a9", -2, "a9"},      {"ab", -2, "ab"},
        {"9 x", 57, "9"},     {"13 and so on", 13, "13"},
        {"\t", 9, "\t"},      {"\xFF", 255, "\xFF"},
        {"99999999999999999999", -3, "99999999999999999999"},
        {"-1", -2, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        setmsgbuf(c.text);
        EXPECT_EQ(parsecharspec(), c.code);
        // The cut stays in msgbuf, so a caller that needs the whole text must copy it beforehand.
        EXPECT_STREQ(msgbuf, c.left);
    }
}

TEST_F(Settings, Integers)
{
    struct Case {
        const char* text;
        bool ok;
        int32 value;
    };
    // Spaces may surround the number and follow the minus sign, but not split the digits. Both
    // ends of the 32-bit range are accepted and the next value beyond each is refused. The lowest
    // value is written as a subtraction because 2147483648 does not fit in a 32-bit int.
    const Case cases[] = {
        {"-3", true, -3},
        {"  -3  ", true, -3},
        {"- 5", true, -5},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"3 4", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"--5", false, 0},
        {"5-", false, 0},
        {"-5-", false, 0},
        {"+5", false, 0},
        {"1x", false, 0},
        {"x1", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        setmsgbuf(c.text);
        // A value that no case expects shows whether a failed parse wrote to the variable.
        int32 v = 12345;
        EXPECT_EQ(msgbufparseint(&v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : 12345) << "set only on success";
    }
}

TEST_F(Settings, KeywordsWholeOrAsPrefixIgnoringCase)
{
    struct Case {
        const char* text;
        int16 list, item;
        bool is, has;
    };
    // The second flag holds when msgbuf begins with the keyword, not the reverse: "Tabular"
    // matches TAB, "ta" does not. Item 6 acts as an empty keyword, which equals only empty text
    // but is a prefix of any text, so "x" matches it too.
    const Case cases[] = {
        {"LAST", strq_endrecord, 4, true, true},
        {"Last", strq_endrecord, 4, true, true},
        {"last ", strq_endrecord, 4, false, true},
        {"las", strq_endrecord, 4, false, false},
        {"\x83", strq_endrecord, 1, true, true},
        {"", strq_endrecord, 6, true, true},
        {"x", strq_endrecord, 6, false, true},
        {"Tabular", strq_filetypes, 3, false, true},
        {"TAB", strq_filetypes, 3, true, true},
        {"ta", strq_filetypes, 3, false, false},
        {"xtab", strq_filetypes, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" item " + std::to_string(c.item));
        setmsgbuf(c.text);
        EXPECT_EQ(msgbufiskeyword(c.list, c.item), c.is);
        EXPECT_EQ(msgbufhaskeyword(c.list, c.item), c.has);
        EXPECT_STREQ(msgbuf, c.text) << "msgbuf unchanged";
    }
}

}  // namespace
