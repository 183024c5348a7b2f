/* Number formatting by a picture: "0" a digit always shown, "#" a digit
 * shown when needed, the thousands separator asks for grouping, the
 * decimal separator splits the picture into an integer and a fraction
 * part. The number's decimal digits are worked on as text, so numbers of
 * any length are formatted; fraction digits beyond the picture are
 * rounded away, and a round-up that carries out of the kept fraction
 * digits goes on into the integer digits. */
#include <cstring>

#include "executor/exec.h"
#include "foundation/hostapi.h"
#include "foundation/ustring.h"

/* True for a digit position of a picture. */
static bool fmtplaceholder(tunit u)
{
    return u == '0' || u == '#';
}

/* The placeholders of the picture part; its "0"s into *zeros. */
static int32 fmtcount(const tunit* pic, int32 length, int32* zeros /* OUT */)
{
    int32 places = 0;
    *zeros = 0;
    for (int32 i = 0; i < length; ++i) {
        if (fmtplaceholder(pic[i])) {
            ++places;
            if (pic[i] == '0')
                ++*zeros;
        }
    }
    return places;
}

/* fmtexpand: the picture part copied into dst with count placeholders
 * (at least its "0"s). The integer part grows by "#"s before its first
 * placeholder or shrinks by dropping placeholders from its left; the
 * fraction part keeps its first count placeholders and drops the rest. In
 * the integer part a "-" stays only for a negative number and only when no
 * placeholder comes before it. Answers the units written: at most length
 * + count. */
static int32 fmtexpand(int32 count, const tunit* pic, int32 length, bool integer, bool negative,
                       tunit* dst)
{
    int32 zeros;
    int32 places = fmtcount(pic, length, &zeros);
    if (count < zeros)
        count = zeros;
    int32 extra = count - places;
    int32 from = integer ? 0 : count; /* the first placeholder subject to change */
    int32 o = 0, k = 0;
    for (int32 i = 0; i < length; ++i) {
        tunit u = pic[i];
        if (fmtplaceholder(u)) {
            bool subject = k >= from;
            ++k;
            if (subject && extra < 0) {
                ++extra;
                continue;
            }
            for (; subject && extra > 0; --extra)
                dst[o++] = '#';
            dst[o++] = u;
        } else if (integer && u == '-') {
            if (negative && k == 0)
                dst[o++] = u;
        } else {
            dst[o++] = u;
        }
    }
    return o;
}

/* fmtfill: the placeholders of the expanded picture from the right get the
 * digits from the right, "0" once they are used up; with grouping every
 * fourth placeholder from the right becomes the thousands separator. */
static void fmtfill(tunit* pic, int32 length, const tunit* digits, int32 count, bool grouping,
                    tunit thousands)
{
    int32 k = 0;
    for (int32 i = length - 1; i >= 0; --i) {
        if (!fmtplaceholder(pic[i]))
            continue;
        ++k;
        if (grouping && k % 4 == 0)
            pic[i] = thousands;
        else
            pic[i] = count > 0 ? digits[--count] : tunit('0');
    }
}

/* The placeholders the integer part of the picture is brought to for
 * count digits: every digit position shown (the digits, at least the
 * picture's "0"s) and, with grouping, a separator per three of them. So
 * the "0"s of a picture such as "0,000" are grouped too. */
static int32 fmtintplaces(int32 count, const tunit* pic, int32 length, bool grouping)
{
    int32 zeros;
    fmtcount(pic, length, &zeros);
    int32 positions = count > zeros ? count : zeros;
    int32 seps = grouping && positions > 0 ? (positions - 1) / 3 : 0;
    return positions + seps;
}

/* fmtintpart: the integer digits by the integer part of the picture into
 * dst (room for length + fmtintplaces units); answers its length. */
static int32 fmtintpart(const tunit* digits, int32 count, const tunit* pic, int32 length,
                        bool grouping, bool negative, tunit thousands, tunit* dst)
{
    int32 places = fmtintplaces(count, pic, length, grouping);
    int32 n = fmtexpand(places, pic, length, true, negative, dst);
    fmtfill(dst, n, digits, count, grouping, thousands);
    return n;
}

/* fmtfracpart: the fraction digits (room for the picture part's "0"s
 * after them) by the fraction part of the picture into dst; answers its
 * length, at most the part's. More digits than placeholders are rounded:
 * from "5" up one is added to the last kept digit, dropping the "9"s the
 * addition carries over; *carry is set when it carries out of all of
 * them. Fewer kept digits than "0"s are padded with "0"s. */
