/* The link-marker codec: the encoder writes each present field whole or
 * fails; the decoder reads field by field, checking every header and length
 * against the bytes that remain and every text against its field's room.
 * Texts are written as UTF-8 and read as UTF-8 or Windows Latin. */
#include "foundation/linkrec.h"

#include <cstring>

#include "foundation/encodings.h"
#include "foundation/ustring.h"
#include "win/windows.h"

/* The digit text of a number field is read into a buffer of this size, so
 * it holds at most 15 characters. */
static constexpr int32 numbermax = 16;
/* Room for a text converted to UTF-8: 255 units take at most 765 bytes. */
static constexpr int32 utf8max = 1024;

void linkrecclear(linkrec* r)
{
    std::memset(r, 0, sizeof *r);
}

/* ---- encoding ---- */

/* Where the encoder writes: the buffer, its capacity and the bytes used. */
struct linkwriter {
    uint8* out;
    int32 cap;
    int32 len;
};

/* Appends one whole field: the form and field letters, the length digits
 * (ndigits of them; none for 0) of vlen, and vlen value bytes. False, with
 * nothing written, when it does not fit in what is left. */
static bool putfield(linkwriter* w, char form, char letter, int32 ndigits, const char* value,
                     int32 vlen)
{
    int32 need = 2 + ndigits + vlen;
    if (need > w->cap - w->len)
        return false;
    uint8* p = w->out + w->len;
    *p++ = uint8(form);
    *p++ = uint8(letter);
    int32 divisor = 1;
    for (int32 i = 1; i < ndigits; i++)
        divisor *= 10;
    for (int32 i = 0; i < ndigits; i++) {
        *p++ = uint8('0' + vlen / divisor % 10);
        divisor /= 10;
    }
    if (vlen > 0)
        std::memcpy(p, value, size_t(vlen));
    w->len += need;
    return true;
}

/* A number field: absent for 0; "D" with one digit for 1 to 9; else its
 * decimal text with "N" and one length digit, or "M" and two when the text
 * has 10 or more characters. */
static bool putnumber(linkwriter* w, char letter, int32 v)
{
    if (v == 0)
        return true;
    if (v >= 1 && v <= 9) {
        char digit = char('0' + v);
        if (3 > w->cap - w->len)
            return false;
        w->out[w->len] = 'D';
        w->out[w->len + 1] = uint8(letter);
        w->out[w->len + 2] = uint8(digit);
        w->len += 3;
        return true;
    }
    char text[16];
    int32 k = wsprintfA(text, "%ld", LONG(v));
    return k <= 9 ? putfield(w, 'N', letter, 1, text, k) : putfield(w, 'M', letter, 2, text, k);
}

/* A text field: absent when empty; else its UTF-8 form with "Z" (at most 9
 * bytes), "Y" (10 to 99) or "X" (100 to 999) and its length. */
static bool puttext(linkwriter* w, char letter, const tunit* s, int32 cap)
{
    int32 n = ustrnlen(s, cap - 1);
    if (n == 0)
        return true;
    char utf8[utf8max];
    int32 len = utf8max;
    if (!unicodetobytes(s, n, utf8, &len, enc_utf8))
        return false;
    if (len <= 9)
        return putfield(w, 'Z', letter, 1, utf8, len);
    if (len <= 99)
        return putfield(w, 'Y', letter, 2, utf8, len);
    if (len <= 999)
        return putfield(w, 'X', letter, 3, utf8, len);
    return false;
}

/* A flag field "B" and its letter when the flag is set. */
static bool putflag(linkwriter* w, const linkrec* r, uint8 flag, char letter)
{
    return (r->flags & flag) == 0 || putfield(w, 'B', letter, 0, nullptr, 0);
}

int16 linkrecencode(int32 cap, void* buf, int32* outlen, const linkrec* r)
{
    *outlen = 0;
    if (cap < 0 || (cap > 0 && buf == nullptr))
        return 0;
    linkwriter w = {static_cast<uint8*>(buf), cap, 0};
    bool ok = putnumber(&w, 'E', r->evalue) && putflag(&w, r, linkflag_p, 'P') &&
              putflag(&w, r, linkflag_t, 'T') && putflag(&w, r, linkflag_u, 'U') &&
              putflag(&w, r, linkflag_o, 'O') && putnumber(&w, 'C', r->cvalue) &&
              puttext(&w, 'D', r->dtext, linkdmax) && puttext(&w, 'K', r->key, linkkeymax) &&
              puttext(&w, 'F', r->ftext, linkfmax) && putnumber(&w, '#', r->number) &&
              puttext(&w, 'S', r->stext, linksmax);
    if (!ok) {
        /* Nothing of a failed encoding may pass for a marker. */
        if (cap > 0)
            w.out[0] = 0;
        return 0;
    }
    *outlen = w.len;
    return 1;
}

/* ---- decoding ---- */

