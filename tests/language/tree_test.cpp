// The parse tree's routines: nodes and the scan list, the name table (case,
// chevrons, the empty entry, built-in words), name tokens, temporaries and
// variables, including a field whose index is 0.
#include <cstring>
#include <string>

#include "foundation/messages.h"
#include "host/host.h"
#include "language/feed.h"
#include "language/langtest.h"
#include "language/tokenizer.h"
#include "xtapi/xthyperlink.h"
#include "win/winstandin.h"

namespace {

class Tree : public LangTest {};

symbol* stripped(std::u16string_view name)
{
    tstr t = T(name);
    return symlookupstripped(t.data(), int32(t.size()));
}

std::string nameof(const symbol* s)
{
    return s ? utf8(symname(s), s->namelen) : "<null>";
}

TEST_F(Tree, NewNodesAreZeroedButForTheirHeader)
{
    node* n = newnode(6, nk_literal, 17, 3);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->kind, nk_literal);
    EXPECT_EQ(n->pos, 17);
    EXPECT_EQ(n->len, 3);
    EXPECT_EQ(n->paysize, 6);
    EXPECT_EQ(n->next, nullptr);
    EXPECT_EQ(n->scan, nullptr);
    EXPECT_EQ(n->op1, nullptr);
    EXPECT_EQ(n->op4, nullptr);
    EXPECT_EQ(n->sym, nullptr);
    EXPECT_EQ(n->flags | uint32(n->code) | n->tag, 0u);
    const unsigned char zero[6] = {};
    EXPECT_EQ(std::memcmp(payload(n), zero, 6), 0);
    EXPECT_EQ(pstate.head, nullptr); // not on the scan list

    EXPECT_EQ(newnode(-1, nk_token, 0, 0), nullptr);
    EXPECT_EQ(newnode(INT32_MAX, nk_token, 0, 0), nullptr);
}

TEST_F(Tree, ScanListAndStatementListsKeepOrder)
{
    node* a = newscannode(0, nk_token, 0, 1);
    node* b = newscannode(0, nk_token, 1, 1);
    node* c = newnode(0, nk_token, 2, 1);
    appendtoken(c);
    EXPECT_EQ(pstate.head, a);
    EXPECT_EQ(pstate.tail, c);
    EXPECT_EQ(describe(pstate.head), "0@0+1 0@1+1 0@2+1");

    node* list = newnode(0, nk_stmtlist, 0, 0);
    for (node* n : {a, b, c})
        appendchild(list, n);
    EXPECT_EQ(list->op1, a);
    EXPECT_EQ(list->op2, c);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, nullptr);
}

TEST_F(Tree, NamesMatchIgnoringCaseByLengthFirst)
{
    symbol* set = lookup(u"set");
    EXPECT_EQ(set->kind, sk_keyword);
    EXPECT_EQ(lookup(u"SET"), set);
    EXPECT_EQ(lookup(u"sEt"), set);

    symbol* price = lookup(u"Price");
    EXPECT_EQ(lookup(u"PRICE"), price);
    EXPECT_EQ(price->kind, sk_name);
    EXPECT_EQ(nameof(price), "Price"); // kept as first written
    EXPECT_NE(lookup(u"Pric"), price);
    EXPECT_NE(lookup(u"Prices"), price);
    EXPECT_EQ(pstate.symbols, lookup(u"Prices")); // newest first

    // beyond ASCII: hosts 8 and 7 fold case, host 6 folds A-Z only
    symbol* e = lookup(u"été");
    EXPECT_EQ(lookup(u"ÉTÉ") == e, kHostVersion != 6);
    EXPECT_EQ(lookup(u"éTé"), e);
}

