// Tests of bitmap drawing into the stand-in's RGB surfaces (pixel formats,
// row order, stretching, clipping, the AND and OR operations) and of
// palettes selected, realised and deleted.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "win/dibinfo.h"
#include "win/winstandin.h"

namespace {

// Draws small hand-made bitmaps into a 4 by 3 grey surface and compares whole rows of pixels, so
// that a stray write shows up as well as a missing one. A dib holds the header with its colour
// table and the stored pixel rows, and its draw passes them to StretchDIBits with the full bitmap
// as the source; tests that need another source rectangle call StretchDIBits themselves. The last
// test follows one palette from creation to deletion. A COLORREF keeps red in its low byte, hence
// 0x0000FF for red.
constexpr COLORREF kred = 0x0000FF, kgreen = 0x00FF00, kblue = 0xFF0000, kwhite = 0xFFFFFF,
                   kgrey = 0x808080;

// A BITMAPINFO with its colour table, and the rows of pixels as stored.
struct dib {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;

    // The pixels must come in stored order with each row already padded to a multiple of 4 bytes;
    // nothing here pads them. A negative height marks rows stored top first.
    dib(int width, int height, int bpp, std::vector<COLORREF> colours, std::vector<uint8_t> pixels,
        uint32_t clrused = 0)
        : info(testdib::dibinfo(width, height, bpp, colours, clrused)), bits(std::move(pixels)) {}
    // Header and colour table lie in one block, as BITMAPINFO requires. The pointer holds as long
    // as info is neither resized nor destroyed.
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    // Writes go straight into the bytes that bmi() hands out, so a test can spoil one field of a
    // finished bitmap.
    BITMAPINFOHEADER& header() { return *reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
    int draw(HDC dc, int x, int y, int w, int h, DWORD rop = SRCCOPY) const
    {
        const BITMAPINFOHEADER& hd = bmi()->bmiHeader;
        // The sign of biHeight tells the row order alone; the source rectangle needs the plain
        // number of rows.
        int sh = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
        return StretchDIBits(dc, x, y, w, h, 0, 0, hd.biWidth, sh, bits.data(), bmi(),
                             DIB_RGB_COLORS, rop);
    }
};

class Gdi : public ::testing::Test {
protected:
    HDC dc = nullptr;

