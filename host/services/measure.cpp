/* The measurement service (xtmeasuresvc): measurement text to 16.16 values
 * and back. Faces 8 and 7 exchange string objects, face 6 length-prefixed
 * Windows Latin strings; one parser and one formatter serve all three.
 *
 * Text read (blanks, i.e. spaces and tabs, allowed around every piece):
 *   [+|-] digits [. digits]  or  [+|-] . digits,  then for
 *   kind 4   (length) an optional unit: pt (points), p (picas, 12 pt),
 *            in or " (inches, 72 pt), mm (72/25.4 pt), cm (720/25.4 pt),
 *            c (ciceros: 12 didot points, 1 didot = 0.376065 mm);
 *            no unit means points; units are matched ignoring case;
 *   kind 100 (number) nothing more;
 *   kind 101 (percent) an optional %: "50%" and "50" are both 0.5.
 * The value is rounded to the nearest 16.16 value; anything else, or a
 * value beyond 16.16, is invalid: the value 0 with *valid = 0.
 * Text written: the value with up to 3 decimals, trailing zeros (and a
 * bare point) dropped, "-" before negatives; kind 4 in points followed by
 * "pt" ("12pt", "12.5pt"), kind 100 the bare number ("0.25"), kind 101
 * times 100 followed by "%" ("50%").
 * Text written on the other platform is Mac Roman; foreigntext maps it
 * through ICU's Mac Roman table and the Windows Latin helpers. */
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include <unicode/ucnv.h>

#include "host/services/services.h"
#include "xtapi/xtmeasure.h"

using host::group;

namespace {

/* One unit of lengths: its letters (lower case) and points per unit. */
struct lengthunit {
    const char16_t* name;
    double points;
};

}  // namespace

/* Longer names before their prefixes ("pt" before "p", "cm" before "c"). */
static const lengthunit lengthunits[] = {
    {u"pt", 1.0},
    {u"in", 72.0},
    {u"\"", 72.0},
    {u"mm", 72.0 / 25.4},
    {u"cm", 720.0 / 25.4},
    {u"p", 12.0},
    {u"c", 12.0 * 0.376065 * 72.0 / 25.4},
    {nullptr, 0},
};

static bool isblank16(char16_t u)
{
    return u == u' ' || u == u'\t';
}

static char16_t lower16(char16_t u)
{
    return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
}

/* The text's value as a 16.16 number, or nothing when it is no valid
 * measurement of the kind. */
static std::optional<xtfixed> parsemeasure(std::u16string_view t, int32 kind)
{
    if (kind != measkind_length && kind != measkind_number && kind != measkind_percent)
        return std::nullopt;
    size_t i = 0, n = t.size();
    auto skipblanks = [&] {
        while (i < n && isblank16(t[i]))
            ++i;
    };
    skipblanks();
    std::string num;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        num += char(t[i++]) == '-' ? "-" : "";
    size_t digits = 0;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') {
        num += char(t[i++]);
        ++digits;
    }
    if (i < n && t[i] == u'.') {
        num += '.';
        ++i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') {
            num += char(t[i++]);
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
    if (ec != std::errc() || end != num.data() + num.size())
        return std::nullopt;
    skipblanks();
    if (kind == measkind_length) {
        for (const lengthunit* u = lengthunits; u->name; ++u) {
            std::u16string_view name(u->name);
            if (n - i >= name.size()) {
                bool same = true;
                for (size_t k = 0; k < name.size(); ++k)
                    same = same && lower16(t[i + k]) == name[k];
                if (same) {
                    v *= u->points;
                    i += name.size();
                    break;
                }
            }
        }
    } else if (kind == measkind_percent) {
        if (i < n && t[i] == u'%')
            ++i;
        v /= 100.0;
    }
    skipblanks();
    if (i != n)
        return std::nullopt;
    double f = std::nearbyint(v * 65536.0);
    if (!(f >= -2147483648.0 && f <= 2147483647.0))
        return std::nullopt;
    return xtfixed(f);
}

/* v x scale with up to 3 decimals, trailing zeros dropped. */
static std::string fixedtext(xtfixed v, int64_t scale)
{
    int64_t n = int64_t(v) * scale * 1000;
    int64_t q = n >= 0 ? (n + 32768) / 65536 : -((-n + 32768) / 65536);
    std::string s = q < 0 ? "-" : "";
    uint64_t a = q < 0 ? uint64_t(-q) : uint64_t(q);
    s += std::to_string(a / 1000);
    unsigned frac = unsigned(a % 1000);
    if (frac != 0) {
        char d[4] = {char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10), 0};
        std::string ds(d);
        while (ds.back() == '0')
            ds.pop_back();
        s += '.' + ds;
    }
    return s;
}

