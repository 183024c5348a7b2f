// Test helpers for device-independent bitmaps and the stand-in's surfaces:
// the bytes of a bitmap's header with its colour table, and a row of a
// surface's pixels.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "win/winstandin.h"

namespace testdib {

// A BITMAPINFOHEADER of an uncompressed bitmap followed by the colour
// table, each colour as its 4 bytes: blue, green, red, 0.
inline std::vector<uint8_t> dibinfo(int width, int height, int bpp,
                                    const std::vector<COLORREF>& colours, uint32_t clrused = 0)
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bpp);
    h.biCompression = BI_RGB;
    h.biClrUsed = clrused;
    std::vector<uint8_t> b(sizeof h);
    std::memcpy(b.data(), &h, sizeof h);
    for (COLORREF c : colours) {
        b.push_back(uint8_t(c >> 16));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c));
        b.push_back(0);
    }
    return b;
}

// The colours of the surface's row y, from x = 0 to width - 1.
inline std::vector<COLORREF> surfacerow(HDC dc, int y, int width)
{
    std::vector<COLORREF> r;
    for (int x = 0; x < width; x++)
        r.push_back(winsurfacepixel(dc, x, y));
    return r;
}

}  // namespace testdib
