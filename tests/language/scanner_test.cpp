// The prototype scanner: the flat scan list a story of the stand-in host
// gives (format snapshots at paragraph and run starts, literal text split at
// runs and reads, statements across runs, hidden items and anchors), the
// statement list parsed from it, the errors with the selection each leaves,
// the user's selection put back, and the parser state kept for the caller.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/messages.h"
#include "host/host.h"
#include "host/model/document.h"
#include "language/capture.h"
#include "language/langtest.h"
#include "language/parser.h"
#include "language/treeprint.h"
#include "support/units.h"
#include "win/winstandin.h"

namespace {

constexpr uint32 kbegin = 0x41495041;  // a begin item: (code & 0x60) = 0x40
constexpr uint32 kend = 0x41495024;    // an end item with data: (code & 0x60) = 0x20
constexpr uint32 kanchortag = 0x48595063;

// The flat list from first: P@pos and C@pos for paragraph and character
// formats, 'text'@pos for literal text (a return as \r), anchor:name@pos+len,
// hidden:code@pos, data:code[bytes]@pos+len (codes by their last byte),
// box<kind>@pos+len, and tokens as describe gives them.
std::string scanned(const node* first)
{
    std::string out;
    for (const node* n = first; n != nullptr; n = n->scan) {
        if (!out.empty())
            out += ' ';
        std::string at = "@" + std::to_string(n->pos);
        std::string span = at + "+" + std::to_string(n->len);
        switch (n->kind) {
        case nk_paraformat: out += "P" + at; break;
        case nk_charformat: out += "C" + at; break;
        case nk_literal: {
            std::string t = utf8(nodetext(n), nodetextlen(n));
            std::string shown;
            for (char c : t)
                shown += c == '\r' ? std::string("\\r") : std::string(1, c);
            out += "'" + shown + "'" + at;
            break;
        }
        case nk_anchor: out += "anchor:" + utf8(nodetext(n), nodetextlen(n)) + span; break;
        case nk_hidden: out += "hidden:" + std::to_string(n->tag & 0xFF) + at; break;
        case nk_hiddendata: {
            out += "data:" + std::to_string(n->tag & 0xFF) + "[";
            const uint8* d = static_cast<const uint8*>(payload(n));
            for (int32 i = 0; i < n->paysize; i++)
                out += (i ? "," : "") + std::to_string(d[i]);
            out += "]" + span;
            break;
        }
        case nk_picbox:
        case nk_textbox:
        case nk_table: out += "box" + std::to_string(n->kind) + span; break;
        default:
            if (n->code == tok_ident && n->ident != nullptr)
                out += utf8(symname(n->ident), n->ident->namelen);
            else if (n->code == tok_const && (n->flags & nf_numeric) != 0)
                out += "#" + utf8(nodetext(n), nodetextlen(n));
            else if (n->code == tok_const)
                out += "\"" + utf8(nodetext(n), nodetextlen(n)) + "\"";
            else
                out += std::to_string(n->code);
            out += span;
        }
    }
    return out;
}

struct ScanCase {
    std::u16string text;
    const char* nodes;
};

class Scanner : public LangTest {
protected:
    host::story* st = nullptr;
    xtstoryref story = 0;

