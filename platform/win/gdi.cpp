// Device contexts, palettes and bitmap drawing. A context made by the hook
// draws into an RGB surface of its own, so drawing can be read back pixel
// by pixel; the screen's context draws nowhere. Palettes are recorded, not
// applied: surfaces hold true colours.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "win/winstandin.h"

namespace {

// Keeps device contexts and palettes in maps keyed by invented handle numbers, so a handle is
// looked up and never dereferenced. StretchDIBits decodes an uncompressed bitmap into the pixels
// of a context's surface, and winsurfacepixel reads them back. SelectPalette and RealizePalette
// record what was chosen, and DeleteObject consults the selections. One lock guards the whole
// state: the public functions that use it take the lock, while the static helpers that use it
// expect it to be held already, because the mutex is not recursive.
struct surface {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;  // rows from the top
};

struct dcstate {
  std::unique_ptr<surface> surf;  // null: the screen
  HPALETTE selected = nullptr;
  bool background = false;  // how the selected palette was selected
  // A snapshot taken by RealizePalette; selecting another palette later does not change it.
  winrealized realized;
};

struct gdistate {
  std::mutex lock;
  std::map<std::uintptr_t, dcstate> dcs;
  std::map<std::uintptr_t, std::vector<PALETTEENTRY>> palettes;  // entries by handle
  std::uintptr_t lasthandle = 0x6F000000;
  HDC screen = nullptr;
  HPALETTE defaultpalette = nullptr;  // made on first use; never deleted
  bool palettedisplay = false;
};

}  // namespace

static gdistate state;

constexpr int kmaxsurface = 4096;
constexpr COLORREF knopixel = 0xFFFFFFFF;

static std::uintptr_t key(const void* h) { return reinterpret_cast<std::uintptr_t>(h); }

// Contexts and palettes draw on one counter that only goes up, so a freed number is not handed out
// again. The first handle is 0x6F000004.
static std::uintptr_t newhandle() { return state.lasthandle += 4; }

static HPALETTE defaultpalette() {
  if (state.defaultpalette == nullptr) {
    std::uintptr_t k = newhandle();
    // Black and white: realizing a context that was never given another palette therefore answers
    // 2.
    state.palettes[k] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    state.defaultpalette = reinterpret_cast<HPALETTE>(k);
  }
  return state.defaultpalette;
}

static dcstate* finddc(HDC dc) {
  auto it = state.dcs.find(key(dc));
  return it == state.dcs.end() ? nullptr : &it->second;
}

static HDC newdc(std::unique_ptr<surface> surf) {
  std::uintptr_t k = newhandle();
  dcstate& d = state.dcs[k];
  d.surf = std::move(surf);
  d.selected = defaultpalette();
  return reinterpret_cast<HDC>(k);
}

HDC GetDC(HWND) {
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    // The screen's context is made once and shared by all callers, so ReleaseDC has nothing to
    // free.
    if (state.screen == nullptr) state.screen = newdc(nullptr);
    return state.screen;
  } catch (...) {
    return nullptr;
  }
}

int ReleaseDC(HWND, HDC) { return 1; }

int GetDeviceCaps(HDC dc, int index) {
  std::lock_guard<std::mutex> hold(state.lock);
  if (finddc(dc) == nullptr || index != RASTERCAPS) return 0;
  return state.palettedisplay ? RC_PALETTE : 0;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries < 1 ||
      palette->palNumEntries > 256)
    return nullptr;
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    const PALETTEENTRY* e = palette->palPalEntry;
    std::vector<PALETTEENTRY> entries(e, e + palette->palNumEntries);
    std::uintptr_t k = newhandle();
    state.palettes[k] = std::move(entries);
    return reinterpret_cast<HPALETTE>(k);
  } catch (...) {
    return nullptr;
  }
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background) {
  std::lock_guard<std::mutex> hold(state.lock);
  dcstate* d = finddc(dc);
  // Both handles are checked before anything changes, so a refused call leaves the old selection
  // in place.
  if (d == nullptr || state.palettes.count(key(palette)) == 0) return nullptr;
  HPALETTE old = d->selected;
  d->selected = palette;
  d->background = background != 0;
  return old;
}

