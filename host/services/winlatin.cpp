/* Text helpers of the services: Windows Latin (code page 1252) bytes to
 * UTF-16 and back, NUL-terminated and length-prefixed 8-bit strings, and
 * names compared ignoring case. Undefined bytes and characters without a
 * byte become '?'. */
#include "host/services/services.h"

#include <cstring>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace host {

/* Characters of the bytes 0x80-0x9F; 0 marks the five undefined bytes. */
static const char16_t highunits[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Byte 0x80 reads table entry 0 and gives 0x20AC; 0x81 finds a 0 there and gives '?'. Bytes
// outside 0x80-0x9F equal their code point.
char16_t latinunit(uint8_t b)
{
    if (b < 0x80 || b >= 0xA0)
        return b;
    char16_t u = highunits[b - 0x80];
    return u != 0 ? u : u'?';
}

// The control characters U+0080 to U+009F are not in the table, so they end as '?' rather than as
// the byte of the same number.
uint8_t latinbyte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return uint8_t(c);
    for (int i = 0; i < 32; ++i)
        if (highunits[i] != 0 && highunits[i] == c)
            return uint8_t(0x80 + i);
    return '?';
}

// Gives one unit per byte, zero bytes included, so the result has exactly count units unless bytes
// is null.
std::u16string latintounits(const uint8_t* bytes, size_t count)
{
    std::u16string s;
    if (bytes == nullptr)
        return s;
    s.reserve(count);
    for (size_t i = 0; i < count; ++i)
        s += latinunit(bytes[i]);
    return s;
}

std::string unitstolatin(std::u16string_view units)
{
    std::string s;
    s.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        // The bound on i + 1 comes first, so a high surrogate at the end of the view reads nothing
        // past it and becomes a single '?'.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
            ++i; /* a pair: one character, no byte */
        s += char(u >= 0xD800 && u <= 0xDFFF ? '?' : latinbyte(u));
    }
    return s;
}

std::u16string latinctext(const char* text, size_t max)
{
    if (text == nullptr)
        return {};
    // Without a NUL in the first max bytes, the text is those max bytes.
    size_t n = strnlen(text, max);
    return latintounits(reinterpret_cast<const uint8_t*>(text), n);
}

void latinput(std::u16string_view text, char* buf, size_t cap)
{
    if (buf == nullptr || cap == 0)
        return;
    std::string b = unitstolatin(text);
    // One byte is kept for the NUL: with cap 5, eight bytes are cut to four and buf[4] ends them.
    size_t n = b.size() < cap - 1 ? b.size() : cap - 1;
    std::memcpy(buf, b.data(), n);
    buf[n] = 0;
}

std::u16string pstrtext(const unsigned char* pstr)
{
    if (pstr == nullptr)
        return {};
    return latintounits(pstr + 1, pstr[0]);
}

// No capacity is passed: pstr must have room for the length byte and up to 255 bytes of text.
void pstrput(std::u16string_view text, unsigned char* pstr)
{
    if (pstr == nullptr)
        return;
    std::string b = unitstolatin(text);
    // The length must fit one byte; 300 would be stored as 44.
    size_t n = b.size() < 255 ? b.size() : 255;
    pstr[0] = uint8_t(n);
    std::memcpy(pstr + 1, b.data(), n);
}

bool samename(std::u16string_view a, std::u16string_view b)
{
    UErrorCode err = U_ZERO_ERROR;
    // Full case folding can match names of different lengths, such as "ß" and "ss".
    int32_t r = u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                                 reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()),
                                 U_FOLD_CASE_DEFAULT, &err);
    return U_SUCCESS(err) && r == 0;
}

}  // namespace host
