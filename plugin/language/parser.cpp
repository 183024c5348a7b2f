/* The statement parser: turns the flat scan list into statement lists.
 * Scanned nodes (formats, literal text, boxes, anchors, hidden items) are
 * statements of their own; keyword tokens start the language's statements,
 * one routine per statement word, found through a table. */
#include <cstring>

#include "foundation/messages.h"
#include "language/capture.h"
#include "language/parser.h"

/* Module state: the nesting level of the parse in progress. */
static struct {
    int32 depth;
} ps;

int16 parseenter(void)
{
    if (ps.depth >= maxparsedepth)
        return parsenomem();
    ps.depth++;
    return 0;
}

void parseleave(void)
{
    if (ps.depth > 0)
        ps.depth--;
}

int16 parsenested(int16 (*rule)(node**), node** out)
{
    *out = nullptr;
    if (parseenter() != 0)
        return -1;
    int16 r = rule(out);
    parseleave();
    return r;
}

/* A statement node of the kind at the position of its word, put into *out
 * too; null after [P16]. */
static node* newstmtnode(const node* word, int32 kind, node** out)
{
    *out = newnode(0, kind, word->pos, word->len);
    if (*out == nullptr)
        parsenomem();
    return *out;
}

/* The identifier token at the current node becomes a variable (unless it
 * names a field or already has a value). OUT: the token. */
static int16 parsevariable(node** out)
{
    node* t = pstate.head;
    if (nodetokcode(t) != tok_ident)
        return parseexpected(strq_parse, 9);
    if (t->ident == nullptr || makevariable(t->ident) != 0)
        return parsenomem();
    *out = t;
    parseconsume();
    return 0;
}

/* ask -> `ask` expr [ `once` ] [ `with` expr ] */
static int16 parseask(node* word, node** out)
{
    node* n = newstmtnode(word, nk_ask, out);
    if (n == nullptr)
        return -1;
    if (parseexpr(&n->op1) != 0)
        return -1;
    if (curtokcode() == tok_once) {
        n->op3 = pstate.head;
        parseconsume();
    }
    if (curtokcode() == tok_with) {
        parseconsume();
        if (parseexpr(&n->op2) != 0)
            return -1;
    }
    return 0;
}

static int16 parseif(node* word, node** out);

/* if -> `if` expr ( `then` | end ) stmtlist
 *       [ `else` ( `if` if | stmtlist ) ] ( `endif` | `end` `if` )
 * An `else if` shares the closing word with the `if` it belongs to. */
static int16 ifrule(node* word, node** out)
{
    node* n = newstmtnode(word, nk_if, out);
    if (n == nullptr)
        return -1;
    if (parseexpr(&n->op1) != 0)
        return -1;
    if (curtokcode() != tok_then && curtokcode() != tok_end)
        return parseexpected(strq_parse, 6);
    parseconsume();
    if (parsestmtlist(&n->op2) != 0)
        return -1;

    if (curtokcode() == tok_else) {
        parseconsume();
        if (curtokcode() == tok_if) {
            node* nestedword = pstate.head;
            parseconsume();
            node* list = newnode(0, nk_stmtlist, nestedword->pos, 0);
            if (list == nullptr)
                return parsenomem();
            n->op3 = list;
            node* inner;
            if (parseif(nestedword, &inner) != 0)
                return -1;
            appendchild(list, inner);
            return 0;
        }
        if (parsestmtlist(&n->op3) != 0)
            return -1;
    }

    if (curtokcode() == tok_endif) {
        parseconsume();
        return 0;
    }
    if (curtokcode() == tok_endword && nexttokcode() == tok_if) {
        parseconsume();
        parseconsume();
        return 0;
    }
    return parseexpected(strq_parse, 7);
}

static int16 parseif(node* word, node** out)
{
    *out = nullptr;
    if (parseenter() != 0)
        return -1;
    int16 r = ifrule(word, out);
    parseleave();
    return r;
}

