// The style fix: format nodes copied to the head of else-lists and after
// `if` and `repeat` blocks, on statement lists parsed from flat lists of
// format nodes, literal text and statement tokens built by hand.
#include <cstring>
#include <initializer_list>
#include <string>

#include "language/langtest.h"
#include "language/parser.h"
#include "language/tokenizer.h"
#include "language/treeprint.h"
#include "support/units.h"

namespace {

// Pieces of a flat list: "¶" a paragraph-format node, "§" a character-format
// node, "«...»" a statement, anything else literal text.
class StyleFix : public LangTest {
protected:
    // Lays the pieces out as if they were story text. Format nodes take no room, a literal takes
    // its length and a statement its length with both chevrons, so in {¶, §, "Dear ", «if x», §}
    // the last format stands at 5 + 6 = 11. The function must return void for the ASSERT_ macros,
    // and a failed one leaves only build, not the calling test.
    void build(std::initializer_list<std::u16string> pieces)
    {
        // Without this reset the nodes of one case would be appended to the flat list of the case
        // before.
        pstate.head = pstate.tail = nullptr;
        pos = 0;
        for (const std::u16string& p : pieces) {
            if (p == u"¶") {
                node* n = newscannode(int32(sizeof(paraformat)), nk_paraformat, pos, 0);
                ASSERT_NE(n, nullptr);
                // The run id is derived from position and kind, so two format nodes at different
                // places have different payloads and a copy can be traced to its original.
                static_cast<paraformat*>(payload(n))->runid = pos + 1000;
            } else if (p == u"§") {
                node* n = newscannode(int32(sizeof(charformat)), nk_charformat, pos, 0);
                ASSERT_NE(n, nullptr);
                // A base other than the paragraph's keeps the two kinds apart when both stand at
                // the same position.
                static_cast<charformat*>(payload(n))->runid = pos + 2000;
            } else if (p.front() == u'«') {
                // Steps over the opening chevron, which gets no node. A piece must not be empty,
                // since front() above needs a character, and a statement's last character is
                // dropped unchecked.
                pos++;
                tokreset();
                tstr units = T(p.substr(1, p.size() - 2));
                // Each unit goes to the real tokenizer with its own position; tokend then closes a
                // word still open at the end, such as the x of «if x».
                for (tunit u : units)
                    ASSERT_EQ(tokchar(u, pos++), 0);
                ASSERT_EQ(tokend(pos), 0);
                // The closing chevron is a token of length 1 whose code is left as newscannode set
                // it, unlike the end token below.
                ASSERT_NE(newscannode(0, nk_token, pos++, 1), nullptr);
            } else {
                tstr units = T(p);
                // The payload size is in bytes, the node's length in text units.
                node* n = newscannode(int32(units.size() * sizeof(tunit)), nk_literal, pos,
                                      int32(units.size()));
                ASSERT_NE(n, nullptr);
                std::memcpy(nodetext(n), units.data(), units.size() * sizeof(tunit));
                pos += int32(units.size());
            }
        }
        // The end token has no length and stands just past the last piece; fixed() relies on it to
        // tell that the parse used the whole list.
        node* eop = newscannode(0, nk_token, pos, 0);
        ASSERT_NE(eop, nullptr);
        eop->code = tok_eop;
    }

    // Parses the list built, runs the fix over it and prints the result.
    std::string fixed()
    {
        prototype = proto{};
        // A statement list can end early at a token it has no use for, such as a stray «endif»,
        // without an error; the token check catches that. Failures come back as text, so the
        // caller's comparison shows the alert.
        if (parsestmtlist(&prototype.stmts) != 0 || curtokcode() != tok_eop)
            return "not parsed: " + lastalert();
        if (parsestylefix(&prototype) != 0)
            return "not fixed: " + lastalert();
        return treetext(prototype.stmts);
    }

