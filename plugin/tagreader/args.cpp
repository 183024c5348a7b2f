/* Tag arguments: numbers (with units in parentheses), integers, string
 * tokens and names read from the input layers into the argument token;
 * their conversion through the host's measurements with defaults, ranges
 * and relative forms; backslash escapes and numeric character codes. */
#include "foundation/encodings.h"
#include "foundation/hostapi.h"
#include "tagreader/tagargs.h"

#include <cstring>

/* ---- reading ---- */

/* Ends the tag at a line end inside an argument: the line end is put back
 * so that it is still read as text. */
static bool lineendintag(tagctx* c)
{
    tagungetc(c);
    c->scanstate = tagscan_text;
    c->error = tagerr_lineend;
    return false;
}

static bool endofinput(tagctx* c)
{
    c->error = tagerr_eoi;
    return false;
}

/* The parenthesised form of a number: everything up to ")", leading
 * blanks skipped, runs of blanks kept as one, one trailing blank removed. */
static bool readparenthesised(tagctx* c)
{
    int32 len = 0;
    bool over = false;
    for (;;) {
        int32 ch = taggetc(c);
        if (ch < 0)
            return endofinput(c);
        if (ch == taglineend)
            return lineendintag(c);
        if (ch == ')')
            break;
        if (tagisblank(ch)) {
            if (len == 0 || tagisblank(c->token[len - 1]))
                continue;
        } else if (ch < 32) {
            continue;
        } else {
            ch = tagwholechar(c, ch);
        }
        if (!over && !tagtokput(c, &len, ch))
            over = true;
    }
    if (over) {
        c->error = tagerr_toklong;
        return false;
    }
    if (len > 0 && tagisblank(c->token[len - 1]))
        c->token[--len] = 0;
    return true;
}

/* Begins an argument: the token emptied, blanks and tabs skipped, the
 * first unit into *first. The end of input (error 12) and a line end (put
 * back, error 13) fail and end the tag; ">" ends the tag, which leaves the
 * argument empty. */
static bool argbegin(tagctx* c, int32* first)
{
    c->token[0] = 0;
    int32 ch = tagskipblanks(c);
    if (ch < 0)
        return endofinput(c);
    if (ch == taglineend)
        return lineendintag(c);
    if (ch == '>')
        c->scanstate = tagscan_text;
    *first = ch;
    return true;
}

/* Reads one numeric argument into the token: after blanks, "$", a
 * parenthesised text, or full stops and digits with a leading minus (the
 * first other unit is put back). ">" ends the tag and leaves the token
 * empty. false with the error set when it cannot be read. */
static bool readnumber(tagctx* c)
{
    int32 ch = 0;
    if (!argbegin(c, &ch))
        return false;
    if (ch == '>')
        return true;
    if (ch == '$') {
        c->token[0] = '$';
        c->token[1] = 0;
        return true;
    }
    if (ch == '(')
        return readparenthesised(c);
    int32 len = 0;
    bool over = false;
    while (ch == '.' || tagisdigit(ch) || (ch == '-' && len == 0 && !over)) {
        if (!over && !tagtokput(c, &len, ch))
            over = true;
        ch = taggetc(c);
    }
    if (ch >= 0)
        tagungetc(c);
    if (over) {
        c->error = tagerr_toklong;
        return false;
    }
    return true;
}

/* tagreadmeasure: one numeric argument, converted by tagparsemeasure. */
bool tagreadmeasure(tagctx* c, xtfixed* value, xtfixed def, int32 flags, xtfixed min, xtfixed max)
{
    return readnumber(c) && tagparsemeasure(c, value, def, flags, min, max);
}

/* tagreadint: one integer argument; relative forms and "$" as the flags
 * allow, values out of the range clamped. */
bool tagreadint(tagctx* c, int16* value, int16 def, int16 min, int16 max, int32 flags)
{
    return readnumber(c) &&
           tagparseint(c, value, def, min, max, flags & (measure_relative | measure_default));
}

/* tagreadtoken: one string argument into the token: a quoted string, "$"
 * for the default text (8-bit, null for none), or a single character;
 * ">" ends the tag with an empty token. */
