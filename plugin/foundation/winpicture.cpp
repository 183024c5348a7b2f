/* Dialog pictures: bitmap resources (a BITMAPINFOHEADER, the colour
 * table, the pixels) loaded through the host, drawn with white left
 * transparent: the bitmap is ANDed onto the background, then ORed again
 * with white made black, so white pixels leave the background as it was.
 * Every size is checked against the resource before anything is read. */
#include "foundation/winservices.h"

#include <cstdlib>
#include <cstring>

constexpr uint32 kresbitmap = 2;      /* the Windows bitmap resource type */
constexpr int32 kmaxcolours = 256;
constexpr int32 kmaxside = 0x7FFF;    /* widths and heights the picture item takes */
constexpr uint32 kwhite = 0x00FFFFFF; /* a colour-table entry that is white */

/* The holder a picture handle holds. */
struct picholder {
    xthandle bitmap;     /* the bitmap resource */
    HPALETTE palette;    /* 8-bit bitmaps on a palette display; else none */
};

/* The picture's holder; false for none or a handle that holds no picture. */
static bool getholder(xthandle picture, picholder* out)
{
    if (picture == 0 || xt.mem.gethandlesize(picture) != int32(sizeof(picholder)))
        return false;
    const void* addr = xt.mem.handleaddr(picture);
    if (addr == nullptr)
        return false;
    std::memcpy(out, addr, sizeof *out);
    return true;
}

/* Where the parts of a bitmap resource lie; the colour table follows the
 * header, header.biSize bytes from the start. */
struct bmplayout {
    BITMAPINFOHEADER header;
    int32 colours;       /* entries of the colour table */
    int32 bitsoffset;    /* bytes from the start */
    int32 stride;        /* bytes of one row of pixels */
    int32 height;        /* rows */
};

/* The layout of the bitmap resource; false when it is no bitmap this
 * code draws (an uncompressed one of 1, 4, 8, 16, 24 or 32 bits) or a
 * part lies outside its size bytes. */
static bool bitmaplayout(const unsigned char* bytes, int32 size, bmplayout* out)
{
    if (bytes == nullptr || size < int32(sizeof(BITMAPINFOHEADER)))
        return false;
    BITMAPINFOHEADER& h = out->header;
    std::memcpy(&h, bytes, sizeof h);
    int32 bpp = h.biBitCount;
    if (h.biSize < sizeof h || h.biSize > uint32(size) || h.biPlanes != 1 ||
        h.biCompression != BI_RGB || h.biWidth < 1 || h.biWidth > kmaxside || h.biHeight == 0 ||
        h.biHeight < -kmaxside || h.biHeight > kmaxside)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    int64_t colours = h.biClrUsed;
    if (bpp <= 8 && (colours == 0 || colours > (int64_t(1) << bpp)))
        colours = int64_t(1) << bpp;
    if (colours > kmaxcolours)
        return false;
    int64_t stride = (int64_t(h.biWidth) * bpp + 31) / 32 * 4;
    int64_t height = std::llabs(int64_t(h.biHeight));
    int64_t bitsoffset = int64_t(h.biSize) + colours * int64_t(sizeof(RGBQUAD));
    if (bitsoffset + stride * height > size)
        return false;
    out->colours = int32(colours);
    out->bitsoffset = int32(bitsoffset);
    out->stride = int32(stride);
    out->height = int32(height);
    return true;
}

/* Whether the display the pictures go to is palette-based. */
static bool palettedisplay(void)
{
    HDC screen = GetDC(nullptr);
    bool palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
    ReleaseDC(nullptr, screen);
    return palette;
}

/* A palette of the bitmap's colour table (red, green and blue in the
 * palette's order); none on failure. */
