/* Text functions of the language: case changes, trimming, decimals as
 * fractions, the control-character filter of file contents, the comma
 * list reader and the search for a picture file in the picture folders.
 * Results that are new texts go into the buffer out->text already points
 * at, which holds the run's maximum string length in units. */
#include <cstring>

#include "executor/exec.h"
#include "foundation/encodings.h"
#include "foundation/ustring.h"
#include "language/tree.h"

constexpr int32 listitembytes = 255; /* an item of a comma list, without its NUL */
constexpr int32 pathbytes = 255;     /* a candidate picture path, without its NUL */

/* Units the output buffer of a text function holds. */
static int32 outcapacity(void)
{
    return ex.maxstrlen > 0 ? ex.maxstrlen : 0;
}

/* A result that is a new text is no view of a record. */
static void setresult(value* out, int32 length)
{
    out->length = length;
    out->flags = uint16(out->flags & ~vf_record);
}

/* ---- case ---- */

/* The byte through the table (itself without one). */
static int32 tablemap(const uint8* table, int32 c)
{
    return table != nullptr ? table[c] : c;
}

static int32 caseup(int32 c)
{
#if MORVIT_HOST != 6
    if (c >= 128)
        return uupper(c);
#endif
    return tablemap(ex.uppertab, c);
}

static int32 casedown(int32 c)
{
#if MORVIT_HOST != 6
    if (c >= 128)
        return ulower(c);
#endif
    return tablemap(ex.lowertab, c);
}

/* textcase: the source by code points (a lead and a trail surrogate make
 * one), each mapped: upcase, downcase, or wordcase (lower case after a
 * word character, upper case otherwise). A mapped code point never takes
 * more units than it came from, so out may be the source itself; the
 * output stops before a code point that does not fit. */
void textcase(const value* src, value* out, int32 which)
{
    const tunit* s = src->text;
    int32 length = src->length;
    int32 cap = outcapacity();
    tunit* d = out->text;
    int32 i = 0, o = 0, prev = 0;
    while (i < length) {
        int32 c = s[i], w = 1;
#if MORVIT_HOST != 6
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            c = 0x10000 + (c - 0xD800) * 0x400 + (int32(s[i + 1]) - 0xDC00);
            w = 2;
        }
#endif
        int32 m;
        if (which == bi_upcase)
            m = caseup(c);
        else if (which == bi_downcase)
            m = casedown(c);
        else
            m = execwordchar(prev) ? casedown(c) : caseup(c);
        int32 units = 1;
#if MORVIT_HOST != 6
        if (m > 0xFFFF && m <= 0x10FFFF)
            units = 2;
#endif
        if (o + units > cap)
            break;
        o += uputchar(m, d + o);
        prev = c;
        i += w;
    }
    setresult(out, o);
}

/* ---- trimming ---- */

static bool inset(tunit u, const value* set)
{
    for (int32 i = 0; i < set->length; ++i)
        if (set->text[i] == u)
            return true;
    return false;
}

/* texttrim: the source without the leading and trailing units that occur
 * in the set (an empty set trims nothing). */
void texttrim(const value* src, const value* set, value* out)
{
    const tunit* s = src->text;
    int32 first = 0, end = src->length;
    while (first < end && inset(s[first], set))
        ++first;
    while (end > first && inset(s[end - 1], set))
        --end;
    int32 n = end - first;
    if (n > outcapacity())
        n = outcapacity();
    if (n > 0)
        std::memmove(out->text, s + first, size_t(n) * sizeof(tunit));
    setresult(out, n > 0 ? n : 0);
}

/* ---- decimals as fractions ---- */

/* Two fraction digits and their fraction, in the order they are searched;
 * the empty key ends the table. */
struct fracentry {
    const char* key;
    const char* fraction;
};

static constexpr fracentry fractable[] = {
    {"00", ""},     {"10", "1/10"}, {"20", "1/5"}, {"30", "3/10"}, {"40", "2/5"},
    {"50", "1/2"},  {"60", "3/5"},  {"70", "7/10"}, {"80", "4/5"}, {"90", "9/10"},
    {"33", "1/3"},  {"66", "2/3"},  {"25", "1/4"}, {"75", "3/4"},  {"16", "1/6"},
    {"83", "5/6"},  {"12", "1/8"},  {"37", "3/8"}, {"62", "5/8"},  {"87", "7/8"},
    {"", ""},
};

/* An output text that is cut at its capacity. */
struct fracout {
    tunit* text;
    int32 length;
    int32 cap;
};

static void fracput(fracout* o, int32 u)
{
    if (o->length < o->cap)
        o->text[o->length++] = tunit(u);
}

static void fracputs(fracout* o, const char* s)
{
    while (*s != '\0')
        fracput(o, uint8(*s++));
}