    int32 pos = 0;
    // Kept in the fixture so that a test can walk the tree after fixed() has returned its printed
    // form.
    proto prototype{};
};

// A copy prints with the position of its original, which is how the expected trees show it: in the
// first case C@11 appears in the then-list and again before 'after', though only one § was built
// at 11.
TEST_F(StyleFix, FormatsFollowBlocksAndStartElseLists)
{
    const struct {
        const char* name;
        std::initializer_list<std::u16string> pieces;
        const char* tree;
    } cases[] = {
        {"a format changed in a then-list follows the block",
         {u"¶", u"§", u"Dear ", u"«if x»", u"§", u"bold", u"«endif»", u"after"},
         "{P@0 C@0 'Dear ' (if x {C@11 'bold'}) C@11 'after'}"},
        {"the else-list starts with the formats at the end of the then-list",
         {u"¶", u"§", u"a", u"«if x»", u"§", u"bold", u"«else»", u"other", u"«endif»", u"after"},
         "{P@0 C@0 'a' (if x {C@7 'bold'} {C@7 'other'}) C@7 'after'}"},
        {"paragraph copy first, in the else-list and after the block",
         {u"«if x»", u"¶", u"§", u"a", u"«else»", u"b", u"«endif»", u"c"},
         "{(if x {P@6 C@6 'a'} {P@6 C@6 'b'}) P@6 C@6 'c'}"},
        {"after a repeat, the formats at the end of its body",
         {u"¶", u"§", u"«repeat 3»", u"¶", u"§", u"line", u"«end repeat»", u"after"},
         "{P@0 C@0 (repeat for 3 {P@10 C@10 'line'}) P@10 C@10 'after'}"},
        {"formats that the blocks leave alone need no copies",
         {u"¶", u"§", u"«if x»", u"a", u"«else»", u"b", u"«endif»", u"c", u"«repeat»", u"d",
          u"«end repeat»", u"e"},
         "{P@0 C@0 (if x {'a'} {'b'}) 'c' (repeat forever {'d'}) 'e'}"},
        {"an empty else-list gets no copies but passes the formats on",
         {u"«if x»", u"§", u"a", u"«else»", u"«endif»", u"b"},
         "{(if x {C@6 'a'} {}) C@6 'b'}"},
        {"an inner block with a next sibling gets its copies inside the outer one",
         {u"¶", u"§", u"«if a»", u"«if b»", u"§", u"x", u"«endif»", u"y", u"«endif»", u"z"},
         "{P@0 C@0 (if a {(if b {C@12 'x'}) C@12 'y'}) C@12 'z'}"},
        {"an inner block that ends a then-list and changes nothing keeps the formats",
         {u"¶", u"§", u"«if a»", u"§", u"bold", u"«if b»", u"!", u"«endif»", u"«else»", u"plain",
          u"«endif»", u"after"},
         "{P@0 C@0 (if a {C@6 'bold' (if b {'!'})} {C@6 'plain'}) C@6 'after'}"},
        {"else if: the nested if's list starts with the then-list's formats",
         {u"«if a»", u"§", u"x", u"«else if b»", u"y", u"«endif»", u"z"},
         "{(if a {C@6 'x'} {C@6 (if b {'y'})}) C@6 'z'}"},
        {"a block ending the prototype leaves nothing after it",
         {u"¶", u"§", u"«repeat»", u"§", u"x", u"«end repeat»"},
         "{P@0 C@0 (repeat forever {C@8 'x'})}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.pieces);
        EXPECT_EQ(fixed(), c.tree);
    }
    // Checked once for all the cases, since the count is not reset between them.
    EXPECT_EQ(alertcount(), 0u);
}

// A copy is a node of its own with the original's payload, outside the
// scan list; the list's tail stays the last child.
TEST_F(StyleFix, CopiesAreWholeNodesOfTheirOwn)
{
    build({u"¶", u"§", u"«if x»", u"¶", u"§", u"bold", u"«else»", u"b", u"«endif»", u"after"});
    ASSERT_EQ(fixed(), "{P@0 C@0 (if x {P@6 C@6 'bold'} {P@6 C@6 'b'}) P@6 C@6 'after'}");
    const node* list = prototype.stmts;
    // The first two children are the formats at 0, so the third is the `if` block.
    const node* block = list->op1->next->next;
    ASSERT_EQ(block->kind, nk_if);
    // The then-list's own formats, both built at position 6, right after the six characters of «if
    // x»; their run ids are 1006 and 2006.
    const node* originals[] = {block->op2->op1, block->op2->op1->next};
    const node* copies[][2] = {
        {block->op3->op1, block->op3->op1->next},
        {block->next, block->next->next},
    };
    for (const auto& pair : copies) {
        for (int i = 0; i < 2; i++) {
            SCOPED_TRACE(i);
            const node* o = originals[i];
            const node* c = pair[i];
            // A node has a single next link, so one node could not stand in two lists.
            EXPECT_NE(c, o);
            EXPECT_EQ(c->kind, o->kind);
            EXPECT_EQ(c->paysize, o->paysize);
            EXPECT_EQ(std::memcmp(payload(c), payload(o), size_t(o->paysize)), 0);
            EXPECT_EQ(c->scan, nullptr);
        }
    }
    // After the block come the paragraph copy, the character copy and then 'after', which must
    // still be what op2 points to.
    EXPECT_EQ(list->op2, block->next->next->next);
    EXPECT_EQ(list->op2->next, nullptr);
    EXPECT_EQ(treetext(list->op2), "'after'");
    // Copies put in at the head of the else-list leave its last child, the literal 'b', in place.
    EXPECT_EQ(block->op3->op2->kind, nk_literal);
}

// Only statement lists are fixed; anything else is a self-check failure.
TEST_F(StyleFix, RefusesWhatIsNoStatementList)
{
    node* lit = newnode(0, nk_literal, 0, 0);
    ASSERT_NE(lit, nullptr);
    node* para = nullptr;
    node* chr = nullptr;
    EXPECT_EQ(parsestylefixstmtlist(lit, &para, &chr), -1);
    // Counted before the second call, so that it covers the literal alone; for the null list only
    // the return code is checked.
    ASSERT_EQ(alertcount(), 1u);
    EXPECT_NE(lastalert().find("\x93parsestylefixstmtlist\x94"), std::string::npos) << lastalert();
    EXPECT_EQ(parsestylefixstmtlist(nullptr, &para, &chr), -1);
}

}  // namespace
