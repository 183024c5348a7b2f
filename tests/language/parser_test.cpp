// The statement parser: every statement form on the tree it builds, the
// errors each form reports with the text it selects, the scanned nodes as
// statements, temporaries, variables, and the nesting limit.
#include <string>

#include "foundation/messages.h"
#include "host/host.h"
#include "language/feed.h"
#include "language/langtest.h"
#include "language/parser.h"
#include "language/treeprint.h"
#include "win/winstandin.h"

namespace {

const std::string p21 = latin(
    "[P21] You can't use more than one of ‘un/non/styled’, ‘marked’ and ‘into’ in this "
    "‘put’ statement.");
const std::string p16 = "[P16] This prototype is too large for the available memory.";

struct TreeCase {
    std::u16string text;
    std::string tree;
};

class Parser : public LangTest {
protected:
    template <size_t N>
    void checktrees(const TreeCase (&cases)[N], bool temps = false)
    {
        for (const TreeCase& c : cases) {
            SCOPED_TRACE(casename(c.text));
            EXPECT_EQ(tree(c.text, temps), c.tree);
        }
    }

    // Parses the prototype as the scanner does after feeding it (parselist).
    // 0 or -1; -2 when the text could not be fed.
    int parse(const std::u16string& text)
    {
        addprototype(text);
        list = nullptr;
        if (feed(text) != 0)
            return -2;
        return parselist();
    }

    // A statement list from the current node, which the end of the
    // prototype must follow; 0 or -1.
    int parselist()
    {
        list = nullptr;
        if (parsestmtlist(&list) != 0)
            return -1;
        if (curtokcode() != tok_eop)
            return parseexpected(strq_parse, 4);
        return 0;
    }

    // The i-th statement of the list parsed, counting from 0 and passing
    // over the format snapshots; null when there is none.
    const node* statement(int i) const
    {
        for (const node* n = list != nullptr ? list->op1 : nullptr; n != nullptr; n = n->next) {
            if (n->kind != nk_paraformat && n->kind != nk_charformat && i-- == 0)
                return n;
        }
        return nullptr;
    }

    // The tree of the text; on failure "error: " and the alert.
    std::string tree(const std::u16string& text, bool temps = false)
    {
        size_t before = alertcount();
        int r = parse(text);
        if (r != 0)
            return "error " + std::to_string(r) + ": " + lastalert();
        EXPECT_EQ(alertcount(), before);
        return treetext(list, temps);
    }

