/* The built-in functions of the prototype language: one table of handlers
 * by built-in id with their argument counts, and the handlers. Each one
 * converts its arguments and puts its result into the call's value:
 * integers into the value's inline buffer, booleans as the run's texts,
 * texts into the call node's temporary (the maximum string length). */
#include "executor/exec.h"
#include "executor/settings.h"
#include "foundation/files.h"
#include "foundation/hostapi.h"
#include "foundation/hosttext.h"
#include "foundation/messages.h"
#include "language/tree.h"

/* One call being carried out. */
struct fncall {
    node* call;
    symbol* name;      /* the function's name; null when the node has none */
    value* v;          /* OUT: the result */
    const value* y;    /* the first argument, when argc >= 1 */
    const value* z;    /* the second argument, when argc >= 2 */
    int32 argc;
    tunit* temp;       /* the call's temporary */
    int32 limit;       /* units the temporary holds (a NUL fits after them) */
};

typedef int16 (*fnhandler)(fncall* c);

/* A boxinfo walk along a chain stops after this many boxes, so a chain the
 * host links into a loop cannot hang the run. */
constexpr int32 chainwalkmax = 32767;

/* Shows the message of list strq_exec with the function's name as the
 * culprit; -1. */
static int16 nameerror(const fncall* c, int16 item)
{
    if (c->name == nullptr)
        return execerror(0, strq_exec, item, nullptr);
    return execerror(c->name->namelen, strq_exec, item, symname(c->name));
}

static int16 toolong(const fncall* c)
{
    return nameerror(c, 44);
}

/* The result is the first length units of the temporary. */
static int16 settemp(fncall* c, int32 length)
{
    c->v->text = c->temp;
    c->v->length = length;
    c->v->flags = 0;
    return 0;
}

static int16 setint(fncall* c, int32 n)
{
    c->v->flags = 0;
    valuesetint(c->v, n);
    return 0;
}

static int16 setbool(fncall* c, bool flag)
{
    c->v->flags = 0;
    valuesetbool(c->v, flag);
    return 0;
}

/* The result will be written into the temporary by a text helper. */
static void intotemp(fncall* c)
{
    settemp(c, 0);
}

/* The page information of the insertion point and the box that shows it;
 * all words -1 and no box without an output context. */
static void currentpage(pageinforec* info, xtboxref* box)
{
    *info = pageinforec{-1, -1, -1, -1, -1};
    *box = 0;
    if (ex.out != nullptr)
        outpageinfo(ex.out, info, box);
}

/* ---- the handlers ---- */

/* length(text) -> its length in units */
static int16 fnlength(fncall* c)
{
    return setint(c, c->y->length);
}

/* recordnumber(boolean) -> true: the number among the records run;
 * false: the number among the records read */
static int16 fnrecordnumber(fncall* c)
{
    int16 flag = 0;
    if (valuetobool(c->y, &flag, true) != 0)
        return -1;
    int32 n = ex.recnum;
    if (flag != 0)
        n = int32(uint32(ex.recnum) - uint32(ex.startrec) + 1u);
    return setint(c, n);
}

/* offset(needle, text) -> 1-based position of the needle, 0 when absent */
static int16 fnoffset(fncall* c)
{
    int32 pos = 0;
    if (textfind(c->y, c->z, &pos) != 0)
        return -1;
    return setint(c, pos);
}

/* pageinfo(kind) -> 2 spread, 3 further word, 4 position in the spread + 1,
 * 5 the name of the page's master, else the page number */
static int16 fnpageinfo(fncall* c)
{
    int32 kind = 0;
    if (valuetoint(c->y, &kind) != 0)
        return -1;
    pageinforec info;
    xtboxref box;
    currentpage(&info, &box);
    switch (kind) {
    case 2:
        return setint(c, info.spread);
    case 3:
        return setint(c, info.further);
    case 4:
        return setint(c, int32(info.inspread) + 1);
    case 5:
        break;
    default:
        return setint(c, info.pagenum);
    }
    msgbufw[0] = 0;
    if (info.spread >= 0 && info.inspread >= 0) {
        int32 master = pagemasterat(info.spread, info.inspread);
        if (master >= 0) {
            getmastername(ex.doc, master, msgbufw, msgbufsize);
            msgbufw[msgbufsize - 1] = 0;
        }
    }
    intotemp(c);
    valuesetustr(c->v, msgbufw);
    return 0;
}

/* upcase(text), downcase(text), wordcase(text) */
static int16 fncase(fncall* c)
{
    if (c->y->length > c->limit)
        return toolong(c);
    intotemp(c);
    textcase(c->y, c->v, c->name->builtin);
    return 0;
}

/* trim(text [, characters]) -> without the leading and trailing units of
 * the set (a blank when not given) */