    // A prototype box holding the text; st and story are its story.
    void make(std::u16string text)
    {
        addprototype(std::move(text));
        st = protostory();
        story = host::findbox(protobox)->story;
    }
    // Scans the whole story into the flat list; its description.
    std::string scan()
    {
        pstate.head = pstate.tail = nullptr;
        if (scanstory(story, 0, st->length()) != 0)
            return "error: " + lastalert();
        return scanned(pstate.head);
    }
    // parsebox of [start, end) (the whole story by default); its
    // statement list, or the error.
    std::string parsed(int32 start = 0, int32 end = -1)
    {
        proto p{};
        int16 r = parsebox(protobox, story, start, end < 0 ? st->length() : end, &p);
        if (r != 0)
            return "error " + std::to_string(r) + ": " + lastalert();
        return treetext(p.stmts);
    }
};

TEST_F(Scanner, FlatListInTextOrder)
{
    const ScanCase cases[] = {
        {u"", "2@0+0"},
        // the word, the blank, a field, a comma and the return
        {u"Dear «name»,\r", "P@0 C@0 'Dear '@0 name@6+4 0@10+1 ',\\r'@11 2@13+0"},
        // a chevron at a paragraph start still gets the snapshots
        {u"«x»", "P@0 C@0 x@1+1 0@2+1 2@3+0"},
        {u"ab\r«x»", "P@0 C@0 'ab\\r'@0 P@3 C@3 x@4+1 0@5+1 2@6+0"},
        // a line break ends a statement, is not output, starts a paragraph
        {u"«x\ry", "P@0 C@0 x@1+1 0@2+1 P@3 C@3 'y'@3 2@4+0"},
        {u"a«x\u000B«y»\u000Cb",
         "P@0 C@0 'a'@0 x@2+1 0@3+1 P@4 C@4 y@5+1 0@6+1 '\f'@7 P@8 C@8 'b'@8 2@9+0"},
        // a prototype ending in a return owes no snapshots after it
        {u"a\r", "P@0 C@0 'a\\r'@0 2@2+0"},
        {u"«x»\r\r", "P@0 C@0 x@1+1 0@2+1 '\\r'@3 P@4 C@4 '\\r'@4 2@5+0"},
        {u"«»«»", "P@0 C@0 0@1+1 0@3+1 2@4+0"},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(casename(c.text));
        make(c.text);
        EXPECT_EQ(scan(), c.nodes);
        EXPECT_EQ(alertcount(), 0u);
    }
}

// Runs of other character attributes start literal text of their own with
// a character snapshot; a statement may run across them.
TEST_F(Scanner, RunsSplitLiteralsAndStatementsSpanThem)
{
    make(u"Hello world");
    host::charformat bold;
    bold.face = 1;
    st->setchar(6, 11, bold);
    EXPECT_EQ(scan(), "P@0 C@0 'Hello '@0 C@6 'world'@6 2@11+0");

    make(u"«put x» tail");
    st->setchar(2, 9, bold); // "ut x» t"
    EXPECT_EQ(scan(), "P@0 C@0 20@1+3 x@5+1 0@6+1 C@7 ' t'@7 C@9 'ail'@9 2@12+0");
    EXPECT_EQ(parsed(), "{P@0 C@0 (put x) C@7 ' t' C@9 'ail'}");

    // a paragraph that starts in a new run gets its snapshots there
    make(u"ab\rcd");
    st->setchar(3, 5, bold);
    EXPECT_EQ(scan(), "P@0 C@0 'ab\\r'@0 P@3 C@3 'cd'@3 2@5+0");
}

// The story is read 1024 units at a time: literal text splits at the read,
// a statement runs on across it.
TEST_F(Scanner, ReadsOf1024Units)
{
    make(std::u16string(1500, u'a') + u"«x»");
    EXPECT_EQ(scan(), "P@0 C@0 '" + std::string(1024, 'a') + "'@0 '" + std::string(476, 'a') +
                          "'@1024 x@1501+1 0@1502+1 2@1503+0");

    make(std::u16string(1020, u'a') + u"«put 123456789» b");
    EXPECT_EQ(scan(), "P@0 C@0 '" + std::string(1020, 'a') +
                          "'@0 20@1021+3 #123456789@1025+9 0@1034+1 ' b'@1035 2@1037+0");
}

// The snapshots hold the attributes at their position: the paragraph's
// with its tab stops copied into the arena (the host's handle given back),
// the run's characters, each with its style id as the run id.
TEST_F(Scanner, SnapshotsCarryTheAttributesInForce)
{
    make(u"ab\rcd");
    host::paraformat centred;
    centred.just = 1;
    centred.styleid = 3;
    centred.tabs = {{0, 0, u' ', 0, 20 << 16}, {2, 0, u'.', 0, 40 << 16}};
    ASSERT_TRUE(st->setpara(1, centred));
    host::charformat big;
    big.size = 20 << 16;
    big.styleid = 2;
    st->setchar(4, 5, big);

    int32 handles = host::livehandles();
    ASSERT_EQ(scan(), "P@0 C@0 'ab\\r'@0 P@3 C@3 'c'@3 C@4 'd'@4 2@5+0");
    EXPECT_EQ(host::livehandles(), handles);

    const node* p0 = pstate.head;
    const node* p3 = p0->scan->scan->scan;
    const node* c4 = p3->scan->scan->scan;
    const paraformat* first = static_cast<const paraformat*>(payload(p0));
    const paraformat* second = static_cast<const paraformat*>(payload(p3));
    EXPECT_EQ(first->attrs.just, 0);
    EXPECT_EQ(first->tabcount, 0);
    EXPECT_EQ(first->tabs, nullptr);
    EXPECT_EQ(second->attrs.just, 1);
    EXPECT_EQ(second->runid, 3);
    ASSERT_EQ(second->tabcount, 2);
    ASSERT_NE(second->tabs, nullptr);
    EXPECT_EQ(second->tabs[0].position, 20 << 16);
    EXPECT_EQ(second->tabs[1].position, 40 << 16);
    EXPECT_EQ(second->attrs.tabs.tabs, 0u);
    const charformat* c = static_cast<const charformat*>(payload(c4));
    EXPECT_EQ(c->attrs.size, 20 << 16);
    EXPECT_EQ(c->runid, 2);

    // a paragraph marked as having no tabs keeps none, and the handle still goes
    centred.notabs = true;
    ASSERT_TRUE(st->setpara(1, centred));
    ASSERT_EQ(scan(), "P@0 C@0 'ab\\r'@0 P@3 C@3 'c'@3 C@4 'd'@4 2@5+0");
    EXPECT_EQ(static_cast<const paraformat*>(payload(pstate.head->scan->scan->scan))->tabcount, 0);
    EXPECT_EQ(host::livehandles(), handles);
}

// Hidden items without data, the data of end items, and named anchors are
// nodes of their own; a hidden end item's own position and the data of a
// begin item are passed over.
TEST_F(Scanner, HiddenItemsAndAnchors)
{
    make(u"abcdef");
    const uint8_t data[] = {7, 8, 9};
    ASSERT_EQ(st->insertitem(2, kbegin, nullptr, 0), 0);   // 2
    ASSERT_EQ(st->insertitem(5, kend, data, 3), 0);        // 5, data 6-8
    ASSERT_EQ(st->insertanchor(10, u"«here»"), 0);         // 10
    ASSERT_EQ(st->insertitem(12, kbegin, data, 2), 0);     // 12, data 13-14
    // a b [begin] c d [end 7 8 9] e [anchor] f [begin 7 8]
    EXPECT_EQ(scan(),
              "P@0 C@0 'ab'@0 hidden:65@2 C@3 'cd'@3 data:36[7,8,9]@6+3 C@9 'e'@9 "
              "anchor:«here»@10+1 C@11 'f'@11 hidden:65@12 2@15+0");
    const node* n = pstate.head;
    while (n != nullptr && n->kind != nk_hiddendata)
        n = n->scan;
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->tag, kend);
    while (n != nullptr && n->kind != nk_anchor)
        n = n->scan;
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->tag, kanchortag);

    // as statements of their own; the anchor's symbol is its name without
    // the chevrons
    proto p{};
    ASSERT_EQ(parsebox(protobox, story, 0, st->length(), &p), 0);
    EXPECT_EQ(treetext(p.stmts),
              "{P@0 C@0 'ab' hidden@2 C@3 'cd' data@6 C@9 'e' anchor:here C@11 'f' hidden@12}");
}

