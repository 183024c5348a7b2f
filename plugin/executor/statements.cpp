/* The statements: execnode dispatches one node of the parse tree by its kind
 * through a table of handlers; here are the handlers of statement lists,
 * formats, literal text, values put into the text, if, repeat, next, exit,
 * put, fields, read and open. Anchors, hidden items and ask are in
 * stmtitems.cpp, set in set.cpp, boxes and tables in boxes.cpp. Nothing is
 * written into the story here: everything is queued on the current output
 * context. */
#include "executor/exec.h"

#include <cstring>

#include "executor/settings.h"
#include "foundation/hostapi.h"
#include "foundation/messages.h"
#include "foundation/ustring.h"
#include "language/tree.h"

/* Units of the decimal text of any 32-bit integer, with its NUL. */
static constexpr int32 countermax = 16;

/* Reports [En] with the symbol's name as the culprit; -1. */
static stmtresult namederror(int16 item, const symbol* s)
{
    return execerror(s->namelen, strq_exec, item, symname(s));
}

/* Queues the value as text with the four flags. A text that lies in a
 * record buffer is kept in place while the queue allocates. */
static void outvalue(const value* v, uint16 styled, uint16 tags, uint16 quotes, uint16 keep)
{
    execlockrecords(v->flags);
    outtext(ex.out, v->text, v->length, styled, tags, quotes, keep);
    execunlockrecords(v->flags);
}

/* The run's default for values put without a style word: 1 or 0. */
static uint16 defaultstyle(void)
{
    return ex.defaultstyled != 0 ? 1 : 0;
}

/* The identifier token's symbol, or null for anything else. */
static symbol* identof(const node* t)
{
    if (t == nullptr || t->kind != nk_token || t->code != tok_ident)
        return nullptr;
    return t->ident;
}

/* ---- lists, formats and text ---- */

/* stmtlist: each child in order; the first result other than 0 ends it. */
static stmtresult execlistnode(node* n)
{
    for (node* c = n->op1; c != nullptr; c = c->next) {
        stmtresult r = execnode(c);
        if (r != sr_done)
            return r;
    }
    return sr_done;
}

static stmtresult execparanode(node* n)
{
    if (n->paysize < int32(sizeof(paraformat)))
        return checkfailed("execnode");
    const paraformat* f = static_cast<const paraformat*>(payload(n));
    outparaformat(ex.out, f->runid, &f->attrs, f->tabcount, f->tabs);
    return sr_done;
}

static stmtresult execcharnode(node* n)
{
    if (n->paysize < int32(sizeof(charformat)))
        return checkfailed("execnode");
    const charformat* f = static_cast<const charformat*>(payload(n));
    outcharformat(ex.out, f->runid, &f->attrs);
    return sr_done;
}

/* The prototype's own text, always plain. */
static stmtresult exectextnode(node* n)
{
    outtext(ex.out, nodetext(n), nodetextlen(n), 0, 0, 0, 0);
    return sr_done;
}

/* A value written between the chevrons, styled as the run's default. */
static stmtresult execexprtextnode(node* n)
{
    value v;
    if (execexprnode(n->op1, &v, false) != 0)
        return sr_error;
    if (v.length <= 0)
        return sr_done;
    uint16 style = defaultstyle();
    outvalue(&v, style, style, style, 0);
    return sr_done;
}

/* ---- control statements ---- */

/* if: a bare field name is true when the field is not empty; any other
 * condition must be "true" or "false". */
static stmtresult execifnode(node* n)
{
    value v;
    if (execexprnode(n->op1, &v, false) != 0)
        return sr_error;
    bool yes;
    const symbol* s = identof(n->op1);
    if (s != nullptr && s->kind == sk_field) {
        yes = v.length > 0;
    } else {
        int16 b = 0;
        if (valuetobool(&v, &b, true) != 0)
            return sr_error;
        yes = b != 0;
    }
    return execnode(yes ? n->op2 : n->op3);
}

/* Stores the counter's decimal text in the loop variable. */
static void setcounter(symbol* var, int32 counter)
{
    tunit text[countermax];
    if (inttoustr(counter, text, countermax) != 0)
        return;
    int32 len = ustrlen(text);
    int32 cap = execvarcapacity(var);
    if (len > cap)
        len = cap;
    std::memcpy(var->value.text, text, size_t(len) * sizeof(tunit));
    var->vallen = len;
}

/* Evaluates the expression and converts it to an integer; 0 or -1. */
static int16 intof(node* e, int32* out)
{
    value v;
    if (execexprnode(e, &v, false) != 0)
        return -1;
    return valuetoint(&v, out);
}

/* One pass's test of repeat; 1 run the pass, 0 leave, -1 error. */
static int16 repeattest(node* n, int32 counter, int32 limit)
{
    uint32 f = n->flags;
    if ((f & (nf_until | nf_while)) != 0) {
        value v;
        int16 b = 0;
        if (execexprnode(n->op2, &v, false) != 0 || valuetobool(&v, &b, true) != 0)
            return -1;
        if ((f & nf_until) != 0)
            return b != 0 ? 0 : 1;
        return b != 0 ? 1 : 0;
    }
    if ((f & (nf_with | nf_count)) != 0) {
        if ((f & nf_with) != 0 && (f & nf_down) != 0)
            return counter < limit ? 0 : 1;
        return counter > limit ? 0 : 1;
    }
    return 1; /* forever, or no word at all */
}