static HPALETTE newpalette(const unsigned char* bytes, const bmplayout& b)
{
    alignas(LOGPALETTE) unsigned char buf[sizeof(LOGPALETTE) +
                                          (kmaxcolours - 1) * sizeof(PALETTEENTRY)];
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buf);
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(b.colours);
    PALETTEENTRY* e = lp->palPalEntry;
    for (int32 i = 0; i < b.colours; i++) {
        RGBQUAD q;
        std::memcpy(&q, bytes + b.header.biSize + i * int32(sizeof q), sizeof q);
        e[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    return CreatePalette(lp);
}

xthandle winloadpicture(int16 resfile, int16 bitmapid, int32* width, int32* height)
{
    xthandle res = xt.res.getresource(resfile, kresbitmap, bitmapid);
    if (res == 0)
        return 0;
    int32 size = xt.mem.gethandlesize(res);
    const unsigned char* bytes = static_cast<const unsigned char*>(xt.mem.lockhandle(res));
    bmplayout b;
    if (!bitmaplayout(bytes, size, &b)) {
        if (bytes != nullptr)
            xt.mem.unlockhandle(res);
        xt.mem.disposehandle(res);
        return 0;
    }
    HPALETTE palette = nullptr;
    if (b.header.biSize == sizeof(BITMAPINFOHEADER) && b.header.biBitCount == 8 &&
        palettedisplay())
        palette = newpalette(bytes, b);
    xt.mem.unlockhandle(res);

    xthandle pic = xt.mem.newhandle(int32(sizeof(picholder)), 1);
    void* addr = pic ? xt.mem.handleaddr(pic) : nullptr;
    if (addr == nullptr) {
        if (palette != nullptr)
            DeleteObject(palette);
        xt.mem.disposehandle(pic);
        xt.mem.disposehandle(res);
        return 0;
    }
    const picholder holder{res, palette};
    std::memcpy(addr, &holder, sizeof holder);
    if (width != nullptr)
        *width = b.header.biWidth;
    if (height != nullptr)
        *height = b.height;
    return pic;
}

/* A copy of the header (as a plain BITMAPINFOHEADER) and the colour table,
 * which StretchDIBits reads. */
struct bmpinfocopy {
    union {
        BITMAPINFO info;
        unsigned char bytes[sizeof(BITMAPINFOHEADER) + kmaxcolours * sizeof(RGBQUAD)];
    };
};

static void copyinfo(const unsigned char* bytes, const bmplayout& b, bmpinfocopy* c)
{
    std::memcpy(c->bytes, &b.header, sizeof b.header);
    c->info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    std::memcpy(c->bytes + sizeof(BITMAPINFOHEADER), bytes + b.header.biSize,
                size_t(b.colours) * sizeof(RGBQUAD));
}

/* Turns the white entry of the colour table black: the first colour when
 * it is white, else the last. */
static void blackenwhite(bmpinfocopy* c, int32 colours)
{
    unsigned char* table = c->bytes + sizeof(BITMAPINFOHEADER);
    uint32 first;
    std::memcpy(&first, table, sizeof first);
    int32 at = first == kwhite ? 0 : colours - 1;
    std::memset(table + at * int32(sizeof(RGBQUAD)), 0, sizeof(RGBQUAD));
}

/* Whether the pixel of a bitmap without a colour table is white. */
static bool iswhitepixel(const unsigned char* p, int32 bpp)
{
    if (bpp == 16)
        return (p[0] | p[1] << 8) == 0x7FFF;
    return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
}

/* A copy of the pixels of a bitmap without a colour table with its white
 * pixels made black; null when out of memory (the caller disposes it). */
static unsigned char* blackenedpixels(const unsigned char* bits, const bmplayout& b)
{
    int32 bpp = b.header.biBitCount;
    int32 size = b.stride * b.height;
    unsigned char* copy = static_cast<unsigned char*>(xt.mem.newptr(size, 0));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, bits, size_t(size));
    int32 step = bpp / 8;
    for (int32 y = 0; y < b.height; y++) {
        unsigned char* row = copy + y * b.stride;
        for (int32 x = 0; x < b.header.biWidth; x++) {
            unsigned char* p = row + x * step;
            if (iswhitepixel(p, bpp))
                std::memset(p, 0, size_t(step));
        }
    }
    return copy;
}

void windrawpicture(HDC dc, int32 x, int32 y, xthandle picture)
{
    picholder holder;
    if (!getholder(picture, &holder))
        return;
    int32 size = xt.mem.gethandlesize(holder.bitmap);
    const unsigned char* bytes =
        static_cast<const unsigned char*>(xt.mem.lockhandle(holder.bitmap));
    bmplayout b;
    if (bitmaplayout(bytes, size, &b)) {
        HPALETTE old = nullptr;
        if (holder.palette != nullptr) {
            old = SelectPalette(dc, holder.palette, 1);
            RealizePalette(dc);
        }
        const unsigned char* bits = bytes + b.bitsoffset;
        int32 w = b.header.biWidth, h = b.height;
        bmpinfocopy c;
        copyinfo(bytes, b, &c);
        StretchDIBits(dc, x, y, w, h, 0, 0, w, h, bits, &c.info, DIB_RGB_COLORS, SRCAND);
        if (b.header.biBitCount <= 8) {
            blackenwhite(&c, b.colours);
            StretchDIBits(dc, x, y, w, h, 0, 0, w, h, bits, &c.info, DIB_RGB_COLORS, SRCPAINT);
        } else if (unsigned char* black = blackenedpixels(bits, b)) {
            StretchDIBits(dc, x, y, w, h, 0, 0, w, h, black, &c.info, DIB_RGB_COLORS, SRCPAINT);
            xt.mem.disposeptr(black);
        }
        if (old != nullptr)
            SelectPalette(dc, old, 1);
    }
    if (bytes != nullptr)
        xt.mem.unlockhandle(holder.bitmap);
}

void winfreepicture(xthandle picture)
{
    picholder holder;
    if (!getholder(picture, &holder))
        return;
    if (holder.palette != nullptr)
        DeleteObject(holder.palette);
    xt.mem.disposehandle(holder.bitmap);
    xt.mem.disposehandle(picture);
}