static int16 fntrim(fncall* c)
{
    static tunit blank[1] = {tunit(' ')};
    value blankset{};
    blankset.text = blank;
    blankset.length = 1;
    if (c->y->length > c->limit)
        return toolong(c);
    intotemp(c);
    texttrim(c->y, c->argc >= 2 ? c->z : &blankset, c->v);
    return 0;
}

/* dec2frac(text); the fraction may add up to six units */
static int16 fndec2frac(fncall* c)
{
    if (c->y->length > c->limit - 6)
        return toolong(c);
    intotemp(c);
    textdec2frac(c->y, c->v);
    return 0;
}

/* fileexists(file name) -> beside the document or in a picture folder */
static int16 fnfileexists(fncall* c)
{
    if (valuetomsgbuf(c->y) != 0)
        return -1;
    bool found = picfilesearch(msgbuf, ex.picfilerec, &ex.docfolder, ex.folders, ex.folderlen);
    return setbool(c, found);
}

/* numtochar(code) -> the one-unit text of the code's low 8 bits */
static int16 fnnumtochar(fncall* c)
{
    int32 code = 0;
    if (valuetoint(c->y, &code) != 0)
        return -1;
    c->temp[0] = tunit(uint32(code) & 0xFFu);
    return settemp(c, 1);
}

/* chartonum(text) -> its first unit, 0 for the empty text */
static int16 fnchartonum(fncall* c)
{
    return setint(c, c->y->length > 0 ? int32(c->y->text[0]) : 0);
}

/* filecontents(file name) -> the file's text without its control
 * characters, the name relative to the document's folder */
static int16 fnfilecontents(fncall* c)
{
    if (valuetomsgbuf(c->y) != 0)
        return -1;
    int32 cap = c->limit;
    int16 result = readfiletext(&ex.docfolder, &cap, msgbuf, c->temp);
    if (result == -3)
        return toolong(c);
    if (result == -2)
        return execerror(c->y->length, strq_exec, 48, c->y->text);
    if (result != 0)
        return execerror(c->y->length, strq_exec, 47, c->y->text);
    settemp(c, cap);
    textfilter(c->v);
    return 0;
}

/* number(kind, text) -> 0 characters, 1 words, 2 items, 3 lines of the
 * text; 0 for any other kind */
static int16 fnnumber(fncall* c)
{
    int32 kind = 0;
    if (valuetoint(c->y, &kind) != 0)
        return -1;
    return setint(c, kind >= 0 && kind <= 3 ? chunkcount(c->z, kind) : 0);
}

/* fieldvalue(n [, which]) -> field n (from 1) of which: 1 the previous,
 * 2 (default) the current, 3 the next record; empty outside */
static int16 fnfieldvalue(fncall* c)
{
    int32 n = 0;
    int32 which = 2;
    if (valuetoint(c->y, &n) != 0)
        return -1;
    if (c->argc >= 2 && valuetoint(c->z, &which) != 0)
        return -1;
    if (n < 1 || n > ex.fieldcap || which < 1 || which > 3)
        return settemp(c, 0);
    execfieldtext(slot_previous + which - 1, n - 1, c->v);
    return 0;
}

/* fieldindex(name) -> the field's index + 1 when the argument is written as
 * an identifier that is a field, else 0 */
static int16 fnfieldindex(fncall* c)
{
    const node* arg = c->call->op3;
    int32 index = 0;
    if (arg != nullptr && arg->kind == nk_token && arg->code == tok_ident && arg->ident != nullptr
        && arg->ident->kind == sk_field && (arg->ident->flags & sf_field) != 0)
        index = arg->ident->value.index + 1;
    return setint(c, index);
}

/* boxinfo(kind) -> 2: the boxes of the story's chain, from the one that
 * shows the insertion point on, on its page; 3: the same on its spread;
 * any other kind: that box's host reference */
static int16 fnboxinfo(fncall* c)
{
    int32 kind = 0;
    if (valuetoint(c->y, &kind) != 0)
        return -1;
    pageinforec here;
    xtboxref box;
    currentpage(&here, &box);
    if (kind != 2 && kind != 3)
        return setint(c, int32(box));
    if (box == 0)
        return setint(c, 0);
    int32 count = 1;
    for (xtboxref b = xt.box.chainnext(box); b != 0 && b != box && count < chainwalkmax;
         b = xt.box.chainnext(b)) {
        pageinforec at{-1, -1, -1, -1, -1};
        if (boxpageinfo(b, &at) != 0 || at.spread != here.spread)
            break;
        if (kind == 2 && at.inspread != here.inspread)
            break;
        count++;
    }
    return setint(c, count);
}

/* fileinfo(which, form) -> which 0 the document's file, 1 the data source;
 * form 2 the full path, else the name; other which: empty */