/* repeat -> `repeat` [ `forever` | `for` expr [`times`] | expr [`times`]
 *                    | `until` expr | `while` expr
 *                    | `with` ident `=` expr [`down`] `to` expr ]
 *           end stmtlist `end` `repeat` */
static int16 parserepeat(node* word, node** out)
{
    node* n = newstmtnode(word, nk_repeat, out);
    if (n == nullptr)
        return -1;
    int32 c = curtokcode();
    switch (c) {
    case tok_until: n->flags |= nf_until; parseconsume(); break;
    case tok_while: n->flags |= nf_while; parseconsume(); break;
    case tok_forever: n->flags |= nf_forever; parseconsume(); break;
    case tok_for: n->flags |= nf_count; parseconsume(); break;
    case tok_end: n->flags |= nf_forever; break;
    case tok_with:
        n->flags |= nf_with;
        parseconsume();
        if (parsevariable(&n->op1) != 0)
            return -1;
        if (curtokcode() != tok_eq)
            return parseexpected(strq_parse, 32);
        parseconsume();
        break;
    default:
        if (!isexprstart(c))
            return parseexpected(strq_parse, 31);
        n->flags |= nf_count;
        break;
    }

    if ((n->flags & nf_forever) == 0 && parseexpr(&n->op2) != 0)
        return -1;
    if ((n->flags & nf_count) != 0 && curtokcode() == tok_times)
        parseconsume();
    if ((n->flags & nf_with) != 0) {
        if (curtokcode() == tok_down) {
            n->flags |= nf_down;
            parseconsume();
        }
        if (curtokcode() != tok_to)
            return parseexpected(strq_parse, 33);
        parseconsume();
        if (parseexpr(&n->op3) != 0)
            return -1;
    }
    if (curtokcode() != tok_end)
        return parseexpected(strq_parse, 5);
    parseconsume();
    if (parsestmtlist(&n->op4) != 0)
        return -1;
    if (curtokcode() == tok_endword && nexttokcode() == tok_repeat) {
        parseconsume();
        parseconsume();
        return 0;
    }
    return parseexpected(strq_parse, 30);
}

/* next -> `next` [ `repeat` ];  exit -> `exit` [ `repeat` ] */
static int16 parseloopword(node* word, node** out, int32 kind)
{
    node* n = newstmtnode(word, kind, out);
    if (n == nullptr)
        return -1;
    if (curtokcode() == tok_repeat) {
        n->flags |= nf_repeatword;
        parseconsume();
    }
    return 0;
}

static int16 parsenext(node* word, node** out)
{
    return parseloopword(word, out, nk_next);
}

static int16 parseexit(node* word, node** out)
{
    return parseloopword(word, out, nk_exit);
}

/* put -> `put` [ styleword [ `quoted` | `unquoted` ] | `hidden` ] expr [ `hidden` ]
 *        [ `marked` expr | `into` ident ] */
static int16 parseput(node* word, node** out)
{
    node* n = newstmtnode(word, nk_put, out);
    if (n == nullptr)
        return -1;
    switch (curtokcode()) {
    case tok_styled: n->flags |= nf_styleword | nf_quoted; break;
    case tok_unstyled: n->flags |= nf_styleword | nf_unstyled; break;
    case tok_nonstyled: n->flags |= nf_styleword | nf_nonstyled; break;
    case tok_hidden: n->flags |= nf_hidden; break;
    default: break;
    }
    if ((n->flags & (nf_styleword | nf_hidden)) != 0)
        parseconsume();
    if ((n->flags & nf_styleword) != 0) {
        if (curtokcode() == tok_quoted) {
            n->flags |= nf_quoted;
            parseconsume();
        } else if (curtokcode() == tok_unquoted) {
            n->flags &= ~uint32(nf_quoted);
            parseconsume();
        }
    }

    if (parseexpr(&n->op1) != 0)
        return -1;
    if (curtokcode() == tok_hidden) {
        n->flags |= nf_hidden;
        parseconsume();
    }
    node* target = pstate.head; /* `marked` or `into` */
    if (curtokcode() == tok_marked) {
        n->flags |= nf_marked;
        parseconsume();
        if (parseexpr(&n->op2) != 0)
            return -1;
    } else if ((n->flags & nf_hidden) != 0) {
        return parseexpected(strq_parse, 20);
    } else if (curtokcode() == tok_into) {
        n->flags |= nf_into;
        parseconsume();
        if (parsevariable(&n->op2) != 0)
            return -1;
    }
    /* a style word with `marked` or `into`: the later word is the culprit */
    if ((n->flags & nf_styleword) != 0 && (n->flags & (nf_marked | nf_into)) != 0)
        return parseerror(target->pos, getmsg(strq_parse, 21), target->len);
    return 0;
}

