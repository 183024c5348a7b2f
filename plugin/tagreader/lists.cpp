/* The list parser: a tag's arguments as nothing, a bare value or a list
 * between an opening and a closing character, its items split by a
 * separator, with quoted strings, one level of sub-lists inside an item,
 * and raw items of bytes; each item goes to the tag's item handler. */
#include "tagreader/tagargs.h"

/* What the list is read with. */
struct listspec {
    tagitemhandler h;
    void* a;
    int32 b;
    int32 open;
    int32 close;
    int32 sep;
    bool raw;
};

/* How an item ended. */
enum itemend {
    end_sep,     /* at the separator */
    end_close,   /* at the closing character: the list is closed */
    end_next,    /* after a quoted string: the unit after it was put back */
    end_sublist, /* at the opening character: a sub-list follows */
    end_stop,    /* at an error that ends the list */
};

/* The largest index an item or a sub-item can have. */
constexpr int32 maxindex = 32767;

/* Ends the list at an error; a line end is put back and ends the tag. */
static itemend stop(tagctx* c, int32 ch, int32 error)
{
    if (ch == taglineend)
        tagungetc(c);
    if (ch == taglineend || ch == '>')
        c->scanstate = tagscan_text;
    c->error = error;
    return end_stop;
}

/* What ends any item: the end of input, a line end, the closing
 * character, the separator; end_next when ch is none of them. ">" ends
 * the tag with error 1 where it cannot close the list: always in a
 * sub-list, and outside raw mode unless it is the closing character. */
static itemend boundary(tagctx* c, const listspec& l, bool sub, int32 ch)
{
    if (ch < 0)
        return stop(c, ch, tagerr_eoi);
    if (ch == '>' && (sub || (!l.raw && l.close != '>')))
        return stop(c, ch, tagerr_badarg);
    if (ch == taglineend)
        return stop(c, ch, tagerr_lineend);
    if (ch == l.close) {
        if (ch == '>')
            tagungetc(c); /* the dispatcher ends the tag with it */
        return end_close;
    }
    if (ch == l.sep)
        return end_sep;
    return end_next;
}

/* A quoted string into the token after its opening quote, up to the next
 * straight or curly double quote; then the unit after it: the separator
 * or the closing character end the item as usual, anything else ends it
 * and is put back to begin the next item. */
static itemend readquoted(tagctx* c, const listspec& l, bool sub, int32* len, bool* over)
{
    c->quoted = 1;
    for (;;) {
        int32 ch = taggetc(c);
        if (ch < 0)
            return stop(c, ch, tagerr_eoi);
        if (ch == taglineend)
            return stop(c, ch, tagerr_lineend);
        if (tagisquote(ch))
            break;
        ch = tagargunit(c, ch);
        if (ch > 0 && !*over && !tagtokput(c, len, ch))
            *over = true;
    }
    int32 ch = taggetc(c);
    if (ch == l.sep && ch >= 0)
        return end_sep;
    if (ch == l.close && ch >= 0 && !(sub && ch == '>')) {
        if (ch == '>')
            tagungetc(c);
        return end_close;
    }
    if (ch >= 0)
        tagungetc(c);
    return end_next;
}

/* One item (or, with sub, one sub-item) of text into the token: blanks and
 * tabs kept as single blanks but not at the start, control characters
 * dropped, backslash escapes; a quoted string when the token is still
 * empty; the opening character starts a sub-list (in items only). */
static itemend readitem(tagctx* c, const listspec& l, bool sub, int32* len, bool* over)
{
    for (;;) {
        int32 ch = taggetc(c);
        itemend e = boundary(c, l, sub, ch);
        if (e != end_next)
            return e;
        if (tagisquote(ch) && *len == 0)
            return readquoted(c, l, sub, len, over);
        if (ch == l.open && !sub)
            return end_sublist;
        if (tagisblank(ch)) {
            if (*len == 0 || c->token[*len - 1] == ' ')
                continue;
            ch = ' ';
        } else {
            ch = tagargunit(c, ch);
        }
        if (ch > 0 && !*over && !tagtokput(c, len, ch))
            *over = true;
    }
}

/* One raw item into the pending marker's data, one byte (the low 8 bits)
 * a character, at most tagmarkerdatasize - 1 bytes. Outside item B a
 * double quote opens a section, closed by the next one, in which only the
 * end of input and a line end still end the item; the quotes are not data. */
static itemend readrawitem(tagctx* c, const listspec& l, int32 item, bool* over)
{
    bool inquote = false;
    for (;;) {
        int32 ch = taggetc(c);
        if (!inquote || ch < 0 || ch == taglineend) {
            itemend e = boundary(c, l, false, ch);
            if (e != end_next)
                return e;
        }
        if (tagisquote(ch) && item != l.b) {
            inquote = !inquote;
            c->quoted = 1;
            continue;
        }
        if (ch == '\\') {
            ch = tagargchar(c, true);
            if (ch == 0)
                continue;
        } else {
            ch = tagwholechar(c, ch);
        }
        if (c->marker.length < tagmarkerdatasize - 1)
            c->marker.data[c->marker.length++] = uint8(ch);
        else
            *over = true;
    }
}

