/* The expression parser: `and`/`or` over one comparison over a chain of
 * arithmetic and text operators (one precedence, grouping to the right)
 * over primaries: calls, the `the` forms, parentheses, chunks, identifiers
 * and constants. One routine per rule; each recursive rule takes a nesting
 * level, so hostile nesting meets [P16] instead of a stack overflow. */
#include "foundation/messages.h"
#include "language/parser.h"

static int16 parsecomparison(node** out);
static int16 parsearith(node** out);
static int16 parseprimary(node** out);

node* newdigitnode(char digit, int32 pos, int32 len)
{
    node* n = newnode(int32(sizeof(tunit)), nk_token, pos, len);
    if (n == nullptr)
        return nullptr;
    n->code = tok_const;
    n->flags = nf_numeric;
    nodetext(n)[0] = tunit(digit);
    return n;
}

/* A new operator node over the operator token; null when out of memory. */
static node* newopnode(node* optoken)
{
    node* n = newnode(0, nk_operator, optoken->pos, optoken->len);
    if (n != nullptr)
        n->op1 = optoken;
    return n;
}

/* The operator node over the current token, put into *out: left is its
 * first operand, the operator token is consumed and rule parses the second.
 * The text operators get their temporary before the second operand. */
static int16 binaryop(node* left, node** out, int16 (*rule)(node**))
{
    node* op = newopnode(pstate.head);
    if (op == nullptr)
        return parsenomem();
    op->op2 = left;
    parseconsume();
    *out = op;
    int32 c = op->op1->code;
    if ((c == tok_concat || c == tok_concatsp) && newtemp(op) != 0)
        return parsenomem();
    return rule(&op->op3);
}

/* A call over the function's identifier token: a call token of the
 * parser's own, the operator node and its temporary; null when out of
 * memory. */
static node* newcallnode(node* ident)
{
    node* call = newnode(0, nk_token, ident->pos, ident->len);
    if (call == nullptr)
        return nullptr;
    call->code = tok_call;
    node* n = newopnode(call);
    if (n == nullptr)
        return nullptr;
    n->op2 = ident;
    if (newtemp(n) != 0)
        return nullptr;
    return n;
}

/* The built-in id of an identifier token's name; bi_none for anything else. */
static uint16 identbuiltin(const node* n)
{
    if (nodetokcode(n) != tok_ident || n->ident == nullptr)
        return bi_none;
    return n->ident->builtin;
}

/* A built-in word and the digit of the numeric constant it stands for. */
struct wordconstant {
    uint16 word;   /* builtinid; bi_none ends a table */
    char digit;
};

static const wordconstant typewords[] = {
    {bi_integer, '0'}, {bi_number, '1'}, {bi_logical, '2'}, {bi_none, 0},
};

static const wordconstant unitwords[] = {
    {bi_characters, '0'}, {bi_chars, '0'}, {bi_words, '1'}, {bi_items, '2'},
    {bi_lines, '3'}, {bi_none, 0},
};

/* The identifier at the current node, one of the table's words, becomes the
 * numeric constant of its digit at the word's place and is consumed; [P17]
 * with "an identifier" for a node that is none, with the item for a name
 * that is not in the table. */
static int16 parsewordconstant(const wordconstant* table, int16 item, node** out)
{
    node* word = pstate.head;
    if (nodetokcode(word) != tok_ident)
        return parseexpected(strq_parse, 9);
    uint16 id = identbuiltin(word);
    const wordconstant* w = table;
    while (w->word != bi_none && w->word != id)
        w++;
    if (w->word == bi_none)
        return parseexpected(strq_parse, item);
    *out = newdigitnode(w->digit, word->pos, word->len);
    if (*out == nullptr)
        return parsenomem();
    parseconsume();
    return 0;
}

/* typeword -> `integer` | `number` | `logical`   (the constant 0, 1 or 2) */
static int16 parsetypeword(node** out)
{
    return parsewordconstant(typewords, 29, out);
}

/* expr -> comparison [ (`and` | `or`) expr ] */
static int16 exprrule(node** out)
{
    node* left;
    if (parsecomparison(&left) != 0)
        return -1;
    int32 c = curtokcode();
    if (c != tok_and && c != tok_or) {
        *out = left;
        return 0;
    }
    return binaryop(left, out, parseexpr);
}

int16 parseexpr(node** out)
{
    return parsenested(exprrule, out);
}

/* comparison -> arith [ compop arith | `is` [`not`] [`in`] arith
 *                      | `is` (`a` | `an`) typeword ]
 * At most one comparison: a second operator is left to the caller. */
static int16 parsecomparison(node** out)
{
    node* left;
    if (parsearith(&left) != 0)
        return -1;
    *out = left;
    switch (curtokcode()) {
    case tok_lt: case tok_gt: case tok_le: case tok_ge: case tok_contains: case tok_eq:
    case tok_ne:
        break;
    case tok_is: {
        /* The words after `is` pick the operation; the token that carries it
         * gets its code, and the words before it are skipped. */
        node* is = pstate.head;
        node* after = is->scan;
        int32 a = nodetokcode(after);
        if (a == tok_not && nodetokcode(after->scan) == tok_in) {
            pstate.head = after->scan;
            pstate.head->code = tok_isnotin;
        } else if (a == tok_not) {
            pstate.head = after;
            after->code = tok_ne;
        } else if (a == tok_in) {
            pstate.head = after;
            after->code = tok_isin;
        } else if (identbuiltin(after) == bi_a || identbuiltin(after) == bi_an) {
            pstate.head = after;
            after->code = tok_isa;
        } else {
            is->code = tok_eq;
        }
        break;
    }
    default:
        return 0;
    }
    /* is a / is an: the type word becomes a numeric constant */
    return binaryop(left, out, curtokcode() == tok_isa ? parsetypeword : parsearith);
}

