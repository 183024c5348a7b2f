/* What reading and writing document files share: paths and checked values
 * of the JSON text, the conversions of text, bytes, codes and 16.16
 * numbers both ways, and the box record's keyed fields. */
#include "host/docfile/docjson.h"

#include <cmath>
#include <cstdio>

namespace host::docjson {

// Throws on every call, so code after a failed check never runs and callers carry on as if the
// check held. An empty path means the root of the text and is reported as "/".
void fail(const std::string& path, std::string why)
{
    throw fault{path.empty() ? std::string("/") : path, std::move(why)};
}

// Escapes the key the JSON Pointer way, so that a slash inside a key can't be mistaken for a step
// down: key "a/b" under "/x" gives "/x/a~1b", and "~" becomes "~0".
std::string memberpath(const std::string& path, std::string_view key)
{
    std::string p = path + '/';
    for (char c : key) {
        if (c == '~')
            p += "~0";
        else if (c == '/')
            p += "~1";
        else
            p += c;
    }
    return p;
}

// The child carries its own path, so a later complaint about it names the exact place. A missing
// key is a fault here; for optional keys callers ask has() first.
node node::operator[](const char* key) const
{
    if (!j.is_object())
        fail(path, "expected an object");
    if (!j.contains(key))
        fail(memberpath(path, key), "missing");
    return {j.at(key), memberpath(path, key)};
}

node node::operator[](size_t i) const
{
    // An index past the end raises the JSON library's own exception, not a fault with a path, so
    // callers get the size from array() first and stay below it.
    return {j.at(i), path + '/' + std::to_string(i)};
}

// Answers false for a value that is no object instead of failing, so the wrong type is only
// reported once operator[] or keys() is used on it.
bool node::has(const char* key) const
{
    return j.is_object() && j.contains(key);
}

// Refuses any key outside the list, so a misspelt optional key is reported instead of being
// silently skipped. The first unknown key ends the check.
void node::keys(std::initializer_list<const char*> allowed) const
{
    if (!j.is_object())
        fail(path, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : allowed)
            if (it.key() == k) {
                known = true;
                break;
            }
        if (!known)
            fail(memberpath(path, it.key()), "unknown key");
    }
}

// Serves as type check and element count in one; callers compare the result with the length they
// need before they index.
size_t node::array() const
{
    if (!j.is_array())
        fail(path, "expected an array");
    return j.size();
}

/* ---- values ---- */

int64_t integer(const node& n, int64_t lo, int64_t hi)
{
    // The library counts signed and unsigned whole numbers as integers, but not 3.0, which is
    // refused here even though its value is whole.
    if (!n.j.is_number_integer())
        fail(n.path, "expected an integer");
    // A number above INT64_MAX would turn negative when read as int64_t and might then pass the
    // range check. It is flagged first, refused whatever hi is, and printed from its unsigned
    // value.
    bool big = n.j.is_number_unsigned() && n.j.get<uint64_t>() > uint64_t(INT64_MAX);
    int64_t v = big ? INT64_MAX : n.j.get<int64_t>();
    if (big || v < lo || v > hi)
        fail(n.path, (big ? std::to_string(n.j.get<uint64_t>()) : std::to_string(v)) +
                         " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) +
                         ")");
    return v;
}

bool boolean(const node& n)
{
    if (!n.j.is_boolean())
        fail(n.path, "expected true or false");
    return n.j.get<bool>();
}

// Gives the number in 16.16 form, rounded to the nearest 1/65536: 1.5 becomes 98304. Integers and
// fractions are both taken.
xtfixed fixed(const node& n)
{
    if (!n.j.is_number())
        fail(n.path, "expected a number");
    double x = n.j.is_number_unsigned() ? double(n.j.get<uint64_t>())
               : n.j.is_number_integer() ? double(n.j.get<int64_t>())
                                         : n.j.get<double>();
    // The range is tested after scaling and before rounding, since llround has no defined result
    // for a value that doesn't fit. 32767.99998 scales to about 2147483646.7 and rounds to
    // INT32_MAX, the largest value that passes.
    x *= 65536.0;
    /* llround takes halves away from zero, so both ends exclude the half */
    if (!std::isfinite(x) || x <= double(INT32_MIN) - 0.5 || x >= double(INT32_MAX) + 0.5)
        fail(n.path, n.j.dump() + " is out of range (-32768 to 32767.99998)");
    return xtfixed(std::llround(x));
}