/* The end of an item or sub-item: one trailing blank removed (a quoted
 * string keeps its blanks); the handler called unless the item overflowed
 * (the error is set), an error already stands, or the item is empty where
 * empty items are not passed. */
static void finishitem(tagctx* c, const listspec& l, int32 item, int32 sub, int32 len, bool over,
                       int32 overflowerror)
{
    bool rawitem = l.raw && sub < 0;
    if (!rawitem && !c->quoted && len > 0 && c->token[len - 1] == ' ')
        c->token[--len] = 0;
    if (over) {
        if (c->error == 0)
            c->error = overflowerror;
    } else if (c->error == 0 && (rawitem || l.close == '>' || len > 0)) {
        l.h(c, int16(item), int16(sub), l.a, l.b);
    }
    c->quoted = 0;
}

/* Starts an item or sub-item: the token empty, the quoted flag clear. An
 * index beyond what the handlers take is error 1 (the list is still read
 * to its end, but nothing more is passed). */
static void beginitem(tagctx* c, int32 index)
{
    c->token[0] = 0;
    c->quoted = 0;
    if (index > maxindex && c->error == 0)
        c->error = tagerr_badarg;
}

/* The sub-list of item i after its opening character, up to the closing
 * one; false when an error ended the list. */
static bool readsublist(tagctx* c, const listspec& l, int32 item)
{
    for (int32 j = 0;; ++j) {
        beginitem(c, j);
        int32 len = 0;
        bool over = false;
        itemend e = readitem(c, l, true, &len, &over);
        if (e == end_stop)
            return false;
        finishitem(c, l, item, j, len, over, tagerr_subitemlong);
        if (e == end_close)
            return true;
    }
}

/* The items of a list after its opening character. */
static void readitems(tagctx* c, const listspec& l)
{
    for (int32 i = 0;; ++i) {
        beginitem(c, i);
        c->marker.length = 0;
        int32 len = 0;
        bool over = false;
        itemend e;
        for (;;) {
            e = l.raw ? readrawitem(c, l, i, &over) : readitem(c, l, false, &len, &over);
            if (e != end_sublist)
                break;
            if (!readsublist(c, l, i))
                return;
            len = 0; /* the item goes on with an empty token */
            over = false;
            c->token[0] = 0;
        }
        if (e == end_stop)
            return;
        finishitem(c, l, i, -1, len, over, tagerr_itemlong);
        if (e == end_close)
            return;
    }
}

/* A bare number: full stops, minus signs and digits. */
static void barenumber(tagctx* c, const listspec& l, int32 ch)
{
    int32 len = 0;
    bool over = false;
    while (ch == '.' || ch == '-' || tagisdigit(ch)) {
        if (!over && !tagtokput(c, &len, ch))
            over = true;
        ch = taggetc(c);
    }
    if (ch >= 0)
        tagungetc(c);
    if (over)
        c->error = tagerr_toklong;
    else
        l.h(c, -1, -1, l.a, l.b);
}

/* tagparselist: a list in parentheses, items split by commas. */
bool tagparselist(tagctx* c, tagitemhandler h, void* a, int32 b)
{
    return tagparselistx(c, h, a, b, '(', ')', ',', false);
}

/* tagparselistx: the tag's arguments to the handler h: -4 first, then -2
 * for no arguments (">" follows, put back), -1 for a bare number or a
 * bare character, or the items of the list between open and close
 * (separated by sep; raw: items of bytes in the pending marker's data),
 * and -3 last in every case. true when no error is set at the end. */
bool tagparselistx(tagctx* c, tagitemhandler h, void* a, int32 b, int32 open, int32 close,
                   int32 sep, bool raw)
{
    const listspec l{h, a, b, open, close, sep, raw};
    c->quoted = 0;
    h(c, -4, -1, a, b);
    c->token[0] = 0;
    int32 ch = tagskipblanks(c);
    if (ch < 0) {
        c->error = tagerr_eoi;
    } else if (ch == '>') {
        tagungetc(c);
        h(c, -2, -1, a, b);
    } else if (ch == taglineend) {
        stop(c, ch, tagerr_lineend);
    } else if (ch == '.' || ch == '-' || tagisdigit(ch)) {
        barenumber(c, l, ch);
    } else if (ch != open) {
        int32 len = 0;
        ch = tagargunit(c, ch);
        if (ch > 0)
            tagtokput(c, &len, ch);
        h(c, -1, -1, a, b);
    } else {
        readitems(c, l);
    }
    c->quoted = 0;
    h(c, -3, -1, a, b);
    return c->error == 0;
}