/* settarget -> [ `the` ] ident [ `of` ( `this` ident | ident expr ) ] */
static int16 parsesettarget(node** out)
{
    const node* first = pstate.head;
    node* p = newnode(0, nk_property, first != nullptr ? first->pos : 0,
                      first != nullptr ? first->len : 0);
    if (p == nullptr)
        return parsenomem();
    *out = p;
    if (curtokcode() == tok_the)
        parseconsume();
    if (nodetokcode(pstate.head) != tok_ident)
        return parseexpected(strq_parse, 9);
    p->op1 = pstate.head;
    parseconsume();
    if (curtokcode() != tok_of)
        return 0;
    parseconsume();
    bool isthis = curtokcode() == tok_this;
    if (isthis) {
        p->op3 = newdigitnode('1', pstate.head->pos, pstate.head->len);
        if (p->op3 == nullptr)
            return parsenomem();
        parseconsume();
    }
    if (nodetokcode(pstate.head) != tok_ident)
        return parseexpected(strq_parse, 9);
    p->op2 = pstate.head;
    parseconsume();
    return isthis ? 0 : parseexpr(&p->op3);
}

/* set -> `set` settarget `to` expr */
static int16 parseset(node* word, node** out)
{
    node* n = newstmtnode(word, nk_set, out);
    if (n == nullptr)
        return -1;
    if (parsesettarget(&n->op1) != 0)
        return -1;
    if (curtokcode() != tok_to)
        return parseexpected(strq_parse, 10);
    parseconsume();
    return parseexpr(&n->op2);
}

/* fields -> `fields` item { `,` item };  item -> ident | (empty, before a comma) */
static int16 parsefields(node* word, node** out)
{
    node* n = newstmtnode(word, nk_fields, out);
    if (n == nullptr)
        return -1;
    for (;;) {
        node* t = pstate.head;
        node* item;
        switch (nodetokcode(t)) {
        case tok_ident:
            item = t;
            parseconsume();
            break;
        case tok_comma:
            /* an empty position; the comma stays to separate it */
            item = newnode(0, nk_token, t->pos, t->len);
            if (item == nullptr)
                return parsenomem();
            item->code = tok_ident;
            item->ident = pstate.emptysym;
            break;
        default:
            return parseexpected(strq_parse, 11);
        }
        appendchild(n, item);
        if (curtokcode() != tok_comma)
            return 0;
        parseconsume();
    }
}

/* read -> `read` */
static int16 parseread(node* word, node** out)
{
    return newstmtnode(word, nk_read, out) != nullptr ? 0 : -1;
}

/* open -> `open` expr */
static int16 parseopen(node* word, node** out)
{
    node* n = newstmtnode(word, nk_open, out);
    if (n == nullptr)
        return -1;
    return parseexpr(&n->op1);
}

/* exprstmt -> expr   (its value is put into the text) */
static int16 parseexprstmt(node* word, node** out)
{
    node* n = newstmtnode(word, nk_exprout, out);
    if (n == nullptr)
        return -1;
    return parseexpr(&n->op1);
}