// The range scanned may be part of the story; an empty one gives an empty
// statement list.
TEST_F(Scanner, PartOfTheStory)
{
    make(u"ab«x»cd");
    EXPECT_EQ(parsed(3, 3), "{}");
    EXPECT_EQ(parsed(2, 5), "{P@2 C@2 (out x)}");
    EXPECT_EQ(parsed(5, 7), "{P@5 C@5 'cd'}");
    pstate.head = pstate.tail = nullptr;
    ASSERT_EQ(scanstory(story, 1, 1), 0);
    EXPECT_EQ(scanned(pstate.head), "2@1+0");
}

// The statement list holds the scanned nodes as statements; the snapshot
// at a chevron after a run change is what the else-list starts with.
TEST_F(Scanner, StatementListOfAPrototype)
{
    make(u"Dear «name»,\r«if x»yes«else»no«endif»!");
    host::charformat bold;
    bold.face = 1;
    st->setchar(19, 22, bold); // "yes"
    EXPECT_EQ(parsed(), "{P@0 C@0 'Dear ' (out name) ',\\x0D' P@13 C@13 "
                        "(if x {C@19 'yes' C@22} {C@22 'no'}) C@22 '!'}");
}

struct ScanError {
    std::u16string text;
    std::string message;
    int32 start, length; // the selection
    int32 flag = 1;      // made with this flag (the tokenizer's: 0)
};

class ScannerErrors : public Scanner {
protected:
    // A prototype of the text made the box being scanned and another box
    // made current (starterror).
    void start(std::u16string text)
    {
        starterror(std::move(text));
        st = protostory();
        story = host::findbox(protobox)->story;
    }
    // parsebox of the whole story must answer the code after showing the
    // one message with the selection.
    void finish(const ScanError& c, int16 code = -1)
    {
        proto p{};
        EXPECT_EQ(parsebox(protobox, story, 0, st->length(), &p), code);
        checkerror(c.message, c.start, c.start + c.length, c.flag);
    }
    void check(const ScanError& c)
    {
        SCOPED_TRACE(casename(c.text));
        start(c.text);
        finish(c);
    }
};