bool tagreadtoken(tagctx* c, const char* def)
{
    int32 ch = 0;
    if (!argbegin(c, &ch))
        return false;
    if (ch == '>')
        return true;
    if (ch == '$') {
        ustrfromcstr(c->token, tagtokensize, def != nullptr ? def : "");
        return true;
    }
    int32 len = 0;
    if (!tagisquote(ch)) {
        ch = tagargunit(c, ch);
        if (ch > 0)
            tagtokput(c, &len, ch);
        return true;
    }
    bool over = false;
    for (;;) {
        ch = taggetc(c);
        if (ch < 0)
            return endofinput(c);
        if (ch == taglineend)
            return lineendintag(c);
        if (tagisquote(ch))
            break;
        ch = tagargunit(c, ch);
        if (ch > 0 && !over && !tagtokput(c, &len, ch))
            over = true;
    }
    if (over) {
        c->error = tagerr_quotelong;
        return false;
    }
    return true;
}

/* tagreadname: characters into the token up to one of the 8-bit
 * delimiters, which is consumed and answered, or -1 at the end of input.
 * A backslash escapes the next character; control characters are
 * dropped; characters beyond the token's room are dropped and set
 * *overflow. */
int32 tagreadname(tagctx* c, bool* overflow, const char* delimiters)
{
    int32 len = 0;
    c->token[0] = 0;
    if (overflow != nullptr)
        *overflow = false;
    for (;;) {
        int32 ch = taggetc(c);
        if (ch < 0)
            return -1;
        if (ch != '\\' && ch > 0 && ch < 256 && std::strchr(delimiters, char(ch)) != nullptr)
            return ch;
        ch = tagargunit(c, ch);
        if (ch > 0 && !tagtokput(c, &len, ch) && overflow != nullptr)
            *overflow = true;
    }
}

/* ---- conversion ---- */

/* The host's measure kind for the conversion flags. */
static int32 measurekind(int32 flags)
{
    if (flags & measure_percent)
        return measkind_percent;
    if (flags & measure_number)
        return measkind_number;
    return measkind_length;
}

/* The value of a relative form ".+n", ".-n", ".*n" or "./n" applied to
 * cur, into *v; false with error 9 when n cannot be read. */
static bool relative(tagctx* c, int64_t cur, int32 flags, int64_t* v)
{
    int32 op = c->token[1];
    int32 kind = op == '*' || op == '/' ? measkind_number : measurekind(flags);
    xtfixed n = 0;
    if (ustrtonum(c->token + 2, &n, kind, 0) != 0) {
        c->error = tagerr_measure;
        return false;
    }
    switch (op) {
    case '+': *v = cur + n; break;
    case '-': *v = cur - n; break;
    case '*': *v = xt.mem.fixmul(xtfixed(cur), n); break;
    default: *v = n == 0 ? 0x7FFF0000 : xt.mem.fixdiv(xtfixed(cur), n); break;
    }
    return true;
}

/* tagparsemeasure: the token as a 16.16 value by the flags (measure_...):
 * "$" the default, relative forms on the current *value, else the host's
 * reading of the text as a length, a number or a percentage; then the
 * range: refused (error 10) or clamped. *value is unchanged on failure. */
bool tagparsemeasure(tagctx* c, xtfixed* value, xtfixed def, int32 flags, xtfixed min, xtfixed max)
{
    static const tunit zero[] = {'0', '.', '0', 0};
    tunit* t = c->token;
    int32 len = 0;
    for (; t[len] != 0; ++len)
        if (t[len] == tagopenquote || t[len] == tagclosequote)
            t[len] = '"';
    int64_t v = 0;
    if (len == 1 && t[0] == '$') {
        if ((flags & measure_default) == 0) {
            c->error = tagerr_nodefault;
            return false;
        }
        v = def;
    } else if ((flags & measure_relative) && len >= 1 && t[0] == '.' &&
               (len == 1 || (len >= 3 && (t[1] == '+' || t[1] == '-' || t[1] == '*' ||
                                          t[1] == '/')))) {
        if (len == 1)
            return true; /* a lone full stop keeps the current value */
        if (!relative(c, *value, flags, &v))
            return false;
    } else {
        xtfixed n = 0;
        if (ustrtonum(len == 0 ? zero : t, &n, measurekind(flags), 0) != 0) {
            c->error = tagerr_measure;
            return false;
        }
        v = n;
    }
    if (v < min || v > max) {
        if (flags & measure_refuse) {
            c->error = tagerr_range;
            return false;
        }
        v = v < min ? min : max;
    }
    *value = xtfixed(v);
    return true;
}