    node* list = nullptr;
};

TEST_F(Parser, EmptyStatementsAreSkipped)
{
    const TreeCase cases[] = {
        {u"", "{}"},
        {u"«»", "{P@0 C@0}"},
        {u"«»«»«»", "{P@0 C@0}"},
        {u"«x»«»«y»", "{P@0 C@0 (out x) (out y)}"},
        {u"«x\u0007y\u0007»", "{P@0 C@0 (out x) (out y)}"},
        // a line break ends the statement; what follows is a new paragraph
        {u"«x\ry", "{P@0 C@0 (out x) P@3 C@3 'y'}"},
        // a close chevron outside a statement is refused by the scanner
        {u"«x»»", "error -2: " + std::string(getmsg(strq_parse, 2))},
    };
    checktrees(cases);
}

TEST_F(Parser, IfForms)
{
    const TreeCase cases[] = {
        {u"«if x»text«endif»", "{P@0 C@0 (if x {'text'})}"},
        {u"«if x then»«put y»«end if»", "{P@0 C@0 (if x {(put y)})}"},
        {u"«if x then put y»«fi»", "{P@0 C@0 (if x {(put y)})}"},
        {u"«if x»«put 1»«else»«put 2»«endif»", "{P@0 C@0 (if x {(put 1)} {(put 2)})}"},
        // else if: one closing word for the whole chain
        {u"«if a»«put 1»«else if b»«put 2»«else»«put 3»«endif»",
         "{P@0 C@0 (if a {(put 1)} {(if b {(put 2)} {(put 3)})})}"},
        {u"«if a»«else if b»«else if c»«end if»",
         "{P@0 C@0 (if a {} {(if b {} {(if c {})})})}"},
        // an else whose if stands in a statement of its own needs its own endif
        {u"«if a»«else»«if b»«endif»«endif»", "{P@0 C@0 (if a {} {(if b {})})}"},
        {u"«[a»«put 1»«|»«put 2»«]»", "{P@0 C@0 (if a {(put 1)} {(put 2)})}"},
        {u"«[a»«else»«end if»", "{P@0 C@0 (if a {} {})}"},
        {u"«if a»«|»«]»", "{P@0 C@0 (if a {} {})}"},
        {u"«if a»«if b»«put 1»«endif»«endif»", "{P@0 C@0 (if a {(if b {(put 1)})})}"},
    };
    checktrees(cases);
}

TEST_F(Parser, RepeatForms)
{
    const TreeCase cases[] = {
        {u"«repeat»«end repeat»", "{P@0 C@0 (repeat forever {})}"},
        {u"«repeat forever»«exit repeat»«end repeat»",
         "{P@0 C@0 (repeat forever {(exit repeat)})}"},
        {u"«repeat 3»«end repeat»", "{P@0 C@0 (repeat for 3 {})}"},
        {u"«repeat 3 times»«end repeat»", "{P@0 C@0 (repeat for 3 {})}"},
        {u"«repeat for n»«end repeat»", "{P@0 C@0 (repeat for n {})}"},
        {u"«repeat for n + 1 times»«end repeat»", "{P@0 C@0 (repeat for (+ n 1) {})}"},
        {u"«repeat until x = 1»«end repeat»", "{P@0 C@0 (repeat until (= x 1) {})}"},
        {u"«repeat while x»«put x»«end repeat»", "{P@0 C@0 (repeat while x {(put x)})}"},
        {u"«repeat with i = 1 to n»«put i»«end repeat»",
         "{P@0 C@0 (repeat with i 1 n {(put i)})}"},
        {u"«repeat with i = n down to 1»«end repeat»", "{P@0 C@0 (repeat with i down n 1 {})}"},
        {u"«repeat»«next repeat»«next»«exit»«end repeat»",
         "{P@0 C@0 (repeat forever {(next repeat) (next) (exit)})}"},
        {u"«repeat»«repeat 2»«end repeat»«end repeat»",
         "{P@0 C@0 (repeat forever {(repeat for 2 {})})}"},
    };
    checktrees(cases);
}

TEST_F(Parser, NextBeforeANameIsTheNextRecordsValue)
{
    const TreeCase cases[] = {
        {u"«next name»", "{P@0 C@0 (out next:name)}"},
        {u"«next name & x»", "{P@0 C@0 (out (& next:name x))}"},
        {u"«next»", "{P@0 C@0 (next)}"},
        {u"«next repeat»", "{P@0 C@0 (next repeat)}"},
        {u"«previous name»", "{P@0 C@0 (out previous:name)}"},
    };
    checktrees(cases);
}

TEST_F(Parser, PutForms)
{
    const TreeCase cases[] = {
        {u"«put x»", "{P@0 C@0 (put x)}"},
        {u"«put styled x»", "{P@0 C@0 (put:style+quoted x)}"},
        {u"«put styled unquoted x»", "{P@0 C@0 (put:style x)}"},
        {u"«put styled quoted x»", "{P@0 C@0 (put:style+quoted x)}"},
        {u"«put unstyled x»", "{P@0 C@0 (put:style+unstyled x)}"},
        {u"«put unstyled quoted x»", "{P@0 C@0 (put:style+unstyled+quoted x)}"},
        {u"«put nonstyled x»", "{P@0 C@0 (put:style+nonstyled x)}"},
        {u"«put x marked m»", "{P@0 C@0 (put:marked x m)}"},
        {u"«put hidden x marked \"h\"»", "{P@0 C@0 (put:hidden+marked x \"h\")}"},
        {u"«put x hidden marked m & n»", "{P@0 C@0 (put:hidden+marked x (& m n))}"},
        {u"«put x & y into v»", "{P@0 C@0 (put:into (& x y) v)}"},
    };
    checktrees(cases);
}

TEST_F(Parser, OtherStatementForms)
{
    const TreeCase cases[] = {
        {u"«ask \"Name?\"»", "{P@0 C@0 (ask \"Name?\")}"},
        {u"«ask \"Name?\" once»", "{P@0 C@0 (ask \"Name?\" once)}"},
        {u"«ask p once with d & e»", "{P@0 C@0 (ask p once with (& d e))}"},
        {u"«ask p with d»", "{P@0 C@0 (ask p with d)}"},
        {u"«set debugtree to true»", "{P@0 C@0 (set (prop debugtree) true)}"},
        {u"«set the width of this picture to 3»", "{P@0 C@0 (set (prop width picture 1) 3)}"},
        {u"«set fit of textbox n + 1 to fitv»",
         "{P@0 C@0 (set (prop fit textbox (+ n 1)) fitv)}"},
        {u"«fields a, b, c»", "{P@0 C@0 (fields a b c)}"},
        {u"«fields a,,b»", "{P@0 C@0 (fields a <> b)}"},
        {u"«fields ,a»", "{P@0 C@0 (fields <> a)}"},
        {u"«fields ,,»x", "error -1: " + expected("an identifier or a comma")},
        {u"«recordfields x»«columns y»", "{P@0 C@0 (fields x) (fields y)}"},
        {u"«read»", "{P@0 C@0 (read)}"},
        {u"«open \"data.txt\"»", "{P@0 C@0 (open \"data.txt\")}"},
        {u"«open folder & name»", "{P@0 C@0 (open (& folder name))}"},
        {u"«x»", "{P@0 C@0 (out x)}"},
        {u"«\"text\"»", "{P@0 C@0 (out \"text\")}"},
    };
    checktrees(cases);
}

// A fields list's empty position is an identifier token of the "<>" entry.
TEST_F(Parser, EmptyFieldPositionIsTheEmptyEntry)
{
    ASSERT_EQ(parse(u"«fields ,a»"), 0);
    const node* f = statement(0);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->kind, nk_fields);
    ASSERT_NE(f->op1, nullptr);
    EXPECT_EQ(f->op1->kind, nk_token);
    EXPECT_EQ(f->op1->code, tok_ident);
    EXPECT_EQ(f->op1->ident, pstate.emptysym);
    EXPECT_EQ(f->op2, f->op1->next);
    EXPECT_EQ(f->op2->next, nullptr);
}