TEST_F(ScannerErrors, ChevronsAndTheEnd)
{
    const ScanError cases[] = {
        {u"ab»", getmsg(strq_parse, 2), 2, 1},
        {u"«x» y »", getmsg(strq_parse, 2), 6, 1},
        {u"«x", getmsg(strq_parse, 3), 2, 0},
        {u"ab «put x", getmsg(strq_parse, 3), 9, 0},
        {u"«x\r»", getmsg(strq_parse, 2), 3, 1},
        // the parse must use the whole prototype
        {u"«endif»", expected("the end of the prototype"), 1, 5},
        {u"«x»«then»", expected("the end of the prototype"), 4, 4},
        // the tokenizer's own errors stop the scan
        {u"ab «#»", getmsg(strq_tokenizer, 7), 4, 1, 0},
    };
    for (const ScanError& c : cases)
        check(c);
}

// Inside a statement every run must be text: an item there is [P1], the
// caret at the item.
TEST_F(ScannerErrors, OnlyTextInsideAStatement)
{
    const ScanError c = {u"«put x»", getmsg(strq_parse, 1), 0, 0};

    start(c.text);
    ASSERT_EQ(st->insertitem(4, kbegin, nullptr, 0), 0);
    finish({c.text, c.message, 4, 0});

    start(c.text);
    ASSERT_EQ(st->insertanchor(5, u"a"), 0);
    finish({c.text, c.message, 5, 0});

    start(c.text);
    host::document& d = *host::curdocument();
    ASSERT_EQ(host::anchorbox(host::addpicturebox(d), story, 2), 0);
    host::addtextbox(d, u"another box, made current");
    finish({c.text, c.message, 2, 0});
}

// Boxes that cannot be captured ([P19], three positions selected); in the
// host-6 build an anchored table is [P34].
TEST_F(ScannerErrors, AnchoredBoxesThatCannotBeCaptured)
{
    for (int kind : {host::boxkind_empty, host::boxkind_line}) {
        SCOPED_TRACE(kind);
        start(u"ab cd");
        host::document& d = *host::curdocument();
        host::box& b = kind == host::boxkind_empty ? host::addemptybox(d) : host::addlinebox(d);
        ASSERT_EQ(host::anchorbox(b, story, 3), 0);
        host::addtextbox(d, u"another box, made current");
        finish({u"ab cd", getmsg(strq_parse, 19), 3, 3});
    }
#if MORVIT_HOST == 6
    start(u"ab cd");
    host::document& d = *host::curdocument();
    host::box* t = host::addtable(d, 1, 1, {u"x"});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(host::anchorbox(*t, story, 3), 0);
    host::addtextbox(d, u"another box, made current");
    finish({u"ab cd", getmsg(strq_parse, 34), 3, 3}, capture_table6);
#endif
}

// A failed host read of the run table is reported, never taken for an
// empty prototype.
TEST_F(ScannerErrors, HostFailuresAreReported)
{
    start(u"«x»");
    // storylength succeeds, then getstyleruns fails for want of memory
    host::failafter(host::group::text, 1);
    proto p{};
    EXPECT_EQ(parsebox(protobox, story, 0, 3, &p), -1);
    host::failafter(host::group::text, -1);
    ASSERT_EQ(alertcount(), 1u);
    EXPECT_EQ(lastalert(), getmsg(strq_parse, 16));
}

// Anchored boxes are captured into nodes of the kind the capture reports,
// after the formats in force at them; a text box's own story is scanned and
// parsed on its own, leaving the scan it stands in as it was.
TEST_F(Scanner, AnchoredBoxesBecomeNodes)
{
    make(u"abcd");
    host::document& d = *host::curdocument();
    ASSERT_EQ(host::anchorbox(host::addpicturebox(d), story, 2), 0);        // 2-4
    ASSERT_EQ(host::anchorbox(host::addtextbox(d, u"in «y»"), story, 7), 0); // 7-9
    proto result{};
    ASSERT_EQ(parseprototype(64, &result, protobox, story, 0, st->length()), 0);
    EXPECT_EQ(alertcount(), 0u);
    EXPECT_EQ(treetext(result.stmts), "{P@0 C@0 'ab' C@2 picbox@2 C@5 'cd' C@7 textbox@7}");
    ASSERT_NE(result.pictures, nullptr);
    ASSERT_NE(result.textboxes, nullptr);
    EXPECT_EQ(treetext(result.textboxes->nested.stmts), "{P@0 C@0 'in ' (out y)}");

    // the flat list of the outer scan holds none of the nested one's nodes
    pstate.head = pstate.tail = nullptr;
    ASSERT_EQ(scanstory(story, 0, st->length()), 0);
    EXPECT_EQ(scanned(pstate.head),
              "P@0 C@0 'ab'@0 C@2 box6@2+3 C@5 'cd'@5 C@7 box7@7+3 2@10+0");
    const node* pic = pstate.head->scan->scan->scan->scan;
    ASSERT_EQ(pic->kind, nk_picbox);
    boxrec* rec = nullptr;
    std::memcpy(&rec, payload(pic), sizeof rec);
    EXPECT_NE(rec, nullptr);
    EXPECT_EQ(pic->paysize, int32(sizeof rec));
}