/* The next code point of UTF-8 at i (advanced); -1 when the bytes are no
 * well-formed UTF-8. */
static int32 nextpoint(std::string_view s, size_t& i)
{
    // Needs i below s.size(), as the first byte is read without a check.
    auto b = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    /* the bytes that follow the first */
    int32 n = c >= 0xC2 && c < 0xE0   ? 1
              : c >= 0xE0 && c < 0xF0 ? 2
              : c >= 0xF0 && c < 0xF5 ? 3
                                      : -1;
    // A count of -1 stands for a byte that can't start a character: a continuation byte, C0 or C1
    // (only overlong forms), or F5 and up (beyond U+10FFFF). The second test catches text that
    // ends inside a character.
    if (n < 0 || s.size() - i <= size_t(n))
        return -1;
    // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    int32 v = c & (0x3F >> n);
    for (int32 k = 1; k <= n; ++k) {
        if ((b(i + size_t(k)) & 0xC0) != 0x80)
            return -1;
        v = v << 6 | (b(i + size_t(k)) & 0x3F);
    }
    // The smallest value each length may carry, by number of following bytes. E0 80 80 decodes to
    // 0, below 0x800, and is refused as overlong; surrogates and values past U+10FFFF are refused
    // too.
    static const int32 least[] = {0, 0x80, 0x800, 0x10000};
    if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v < 0xE000))
        return -1;
    // i moves only on success, so after a -1 it still points at the start of the bad sequence.
    i += size_t(n) + 1;
    return v;
}

// The loop has no step of its own because nextpoint advances i. Empty text counts as valid.
static bool validutf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();)
        if (nextpoint(s, i) < 0)
            return false;
    return true;
}

// Takes both forms that tojson writes: a string, or an array of units for text with a lone
// surrogate, which UTF-8 can't hold. Array units are only checked to fit 16 bits.
std::u16string text16(const node& n)
{
    std::u16string out;
    if (n.j.is_string()) {
        const std::string& s = n.j.get_ref<const std::string&>();
        for (size_t i = 0; i < s.size();) {
            int32 c = nextpoint(s, i);
            if (c < 0)
                fail(n.path, "not well-formed UTF-8");
            if (c >= 0x10000) {
                // Splits the point into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
                // upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
                out += char16_t(0xD800 + ((c - 0x10000) >> 10));
                out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                out += char16_t(c);
            }
        }
        return out;
    }
    if (!n.j.is_array())
        fail(n.path, "expected a string or an array of text units");
    for (size_t i = 0; i < n.j.size(); ++i)
        out += char16_t(integer(n[i], 0, 0xFFFF));
    return out;
}

// Reads back what tojson8 writes. A string's bytes are taken as they stand, while the array form
// holds bytes that are not well-formed UTF-8.
std::string text8(const node& n)
{
    if (n.j.is_string())
        return n.j.get<std::string>();
    if (!n.j.is_array())
        fail(n.path, "expected a string or an array of bytes");
    std::string out;
    for (size_t i = 0; i < n.j.size(); ++i)
        out += char(integer(n[i], 0, 255));
    return out;
}

// max bounds both forms, the number and the written character. A number may also be 0 or a
// surrogate, values that charjson writes as numbers.
char32_t character(const node& n, char32_t max)
{
    if (n.j.is_number())
        return char32_t(integer(n, 0, int64_t(max)));
    if (!n.j.is_string())
        fail(n.path, "expected a character or its number");
    const std::string& s = n.j.get_ref<const std::string&>();
    size_t i = 0;
    // The empty string is caught before nextpoint, which would read its first byte.
    int32 c = s.empty() ? -1 : nextpoint(s, i);
    // Anything left after the first code point is refused, so a letter followed by a separate
    // combining accent doesn't count as one character.
    if (c < 0 || i != s.size())
        fail(n.path, "expected one character");
    if (char32_t(c) > max)
        fail(n.path, "the character does not fit a text unit");
    return char32_t(c);
}