TEST_F(Tree, StrippedLookupDropsOneChevronAtEachEnd)
{
    symbol* name = lookup(u"name");
    struct Case { std::u16string text; const char* result; };
    const Case cases[] = {
        {u"«name»", "name"}, {u"«NAME", "name"}, {u"name»", "name"}, {u"name", "name"},
        {u"««a»»", "«a»"}, {u"»a«", "»a«"}, {u"«»", "<null>"}, {u"«", "<null>"},
        {u"»", "<null>"}, {u"", "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(casename(c.text));
        EXPECT_EQ(nameof(stripped(c.text)), c.result);
    }
    EXPECT_EQ(stripped(u"«Name»"), name);
}

TEST_F(Tree, NameTokensAreKeywordsOrIdentifiers)
{
    struct Case { std::u16string text; int32 code; const char* ident; };
    const Case cases[] = {
        {u"«Put»", tok_put, nullptr}, {u"if", tok_if, nullptr}, {u"fields", tok_fields, nullptr},
        {u"«anchor 1»", tok_ident, "anchor 1"}, {u"x", tok_ident, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(casename(c.text));
        tstr t = T(c.text);
        node* n = namenode(t.c_str());
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->kind, nk_token);
        EXPECT_EQ(n->code, c.code);
        EXPECT_EQ(nameof(n->ident), c.ident ? c.ident : "<null>");
        EXPECT_EQ(n->pos, 0);
        EXPECT_EQ(n->len, 0);
    }
    EXPECT_EQ(namenode(T(u"").c_str()), nullptr);
    EXPECT_EQ(namenode(T(u"«»").c_str()), nullptr);
    EXPECT_EQ(namenode(nullptr), nullptr);
    EXPECT_EQ(pstate.head, nullptr);
}

TEST_F(Tree, ParserSetUpEntersChevronsEmptyEntryAndItsWords)
{
    EXPECT_EQ(pstate.openchevron, tunit(0xAB));
    EXPECT_EQ(pstate.closechevron, tunit(0xBB));
    EXPECT_EQ(pstate.sink, &appendtoken);
    ASSERT_NE(pstate.emptysym, nullptr);
    EXPECT_EQ(pstate.emptysym, lookup(u"<>"));
    EXPECT_EQ(pstate.emptysym->flags, uint16(sf_empty));

    struct Word { const char16_t* name; uint16 id; };
    const Word words[] = {
        {u"number", bi_number}, {u"characters", bi_characters}, {u"chars", bi_chars},
        {u"words", bi_words}, {u"items", bi_items}, {u"lines", bi_lines}, {u"a", bi_a},
        {u"an", bi_an}, {u"logical", bi_logical}, {u"integer", bi_integer},
    };
    for (const Word& w : words) {
        SCOPED_TRACE(casename(w.name));
        symbol* s = lookup(w.name);
        EXPECT_EQ(s->builtin, w.id);
        EXPECT_EQ(s->kind, sk_name); // the executor gives them meaning
    }
    EXPECT_EQ(lookup(u"it")->builtin, bi_none); // the executor's word

    EXPECT_TRUE(addbuiltin(bi_recordnumber));
    EXPECT_EQ(lookup(u"RecordNumber")->builtin, bi_recordnumber);
    EXPECT_FALSE(addbuiltin(0));
    EXPECT_FALSE(addbuiltin(97));
    EXPECT_EQ(lookup(u"")->builtin, bi_none);
    EXPECT_TRUE(winalerts().empty());
}

TEST_F(Tree, ResetEmptiesTableAndList)
{
    ASSERT_EQ(feed(u"«x»"), 0);
    parsereset();
    EXPECT_EQ(pstate.symbols, nullptr);
    EXPECT_EQ(pstate.head, nullptr);
    EXPECT_EQ(pstate.tail, nullptr);
    EXPECT_EQ(pstate.emptysym, nullptr);
    EXPECT_EQ(pstate.tempcount, 0);
}

TEST_F(Tree, TemporariesAreNumberedPerStatementAndShared)
{
    node* n[3];
    for (node*& x : n) {
        x = newnode(0, nk_operator, 0, 0);
        ASSERT_EQ(newtemp(x), 0);
    }
    EXPECT_EQ(nameof(n[0]->sym), "temp 0");
    EXPECT_EQ(nameof(n[1]->sym), "temp 1");
    EXPECT_EQ(nameof(n[2]->sym), "temp 2");
    for (node* x : n) {
        EXPECT_EQ(x->sym->kind, sk_variable);
        EXPECT_EQ(x->sym->flags, uint16(sf_variable));
        EXPECT_NE(x->sym->value.text, nullptr);
        EXPECT_EQ(x->sym->vallen, 0);
    }

    // the next statement starts at 0 again and reuses the symbols
    pstate.tempcount = 0;
    node* again = newnode(0, nk_operator, 0, 0);
    ASSERT_EQ(newtemp(again), 0);
    EXPECT_EQ(again->sym, n[0]->sym);
    EXPECT_EQ(again->sym->value.text, n[0]->sym->value.text);

    // the largest counter still fits the name
    pstate.tempcount = INT32_MAX;
    ASSERT_EQ(newtemp(again), 0);
    EXPECT_EQ(nameof(again->sym), "temp 2147483647");
    EXPECT_EQ(pstate.tempcount, INT32_MAX);
}

// A field's index 0 is a value like any other: making a variable of field
// "a" (index 0) must leave the field alone, as it does keywords and names
// that already are variables.
TEST_F(Tree, MakeVariableActsOnlyOnNamesWithoutValue)
{
    symbol* a = makefield(u"a", 0);
    symbol* b = makefield(u"b", 1);
    symbol* put = lookup(u"put");
    for (symbol* s : {a, b, put}) {
        SCOPED_TRACE(nameof(s));
        int32 kind = s->kind;
        uint16 flags = s->flags;
        int32 value = s->value.index;
        EXPECT_EQ(makevariable(s), 0);
        EXPECT_EQ(s->kind, kind);
        EXPECT_EQ(s->flags, flags);
        EXPECT_EQ(s->value.index, value);
    }
    EXPECT_EQ(a->value.index, 0);

    symbol* total = lookup(u"total");
    ASSERT_EQ(makevariable(total), 0);
    tunit* text = total->value.text;
    ASSERT_NE(text, nullptr);
    text[pstate.maxvarlen] = 0; // room for the maximum length and a NUL
    total->vallen = 3;
    ASSERT_EQ(makevariable(total), 0);
    EXPECT_EQ(total->value.text, text);
    EXPECT_EQ(total->vallen, 3);
    EXPECT_EQ(makevariable(nullptr), -1);
}

// What the parser will do for "put ... into a" and "repeat with a = ...":
// the target's symbol comes from the statement's identifier token.
TEST_F(Tree, FieldAStaysAFieldWhenUsedAsATarget)
{
    symbol* a = makefield(u"a", 0);
    ASSERT_EQ(feed(u"«put 1 into A»"), 0);
    node* put = pstate.head;
    while (put != nullptr && put->kind != nk_token) // past the format snapshots
        put = put->scan;
    ASSERT_NE(put, nullptr);
    node* target = put->scan->scan->scan;
    ASSERT_EQ(target->code, tok_ident);
    EXPECT_EQ(target->ident, a);
    EXPECT_EQ(makevariable(target->ident), 0);
    EXPECT_EQ(a->kind, sk_field);
    EXPECT_EQ(a->value.index, 0);
}

// Out of memory: lookups of new names and variables answer null and -1;
// names already entered are still found.
TEST_F(Tree, OutOfMemoryAnswersNullOrMinusOne)
{
    symbol* known = lookup(u"known");
    host::failafter(host::group::memory, 0, true);
    EXPECT_EQ(lookup(u"fresh name " + std::u16string(5000, u'z')), nullptr);
    EXPECT_EQ(lookup(u"KNOWN"), known);
    pstate.maxvarlen = 100000;
    EXPECT_EQ(makevariable(known), -1);
    EXPECT_EQ(known->kind, sk_name);
    EXPECT_EQ(newnode(8000, nk_literal, 0, 0), nullptr);
    host::failafter(host::group::memory, -1);
}

// A hyperlink's name and destination become name tokens: an anchor's
// destination loses its "#", a page link has none; the host's texts are
// released. A hyperlink the host does not know leaves the node alone.
TEST_F(Tree, HyperlinksGiveNameAndDestinationTokens)
{
    host::document& d = host::newdocument();
    struct Case {
        int32 kind;
        std::u16string name, dest;
        const char* op1;
        const char* op2;
    };
    const Case cases[] = {
        {link_url, u"«Home»", u"http://example.org", "Home", "http://example.org"},
        {link_file, u"doc", u"file://c/a.txt", "doc", "file://c/a.txt"},
        {link_anchor, u"to top", u"#Top", "to top", "Top"},
        {link_anchor, u"to top", u"Top", "to top", "Top"},
        {link_anchor, u"x", u"#", "x", "<none>"},
        {link_page, u"page 3", u"ignored", "page 3", "<none>"},
        {link_url, u"", u"«»", "<none>", "<none>"},
        {link_url, u"Next", u"if", "code 18", "code 6"},
        {link_url, std::u16string(300, u'n'), u"d", "<255 units>", "d"},
    };
    auto text = [](const node* t) -> std::string {
        if (t == nullptr)
            return "<none>";
        if (t->code != tok_ident)
            return "code " + std::to_string(t->code);
        if (t->ident->namelen == 255)
            return "<255 units>";
        return nameof(t->ident);
    };
    int32 strings = host::livestrings();
    for (const Case& c : cases) {
        SCOPED_TRACE(casename(c.name));
        int32 id = host::addhyperlink(d.ref, c.kind, c.name, c.dest, c.kind == link_page ? 3 : 0);
        node* n = newnode(2, nk_hiddendata, 0, 0);
        parsehyperlink(n, id);
        EXPECT_EQ(text(n->op1), c.op1);
        EXPECT_EQ(text(n->op2), c.op2);
        EXPECT_EQ(host::livestrings(), strings);
    }

    node* n = newnode(2, nk_hiddendata, 0, 0);
    parsehyperlink(n, 999);
    EXPECT_EQ(n->op1, nullptr);
    host::failafter(host::group::hyperlink, 0);
    parsehyperlink(n, 1);
    EXPECT_EQ(n->op1, nullptr);
    EXPECT_EQ(n->op2, nullptr);
}

// Link keys need the link-marker codec; until then no text gives a key.
TEST_F(Tree, LinkKeyOfUndecodableTextIsNull)
{
    tstr t = T(u"not a link marker");
    EXPECT_EQ(linkkeysymbol(t.data(), int32(t.size())), nullptr);
    EXPECT_EQ(linkkeysymbol(t.data(), 0), nullptr);
}

}  // namespace
