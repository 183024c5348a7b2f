/* Chunks of a text: characters, words and delimited pieces (items, lines,
 * subfields) from first to last, their counts, and the search for one text
 * in another. A chunk is a view into its source: it copies nothing and
 * keeps the source's record-buffer flag. */
#include "executor/exec.h"
#include "foundation/messages.h"
#include "foundation/ustring.h"

constexpr tunit unit_return = 13;
constexpr int32 findlimit = 32767; /* units of a text the search takes */

/* True for a word character: a unit above 255, or one marked in the run's
 * word-character table (without a table: above the blank, not DEL). */
bool execwordchar(int32 u)
{
    if (u < 0)
        return false;
    if (u > 255)
        return true;
    if (ex.wordchars == nullptr)
        return u > 32 && u != 127;
    return ex.wordchars[u] != 0;
}

/* The result [start, end) of src, keeping src's record flag. src may be
 * out itself: its fields are read before out is written. */
static void chunkset(value* out, const value* src, int32 start, int32 end)
{
    tunit* text = src->text;
    uint16 flag = src->flags & vf_record;
    out->text = text == nullptr ? text : text + start;
    out->length = end - start;
    out->flags = uint16((out->flags & ~vf_record) | flag);
}

/* The empty result: at the source's start, length 0. */
static void chunkempty(value* out, const value* src)
{
    chunkset(out, src, 0, 0);
}

/* True when the range asks for nothing at all; else first is raised to 1. */
static bool chunknone(int32* first, int32 last)
{
    if (last < *first || (*first <= 0 && last <= 0))
        return true;
    if (*first < 1)
        *first = 1;
    return false;
}

/* chunkchars: units first..last, last cut to the length. */
void chunkchars(value* out, const value* src, int32 first, int32 last)
{
    int32 length = src->length;
    if (chunknone(&first, last) || first > length) {
        chunkempty(out, src);
        return;
    }
    if (last > length)
        last = length;
    chunkset(out, src, first - 1, last);
}

/* chunkwords: from the first unit of word first to the last unit of word
 * last, with the delimiters between; to the source's end when it has
 * fewer than last words, empty when it has fewer than first. */
void chunkwords(value* out, const value* src, int32 first, int32 last)
{
    if (chunknone(&first, last)) {
        chunkempty(out, src);
        return;
    }
    const tunit* t = src->text;
    int32 length = src->length;
    int32 i = 0, start = -1, end = length;
    for (int32 counter = 1;; ++counter) {
        while (i < length && !execwordchar(t[i]))
            ++i;
        if (i >= length)
            break;
        if (counter == first)
            start = i;
        while (i < length && execwordchar(t[i]))
            ++i;
        if (counter == last) {
            end = i;
            break;
        }
    }
    if (start < 0)
        chunkempty(out, src);
    else
        chunkset(out, src, start, end);
}

/* chunkdelimited: pieces first..last between delimiter units. A delimiter
 * at the very end starts no further piece; two adjacent delimiters hold an
 * empty one. */
void chunkdelimited(value* out, const value* src, int32 first, int32 last, tunit delimiter)
{
    const tunit* t = src->text;
    int32 length = src->length;
    if (chunknone(&first, last) || length <= 0) {
        chunkempty(out, src);
        return;
    }
    int32 i = 0, start = -1, end = length;
    for (int32 counter = 1;; ++counter) {
        if (counter == first)
            start = i;
        int32 j = i;
        while (j < length && t[j] != delimiter)
            ++j;
        if (counter == last) {
            end = j;
            break;
        }
        if (j + 1 >= length)
            break;
        i = j + 1;
    }
    if (start < 0)
        chunkempty(out, src);
    else
        chunkset(out, src, start, end);
}

/* chunkcount: kind 0 the length; 1 the words; 2 the items (a trailing
 * delimiter makes one more, empty item); 3 the lines (a trailing return
 * makes no further line). Empty texts have no items or lines. */
int32 chunkcount(const value* src, int32 kind)
{
    const tunit* t = src->text;
    int32 length = src->length;
    int32 count = 0;
    switch (kind) {
    case 0:
        return length;
    case 1:
        for (int32 i = 0; i < length;) {
            while (i < length && !execwordchar(t[i]))
                ++i;
            if (i >= length)
                break;
            ++count;
            while (i < length && execwordchar(t[i]))
                ++i;
        }
        return count;
    case 2:
        if (length <= 0)
            return 0;
        for (int32 i = 0; i < length; ++i)
            if (t[i] == ex.itemdelim)
                ++count;
        return count + 1;
    case 3:
        if (length <= 0)
            return 0;
        for (int32 i = 0; i + 1 < length; ++i)
            if (t[i] == unit_return)
                ++count;
        return count + 1;
    default:
        return 0;
    }
}

/* textfind: the first window of the text equal to the needle under the
 * locale's comparison ignoring case (and accents where the build does);
 * texts over 32767 units are refused, the text checked first. */
int16 textfind(const value* needle, const value* text, int32* pos)
{
    *pos = 0;
    if (text->length > findlimit)
        return execerror(text->length, strq_exec, 1, text->text);
    if (needle->length > findlimit)
        return execerror(needle->length, strq_exec, 1, needle->text);
    int32 n = needle->length;
    if (n <= 0)
        return 0;
    for (int32 s = 0; s + n <= text->length; ++s) {
        if (ustrcollatenocase(needle->text, n, text->text + s, n) == 0) {
            *pos = s + 1;
            return 0;
        }
    }
    return 0;
}