class ParserErrors : public Parser {
protected:
    void check(const ErrorCase& c)
    {
        host::clearcalllog();
        checkparseerror(c, [this] { return parselist(); });
    }
};

TEST_F(ParserErrors, StatementErrorsSelectTheCulprit)
{
    const ErrorCase cases[] = {
        // after every statement: an end of statement
        {u"«x y»", expected("an end of statement"), 3, 1},
        {u"«put x y»", expected("an end of statement"), 7, 1},
        {u"«read x»", expected("an end of statement"), 6, 1},
        {u"«ask p with d once»", expected("an end of statement"), 14, 4},
        {u"«next 3»", expected("an end of statement"), 6, 1},
        {u"«exit now»", expected("an end of statement"), 6, 3},
        {u"«fields a b»", expected("an end of statement"), 10, 1},
        // a statement list at the top ends only at the end of the prototype
        {u"«endif»", expected("the end of the prototype"), 1, 5},
        {u"x «else» y", expected("the end of the prototype"), 3, 4},
        {u"«end repeat»", expected("the end of the prototype"), 1, 3},
        // if
        {u"«if x y»", expected("a ‘then’ keyword or an end of statement"), 6, 1},
        {u"«if x»", expected("an ‘endif’ or ‘end if’ keyword"), 6, 0},
        {u"«if x»«else»«put 1»", expected("an ‘endif’ or ‘end if’ keyword"), 19, 0},
        {u"«if x»«end repeat»", expected("an ‘endif’ or ‘end if’ keyword"), 7, 3},
        {u"«if x»«end»", expected("an ‘endif’ or ‘end if’ keyword"), 7, 3},
        {u"«if x»«else»«else»«endif»", expected("an ‘endif’ or ‘end if’ keyword"), 13, 4},
        // repeat
        {u"«repeat then»", expected("a repeat loop form (‘forever’, ‘for’, ‘until’, "
                                    "‘while’, or ‘with’)"), 8, 4},
        {u"«repeat with 3 = 1 to 2»", expected("an identifier"), 13, 1},
        {u"«repeat with i 1 to 2»", expected("an ‘=’"), 15, 1},
        {u"«repeat with i = 1 down 2»", expected("a ‘to’ or ‘down to’ keyword"), 24, 1},
        {u"«repeat with i = 1»", expected("a ‘to’ or ‘down to’ keyword"), 18, 1},
        {u"«repeat 3 x»", expected("an end of statement"), 10, 1},
        {u"«repeat forever 3»", expected("an end of statement"), 16, 1},
        {u"«repeat for 2 times times»", expected("an end of statement"), 20, 5},
        {u"«repeat until 2 times»", expected("an end of statement"), 16, 5},
        {u"«repeat»", expected("an ‘end repeat’ keyword"), 8, 0},
        {u"«repeat»«end if»", expected("an ‘end repeat’ keyword"), 9, 3},
        {u"«repeat»«endif»", expected("an ‘end repeat’ keyword"), 9, 5},
        // put
        {u"«put x hidden»", expected("a ‘marked’ keyword"), 13, 1},
        {u"«put hidden x into v»", expected("a ‘marked’ keyword"), 14, 4},
        {u"«put x into 3»", expected("an identifier"), 12, 1},
        {u"«put x into»", expected("an identifier"), 11, 1},
        {u"«put styled x marked m»", p21, 14, 6},
        {u"«put nonstyled quoted x into v»", p21, 24, 4},
        {u"«put unstyled x hidden marked m»", p21, 23, 6},
        // set
        {u"«set x 3»", expected("a ‘to’ keyword"), 7, 1},
        {u"«set 3 to 1»", expected("an identifier"), 5, 1},
        {u"«set the to 1»", expected("an identifier"), 9, 2},
        {u"«set w of this 3 to 1»", expected("an identifier"), 15, 1},
        {u"«set w of 3 to 1»", expected("an identifier"), 10, 1},
        // fields
        {u"«fields a,»", expected("an identifier or a comma"), 10, 1},
        {u"«fields»", expected("an identifier or a comma"), 7, 1},
        {u"«fields 3»", expected("an identifier or a comma"), 8, 1},
    };
    for (const ErrorCase& c : cases)
        check(c);
}