UINT RealizePalette(HDC dc) {
  std::lock_guard<std::mutex> hold(state.lock);
  dcstate* d = finddc(dc);
  if (d == nullptr) return UINT(GDI_ERROR);
  auto p = state.palettes.find(key(d->selected));
  if (p == state.palettes.end()) return UINT(GDI_ERROR);
  d->realized = winrealized{d->selected, d->background};
  return UINT(p->second.size());
}

BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard<std::mutex> hold(state.lock);
  auto p = state.palettes.find(key(object));
  if (p == state.palettes.end() || object == state.defaultpalette) return 0;
  // A palette still selected in a context, the screen's included, is not deleted. Select another
  // one or free the surface first; otherwise the context would name a missing entry.
  for (const auto& [k, d] : state.dcs)
    if (key(d.selected) == key(object)) return 0;
  state.palettes.erase(p);
  return 1;
}

// The colour of pixel x of a stored row; an index beyond the table is black.
static COLORREF pixelof(const std::uint8_t* row, int x, int bits, const RGBQUAD* table,
                        std::int64_t colours) {
  std::int64_t index;
  switch (bits) {
  // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
  case 1: index = row[x / 8] >> (7 - x % 8) & 1; break;
  // The even pixel is the high half: x = 2 and x = 3 both read byte 1, shifted by 4 and by 0.
  case 4: index = row[x / 2] >> (x % 2 ? 0 : 4) & 0xF; break;
  case 8: index = row[x]; break;
  default: {
    const std::uint8_t* p = row + std::int64_t(x) * 3;
    // The bytes are stored blue, green, red, while a COLORREF has red lowest: 0x30, 0x20, 0x10
    // become 0x302010.
    return COLORREF(p[2]) | COLORREF(p[1]) << 8 | COLORREF(p[0]) << 16;
  }
  }
  if (index >= colours) return 0;
  const RGBQUAD& q = table[index];
  return COLORREF(q.rgbRed) | COLORREF(q.rgbGreen) << 8 | COLORREF(q.rgbBlue) << 16;
}

// Refuses unusable arguments with 0 before taking the lock, then walks the destination pixels and
// picks a source pixel for each. The size of the bit buffer is not passed in, so the caller must
// supply the rows and the colour table that the header describes.
int StretchDIBits(HDC dc, int xdest, int ydest, int destwidth, int destheight, int xsrc,
                  int ysrc, int srcwidth, int srcheight, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS ||
      (rop != SRCCOPY && rop != SRCAND && rop != SRCPAINT))
    return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int bpp = h.biBitCount;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB ||
      (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) || h.biWidth < 1 || h.biHeight == 0 ||
      h.biHeight == INT32_MIN)
    return 0;
  std::int64_t width = h.biWidth, height = std::llabs(h.biHeight);
  // The sums are made in 64 bits, so a large offset plus a large size cannot overflow and slip
  // past the bounds.
  if (destwidth < 1 || destheight < 1 || srcwidth < 1 || srcheight < 1 || xsrc < 0 || ysrc < 0 ||
      xsrc + std::int64_t(srcwidth) > width || ysrc + std::int64_t(srcheight) > height)
    return 0;
  std::int64_t colours = 0;
  if (bpp <= 8) {
    colours = std::int64_t(1) << bpp;
    // A count of zero means a full table. A 4-bit bitmap with a count of 5 has valid indices 0 to
    // 4.
    if (h.biClrUsed != 0 && h.biClrUsed < colours) colours = h.biClrUsed;
  }
  // The table starts after the header's declared size, which may be larger than BITMAPINFOHEADER.
  const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(
      reinterpret_cast<const std::uint8_t*>(info) + h.biSize);
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, and 151 / 32 * 4 gives 16
  // bytes.
  std::int64_t stride = (width * bpp + 31) / 32 * 4;
  bool topdown = h.biHeight < 0;
  // The first row of the source rectangle as shown, counted from the top.
  std::int64_t firstrow = topdown ? ysrc : height - ysrc - srcheight;
  const std::uint8_t* base = static_cast<const std::uint8_t*>(bits);

  std::lock_guard<std::mutex> hold(state.lock);
  dcstate* d = finddc(dc);
  if (d == nullptr) return 0;
  // A valid call on the screen reports success though no pixel is stored.
  if (d->surf == nullptr) return srcheight;
  surface& s = *d->surf;
  for (int dy = 0; dy < destheight; ++dy) {
    std::int64_t y = std::int64_t(ydest) + dy;
    if (y < 0 || y >= s.height) continue;
    // Integer division repeats or drops rows: 2 source rows over 4 destination rows give the
    // offsets 0, 0, 1, 1.
    std::int64_t shown = firstrow + std::int64_t(dy) * srcheight / destheight;
    // A bottom-up bitmap stores its lowest row first. With height 10, ysrc 2 and srcheight 3,
    // firstrow is 5, which is stored row 4.
    std::int64_t stored = topdown ? shown : height - 1 - shown;
    const std::uint8_t* row = base + stored * stride;
    for (int dx = 0; dx < destwidth; ++dx) {
      std::int64_t x = std::int64_t(xdest) + dx;
      if (x < 0 || x >= s.width) continue;
      int sx = int(xsrc + std::int64_t(dx) * srcwidth / destwidth);
      COLORREF c = pixelof(row, sx, bpp, table, colours);
      COLORREF& p = s.pixels[size_t(y * s.width + x)];
      // SRCAND with a mask and then SRCPAINT with a picture keeps the surface wherever the mask is
      // white and the picture black.
      if (rop == SRCCOPY)
        p = c;
      else if (rop == SRCAND)
        p &= c;
      else
        p |= c;
    }
  }
  // The answer counts source rows, even when clipping left some or all of the destination undrawn.
  return srcheight;
}

