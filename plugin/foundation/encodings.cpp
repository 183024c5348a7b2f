/* Text encodings: the byte tables, the per-character encoders and decoders,
 * then the two bulk converters (hosts 8 and 7: UTF-16 units; host 6: Windows
 * Latin bytes). Every converter reads and writes through byte pointers and
 * picks its direction, or a temporary block, so that any overlap is safe. */
#include "foundation/encodings.h"

#include <array>
#include <bit>
#include <cstring>

#include "foundation/hostapi.h"

/* ---- tables ---- */

constexpr uint16 winlatintable[128] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, /* 80 */
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000, /* 88 */
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, /* 90 */
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178, /* 98 */
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, /* A0 */
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, /* A8 */
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, /* B0 */
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, /* B8 */
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, /* C0 */
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, /* C8 */
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, /* D0 */
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, /* D8 */
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, /* E0 */
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, /* E8 */
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, /* F0 */
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, /* F8 */
};

constexpr uint16 macromantable[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, /* 80 */
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, /* 88 */
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, /* 90 */
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, /* 98 */
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, /* A0 */
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, /* A8 */
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, /* B0 */
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, /* B8 */
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, /* C0 */
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, /* C8 */
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, /* D0 */
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, /* D8 */
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, /* E0 */
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, /* E8 */
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, /* F0 */
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, /* F8 */
};

/* Searches a table from its last entry down; 0x80 + index, or -1. */
static constexpr int32 tablebyte(const uint16* table, int32 c)
{
    for (int32 i = 127; i >= 0; --i)
        if (table[i] == c)
            return 0x80 + i;
    return -1;
}

/* ---- per-character encoders and decoders ---- */

/* The byte of c in ASCII: c itself for 0-127, else -1. */
int32 unitoascii(int32 c)
{
    return c >= 0 && c < 0x80 ? c : -1;
}

/* The Windows Latin byte of c, or -1. */
int32 unitowinlatin(int32 c)
{
    if (c < 0)
        return -1;
    return c < 0x80 ? c : tablebyte(winlatintable, c);
}

/* The Mac Roman byte of c, or -1. */
int32 unitomacroman(int32 c)
{
    if (c < 0)
        return -1;
    return c < 0x80 ? c : tablebyte(macromantable, c);
}

/* UTF-8 of c into d within room bytes: the bytes written, 0 when it does not
 * fit, -1 for c < 0. Above 0x10FFFF a single '?'. */
static int32 pututf8(int32 c, int32 room, uint8* d)
{
    if (c < 0)
        return -1;
    if (room <= 0)
        return 0;
    uint32 u = uint32(c);
    if (u <= 0x7F) {
        d[0] = uint8(u);
        return 1;
    }
    if (u <= 0x7FF) {
        if (room < 2)
            return 0;
        d[0] = uint8(0xC0 | u >> 6);
        d[1] = uint8(0x80 | (u & 0x3F));
        return 2;
    }
    if (u <= 0xFFFF) {
        if (room < 3)
            return 0;
        d[0] = uint8(0xE0 | u >> 12);
        d[1] = uint8(0x80 | (u >> 6 & 0x3F));
        d[2] = uint8(0x80 | (u & 0x3F));
        return 3;
    }
    if (u <= 0x10FFFF) {
        if (room < 4)
            return 0;
        d[0] = uint8(0xF0 | u >> 18);
        d[1] = uint8(0x80 | (u >> 12 & 0x3F));
        d[2] = uint8(0x80 | (u >> 6 & 0x3F));
        d[3] = uint8(0x80 | (u & 0x3F));
        return 4;
    }
    d[0] = '?';
    return 1;
}

/* unitoutf8: the UTF-8 of c within room bytes; the bytes written, 0 when
 * it does not fit (nothing written), -1 for c < 0. */
int32 unitoutf8(int32 c, int32 room, char* dst)
{
    if (c < 0)
        return -1;
    if (dst == nullptr)
        return 0;
    return pututf8(c, room, reinterpret_cast<uint8*>(dst));
}

/* One UTF-8 sequence from n bytes: the code point with its length in *used,
 * or -1 with *used 0 when malformed, refused or cut off. */