// Field a has index 0: making the targets of `into` and `repeat with`
// variables leaves a field a field, and makes a new name a variable.
TEST_F(Parser, VariablesAreMadeOnlyOfNamesWithoutAValue)
{
    symbol* field = makefield(u"a", 0);
    ASSERT_NE(field, nullptr);

    ASSERT_EQ(parse(u"«put x into a»«repeat with a = 1 to 2»«end repeat»"
                    "«put x into v»«repeat with i = 1 to 2»«end repeat»"),
              0);
    EXPECT_EQ(field->kind, sk_field);
    EXPECT_EQ(field->flags & sf_variable, 0);
    EXPECT_EQ(field->value.index, 0);

    for (const char16_t* name : {u"v", u"i"}) {
        SCOPED_TRACE(casename(name));
        symbol* s = lookup(name);
        EXPECT_EQ(s->kind, sk_variable);
        EXPECT_NE(s->flags & sf_variable, 0);
        EXPECT_NE(s->value.text, nullptr);
        EXPECT_EQ(s->vallen, 0);
    }
}

// Temporaries are counted from 0 in every statement, nested ones too, so
// statements share them.
TEST_F(Parser, TemporariesAreNumberedPerStatement)
{
    const TreeCase cases[] = {
        {u"«put a & b & c»«put d && e»",
         "{P@0 C@0 (put (&[temp 0] a (&[temp 1] b c))) (put (&&[temp 0] d e))}"},
        {u"«put f(x) & y»", "{P@0 C@0 (put (&[temp 1] (call[temp 0] f x) y))}"},
        {u"«if a & b»«put the length of c & d»«endif»",
         "{P@0 C@0 (if (&[temp 0] a b) {(put (&[temp 1] (call[temp 0] length c) d))})}"},
        {u"«x + y»", "{P@0 C@0 (out (+ x y))}"},
    };
    checktrees(cases, true);
    // The same name is the same symbol in every statement.
    ASSERT_EQ(parse(u"«put a & b»«put c & d»"), 0);
    ASSERT_NE(statement(1), nullptr);
    const node* first = statement(0)->op1;
    const node* second = statement(1)->op1;
    ASSERT_NE(first->sym, nullptr);
    EXPECT_EQ(first->sym, second->sym);
    EXPECT_EQ(first->sym->kind, sk_variable);
}

