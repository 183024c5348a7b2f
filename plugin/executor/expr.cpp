/* Expression evaluation: tokens (constants, fields of the record window,
 * variables, built-in words and bare names), then operator nodes, whose
 * operands are evaluated in order before the operator runs: function calls,
 * chunks, logic, 32-bit integer arithmetic, concatenation, comparisons and
 * the tests of containment and type. Also the comparison of two values. */
#include <cstring>

#include "executor/exec.h"
#include "foundation/messages.h"
#include "foundation/ustring.h"
#include "language/tree.h"

/* Longest text a comparison or a containment test takes, in units. */
constexpr int32 comparemax = 32767;
/* The delimiter of subfields. */
constexpr tunit subfielddelim = 0x1D;

/* An empty value viewing its own inline buffer. */
static void valueclear(value* v)
{
    v->text = v->inbuf;
    v->length = 0;
    v->flags = 0;
}

/* A result that views src's inline buffer (a chunk of an integer's text)
 * is copied into v's own, so that it outlives src. */
static void keepview(value* v, const value* src)
{
    if (v->text < src->inbuf || v->text >= src->inbuf + valueinline)
        return;
    int32 offset = int32(v->text - src->inbuf);
    int32 length = v->length;
    if (length > valueinline - offset)
        length = valueinline - offset;
    if (length < 0)
        length = 0;
    std::memmove(v->inbuf, src->inbuf + offset, size_t(length) * sizeof(tunit));
    v->text = v->inbuf;
    v->length = length;
}

/* ---- tokens ---- */

/* token -> constant | [ `previous` | `next` ] identifier */
static int16 evaltoken(node* n, value* v, bool constant)
{
    if (n->code == tok_const) {
        v->text = nodetext(n);
        v->length = nodetextlen(n);
        return 0;
    }
    if (n->code != tok_ident || n->ident == nullptr)
        return checkfailed("execexprnode 1");

    symbol* s = n->ident;
    bool field = s->kind == sk_field;
    bool variable = !field && (s->kind == sk_variable || (s->flags & sf_variable) != 0);
    if (field || variable) {
        if (constant)
            return execerror(s->namelen, strq_exec, 12, symname(s));
        if (field) {
            int32 slot = (n->flags & nf_previous) != 0 ? slot_previous
                         : (n->flags & nf_next) != 0   ? slot_next
                                                       : slot_current;
            execfieldtext(slot, s->value.index, v);
        } else if (s->value.text != nullptr) {
            v->text = s->value.text;
            v->length = s->vallen;
        }
        return 0;
    }
    if (s->kind == sk_builtin && s->value.text != nullptr) {
        v->text = s->value.text;
        v->length = s->vallen;
    } else {
        /* A name without a value stands for itself. */
        v->text = symname(s);
        v->length = s->namelen;
    }
    return 0;
}

/* ---- the operators ---- */

/* character, word, subfield, line, item: X to Y of Z. */
static int16 chunkop(int32 code, value* v, const value* x, const value* y, const value* z)
{
    int32 first = 0;
    int32 last = 0;
    if (valuetoint(x, &first) != 0)
        return -1;
    if (code != tok_subfield && valuetoint(y, &last) != 0)
        return -1;
    switch (code) {
    case tok_char: chunkchars(v, z, first, last); break;
    case tok_word: chunkwords(v, z, first, last); break;
    case tok_subfield: chunkdelimited(v, z, first, first, subfielddelim); break;
    case tok_line: chunkdelimited(v, z, first, last, 13); break;
    default: chunkdelimited(v, z, first, last, ex.itemdelim); break;
    }
    keepview(v, z);
    return 0;
}

/* * / mod + -: 32-bit integers that wrap; the quotient is truncated toward
 * zero, the remainder takes the sign of X. The one quotient that does not
 * fit, -2147483648 / -1, gives -2147483648 (what the wrap gives), and its
 * remainder 0. */
