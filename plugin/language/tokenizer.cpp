/* The tokenizer: the keyword table, the character classes (hosts 8 and 7:
 * a table below 127 and the host's character-class questions above; host 6:
 * one table of all bytes and the end marker), the state machine fed one
 * character at a time, and the error report that selects the culprit. */
#include "language/tokenizer.h"

#include <cstring>

#include "foundation/encodings.h"
#include "foundation/hostapi.h"
#include "foundation/messages.h"
#include "foundation/ustring.h"
#include "language/tree.h"

/* Character classes. */
enum charclass : int32 {
    // A character of this class is refused only where a token could begin. Strings take it as
    // text, comments skip it, and in a number or word it first ends that token and is then refused
    // by between.
    cc_bad = 0,        /* not allowed */
    cc_ignored = 1,
    cc_space = 2,
    cc_operator = 3,
    cc_digit = 4,      /* digits and the full stop */
    cc_letter = 5,
    cc_straight = 6,   /* the double quote */
    cc_open = 7,       /* opening quote */
    cc_close = 8,      /* closing quote */
    cc_dash = 9,       /* the long dash: a comment */
    cc_break = 10,     /* statement break */
    cc_end = 11,       /* end marker */
};

/* States of the machine. */
enum tokstatenum : int32 {
    ts_between = 0,
    ts_amp = 1,        /* after "&" */
    ts_less = 2,       /* after "<" */
    ts_greater = 3,    /* after ">" */
    ts_minus = 4,      /* after "-" */
    ts_number = 5,
    ts_ident = 6,
    ts_string = 7,
    ts_comment = 8,
};

struct tokstate {
    int32 state;       /* tokstatenum */
    int32 start;       /* position of the current token's first character */
    int32 count;       /* units in the buffer */
    int32 points;      /* decimal points of the current number */
    int32 quote;       /* class of the quote that opened the current string */
    tunit* buf;        /* tokbufmax units from the host, null before tokinit */
};

// One record serves nested scans too: the scanner refuses a boxed item inside a statement, so a
// text box's story is scanned only while no token is pending, and each opening chevron calls
// tokreset.
static tokstate tok;

/* The keywords, entered in this order; ends with a null spelling. */
struct keyword {
    int32 code;
    const char* spelling;
};

// Spellings that share a code reach the parser as the same token, "endif" and "fi" for example, so
// a synonym needs just a row here. Its spelling must fit in keywordmax units.
static const keyword keywords[] = {
    {tok_ask, "ask"}, {tok_once, "once"}, {tok_with, "with"}, {tok_if, "if"},
    {tok_then, "then"}, {tok_else, "else"}, {tok_endif, "endif"}, {tok_endif, "fi"},
    {tok_repeat, "repeat"}, {tok_forever, "forever"}, {tok_for, "for"},
    {tok_times, "times"}, {tok_until, "until"}, {tok_while, "while"}, {tok_down, "down"},
    {tok_endword, "end"}, {tok_next, "next"}, {tok_exit, "exit"}, {tok_put, "put"},
    {tok_styled, "styled"}, {tok_unstyled, "unstyled"}, {tok_nonstyled, "nonstyled"},
    {tok_quoted, "quoted"}, {tok_unquoted, "unquoted"}, {tok_marked, "marked"},
    {tok_hidden, "hidden"}, {tok_into, "into"}, {tok_set, "set"}, {tok_the, "the"},
    {tok_to, "to"}, {tok_this, "this"}, {tok_fields, "recordfields"},
    {tok_fields, "fields"}, {tok_fields, "columns"}, {tok_read, "read"},
    {tok_open, "open"}, {tok_previous, "previous"}, {tok_previous, "prev"},
    {tok_char, "character"}, {tok_char, "char"}, {tok_word, "word"},
    {tok_subfield, "subfield"}, {tok_subfield, "sfld"}, {tok_line, "line"},
    {tok_item, "item"}, {tok_of, "of"}, {tok_not, "not"}, {tok_div, "div"},
    {tok_mod, "mod"}, {tok_is, "is"}, {tok_in, "in"}, {tok_contains, "contains"},
    {tok_and, "and"}, {tok_or, "or"}, {tok_emptyname, ""},
    {0, nullptr},
};

/* Room for a keyword's spelling in units. */
static constexpr int32 keywordmax = 16;

