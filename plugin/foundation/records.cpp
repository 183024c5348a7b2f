/* The delimited record splitter: the character rules and the growth of the
 * record text (its address re-taken after every resize: the block may move),
 * the state machine that reads one record from the stream, and readrecord
 * with the header skip, the slots the record leaves and the stream offset. */
#include "foundation/records.h"

#include <cassert>

#include "foundation/encodings.h"
#include "foundation/hostapi.h"
#include "foundation/ustring.h"

enum : int32 { tab = 9, lf = 10, vt = 11, cr = 13, del = 0x7F };

/* Where the splitter is in the record. */
enum : int32 {
    st_recordstart, /* no character of the record read yet */
    st_fieldstart,  /* at the start of a field or subfield */
    st_unquoted,    /* inside an unquoted field */
    st_inquotes,    /* inside a quoted field */
    st_quoteseen,   /* a quote inside a quoted field, not yet settled */
    st_recordend,   /* the record is read */
    st_none,        /* not a separator (see readone) */
};

#if MORVIT_HOST == 6
/* The largest code written as one unit without uputchar. */
constexpr int32 maxplain = 0xFF;
#else
constexpr int32 maxplain = 0xFFFF;
#endif

/* The record being written: the text's address and handle, the unit index
 * of the next character, the units still free and the result so far. */
struct recwriter {
    tunit* text;
    xthandle handle;
    int32 pos;
    int32 room;
    int16 result;
};

/* Units the character takes in the record text. */
static inline int32 unitsof(int32 c)
{
#if MORVIT_HOST == 6
    (void)c;
    return 1;
#else
    return c > 0xFFFF && c <= 0x10FFFF ? 2 : 1;
#endif
}

#if MORVIT_HOST == 6
/* Host 6 keeps 8-bit text: a character the stream decoded to a code point
 * (UTF-8, UTF-16, UTF-32) becomes its Windows Latin byte; one without a
 * byte becomes U+FFFD, which matches no separator and is stored as '?'. A
 * UTF-16 surrogate pair, which the stream hands out unit by unit, is one
 * such character. The 8-bit encodings already hand out the byte. */
static int32 tobyte(stream* s, int32 c)
{
    if (s->enc == enc_winlatin || s->enc == enc_macroman || s->enc == enc_ascii)
        return c;
    if (c >= 0xA0 && c <= 0xFF)
        return c; /* the same byte in Windows Latin */
    if (c >= 0xD800 && c <= 0xDBFF) {
        int32 low = streamgetchar(s);
        if (low >= 0 && (low < 0xDC00 || low > 0xDFFF))
            streamungetchar(s);
        return 0xFFFD;
    }
    int32 b = unitowinlatin(c);
    return b >= 0 ? b : 0xFFFD;
}
#endif

/* Grows the text so that the character of units units fits at pos with a
 * unit to spare, doubling its size as often as that takes; false (nothing
 * changed) when the host cannot resize it. */
static bool growtext(recwriter* w, int32 units)
{
    int32 size = xt.mem.gethandlesize(w->handle);
    int64_t need = (int64_t(w->pos) + units + 1) * int64_t(sizeof(tunit));
    int64_t grown = size > 0 ? size : recordtextsize / 2;
    while (grown < need)
        grown *= 2;
    if (size < 0 || grown > INT32_MAX)
        return false;
    if (xt.mem.sethandlesize(w->handle, int32(grown)) != 0)
        return false;
    tunit* text = static_cast<tunit*>(xt.mem.handleaddr(w->handle));
    if (text == nullptr)
        return false;
    w->text = text;
    w->room = int32(grown / int64_t(sizeof(tunit))) - w->pos;
    return true;
}

/* put for what the inline test does not take: a character of two units,
 * one that needs the text to grow (when it cannot, the result becomes -5),
 * and every character once the result is not 0 (nothing is stored). The
 * writer goes by value, so the caller's copy stays in registers. */
static recwriter putslow(recwriter w, int32 c)
{
    if (w.result != read_ok)
        return w;
    int32 units = unitsof(c);
    if (w.room <= units && !growtext(&w, units)) {
        w.result = read_nomem;
        w.room = 0;
        return w;
    }
    w.room -= units;
    w.pos += uputchar(c, w.text + w.pos);
    return w;
}

/* Writes the character at the write position, keeping a unit to spare.
 * While the result is not 0 the room stays 0, so every character goes to
 * putslow, which stores nothing. */
static inline void put(recwriter* w, int32 c)
{
    if (c <= maxplain && w->room > 1) {
        w->room--;
        w->text[w->pos++] = tunit(c);
        return;
    }
    *w = putslow(*w, c);
}

/* Stores one character (never a separator acting as one) under the
 * character rules: controls other than the tab are replaced or dropped. */
static inline void storechar(recwriter* w, const dataformat* f, int32 c)
{
    if (c < 0x20 || c == del) {
        if (c == cr)
            c = f->crrepl;
        else if (c == lf)
            c = f->lfrepl;
        else if (c == vt)
            c = f->vtrepl;
        else if (c != tab)
            return;
        if (c <= 0)
            return;
    }
    put(w, c);
}

/* The field table as the record fills it. */
struct slotfiller {
    fieldslot* fields;
    int32 n;         /* slots in the table */
    int32 used;      /* slots filled */
    int32 start;     /* units before the current field */
};