/* The statement words and their routines, ending in a sentinel. `next` is
 * looked at first: followed by a name it starts an expression. */
static const struct {
    int32 code;
    int16 (*parse)(node* word, node** out);
} stmttable[] = {
    {tok_ask, parseask},
    {tok_if, parseif},
    {tok_repeat, parserepeat},
    {tok_next, parsenext},
    {tok_exit, parseexit},
    {tok_put, parseput},
    {tok_set, parseset},
    {tok_fields, parsefields},
    {tok_read, parseread},
    {tok_open, parseopen},
    {-1, nullptr},
};

/* A captured box's link key and hyperlink (for a table, each cell's link
 * key) from its box record. */
static void scannedbox(node* n)
{
    boxrec* r = nullptr;
    if (n->paysize >= int32(sizeof r))
        std::memcpy(&r, payload(n), sizeof r);
    if (r == nullptr)
        return;
    if (n->kind != nk_table) {
        n->sym = linkkeysymbol(r->linktext, r->linklen);
        if (r->hyperlink != 0)
            parsehyperlink(n, r->hyperlink);
        return;
    }
    if (r->cells == nullptr)
        return;
    for (int32 i = 0; i < int32(r->rows) * int32(r->columns); i++) {
        tablecell* cell = &r->cells[i];
        if (cell->box != nullptr)
            cell->linkkey = linkkeysymbol(cell->box->linktext, cell->box->linklen);
    }
}

/* A node the scanner made becomes a statement as it is, once the names it
 * refers to are looked up. 0, or -1 for a kind the scanner never makes. */
static int16 scannedstmt(node* n)
{
    switch (n->kind) {
    case nk_paraformat:
    case nk_charformat:
    case nk_literal:
    case nk_hidden:
        return 0;
    case nk_picbox:
    case nk_textbox:
    case nk_table:
        scannedbox(n);
        return 0;
    case nk_anchor:
        if (n->tag == 0x48595063)
            n->sym = symlookupstripped(nodetext(n), nodetextlen(n));
        return 0;
    case nk_hiddendata:
        if (n->tag == 0x41495024) {
            n->sym = linkkeysymbol(payload(n), n->paysize);
        } else if (n->tag == 0x48595022 && n->paysize == 2) {
            const uint8* id = static_cast<const uint8*>(payload(n));
            parsehyperlink(n, int32(id[0]) << 8 | id[1]);
        }
        return 0;
    default:
        return checkfailed("parsestmtlist");
    }
}

/* stmtlist -> { scanned node | end | statement end } */
static int16 stmtlistrule(node** out)
{
    const node* first = pstate.head;
    node* list = newnode(0, nk_stmtlist, first != nullptr ? first->pos : 0, 0);
    if (list == nullptr)
        return parsenomem();
    *out = list;
    for (;;) {
        pstate.tempcount = 0;
        node* n = pstate.head;
        if (n == nullptr)
            return 0;
        if (n->kind != nk_token) {
            if (scannedstmt(n) != 0)
                return -1;
            parseconsume();
            appendchild(list, n);
            continue;
        }
        if (n->code == tok_end) {
            parseconsume();
            continue;
        }

        node* stmt = nullptr;
        int16 r;
        if (n->code == tok_next && nexttokcode() == tok_ident) {
            r = parseexprstmt(n, &stmt);
        } else {
            int i = 0;
            while (stmttable[i].parse != nullptr && stmttable[i].code != n->code)
                i++;
            if (stmttable[i].parse != nullptr) {
                parseconsume();
                r = stmttable[i].parse(n, &stmt);
            } else if (isexprstart(n->code)) {
                r = parseexprstmt(n, &stmt);
            } else {
                return 0;
            }
        }
        if (r != 0)
            return -1;
        if (curtokcode() != tok_end)
            return parseexpected(strq_parse, 5);
        parseconsume();
        appendchild(list, stmt);
    }
}

int16 parsestmtlist(node** out)
{
    return parsenested(stmtlistrule, out);
}