static void fracputn(fracout* o, const tunit* s, int32 n)
{
    for (int32 i = 0; i < n; ++i)
        fracput(o, s[i]);
}

static bool isdigitunit(int32 u)
{
    return u >= '0' && u <= '9';
}

/* textdec2frac: the first decimal fraction of the text as a fraction of
 * the table ("2.5" gives "2 1/2", "0.5" gives "1/2", "3.00" gives "3");
 * two fraction digits count, later ones are dropped; the rest of the text
 * stays as it is. out must not be the source. */
void textdec2frac(const value* src, value* out)
{
    const tunit* s = src->text;
    int32 length = src->length;
    fracout o = {out->text, 0, outcapacity()};
    int32 dot = 0;
    while (dot < length && s[dot] != '.')
        ++dot;
    fracputn(&o, s, dot);
    if (dot >= length) {
        setresult(out, o.length);
        return;
    }
    int32 p = dot + 1;
    if (p >= length || !isdigitunit(s[p])) {
        fracputn(&o, s + p, length - p);
        setresult(out, o.length);
        return;
    }
    bool whole = false;
    for (int32 i = 0; i < o.length; ++i)
        if (o.text[i] >= '1' && o.text[i] <= '9')
            whole = true;
    if (whole) {
        fracput(&o, ' ');
    } else {
        while (o.length > 0 && o.text[o.length - 1] == '0')
            --o.length;
    }
    char key[3] = {char(s[p]), '0', '\0'};
    ++p;
    if (p < length && isdigitunit(s[p]))
        key[1] = char(s[p++]);
    while (p < length && isdigitunit(s[p]))
        ++p;
    const fracentry* e = fractable;
    while (e->key[0] != '\0' && std::strcmp(e->key, key) != 0)
        ++e;
    if (e->key[0] != '\0') {
        fracputs(&o, e->fraction);
    } else {
        fracputs(&o, key);
        fracputs(&o, "/100");
    }
    if (e->key[0] != '\0' && e->fraction[0] == '\0') {
        if (o.length > 0 && o.text[o.length - 1] == ' ')
            --o.length;
        else if (o.length == 0 || !isdigitunit(o.text[o.length - 1]))
            fracput(&o, '0');
    }
    fracputn(&o, s + p, length - p);
    setresult(out, o.length);
}

/* ---- file contents ---- */

/* True for the control units a file's text must not bring in: 0-6, 8, 10,
 * 14 and 21-28. */
static bool filtered(tunit u)
{
    return u <= 6 || u == 8 || u == 10 || u == 14 || (u >= 21 && u <= 28);
}

/* textfilter: drops the filtered units in place. */
void textfilter(value* v)
{
    int32 o = 0;
    for (int32 i = 0; i < v->length; ++i)
        if (!filtered(v->text[i]))
            v->text[o++] = v->text[i];
    v->length = o;
}

/* ---- comma lists and picture folders ---- */

/* listitem: skips n - 1 commas; item n runs to the next comma or the end
 * and goes into buf as Windows Latin (255 bytes at most, and a NUL). No
 * unit left after the skipped commas: -1 (so the item after a trailing
 * comma does not exist). */
int16 listitem(int32 n, const tunit* list, int32 length, char* buf)
{
    buf[0] = '\0';
    int32 i = 0;
    for (int32 k = 1; k < n; ++k) {
        while (i < length && list[i] != ',')
            ++i;
        if (i >= length)
            return -1;
        ++i;
    }
    if (i >= length)
        return -1;
    int32 j = i;
    while (j < length && list[j] != ',')
        ++j;
    int32 bytes = listitembytes;
    unicodetobytes(list + i, j - i, buf, &bytes, enc_winlatin);
    buf[bytes] = '\0';
    return 0;
}

/* picfilesearch: for each folder of the list in turn (its first item is
 * empty, so the name alone comes first), the folder joined to the name
 * with a backslash, looked up relative to the document's folder; a
 * candidate over 255 bytes is passed over. */
bool picfilesearch(const char* name, xthandle record, const filespec* folder, const tunit* list,
                   int32 length)
{
    if (name == nullptr)
        return false;
    size_t namelen = std::strlen(name);
    char item[listitembytes + 1];
    for (int32 n = 1; listitem(n, list, length, item) == 0; ++n) {
        size_t itemlen = std::strlen(item);
        bool backslash = itemlen > 0 && item[itemlen - 1] != '\\' && name[0] != '\\';
        size_t total = itemlen + (backslash ? 1 : 0) + namelen;
        if (total > size_t(pathbytes))
            continue;
        char path[pathbytes + 1];
        std::memcpy(path, item, itemlen);
        if (backslash)
            path[itemlen] = '\\';
        std::memcpy(path + itemlen + (backslash ? 1 : 0), name, namelen + 1);
        if (picfilelocate(folder, path, record, false) == 1)
            return true;
    }
    return false;
}