/* Closes the current field: the next slot gets it; with no slot left the
 * result becomes -4, unless the text already failed to grow (-5 stays). */
static inline void closefield(recwriter* w, slotfiller* t)
{
    if (t->used >= t->n) {
        if (w->result == read_ok) {
            w->result = read_toomany;
            w->room = 0; /* nothing more is stored */
        }
        return;
    }
    if (w->result != read_ok)
        return;
    t->fields[t->used++] = fieldslot{w->pos - t->start, t->start};
    t->start = w->pos;
}

/* After the record separator CR: a LF right after it belongs to it; any
 * other character is put back for the next record. */
static inline void takelf(stream* s, int32 rs)
{
    if (rs != cr)
        return;
    int32 c = streamgetchar(s);
    if (c >= 0 && c != lf)
        streamungetchar(s);
}

/* Reads one record into the table and the text, from the text's start.
 * 0 or -4 or -5 for a record read to its end (also one the end of the data
 * closed); -1 when the data ended before a character of a record; -2 when
 * the stream failed, before or inside the record. */
static int16 readone(recreader* r, slotfiller* t, xthandle text)
{
    stream* s = r->source;
    const dataformat f = r->format;
    const int32 fs = f.fieldsep, ss = f.subfieldsep, rs = f.recordsep, q = f.quote;
    const int32 lfends = rs == cr ? lf : -1; /* a lone LF also ends a record when R is CR */
    /* above this, a character other than DEL is neither a separator, the
     * quote nor a control: it is stored as it is */
    int32 plain = 0x1F;
    for (int32 code : {fs, ss, rs, q})
        plain = code > plain ? code : plain;

    int32 size = xt.mem.gethandlesize(text);
    tunit* addr = static_cast<tunit*>(xt.mem.handleaddr(text));
    recwriter w{addr, text, 0, size > 0 && addr != nullptr ? size / int32(sizeof(tunit)) : 0, read_ok};

    /* A separator where a field may end, in an unquoted field or after a
     * quote inside a quoted one: the state it leads to, or st_none when the
     * character is no separator. */
    auto separator = [&](int32 c) -> int32 {
        if (c == ss) {
            put(&w, subfieldmark);
            return st_fieldstart;
        }
        if (c == fs) {
            closefield(&w, t);
            return st_fieldstart;
        }
        if (c == rs || c == lfends) {
            if (c == rs)
                takelf(s, rs);
            closefield(&w, t);
            return st_recordend;
        }
        return st_none;
    };

    int32 state = st_recordstart;
    while (state != st_recordend) {
        int32 c = streamgetchar(s);
        if (c < 0) {
            bool failed = s->lasterror != 0 && s->lasterror != xteof;
            if (state == st_recordstart) {
                w.result = failed ? read_error : read_end;
            } else {
                closefield(&w, t);
                if (failed)
                    w.result = read_error; /* cut short: not a whole record */
            }
            break;
        }
#if MORVIT_HOST == 6
        if (c >= 0x80)
            c = tobyte(s, c);
#endif
        switch (state) {
        case st_recordstart:
        case st_fieldstart:
            if (c == q) {
                state = st_inquotes;
                break;
            }
            [[fallthrough]];
        case st_unquoted:
            if (c > plain && c != del) {
                put(&w, c);
                state = st_unquoted;
            } else if (int32 next = separator(c); next != st_none) {
                state = next;
            } else {
                storechar(&w, &f, c);
                state = st_unquoted;
            }
            break;
        case st_inquotes:
            if (c > 0x1F && c != del && c != q)
                put(&w, c);
            else if (c == q)
                state = st_quoteseen;
            else
                storechar(&w, &f, c);
            break;
        default: /* st_quoteseen */
            if (c == q) {
                storechar(&w, &f, q);
                if (f.flags & dfflag_foxpro)
                    storechar(&w, &f, q);
                state = st_inquotes;
            } else if (int32 next = separator(c); next != st_none) {
                state = next;
            } else {
                /* the quote did not close the field: it is data */
                storechar(&w, &f, q);
                storechar(&w, &f, c);
                state = st_inquotes;
            }
            break;
        }
    }
    return w.result;
}

/* readrecord: skips the header record once when the format has one, then
 * reads the record; unfilled slots get {0, units of the record}. */
int16 readrecord(recreader* r, fieldslot* fields, int32 n, xthandle text, int32* offset)
{
    assert(r != nullptr && r->source != nullptr);
    slotfiller t{fields, fields != nullptr && n > 0 ? n : 0, 0, 0};
    int16 result = read_ok;
    if (r->headerskip != 0 && (r->format.flags & dfflag_header) != 0) {
        r->headerskip = 0;
        result = readone(r, &t, text);
        t = slotfiller{t.fields, t.n, 0, 0};
    }
    /* a header read that gave no record, or ran out of memory, is the answer */
    if (result == read_ok || result == read_toomany)
        result = readone(r, &t, text);
    for (int32 i = t.used; i < t.n; ++i)
        fields[i] = fieldslot{0, t.start};
    if (offset != nullptr)
        *offset = streamtell(r->source);
    return result;
}

/* clearfieldslots: n empty slots. */
void clearfieldslots(fieldslot* fields, int32 n)
{
    for (int32 i = 0; fields != nullptr && i < n; ++i)
        fields[i] = fieldslot{0, 0};
}