/* The loop of repeat, with the nesting level already raised. */
static stmtresult repeatloop(node* n)
{
    uint32 f = n->flags;
    bool counted = (f & (nf_with | nf_count)) != 0 && (f & (nf_until | nf_while)) == 0;
    bool down = (f & nf_with) != 0 && (f & nf_down) != 0;
    symbol* var = nullptr;
    int32 counter = 0;
    int32 limit = 0;

    if ((f & nf_with) != 0 && counted) {
        symbol* s = identof(n->op1);
        if (s == nullptr)
            return checkfailed("execnode");
        if (s->kind == sk_field)
            return namederror(46, s);
        if (intof(n->op2, &counter) != 0 || intof(n->op3, &limit) != 0)
            return sr_error;
        /* A built-in word's value text is shared and read-only: such a
         * counter lives in the loop only. */
        if (s->kind == sk_variable && s->value.text != nullptr)
            var = s;
        if (var != nullptr)
            setcounter(var, counter);
    } else if (counted) {
        counter = 1;
        if (intof(n->op2, &limit) != 0)
            return sr_error;
    }

    for (;;) {
        int16 t = repeattest(n, counter, limit);
        if (t < 0)
            return sr_error;
        if (t == 0)
            return sr_done;
        if (var != nullptr)
            setcounter(var, counter);
        stmtresult r = execnode(n->op4);
        boxapply(ex.level);
        if (r == sr_exitrepeat)
            return sr_done;
        if (r != sr_done && r != sr_nextrepeat)
            return r;
        if (counted) {
            /* The pass at the end of the integers was the last one: the
             * step must not wrap round to the other end. */
            if (down ? counter == INT32_MIN : counter == INT32_MAX)
                return sr_done;
            counter += down ? -1 : 1;
        }
    }
}

/* repeat: the body runs one nesting level deeper; the pending box
 * settings of that level go when the loop is left. */
static stmtresult execrepeatnode(node* n)
{
    ex.level++;
    stmtresult r = repeatloop(n);
    boxreset(ex.level);
    ex.level--;
    return r;
}

static stmtresult execnextnode(node* n)
{
    return (n->flags & nf_repeatword) != 0 ? sr_nextrepeat : sr_next;
}

static stmtresult execexitnode(node* n)
{
    return (n->flags & nf_repeatword) != 0 ? sr_exitrepeat : sr_exit;
}

/* read: the window steps on by one record inside the program. */
static stmtresult execreadnode(node*)
{
    return execnextrecord();
}

/* ---- put ---- */

/* put ... into: the variable's text becomes a copy of the value. */
static stmtresult putinto(node* n, const value* v)
{
    symbol* s = identof(n->op2);
    if (s == nullptr)
        return checkfailed("execputnode into");
    if (s->kind == sk_field)
        return namederror(46, s);
    if (s->kind != sk_variable || s->value.text == nullptr)
        return checkfailed("execputnode into");
    if (v->length > ex.maxstrlen || v->length > execvarcapacity(s))
        return namederror(40, s);
    /* The value may be a chunk of the variable itself. */
    if (v->length > 0)
        std::memmove(s->value.text, v->text, size_t(v->length) * sizeof(tunit));
    s->vallen = v->length > 0 ? v->length : 0;
    return sr_done;
}

static stmtresult execputnode(node* n)
{
    value v;
    if (execexprnode(n->op1, &v, false) != 0)
        return sr_error;
    uint32 f = n->flags;
    if ((f & nf_into) != 0)
        return putinto(n, &v);

    value mark;
    mark.text = mark.inbuf;
    mark.length = 0;
    mark.flags = 0;
    if ((f & nf_marked) != 0 && execexprnode(n->op2, &mark, false) != 0)
        return sr_error;
    if (v.length <= 0)
        return sr_done;

    if ((f & nf_marked) != 0 && mark.length > 0) {
        uint8 letter = uint8(mark.text[0] & 0xFF);
        execlockrecords(v.flags);
        int32 took = outmarked(ex.out, v.text, v.length, letter, (f & nf_hidden) != 0 ? 1 : 0);
        execunlockrecords(v.flags);
        if (took == 0)
            return execerror(v.length, strq_exec, 34, v.text);
        return sr_done;
    }

    if ((f & nf_styleword) != 0) {
        uint16 tags = (f & nf_unstyled) != 0 ? 0 : 1;
        uint16 quotes = (f & nf_quoted) != 0 ? 1 : 0;
        uint16 keep = (f & nf_nonstyled) != 0 ? 1 : 0;
        outvalue(&v, 1, tags, quotes, keep);
    } else {
        uint16 style = defaultstyle();
        outvalue(&v, style, style, style, 0);
    }
    return sr_done;
}

