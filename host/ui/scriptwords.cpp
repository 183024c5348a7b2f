/* Splitting script lines into words and reading numbers and texts. */
#include "host/ui/scriptwords.h"

#include "win/winstandin.h"

namespace host::ui {

/* ---- reading lines ---- */

/* Appends the code point as UTF-16. */
static void putunit(std::u16string& out, char32_t c)
{
    // Code points past U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top
    // ten bits (0x3D) give 0xD83D and low ten bits (0x200) give 0xDE00.
    if (c >= 0x10000) {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
        out += char16_t(c);
    }
}

/* Decodes one UTF-8 sequence at s[i]; U+FFFD for a malformed one. */
static char32_t utf8at(std::string_view s, size_t* i)
{
    unsigned char b = static_cast<unsigned char>(s[*i]);
    // The count of continuation bytes comes from the lead byte. Stray continuation bytes, 0xC0,
    // 0xC1 and 0xF5 upward cannot start a valid sequence and get -1.
    int more = b < 0x80                ? 0
               : b >= 0xF0 && b < 0xF5 ? 3
               : b >= 0xE0 && b < 0xF0 ? 2
               : b >= 0xC2 && b < 0xE0 ? 1
                                       : -1;
    (*i)++;
    if (more < 0)
        return 0xFFFD;
    char32_t c = more == 0 ? b : more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 0; k < more; k++) {
        // The offending byte is not consumed, so the next call starts on it. A cut-off sequence
        // right before a closing quote therefore yields U+FFFD and the quote still ends the text.
        if (*i >= s.size() || (static_cast<unsigned char>(s[*i]) & 0xC0) != 0x80)
            return 0xFFFD;
        c = c << 6 | (static_cast<unsigned char>(s[*i]) & 0x3F);
        (*i)++;
    }
    // Rejects overlong forms, surrogates and values past U+10FFFF: E0 80 80 decodes to 0, below
    // 0x800, so it becomes one U+FFFD with its three bytes used up.
    if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c < 0xE000))
        return 0xFFFD;
    return c;
}

// The value of a hexadecimal digit in either case, or -1, which callers test as negative.
int hexval(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* A quoted text from s[*i] (the opening quote); false with *why set
 * when it is not closed or holds a bad escape. */
static bool readquoted(std::string_view s, size_t* i, std::u16string* out, std::string* why)
{
    (*i)++;
    while (*i < s.size()) {
        char c = s[*i];
        if (c == '"') {
            (*i)++;
            return true;
        }
        if (c != '\\') {
            putunit(*out, utf8at(s, i));
            continue;
        }
        // A backslash at the very end of the line has nothing to escape and falls out to the "not
        // closed" error.
        if (++*i >= s.size())
            break;
        char e = s[(*i)++];
        switch (e) {
        case '"': *out += u'"'; break;
        case '\\': *out += u'\\'; break;
        case 'n': *out += u'\n'; break;
        case 'r': *out += u'\r'; break;
        case 't': *out += u'\t'; break;
        case 'u':
        case 'U': {
            size_t n = e == 'u' ? 4 : 8;
            char32_t c = 0;
            for (size_t k = 0; k < n; k++) {
                int v = *i < s.size() ? hexval(s[*i]) : -1;
                if (v < 0) {
                    *why = "a \\" + std::string(1, e) + " escape needs " + std::to_string(n) +
                           " hexadecimal digits";
                    return false;
                }
                c = c << 4 | char32_t(v);
                (*i)++;
            }
            if (c > 0x10FFFF || (e == 'U' && c >= 0xD800 && c < 0xE000)) {
                *why = "no such character in an escape";
                return false;
            }
            putunit(*out, c);
            break;
        }
        default: *why = std::string("unknown escape \\") + e; return false;
        }
    }
    *why = "a text is not closed";
    return false;
}

/* Splits one line into words; false with *why set for a malformed line. */
bool splitline(std::string_view s, std::vector<word>* words, std::string* why)
{
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
            continue;
        }
        // Starts a comment even right after a bare word; inside quotes readquoted has already
        // consumed it as text.
        if (c == '#')
            break;
        // Tested only when another word begins, so a full line may still end in blanks or a
        // comment.
        if (words->size() >= kmaxwords) {
            *why = "too many words on one line";
            return false;
        }
        word w;
        if (c == '"') {
            w.quoted = true;
            if (!readquoted(s, &i, &w.text, why))
                return false;
        } else {
            size_t b = i;
            // A quote also ends a bare word, so a"b" splits into two words without a blank. The
            // first character is none of these stops, so i moves on.
            while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '"' &&
                   s[i] != '#')
                i++;
            w.bare = std::string(s.substr(b, i - b));
        }
        words->push_back(std::move(w));
    }
    return true;
}

/* ---- words ---- */

std::string lineerror(int number, const std::string& why)
{
    return "line " + std::to_string(number) + ": " + why;
}

// A quoted word never matches, which keeps texts from being taken for keywords.
bool isbare(const line& l, size_t i, const char* w)
{
    return i < l.words.size() && !l.words[i].quoted && l.words[i].bare == w;
}

/* The number of word i (decimal or 0x hexadecimal, maybe negative). */
bool numberat(const line& l, size_t i, int64_t* out)
{
    if (i >= l.words.size() || l.words[i].quoted)
        return false;
    const std::string& s = l.words[i].bare;
    size_t k = 0;
    bool minus = false;
    if (k < s.size() && (s[k] == '-' || s[k] == '+'))
        minus = s[k++] == '-';
    int base = 10;
    if (s.size() > k + 1 && s[k] == '0' && (s[k + 1] == 'x' || s[k + 1] == 'X')) {
        base = 16;
        k += 2;
    }
    // Catches an empty word, a lone sign and a bare "0x".
    if (k >= s.size())
        return false;
    uint64_t v = 0;
    for (; k < s.size(); k++) {
        int d = base == 16 ? hexval(s[k]) : (s[k] >= '0' && s[k] <= '9' ? s[k] - '0' : -1);
        // Checked before multiplying: v is at most 2^40 here, so the result stays below 2^45 and
        // neither it nor its negation can overflow.
        if (d < 0 || v > (uint64_t(1) << 40))
            return false;
        v = v * uint64_t(base) + uint64_t(d);
    }
    *out = minus ? -int64_t(v) : int64_t(v);
    return true;
}

bool int32at(const line& l, size_t i, int32* out)
{
    int64_t v = 0;
    // Accepts signed and unsigned 32-bit spellings alike: 0xFFFFFFFF and -1 both store -1. On
    // failure *out is left alone.
    if (!numberat(l, i, &v) || v < INT32_MIN || v > int64_t(UINT32_MAX))
        return false;
    *out = int32(uint32(v));
    return true;
}

// Only quoted words count as texts, and "" is a valid one.
bool textat(const line& l, size_t i, std::u16string* out)
{
    if (i >= l.words.size() || !l.words[i].quoted)
        return false;
    *out = l.words[i].text;
    return true;
}

/* UTF-8 of a text, for messages. */
std::string shown(std::u16string_view t)
{
    return "\"" + winutf16toutf8(t) + "\"";
}

/* The texts from word i on, up to the first bare word. */
std::vector<std::u16string> textsfrom(const line& l, size_t i, size_t* end)
{
    // *end lets the caller go on with the words after the texts; it equals i when there are none.
    std::vector<std::u16string> texts;
    while (i < l.words.size() && l.words[i].quoted)
        texts.push_back(l.words[i++].text);
    *end = i;
    return texts;
}

}  // namespace host::ui
