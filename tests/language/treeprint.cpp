// Prints parse trees as S-expression-like text for the language tests.
#include "language/treeprint.h"

#include <cstdio>

#include "language/langtest.h"

namespace {

// Turns a node and everything printed below it into one line of text that a test can compare with
// a string. treetext hands the root to a printer, whose print picks a form by node kind and calls
// itself for child nodes, so nesting in the tree becomes nesting of brackets. Tokens, literals and
// symbol names go through free functions, and the nodes are only read. Apart from the trees, latin
// and expected build message text with single-byte curly quotes.
std::string symtext(const symbol* s)
{
    return s != nullptr ? utf8(symname(s), s->namelen) : std::string("<nosym>");
}

// Spellings of the token codes that appear in trees.
const char* spelling(int32 code)
{
    // Binary minus and negation have different spellings, so a test can tell them apart. A code
    // not listed gives null, which token turns into a number: code 20 prints as "tok20".
    switch (code) {
    case tok_once: return "once";
    case tok_call: return "call";
    case tok_char: return "char";
    case tok_word: return "word";
    case tok_subfield: return "subfield";
    case tok_line: return "line";
    case tok_item: return "item";
    case tok_not: return "not";
    case tok_times_op: return "*";
    case tok_divide: return "/";
    case tok_mod: return "mod";
    case tok_plus: return "+";
    case tok_minus: return "-";
    case tok_negate: return "neg";
    case tok_concat: return "&";
    case tok_concatsp: return "&&";
    case tok_lt: return "<";
    case tok_gt: return ">";
    case tok_le: return "<=";
    case tok_ge: return ">=";
    case tok_isin: return "isin";
    case tok_isnotin: return "isnotin";
    case tok_contains: return "contains";
    case tok_eq: return "=";
    case tok_ne: return "<>";
    case tok_and: return "and";
    case tok_or: return "or";
    case tok_isa: return "isa";
    default: return nullptr;
    }
}

std::string literal(const node* n)
{
    std::string text = utf8(nodetext(n), nodetextlen(n));
    std::string out = "'";
    // The bytes are read as unsigned because a signed char would make UTF-8 bytes from 0x80 up
    // negative, and they would then be escaped as control characters. A carriage return comes out
    // as \x0D, while the two bytes of é pass through unchanged.
    for (unsigned char c : text) {
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "'";
}

std::string token(const node* n)
{
    if (n->code == tok_ident) {
        std::string name = symtext(n->ident);
        // If both flags are set, previous wins.
        if (n->flags & nf_previous)
            return "previous:" + name;
        if (n->flags & nf_next)
            return "next:" + name;
        return name;
    }
    if (n->code == tok_const) {
        std::string text = utf8(nodetext(n), nodetextlen(n));
        // Quotes mark text constants, so the number 10 and the string "10" print differently.
        return (n->flags & nf_numeric) ? text : "\"" + text + "\"";
    }
    const char* s = spelling(n->code);
    return s != nullptr ? s : "tok" + std::to_string(n->code);
}

class printer {
public:
    explicit printer(bool temps) : temps_(temps) {}

    std::string print(const node* n)
    {
        // A missing child still takes up a place, so the operands after it keep their positions.
        if (n == nullptr)
            return "_";
        switch (n->kind) {
        case nk_token: return token(n);
        case nk_stmtlist: return list(n);
        case nk_paraformat: return "P@" + std::to_string(n->pos);
        case nk_charformat: return "C@" + std::to_string(n->pos);
        case nk_literal: return literal(n);
        case nk_exprout: return "(out " + print(n->op1) + ")";
        case nk_picbox: return "picbox@" + std::to_string(n->pos);
        case nk_textbox: return "textbox@" + std::to_string(n->pos);
        case nk_table: return "table@" + std::to_string(n->pos);
        case nk_anchor: return "anchor:" + symtext(n->sym);
        case nk_hidden: return "hidden@" + std::to_string(n->pos);
        case nk_hiddendata: return "data@" + std::to_string(n->pos);
        case nk_ask: return ask(n);
        case nk_if:
            return "(if " + print(n->op1) + " " + print(n->op2) +
                   (n->op3 ? " " + print(n->op3) : std::string()) + ")";
        case nk_repeat: return repeat(n);
        case nk_next: return n->flags & nf_repeatword ? "(next repeat)" : "(next)";
        case nk_exit: return n->flags & nf_repeatword ? "(exit repeat)" : "(exit)";
        case nk_put: return put(n);
        case nk_set: return "(set " + print(n->op1) + " " + print(n->op2) + ")";
        case nk_fields: {
            std::string out = "(fields";
            for (const node* f = n->op1; f != nullptr; f = f->next)
                out += " " + print(f);
            return out + ")";
        }
        case nk_read: return "(read)";
        case nk_open: return "(open " + print(n->op1) + ")";
        case nk_property: {
            std::string out = "(prop " + print(n->op1);
            // The two operands are printed as a pair or not at all. With only op3 set the result
            // has the form "(prop x _ y)", which shows which one is missing.
            if (n->op2 != nullptr || n->op3 != nullptr)
                out += " " + print(n->op2) + " " + print(n->op3);
            return out + ")";
        }
        case nk_operator: return op(n);
        // An unlisted kind prints as its number, so an unexpected node shows up in the comparison.
        default: return "k" + std::to_string(n->kind);
        }
    }

private:
    std::string list(const node* n)
    {
        std::string out = "{";
        // Children hang from op1 and are chained through next; an empty list gives "{}".
        for (const node* c = n->op1; c != nullptr; c = c->next) {
            if (c != n->op1)
                out += " ";
            out += print(c);
        }
        return out + "}";
    }

    std::string ask(const node* n)
    {
        std::string out = "(ask " + print(n->op1);
        // op3 is printed ahead of op2, and the word "with" marks op2, so either can be absent
        // without ambiguity.
        if (n->op3 != nullptr)
            out += " " + print(n->op3);
        if (n->op2 != nullptr)
            out += " with " + print(n->op2);
        return out + ")";
    }

    std::string repeat(const node* n)
    {
        std::string out = "(repeat ";
        // The first flag that matches decides the form, and the body in op4 follows whichever it
        // is.
        if (n->flags & nf_forever)
            out += "forever";
        else if (n->flags & nf_count)
            out += "for " + print(n->op2);
        else if (n->flags & nf_until)
            out += "until " + print(n->op2);
        else if (n->flags & nf_while)
            out += "while " + print(n->op2);
        else if (n->flags & nf_with)
            out += "with " + print(n->op1) + (n->flags & nf_down ? " down " : " ") +
                   print(n->op2) + " " + print(n->op3);
        return out + " " + print(n->op4) + ")";
    }

    std::string put(const node* n)
    {
        static const struct {
            uint32 bit;
            const char* name;
        } flags[] = {{nf_styleword, "style"}, {nf_unstyled, "unstyled"},
                     {nf_nonstyled, "nonstyled"}, {nf_quoted, "quoted"},
                     {nf_hidden, "hidden"}, {nf_marked, "marked"}, {nf_into, "into"}};
        std::string names;
        // Names follow the order of the table, not of the source statement: quoted and into
        // together give "(put:quoted+into".
        for (const auto& f : flags)
            if (n->flags & f.bit)
                names += (names.empty() ? ":" : "+") + std::string(f.name);
        std::string out = "(put" + names + " " + print(n->op1);
        if (n->op2 != nullptr)
            out += " " + print(n->op2);
        return out + ")";
    }

    std::string op(const node* n)
    {
        // op1 holds the operator's own token; the operands start at op2.
        const node* t = n->op1;
        std::string out = "(" + (t != nullptr ? token(t) : std::string("<noop>"));
        // Temporaries are shown on request only, as in "[temp 0]", so other tests need not depend
        // on their numbering.
        if (temps_ && n->sym != nullptr)
            out += "[" + symtext(n->sym) + "]";
        const node* operands[] = {n->op2, n->op3, n->op4};
        // Only trailing nulls are dropped. With op2 null and op3 set, the gap prints as "_"; with
        // all three null, last ends at -1 and no operand is printed.
        int last = 2;
        while (last >= 0 && operands[last] == nullptr)
            last--;
        for (int i = 0; i <= last; i++)
            out += " " + print(operands[i]);
        return out + ")";
    }

    bool temps_;
};

}  // namespace

std::string treetext(const node* n, bool temps)
{
    return printer(temps).print(n);
}

std::string latin(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        // Each of these quotes is three bytes in UTF-8 and differs from the other only in the
        // last, 0x98 or 0x99. They become the Windows Latin bytes 0x91 and 0x92. Near the end of
        // the text compare sees fewer than three bytes and finds no match, so s[i + 2] is read
        // only when it exists.
        if (s.compare(i, 3, "\u2018") == 0 || s.compare(i, 3, "\u2019") == 0) {
            out += s[i + 2] == '\x98' ? '\x91' : '\x92';
            // The loop's own increment skips the third byte.
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string expected(std::string_view phrase)
{
    // The phrase passes through latin with the rest, so callers can write its curly quotes in
    // UTF-8.
    return latin("[P17] Morvit expected to find " + std::string(phrase) +
                 ", but found the selected text instead (or ran into the end of the prototype).");
}