/* ---- fields ---- */

/* Field tables of count slots for the three records, in place of the old
 * ones; false (the old tables kept) when one cannot be had. */
static bool growfieldtables(int32 count)
{
    if (count > INT32_MAX / int32(sizeof(fieldslot)))
        return false;
    fieldslot* made[3] = {nullptr, nullptr, nullptr};
    for (int32 i = 0; i < 3; i++) {
        made[i] = static_cast<fieldslot*>(xt.mem.newptr(count * int32(sizeof(fieldslot)), 1));
        if (made[i] == nullptr) {
            for (int32 j = 0; j < i; j++)
                xt.mem.disposeptr(made[j]);
            return false;
        }
    }
    for (int32 i = 0; i < 3; i++) {
        xt.mem.disposeptr(ex.slots[i].fields);
        ex.slots[i].fields = made[i];
        clearfieldslots(made[i], count);
    }
    ex.fieldcap = count;
    return true;
}

/* fields: names the positions of a record from 0 on; only a declaration. */
stmtresult execfieldsnode(node* n, bool declaration)
{
    if (n == nullptr)
        return checkfailed("execfieldsnode");
    if (!declaration)
        return execerror(0, strq_exec, 5, nullptr);
    n->flags |= nf_done;
    int32 count = 0;
    for (node* item = n->op1; item != nullptr; item = item->next, count++) {
        symbol* s = identof(item);
        if (s == nullptr || count == INT32_MAX)
            return checkfailed("execfieldsnode");
        if ((s->flags & sf_empty) != 0)
            continue; /* an empty position only takes its place */
        if (s->kind == sk_variable)
            return namederror(7, s);
        if (s->kind == sk_field && s->value.index != count)
            return namederror(6, s);
        s->kind = sk_field;
        s->flags |= sf_field;
        s->value.index = count;
    }
    if (count > ex.fieldcap && !growfieldtables(count))
        return execerror(0, strq_exec, 8, nullptr);
    return sr_done;
}

/* ---- open ---- */

/* open: the data file of the import, named by a constant expression
 * relative to the document's folder; only a declaration. */
stmtresult execopennode(node* n, bool declaration)
{
    if (n == nullptr || !declaration)
        return checkfailed("execopennode");
    n->flags |= nf_done;
    value v;
    if (execexprnode(n->op1, &v, true) != 0 || valuetomsgbuf(&v) != 0)
        return sr_error;
    return setsourcefile() != 0 ? sr_error : sr_done;
}

/* ---- dispatch ---- */

static stmtresult execsetstmt(node* n)
{
    return execsetnode(n, false);
}

static stmtresult execfieldsstmt(node* n)
{
    return execfieldsnode(n, false);
}

/* An `open` that ran as a declaration is marked done and never comes here. */
static stmtresult execopenstmt(node*)
{
    return checkfailed("execopennode");
}

typedef stmtresult (*stmthandler)(node* n);

/* The handlers by node kind; null for the kinds that are no statements.
 * ORDER: nodekind */
static const stmthandler stmthandlers[] = {
    nullptr,          /* nk_token */
    execlistnode,     /* nk_stmtlist */
    execparanode,     /* nk_paraformat */
    execcharnode,     /* nk_charformat */
    exectextnode,     /* nk_literal */
    execexprtextnode, /* nk_exprout */
    execputboxnode,   /* nk_picbox */
    execputboxnode,   /* nk_textbox */
    exectablenode,    /* nk_table */
    execanchornode,   /* nk_anchor */
    execmarkernode,   /* nk_hidden */
    exechiddennode,   /* nk_hiddendata */
    execasknode,      /* nk_ask */
    execifnode,       /* nk_if */
    execrepeatnode,   /* nk_repeat */
    execnextnode,     /* nk_next */
    execexitnode,     /* nk_exit */
    execputnode,      /* nk_put */
    execsetstmt,      /* nk_set */
    execfieldsstmt,   /* nk_fields */
    execreadnode,     /* nk_read */
    execopenstmt,     /* nk_open */
    nullptr,          /* nk_property */
    nullptr,          /* nk_operator */
};
static_assert(sizeof(stmthandlers) / sizeof(stmthandlers[0]) == nk_operator + 1);

/* Whether the kind ends an output table that is still open: text, values,
 * text boxes, anchors, hidden items and put. Formats, picture boxes,
 * tables and control statements leave it open, so that tables that follow
 * one another add rows to one output table. */
static bool closestable(int32 kind)
{
    switch (kind) {
    case nk_literal:
    case nk_exprout:
    case nk_textbox:
    case nk_anchor:
    case nk_hidden:
    case nk_hiddendata:
    case nk_put:
        return true;
    default:
        return false;
    }
}

stmtresult execnode(node* n)
{
    if (n == nullptr || (n->flags & nf_done) != 0)
        return sr_done;
    int32 kind = n->kind;
    if (kind < 0 || kind > nk_operator || stmthandlers[kind] == nullptr)
        return checkfailed("execnode");
    if (closestable(kind))
        exectableclose();
    return stmthandlers[kind](n);
}
