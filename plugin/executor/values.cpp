/* Values and their conversions: copying a value, reading it as a boolean,
 * a number (with the number messages), an integer or a measurement, handing
 * it on as a Windows Latin or a NUL-terminated text, and making a value of
 * a boolean, an integer or a given text. */
#include <cmath>
#include <cstring>

#include "executor/exec.h"
#include "foundation/encodings.h"
#include "foundation/messages.h"
#include "foundation/ustring.h"

/* Units of the buffer a measurement is read from. */
constexpr int32 measureunits = 32;
/* Units valuesetcstr writes at most. */
constexpr int32 cstrunits = 256;

/* Reports item of the execution list with the whole value as the culprit;
 * -1. */
static int16 valueerror(const value* v, int16 item)
{
    return execerror(v->length, strq_exec, item, v->text);
}

void valuecopy(value* dst, const value* src)
{
    if (dst == src)
        return;
    *dst = *src;
    /* A text in src's own inline buffer moves with the copy. */
    if (src->text >= src->inbuf && src->text < src->inbuf + valueinline)
        dst->text = dst->inbuf + (src->text - src->inbuf);
}

int16 valuetobool(const value* v, int16* out, bool report)
{
    int32 truelen = ustrlen(runtrue);
    int32 falselen = ustrlen(runfalse);
    if (v->length == truelen && ustrncasecmp(v->text, runtrue, truelen) == 0) {
        *out = 1;
        return 0;
    }
    if (v->length == falselen && ustrncasecmp(v->text, runfalse, falselen) == 0) {
        *out = 0;
        return 0;
    }
    *out = 0;
    return report ? valueerror(v, 13) : -1;
}

/* The failure of valuetonumber: the number 0, the message when asked; -1. */
static int16 numberfails(const value* v, double* out, bool report, int16 item)
{
    *out = 0;
    return report ? valueerror(v, item) : -1;
}

int16 valuetonumber(const value* v, double* out, bool emptyfails, bool report, bool point)
{
    double number = 0;
    double scale = 0.1;
    bool minus = false;
    bool seenpoint = false;
    int32 digits = 0; /* digits and the point */
    for (int32 i = 0; i < v->length; i++) {
        tunit u = v->text[i];
        if (u >= '0' && u <= '9') {
            int32 d = u - '0';
            if (seenpoint) {
                number += d * scale;
                scale *= 0.1;
            } else {
                number = number * 10 + d;
            }
            digits++;
        } else if (u == '.') {
            if (!point)
                return numberfails(v, out, report, 16);
            if (seenpoint)
                return numberfails(v, out, report, 17);
            seenpoint = true;
            digits++;
        } else if (u == '-') {
            if (minus)
                return numberfails(v, out, report, 31);
            if (digits > 0)
                return numberfails(v, out, report, 18);
            minus = true;
        } else if (u == ' ') {
            if (digits == 0)
                continue;
            /* After the digits only blanks may follow. */
            for (int32 k = i + 1; k < v->length; k++) {
                if (v->text[k] != ' ')
                    return numberfails(v, out, report, 20);
            }
            break;
        } else {
            return numberfails(v, out, report, 21);
        }
    }
    bool nodigits = digits == 0 || (digits == 1 && seenpoint);
    if (minus) {
        if (nodigits)
            return numberfails(v, out, report, 19);
        number = -number;
    }
    if (emptyfails && nodigits)
        return numberfails(v, out, report, 15);
    *out = number;
    return 0;
}

/* The number truncated toward zero and cut to its low 32 bits (two's
 * complement); 0 for what is not a finite number. */
static int32 cutto32(double d)
{
    if (!std::isfinite(d))
        return 0;
    double low = std::fmod(std::trunc(d), 4294967296.0); /* exact, in (-2^32, 2^32) */
    if (low < 0)
        low += 4294967296.0;
    return int32(uint32(low));
}

int16 valuetoint(const value* v, int32* out)
{
    double d = 0;
    if (valuetonumber(v, &d, false, true, false) != 0) {
        *out = 0;
        return -1;
    }
    *out = cutto32(d);
    return 0;
}

int16 valuetomeasure(const value* v, xtfixed* out, int32 kind, xtfixed minimum, xtfixed maximum)
{
    tunit buf[measureunits];
    xtfixed n = 0;
    /* A text that does not fit is reported by the copy, then as malformed. */
    if (valuetoustr(v, buf, measureunits) != 0 || ustrtonum(buf, &n, kind, 0) != 0) {
        *out = 0;
        return valueerror(v, 49);
    }
    if (n < minimum)
        n = minimum;
    if (n > maximum)
        n = maximum;
    *out = n;
    return 0;
}

int16 valuetomsgbuf(const value* v)
{
    int32 cap = msgbufsize - 1;
    if (!unicodetobytes(v->text, v->length, msgbuf, &cap, enc_winlatin)) {
        msgbuf[0] = 0;
        return valueerror(v, 14);
    }
    msgbuf[cap] = 0;
    return 0;
}

int16 valuetoustr(const value* v, tunit* buf, int32 capacity)
{
    if (v->length >= capacity) {
        if (capacity > 0)
            buf[0] = 0;
        return valueerror(v, 14);
    }
    std::memmove(buf, v->text, size_t(v->length) * sizeof(tunit));
    buf[v->length] = 0;
    return 0;
}

void valuesetbool(value* v, bool flag)
{
    v->text = flag ? runtrue : runfalse;
    v->length = ustrlen(v->text);
    v->flags &= uint16(~vf_record);
}

void valuesetint(value* v, int32 n)
{
    inttoustr(n, v->inbuf, valueinline); /* at most 11 units and the NUL */
    v->text = v->inbuf;
    v->length = ustrlen(v->inbuf);
    v->flags &= uint16(~vf_record);
}

void valuesetustr(value* v, const tunit* text)
{
    int32 length = ustrlen(text);
    std::memmove(v->text, text, size_t(length) * sizeof(tunit));
    v->length = length;
    v->flags &= uint16(~vf_record);
}

void valuesetcstr(value* v, const char* text)
{
    int32 cap = cstrunits;
    bytestounicode(text, int32(std::strlen(text)), v->text, &cap, enc_winlatin);
    v->length = cap;
    v->flags &= uint16(~vf_record);
}