static int32 getutf8(const uint8* s, int32 n, int32* used)
{
    *used = 0;
    if (n <= 0)
        return -1;
    uint8 b = s[0];
    if (b < 0x80) {
        *used = 1;
        return b;
    }
    int32 len;
    uint32 c;
    if (b < 0xC0)
        return -1;                 /* a continuation byte cannot start */
    else if (b < 0xE0)
        len = 2, c = b & 0x1F;
    else if (b < 0xF0)
        len = 3, c = b & 0x0F;
    else if (b < 0xF8)
        len = 4, c = b & 0x07;
    else
        return -1;                 /* five or more leading 1-bits */
    if (len > n)
        return -1;
    for (int32 k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return -1;
        c = c << 6 | (s[k] & 0x3F);
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF)
        return -1;
    *used = len;
    return int32(c);
}

/* utf8tounit: one sequence from count bytes; the code point and its length
 * in *used, or -1 with *used 0. */
int32 utf8tounit(const char* src, int32 count, int32* used)
{
    int32 n = 0;
    int32 c = src == nullptr ? -1 : getutf8(reinterpret_cast<const uint8*>(src), count, &n);
    if (used != nullptr)
        *used = n;
    return c;
}

/* ---- shared helpers of the converters ---- */

static uintptr_t addr(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

/* True when the byte ranges [a, a + alen) and [b, b + blen) share a byte. */
static bool overlaps(const void* a, int64_t alen, const void* b, int64_t blen)
{
    return alen > 0 && blen > 0 && addr(a) < addr(b) + uint64_t(blen) &&
           addr(b) < addr(a) + uint64_t(alen);
}

static bool validencoding(int32 enc)
{
    return enc >= enc_ascii && enc <= enc_utf32be;
}

/* The checks both converters start with: *cap is taken as the room and set
 * to 0. Answers 1 (done: nothing to convert), 0 (done: invalid encoding, no
 * room or no buffer) or -1 (go on, with the room in *room). */
static int32 convstart(const void* src, int32 count, const void* dst, int32* cap, int32 enc,
                       int32* room)
{
    if (cap == nullptr)
        return 0;
    *room = *cap;
    *cap = 0;
    if (!validencoding(enc))
        return 0;
    if (count <= 0)
        return 1;
    if (*room <= 0 || src == nullptr || dst == nullptr)
        return 0;
    return -1;
}

static int32 minint(int64_t a, int64_t b)
{
    return int32(a < b ? a : b);
}

/* 16-bit and 32-bit values in a given byte order. */
static uint32 load16(const uint8* p, bool big)
{
    return big ? uint32(p[0]) << 8 | p[1] : uint32(p[1]) << 8 | p[0];
}

static uint32 load32(const uint8* p, bool big)
{
    return big ? uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3]
               : uint32(p[3]) << 24 | uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
}

static void store16(uint8* p, uint32 v, bool big)
{
    p[big ? 0 : 1] = uint8(v >> 8);
    p[big ? 1 : 0] = uint8(v);
}

static void store32(uint8* p, uint32 v, bool big)
{
    for (int32 k = 0; k < 4; ++k)
        p[big ? 3 - k : k] = uint8(v >> (8 * k));
}

/* A conversion step from n source items into room destination items; the
 * items written go to *out. Source and destination must not conflict. */
typedef bool (*convfn)(const uint8* s, int32 n, uint8* d, int32 room, int32 enc, int32* out);

/* Runs fn into a temporary block of the host's that holds `items` items of
 * `itemsize` bytes, then copies what it wrote to d. The block is sized for
 * the largest result, so the outcome equals that of a direct conversion.
 * False with nothing written when the block cannot be had. */
static bool viablock(convfn fn, const uint8* s, int32 n, uint8* d, int32 room, int32 enc,
                     int32 items, int32 itemsize, int32* out)
{
    *out = 0;
    int64_t size = int64_t(items) * itemsize;
    if (xt.mem.newptr == nullptr || xt.mem.disposeptr == nullptr || size > INT32_MAX)
        return false;
    uint8* block = static_cast<uint8*>(xt.mem.newptr(int32(size), 0));
    if (block == nullptr)
        return false;
    bool all = fn(s, n, block, room < items ? room : items, enc, out);
    std::memcpy(d, block, size_t(*out) * size_t(itemsize));
    xt.mem.disposeptr(block);
    return all;
}

#if MORVIT_HOST != 6

/* ---- hosts 8 and 7: UTF-16 units ---- */