/* Operators outside ASCII: "not equal", "at most", "at least". */
#if MORVIT_HOST == 6
static constexpr int32 ch_ne = 0x80, ch_le = 0x8D, ch_ge = 0x8E;
#else
static constexpr int32 ch_ne = 0x2260, ch_le = 0x2264, ch_ge = 0x2265;
#endif

/* Classes of the characters below 128 shared by all builds. */
static constexpr charclass asciiclass(int32 c)
{
    if (c == 0x07)
        return cc_break;
    if (c == 0x1D || c == 0x1F)
        return cc_ignored;
    if (c == 0x09 || c == 0x0F || c == 0x10 || c == ' ')
        return cc_space;
    // Because the full stop counts as a digit, ".5" starts a number, and the stop in "a.b" reaches
    // the identifier state's own check instead of ending the word.
    if (c == '.' || (c >= '0' && c <= '9'))
        return cc_digit;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
        return cc_letter;
    if (c == '"')
        return cc_straight;
    switch (c) {
    case '&': case '(': case ')': case '*': case '+': case ',': case '-': case '/':
    case '<': case '=': case '>': case '[': case ']': case '^': case '|':
        return cc_operator;
    default:
        return cc_bad;
    }
}

#if MORVIT_HOST == 6

/* The class of every byte and of the end marker 0x100. */
static constexpr charclass byteclass(int32 c)
{
    if (c < 0x80)
        return c == 0x7F ? cc_bad : asciiclass(c);
    // The end marker lies one past the largest byte, so no character of the text can be mistaken
    // for it.
    if (c == 0x100)
        return cc_end;
    switch (c) {
    case 0x81: case 0x8F: case 0x90: case 0x9D: case 0x9E: case 0xA0:
        return cc_space;
    case ch_ne: case ch_le: case ch_ge:
        return cc_operator;
    case 0x83: case 0x9A: case 0x9C: case 0x9F: case 0xB5: case 0xB6:
        return cc_letter;
    case 0x93:
        return cc_open;
    case 0x94:
        return cc_close;
    case 0x97:
        return cc_dash;
    default:
        return c >= 0xC0 && c != 0xD7 && c != 0xF7 ? cc_letter : cc_bad;
    }
}

struct classtable {
    charclass c[257];
};

static constexpr classtable makeclasstable()
{
    classtable t{};
    for (int32 i = 0; i < 257; i++)
        t.c[i] = byteclass(i);
    return t;
}

static constexpr classtable classes = makeclasstable();

// The range checks keep the index within 0 to 0x100; larger values count as the end marker.
static charclass classify(int32 c)
{
    if (c < 0)
        return cc_bad;
    return c > 0x100 ? cc_end : classes.c[c];
}

#else

/* The classes below 127; 127 and above are decided further on. */
struct classtable {
    // Valid indexes are 0 to 126. The character 127 itself already goes to the host's questions.
    charclass c[127];
};

static constexpr classtable makeclasstable()
{
    classtable t{};
    for (int32 i = 0; i < 127; i++)
        t.c[i] = asciiclass(i);
    return t;
}

static constexpr classtable classes = makeclasstable();

/* One of the host's character-class questions; a failed call is a no. */
static bool hostsays(int32 (*question)(uint32, int32*), int32 c)
{
    // A question the host does not offer also counts as a no. Without any of them, characters from
    // 127 up are refused between tokens, except the operators, quotes and dash that classify knows
    // itself.
    int32 yes = 0;
    return question != nullptr && question(uint32(c), &yes) == 0 && yes != 0;
}

static charclass classify(int32 c)
{
    if (c < 0)
        return cc_bad;
    if (c < 127)
        return classes.c[c];
    // Values from 0x10000 up class as the end marker, so text has to arrive as single units, the
    // way scanunits passes it. A combined character above that limit would end the token.
    if (c >= 0x10000)
        return cc_end;
    switch (c) {
    case ch_ne: case ch_le: case ch_ge:
        return cc_operator;
    case 0x201C:
        return cc_open;
    case 0x201D:
        return cc_close;
    case 0x2014:
        return cc_dash;
    default:
        break;
    }
    // The first yes wins, so the order matters for a character that fits several questions: a
    // quote is a quote even if the host would also call it ignorable or a letter.
    if (hostsays(xt.cclass.isopenquote, c))
        return cc_open;
    if (hostsays(xt.cclass.isclosequote, c))
        return cc_close;
    if (hostsays(xt.cclass.isspace, c))
        return cc_space;
    if (hostsays(xt.cclass.isignorable, c))
        return cc_ignored;
    if (hostsays(xt.cclass.isletter, c))
        return cc_letter;
    return cc_bad;
}