void winsetpalettedisplay(bool palette) {
  std::lock_guard<std::mutex> hold(state.lock);
  state.palettedisplay = palette;
}

HDC winnewsurface(int width, int height, COLORREF fill) {
  if (width < 1 || height < 1 || width > kmaxsurface || height > kmaxsurface) return nullptr;
  try {
    auto s = std::make_unique<surface>();
    s->width = width;
    s->height = height;
    // The top byte is cleared here and in every later write, so no stored pixel can equal
    // knopixel.
    s->pixels.assign(size_t(width) * size_t(height), fill & 0x00FFFFFF);
    std::lock_guard<std::mutex> hold(state.lock);
    return newdc(std::move(s));
  } catch (...) {
    return nullptr;
  }
}

COLORREF winsurfacepixel(HDC dc, int x, int y) {
  std::lock_guard<std::mutex> hold(state.lock);
  dcstate* d = finddc(dc);
  if (d == nullptr || d->surf == nullptr || x < 0 || y < 0 || x >= d->surf->width ||
      y >= d->surf->height)
    return knopixel;
  return d->surf->pixels[size_t(y) * size_t(d->surf->width) + size_t(x)];
}

void winsetsurfacepixel(HDC dc, int x, int y, COLORREF colour) {
  std::lock_guard<std::mutex> hold(state.lock);
  dcstate* d = finddc(dc);
  if (d == nullptr || d->surf == nullptr || x < 0 || y < 0 || x >= d->surf->width ||
      y >= d->surf->height)
    return;
  d->surf->pixels[size_t(y) * size_t(d->surf->width) + size_t(x)] = colour & 0x00FFFFFF;
}

void winfreesurface(HDC dc) {
  std::lock_guard<std::mutex> hold(state.lock);
  dcstate* d = finddc(dc);
  // The screen's context has no surface and is kept, because state.screen goes on naming it.
  if (d != nullptr && d->surf != nullptr) state.dcs.erase(key(dc));
}

HPALETTE winselectedpalette(HDC dc) {
  std::lock_guard<std::mutex> hold(state.lock);
  dcstate* d = finddc(dc);
  return d ? d->selected : nullptr;
}

winrealized winlastrealized(HDC dc) {
  std::lock_guard<std::mutex> hold(state.lock);
  dcstate* d = finddc(dc);
  return d ? d->realized : winrealized{};
}

std::vector<PALETTEENTRY> winpaletteentries(HPALETTE palette) {
  std::lock_guard<std::mutex> hold(state.lock);
  auto p = state.palettes.find(key(palette));
  return p == state.palettes.end() ? std::vector<PALETTEENTRY>{} : p->second;
}

int winlivepalettes() {
  std::lock_guard<std::mutex> hold(state.lock);
  // The default palette is left out, so a caller that has deleted every palette it created gets 0.
  return int(state.palettes.size()) - (state.defaultpalette != nullptr);
}