/* The value of n length digits at p; -1 when one of them is no digit. */
static int32 readlength(const uint8* p, int32 n)
{
    int32 v = 0;
    for (int32 i = 0; i < n; i++) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

/* Reads the n characters at p as a signed decimal number: an optional
 * sign and at least one digit, nothing else, within the 32-bit range. */
static bool readnumber(const uint8* p, int32 n, int32* value)
{
    if (n <= 0 || n >= numbermax)
        return false;
    char text[numbermax];
    std::memcpy(text, p, size_t(n));
    text[n] = 0;
    const char* s = text;
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    if (*s == 0)
        return false;
    int64_t v = 0;
    for (; *s != 0; s++) {
        if (*s < '0' || *s > '9')
            return false;
        v = v * 10 + (*s - '0');
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    *value = int32(v);
    return true;
}

/* The number field that the letter chooses; null for another letter (the
 * value is then read and dropped). */
static int32* numberfield(linkrec* r, uint8 letter)
{
    switch (letter) {
    case '#':
        return &r->number;
    case 'C':
        return &r->cvalue;
    case 'E':
        return &r->evalue;
    default:
        return nullptr;
    }
}

/* The text field that the letter chooses and its capacity; null for
 * another letter (its bytes are passed over). */
static tunit* textfield(linkrec* r, uint8 letter, int32* cap)
{
    switch (letter) {
    case 'D':
        *cap = linkdmax;
        return r->dtext;
    case 'K':
        *cap = linkkeymax;
        return r->key;
    case 'F':
        *cap = linkfmax;
        return r->ftext;
    case 'S':
        *cap = linksmax;
        return r->stext;
    default:
        *cap = 0;
        return nullptr;
    }
}

/* The flag bit of a "B" field's letter; 0 for any other letter. */
static uint8 flagbit(uint8 letter)
{
    switch (letter) {
    case 'P':
        return linkflag_p;
    case 'T':
        return linkflag_t;
    case 'U':
        return linkflag_u;
    case 'O':
        return linkflag_o;
    default:
        return 0;
    }
}

/* The length digits of a text form (0 for none) and its encoding. */
static int32 textform(uint8 form, int32* enc)
{
    switch (form) {
    case 'Z':
        *enc = enc_utf8;
        return 1;
    case 'Y':
        *enc = enc_utf8;
        return 2;
    case 'X':
        *enc = enc_utf8;
        return 3;
    case 'T':
        *enc = enc_winlatin;
        return 1;
    case 'U':
        *enc = enc_winlatin;
        return 2;
    case 'S':
        *enc = enc_winlatin;
        return 3;
    default:
        *enc = 0;
        return 0;
    }
}

/* Reads the field at t[pos] of len bytes; the bytes it took, or 0 when it
 * is malformed. */
static int32 readfield(const uint8* t, int32 pos, int32 len, linkrec* r)
{
    int32 left = len - pos;
    uint8 form = t[pos];
    if (form == 'B') {
        if (left < 2)
            return 0;
        r->flags |= flagbit(t[pos + 1]);
        return 2;
    }
    if (form == 'D') {
        /* the value byte minus '0', whatever the byte */
        if (left < 3)
            return 0;
        int32* field = numberfield(r, t[pos + 1]);
        if (field != nullptr)
            *field = int32(t[pos + 2]) - '0';
        return 3;
    }
    if (form == 'N' || form == 'M') {
        int32 ndigits = form == 'N' ? 1 : 2;
        if (left < 2 + ndigits)
            return 0;
        int32 n = readlength(t + pos + 2, ndigits);
        if (n < 0 || n > left - 2 - ndigits)
            return 0;
        int32 v = 0;
        if (!readnumber(t + pos + 2 + ndigits, n, &v))
            return 0;
        int32* field = numberfield(r, t[pos + 1]);
        if (field != nullptr)
            *field = v;
        return 2 + ndigits + n;
    }
    int32 enc = 0;
    int32 ndigits = textform(form, &enc);
    if (ndigits == 0 || left < 2 + ndigits)
        return 0;
    int32 n = readlength(t + pos + 2, ndigits);
    if (n < 0 || n > left - 2 - ndigits)
        return 0;
    int32 cap = 0;
    tunit* field = textfield(r, t[pos + 1], &cap);
    if (field != nullptr) {
        int32 units = cap - 1;
        const char* src = reinterpret_cast<const char*>(t + pos + 2 + ndigits);
        if (!bytestounicode(src, n, field, &units, enc)) {
            /* A text that does not fit (or does not decode) is no field. */
            field[0] = 0;
            return 0;
        }
        field[units] = 0;
    }
    return 2 + ndigits + n;
}

int16 linkrecdecode(const void* text, linkrec* r, int32 len)
{
    linkrecclear(r);
    if (len <= 0)
        return 1;
    if (text == nullptr)
        return 0;
    const uint8* t = static_cast<const uint8*>(text);
    for (int32 pos = 0; pos < len;) {
        int32 used = readfield(t, pos, len, r);
        if (used == 0)
            return 0;
        pos += used;
    }
    return 1;
}