#endif

// Marks the spelling's entry in the symbol table as a keyword. emitident looks words up in the
// same table, so one lookup tells keywords from names. Returns -1 on a null spelling, a negative
// length, a failed conversion or a failed lookup.
int16 tokdefkeyword(int32 code, const char* spelling, int32 length)
{
    if (spelling == nullptr || length < 0)
        return -1;
    tunit name[keywordmax];
    // Goes in as the room in name and comes back as the number of units written, which is then the
    // length for the lookup.
    int32 cap = keywordmax;
    if (!bytestounicode(spelling, length, name, &cap, enc_winlatin))
        return -1;
    symbol* s = symlookup(cap, name);
    if (s == nullptr)
        return -1;
    s->flags |= sf_keyword;
    s->kind = sk_keyword;
    s->value.code = code;
    return 0;
}

int16 tokinit(void)
{
    for (const keyword* k = keywords; k->spelling != nullptr; k++)
        tokdefkeyword(k->code, k->spelling, int32(std::strlen(k->spelling)));
    // Frees the buffer of an earlier call, so that a repeated tokinit does not leak it. On the
    // first call the static record holds null and nothing happens.
    tokfree();
    tok.buf = static_cast<tunit*>(xt.mem.newptr(tokbufmax * int32(sizeof(tunit)), 0));
    tokreset();
    // After a failure here operators can still be read, but the first number or word reports lack
    // of memory, since between and append test the buffer.
    return tok.buf != nullptr ? 0 : -1;
}

// Drops a half-read token, such as one left by a scan that stopped on an error. The start and
// quote fields need no reset, because between sets them before they are read.
void tokreset(void)
{
    tok.state = ts_between;
    tok.count = 0;
    tok.points = 0;
}

void tokfree(void)
{
    if (tok.buf != nullptr)
        xt.mem.disposeptr(tok.buf);
    tok.buf = nullptr;
}

// Selects [start, end) in the story of pstate.box. parsebox switches that box for nested scans, so
// a position in an anchored text box is shown in its own story. With no box, or one that is not a
// text box, nothing is selected.
void tokselect(int32 start, int32 end, int32 flag)
{
    xtboxref box = pstate.box;
    if (box == 0)
        return;
    xt.box.setcurbox(box);
    if (xt.box.istextbox(box) != 1)
        return;
    xtstoryref story = xt.box.boxstory(box);
    if (story != 0)
        xt.text.selectflag(story, start, end, flag);
}

// Callers return this result as their own, and the scan stops on any value but 0. A count of 0
// puts an empty selection at start and leaves out the ending, which suits errors that no character
// caused, such as lack of memory.
int16 tokerror(int32 start, int32 count, int16 list, int16 item)
{
    tokselect(start, start + (count > 0 ? count : 0), 0);
    char text[msgbufsize];
    text[0] = 0;
    loadstrqstring(text, list, item);
    if (count > 0) {
        const char* ending = getmsg(strq_tokenizer, count > 1 ? 9 : 10);
        cstrappendcut(text, msgbufsize, ending, int32(std::strlen(ending)));
    }
    return alerterror(text);
}

// Here pos is normally the position just past the token. A number at 40 ended by a space at 42
// gets length 2; a "+" at 40 is emitted with pos 40, and the zero difference becomes 1. A sink,
// when set, receives the node in place of the token list. Returns null when out of memory, which
// the caller reports.
node* tokemit(int32 code, int32 paysize, int32 pos)
{
    int32 len = pos - tok.start;
    node* n = newnode(paysize, nk_token, tok.start, len > 0 ? len : 1);
    if (n == nullptr)
        return nullptr;
    n->code = code;
    if (pstate.sink != nullptr)
        pstate.sink(n);
    else
        appendtoken(n);
    return n;
}

