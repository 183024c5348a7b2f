// Tests of dialog pictures: bitmaps loaded from a resource file and drawn on
// a coloured background with their white parts transparent (an 8-bit one
// whose first colour is white, tables with the white last or shortened by
// their colour count, 24-bit ones without a table), palettes on palette
// displays, and malformed resources refused without a leak.

#include <cstring>
#include <string>
#include <vector>

#include "win/dibinfo.h"
#include "wintest.h"

namespace {

// A COLORREF keeps red in its low byte and blue in its high one, so kred is 0x0000FF. kback (red
// 0x80, green 0xC0, blue 0x40) equals none of the picture colours, so a pixel that still shows it
// was left undrawn.
constexpr COLORREF kwhite = 0xFFFFFF, kred = 0x0000FF, kblue = 0xFF0000, kgreen = 0x00FF00,
                   kback = 0x40C080;
constexpr uint32 kbitmap = 2;

// A bitmap resource: header, colour table, pixel rows as stored.
std::vector<uint8_t> bitmap(int32 width, int32 height, int bpp, std::vector<COLORREF> table,
                            std::vector<uint8_t> bits, uint32 clrused = 0)
{
    std::vector<uint8_t> b = testdib::dibinfo(width, height, bpp, table, clrused);
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

// Gives the tests a 6 x 4 surface filled with kback and a way to turn byte vectors into bitmap
// resources. draw() runs the whole life of a picture: load, draw, free, then a check that no
// handle is left over.
class WinPicture : public WinTest {
protected:
    std::vector<std::vector<uint8_t>> blobs;
    int16 file = 0;
    HDC dc = nullptr;
    int32 livebefore = 0;

    void SetUp() override
    {
        WinTest::SetUp();
        dc = winnewsurface(6, 4, kback);
        ASSERT_NE(dc, nullptr);
        // Counted after the surface exists, so later comparisons measure just what loading and
        // freeing a picture does.
        livebefore = host::livehandles();
    }
    void TearDown() override
    {
        winfreesurface(dc);
        WinTest::TearDown();
    }
    // Makes the bitmaps resources 1, 2, ... of a new resource file.
    void addbitmaps(std::vector<std::vector<uint8_t>> b)
    {
        // The table entries below hold raw pointers into these vectors. They are therefore moved
        // into the member before the table is built, and stay unchanged while the resource file is
        // in use.
        blobs = std::move(b);
        std::vector<xtresentry> table;
        for (size_t i = 0; i < blobs.size(); i++)
            table.push_back({kbitmap, int32(i + 1), blobs[i].data(), int32(blobs[i].size())});
        // The table is passed without a count; this all-zero entry marks its end.
        table.push_back({0, 0, nullptr, 0});
        ASSERT_EQ(xt.res.addresources(table.data(), &file), 0);
    }
    std::vector<COLORREF> row(int y) { return testdib::surfacerow(dc, y, 6); }
    // Loads bitmap id, draws it at (1, 1) and frees it.
    void draw(int16 id, int32 w, int32 h)
    {
        int32 width = 0, height = 0;
        // A failed assertion here leaves draw() but not the calling test, which goes on to compare
        // the surface.
        xthandle pic = winloadpicture(file, id, &width, &height);
        ASSERT_NE(pic, 0u);
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
        windrawpicture(dc, 1, 1, pic);
        winfreepicture(pic);
        EXPECT_EQ(host::livehandles(), livebefore);
    }
};

TEST_F(WinPicture, WhiteIsTransparentOnAColouredBackground)
{
    // Rows as shown: white red white / blue white green.
    std::vector<COLORREF> full(256, kgreen);
    // Just indices 0, 1 and 255 matter besides the green filling; the pixels use index 2 for green
    // and 255 for white.
    full[0] = kred;
    full[1] = kblue;
    full[255] = kwhite;
    // Rows are padded to four bytes and stored bottom row first, except for the height of -2,
    // which stores the top row first. In the first bitmap, 2 0 3 is the lower row blue white green
    // and 0 1 0 the upper row white red white. The 4-bit bytes 0x32 0x30 give indices 3 2 3; the
    // 1-bit byte 0xA0 starts with bits 1 0 1. The 24-bit pixels are stored blue, green, red.
    addbitmaps({
        bitmap(3, 2, 8, {kwhite, kred, kblue, kgreen}, {2, 0, 3, 0, 0, 1, 0, 0}, 4),
        bitmap(3, 2, 8, full, {1, 255, 2, 0, 255, 0, 255, 0}),
        bitmap(3, 2, 8, {kred, kblue, kgreen, kwhite}, {1, 3, 2, 0, 3, 0, 3, 0}, 4),
        bitmap(3, -2, 4, {kgreen, kblue, kred, kwhite}, {0x32, 0x30, 0, 0, 0x13, 0x00, 0, 0}, 4),
        bitmap(3, 2, 1, {kblue, kwhite}, {0x40, 0, 0, 0, 0xA0, 0, 0, 0}),
        bitmap(3, 2, 24, {},
               {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0, 0,
                0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}),
    });
    struct Case { const char* name; int16 id; std::vector<COLORREF> top, bottom; };
    const Case cases[] = {
        {"8-bit, first of four colours white", 1, {kback, kred, kback}, {kblue, kback, kgreen}},
        {"8-bit, last of 256 colours white", 2, {kback, kred, kback}, {kblue, kback, kgreen}},
        {"8-bit, last of four colours white", 3, {kback, kred, kback}, {kblue, kback, kgreen}},
        {"4-bit top-down", 4, {kback, kred, kback}, {kblue, kback, kgreen}},
        {"1-bit", 5, {kback, kblue, kback}, {kblue, kback, kblue}},
        {"24-bit, no table", 6, {kback, kred, kback}, {kblue, kback, kgreen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one surface, so it is repainted first; opaque pixels of the previous
        // picture would otherwise pass for those of the next.
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 6; x++)
                winsetsurfacepixel(dc, x, y, kback);
        draw(c.id, 3, 2);
        EXPECT_EQ(row(0), std::vector<COLORREF>(6, kback));
        // Drawn at (1, 1), the 3 x 2 picture covers x 1 to 3 and y 1 to 2, which leaves an
        // untouched border on all four sides to catch stray pixels.
        EXPECT_EQ(row(1), (std::vector<COLORREF>{kback, c.top[0], c.top[1], c.top[2], kback, kback}));
        EXPECT_EQ(row(2), (std::vector<COLORREF>{kback, c.bottom[0], c.bottom[1], c.bottom[2], kback,
                                                 kback}));
        EXPECT_EQ(row(3), std::vector<COLORREF>(6, kback));
    }
}

TEST_F(WinPicture, EightBitPictureOnAPaletteDisplayHasItsPalette)
{
    // The second colour 0x030201 has red 1, green 2 and blue 3, so swapped channels in the palette
    // entry would be noticed.
    addbitmaps({bitmap(1, 1, 8, {kwhite, 0x030201}, {1, 0, 0, 0}, 2),
                bitmap(1, 1, 4, {kwhite, kred}, {0x10, 0, 0, 0}, 2)});
    winsetpalettedisplay(true);
    HPALETTE original = winselectedpalette(dc);
    int palettes = winlivepalettes();
    int32 w, h;
    xthandle pic = winloadpicture(file, 1, &w, &h);
    ASSERT_NE(pic, 0u);
    EXPECT_EQ(winlivepalettes(), palettes + 1);
    windrawpicture(dc, 0, 0, pic);
    winrealized r = winlastrealized(dc);
    ASSERT_NE(r.palette, nullptr);
    EXPECT_NE(r.palette, original);
    EXPECT_TRUE(r.background);
    std::vector<PALETTEENTRY> e = winpaletteentries(r.palette);
    // Two entries, as many as the colour count in the header, and not the 256 an 8-bit bitmap
    // could have.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].peRed, 1);
    EXPECT_EQ(e[1].peGreen, 2);
    EXPECT_EQ(e[1].peBlue, 3);
    EXPECT_EQ(e[1].peFlags, 0);
    EXPECT_EQ(winselectedpalette(dc), original); // selected again after drawing
    EXPECT_EQ(winsurfacepixel(dc, 0, 0), 0x030201u);
    winfreepicture(pic);
    EXPECT_EQ(winlivepalettes(), palettes);
    // Other depths, and displays without palettes, get none.
    pic = winloadpicture(file, 2, &w, &h);
    EXPECT_EQ(winlivepalettes(), palettes);
    winfreepicture(pic);
    winsetpalettedisplay(false);
    pic = winloadpicture(file, 1, &w, &h);
    EXPECT_EQ(winlivepalettes(), palettes);
    winfreepicture(pic);
    EXPECT_EQ(host::livehandles(), livebefore);
}

TEST_F(WinPicture, MalformedBitmapsAreRefused)
{
    // The valid bitmap is 40 bytes of header, 2 * 4 of table and 2 rows of 4, together 56. The
    // cases below spoil one thing each, so a refusal can be traced to it.
    std::vector<uint8_t> good = bitmap(2, 2, 8, {kwhite, kred}, {0, 1, 0, 0, 1, 0, 0, 0}, 2);
    // Overwrites one header field of a copy. The low bytes of value come first in memory, so a
    // count of 2 is enough for the 16-bit plane and bit counts.
    auto with = [&](size_t offset, uint32 value, size_t bytes) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + offset, &value, bytes);
        return b;
    };
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    // The huge width aims at overflow: in 32 bits, 0x7FFFFFFF * 8 + 31 wraps to 23, which would
    // make a row of no bytes seem to fit. A table of 200 colours would need 800 bytes, far more
    // than the resource has.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"pixels cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header larger than the resource", with(0, 4000, 4)},
        {"header too small", with(0, 12, 4)},
        {"no width", with(4, 0, 4)},
        {"no height", with(8, 0, 4)},
        {"two planes", with(12, 2, 2)},
        {"2 bits", with(14, 2, 2)},
        {"compressed", with(16, 1, 4)},
        {"table past the end", with(32, 200, 4)},
        {"huge width", with(4, 0x7FFFFFFF, 4)},
    };
    std::vector<std::vector<uint8_t>> blobset;
    for (const Case& c : cases)
        blobset.push_back(c.bytes);
    std::vector<uint8_t> many = bitmap(1, 1, 24, {}, {0, 0, 0, 0}, 300);
    // With 300 * 4 = 1200 bytes added there is room for the table and the pixel row, so the
    // refusal must come from the colour count and not from a short resource.
    many.resize(many.size() + 300 * 4);
    blobset.push_back(many);
    addbitmaps(blobset);
    // Runs one round past the cases, for the 300-colour bitmap appended last. Resource ids start
    // at 1, hence i + 1.
    for (size_t i = 0; i <= cases.size(); i++) {
        SCOPED_TRACE(i < cases.size() ? cases[i].name : "a 300-colour table");
        // Starting at -1 shows that a refused load leaves the caller's width untouched.
        int32 w = -1, h = -1;
        EXPECT_EQ(winloadpicture(file, int16(i + 1), &w, &h), 0u);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(host::livehandles(), livebefore);
    }
    EXPECT_EQ(winloadpicture(file, 99, nullptr, nullptr), 0u); // no such bitmap
    // None, and handles that hold no picture, are ignored.
    windrawpicture(dc, 0, 0, 0);
    winfreepicture(0);
    xthandle other = xt.mem.newhandle(3, 1);
    windrawpicture(dc, 0, 0, other);
    winfreepicture(other);
    // winfreepicture must leave a handle that is not a picture to its owner, who disposes of it on
    // the next line.
    EXPECT_TRUE(host::handlealive(other));
    xt.mem.disposehandle(other);
    EXPECT_EQ(row(0), std::vector<COLORREF>(6, kback));
}

} // namespace
