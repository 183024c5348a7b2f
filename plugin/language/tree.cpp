/* The parse tree's routines: nodes in the arena and the flat scan list, the
 * name table (one list searched from the newest entry, names compared by
 * length, then unit by unit ignoring case), temporaries, variables, the
 * parser's built-in words and the set-up of the shared parser state. */
#include "language/tree.h"

#include <cstring>

#include "foundation/arena.h"
#include "foundation/encodings.h"
#include "foundation/hostapi.h"
#include "foundation/hosttext.h"
#include "foundation/linkrec.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "foundation/ustring.h"

// Keeps the parser's shared state in pstate and makes the nodes and symbols that hang from it.
// Memory comes from memalloc and nothing here frees it, so dropping a list only forgets its
// pointers. parseinit has to run before names are stripped, because the stripping compares against
// the chevrons it stores. Failures travel up as null, false or -1.
parserstate pstate;

/* Room for a built-in word converted from its 8-bit form. */
static constexpr int32 builtinmax = 32;
/* Room for "temp " and the decimal counter. */
static constexpr int32 tempmax = 32;

node* newnode(int32 paysize, int32 kind, int32 pos, int32 len)
{
    // Keeps header plus payload within int32, since the sum is handed to memalloc.
    if (paysize < 0 || paysize > INT32_MAX - int32(sizeof(node)))
        return nullptr;
    node* n = static_cast<node*>(memalloc(int32(sizeof(node)) + paysize));
    if (n == nullptr)
        return nullptr;
    n->kind = kind;
    n->pos = pos;
    n->len = len;
    n->paysize = paysize;
    return n;
}

void appendtoken(node* n)
{
    if (n == nullptr)
        return;
    // An empty list is recognised by its tail, not its head. The node's own scan pointer is not
    // cleared here, so it must arrive null, as it does from newnode.
    if (pstate.tail == nullptr)
        pstate.head = n;
    else
        pstate.tail->scan = n;
    pstate.tail = n;
}

node* newscannode(int32 paysize, int32 kind, int32 pos, int32 len)
{
    node* n = newnode(paysize, kind, pos, len);
    if (n != nullptr)
        appendtoken(n);
    return n;
}

void appendchild(node* list, node* child)
{
    if (list == nullptr || child == nullptr)
        return;
    // op2 is read only once op1 is set. The child's next is left as it is, so a child still
    // chained elsewhere would bring its followers along.
    if (list->op1 == nullptr)
        list->op1 = child;
    else
        list->op2->next = child;
    list->op2 = child;
}

/* The first len units of both names are equal after lower-casing each. */
static bool samename(const tunit* a, const tunit* b, int32 len)
{
    for (int32 i = 0; i < len; i++) {
        if (a[i] != b[i] && ulower(a[i]) != ulower(b[i]))
            return false;
    }
    return true;
}

symbol* symlookup(int32 len, const tunit* name)
{
    if (len < 0 || (len > 0 && name == nullptr))
        return nullptr;
    for (symbol* s = pstate.symbols; s != nullptr; s = s->next) {
        if (s->namelen == len && samename(symname(s), name, len))
            return s;
    }
    // The record and its units are one allocation, so a length whose byte count would pass
    // INT32_MAX gives null, just as a failed allocation does.
    if (len > (INT32_MAX - int32(sizeof(symbol))) / int32(sizeof(tunit)))
        return nullptr;
    symbol* s = static_cast<symbol*>(memalloc(int32(sizeof(symbol)) + len * int32(sizeof(tunit))));
    if (s == nullptr)
        return nullptr;
    s->namelen = len;
    s->kind = sk_name;
    if (len > 0)
        std::memcpy(symname(s), name, size_t(len) * sizeof(tunit));
    // Entering at the front leaves existing records where they are, so symbol pointers held by
    // nodes stay valid.
    s->next = pstate.symbols;
    pstate.symbols = s;
    return s;
}

symbol* symlookupstripped(const tunit* name, int32 len)
{
    if (name == nullptr || len <= 0)
        return nullptr;
    if (name[0] == pstate.openchevron) {
        name++;
        len--;
    }
    // The length is tested again because a lone open chevron has already brought it to 0. An open
    // chevron, three letters and a close chevron go from 5 units to 3.
    if (len > 0 && name[len - 1] == pstate.closechevron)
        len--;
    if (len == 0)
        return nullptr;
    return symlookup(len, name);
}

symbol* linkkeysymbol(const void* text, int32 len)
{
    if (len <= 0)
        return nullptr;
    linkrec r;
    if (linkrecdecode(text, &r, len) == 0)
        return nullptr;
    // The decoded record is a local; the symbol outlives it because symlookup copies the name.
    return symlookupstripped(r.key, ustrlen(r.key));
}

node* namenode(const tunit* text)
{
    if (text == nullptr || text[0] == 0)
        return nullptr;
    symbol* s = symlookupstripped(text, ustrlen(text));
    if (s == nullptr)
        return nullptr;
    node* n = newnode(0, nk_token, 0, 0);
    if (n == nullptr)
        return nullptr;
    // A keyword's token carries only its code; ident stays unset because it shares storage with
    // op1.
    if (s->kind == sk_keyword) {
        n->code = s->value.code;
    } else {
        n->code = tok_ident;
        n->ident = s;
    }
    return n;
}

