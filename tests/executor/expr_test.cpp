// Expressions: tokens and operators on hand-made nodes (constant mode, the
// concatenation into a temporary its operands already lie in, malformed
// trees), then whole runs through the driver: arithmetic with its wrap and
// division by zero, comparisons as numbers or as text, the containment and
// type tests, the logic operators, the concatenation limits, chunks, and
// fields of the previous and next records.
#include <algorithm>
#include <string>
#include <vector>

#include "executor/exec.h"
#include "executor/rundriver.h"
#include "foundation/messages.h"
#include "language/langtest.h"
#include "language/tree.h"
#include "support/units.h"
#include "win/winstandin.h"

namespace {

// ---- hand-made nodes over a run's set-up ----

class ExecExprNodes : public ExecUnitTest {
protected:
    // The size passed to newnode is in bytes, not units: two units of text ask for 2 *
    // sizeof(tunit). The node gets room for the text alone, with no terminator, so its length has
    // to come from the node's size.
    static node* constant(std::u16string_view s)
    {
        tstr t = T(s);
        node* n = newnode(int32(t.size() * sizeof(tunit)), nk_token, 0, 1);
        n->code = tok_const;
        std::copy(t.begin(), t.end(), nodetext(n));
        return n;
    }
    // Wraps a symbol the caller already holds. The temporary of an operator has to come in this
    // way, because a test reaches it through the node's sym and not through a name.
    static node* ident(symbol* s)
    {
        node* n = newnode(0, nk_token, 0, 1);
        n->code = tok_ident;
        n->ident = s;
        return n;
    }
    // Goes through the symbol table, so a built-in word such as return arrives with its built-in
    // meaning, while an unknown word still gets a symbol of its own.
    static node* ident(std::u16string_view name)
    {
        tstr t = T(name);
        return ident(symlookup(int32(t.size()), t.data()));
    }
    // The operator itself is a token node in op1, with the operands in op2 and op3; a missing
    // second operand stays null. For tok_call, op2 is the function's name and op3 its first
    // argument, and a second argument goes into op4 by hand. No temporary is attached here: a node
    // whose result needs one must be passed to newtemp before it is evaluated.
    static node* op(int32 code, node* x, node* y = nullptr)
    {
        node* t = newnode(0, nk_token, 0, 1);
        t->code = code;
        node* n = newnode(0, nk_operator, 0, 1);
        n->op1 = t;
        n->op2 = x;
        n->op3 = y;
        return n;
    }
    // The symbol must already have its storage, from makevariable or newtemp, with room for the
    // text, because the units are copied straight into it. The length lives only in vallen, so
    // both have to be set together.
    static void settext(symbol* s, std::u16string_view text)
    {
        tstr t = T(text);
        std::copy(t.begin(), t.end(), s->value.text);
        s->vallen = int32(t.size());
    }
};

// Takes exactly v.length units, so the text needs no terminator and a leftover behind it from a
// longer, earlier value does not show.
tstr textof(const value& v)
{
    return tstr(v.text, size_t(v.length));
}

// Each node is evaluated twice, first freely and then in constant mode. The field a shows why both
// are needed: with no record it gives empty text without complaint, yet constant mode must still
// refuse it.
TEST_F(ExecExprNodes, TokensAndConstantMode)
{
    node* var = ident(u"total");
    ASSERT_EQ(makevariable(var->ident), 0);
    settext(var->ident, u"12");
    const struct {
        node* n;
        std::u16string shown;   // outside constant mode
        bool constanterror;     // [E12] in constant mode
    } cases[] = {
        {constant(u"h\u00E9"), u"h\u00E9", false},
        {ident(u"a"), u"", true},           // a field of an empty window
        {var, u"12", true},
        {ident(u"return"), u"\r", false},   // a built-in word's text
        {ident(u"zork"), u"zork", false},   // a name stands for itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(casename(c.shown));
        value v{};
        EXPECT_EQ(execexprnode(c.n, &v, false), 0);
        EXPECT_EQ(textof(v), T(c.shown));
        // Starts the second evaluation from an empty value, so that nothing from the first one
        // carries over.
        v = value{};
        int16 r = execexprnode(c.n, &v, true);
        if (!c.constanterror) {
            EXPECT_EQ(r, 0);
            EXPECT_TRUE(winalerts().empty());
            continue;
        }
        EXPECT_EQ(r, -1);
        // Stops here if there is no alert, since the next line takes the first one.
        ASSERT_EQ(winalerts().size(), 1u);
        const std::string& alert = winalerts()[0].text;
        EXPECT_EQ(alert.rfind("[E12]", 0), 0u) << alert;
        // The name is read back from the symbol, since constant mode fails before it yields any
        // text to compare. \x91 and \x92 are the single quotation marks of the Windows code page
        // 1252.
        std::string name = utf8(symname(c.n->ident), c.n->ident->namelen);
        EXPECT_NE(alert.find("\x91" + name + "\x92"), std::string::npos) << alert;
        // Alerts pile up until they are cleared, and the next case counts them from zero.
        winclearalerts();
    }
    // Inside an operator the constant mode reaches the operands.
    value v{};
    // The constant x alone would pass, as the first case above does; the field b makes the whole
    // concatenation fail.
    EXPECT_EQ(execexprnode(op(tok_concat, constant(u"x"), ident(u"b")), &v, true), -1);
}

// The result is built in the same storage an operand is read from, so the order of the copies
// matters. With cd & temporary, and ab in the temporary, writing cd first would destroy ab and
// give cdcd; the expected cdab needs ab moved two units up before cd goes in front of it. With &&
// the move is three units, to leave room for the space.
TEST_F(ExecExprNodes, ConcatenationMayReadItsOwnTemporary)
{
    const struct {
        int32 code;
        bool xtemp, ytemp;  // the operand is the temporary itself
        std::u16string shown;
    } cases[] = {
        {tok_concat, true, false, u"abcd"},
        {tok_concat, false, true, u"cdab"},
        {tok_concatsp, false, true, u"cd ab"},
        {tok_concatsp, true, true, u"ab ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(casename(c.shown));
        // Made without operands at first, because an operand may be the temporary of this very
        // node, and that exists only after newtemp.
        node* n = op(c.code, nullptr, nullptr);
        ASSERT_EQ(newtemp(n), 0);
        symbol* temp = n->sym;
        n->op2 = c.xtemp ? ident(temp) : constant(u"cd");
        n->op3 = c.ytemp ? ident(temp) : constant(u"cd");
        settext(temp, u"ab");
        value v{};
        ASSERT_EQ(execexprnode(n, &v, false), 0);
        // The value points into the temporary and is no copy, so the next evaluation of the node
        // overwrites it; vallen must follow the new length too.
        EXPECT_EQ(v.text, temp->value.text);
        EXPECT_EQ(textof(v), T(c.shown));
        EXPECT_EQ(temp->vallen, int32(c.shown.size()));
    }
    EXPECT_TRUE(winalerts().empty());
}

TEST_F(ExecExprNodes, TextResultsKeepToTheRoomOfTheirTemporary)
{
    // Temporaries made for 1024 units under a run maximum of 2048: the
    // smaller length bounds what goes into them.
    pstate.maxvarlen = 1024;
    // Sevens make a text that is also a number, so the same operand serves the text functions as
    // well as dec2frac and fmt.
    auto text = [](size_t n) { return constant(std::u16string(n, u'7')); };
    // Each pair sits on both sides of a limit. dec2frac keeps 6 units spare, so 1018 + 6 = 1024
    // still fits and 1019 + 6 = 1025 does not. The code depends on who refuses: & gives E43, the
    // text functions E44 and fmt E14.
    const struct {
        const char16_t* name;  // a function, or null for &
        size_t length;         // units of the operand
        const char* code;      // the alert, or null when it fits
    } cases[] = {
        {nullptr, 1024, nullptr},   {nullptr, 1025, "[E43]"},
        {u"upcase", 1024, nullptr}, {u"upcase", 1500, "[E44]"},
        {u"trim", 1024, nullptr},   {u"trim", 1025, "[E44]"},
        {u"dec2frac", 1018, nullptr}, {u"dec2frac", 1019, "[E44]"},
        {u"fmt", 1024, nullptr},    {u"fmt", 1025, "[E14]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(casename(c.name != nullptr ? c.name : u"&") + " " +
                     std::to_string(c.length));
        node* n = nullptr;
        if (c.name == nullptr) {
            // The operands add up to the length of the case: 1025 is 1024 sevens and one x, so
            // each operand fits alone and only the sum is too long.
            n = op(tok_concat, text(c.length - 1), constant(u"x"));
        } else {
            n = op(tok_call, ident(c.name), text(c.length));
            if (std::u16string_view(c.name) == u"fmt")
                n->op4 = constant(u"#");
        }
        ASSERT_EQ(newtemp(n), 0);
        value v{};
        int16 r = execexprnode(n, &v, false);
        if (c.code == nullptr) {
            EXPECT_EQ(r, 0);
            EXPECT_TRUE(winalerts().empty());
            // An upper bound and not an equality, because dec2frac and fmt may give a text of
            // another length than their operand.
            EXPECT_LE(v.length, 1024);
            continue;
        }
        EXPECT_EQ(r, -1);
        ASSERT_EQ(winalerts().size(), 1u);
        EXPECT_EQ(winalerts()[0].text.rfind(c.code, 0), 0u) << winalerts()[0].text;
        winclearalerts();
    }
}

TEST_F(ExecExprNodes, MalformedTreesFailTheirSelfChecks)
{
    node* literal = newnode(0, nk_literal, 0, 1);
    // Built as a proper constant and then given another code, so that it has its text and can fail
    // only because a comma is no operand.
    node* badtoken = constant(u"1");
    badtoken->code = tok_comma;
    node* nontoken = op(tok_plus, constant(u"1"), constant(u"2"));
    // Both operands are sound here; the tree is wrong only in that the place of the operator holds
    // a node that is no token.
    nontoken->op1 = literal;
    node* cases[] = {
        literal,
        badtoken,
        nontoken,
        op(tok_div, constant(u"1"), constant(u"2")),
        nullptr,
    };
    for (node* n : cases) {
        value v{};
        // Every shape, the null node included, has to end in -1, an empty value and a single
        // alert.
        EXPECT_EQ(execexprnode(n, &v, false), -1);
        EXPECT_EQ(v.length, 0);
        EXPECT_EQ(winalerts().size(), 1u);
        winclearalerts();
    }
}

// ---- whole runs ----

struct Case {
    std::u16string expr;   // put into the story of the run
    std::u16string shown;  // the story afterwards
};

// The expression is a whole prototype with its chevrons, and it has to parse: these errors arise
// only while the run is going on.
struct ErrorCase {
    std::u16string expr;
    std::string alert;     // the whole alert, or its start when it ends in "..."
    std::string culprit;   // shown between the quotes; empty: not checked
};

// The record suffix of an error in record 1.
const std::string inrecord1 = " (This error occurred while importing record number 1.)";

class ExecExpr : public ExecTest {
protected:
    // Each prototype runs over the data and shows its text without alerts.
    template <size_t N>
    void checkall(const Case (&cases)[N], std::string_view data = "x\n")
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(casename(c.expr));
            RunResult r = run(c.expr, data);
            EXPECT_EQ(r.parsed, 0);
            EXPECT_EQ(r.story, c.shown);
            // The message is evaluated only when the check fails, so front() is never called on an
            // empty list.
            EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
        }
    }