/* arith -> (`-` | `not`) arith | primary [ arithop arith ] */
static int16 arithrule(node** out)
{
    int32 c = curtokcode();
    if (c == tok_minus || c == tok_not) {
        node* t = pstate.head;
        if (c == tok_minus)
            t->code = tok_negate;
        node* op = newopnode(t);
        if (op == nullptr)
            return parsenomem();
        parseconsume();
        *out = op;
        return parsearith(&op->op2);
    }

    node* left;
    if (parseprimary(&left) != 0)
        return -1;
    *out = left;
    switch (curtokcode()) {
    case tok_times_op: case tok_divide: case tok_mod: case tok_plus: case tok_minus:
    case tok_concat: case tok_concatsp:
        return binaryop(left, out, parsearith);
    default:
        return 0;
    }
}

static int16 parsearith(node** out)
{
    return parsenested(arithrule, out);
}

/* call -> ident `(` [ expr [ `,` expr ] [ `,` ] ] `)` */
static int16 parsecall(node** out)
{
    node* op = newcallnode(pstate.head);
    if (op == nullptr)
        return parsenomem();
    *out = op;
    parseconsume(); /* the name */
    parseconsume(); /* "(" */
    int32 count = 0;
    while (curtokcode() != tok_rparen) {
        node* arg;
        if (parseexpr(&arg) != 0)
            return -1;
        if (++count > 2) {
            const node* at = pstate.head;
            return parseerror(at != nullptr ? at->pos : 0, getmsg(strq_parse, 25), 0);
        }
        (count == 1 ? op->op3 : op->op4) = arg;
        if (curtokcode() == tok_comma)
            parseconsume();
        else if (curtokcode() != tok_rparen)
            return parseexpected(strq_parse, 26);
    }
    parseconsume();
    return 0;
}

/* the -> `the` ident [ `of` primary ]
 *      | `the` `number` `of` unitword `in` primary */
static int16 parsethe(node** out)
{
    parseconsume(); /* `the` */
    node* name = pstate.head;
    if (nodetokcode(name) != tok_ident)
        return parseexpected(strq_parse, 9);
    node* op = newcallnode(name);
    if (op == nullptr)
        return parsenomem();
    *out = op;
    parseconsume();

    if (identbuiltin(name) != bi_number) {
        if (curtokcode() != tok_of)
            return 0;
        parseconsume();
        return parseprimary(&op->op3);
    }

    if (curtokcode() != tok_of)
        return parseexpected(strq_parse, 13);
    parseconsume();
    if (parsewordconstant(unitwords, 27, &op->op3) != 0)
        return -1;
    if (curtokcode() != tok_in)
        return parseexpected(strq_parse, 28);
    parseconsume();
    return parseprimary(&op->op4);
}

/* chunk -> chunkword expr [ `to` expr ] `of` primary   (no `to` for `subfield`) */
static int16 parsechunk(node** out)
{
    node* word = pstate.head;
    node* op = newopnode(word);
    if (op == nullptr)
        return parsenomem();
    *out = op;
    parseconsume();
    if (parseexpr(&op->op2) != 0)
        return -1;
    if (word->code != tok_subfield && curtokcode() == tok_to) {
        parseconsume();
        if (parseexpr(&op->op3) != 0)
            return -1;
    } else {
        op->op3 = op->op2;
    }
    if (curtokcode() != tok_of)
        return parseexpected(strq_parse, 13);
    parseconsume();
    return parseprimary(&op->op4);
}

/* primary -> call | the | `(` expr `)` | chunk
 *          | [ `previous` | `next` ] ident | constant */
static int16 primaryrule(node** out)
{
    int32 c = curtokcode();
    if (c == tok_ident && nexttokcode() == tok_lparen)
        return parsecall(out);
    switch (c) {
    case tok_the:
        return parsethe(out);
    case tok_lparen:
        parseconsume();
        if (parseexpr(out) != 0)
            return -1;
        if (curtokcode() != tok_rparen)
            return parseexpected(strq_parse, 23);
        parseconsume();
        return 0;
    case tok_char: case tok_word: case tok_subfield: case tok_line: case tok_item:
        return parsechunk(out);
    default:
        break;
    }

    uint32 mark = 0;
    if (c == tok_previous || c == tok_next) {
        mark = c == tok_previous ? nf_previous : nf_next;
        parseconsume();
    }
    node* t = pstate.head;
    switch (nodetokcode(t)) {
    case tok_ident:
        t->flags |= mark;
        break;
    case tok_const:
        if (mark != 0)
            return parseexpected(strq_parse, 15);
        break;
    default:
        return parseexpected(strq_parse, 14);
    }
    parseconsume();
    *out = t;
    return 0;
}

static int16 parseprimary(node** out)
{
    return parsenested(primaryrule, out);
}