/* tagparseint: the token as an integer: converted as a plain 16.16 number
 * on value x 65536 and stored rounded down (-1.5 gives -2). */
bool tagparseint(tagctx* c, int16* value, int16 def, int16 min, int16 max, int32 flags)
{
    xtfixed v = int32(*value) * 65536;
    int32 f = (flags & (measure_relative | measure_refuse | measure_default)) | measure_number;
    if (!tagparsemeasure(c, &v, int32(def) * 65536, f, int32(min) * 65536, int32(max) * 65536))
        return false;
    *value = int16(v >> 16);
    return true;
}

/* tagtokenis: whether the token is exactly the one character ch (a
 * surrogate pair taken whole), compared through ulower when asked. */
bool tagtokenis(tagctx* c, int32 ch, bool ignorecase)
{
    const tunit* t = c->token;
    if (ustrcharcount(t) != 1)
        return false;
    int32 first = t[0];
#if MORVIT_HOST != 6
    if (first >= 0xD800 && first <= 0xDBFF && t[1] >= 0xDC00 && t[1] <= 0xDFFF)
        first = 0x10000 + (first - 0xD800) * 0x400 + (t[1] - 0xDC00);
#endif
    if (ignorecase)
        return ulower(first) == ulower(ch);
    return first == ch;
}

/* ---- escapes and character codes ---- */

/* tagargchar: the character after a backslash: a control character (or
 * the end of input) is left for the reader and gives 0; "#" a numeric
 * code; anything else itself. */
int32 tagargchar(tagctx* c, bool raw)
{
    int32 ch = taggetc(c);
    if (ch < 32) {
        if (ch >= 0)
            tagungetc(c);
        return 0;
    }
    if (ch == '#')
        return tagcharcode(c, raw);
    return tagwholechar(c, ch);
}

static int32 hexvalue(int32 ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

/* "U", an optional "+" and up to six hexadecimal digits: the code point
 * (0 without digits, "?" beyond U+10FFFF; host 6: its Windows Latin
 * byte, or "?"). */
static int32 unicodecode(tagctx* c)
{
    int32 ch = taggetc(c);
    if (ch != '+' && ch >= 0)
        tagungetc(c);
    int32 v = 0, digits = 0;
    for (; digits < 6; ++digits) {
        ch = taggetc(c);
        int32 h = hexvalue(ch);
        if (h < 0) {
            if (ch >= 0)
                tagungetc(c);
            break;
        }
        v = v * 16 + h;
    }
    if (digits == 0)
        return 0;
    if (v > 0x10FFFF)
        return '?';
#if MORVIT_HOST == 6
    return unitotextbyte(v);
#else
    return v;
#endif
}

/* tagcharcode: the character of the numeric code after "\#": "U" and
 * hexadecimal digits, or up to three decimal digits: above 255 "?", below
 * 128 the character itself, 128-255 the byte itself in raw mode and else
 * the byte's character in the code page of tagcodepage. */
int32 tagcharcode(tagctx* c, bool raw)
{
    int32 ch = taggetc(c);
    if (ch == 'U')
        return unicodecode(c);
    int32 v = 0;
    for (int32 digits = 0; digits < 3; ++digits) {
        if (!tagisdigit(ch)) {
            if (ch >= 0)
                tagungetc(c);
            break;
        }
        v = v * 10 + (ch - '0');
        if (digits < 2)
            ch = taggetc(c);
    }
    if (v > 255)
        return '?';
    if (v < 128 || raw)
        return v;
    return bytetounit(v, tagcodepage(c));
}

/* tagcodepage: the encoding of 8-bit character codes: Mac Roman after an
 * encoding tag with code 0, else Windows Latin. */
int32 tagcodepage(tagctx* c)
{
    return c->enccode == tagenc_macroman ? enc_macroman : enc_winlatin;
}