// Nodes the scanner made are statements of their own, in scan order
// between the statements' tokens.
TEST_F(Parser, ScannedNodesBecomeStatements)
{
    addprototype(u"");
    pstate.head = pstate.tail = nullptr;
    static const int32 kinds[] = {nk_paraformat, nk_charformat, nk_hidden};
    int32 pos = 0;
    for (int32 k : kinds)
        ASSERT_NE(newscannode(0, k, pos++, k == nk_hidden ? 1 : 0), nullptr);

    tstr text = T(u"Dear ");
    node* lit = newscannode(int32(text.size() * sizeof(tunit)), nk_literal, pos, 5);
    ASSERT_NE(lit, nullptr);
    std::copy(text.begin(), text.end(), nodetext(lit));

    // an anchor's name between chevrons is looked up without them
    tstr name = T(u"«target»");
    node* anchor = newscannode(int32(name.size() * sizeof(tunit)), nk_anchor, 10, 1);
    ASSERT_NE(anchor, nullptr);
    anchor->tag = 0x48595063;
    std::copy(name.begin(), name.end(), nodetext(anchor));

    node* data = newscannode(4, nk_hiddendata, 11, 4);
    ASSERT_NE(data, nullptr);
    data->tag = 0x41495022;

    node* word = newscannode(0, nk_token, 15, 1);
    word->code = tok_read;
    newscannode(0, nk_token, 16, 1); // end of statement
    node* eop = newscannode(0, nk_token, 17, 0);
    eop->code = tok_eop;

    node* l = nullptr;
    ASSERT_EQ(parsestmtlist(&l), 0);
    EXPECT_EQ(pstate.head, eop);
    EXPECT_EQ(treetext(l), "{P@0 C@1 hidden@2 'Dear ' anchor:target data@11 (read)}");
    EXPECT_EQ(anchor->sym, lookup(u"target"));
    EXPECT_EQ(alertcount(), 0u);
}

// A node of a kind the scanner never makes is a self-check failure.
TEST_F(Parser, UnexpectedNodeKindFailsTheSelfCheck)
{
    for (int32 kind : {int32(nk_stmtlist), int32(nk_exprout), int32(nk_put), int32(nk_operator), 24}) {
        SCOPED_TRACE(kind);
        winclearalerts();
        pstate.head = pstate.tail = nullptr;
        newscannode(0, kind, 0, 0);
        node* eop = newscannode(0, nk_token, 1, 0);
        eop->code = tok_eop;
        node* l = nullptr;
        EXPECT_EQ(parsestmtlist(&l), -1);
        ASSERT_EQ(alertcount(), 1u);
        EXPECT_NE(lastalert().find("\x93parsestmtlist\x94"), std::string::npos) << lastalert();
    }
}