static int hexdigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A negative size accepts any length; otherwise the byte count must match exactly. Digits may be
// in either case.
std::vector<uint8_t> hex(const node& n, int32 size)
{
    if (!n.j.is_string())
        fail(n.path, "expected a string of hex digits");
    const std::string& s = n.j.get_ref<const std::string&>();
    if (s.size() % 2 != 0)
        fail(n.path, "hex digits come in pairs");
    std::vector<uint8_t> out;
    out.reserve(s.size() / 2);
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = hexdigit(s[i]), lo = hexdigit(s[i + 1]);
        // Reports the digit's position in the string, counted from 0, and names the first of the
        // pair when both are wrong.
        if (hi < 0 || lo < 0)
            fail(n.path, "not a hex digit at " + std::to_string(hi < 0 ? i : i + 1));
        out.push_back(uint8_t(hi << 4 | lo));
    }
    if (size >= 0 && out.size() != size_t(size))
        fail(n.path, "needs " + std::to_string(size) + " bytes, has " + std::to_string(out.size()));
    return out;
}

static bool printable(uint32 code)
{
    for (int k = 0; k < 4; ++k) {
        uint32 c = code >> (8 * k) & 0xFF;
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

/* The code of 4 printable ASCII characters; false for anything else. */
static bool codeof(const std::string& s, uint32* out)
{
    // The size is in bytes, so four accented letters in UTF-8 fail here. The first character goes
    // into the lowest byte: "abcd" gives 0x64636261. The result is stored only when the whole code
    // is good.
    if (s.size() != 4)
        return false;
    uint32 v = 0;
    for (int k = 0; k < 4; ++k)
        v |= uint32(uint8_t(s[size_t(k)])) << (8 * k);
    if (!printable(v))
        return false;
    *out = v;
    return true;
}

// Takes any 32-bit number as well, since codes with unprintable bytes have no character form;
// fourccjson writes those as numbers.
uint32 fourcc(const node& n)
{
    if (n.j.is_number())
        return uint32(integer(n, 0, 0xFFFFFFFF));
    uint32 v = 0;
    if (!n.j.is_string() || !codeof(n.j.get<std::string>(), &v))
        fail(n.path, "expected 4 characters or a number");
    return v;
}

// An object key is always a string, so a code that can't be spelt in characters is written as 0x
// and 8 hex digits. The two forms can't be confused, being 4 and 10 bytes long.
uint32 datakey(const std::string& path, const std::string& key)
{
    uint32 v = 0;
    if (codeof(key, &v))
        return v;
    if (key.size() == 10 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X')) {
        for (size_t i = 2; i < 10; ++i) {
            int d = hexdigit(key[i]);
            if (d < 0)
                fail(memberpath(path, key), "expected 4 characters or 0x and 8 hex digits");
            // v is still 0 here because a failed codeof leaves it alone. Eight digits of four bits
            // fill it exactly: "0x0000001F" gives 31.
            v = v << 4 | uint32(d);
        }
        return v;
    }
    fail(memberpath(path, key), "expected 4 characters or 0x and 8 hex digits");
}

/* ---- and back ---- */

ojson tojson(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32 c = s[i];
        bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
                    s[i + 1] < 0xE000;
        if (pair) {
            // Joins the pair again: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // step of i skips the second half, which would otherwise look like a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            /* a lone surrogate: no string carries it, the units do */
            ojson units = ojson::array();
            for (char16_t u : s)
                units.push_back(int32(u));
            // Drops the UTF-8 built so far and returns the whole text as units, so the reader
            // never has to mix the two forms.
            return units;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // The shift binds tighter than the or. For U+00E9 the bytes are 0xC0 | 3 = C3 and 0x80
            // | 0x29 = A9.
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Bytes that are no well-formed UTF-8 can't stand in a JSON string, so they go out as an array of
// numbers from 0 to 255, which text8 reads back.
ojson tojson8(const std::string& s)
{
    if (validutf8(s))
        return s;
    ojson bytes = ojson::array();
    for (char c : s)
        bytes.push_back(int32(uint8_t(c)));
    return bytes;
}

ojson fixedjson(xtfixed v)
{
    // Whole values are written as integers, so 65536 gives 1 and not 1.0. Dividing by a power of
    // two is exact in a double, so fixed() recovers the same value: -32768 gives -0.5 and back.
    if (v % 65536 == 0)
        return int32(v / 65536);
    return double(v) / 65536.0;
}

ojson charjson(char32_t c)
{
    // Zero, surrogates and values past U+10FFFF go out as numbers. The rest become a string of one
    // character, built as UTF-16 first so that tojson does the encoding.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return uint32(c);
    ojson s = tojson(c < 0x10000 ? std::u16string(1, char16_t(c))
                                 : std::u16string{char16_t(0xD800 + ((c - 0x10000) >> 10)),
                                                  char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))});
    return s;
}

std::string hexof(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

ojson fourccjson(uint32 code)
{
    if (!printable(code))
        return code;
    std::string s;
    for (int k = 0; k < 4; ++k)
        s += char(code >> (8 * k) & 0xFF);
    return s;
}

// The reverse of datakey. The hex form is padded to 8 digits because datakey accepts no other
// length.
std::string datakeyof(uint32 id)
{
    if (printable(id)) {
        std::string s;
        for (int k = 0; k < 4; ++k)
            s += char(id >> (8 * k) & 0xFF);
        return s;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", unsigned(id));
    return buf;
}

/* ---- box record fields ---- */

const recfield krecfields[] = {
    {"rotation", boxlay::rotation, ft_fixed, ff_all, 1},
    {"skew", boxlay::skew, ft_fixed, ff_all, 1},
    {"sizeword", boxlay::sizeword, ft_u16, ff_all, 1},
    {"flagsb", boxlay::flagsb, ft_u16, ff_all, 1},
    {"framewidth", boxlay::framewidth, ft_fixed, ff_all, 1},
    {"framestyle", boxlay::framestyle, ft_i16, ff_all, 1},
    {"frameshade", boxlay::frameshade, ft_fixed, ff_all, 1},
    {"framecolor", boxlay::framecolor, ft_i16, ff_all, 1},
    {"gapshade", boxlay::gapshade, ft_fixed, ff_all, 1},
    {"gapcolor", boxlay::gapcolor, ft_i16, ff_all, 1},
    {"runaround", boxlay::runkind, ft_u8, ff_all, 1},
    {"runoutset", boxlay::runoutset, ft_fixed, ff_all, 1},
    {"corner", boxlay::corner, ft_fixed, ff_all, 1},
    {"anchoroffset", boxlay::anchoroffset, ft_fixed, ff_all, 1},
    {"bgshade", boxlay::bgshade, ft_fixed, ff_all, 1},
    {"bgcolor", boxlay::bgcolor, ft_i16, ff_all, 1},
    {"textflags", boxlay::textflags, ft_u16, ff_text, 1},
    {"gutter", boxlay::gutter, ft_fixed, ff_text, 1},
    {"insets", boxlay::insets, ft_fixed, ff_text, 4},
    {"textangle", boxlay::textangle, ft_fixed, ff_text, 1},
    {"textskew", boxlay::textskew, ft_fixed, ff_text, 1},
    {"columns", boxlay::columns, ft_u8, ff_text, 1},
    {"valign", boxlay::valign, ft_u8, ff_text, 1},
    {"paramax", boxlay::paramax, ft_fixed, ff_text, 1},
    {"firstbase", boxlay::firstbase, ft_fixed, ff_text, 1},
    {"picangle", boxlay::picangle, ft_fixed, ff_picture, 1},
    {"picskew", boxlay::picskew, ft_fixed, ff_picture, 1},
    {"picxoffset", boxlay::picxoffset, ft_fixed, ff_picture, 1},
    {"picyoffset", boxlay::picyoffset, ft_fixed, ff_picture, 1},
    {"picxscale", boxlay::picxscale, ft_fixed, ff_picture, 1},
    {"picyscale", boxlay::picyscale, ft_fixed, ff_picture, 1},
};
const size_t krecfieldcount = std::size(krecfields);

bool fieldapplies(const recfield& f, int32 kind)
{
    return f.kinds == ff_all || (f.kinds == ff_text && kind == boxkind_text) ||
           (f.kinds == ff_picture && kind == boxkind_picture);
}

// The 16.16 and 32-bit types both fall to the last case, 4 bytes.
static int32 fieldwidth(fieldtype t)
{
    return t == ft_u8 ? 1 : t == ft_u16 || t == ft_i16 ? 2 : 4;
}

int64_t fieldget(const std::vector<uint8_t>& rec, const recfield& f, int32 i)
{
    // Elements of a field lie side by side: the third of the four insets starts 8 bytes after the
    // first. i isn't checked, so callers must keep it below f.count.
    int32 off = f.offset + i * fieldwidth(f.type);
    switch (f.type) {
    case ft_u8: return boxfield<uint8>(rec.data(), off);
    case ft_u16: return boxfield<uint16>(rec.data(), off);
    case ft_i16: return boxfield<int16>(rec.data(), off);
    default: return boxfield<int32>(rec.data(), off);
    }
}

// Narrows v to the field's width without a range check; buildrecord gets its values from
// fieldvalue, which has checked them.
void fieldset(std::vector<uint8_t>& rec, const recfield& f, int32 i, int64_t v)
{
    int32 off = f.offset + i * fieldwidth(f.type);
    switch (f.type) {
    case ft_u8: setboxfield<uint8>(rec.data(), off, uint8(v)); break;
    case ft_u16: setboxfield<uint16>(rec.data(), off, uint16(v)); break;
    case ft_i16: setboxfield<int16>(rec.data(), off, int16(v)); break;
    default: setboxfield<int32>(rec.data(), off, int32(v)); break;
    }
}

// Each range matches the width fieldset will store, so nothing is cut off. The 16.16 case returns
// the scaled integer, not the number in the text.
static int64_t fieldvalue(const node& n, fieldtype t)
{
    switch (t) {
    case ft_u8: return integer(n, 0, 0xFF);
    case ft_u16: return integer(n, 0, 0xFFFF);
    case ft_i16: return integer(n, INT16_MIN, INT16_MAX);
    case ft_i32: return integer(n, INT32_MIN, INT32_MAX);
    default: return fixed(n);
    }
}

static const char* kindname(int32 kind)
{
    static const char* const names[] = {"text", "picture", "empty", "line", "table"};
    return kind >= 0 && kind < 5 ? names[kind] : "?";
}

// Builds the record in layers, each overriding the one before: the raw bytes or a new record of
// the kind, then the default bounds, the shape, the given bounds and last the keyed fields.
std::vector<uint8_t> buildrecord(const node& box, int32 kind, const boxbounds* defaults)
{
    std::vector<uint8_t> rec;
    if (box.has("record"))
        rec = hex(box["record"], kboxrecsize);
    else
        rec = newboxrecord(kind);
    auto putbounds = [&rec](const boxbounds& b) {
        setboxfield<int32>(rec.data(), boxlay::bounds, b.top);
        setboxfield<int32>(rec.data(), boxlay::bounds + 4, b.left);
        setboxfield<int32>(rec.data(), boxlay::bounds + 8, b.bottom);
        setboxfield<int32>(rec.data(), boxlay::bounds + 12, b.right);
    };
    // Defaults only fill a gap: a raw record keeps the bounds in its bytes, and given bounds are
    // written further down.
    if (defaults && !box.has("record") && !box.has("bounds"))
        putbounds(*defaults);
    if (box.has("shape"))
        setboxfield<uint8>(rec.data(), boxlay::shape, uint8(integer(box["shape"], 0, 255)));
    // Read back from the record after the shape key was applied, since the shape may come from
    // that key, the raw bytes or the new record.
    bool free = isfreeshape(boxfield<uint8>(rec.data(), boxlay::shape));
    if (box.has("bounds")) {
        node b = box["bounds"];
        if (free)
            fail(b.path, "a free shape has points, no bounds");
        if (b.array() != 4)
            fail(b.path, "expected 4 numbers: top, left, bottom, right");
        // Values in braces are evaluated from left to right, so the first bad number of the four
        // is the one reported.
        putbounds({fixed(b[0]), fixed(b[1]), fixed(b[2]), fixed(b[3])});
    }
    for (size_t k = 0; k < krecfieldcount; ++k) {
        const recfield& f = krecfields[k];
        if (!box.has(f.key))
            continue;
        node v = box[f.key];
        // A key of the wrong kind is a fault even if its value is fine, such as "gutter" on a
        // picture box. Keys that are absent leave the record's value as it is.
        if (!fieldapplies(f, kind))
            fail(v.path, std::string("not a field of a ") + kindname(kind) + " box");
        if (f.count == 1) {
            fieldset(rec, f, 0, fieldvalue(v, f.type));
        } else {
            if (v.array() != size_t(f.count))
                fail(v.path, "expected " + std::to_string(f.count) + " numbers");
            for (int32 i = 0; i < f.count; ++i)
                fieldset(rec, f, i, fieldvalue(v[size_t(i)], f.type));
        }
    }
    // A raw record may bring a value in this field; for a free shape it is cleared whatever the
    // source of the record.
    if (free)
        setboxfield<int32>(rec.data(), boxlay::shaperef, 0);
    return rec;
}

}  // namespace host::docjson
