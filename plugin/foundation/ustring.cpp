/* The string library: stepping by characters, length, copy and append,
 * search and deletion, comparison and case mapping, conversions with 8-bit
 * Windows Latin strings, and numbers to and from text. Host 6 runs the same
 * code on bytes, where every character is one unit. */
#include "foundation/ustring.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "foundation/encodings.h"
#include "foundation/hostapi.h"
#include "foundation/hosttext.h"
#include "win/windows.h"

/* ---- stepping ---- */

#if MORVIT_HOST != 6
static bool islead(uint32 u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

static bool istrail(uint32 u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}
#endif

/* The character at p, its width in units in *w: two for a lead surrogate
 * followed by a trail surrogate, else one. Reads p[1] only when p[0] is not
 * the NUL, so it never reads past a string's end. */
static int32 charvalue(const tunit* p, int32* w)
{
#if MORVIT_HOST != 6
    if (islead(p[0]) && istrail(p[1])) {
        *w = 2;
        return 0x10000 + (int32(p[0]) - 0xD800) * 0x400 + (int32(p[1]) - 0xDC00);
    }
#endif
    *w = 1;
    return p[0];
}

static int32 charwidth(const tunit* p)
{
    int32 w;
    charvalue(p, &w);
    return w;
}

/* Units before the NUL or the limit, whichever comes first. */
int32 ustrnlen(const tunit* s, int32 limit)
{
    int32 n = 0;
    while (n < limit && s[n] != 0)
        ++n;
    return n;
}

/* Length of the string in a buffer of cap > 0 units. A buffer without a
 * NUL is terminated at its last unit, so it reads as full. */
template <class T> static int32 buflen(T* buf, int32 cap)
{
    int32 n = 0;
    while (n < cap && buf[n] != 0)
        ++n;
    if (n == cap) {
        buf[cap - 1] = 0;
        n = cap - 1;
    }
    return n;
}

static int16 sign(int32 a, int32 b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

/* ---- length, copy and append ---- */

/* ustrlen: units before the NUL. */
int32 ustrlen(const tunit* s)
{
    assert(s != nullptr);
    int32 n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

/* ustrcharcount: characters before the NUL. */
int32 ustrcharcount(const tunit* s)
{
    assert(s != nullptr);
    int32 n = 0;
    for (; *s != 0; s += charwidth(s))
        ++n;
    return n;
}

/* ustrcopy: src cut to cap - 1 units and a NUL; answers dst. Overlap-safe. */
tunit* ustrcopy(tunit* dst, int32 cap, const tunit* src)
{
    if (cap <= 0)
        return dst;
    int32 n = ustrnlen(src, cap - 1);
    std::memmove(dst, src, size_t(n) * sizeof(tunit));
    dst[n] = 0;
    return dst;
}

#if MORVIT_HOST != 6
/* ustrcopyn: at most min(cap - 1, count) units, up to a NUL, and a NUL;
 * answers dst. */
tunit* ustrcopyn(tunit* dst, int32 cap, const tunit* src, int32 count)
{
    if (cap <= 0)
        return dst;
    int32 n = ustrnlen(src, count < 0 ? 0 : count < cap - 1 ? count : cap - 1);
    std::memmove(dst, src, size_t(n) * sizeof(tunit));
    dst[n] = 0;
    return dst;
}
#endif

/* ustrcat: appends what fits of src and a NUL; 0 when all of it fit, -1
 * when it was cut or the buffer was already full (or cap is 0). */
int16 ustrcat(tunit* buf, int32 cap, const tunit* src)
{
    if (cap <= 0)
        return -1;
    int32 len = buflen(buf, cap);
    int32 room = cap - 1 - len;
    int32 n = ustrnlen(src, room);
    bool all = src[n] == 0;  /* read before the move, src may lie in buf */
    std::memmove(buf + len, src, size_t(n) * sizeof(tunit));
    buf[len + n] = 0;
    return all ? 0 : -1;
}

/* Units that uputchar writes for c. */
static int32 unitsof(int32 c)
{
#if MORVIT_HOST != 6
    if (c > 0xFFFF && c <= 0x10FFFF)
        return 2;
#endif
    (void)c;
    return 1;
}

/* uputchar: c as one unit or a surrogate pair (host 6: one byte); '?' for
 * what has no form. No NUL; answers the units written. */
int32 uputchar(int32 c, tunit* dst)
{
#if MORVIT_HOST == 6
    dst[0] = c >= 0 && c <= 0xFF ? tunit(c) : tunit('?');
    return 1;
#else
    if (c < 0 || c > 0x10FFFF) {
        dst[0] = '?';
        return 1;
    }
    if (c <= 0xFFFF) {
        dst[0] = tunit(c);
        return 1;
    }
    dst[0] = tunit(0xD800 + (c - 0x10000) / 0x400);
    dst[1] = tunit(0xDC00 + (c - 0x10000) % 0x400);
    return 2;
#endif
}

/* ustrappendchar: appends c and a NUL; 0, or -1 with nothing written when
 * length + units + 1 exceeds cap. */
int16 ustrappendchar(tunit* buf, int32 cap, int32 c)
{
    if (cap <= 0)
        return -1;
    int32 len = buflen(buf, cap);
    int32 units = unitsof(c);
    if (len + units + 1 > cap)
        return -1;
    uputchar(c, buf + len);
    buf[len + units] = 0;
    return 0;
}

/* ---- search, indexing and deletion ---- */

/* ustrfindchar: the first character equal to c, or null; 0 finds nothing. */
const tunit* ustrfindchar(const tunit* s, int32 c)
{
    if (c == 0)
        return nullptr;
    while (*s != 0) {
        int32 w;
        if (charvalue(s, &w) == c)
            return s;
        s += w;
    }
    return nullptr;
}

/* ustrfindany: the first unit equal to a byte of set, or null. */
const tunit* ustrfindany(const tunit* s, const char* set)
{
    if (set == nullptr || set[0] == 0)
        return nullptr;
    for (; *s != 0; ++s)
        for (const char* p = set; *p != 0; ++p)
            if (*s == tunit(uint8(*p)))
                return s;
    return nullptr;
}

/* ustrcharat: the code point at character index i (-1 the last); 0 at
 * i = the count; -1 beyond the end, for i < -1 and for -1 on "". */
int32 ustrcharat(const tunit* s, int32 i)
{
    if (i < -1)
        return -1;
    int32 k = 0, last = -1;
    while (*s != 0) {
        int32 w;
        int32 c = charvalue(s, &w);
        if (k == i)
            return c;
        last = c;
        ++k;
        s += w;
    }
    if (i == -1)
        return last;
    return i == k ? 0 : -1;
}

#if MORVIT_HOST != 6
/* ustrprevchar: the character before pos: one unit back, two when that unit
 * is the trail of a pair; never before start. */
const tunit* ustrprevchar(const tunit* start, const tunit* pos)
{
    if (pos - start <= 1)
        return start;
    const tunit* p = pos - 1;
    if (istrail(*p) && islead(p[-1]))
        --p;
    return p;
}
#endif

/* ustrdelete: removes n characters from index i in place (fewer when the
 * end comes first, nothing when i is beyond it); answers s. */
tunit* ustrdelete(tunit* s, int32 i, int32 n)
{
    if (i < 0 || n <= 0)
        return s;
    tunit* p = s;
    for (int32 k = 0; k < i; ++k) {
        if (*p == 0)
            return s;
        p += charwidth(p);
    }
    tunit* q = p;
    for (int32 k = 0; k < n && *q != 0; ++k)
        q += charwidth(q);
    std::memmove(p, q, size_t(ustrlen(q) + 1) * sizeof(tunit));
    return s;
}

/* ---- comparison ---- */

/* Character by character, optionally through ulower; stops at a NUL on
 * either side, so it never reads past one. */
static int16 cmpchars(const tunit* a, const tunit* b, bool fold)
{
    for (;;) {
        int32 wa, wb;
        int32 ca = charvalue(a, &wa), cb = charvalue(b, &wb);
        int32 fa = fold ? ulower(ca) : ca, fb = fold ? ulower(cb) : cb;
        if (fa != fb)
            return sign(fa, fb);
        if (ca == 0 || cb == 0)
            return 0;
        a += wa;
        b += wb;
    }
}

/* ustrcmp: by code point. */
int16 ustrcmp(const tunit* a, const tunit* b)
{
    return cmpchars(a, b, false);
}

/* ustrcasecmp: by code point after ulower. */
int16 ustrcasecmp(const tunit* a, const tunit* b)
{
    return cmpchars(a, b, true);
}

/* The first n units, optionally through ulower, ending at a shared NUL. */
static int16 cmpunits(const tunit* a, const tunit* b, int32 n, bool fold)
{
    for (int32 i = 0; i < n; ++i) {
        int32 fa = fold ? ulower(a[i]) : a[i], fb = fold ? ulower(b[i]) : b[i];
        if (fa != fb)
            return sign(fa, fb);
        if (a[i] == 0 || b[i] == 0)
            return 0;
    }
    return 0;
}

/* ustrncmp: the first n units by value. */
int16 ustrncmp(const tunit* a, const tunit* b, int32 n)
{
    return cmpunits(a, b, n, false);
}

/* ustrncasecmp: the first n units after ulower. */
int16 ustrncasecmp(const tunit* a, const tunit* b, int32 n)
{
    return cmpunits(a, b, n, true);
}

static int32 foldascii(int32 c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

/* ustrcasecmpcstr: character i of u through ulower against byte i of c
 * (0-255) with A-Z folded; equal when both end together. */
int16 ustrcasecmpcstr(const tunit* u, const char* c)
{
    const uint8* p = reinterpret_cast<const uint8*>(c != nullptr ? c : "");
    for (;;) {
        int32 w;
        int32 cu = ulower(charvalue(u, &w)), cb = foldascii(*p);
        if (cu != cb)
            return sign(cu, cb);
        if (*u == 0 || *p == 0)
            return 0;
        u += w;
        ++p;
    }
}

/* ustrncasecmpcstr: the first n positions of c and u, A-Z folded alone. */
int16 ustrncasecmpcstr(const char* c, const tunit* u, int32 n)
{
    const uint8* p = reinterpret_cast<const uint8*>(c != nullptr ? c : "");
    for (int32 i = 0; i < n; ++i) {
        int32 cb = foldascii(p[i]), cu = foldascii(u[i]);
        if (cb != cu)
            return sign(cb, cu);
        if (p[i] == 0 || u[i] == 0)
            return 0;
    }
    return 0;
}

#if MORVIT_HOST != 6
/* The system's answer 1, 2, 3 as -1, 0, 1; a failed call (0) as equal. */
static int16 collate(DWORD flags, const tunit* a, int32 alen, const tunit* b, int32 blen)
{
    int r = CompareStringW(LOCALE_SYSTEM_DEFAULT, flags, a, alen, b, blen);
    return r == 0 ? 0 : int16(r - 2);
}

/* ustrcollatenocase: ignoring case and accents, string sort. */
int16 ustrcollatenocase(const tunit* a, int32 alen, const tunit* b, int32 blen)
{
    return collate(NORM_IGNORECASE | NORM_IGNORENONSPACE | SORT_STRINGSORT, a, alen, b, blen);
}

/* ustrcollate: case-sensitive string sort. */
int16 ustrcollate(const tunit* a, int32 alen, const tunit* b, int32 blen)
{
    return collate(SORT_STRINGSORT, a, alen, b, blen);
}
#else
/* The system's answer minus 2 (a failed call gives -2). */
static int16 collate(DWORD flags, const tunit* a, int32 alen, const tunit* b, int32 blen)
{
    return int16(CompareStringA(LOCALE_USER_DEFAULT, flags, reinterpret_cast<LPCSTR>(a), alen,
                                reinterpret_cast<LPCSTR>(b), blen) - 2);
}

/* ustrcollatenocase: ignoring case. */
int16 ustrcollatenocase(const tunit* a, int32 alen, const tunit* b, int32 blen)
{
    return collate(NORM_IGNORECASE, a, alen, b, blen);
}

/* ustrcollate: case-sensitive. */
int16 ustrcollate(const tunit* a, int32 alen, const tunit* b, int32 blen)
{
    return collate(0, a, alen, b, blen);
}
#endif

/* ---- case mapping ---- */

#if MORVIT_HOST != 6
/* The mapping of one character by the system's single-character form. */
static int32 mapone(LPWSTR (*map)(LPWSTR), int32 c)
{
    return int32(reinterpret_cast<uintptr_t>(map(reinterpret_cast<LPWSTR>(uintptr_t(c)))) & 0xFFFF);
}

/* ulower: A-Z directly; 128-0xFFFF through CharLowerW when the host's class
 * service calls it upper case; everything else unchanged. */
int32 ulower(int32 c)
{
    if (c >= 'A' && c <= 'Z')
        return c + ('a' - 'A');
    if (c < 0x80 || c > 0xFFFF || xt.cclass.isupper == nullptr)
        return c;
    int32 yes = 0;
    if (xt.cclass.isupper(uint32(c), &yes) != 0 || yes == 0)
        return c;
    return mapone(CharLowerW, c);
}

/* uupper: up to 0xFFFF through CharUpperW when the host's class service
 * calls it lower case; everything else unchanged. */
int32 uupper(int32 c)
{
    if (c < 0 || c > 0xFFFF || xt.cclass.islower == nullptr)
        return c;
    int32 yes = 0;
    if (xt.cclass.islower(uint32(c), &yes) != 0 || yes == 0)
        return c;
    return mapone(CharUpperW, c);
}
#else
/* ulower: A-Z alone. */
int32 ulower(int32 c)
{
    return foldascii(c);
}
#endif

/* ---- 8-bit Windows Latin strings ---- */

/* ustrcatbytes: count Windows Latin bytes converted after the string and a
 * NUL; 0 when all fit; -1 when cut, or with nothing written when the buffer
 * is already full, even for no bytes. */
int16 ustrcatbytes(tunit* buf, int32 cap, const char* bytes, int32 count)
{
    if (cap <= 0)
        return -1;
    int32 len = buflen(buf, cap);
    int32 room = cap - 1 - len;
    if (room <= 0)
        return -1;
    int32 got = room;
    bool all = bytestounicode(bytes, count, buf + len, &got, enc_winlatin);
    buf[len + got] = 0;
    return all ? 0 : -1;
}

/* ustrfromcstr: empties the buffer, then appends the 8-bit string. */
int16 ustrfromcstr(tunit* buf, int32 cap, const char* s)
{
    if (cap > 0)
        buf[0] = 0;
    if (s == nullptr)
        s = "";
    return ustrcatbytes(buf, cap, s, int32(std::strlen(s)));
}

/* ustrcatcstr: appends the 8-bit string. */
int16 ustrcatcstr(tunit* buf, int32 cap, const char* s)
{
    if (s == nullptr)
        s = "";
    return ustrcatbytes(buf, cap, s, int32(std::strlen(s)));
}

/* cstrcatustr: s converted to Windows Latin after the 8-bit string and a
 * NUL; 0 when all of it fit (always for an empty s, which writes nothing),
 * -1 when cut or when the buffer was already full. */
int16 cstrcatustr(char* buf, int32 cap, const tunit* s)
{
    if (s == nullptr || s[0] == 0)
        return 0;
    if (cap <= 0)
        return -1;
    int32 len = buflen(buf, cap);
    int32 room = cap - 1 - len;
    if (room <= 0)
        return -1;
    int32 got = room;
    bool all = unicodetobytes(s, ustrlen(s), buf + len, &got, enc_winlatin);
    buf[len + got] = 0;
    return all ? 0 : -1;
}

/* ---- integers and measurements ---- */

/* ustrtoint: blanks and tabs, an optional sign, at least one digit; the
 * digits accumulate in 32 bits without an overflow check. 0, or -1 with
 * *value 0 when no digit comes. */
int16 ustrtoint(const tunit* s, int32* value)
{
    *value = 0;
    while (*s == ' ' || *s == '\t')
        ++s;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    if (*s < '0' || *s > '9')
        return -1;
    uint32 v = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        v = v * 10 + uint32(*s - '0');
    *value = int32(negative ? 0u - v : v);
    return 0;
}

/* inttoustr: '-' for a negative value, the digits of its magnitude and a
 * NUL; 0, or -1 with the buffer emptied when they need more than cap units
 * (nothing written for cap 0). */
int16 inttoustr(int32 v, tunit* buf, int32 cap)
{
    if (cap <= 0)
        return -1;
    tunit digits[10];
    int32 n = 0;
    uint32 m = v < 0 ? 0u - uint32(v) : uint32(v);
    do {
        digits[n++] = tunit('0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (n + (v < 0 ? 1 : 0) + 1 > cap) {
        buf[0] = 0;
        return -1;
    }
    int32 k = 0;
    if (v < 0)
        buf[k++] = '-';
    while (n > 0)
        buf[k++] = digits[--n];
    buf[k] = 0;
    return 0;
}

#if MORVIT_HOST != 6
/* ustrtonum: the text as a host string object, read by the host's
 * measurement service; 0 when the host made the object and found a valid
 * value (then in *value), else -1. */
int16 ustrtonum(const tunit* s, xtfixed* value, int32 kind, int32 flag)
{
    if (xt.hstr.newfromunits == nullptr || xt.hstr.release == nullptr ||
        xt.measure.texttovalue == nullptr)
        return -1;
    xthstr obj = nullptr;
    if (xt.hstr.newfromunits(s, 0, ustrlen(s), &obj) != 0 || obj == nullptr)
        return -1;
    int32 valid = 0;
    int32 r = xt.measure.texttovalue(obj, value, kind, flag, &valid);
    xt.hstr.release(obj);
    return r == 0 && valid != 0 ? 0 : -1;
}

/* numtoustr: the host's text of the value replaces the buffer's content;
 * 0, or -1 when the host failed (buffer empty) or the text was cut. */
int16 numtoustr(xtfixed value, int32 kind, tunit* buf, int32 cap)
{
    if (cap > 0)
        buf[0] = 0;
    if (xt.measure.valuetotext == nullptr)
        return -1;
    xthstr obj = nullptr;
    int32 ok = 0;
    int32 r = xt.measure.valuetotext(value, kind, &obj, &ok);
    int16 result = -1;
    if (r == 0 && ok != 0 && obj != nullptr)
        result = ustrfromhstr(buf, cap, obj) == 0 ? 0 : -1;
    if (obj != nullptr && xt.hstr.release != nullptr)
        xt.hstr.release(obj);
    return result;
}
#else
/* ustrtonum: the text as a length-prefixed string, read by the host's
 * measurement service; -1 for a text longer than such a string holds. */
int16 ustrtonum(const tunit* s, xtfixed* value, int32 kind, int32 flag)
{
    if (xt.measure.texttovalue == nullptr || ustrlen(s) > pstrmax)
        return -1;
    unsigned char p[pstrmax + 1];
    pstrfromcstr(p, pstrmax, 0, reinterpret_cast<const char*>(s));
    int32 valid = 0;
    int32 r = xt.measure.texttovalue(p, value, kind, flag, &valid);
    return r == 0 && valid != 0 ? 0 : -1;
}

/* numtoustr: the host's text of the value replaces the buffer's content;
 * 0, or -1 when the host failed (buffer empty) or the text was cut. */
int16 numtoustr(xtfixed value, int32 kind, tunit* buf, int32 cap)
{
    if (cap > 0)
        buf[0] = 0;
    if (xt.measure.valuetotext == nullptr)
        return -1;
    unsigned char p[pstrmax + 1] = {};
    int32 ok = 0;
    if (xt.measure.valuetotext(value, kind, p, &ok) != 0 || ok == 0)
        return -1;
    return ustrfrompstr(buf, cap, p) == 0 ? 0 : -1;
}
#endif