    // Each prototype ends the run with its one error alert.
    template <size_t N>
    void checkerrors(const ErrorCase (&cases)[N], std::string_view data = "x\n")
    {
        for (const ErrorCase& c : cases) {
            SCOPED_TRACE(casename(c.expr));
            RunResult r = run(c.expr, data);
            EXPECT_EQ(r.parsed, 0);
            EXPECT_EQ(r.errors, 1);
            // Leaves the helper, and so skips the remaining cases, when there is not exactly one
            // alert; the next line needs the first one.
            ASSERT_EQ(r.alerts.size(), 1u);
            const std::string& a = r.alerts[0];
            // "[E16]..." is cut to "[E16]" and compared with the start of the alert. The size test
            // keeps the subtraction from wrapping below zero, and a bare "..." from becoming an
            // empty start that fits every alert.
            if (c.alert.size() > 3 && c.alert.compare(c.alert.size() - 3, 3, "...") == 0) {
                EXPECT_EQ(a.rfind(c.alert.substr(0, c.alert.size() - 3), 0), 0u) << a;
            } else {
                EXPECT_EQ(a, c.alert);
            }
            if (!c.culprit.empty()) {
                EXPECT_NE(a.find("\x91" + c.culprit + "\x92"), std::string::npos) << a;
            }
        }
    }
};