/* Message items of the tokenizer's list. */
enum : int16 {
    tm_extrapoint = 1, tm_numberchar = 2, tm_identpoint = 3, tm_stringline = 4,
    tm_stringend = 5, tm_nomem = 6, tm_badchar = 7, tm_toolong = 8,
};

static int16 fail(int32 start, int32 count, int16 item)
{
    return tokerror(start, count, strq_tokenizer, item);
}

/* A token without payload; -1 after "[T6]" when out of memory. */
static int16 emit(int32 code, int32 pos)
{
    return tokemit(code, 0, pos) != nullptr ? 0 : fail(pos, 0, tm_nomem);
}

/* A constant token holding the buffer's text. */
static int16 emitconstant(int32 pos, uint32 flags)
{
    // Numbers are kept as text too, told apart by the flag. The node is handed on before its text
    // and flags are filled in, so a sink may keep the pointer but cannot read them yet. The text
    // has no terminator; the payload size gives its length.
    node* n = tokemit(tok_const, tok.count * int32(sizeof(tunit)), pos);
    if (n == nullptr)
        return fail(pos, 0, tm_nomem);
    if (tok.count > 0)
        std::memcpy(nodetext(n), tok.buf, size_t(tok.count) * sizeof(tunit));
    n->flags |= flags;
    return 0;
}

/* The identifier in the buffer: a keyword's own code, else code 38 with
 * its symbol. */
static int16 emitident(int32 pos)
{
    // A null result is reported as lack of memory, not as an unknown name, so undeclared names
    // pass through here as ordinary identifiers.
    symbol* s = symlookup(tok.count, tok.buf);
    if (s == nullptr)
        return fail(pos, 0, tm_nomem);
    if (s->kind == sk_keyword)
        return emit(s->value.code, pos);
    node* n = tokemit(tok_ident, 0, pos);
    if (n == nullptr)
        return fail(pos, 0, tm_nomem);
    n->ident = s;
    return 0;
}

/* Appends the character to the buffer; "[T8]" when it does not fit. */
static int16 append(int32 c, int32 pos)
{
    if (tok.buf == nullptr)
        return fail(pos, 0, tm_nomem);
    tunit units[2];
    int32 n = uputchar(c, units);
    // Tested before anything is written, so a character of two units is never stored by half. A
    // token of exactly tokbufmax units still fits.
    if (tok.count + n > tokbufmax)
        return fail(tok.start, pos - tok.start, tm_toolong);
    for (int32 i = 0; i < n; i++)
        tok.buf[tok.count++] = units[i];
    return 0;
}

/* An operator that is complete at its own character. */
static int32 singleoperator(int32 c)
{
    // Each character classed as an operator needs a case here or a state of its own in between;
    // otherwise -1 would be emitted as its token code.
    switch (c) {
    case '[': return tok_if;
    case ']': return tok_endif;
    case '|': return tok_else;
    case '^': return tok_caret;
    case ch_ne: return tok_ne;
    case ch_le: return tok_le;
    case ch_ge: return tok_ge;
    case '/': return tok_divide;
    case '=': return tok_eq;
    case ',': return tok_comma;
    case '(': return tok_lparen;
    case ')': return tok_rparen;
    case '*': return tok_times_op;
    case '+': return tok_plus;
    default: return -1;
    }
}

/* Between tokens: the character starts the next token. */
static int16 between(int32 c, charclass cls, int32 pos)
{
    // Set for every character seen between tokens, spaces included, so it is already right when
    // one of them begins a token.
    tok.start = pos;
    switch (cls) {
    case cc_bad:
    case cc_close:
        return fail(pos, 1, tm_badchar);
    case cc_operator:
        switch (c) {
        case '&': tok.state = ts_amp; return 0;
        case '<': tok.state = ts_less; return 0;
        case '>': tok.state = ts_greater; return 0;
        case '-': tok.state = ts_minus; return 0;
        default: return emit(singleoperator(c), pos);
        }
    case cc_digit:
    case cc_letter:
        if (tok.buf == nullptr)
            return fail(pos, 0, tm_nomem);
        // One unit is enough: classify gives the digit and letter classes only to values below
        // 0x10000.
        tok.buf[0] = tunit(c);
        tok.count = 1;
        // A leading full stop uses up the one point allowed: ".5" starts at 1, and a second stop
        // raises it to 2 and is refused.
        tok.points = c == '.' ? 1 : 0;
        tok.state = cls == cc_digit ? ts_number : ts_ident;
        return 0;
    case cc_straight:
    case cc_open:
        tok.count = 0;
        // Remembered because only the matching kind closes the string.
        tok.quote = cls;
        tok.state = ts_string;
        return 0;
    case cc_dash:
        tok.state = ts_comment;
        return 0;
    case cc_break:
        return emit(tok_end, pos);
    case cc_ignored:
    case cc_space:
    // The end marker makes no token here; scanunits appends the closing one itself after tokend.
    case cc_end:
        return 0;
    }
    return 0;
}