    void SetUp() override
    {
        // The palette display setting outlives a surface, so each test starts by switching it off.
        winsetpalettedisplay(false);
        dc = winnewsurface(4, 3, kgrey);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override { winfreesurface(dc); }

    std::vector<COLORREF> row(int y, int width = 4) { return testdib::surfacerow(dc, y, width); }
};

TEST_F(Gdi, SurfacesHoldTheirPixels)
{
    EXPECT_EQ(row(0), std::vector<COLORREF>(4, kgrey));
    winsetsurfacepixel(dc, 3, 2, kred);
    EXPECT_EQ(winsurfacepixel(dc, 3, 2), kred);
    // Reading outside the surface gives a value with its top byte set, which no colour used here
    // has.
    EXPECT_EQ(winsurfacepixel(dc, 4, 0), 0xFFFFFFFFu);
    EXPECT_EQ(winsurfacepixel(dc, 0, -1), 0xFFFFFFFFu);
    EXPECT_EQ(winsurfacepixel(nullptr, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(winnewsurface(0, 5, 0), nullptr);
    EXPECT_EQ(winnewsurface(5000, 5, 0), nullptr);
}

TEST_F(Gdi, DrawsEachPixelFormatTheRightWayUp)
{
    // Two rows of two pixels, stored bottom row first unless the height is
    // negative; rows padded to whole 32-bit words.
    struct Case { const char* name; dib bitmap; std::vector<COLORREF> top, bottom; };
    // In the 1-bit case the bottom row's 0x40 has the bits 0 then 1, red and white, and the top
    // row's 0x80 has 1 then 0, white and red. In the 4-bit case the high half comes first: 0x23 is
    // index 2, then 3, blue and white. 24-bit pixels are stored blue, green, red, so 0xFF, 0, 0 is
    // blue, and two such pixels take 6 bytes plus 2 of padding.
    const Case cases[] = {
        {"1-bit", dib(2, 2, 1, {kred, kwhite}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}),
         {kwhite, kred}, {kred, kwhite}},
        {"4-bit", dib(2, 2, 4, {kred, kgreen, kblue, kwhite}, {0x23, 0, 0, 0, 0x01, 0, 0, 0}),
         {kred, kgreen}, {kblue, kwhite}},
        {"8-bit", dib(2, 2, 8, {kred, kgreen, kblue, kwhite}, {2, 3, 0, 0, 0, 1, 0, 0}),
         {kred, kgreen}, {kblue, kwhite}},
        {"8-bit top-down", dib(2, -2, 8, {kred, kgreen, kblue, kwhite}, {0, 1, 0, 0, 2, 3, 0, 0}),
         {kred, kgreen}, {kblue, kwhite}},
        {"24-bit", dib(2, 2, 24, {}, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}),
         {kred, kgreen}, {kblue, kwhite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one surface, so the previous case's pixels are wiped first; otherwise a
        // draw that did nothing could still pass.
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++)
                winsetsurfacepixel(dc, x, y, kgrey);
        // The 2 by 2 bitmap lands at (1, 1), which leaves row 0 and the columns 0 and 3 grey.
        EXPECT_EQ(c.bitmap.draw(dc, 1, 1, 2, 2), 2);
        EXPECT_EQ(row(0), std::vector<COLORREF>(4, kgrey));
        EXPECT_EQ(row(1), (std::vector<COLORREF>{kgrey, c.top[0], c.top[1], kgrey}));
        EXPECT_EQ(row(2), (std::vector<COLORREF>{kgrey, c.bottom[0], c.bottom[1], kgrey}));
    }
}

TEST_F(Gdi, ColourTableHonoursItsCountAndIndexesPastItAreBlack)
{
    // Two colours in use of an 8-bit table; index 5 lies past them.
    dib b(3, 1, 8, {kred, kgreen}, {0, 1, 5, 0}, 2);
    b.draw(dc, 0, 0, 3, 1);
    EXPECT_EQ(row(0, 3), (std::vector<COLORREF>{kred, kgreen, 0}));
}

TEST_F(Gdi, AndThenOrLeavesWhiteTransparent)
{
    winsetsurfacepixel(dc, 0, 0, kgreen);
    winsetsurfacepixel(dc, 1, 0, kgreen);
    dib b(2, 1, 8, {kwhite, kred}, {0, 1, 0, 0});
    // White has every colour bit set and keeps the green below it; green AND red share no bits and
    // give 0, a black hole for the next step to fill.
    b.draw(dc, 0, 0, 2, 1, SRCAND);
    EXPECT_EQ(row(0, 2), (std::vector<COLORREF>{kgreen, 0}));
    dib black(2, 1, 8, {0, kred}, {0, 1, 0, 0});
    // Black adds nothing, so the green stays, and red OR 0 puts the red into the hole.
    black.draw(dc, 0, 0, 2, 1, SRCPAINT);
    EXPECT_EQ(row(0, 2), (std::vector<COLORREF>{kgreen, kred}));
}

TEST_F(Gdi, StretchesAndClips)
{
    dib b(2, 1, 8, {kred, kblue}, {0, 1, 0, 0});
    // The target covers x = -1 to 4: red falls on -1, 0 and 1, blue on 2, 3 and 4, and the surface
    // keeps 0 to 3. The answer is 1 because it counts source rows, although two target rows are
    // filled.
    EXPECT_EQ(b.draw(dc, -1, 1, 6, 2), 1); // 3 pixels per source pixel, the first cut off
    EXPECT_EQ(row(0), std::vector<COLORREF>(4, kgrey));
    EXPECT_EQ(row(1), (std::vector<COLORREF>{kred, kred, kblue, kblue}));
    EXPECT_EQ(row(2), (std::vector<COLORREF>{kred, kred, kblue, kblue}));
}

TEST_F(Gdi, SourceRectangleOfABottomUpBitmapCountsFromTheBottom)
{
    // Rows as shown: red, green, blue (stored blue first).
    dib b(1, 3, 8, {kred, kgreen, kblue}, {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    // Source y = 0 names the lowest shown row here, blue. For the top-down bitmap below, the same
    // y names the first stored row, which is shown at the top, red.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, b.bits.data(), b.bmi(), DIB_RGB_COLORS,
                            SRCCOPY),
              1);
    EXPECT_EQ(winsurfacepixel(dc, 0, 0), kblue);
    dib t(1, -3, 8, {kred, kgreen, kblue}, {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
    StretchDIBits(dc, 1, 0, 1, 1, 0, 0, 1, 1, t.bits.data(), t.bmi(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(winsurfacepixel(dc, 1, 0), kred);
}

TEST_F(Gdi, RefusesWhatItCannotDraw)
{
    dib good(1, 1, 8, {kred}, {0, 0, 0, 0});
    struct Case { const char* name; int bpp; DWORD compression; DWORD rop; UINT usage; int sx, sw; };
    const Case cases[] = {
        {"16-bit", 16, BI_RGB, SRCCOPY, DIB_RGB_COLORS, 0, 1},
        {"compressed", 8, 1, SRCCOPY, DIB_RGB_COLORS, 0, 1},
        {"other operation", 8, BI_RGB, 0x00330008, DIB_RGB_COLORS, 0, 1},
        {"palette indexes", 8, BI_RGB, SRCCOPY, 1, 0, 1},
        {"source outside", 8, BI_RGB, SRCCOPY, DIB_RGB_COLORS, 1, 1},
        {"source too wide", 8, BI_RGB, SRCCOPY, DIB_RGB_COLORS, 0, 2},
    };
    // Each case changes one thing in a bitmap that is otherwise drawable, so a refusal can be laid
    // to that one thing. The fresh copy keeps a changed header out of the next round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dib b = good;
        b.header().biBitCount = WORD(c.bpp);
        b.header().biCompression = c.compression;
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, c.sx, 0, c.sw, 1, b.bits.data(), b.bmi(), c.usage,
                                c.rop),
                  0);
        // A refusal must come before the first pixel is written, not just return 0.
        EXPECT_EQ(winsurfacepixel(dc, 0, 0), kgrey);
    }
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 0, 1, 0, 0, 1, 1, good.bits.data(), good.bmi(),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, good.bits.data(), good.bmi(),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    // The screen draws nowhere, but draws.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(good.draw(screen, 0, 0, 1, 1), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(Gdi, PalettesAreSelectedRealisedAndDeleted)
{
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    winsetpalettedisplay(true);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS), RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), RASTERCAPS), RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(dc, 12), 0);

