// The expression parser: grouping (one level for arithmetic and text, one
// for and/or, unary operators over the whole chain, one comparison), the
// `is` forms, chunks, calls and the `the` forms on the tree, and the errors
// with the text they select.
#include <string>

#include "foundation/messages.h"
#include "host/host.h"
#include "language/feed.h"
#include "language/langtest.h"
#include "language/parser.h"
#include "language/treeprint.h"
#include "win/winstandin.h"

namespace {

struct Case {
    std::u16string text;
    std::string tree;
};

class Expr : public LangTest {
protected:
    // Feeds the statement (chevrons included) and parses its expression,
    // which starts after the format snapshots, into *e: "" when both went
    // well, else "not fed", or "error: " and the alert.
    static std::string parse(const std::u16string& stmt, node** e)
    {
        *e = nullptr;
        if (feed(stmt) != 0)
            return "not fed";
        // the statement's tokens follow the snapshots of its paragraph's formats
        while (pstate.head != nullptr && pstate.head->kind != nk_token)
            parseconsume();
        if (parseexpr(e) != 0)
            return "error: " + lastalert();
        return "";
    }

    // The tree of the expression fed as one statement; when the expression
    // ends before the end of the statement, " / " and the code and position
    // of the node it stopped at follow. On failure what parse answers.
    std::string tree(const std::u16string& text)
    {
        std::u16string stmt = u"«" + text + u"»";
        addprototype(stmt);
        node* e;
        std::string failure = parse(stmt, &e);
        if (!failure.empty())
            return failure;
        std::string out = treetext(e);
        if (curtokcode() != tok_end)
            out += " / " + std::to_string(curtokcode()) + "@" + std::to_string(pstate.head->pos);
        return out;
    }

    template <size_t N>
    void checkall(const Case (&cases)[N])
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(casename(c.text));
            EXPECT_EQ(tree(c.text), c.tree);
        }
    }
};

}  // namespace

TEST_F(Expr, ArithmeticAndTextOperatorsGroupToTheRight)
{
    const Case cases[] = {
        {u"10 - 4 - 3", "(- 10 (- 4 3))"},
        {u"2 * 3 + 4", "(* 2 (+ 3 4))"},
        {u"2 + 3 * 4", "(+ 2 (* 3 4))"},
        {u"a / b mod c", "(/ a (mod b c))"},
        {u"a & b && c", "(& a (&& b c))"},
        {u"(a + b) * c", "(* (+ a b) c)"},
        {u"\"s\" & 3.5", "(& \"s\" 3.5)"},
        // neither ^ nor div is an operator: the expression ends before them
        {u"a ^ b", "a / 48@3"},
        {u"a div b", "a / 51@3"},
        {u"a + b div c", "(+ a b) / 51@7"},
    };
    checkall(cases);
}

TEST_F(Expr, UnaryOperatorsTakeTheWholeChain)
{
    const Case cases[] = {
        {u"-2 + 3", "(neg (+ 2 3))"},
        {u"- a - b", "(neg (- a b))"},
        {u"a - -b", "(- a (neg b))"},
        {u"- - a", "(neg (neg a))"},
        {u"not a & b", "(not (& a b))"},
        // but not over a comparison, which lies outside the chain
        {u"not a = b", "(= (not a) b)"},
        {u"-a < b + c", "(< (neg a) (+ b c))"},
        {u"not (a = b)", "(not (= a b))"},
    };
    checkall(cases);
}

TEST_F(Expr, AndOrGroupToTheRightOverOneComparison)
{
    const Case cases[] = {
        {u"a and b or c", "(and a (or b c))"},
        {u"a or b and c", "(or a (and b c))"},
        {u"a = 1 and b < 2 or not c", "(and (= a 1) (or (< b 2) (not c)))"},
        {u"(a or b) and c", "(and (or a b) c)"},
        {u"a + 1 > b * 2", "(> (+ a 1) (* b 2))"},
        // a second comparison is left to the caller
        {u"a < b < c", "(< a b) / 58@7"},
        {u"a = b = c", "(= a b) / 65@7"},
        {u"a = b and c = d", "(and (= a b) (= c d))"},
    };
    checkall(cases);
}