// A failure in the story of an anchored text box is shown once, by the
// nested scan, with the fault selected there; the outer scan passes the
// code on and shows nothing more.
TEST_F(ScannerErrors, FailureInsideATextBoxIsShownOnce)
{
    start(u"ab");
    host::document& d = *host::curdocument();
    host::box& inner = host::addtextbox(d, u"x «z");
    ASSERT_EQ(host::anchorbox(inner, story, 1), 0);
    host::addtextbox(d, u"another box, made current");
    st->select(0, 1);
    proto result{};
    int16 r = parseprototype(64, &result, protobox, story, 0, st->length());
    EXPECT_EQ(r, capture_shown);
    ASSERT_EQ(alertcount(), 1u);
    EXPECT_EQ(lastalert(), getmsg(strq_parse, 3));
    EXPECT_EQ(errorcount, 1);
    host::story* in = host::boxstory(inner.ref);
    EXPECT_EQ(in->selstart(), 4);
    EXPECT_EQ(in->selend(), 4);
    EXPECT_EQ(host::curbox()->ref, inner.ref);
    EXPECT_EQ(pstate.box, protobox);
}

// Two text boxes anchored in each other's stories would nest for ever:
// the scan refuses with [P16], shown once.
TEST_F(ScannerErrors, BoxesAnchoredInEachOtherAreRefused)
{
    start(u"a");
    host::box& other = host::addtextbox(*host::curdocument(), u"b");
    ASSERT_EQ(host::anchorbox(other, story, 1), 0);
    ASSERT_EQ(host::anchorbox(*host::findbox(protobox), other.story, 1), 0);
    proto result{};
    EXPECT_NE(parseprototype(64, &result, protobox, story, 0, st->length()), 0);
    ASSERT_EQ(alertcount(), 1u);
    EXPECT_EQ(lastalert(), getmsg(strq_parse, 16));
    EXPECT_EQ(errorcount, 1);
    EXPECT_EQ(pstate.box, protobox);
}

// Whatever the end of the scan, the caller's flat list and box being
// scanned are as they were.
TEST_F(Scanner, ParserStateIsKeptForTheCaller)
{
    const std::u16string texts[] = {u"ab «x» cd", u"ab »", u"«x", u"«endif»", u"«#»"};
    for (const std::u16string& t : texts) {
        SCOPED_TRACE(casename(t));
        make(t);
        node* before = newnode(0, nk_token, 99, 1);
        ASSERT_NE(before, nullptr);
        pstate.head = pstate.tail = before;
        pstate.box = 12345;
        proto p{};
        parsebox(protobox, story, 0, st->length(), &p);
        EXPECT_EQ(pstate.head, before);
        EXPECT_EQ(pstate.tail, before);
        EXPECT_EQ(pstate.box, 12345);
        pstate.box = protobox;
    }
}

// parseprototype puts the user's selection back after a successful parse
// and leaves the fault selected after a failed one.
TEST_F(Scanner, UserSelectionComesBack)
{
    make(u"Dear «name», «if x»yes«endif»");
    st->select(2, 4);
    proto result{};
    EXPECT_EQ(parseprototype(77, &result, protobox, story, 0, st->length()), 0);
    EXPECT_EQ(pstate.maxvarlen, 77);
    EXPECT_EQ(pstate.result, &result);
    EXPECT_NE(result.stmts, nullptr);
    EXPECT_EQ(st->selstart(), 2);
    EXPECT_EQ(st->selend(), 4);
    EXPECT_EQ(alertcount(), 0u);

    make(u"Dear «name» »");
    st->select(1, 3);
    EXPECT_EQ(parseprototype(77, &result, protobox, story, 0, st->length()), -1);
    EXPECT_EQ(st->selstart(), 12);
    EXPECT_EQ(st->selend(), 13);
}

}  // namespace