TEST_F(ExecExpr, ArithmeticOnWrappingIntegers)
{
    // Division cuts toward zero and the remainder takes the sign of the left operand: -7 / 2 is
    // -3, leaving -1. Results wrap at 32 bits: 65536 * 65536 is 2^32 and gives 0, and the literal
    // 4294967301 is 2^32 + 5 and gives 5. Empty text counts as 0, and spaces around a number are
    // ignored.
    const Case cases[] = {
        {u"\u00AB7 / 2\u00BB", u"3"},
        {u"\u00AB-7 / 2\u00BB", u"-3"},
        {u"\u00AB(0 - 7) mod 2\u00BB", u"-1"},
        {u"\u00AB7 mod -2\u00BB", u"1"},
        {u"\u00AB6 * 7\u00BB", u"42"},
        {u"\u00AB\"\" + 1\u00BB", u"1"},
        {u"\u00AB\" 5 \" - 8\u00BB", u"-3"},
        {u"\u00AB2147483647 + 1\u00BB", u"-2147483648"},
        {u"\u00AB65536 * 65536\u00BB", u"0"},
        {u"\u00AB(0 - 2147483647) - 2\u00BB", u"2147483647"},
        {u"\u00AB4294967301 + 0\u00BB", u"5"},
    };
    checkall(cases);

    // The extremes held in a field: the quotient that does not fit wraps to
    // itself, its remainder is 0, and its negation is itself.
    const Case extremes[] = {
        {u"\u00ABa / -1\u00BB", u"-2147483648"},
        {u"\u00ABa mod -1\u00BB", u"0"},
        {u"\u00AB-a\u00BB", u"-2147483648"},
        {u"\u00ABa - 1\u00BB", u"2147483647"},
    };
    // The one field of the record is a. Its negation would be 2147483648, one more than the
    // largest value, and wraps back to -2147483648.
    checkall(extremes, "-2147483648\n");

    // The divisor is tested after it is evaluated, so 2 - 2 is caught like a written 0, for mod as
    // well as for /.
    const ErrorCase errors[] = {
        {u"\u00AB1 / 0\u00BB", "[E41] You're trying to divide by zero." + inrecord1, ""},
        {u"\u00AB5 mod (2 - 2)\u00BB", "[E41] You're trying to divide by zero." + inrecord1, ""},
        {u"\u00AB1.5 + 1\u00BB", "[E16]...", "1.5"},
        {u"\u00AB1 + \"two\"\u00BB", "[E21]...", "two"},
        {u"\u00AB-\"--3\"\u00BB", "[E31]...", "--3"},
    };
    checkerrors(errors);
}