static int16 arithop(int32 code, value* v, const value* x, const value* y)
{
    int32 a = 0;
    int32 b = 0;
    if (valuetoint(x, &a) != 0 || valuetoint(y, &b) != 0)
        return -1;
    uint32 ua = uint32(a);
    uint32 ub = uint32(b);
    int32 r = 0;
    switch (code) {
    case tok_times_op: r = int32(ua * ub); break;
    case tok_plus: r = int32(ua + ub); break;
    case tok_minus: r = int32(ua - ub); break;
    default: /* tok_divide, tok_mod */
        if (b == 0)
            return execerror(0, strq_exec, 41, x->text);
        if (b == -1)
            r = code == tok_divide ? int32(0u - ua) : 0;
        else
            r = code == tok_divide ? a / b : a % b;
        break;
    }
    valuesetint(v, r);
    return 0;
}

/* & and &&: X and Y (with one blank between them for &&) into the node's
 * temporary. Either may already lie in that temporary: the parts move with
 * memmove, Y first when its text lies where X goes, the blank last. */
static int16 concatop(node* n, value* v, const value* x, const value* y, bool blank)
{
    symbol* t = n->sym;
    if (t == nullptr || t->kind != sk_variable || t->value.text == nullptr)
        return checkfailed("execexprnode 3");
    int32 limit = execvarcapacity(t);
    int32 gap = blank ? 1 : 0;
    int64_t total = int64_t(x->length) + gap + y->length;
    if (total > limit)
        return execerror(x->length, strq_exec, 43, x->text);

    tunit* buf = t->value.text;
    tunit* ydest = buf + x->length + gap;
    /* Y goes first when its text lies where X is going. */
    bool yfirst = y->length > 0 && y->text < buf + x->length && y->text + y->length > buf;
    if (yfirst)
        std::memmove(ydest, y->text, size_t(y->length) * sizeof(tunit));
    if (x->length > 0)
        std::memmove(buf, x->text, size_t(x->length) * sizeof(tunit));
    if (!yfirst && y->length > 0)
        std::memmove(ydest, y->text, size_t(y->length) * sizeof(tunit));
    if (blank)
        buf[x->length] = ' ';
    t->vallen = int32(total);
    v->text = buf;
    v->length = int32(total);
    v->flags = 0;
    return 0;
}

/* The outcomes a comparison operator accepts. */
static const struct {
    int32 code;  /* 0 ends the table */
    bool less, equal, greater;
} comparisons[] = {
    {tok_eq, false, true, false},  {tok_ne, true, false, true},
    {tok_lt, true, false, false},  {tok_gt, false, false, true},
    {tok_le, true, true, false},   {tok_ge, false, true, true},
    {0, false, false, false},
};

/* < > <= >= = <>: a boolean. */
static int16 compareop(int32 code, value* v, const value* x, const value* y)
{
    int16 order = 0;
    if (valuecompare(x, y, code == tok_eq || code == tok_ne, &order) != 0)
        return -1;
    int32 i = 0;
    while (comparisons[i].code != 0 && comparisons[i].code != code)
        i++;
    valuesetbool(v, order < 0 ? comparisons[i].less
                    : order > 0 ? comparisons[i].greater
                                : comparisons[i].equal);
    return 0;
}

/* is in, is not in, contains: a boolean. */
static int16 findop(int32 code, value* v, const value* x, const value* y)
{
    int32 pos = 0;
    int16 r = code == tok_contains ? textfind(y, x, &pos) : textfind(x, y, &pos);
    if (r != 0)
        return -1;
    valuesetbool(v, code == tok_isnotin ? pos == 0 : pos > 0);
    return 0;
}

/* not, and, or: booleans, both operands already evaluated; a decided
 * `and` or `or` does not convert Y. */
static int16 logicop(int32 code, value* v, const value* x, const value* y)
{
    int16 a = 0;
    if (valuetobool(x, &a, true) != 0)
        return -1;
    if (code == tok_not) {
        valuesetbool(v, a == 0);
        return 0;
    }
    if ((code == tok_and && a == 0) || (code == tok_or && a != 0)) {
        valuesetbool(v, a != 0);
        return 0;
    }
    int16 b = 0;
    if (valuetobool(y, &b, true) != 0)
        return -1;
    valuesetbool(v, b != 0);
    return 0;
}