static int16 fnfileinfo(fncall* c)
{
    int32 which = 0;
    int32 form = 0;
    if (valuetoint(c->y, &which) != 0 || valuetoint(c->z, &form) != 0)
        return -1;
    msgbuf[0] = 0;
    if (which == 0 || which == 1)
        sourcename(which, form);
    intotemp(c);
    valuesetcstr(c->v, msgbuf);
    return 0;
}

constexpr int32 fmtcopylocal = 64; /* units of a copy kept on the stack */

/* format(number, picture), fmt(number, picture) -> the number's digits
 * laid out by the picture with the locale's separators */
static int16 fnformat(fncall* c)
{
    /* Each text must fit the maximum string length ([E14] otherwise); the
     * copies take just the room their texts need, on the stack when that
     * is little. */
    int32 cap = c->limit + 1;
    int32 ncap = c->y->length < cap ? c->y->length + 1 : cap;
    int32 pcap = c->z->length < cap ? c->z->length + 1 : cap;
    tunit numberlocal[fmtcopylocal], picturelocal[fmtcopylocal];
    tunit* number = ncap <= fmtcopylocal
        ? numberlocal : static_cast<tunit*>(xt.mem.newptr(ncap * int32(sizeof(tunit)), 0));
    tunit* picture = pcap <= fmtcopylocal
        ? picturelocal : static_cast<tunit*>(xt.mem.newptr(pcap * int32(sizeof(tunit)), 0));
    int16 result = 0;
    if (number == nullptr || picture == nullptr) {
        settemp(c, 0); /* no work buffers: an empty result */
    } else if (valuetoustr(c->y, number, ncap) != 0 || valuetoustr(c->z, picture, pcap) != 0) {
        result = -1;
    } else {
        int32 room = cap;
        fmtnumber(number, picture, tunit(ex.thousandsep), tunit(ex.decimalsep), c->temp, &room);
        settemp(c, room < 0 ? 0 : room > c->limit ? c->limit : room);
    }
    if (number != numberlocal)
        xt.mem.disposeptr(number);
    if (picture != picturelocal)
        xt.mem.disposeptr(picture);
    return result;
}

/* The functions by built-in id, with their least and most arguments. */
struct fnentry {
    uint16 id;         /* builtinid; bi_none ends the table */
    int16 minargs;
    int16 maxargs;
    fnhandler handler;
};

static const fnentry functions[] = {
    {bi_length, 1, 1, fnlength},
    {bi_recordnumber, 1, 1, fnrecordnumber},
    {bi_offset, 2, 2, fnoffset},
    {bi_pageinfo, 1, 1, fnpageinfo},
    {bi_upcase, 1, 1, fncase},
    {bi_downcase, 1, 1, fncase},
    {bi_wordcase, 1, 1, fncase},
    {bi_trim, 1, 2, fntrim},
    {bi_dec2frac, 1, 1, fndec2frac},
    {bi_fileexists, 1, 1, fnfileexists},
    {bi_numtochar, 1, 1, fnnumtochar},
    {bi_chartonum, 1, 1, fnchartonum},
    {bi_filecontents, 1, 1, fnfilecontents},
    {bi_number, 2, 2, fnnumber},
    {bi_fieldvalue, 1, 2, fnfieldvalue},
    {bi_fieldindex, 1, 1, fnfieldindex},
    {bi_boxinfo, 1, 1, fnboxinfo},
    {bi_fileinfo, 2, 2, fnfileinfo},
    {bi_format, 2, 2, fnformat},
    {bi_fmt, 2, 2, fnformat},
    {bi_none, 0, 0, nullptr},
};

static const fnentry* findfunction(uint16 id)
{
    if (id == bi_none)
        return nullptr;
    for (const fnentry* f = functions; f->id != bi_none; f++) {
        if (f->id == id)
            return f;
    }
    return nullptr;
}

int16 execfunction(node* call, value* v, value* y, value* z, int32 argc)
{
    if (call == nullptr || v == nullptr || (argc >= 1 && y == nullptr)
        || (argc >= 2 && z == nullptr))
        return checkfailed("execfunction");
    fncall c{};
    c.call = call;
    c.v = v;
    c.y = y;
    c.z = z;
    c.argc = argc;
    const node* ident = call->op2;
    if (ident != nullptr && ident->kind == nk_token && ident->code == tok_ident)
        c.name = ident->ident;

    const fnentry* f = findfunction(c.name != nullptr ? c.name->builtin : uint16(bi_none));
    if (f == nullptr)
        return nameerror(&c, 38);
    if (argc < f->minargs || argc > f->maxargs)
        return nameerror(&c, 42);
    symbol* temp = call->sym;
    if (temp == nullptr || temp->kind != sk_variable || temp->value.text == nullptr)
        return checkfailed("execfunction");
    c.temp = temp->value.text;
    c.limit = execvarcapacity(temp);
    return f->handler(&c);
}