TEST_F(ExecExpr, ComparisonsAsNumbersOrAsText)
{
    // When both sides read as numbers their values are compared, so "1.0" equals "1" and 10 < 9 is
    // false. One side that is no number turns it into a text comparison without regard to case:
    // "10" < "9a" holds because 1 sorts before 9. Empty text is no number here, so it equals empty
    // text but not 0.
    const Case cases[] = {
        {u"\u00AB5 = 5.0\u00BB", u"true"},
        {u"\u00AB\"1.0\" = \"1\"\u00BB", u"true"},
        {u"\u00AB\" 7\" = \"7\"\u00BB", u"true"},
        {u"\u00AB\"abc\" = \"ABC\"\u00BB", u"true"},
        {u"\u00AB\"abc\" <> \"ABC\"\u00BB", u"false"},
        {u"\u00AB3 <> 4\u00BB", u"true"},
        {u"\u00AB10 < 9\u00BB", u"false"},
        {u"\u00AB\"10\" < \"9a\"\u00BB", u"true"},
        {u"\u00AB\"a\" < \"B\"\u00BB", u"true"},
        {u"\u00AB\"-1.5\" < \"-1\"\u00BB", u"true"},
        {u"\u00AB3 <= 3\u00BB\u00AB3 <= 2\u00BB", u"truefalse"},
        {u"\u00AB3 >= 3\u00BB\u00AB2 >= 3\u00BB", u"truefalse"},
        {u"\u00AB4 > 3\u00BB\u00AB3 > 3\u00BB", u"truefalse"},
        {u"\u00AB\"\" = \"\"\u00BB\u00AB\"\" = 0\u00BB", u"truefalse"},
#if MORVIT_HOST == 6
        {u"\u00AB\"caf\u00E9\" = \"CAFE\"\u00BB", u"false"},
#else
        {u"\u00AB\"caf\u00E9\" = \"CAFE\"\u00BB", u"true"},
#endif
    };
    checkall(cases);

    // 40000 units in a field: too long for a text comparison, whichever
    // side it is on; as a number it would not need the text comparison.
    std::string data = std::string(40000, 'x') + ",y\n";
    // The culprit is the long field wherever it stands, shown by its first 32 units and three
    // dots.
    const ErrorCase errors[] = {
        {u"\u00ABa = b\u00BB", "[E1]...", std::string(32, 'x') + "..."},
        {u"\u00ABb < a\u00BB", "[E1]...", std::string(32, 'x') + "..."},
        {u"\u00AB\"x\" is in a\u00BB", "[E1]...", ""},
    };
    checkerrors(errors, data);
}