TEST_F(Expr, ComparisonOperators)
{
    const Case cases[] = {
        {u"x < y", "(< x y)"},
        {u"x > y", "(> x y)"},
        {u"x <= y", "(<= x y)"},
        {u"x >= y", "(>= x y)"},
        {u"x = y", "(= x y)"},
        {u"x <> y", "(<> x y)"},
        {u"x contains y", "(contains x y)"},
    };
    checkall(cases);
}

TEST_F(Expr, IsForms)
{
    const Case cases[] = {
        {u"x is y", "(= x y)"},
        {u"x is not y", "(<> x y)"},
        {u"x is in y", "(isin x y)"},
        {u"x is not in y & z", "(isnotin x (& y z))"},
        {u"x is a number", "(isa x 1)"},
        {u"x is an integer", "(isa x 0)"},
        {u"x is a logical", "(isa x 2)"},
        {u"x IS AN Integer", "(isa x 0)"},
        {u"x is a number and y", "(and (isa x 1) y)"},
        // only `is` directly followed by `a` or `an` tests the type
        {u"x is not a number", "(<> x a) / 38@12"},
        {u"x is -y", "(= x (neg y))"},
    };
    checkall(cases);
}

// The operator node carries the token that the words after `is` make it.
TEST_F(Expr, IsFormsRewriteTheOperatorToken)
{
    const struct {
        std::u16string text;
        int32 code;
        int32 pos; // of the token that carries the operation
    } cases[] = {
        {u"x is y", tok_eq, 3},
        {u"x is not y", tok_ne, 6},
        {u"x is in y", tok_isin, 6},
        {u"x is not in y", tok_isnotin, 10},
        {u"x is an integer", tok_isa, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(casename(c.text));
        node* e;
        ASSERT_EQ(parse(u"«" + c.text + u"»", &e), "");
        ASSERT_EQ(e->kind, nk_operator);
        EXPECT_EQ(e->op1->code, c.code);
        EXPECT_EQ(e->op1->pos, c.pos);
        EXPECT_EQ(e->op2->code, tok_ident);
        if (c.code == tok_isa) {
            EXPECT_EQ(e->op3->code, tok_const);
            EXPECT_NE(e->op3->flags & nf_numeric, 0u);
            EXPECT_EQ(nodetextlen(e->op3), 1);
        }
        EXPECT_EQ(curtokcode(), tok_end);
    }
}

TEST_F(Expr, ChunkExpressions)
{
    const Case cases[] = {
        {u"character 2 to 4 of x", "(char 2 4 x)"},
        {u"char 2 of x", "(char 2 2 x)"},
        {u"word n + 1 of x", "(word (+ n 1) (+ n 1) x)"},
        {u"line 1 to n - 1 of line 2 of x", "(line 1 (- n 1) (line 2 2 x))"},
        {u"item 1 to 3 of x & y", "(& (item 1 3 x) y)"},
        {u"subfield 2 of x", "(subfield 2 2 x)"},
        {u"sfld 2 of (a & b)", "(subfield 2 2 (& a b))"},
        {u"char 1 of the f of x", "(char 1 1 (call f x))"},
    };
    checkall(cases);
}

// Without `to` both indexes are the same node.
TEST_F(Expr, ChunkWithoutRangeSharesTheIndex)
{
    node* e;
    ASSERT_EQ(parse(u"«word n of x»", &e), "");
    EXPECT_EQ(e->op2, e->op3);
}

TEST_F(Expr, PreviousAndNextMarkIdentifiers)
{
    const Case cases[] = {
        {u"previous x", "previous:x"},
        {u"prev x", "previous:x"},
        {u"next x & prev y", "(& next:x previous:y)"},
        {u"x & y", "(& x y)"},
    };
    checkall(cases);
}

TEST_F(Expr, CallsAndTheForms)
{
    const Case cases[] = {
        {u"f()", "(call f)"},
        {u"f(a)", "(call f a)"},
        {u"f(a,)", "(call f a)"},
        {u"f(a, b)", "(call f a b)"},
        {u"f(a, b,)", "(call f a b)"},
        {u"f (a)", "(call f a)"},
        {u"f(g(a), b & c) + 1", "(+ (call f (call g a) (& b c)) 1)"},
        {u"f(a or b)", "(call f (or a b))"},
        {u"the f", "(call f)"},
        {u"the f of x", "(call f x)"},
        {u"the length of a & b", "(& (call length a) b)"},
        {u"the f of the g of x", "(call f (call g x))"},
        {u"the number of chars in x", "(call number 0 x)"},
        {u"the number of characters in x", "(call number 0 x)"},
        {u"the number of words in x", "(call number 1 x)"},
        {u"the number of items in x & y", "(& (call number 2 x) y)"},
        {u"the number of lines in (x & y)", "(call number 3 (& x y))"},
        {u"number(x)", "(call number x)"},
    };
    checkall(cases);
}

// Each call has its temporary; the function's name is the identifier token.
TEST_F(Expr, CallsHaveTemporaries)
{
    node* e;
    ASSERT_EQ(parse(u"«f(a) + the g of b»", &e), "");
    EXPECT_EQ(treetext(e, true), "(+ (call[temp 0] f a) (call[temp 1] g b))");
    const node* call = e->op2;
    EXPECT_EQ(call->op1->kind, nk_token);
    EXPECT_EQ(call->op1->code, tok_call);
    EXPECT_EQ(call->op2->code, tok_ident);
    EXPECT_EQ(e->sym, nullptr);
}

namespace {

const std::string p25 = "[P25] You're giving too many arguments to this function call.";

}  // namespace

// Errors of expressions inside statements, with the selection each leaves
// in the prototype (flag 1); [P25] only places the caret.
TEST_F(Expr, ErrorsSelectTheCulprit)
{
    const ErrorCase cases[] = {
        {u"«put previous 3»", expected("an identifier (after the ‘previous’ keyword)"), 14, 1},
        {u"«put next \"s\"»", expected("an identifier (after the ‘previous’ keyword)"), 10, 3},
        {u"«put previous»", expected("an identifier or a constant"), 13, 1},
        {u"«put )»", expected("an identifier or a constant"), 5, 1},
        {u"«put a +»", expected("an identifier or a constant"), 8, 1},
        {u"«put a and»", expected("an identifier or a constant"), 10, 1},
        {u"«put x is»", expected("an identifier or a constant"), 9, 1},
        {u"«put x is a date»", expected("one of ‘integer’, ‘number’, or ‘logical’"), 12, 4},
        {u"«put x is a 3»", expected("an identifier"), 12, 1},
        {u"«put the 3»", expected("an identifier"), 9, 1},
        {u"«put the number x»", expected("an ‘of’ keyword"), 16, 1},
        {u"«put the number of 3 in x»", expected("an identifier"), 19, 1},
        {u"«put the number of pages in x»",
         expected("one of ‘chars’, ‘characters’, ‘words’, ‘items’, or ‘lines’"), 19, 5},
        {u"«put the number of words x»", expected("an ‘in’ keyword"), 25, 1},
        {u"«put subfield 2 to 3 of x»", expected("an ‘of’ keyword"), 16, 2},
        {u"«put char 2 x»", expected("an ‘of’ keyword"), 12, 1},
        {u"«put (a + b»", expected("right parenthesis"), 11, 1},
        {u"«put f(a b)»", expected("a comma or a right parenthesis"), 9, 1},
        {u"«put f(a»", expected("a comma or a right parenthesis"), 8, 1},
        {u"«put f(,)»", expected("an identifier or a constant"), 7, 1},
        {u"«put f(a, b, c)»", p25, 14, 0},
        {u"«put f(a, b, c d)»", p25, 15, 0},
        {u"«put f(a, b, g(c, d, e))»", p25, 22, 0},
        // what ends an expression early is then not an end of statement
        {u"«put a ^ b»", expected("an end of statement"), 7, 1},
        {u"«put a div b»", expected("an end of statement"), 7, 3},
        {u"«put a < b < c»", expected("an end of statement"), 11, 1},
        {u"«put x is not a number»", expected("an end of statement"), 16, 6},
    };
    for (const ErrorCase& c : cases)
        checkparseerror(c, [] {
            node* l = nullptr;
            return int(parsestmtlist(&l));
        });
}