    // LOGPALETTE declares a single entry at its end, so this struct has the same layout with room
    // for three. Later changes to lp are seen through p.
    struct { WORD version, count; PALETTEENTRY e[3]; } lp = {0x300, 3, {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}};
    LOGPALETTE* p = reinterpret_cast<LOGPALETTE*>(&lp);
    // Counts are compared with this starting value, so palettes that are already alive don't
    // matter.
    int before = winlivepalettes();
    HPALETTE pal = CreatePalette(p);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(winlivepalettes(), before + 1);
    std::vector<PALETTEENTRY> e = winpaletteentries(pal);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[2].peRed, 7);
    EXPECT_EQ(e[2].peBlue, 9);

    // A new surface already has a palette selected. Its handle is kept because pal can be deleted
    // only after something else is selected in its place.
    HPALETTE original = winselectedpalette(dc);
    ASSERT_NE(original, nullptr);
    // SelectPalette returns the palette it replaces; the last argument, 1, is what winlastrealized
    // later reports as background.
    EXPECT_EQ(SelectPalette(dc, pal, 1), original);
    EXPECT_EQ(RealizePalette(dc), 3u);
    EXPECT_EQ(winlastrealized(dc).palette, pal);
    EXPECT_TRUE(winlastrealized(dc).background);
    EXPECT_FALSE(DeleteObject(pal)); // selected
    EXPECT_EQ(SelectPalette(dc, original, 0), pal);
    EXPECT_FALSE(DeleteObject(original)); // the default palette stays
    EXPECT_TRUE(DeleteObject(pal));
    EXPECT_FALSE(DeleteObject(pal));
    // A deleted handle is refused with null and the surface's selection is not handed back.
    EXPECT_EQ(SelectPalette(dc, pal, 0), nullptr);
    EXPECT_EQ(winlivepalettes(), before);

    // One field is spoilt at a time: version 0x200 with three entries, then version 0x300 with
    // none.
    lp.version = 0x200;
    EXPECT_EQ(CreatePalette(p), nullptr);
    lp.version = 0x300;
    lp.count = 0;
    EXPECT_EQ(CreatePalette(p), nullptr);
    winsetpalettedisplay(false);
}

} // namespace