TEST_F(ExecExpr, ContainmentAndTypeTests)
{
    // The operands of contains stand the other way round from those of is in, and both ignore
    // case. Empty text fails the number test although arithmetic takes it as 0, so a true answer
    // is not needed for a text to be usable in a sum.
    const Case cases[] = {
        {u"\u00AB\"b\" is in \"abc\"\u00BB", u"true"},
        {u"\u00AB\"B\" is in \"abc\"\u00BB", u"true"},
        {u"\u00AB\"x\" is in \"abc\"\u00BB", u"false"},
        {u"\u00AB\"x\" is not in \"abc\"\u00BB", u"true"},
        {u"\u00AB\"b\" is not in \"abc\"\u00BB", u"false"},
        {u"\u00AB\"abc\" contains \"BC\"\u00BB", u"true"},
        {u"\u00AB\"abc\" contains \"x\"\u00BB", u"false"},
        {u"\u00AB\"bc\" contains \"abc\"\u00BB", u"false"},
        {u"\u00ABput \"3.5\" into amount\u00BB\u00ABamount is a number\u00BB"
         u"\u00ABamount is an integer\u00BB",
         u"truefalse"},
        {u"\u00AB\" 3 \" is a number\u00BB\u00AB\" 3 \" is an integer\u00BB", u"truetrue"},
        {u"\u00AB\"\" is a number\u00BB\u00AB\"3a\" is a number\u00BB", u"falsefalse"},
        {u"\u00AB\"-\" is an integer\u00BB\u00AB\"1.2.3\" is a number\u00BB", u"falsefalse"},
        {u"\u00AB\"TRUE\" is a logical\u00BB\u00AB\"yes\" is a logical\u00BB", u"truefalse"},
    };
    checkall(cases);
}

TEST_F(ExecExpr, LogicConvertsOnlyWhatDecides)
{
    // In false and "x" the left side settles the result, so "x" is never converted and its not
    // being a logical goes unnoticed.
    const Case cases[] = {
        {u"\u00ABnot true\u00BB\u00ABnot \"FALSE\"\u00BB", u"falsetrue"},
        {u"\u00ABfalse and \"x\"\u00BB", u"false"},
        {u"\u00ABtrue or \"x\"\u00BB", u"true"},
        {u"\u00ABtrue and false\u00BB\u00ABtrue and true\u00BB", u"falsetrue"},
        {u"\u00ABfalse or false\u00BB\u00ABfalse or true\u00BB", u"falsetrue"},
        {u"\u00AB1 < 2 and 2 < 3\u00BB", u"true"},
    };
    checkall(cases);

    // The left side is always converted: "yes" and false fails although false on the right would
    // settle it. The right side is converted only when the left leaves the result open.
    const ErrorCase errors[] = {
        {u"\u00ABtrue and \"x\"\u00BB", "[E13]...", "x"},
        {u"\u00ABfalse or \"maybe\"\u00BB", "[E13]...", "maybe"},
        {u"\u00AB\"yes\" and false\u00BB", "[E13]...", "yes"},
        {u"\u00ABnot 1\u00BB", "[E13]...", "1"},
        // Both operands are evaluated before the operator decides.
        {u"\u00ABfalse and 1 / 0\u00BB", "[E41] You're trying to divide by zero." + inrecord1, ""},
    };
    checkerrors(errors);
}