/* The hyperlink's name, or its destination, into msgbufw (at most 255
 * units). */
static void linktext(const xtlinkdesc<MORVIT_HOST>& d, bool dest)
{
#if MORVIT_HOST == 8
    ustrfromhstr(msgbufw, msgbufsize, dest ? d.dest : d.name);
#elif MORVIT_HOST == 7
    if (dest)
        ustrfromcstr(msgbufw, msgbufsize, d.dest);
    else
        ustrcopyn(msgbufw, msgbufsize, reinterpret_cast<const tunit*>(d.name), d.namelen);
#else
    ustrfromcstr(msgbufw, msgbufsize, dest ? d.dest : d.name);
#endif
}

void parsehyperlink(node* n, int32 linkid)
{
    if (n == nullptr || xt.link.getlink == nullptr)
        return;
    xtlinkdesc<MORVIT_HOST> desc{};
    if (xt.link.getlink(curdocid(), linkid, &desc) != 0)
        return;
    linktext(desc, false);
    // The name must be looked up before the destination is fetched, since both pass through
    // msgbufw.
    n->op1 = namenode(msgbufw);
    if (desc.kind != link_page) {
        linktext(desc, true);
        const tunit* dest = msgbufw;
        // For an anchor, "#top" is looked up as "top"; a bare "#" leaves op2 null.
        if (desc.kind == link_anchor && dest[0] == '#')
            dest++;
        n->op2 = namenode(dest);
    }
    if (xt.link.releaselink != nullptr)
        xt.link.releaselink(&desc);
}

int16 newtemp(node* n)
{
    tunit name[tempmax];
    ustrfromcstr(name, tempmax, "temp ");
    int32 used = ustrlen(name);
    // "temp " takes 5 units, leaving 27 for the counter and its end; a count of 0 gives "temp 0".
    if (inttoustr(pstate.tempcount, name + used, tempmax - used) != 0)
        return -1;
    if (pstate.tempcount < INT32_MAX)
        pstate.tempcount++;
    symbol* s = symlookup(ustrlen(name), name);
    if (s == nullptr)
        return -1;
    if (n != nullptr)
        n->sym = s;
    // When the counter has started over, the lookup finds the earlier symbol, and makevariable
    // returns 0 with its buffer and old text kept.
    return makevariable(s);
}

int16 makevariable(symbol* s)
{
    if (s == nullptr)
        return -1;
    // Keywords, fields and existing variables are left untouched, so 0 does not prove that the
    // symbol is a variable.
    if (s->kind != sk_name)
        return 0;
    /* The text buffer holds the maximum length and a terminating NUL. */
    int32 units = pstate.maxvarlen > 0 ? pstate.maxvarlen : 0;
    if (units > INT32_MAX / int32(sizeof(tunit)) - 1)
        return -1;
    tunit* text = static_cast<tunit*>(memalloc((units + 1) * int32(sizeof(tunit))));
    if (text == nullptr)
        return -1;
    // The symbol changes only after the buffer exists, so a failed allocation leaves it a plain
    // name.
    s->flags |= sf_variable;
    s->kind = sk_variable;
    s->value.text = text;
    s->vallen = 0;
    return 0;
}

bool addbuiltin(int32 item)
{
    if (item < 1 || item > INT16_MAX)
        return false;
    const char* word = getmsg(strq_builtins, int16(item));
    tunit name[builtinmax];
    int32 cap = builtinmax;
    // cap goes in as the room in name and comes back as the units written.
    if (!bytestounicode(word, int32(std::strlen(word)), name, &cap, enc_winlatin) || cap == 0)
        return false;
    symbol* s = symlookup(cap, name);
    if (s == nullptr)
        return false;
    // Only the id is set: a word already entered as a keyword keeps its kind and code and carries
    // both.
    s->builtin = uint16(item);
    return true;
}

int16 parseinit(void)
{
    pstate.sink = appendtoken;
    tunit open[8];
    tunit close[8];
    loadstrqustring(open, 8, strq_runtexts, 3);
    loadstrqustring(close, 8, strq_runtexts, 4);
    // Each chevron is kept in a single tunit, so both strings must be exactly one unit long.
    if (ustrlen(open) != 1 || ustrlen(close) != 1)
        checkfailed("parseinit");
    pstate.openchevron = open[0];
    pstate.closechevron = close[0];
    static const tunit empty[2] = {'<', '>'};
    symbol* e = symlookup(2, empty);
    if (e == nullptr)
        return -1;
    e->flags |= sf_empty;
    pstate.emptysym = e;
    // Enters items 72 to 81 only; a failure stops the loop with the earlier words still in the
    // table.
    for (int32 item = bi_number; item <= bi_integer; item++) {
        if (!addbuiltin(item))
            return -1;
    }
    return 0;
}

void parsereset(void)
{
    // This also clears the chevrons, the temporaries' counter and maxvarlen, so a new run must set
    // them again. The sink is restored at once because clearing leaves it null.
    pstate = parserstate{};
    pstate.sink = appendtoken;
}