// Nesting beyond the parser's limit is refused with [P16], in blocks as in
// expressions, whatever the input's size; nesting within it parses.
TEST_F(Parser, DeepNestingIsRefused)
{
    auto repeated = [](const std::u16string& s, int n) {
        std::u16string out;
        for (int i = 0; i < n; i++)
            out += s;
        return out;
    };
    const int n = 5000; // far beyond the limit
    const struct {
        const char* name;
        std::u16string text;
    } cases[] = {
        {"parentheses", u"«" + repeated(u"(", 100000) + u"x»"},
        {"ifs", repeated(u"«if x»", n)},
        {"else ifs", u"«if x»" + repeated(u"«else if x»", n) + u"«endif»"},
        {"repeats", repeated(u"«repeat»", n)},
        {"unary minus", u"«" + repeated(u"- ", n) + u"x»"},
        {"not", u"«put " + repeated(u"not ", n) + u"x»"},
        {"chain", u"«x" + repeated(u" & x", n) + u"»"},
        {"and", u"«x" + repeated(u" and x", n) + u"»"},
        {"the of", u"«" + repeated(u"the f of ", n) + u"x»"},
        {"chunks", u"«" + repeated(u"char 1 of ", n) + u"x»"},
        {"calls", u"«" + repeated(u"f(", n) + u"x»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        winclearalerts();
        addprototype(c.text);
        ASSERT_EQ(feed(c.text), 0);
        host::clearcalllog();
        EXPECT_EQ(parselist(), -1);
        ASSERT_EQ(alertcount(), 1u);
        EXPECT_EQ(lastalert(), p16);
        EXPECT_EQ(host::callcount(host::group::text, "selectflag"), 0); // nothing selected
    }

    winclearalerts();
    ASSERT_EQ(parse(repeated(u"«if x»", 100) + repeated(u"«endif»", 100)), 0);
    ASSERT_EQ(parse(u"«" + repeated(u"(", 100) + u"x" + repeated(u")", 100) + u"»"), 0);
    ASSERT_EQ(parse(u"«x" + repeated(u" & x", 300) + u"»"), 0);
    EXPECT_EQ(alertcount(), 0u);
}

// Error messages are cut to the 255 bytes an alert holds, however long the
// parts they are made of; the selection goes to the box being scanned only.
TEST_F(Parser, ErrorReportsAreBoundedAndSelectOnlyTheScannedBox)
{
    addprototype(u"«put x»");
    ASSERT_EQ(feed(u"«put x»"), 0);
    while (curtokcode() != tok_put) // past the format snapshots
        parseconsume();
    parseconsume(); // the current node is now x at 5

    std::string longmessage(300, 'm');
    EXPECT_EQ(parseerror(2, longmessage.c_str(), 3), -1);
    ASSERT_EQ(alertcount(), 1u);
    EXPECT_EQ(lastalert(), std::string(255, 'm'));
    EXPECT_EQ(protostory()->selstart(), 2);
    EXPECT_EQ(protostory()->selend(), 5);

    // [P17] with a phrase long enough to overflow the buffer
    std::string phrase = getmsg(strq_exec, 1);
    ASSERT_GT(phrase.size() + expected("").size(), 255u);
    EXPECT_EQ(parseexpected(strq_exec, 1), -1);
    EXPECT_EQ(lastalert(), expected(phrase).substr(0, 255));
    EXPECT_EQ(protostory()->selstart(), 5);
    EXPECT_EQ(protostory()->selend(), 6);

    // out of memory selects nothing
    host::clearcalllog();
    EXPECT_EQ(parsenomem(), -1);
    EXPECT_EQ(lastalert(), p16);
    EXPECT_EQ(host::callcount(host::group::text, "selectflag"), 0);

    // with no box being scanned the message is shown all the same
    pstate.box = 0;
    EXPECT_EQ(parseexpected(strq_parse, 5), -1);
    EXPECT_EQ(lastalert(), expected("an end of statement"));
    EXPECT_EQ(host::callcount(host::group::text, "selectflag"), 0);
    EXPECT_EQ(errorcount, 4);
}

// Memory that runs out while parsing is reported with [P16], once.
TEST_F(Parser, OutOfMemoryIsReported)
{
    std::u16string text = u"«put x";
    for (int i = 0; i < 500; i++)
        text += u" & x";
    text += u"»";
    addprototype(text);
    ASSERT_EQ(feed(text), 0);
    host::failafter(host::group::memory, 0, true);
    node* l = nullptr;
    EXPECT_EQ(parsestmtlist(&l), -1);
    host::failafter(host::group::memory, -1);
    ASSERT_EQ(alertcount(), 1u);
    EXPECT_EQ(lastalert(), p16);
    EXPECT_EQ(errorcount, 1);
}

}  // namespace