TEST_F(ExecExpr, ConcatenationWithinTheMaximumStringLength)
{
    // + binds tighter than &, so 1 & 2 + 3 is 1 & 5, which gives 15. && adds its space even
    // between two empty texts.
    const Case cases[] = {
        {u"\u00AB\"ab\" & \"cd\"\u00BB", u"abcd"},
        {u"\u00AB\"ab\" && \"cd\"\u00BB", u"ab cd"},
        {u"\u00AB1 & 2 + 3\u00BB", u"15"},
        {u"\u00AB\"\" && \"\"\u00BB|", u" |"},
        {u"\u00AB\"a\" & (\"b\" && \"c\") & \"d\"\u00BB", u"ab cd"},
    };
    checkall(cases);

    // At the default maximum of 2048 units.
    auto fields = [](size_t x, size_t y) {
        // One record whose field a has x units and whose field b has y units.
        return std::string(x, 'x') + "," + std::string(y, 'y') + "\n";
    };
    // The space of && counts: 1000 + 1 + 1047 is exactly 2048. One more unit in b, as in the next
    // run, is too much.
    RunResult fits = run(u"\u00ABa && b\u00BB", fields(1000, 1047));
    EXPECT_TRUE(fits.alerts.empty());
    EXPECT_EQ(fits.story, std::u16string(1000, u'x') + u" " + std::u16string(1047, u'y'));

    const ErrorCase over[] = {
        {u"\u00ABa && b\u00BB", "[E43]...", std::string(32, 'x') + "..."},
    };
    checkerrors(over, fields(1000, 1048));
    // Without the space, 2000 + 100 units are still over the limit; the culprit is again the left
    // operand.
    const ErrorCase over2[] = {
        {u"\u00ABa & b\u00BB", "[E43]...", std::string(32, 'x') + "..."},
    };
    checkerrors(over2, fields(2000, 100));
}

TEST_F(ExecExpr, ChunksOfValues)
{
    // Numbers are cut as their decimal text: 1000 + 2345 is 3345, whose characters 2 to 3 are 34.
    // In the pair, 7001 gives 00; if both sums shared one text buffer, the second would replace
    // the 34 of the first.
    const Case cases[] = {
        {u"\u00ABcharacter 2 to 3 of (1000 + 2345)\u00BB", u"34"},
        {u"\u00ABcharacter 1 of (0 - 42)\u00BB", u"-"},
        // Chunks of two integers side by side: each keeps its own text.
        {u"\u00AB(character 2 to 3 of (1000 + 2345)) & (character 2 to 3 of (7000 + 1))\u00BB",
         u"3400"},
        {u"\u00ABword 2 of \"a bb c\"\u00BB", u"bb"},
        {u"\u00ABitem 2 to 3 of \"a,b,c\"\u00BB", u"b,c"},
        {u"\u00ABline 2 of (\"x\" & return & \"y\")\u00BB", u"y"},
        {u"\u00ABsubfield 2 of (\"p\" & numtochar(29) & \"q\")\u00BB", u"q"},
        {u"\u00ABcharacter \" 2\" of \"abc\"\u00BB", u"b"},
    };
    checkall(cases);

    const ErrorCase errors[] = {
        {u"\u00ABcharacter 1.5 of \"abc\"\u00BB", "[E16]...", "1.5"},
    };
    checkerrors(errors);
}

TEST_F(ExecExpr, FieldsOfThePreviousAndNextRecords)
{
    // The first record has no previous one and the last no next one; both read as empty text, so
    // the length shown for record 1 is 0. The return in the prototype comes out as a line feed in
    // the story.
    RunResult r = run(u"\u00ABprevious a\u00BB-\u00ABa\u00BB-\u00ABnext a\u00BB "
                      u"\u00ABlength(previous a)\u00BB\r",
                      "1\n22\n333\n");
    EXPECT_TRUE(r.alerts.empty());
    EXPECT_EQ(r.story, u"-1-22 0\n1-22-333 1\n22-333- 2\n");
}

TEST_F(ExecExpr, FieldsAndVariablesAreNotConstants)
{
    // The literal is split before a because a is a hexadecimal digit and would otherwise be read
    // as part of the \x91 escape. This alert is compared whole and carries no record suffix,
    // unlike the division by zero.
    const ErrorCase errors[] = {
        {u"\u00ABopen a\u00BB",
         "[E12] You can't use a non-constant expression (in this case, involving \x91" "a\x92) "
         "in an \x91open\x92 or a global \x91set\x92 statement.",
         ""},
        {u"\u00ABopen \"data\" & it\u00BB", "[E12]...", "it"},
    };
    checkerrors(errors);
}

} // namespace