/* is a: Y is 0 integer, 1 number, 2 logical; no messages. */
static int16 isaop(value* v, const value* x, const value* y)
{
    int32 kind = 0;
    if (valuetoint(y, &kind) != 0)
        return -1;
    double d = 0;
    int16 flag = 0;
    bool r = false;
    switch (kind) {
    case 0: r = valuetonumber(x, &d, true, false, false) == 0; break;
    case 1: r = valuetonumber(x, &d, true, false, true) == 0; break;
    case 2: r = valuetobool(x, &flag, false) == 0; break;
    default: break;
    }
    valuesetbool(v, r);
    return 0;
}

/* The operator of node n over the values of its operands. */
static int16 applyop(node* n, int32 code, value* v, value* x, value* y, value* z)
{
    switch (code) {
    case tok_call: {
        int32 argc = (n->op3 != nullptr ? 1 : 0) + (n->op4 != nullptr ? 1 : 0);
        int16 r = execfunction(n, v, y, z, argc);
        keepview(v, y);
        keepview(v, z);
        return r;
    }
    case tok_char: case tok_word: case tok_subfield: case tok_line: case tok_item:
        return chunkop(code, v, x, y, z);
    case tok_not: case tok_and: case tok_or:
        return logicop(code, v, x, y);
    case tok_times_op: case tok_divide: case tok_mod: case tok_plus: case tok_minus:
        return arithop(code, v, x, y);
    case tok_negate: {
        int32 a = 0;
        if (valuetoint(x, &a) != 0)
            return -1;
        valuesetint(v, int32(0u - uint32(a)));
        return 0;
    }
    case tok_concat: case tok_concatsp:
        return concatop(n, v, x, y, code == tok_concatsp);
    case tok_lt: case tok_gt: case tok_le: case tok_ge: case tok_eq: case tok_ne:
        return compareop(code, v, x, y);
    case tok_isin: case tok_isnotin: case tok_contains:
        return findop(code, v, x, y);
    case tok_isa:
        return isaop(v, x, y);
    default:
        return checkfailed("execexprnode 4");
    }
}

int16 execexprnode(node* n, value* v, bool constant)
{
    valueclear(v);
    if (n == nullptr)
        return checkfailed("execexprnode 5");
    if (n->kind == nk_token)
        return evaltoken(n, v, constant);
    if (n->kind != nk_operator)
        return checkfailed("execexprnode 5");
    node* optoken = n->op1;
    if (optoken == nullptr || optoken->kind != nk_token)
        return checkfailed("execexprnode 2");
    int32 code = optoken->code;

    value x, y, z;
    valueclear(&x);
    valueclear(&y);
    valueclear(&z);
    /* A call's operand 2 is the function's name, not a value. */
    if (code != tok_call && n->op2 != nullptr && execexprnode(n->op2, &x, constant) != 0)
        return -1;
    if (n->op3 != nullptr && execexprnode(n->op3, &y, constant) != 0)
        return -1;
    if (n->op4 != nullptr && execexprnode(n->op4, &z, constant) != 0)
        return -1;
    return applyop(n, code, v, &x, &y, &z);
}

int16 valuecompare(const value* x, const value* y, bool equality, int16* order)
{
    *order = 0;
    double a = 0;
    double b = 0;
    if (valuetonumber(x, &a, true, false, true) == 0 &&
        valuetonumber(y, &b, true, false, true) == 0) {
        *order = int16(a < b ? -1 : a > b ? 1 : 0);
        return 0;
    }
    if (x->length > comparemax)
        return execerror(x->length, strq_exec, 1, x->text);
    if (y->length > comparemax)
        return execerror(y->length, strq_exec, 1, y->text);
    int16 c = equality ? ustrcollatenocase(x->text, x->length, y->text, y->length)
                       : ustrcollate(x->text, x->length, y->text, y->length);
    *order = int16(c < 0 ? -1 : c > 0 ? 1 : 0);
    return 0;
}