/* The text of a value of the kind; nothing for an unknown kind. */
static std::optional<std::u16string> formatmeasure(xtfixed v, int32 kind)
{
    std::string s;
    switch (kind) {
    case measkind_length: s = fixedtext(v, 1) + "pt"; break;
    case measkind_number: s = fixedtext(v, 1); break;
    case measkind_percent: s = fixedtext(v, 100) + "%"; break;
    default: return std::nullopt;
    }
    return std::u16string(s.begin(), s.end());
}

/* The common end of texttovalue. */
static int32 givevalue(std::optional<xtfixed> r, xtfixed* value, int32* valid)
{
    *value = r ? *r : 0;
    *valid = r ? 1 : 0;
    return 0;
}

template <int H>
static int32 texttovalue(xthstr text, xtfixed* value, int32 kind, int32 /*flag*/, int32* valid)
{
    bool fail = host::failcall(group::measure, "texttovalue", H);
    if (value == nullptr || valid == nullptr)
        return -1;
    *value = 0;
    *valid = 0;
    if (fail)
        return xtnomem;
    const std::u16string* t = host::hstrget(text);
    if (t == nullptr)
        return -43;
    return givevalue(parsemeasure(*t, kind), value, valid);
}

template <int H>
static int32 valuetotext(xtfixed value, int32 kind, xthstr* out, int32* ok)
{
    bool fail = host::failcall(group::measure, "valuetotext", H);
    if (out == nullptr || ok == nullptr)
        return -1;
    *out = nullptr;
    *ok = 0;
    if (fail)
        return xtnomem;
    std::optional<std::u16string> s = formatmeasure(value, kind);
    if (!s)
        return -1;
    *out = host::hstrmake(std::move(*s));
    *ok = 1;
    return 0;
}

static int32 texttovalue6(const unsigned char* pstr, xtfixed* value, int32 kind, int32 /*flag*/,
                          int32* valid)
{
    bool fail = host::failcall(group::measure, "texttovalue", 6);
    if (value == nullptr || valid == nullptr)
        return -1;
    *value = 0;
    *valid = 0;
    if (fail)
        return xtnomem;
    if (pstr == nullptr)
        return -1;
    return givevalue(parsemeasure(host::pstrtext(pstr), kind), value, valid);
}

static int32 valuetotext6(xtfixed value, int32 kind, unsigned char* pstr, int32* ok)
{
    bool fail = host::failcall(group::measure, "valuetotext", 6);
    if (pstr == nullptr || ok == nullptr)
        return -1;
    *ok = 0;
    if (fail)
        return xtnomem;
    std::optional<std::u16string> s = formatmeasure(value, kind);
    if (!s)
        return -1;
    host::pstrput(*s, pstr);
    *ok = 1;
    return 0;
}

/* Mac Roman bytes to Windows Latin in place: bytes below 0x80 are the
 * same in both; every other byte goes through its character. */
template <int H>
static int32 foreigntext(unsigned char* text, int32 count)
{
    if (host::failcall(group::measure, "foreigntext", H))
        return xtnomem;
    if (count < 0 || (text == nullptr && count > 0))
        return -1;
    UErrorCode e = U_ZERO_ERROR;
    UConverter* mac = ucnv_open("macintosh", &e);
    if (U_FAILURE(e))
        return -1;
    for (int32 i = 0; i < count; ++i) {
        if (text[i] < 0x80)
            continue;
        UChar u[2] = {0, 0};
        e = U_ZERO_ERROR;
        int32_t n = ucnv_toUChars(mac, u, 2, reinterpret_cast<const char*>(text + i), 1, &e);
        text[i] = U_SUCCESS(e) && n == 1 ? host::latinbyte(u[0]) : uint8_t('?');
    }
    ucnv_close(mac);
    return 0;
}

template <int H>
static const xtmeasuresvc<H> measuresvc = {
    texttovalue<H>, /* texttovalue */
    valuetotext<H>, /* valuetotext */
    foreigntext<H>, /* foreigntext */
};

static const xtmeasuresvc<6> measuresvc6 = {
    texttovalue6, /* texttovalue */
    valuetotext6, /* valuetotext */
    foreigntext<6>, /* foreigntext */
};

host::servicetable host::measuretable(int face)
{
    switch (face) {
    case 8: return {&measuresvc<8>, sizeof(xtmeasuresvc<8>)};
    case 7: return {&measuresvc<7>, sizeof(xtmeasuresvc<7>)};
    case 6: return {&measuresvc6, sizeof(xtmeasuresvc<6>)};
    default: return {nullptr, 0};
    }
}