static int32 fmtfracpart(tunit* digits, int32 count, const tunit* pic, int32 length, tunit* dst,
                         bool* carry /* OUT */)
{
    int32 zeros;
    int32 places = fmtcount(pic, length, &zeros);
    int32 kept = count;
    *carry = false;
    if (count > places) {
        kept = places;
        if (digits[places] >= '5') {
            while (kept > 0 && digits[kept - 1] == '9')
                --kept;
            if (kept > 0)
                ++digits[kept - 1];
            else
                *carry = true;
        }
    }
    while (kept < zeros)
        digits[kept++] = '0';
    int32 n = fmtexpand(kept, pic, length, false, false, dst);
    fmtfill(dst, n, digits, kept, false, 0);
    return n;
}

/* Adds one to the decimal digits (room for one more in front). */
static void fmtincrement(tunit* digits, int32* count)
{
    int32 i = *count;
    while (i > 0 && digits[i - 1] == '9')
        digits[--i] = '0';
    if (i > 0) {
        ++digits[i - 1];
        return;
    }
    std::memmove(digits + 1, digits, size_t(*count) * sizeof(tunit));
    digits[0] = '1';
    ++*count;
}

/* Units of the work buffers on the stack: ordinary numbers and pictures
 * fit them, so formatting a record's values asks the host for nothing. */
constexpr int32 fmtlocalunits = 256;

/* Work units: the local buffer when they fit it, else from the host memory
 * service; null when they cannot be had or the size does not fit. */
static tunit* fmtbuffer(int64_t units, tunit* local)
{
    if (units > 0 && units <= fmtlocalunits)
        return local;
    int64_t bytes = units * int64_t(sizeof(tunit));
    if (bytes <= 0 || bytes > 0x7FFFFFFF)
        return nullptr;
    return static_cast<tunit*>(xt.mem.newptr(int32(bytes), 0));
}

/* Gives back a buffer of fmtbuffer. */
static void fmtrelease(tunit* buffer, const tunit* local)
{
    if (buffer != local)
        xt.mem.disposeptr(buffer);
}

/* fmtnumber: the number's digits by the picture, then cut to the output's
 * capacity; *capacity becomes the result's length. When the work buffers
 * cannot be had the result is empty. */
void fmtnumber(const tunit* number, const tunit* picture, tunit thousands, tunit decimal,
               tunit* out, int32* capacity)
{
    int32 cap = *capacity;
    *capacity = 0;
    if (cap > 0)
        out[0] = 0;
    int32 numlen = ustrlen(number);
    int32 piclen = ustrlen(picture);

    /* integer digits (one more for a carry), fraction digits (room for the
     * picture's "0"s), the picture's two parts */
    int64_t idat = 0, fdat = int64_t(numlen) + 2, ipat = fdat + numlen + piclen + 1;
    int64_t fpat = ipat + piclen + 1;
    tunit worklocal[fmtlocalunits];
    tunit* work = fmtbuffer(fpat + piclen + 1, worklocal);
    if (work == nullptr)
        return;
    tunit* idigits = work + idat;
    tunit* fdigits = work + fdat;
    tunit* ipic = work + ipat;
    tunit* fpic = work + fpat;

    int32 ni = 0, nf = 0;
    bool negative = false, infrac = false;
    for (int32 i = 0; i < numlen; ++i) {
        tunit u = number[i];
        if (u >= '0' && u <= '9') {
            if (infrac)
                fdigits[nf++] = u;
            else
                idigits[ni++] = u;
        } else if (u == '-' && ni == 0 && nf == 0) {
            negative = true;
        } else if (u == decimal && !infrac) {
            infrac = true;
        }
    }

    int32 ilen = 0, flen = 0;
    bool grouping = false, split = false;
    for (int32 i = 0; i < piclen; ++i) {
        tunit u = picture[i];
        if (u == thousands)
            grouping = true;
        else if (u == decimal && !split)
            split = true;
        else if (split)
            fpic[flen++] = u;
        else
            ipic[ilen++] = u;
    }

    /* the integer result: its picture, the placeholders it may gain (one
     * more digit for a carry) and a NUL */
    int64_t iroom = int64_t(ilen) + fmtintplaces(ni + 1, ipic, ilen, grouping) + 1;
    tunit resultslocal[fmtlocalunits];
    tunit* results = fmtbuffer(iroom + flen + 1, resultslocal);
    if (results == nullptr) {
        fmtrelease(work, worklocal);
        return;
    }
    tunit* ires = results;
    tunit* fres = results + iroom;

    bool carry;
    int32 fn = fmtfracpart(fdigits, nf, fpic, flen, fres, &carry);
    fres[fn] = 0;
    if (carry)
        fmtincrement(idigits, &ni);
    int32 in = fmtintpart(idigits, ni, ipic, ilen, grouping, negative, thousands, ires);
    ires[in] = 0;

    if (cap > 0) {
        ustrcopy(out, cap, ires);
        if (ilen > 0 && fn > 0) {
            tunit sep[2] = {decimal, 0};
            ustrcat(out, cap, sep);
        }
        ustrcat(out, cap, fres);
        *capacity = ustrlen(out);
    }
    fmtrelease(results, resultslocal);
    fmtrelease(work, worklocal);
}