static constexpr bool nativebig = std::endian::native == std::endian::big;

static uint32 loadunit(const uint8* p)
{
    return load16(p, nativebig);
}

static void storeunit(uint8* p, uint32 u)
{
    store16(p, u, nativebig);
}

static bool islead(uint32 u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

static bool istrail(uint32 u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

/* The character at unit i of n units (bytes at s), its width in *w: a lead
 * surrogate forms a pair with a trail surrogate after it, else stands alone. */
static int32 readchar(const uint8* s, int32 i, int32 n, int32* w)
{
    uint32 u = loadunit(s + 2 * i);
    if (islead(u) && i + 1 < n) {
        uint32 t = loadunit(s + 2 * (i + 1));
        if (istrail(t)) {
            *w = 2;
            return int32(0x10000 + (u - 0xD800) * 0x400 + (t - 0xDC00));
        }
    }
    *w = 1;
    return int32(u);
}

/* Codes 1-3: one byte per character, '?' for none, forward. Safe in place
 * whenever the destination does not start after the source. */
static bool encbytes(const uint8* s, int32 n, uint8* d, int32 room, int32 enc, int32* out)
{
    int32 i = 0, o = 0;
    while (i < n) {
        if (o == room) {
            *out = o;
            return false;
        }
        int32 w;
        int32 c = readchar(s, i, n, &w);
        int32 b = enc == enc_ascii ? unitoascii(c) : enc == enc_winlatin ? unitowinlatin(c)
                                                                         : unitomacroman(c);
        d[o++] = b < 0 ? uint8('?') : uint8(b);
        i += w;
    }
    *out = o;
    return true;
}

/* Code 4: UTF-8 sequences forward; a sequence that does not fit ends it. */
static bool encutf8(const uint8* s, int32 n, uint8* d, int32 room, int32, int32* out)
{
    int32 i = 0, o = 0;
    bool all = true;
    while (i < n) {
        int32 w;
        int32 k = o < room ? pututf8(readchar(s, i, n, &w), room - o, d + o) : 0;
        if (k <= 0) {
            all = false;
            break;
        }
        o += k;
        i += w;
    }
    *out = o;
    return all;
}

/* Codes 7 and 8: the characters that fit in whole values, written from the
 * last to the first; each value lies at or after the units it came from, so
 * this runs in place when d is at or after s. */
static bool encutf32(const uint8* s, int32 n, uint8* d, int32 room, int32 enc, int32* out)
{
    int32 fit = room / 4, chars = 0, units = 0;
    while (units < n && chars < fit) {
        int32 w;
        readchar(s, units, n, &w);
        units += w;
        ++chars;
    }
    const uint8* from = s;
    if (addr(d) < addr(s) && overlaps(d, int64_t(chars) * 4, s, int64_t(units) * 2)) {
        /* Bring the units down to the destination's start, inside the bytes
           about to be written, so the backward pass below can run in place. */
        std::memmove(d, s, size_t(units) * 2);
        from = d;
    }
    int32 end = units;
    for (int32 k = chars - 1; k >= 0; --k) {
        int32 start = end - 1;
        if (start > 0 && istrail(loadunit(from + 2 * start)) && islead(loadunit(from + 2 * (start - 1))))
            --start;
        int32 w;
        int32 c = readchar(from, start, end, &w);
        if (c < 0 || c > 0x10FFFF)
            c = '?';
        store32(d + 4 * k, uint32(c), enc == enc_utf32be);
        end = start;
    }
    *out = chars * 4;
    return units >= n;
}

/* unicodetobytes: true when all count units were converted; *cap in: the
 * room in bytes, out: the bytes written. An invalid encoding or no room
 * gives 0 bytes and false; a count of 0, 0 bytes and true. */
bool unicodetobytes(const tunit* src, int32 count, char* dst, int32* cap, int32 enc)
{
    int32 room;
    if (int32 early = convstart(src, count, dst, cap, enc, &room); early >= 0)
        return early == 1;
    const uint8* s = reinterpret_cast<const uint8*>(src);
    uint8* d = reinterpret_cast<uint8*>(dst);
    int64_t srcbytes = int64_t(count) * 2;
    int32 out = 0;
    bool all;
    switch (enc) {
    case enc_utf8: {
        /* At most 3 bytes per unit; any overlap goes through a block. */
        int32 most = minint(room, int64_t(count) * 3);
        if (overlaps(d, most, s, srcbytes))
            all = viablock(encutf8, s, count, d, room, enc, most, 1, &out);
        else
            all = encutf8(s, count, d, room, enc, &out);
        break;
    }
    case enc_utf16le:
    case enc_utf16be: {
        out = srcbytes <= room ? int32(srcbytes) : (room & ~1);
        if (d != s)
            std::memmove(d, s, size_t(out));
        if ((enc == enc_utf16be) != nativebig)
            for (int32 i = 0; i < out; i += 2)
                std::swap(d[i], d[i + 1]);
        all = out == srcbytes;
        break;
    }
    case enc_utf32le:
    case enc_utf32be:
        all = encutf32(s, count, d, room, enc, &out);
        break;
    default: {
        /* Forward is safe unless the destination starts after the source. */
        int32 most = minint(room, count);
        if (addr(d) > addr(s) && overlaps(d, most, s, srcbytes))
            all = viablock(encbytes, s, count, d, room, enc, most, 1, &out);
        else
            all = encbytes(s, count, d, room, enc, &out);
        break;
    }
    }
    *cap = out;
    return all;
}

/* The unit of a byte in codes 1-3; '?' for the byte 0 and undefined codes. */
static uint32 bytechar(uint8 b, int32 enc)
{
    uint32 c = b < 0x80 ? b : enc == enc_macroman ? macromantable[b - 0x80] : winlatintable[b - 0x80];
    return c == 0 ? '?' : c;
}

/* bytetounit: one byte as the bulk converter reads it. */
int32 bytetounit(int32 b, int32 enc)
{
    return int32(bytechar(uint8(b), enc));
}

/* Code 4: UTF-8 sequences forward; a bad one, or a pair without room, ends it. */
static bool decutf8(const uint8* s, int32 n, uint8* d, int32 room, int32, int32* out)
{
    int32 i = 0, o = 0;
    bool all = true;
    while (i < n) {
        int32 used;
        int32 c = o < room ? getutf8(s + i, n - i, &used) : -1;
        if (c < 0 || (c > 0xFFFF && room - o < 2)) {
            all = false;
            break;
        }
        if (c > 0xFFFF) {
            storeunit(d + 2 * o++, 0xD800 + (uint32(c) - 0x10000) / 0x400);
            storeunit(d + 2 * o++, 0xDC00 + (uint32(c) - 0x10000) % 0x400);
        } else {
            storeunit(d + 2 * o++, uint32(c));
        }
        i += used;
    }
    *out = o;
    return all;
}

/* Codes 7 and 8: one unit per 32-bit value, '?' above 0xFFFF, forward. */
static bool decutf32(const uint8* s, int32 n, uint8* d, int32 room, int32 enc, int32* out)
{
    int32 m = n < room ? n : room;
    for (int32 i = 0; i < m; ++i) {
        uint32 v = load32(s + 4 * i, enc == enc_utf32be);
        storeunit(d + 2 * i, v > 0xFFFF ? '?' : v);
    }
    *out = m;
    return m == n;
}

/* bytestounicode: true when all count bytes were converted; *cap in: the
 * room in units, out: the units written. An invalid encoding or no room
 * gives 0 units and false; a count of 0, 0 units and true. */
bool bytestounicode(const char* src, int32 count, tunit* dst, int32* cap, int32 enc)
{
    int32 room;
    if (int32 early = convstart(src, count, dst, cap, enc, &room); early >= 0)
        return early == 1;
    const uint8* s = reinterpret_cast<const uint8*>(src);
    uint8* d = reinterpret_cast<uint8*>(dst);
    int64_t dstbytes = int64_t(room) * 2;
    int32 out = 0;
    bool all;
    switch (enc) {
    case enc_utf8:
        if (overlaps(d, dstbytes, s, count))
            all = viablock(decutf8, s, count, d, room, enc, minint(room, count), 2, &out);
        else
            all = decutf8(s, count, d, room, enc, &out);
        break;
    case enc_utf16le:
    case enc_utf16be: {
        int32 units = count / 2;
        out = units < room ? units : room;
        if (d != s)
            std::memmove(d, s, size_t(out) * 2);
        if ((enc == enc_utf16be) != nativebig)
            for (int32 i = 0; i < out; ++i)
                std::swap(d[2 * i], d[2 * i + 1]);
        all = out == units;
        break;
    }
    case enc_utf32le:
    case enc_utf32be: {
        int32 values = count / 4;
        int32 n = values < room ? values : room;
        /* Forward is safe up to 2 bytes after the source, backward from
           2 x (n - 1) bytes after it; in between the block serves. */
        if (!overlaps(d, int64_t(n) * 2, s, int64_t(n) * 4) || addr(d) <= addr(s) + 2) {
            all = decutf32(s, values, d, room, enc, &out);
        } else if (addr(d) >= addr(s) + 2 * uint64_t(n - 1)) {
            for (int32 i = n - 1; i >= 0; --i) {
                uint32 v = load32(s + 4 * i, enc == enc_utf32be);
                storeunit(d + 2 * i, v > 0xFFFF ? '?' : v);
            }
            out = n;
            all = n == values;
        } else {
            all = viablock(decutf32, s, values, d, room, enc, n, 2, &out);
        }
        break;
    }
    default: {
        /* Codes 1-3: last to first, safe in place while the destination
           starts no more than a byte before the source. Further before it,
           the bytes first move into the upper half of the units to be
           written, and the conversion runs forward from there. */
        int32 n = count < room ? count : room;
        if (addr(d) + 1 >= addr(s) || !overlaps(d, int64_t(n) * 2, s, n)) {
            for (int32 i = n - 1; i >= 0; --i)
                storeunit(d + 2 * i, bytechar(s[i], enc));
        } else {
            std::memmove(d + n, s, size_t(n));
            for (int32 i = 0; i < n; ++i)
                storeunit(d + 2 * i, bytechar(d[n + i], enc));
        }
        out = n;
        all = n == count;
        break;
    }
    }
    *cap = out;
    return all;
}

#else

/* ---- host 6: Windows Latin bytes ---- */

/* The Windows Latin character of a byte, '?' for an undefined code. */
static int32 textbytechar(uint8 b)
{
    if (b < 0x80)
        return b;
    uint16 c = winlatintable[b - 0x80];
    return c == 0 ? '?' : c;
}

/* unitotextbyte: c below 128 itself, else its Windows Latin byte, or '?'. */
unsigned char unitotextbyte(int32 c)
{
    if (c < 0)
        return '?';
    if (c < 0x80)
        return uint8(c);
    int32 b = tablebyte(winlatintable, c);
    return b < 0 ? uint8('?') : uint8(b);
}

/* The 25 Mac Roman characters that Windows Latin lacks, and the Windows
 * Latin codes that stand for them. */
static constexpr uint8 kmacextra[25][2] = {
    {0xAD, 0x3F}, {0xB0, 0x81}, {0xB2, 0x8D}, {0xB3, 0x8E}, {0xB6, 0xF0},
    {0xB7, 0x8F}, {0xB8, 0x90}, {0xB9, 0x9A}, {0xBA, 0x9D}, {0xBD, 0x9E},
    {0xC3, 0xAD}, {0xC5, 0xB2}, {0xC6, 0xB3}, {0xD7, 0xB9}, {0xDA, 0xBC},
    {0xDE, 0xBD}, {0xDF, 0xBE}, {0xF0, 0xD0}, {0xF5, 0xA6}, {0xF9, 0xD7},
    {0xFA, 0xDD}, {0xFB, 0xDE}, {0xFD, 0xFD}, {0xFE, 0xFE}, {0xFF, 0x8A},
};

typedef std::array<uint8, 256> bytemap;

/* Mac Roman -> Windows Latin: the shared characters by their codes, the
 * others by the list above; 0 marks a byte the list fails to cover. */
static constexpr bytemap makemactowin()
{
    bytemap m{};
    for (int32 b = 0; b < 0x80; ++b)
        m[b] = uint8(b);
    for (int32 b = 0x80; b < 0x100; ++b) {
        int32 w = tablebyte(winlatintable, macromantable[b - 0x80]);
        for (const auto& e : kmacextra)
            if (e[0] == b)
                w = e[1];
        m[b] = uint8(w < 0 ? 0 : w);
    }
    return m;
}

/* Windows Latin -> Mac Roman: the inverse, with 0xA4 going to 0xDB. */
static constexpr bytemap makewintomac()
{
    bytemap from = makemactowin(), m{};
    for (int32 b = 0; b < 0x80; ++b)
        m[b] = uint8(b);
    for (int32 w = 0x80; w < 0x100; ++w) {
        m[w] = w == 0xA4 ? 0xDB : 0;
        for (int32 b = 0x80; b < 0x100; ++b)
            if (from[b] == w)
                m[w] = uint8(b);
    }
    return m;
}

/* Every byte is mapped, no two Mac Roman bytes share a Windows Latin code,
 * and the two maps are each other's inverse but for 0xA4 and 0xAD. */
static constexpr bool mapsconsistent()
{
    bytemap mw = makemactowin(), wm = makewintomac();
    for (int32 b = 0x80; b < 0x100; ++b) {
        if (mw[b] == 0 || wm[b] == 0)
            return false;
        if (b != 0xAD && wm[mw[b]] != b)
            return false;
        if (b != 0xA4 && mw[wm[b]] != b)
            return false;
    }
    return mw[0xAD] == 0x3F && wm[0xA4] == 0xDB && mw[0xDB] == 0x80;
}
static_assert(mapsconsistent());

constinit const bytemap macromantowinlatin = makemactowin();
constinit const bytemap winlatintomacroman = makewintomac();

/* bytetounit: the byte itself, or a Mac Roman byte's Windows Latin one. */
int32 bytetounit(int32 b, int32 enc)
{
    return enc == enc_macroman ? macromantowinlatin[uint8(b)] : uint8(b);
}

/* ASCII: bytes above 0x7F become '?'. */
static constexpr bytemap makeascii()
{
    bytemap m{};
    for (int32 b = 0; b < 0x100; ++b)
        m[b] = b < 0x80 ? uint8(b) : uint8('?');
    return m;
}
static constexpr bytemap kasciimap = makeascii();

/* n bytes through a map, in the direction a move would take. */
static void mapbytes(const uint8* s, int32 n, uint8* d, const bytemap& map)
{
    if (addr(d) <= addr(s))
        for (int32 i = 0; i < n; ++i)
            d[i] = map[s[i]];
    else
        for (int32 i = n - 1; i >= 0; --i)
            d[i] = map[s[i]];
}

/* A 16-bit or 32-bit value in the given byte order. */
static void storevalue(uint8* p, int32 size, uint32 v, bool big)
{
    if (size == 2)
        store16(p, v, big);
    else
        store32(p, v, big);
}

/* Code 4 outwards: each byte's character as UTF-8, forward. */
static bool encutf8(const uint8* s, int32 n, uint8* d, int32 room, int32, int32* out)
{
    int32 i = 0, o = 0;
    bool all = true;
    for (; i < n; ++i) {
        int32 k = o < room ? pututf8(textbytechar(s[i]), room - o, d + o) : 0;
        if (k <= 0) {
            all = false;
            break;
        }
        o += k;
    }
    *out = o;
    return all;
}

/* unicodetobytes: true when all count units were converted; *cap in: the
 * room in bytes, out: the bytes written. An invalid encoding or no room
 * gives 0 bytes and false; a count of 0, 0 bytes and true. */
bool unicodetobytes(const tunit* src, int32 count, char* dst, int32* cap, int32 enc)
{
    int32 room;
    if (int32 early = convstart(src, count, dst, cap, enc, &room); early >= 0)
        return early == 1;
    const uint8* s = src;
    uint8* d = reinterpret_cast<uint8*>(dst);
    int32 out = 0;
    bool all;
    switch (enc) {
    case enc_ascii:
    case enc_winlatin:
    case enc_macroman:
        out = count < room ? count : room;
        if (enc == enc_winlatin)
            std::memmove(d, s, size_t(out));
        else
            mapbytes(s, out, d, enc == enc_ascii ? kasciimap : winlatintomacroman);
        all = out == count;
        break;
    case enc_utf8: {
        int32 most = minint(room, int64_t(count) * 3);
        if (overlaps(d, most, s, count))
            all = viablock(encutf8, s, count, d, room, enc, most, 1, &out);
        else
            all = encutf8(s, count, d, room, enc, &out);
        break;
    }
    default: {
        /* Codes 5-8: one value per byte, last to first, which is safe in place
           unless the destination starts more than size - 1 bytes before the
           source; then the bytes move to the top of the values to be written
           and the conversion runs forward from there. */
        int32 size = enc <= enc_utf16be ? 2 : 4;
        bool big = enc == enc_utf16be || enc == enc_utf32be;
        int32 n = count < room / size ? count : room / size;
        if (addr(d) + uint32(size - 1) >= addr(s) || !overlaps(d, int64_t(n) * size, s, n)) {
            for (int32 i = n - 1; i >= 0; --i)
                storevalue(d + size * i, size, uint32(textbytechar(s[i])), big);
        } else {
            uint8* from = d + (size - 1) * n;
            std::memmove(from, s, size_t(n));
            for (int32 i = 0; i < n; ++i)
                storevalue(d + size * i, size, uint32(textbytechar(from[i])), big);
        }
        out = n * size;
        all = n == count;
        break;
    }
    }
    *cap = out;
    return all;
}

/* Code 4 inwards: each sequence's character as a Windows Latin byte. */
static bool decutf8(const uint8* s, int32 n, uint8* d, int32 room, int32, int32* out)
{
    int32 i = 0, o = 0;
    bool all = true;
    while (i < n) {
        int32 used;
        int32 c = o < room ? getutf8(s + i, n - i, &used) : -1;
        if (c < 0) {
            all = false;
            break;
        }
        d[o++] = unitotextbyte(c);
        i += used;
    }
    *out = o;
    return all;
}

/* Codes 5 and 6 inwards: one byte per character, a surrogate pair counting
 * as one (it has no byte); n is the number of whole units. */
static bool decutf16(const uint8* s, int32 n, uint8* d, int32 room, int32 enc, int32* out)
{
    bool big = enc == enc_utf16be;
    int32 i = 0, o = 0;
    while (i < n && o < room) {
        uint32 u = load16(s + 2 * i, big);
        ++i;
        if (u >= 0xD800 && u <= 0xDBFF && i < n) {
            uint32 t = load16(s + 2 * i, big);
            if (t >= 0xDC00 && t <= 0xDFFF) {
                ++i;
                u = 0x10000 + (u - 0xD800) * 0x400 + (t - 0xDC00);
            }
        }
        d[o++] = unitotextbyte(int32(u));
    }
    *out = o;
    return i >= n;
}

/* Codes 7 and 8 inwards: one byte per 32-bit value. */
static bool decutf32(const uint8* s, int32 n, uint8* d, int32 room, int32 enc, int32* out)
{
    int32 m = n < room ? n : room;
    for (int32 i = 0; i < m; ++i) {
        uint32 v = load32(s + 4 * i, enc == enc_utf32be);
        d[i] = v > 0x10FFFF ? uint8('?') : unitotextbyte(int32(v));
    }
    *out = m;
    return m == n;
}

/* bytestounicode: true when all count bytes were converted; *cap in: the
 * room in units, out: the units written. An invalid encoding or no room
 * gives 0 units and false; a count of 0, 0 units and true. */
bool bytestounicode(const char* src, int32 count, tunit* dst, int32* cap, int32 enc)
{
    int32 room;
    if (int32 early = convstart(src, count, dst, cap, enc, &room); early >= 0)
        return early == 1;
    const uint8* s = reinterpret_cast<const uint8*>(src);
    uint8* d = dst;
    int32 out = 0;
    bool all;
    switch (enc) {
    case enc_ascii:
    case enc_winlatin:
    case enc_macroman:
        out = count < room ? count : room;
        if (enc == enc_macroman)
            mapbytes(s, out, d, macromantowinlatin);
        else if (d != s)
            std::memmove(d, s, size_t(out));
        all = out == count;
        break;
    default: {
        /* The rest shrink or keep the size and run forward, which is safe
           while the destination starts no later than size - 1 bytes after
           the source (size: the smallest source item); beyond that, and
           overlapping, they go through a block. */
        convfn fn = enc == enc_utf8 ? decutf8 : enc <= enc_utf16be ? decutf16 : decutf32;
        int32 size = enc == enc_utf8 ? 1 : enc <= enc_utf16be ? 2 : 4;
        int32 items = count / size;
        if (addr(d) <= addr(s) + uint32(size - 1) || !overlaps(d, minint(room, items), s, count))
            all = fn(s, items, d, room, enc, &out);
        else
            all = viablock(fn, s, items, d, room, enc, minint(room, items), 1, &out);
        break;
    }
    }
    *cap = out;
    return all;
}

#endif