// A character that ends a token may also begin the next, so it is looked at again once the state
// is back to between. With "a<b", the "<" emits the name and then enters the "less" state, and the
// "b" emits tok_lt and starts a new name. Each repeat leads to the between state, which returns,
// so there are at most two rounds.
int16 tokchar(int32 c, int32 pos)
{
    charclass cls = classify(c);
    for (;;) {
        switch (tok.state) {
        case ts_between:
            return between(c, cls, pos);
        case ts_amp:
            // Left before emitting, so a failed emit does not leave the machine inside the
            // operator. The two characters must touch: "&&" is one token, "& &" is two.
            tok.state = ts_between;
            if (c == '&')
                return emit(tok_concatsp, pos);
            if (emit(tok_concat, pos) != 0)
                return -1;
            continue;
        case ts_less:
            tok.state = ts_between;
            if (c == '=')
                return emit(tok_le, pos);
            if (c == '>')
                return emit(tok_ne, pos);
            if (emit(tok_lt, pos) != 0)
                return -1;
            continue;
        case ts_greater:
            tok.state = ts_between;
            if (c == '=')
                return emit(tok_ge, pos);
            if (emit(tok_gt, pos) != 0)
                return -1;
            continue;
        case ts_minus:
            // No minus has been emitted yet, so "a--b" is the name followed by a comment, while "a
            // - -b" holds two minus tokens.
            if (c == '-') {
                tok.state = ts_comment;
                return 0;
            }
            tok.state = ts_between;
            if (emit(tok_minus, pos) != 0)
                return -1;
            continue;
        case ts_number:
            if (cls == cc_digit) {
                if (c == '.' && ++tok.points > 1)
                    return fail(pos, 1, tm_extrapoint);
                return append(c, pos);
            }
            if (cls == cc_letter)
                return fail(pos, 1, tm_numberchar);
            tok.state = ts_between;
            if (emitconstant(pos, nf_numeric) != 0)
                return -1;
            continue;
        case ts_ident:
            if (cls == cc_digit || cls == cc_letter) {
                if (c == '.')
                    return fail(pos, 1, tm_identpoint);
                return append(c, pos);
            }
            tok.state = ts_between;
            if (emitident(pos) != 0)
                return -1;
            continue;
        case ts_string:
            // Dropped from the string's text without ending it. In a number or word the same
            // character ends the token.
            if (cls == cc_ignored)
                return 0;
            // There is no escape for a quote. A straight quote can stand only in a string opened
            // by an opening quote, where it is plain text, and the other way round.
            if ((cls == cc_straight && tok.quote == cc_straight) ||
                (cls == cc_close && tok.quote == cc_open)) {
                tok.state = ts_between;
                // The closing quote belongs to the token: for "ab" with quotes at 20 and 23, pos +
                // 1 is 24 and the length 4, though the text holds 2 units.
                return emitconstant(pos + 1, 0);
            }
            if (cls == cc_break)
                return fail(tok.start, pos - tok.start, tm_stringline);
            if (cls == cc_end)
                return fail(tok.start, pos - tok.start, tm_stringend);
            return append(c, pos);
        case ts_comment:
            // The break is not swallowed by the comment: it is looked at again between tokens and
            // emits tok_end, so the statement before the comment still ends.
            if (cls != cc_break && cls != cc_end)
                return 0;
            tok.state = ts_between;
            continue;
        default:
            tok.state = ts_between;
            continue;
        }
    }
}

// Sends the end marker through tokchar, so a pending number, word or operator is emitted and an
// unclosed string is reported. Must be called once a statement's text is over, with the position
// just after it; without it the last token would be lost.
int16 tokend(int32 pos)
{
    return tokchar(tokendmarker, pos);
}
