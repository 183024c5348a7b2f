// The tokenizer: statement text and the tokens it gives (codes, positions,
// lengths, constants), the errors with the text each selects, the
// character classes of each build, keywords and the token buffer's limit.
#include <string>
#include <vector>

#include "foundation/encodings.h"
#include "foundation/messages.h"
#include "host/host.h"
#include "language/feed.h"
#include "language/langtest.h"
#include "language/tokenizer.h"
#include "win/winstandin.h"

namespace {

class Tokenizer : public LangTest {};

// Leaves only the tokens on the flat scan list, which the scanner also
// fills with the prototype's literal text and format snapshots.
void keeptokens()
{
    node* last = nullptr;
    for (node* n = pstate.head; n != nullptr; n = n->scan) {
        if (n->kind != nk_token)
            continue;
        if (last == nullptr)
            pstate.head = n;
        else
            last->scan = n;
        last = n;
    }
    if (last == nullptr)
        pstate.head = nullptr;
    else
        last->scan = nullptr;
    pstate.tail = last;
}

// Feeds the text through the scanner; the tokens it gave stay on the list.
int feedtokens(std::u16string_view text)
{
    int r = feed(text);
    keeptokens();
    return r;
}
#if MORVIT_HOST == 6
// Bytes of the units that have a Windows Latin character go through the
// scanner. The stand-in host keeps its stories in UTF-16, where the five
// bytes without a character cannot stand, so a statement holding one goes
// to the tokenizer directly, unit by unit as the scanner hands it over.
int feedtokenunits(const tstr& units)
{
    bool storable = true;
    for (tunit u : units)
        storable = storable && (u < 0x80 || winlatintable[u - 0x80] != 0);
    if (storable) {
        int r = feedunits(units);
        keeptokens();
        return r;
    }
    pstate.head = pstate.tail = nullptr;
    tokreset();
    int32 last = int32(units.size()) - 1; // the close chevron
    for (int32 i = 1; i < last; i++)
        if (tokchar(units[size_t(i)], i) != 0)
            return -1;
    if (tokend(last) != 0 || newscannode(0, nk_token, last, 1) == nullptr)
        return -1;
    node* eop = newscannode(0, nk_token, last + 1, 0);
    if (eop == nullptr)
        return -1;
    eop->code = tok_eop;
    return 0;
}
#endif

struct TokenCase {
    std::u16string text;
    const char* tokens;
};

// Feeds each case and compares the scan list it leaves.
void checktokens(const std::vector<TokenCase>& cases)
{
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(casename(c.text));
        winclearalerts();
        EXPECT_EQ(feedtokens(c.text), 0);
        EXPECT_EQ(describe(pstate.head), c.tokens);
        EXPECT_TRUE(winalerts().empty());
    }
}

TEST_F(Tokenizer, StatementsGiveTokensWithPositionsAndLengths)
{
    checktokens({
        // one- and two-character operators: the second character decides
        {u"«a<=b»", "a@1+1 60@2+1 b@4+1 0@5+1 2@6+0"},
        {u"«a< =b»", "a@1+1 58@2+1 65@4+1 b@5+1 0@6+1 2@7+0"},
        {u"«a<>b»", "a@1+1 66@2+1 b@4+1 0@5+1 2@6+0"},
        {u"«a>=b»", "a@1+1 61@2+1 b@4+1 0@5+1 2@6+0"},
        {u"«a>b»", "a@1+1 59@2+1 b@3+1 0@4+1 2@5+0"},
        {u"«a&b»", "a@1+1 56@2+1 b@3+1 0@4+1 2@5+0"},
        {u"«a&&b»", "a@1+1 57@2+1 b@4+1 0@5+1 2@6+0"},
        {u"«a&»", "a@1+1 56@2+1 0@3+1 2@4+0"},
        {u"«a<»", "a@1+1 58@2+1 0@3+1 2@4+0"},
        {u"«-5»", "54@1+1 #5@2+1 0@3+1 2@4+0"},
        {u"«[a|b]^(c)*d/e+f-g,h=i»",
         "6@1+1 a@2+1 8@3+1 b@4+1 9@5+1 48@6+1 45@7+1 c@8+1 46@9+1 49@10+1 d@11+1 "
         "50@12+1 e@13+1 53@14+1 f@15+1 54@16+1 g@17+1 33@18+1 h@19+1 65@20+1 i@21+1 "
         "0@22+1 2@23+0"},
        // numbers and identifiers end at the character after them
        {u"«put 3.14 into n»", "20@1+3 #3.14@5+4 28@10+4 n@15+1 0@16+1 2@17+0"},
        {u"«3+4»", "#3@1+1 53@2+1 #4@3+1 0@4+1 2@5+0"},
        {u"«.5»", "#.5@1+2 0@3+1 2@4+0"},
        {u"«ab12»", "ab12@1+4 0@5+1 2@6+0"},
        {u"«_x_1 y»", "_x_1@1+4 y@6+1 0@7+1 2@8+0"},
        // comments run to the end of the statement
        {u"«x -- any words»", "x@1+1 0@15+1 2@16+0"},
        {u"«x--y»", "x@1+1 0@5+1 2@6+0"},
        {u"«x— more text»", "x@1+1 0@13+1 2@14+0"},
        {u"«a--x\u0007b»", "a@1+1 0@5+1 b@6+1 0@7+1 2@8+0"},
        // strings cover both quotes; the other kind of quote is text
        {u"«\"a“b”c\"»", "\"a“b”c\"@1+7 0@8+1 2@9+0"},
        {u"«“a\"b”»", "\"a\"b\"@1+5 0@6+1 2@7+0"},
        {u"«“a“b”»", "\"a“b\"@1+5 0@6+1 2@7+0"},
        {u"«\"\"»", "\"\"@1+2 0@3+1 2@4+0"},
        {u"«\"#@!\"»", "\"#@!\"@1+5 0@6+1 2@7+0"},
        {u"«\"a\u001Db\"»", "\"ab\"@1+5 0@6+1 2@7+0"},
        {u"«\"a b\"&x»", "\"a b\"@1+5 56@6+1 x@7+1 0@8+1 2@9+0"},
        // keywords in any case
        {u"«SET x TO 1»", "29@1+3 x@5+1 30@7+2 #1@10+1 0@11+1 2@12+0"},
        {u"«Fields a, RECORDFIELDS, columns»",
         "32@1+6 a@8+1 33@9+1 32@11+12 33@23+1 32@25+7 0@32+1 2@33+0"},
        {u"«if x then fi else endif»", "6@1+2 x@4+1 7@6+4 9@11+2 8@14+4 9@19+5 0@24+1 2@25+0"},
        {u"«x is not in y»", "x@1+1 71@3+2 47@6+3 72@10+2 y@13+1 0@14+1 2@15+0"},
        {u"«char 1 of prev x»", "40@1+4 #1@6+1 74@8+2 73@11+4 x@16+1 0@17+1 2@18+0"},
        // blanks, ignored characters, statement breaks, line breaks
        {u"«\ta\u000Fb\u0010c d»", "a@2+1 b@4+1 c@6+1 d@8+1 0@9+1 2@10+0"},
        {u"«a\u001Fb»", "a@1+1 b@3+1 0@4+1 2@5+0"},
        {u"«a\u0007b»", "a@1+1 0@2+1 b@3+1 0@4+1 2@5+0"},
        {u"«a\rb c d", "a@1+1 0@2+1 2@8+0"}, // the rest is literal text
        {u"«»", "0@1+1 2@2+0"},
        {u"Dear «a», and «b»", "a@6+1 0@7+1 b@15+1 0@16+1 2@17+0"},
        // letters and blanks beyond ASCII that both builds know
        {u"«café x»", "café@1+4 x@6+1 0@7+1 2@8+0"},
        {u"«a\u00A0b»", "a@1+1 b@3+1 0@4+1 2@5+0"},
    });
}

// Characters whose class differs by build: hosts 8 and 7 ask the host's
// character classes, host 6 has its own byte table.
TEST_F(Tokenizer, CharactersBeyondAsciiFollowTheBuild)
{
#if MORVIT_HOST == 6
    struct ByteCase {
        unsigned char byte;
        const char* tokens; // for the bytes between "a" and "b"; null: [T7]
    };
    const ByteCase cases[] = {
        {0x80, "a@1+1 66@2+1 b@3+1 0@4+1 2@5+0"},
        {0x8D, "a@1+1 60@2+1 b@3+1 0@4+1 2@5+0"},
        {0x8E, "a@1+1 61@2+1 b@3+1 0@4+1 2@5+0"},
        {0x81, "a@1+1 b@3+1 0@4+1 2@5+0"},
        {0x8F, "a@1+1 b@3+1 0@4+1 2@5+0"},
        {0x90, "a@1+1 b@3+1 0@4+1 2@5+0"},
        {0x9D, "a@1+1 b@3+1 0@4+1 2@5+0"},
        {0x9E, "a@1+1 b@3+1 0@4+1 2@5+0"},
        {0xA0, "a@1+1 b@3+1 0@4+1 2@5+0"},
        {0x97, "a@1+1 0@4+1 2@5+0"},
        {0x83, "a\u0192b@1+3 0@4+1 2@5+0"},
        {0x9A, "a\u0161b@1+3 0@4+1 2@5+0"},
        {0x9C, "a\u0153b@1+3 0@4+1 2@5+0"},
        {0x9F, "a\u0178b@1+3 0@4+1 2@5+0"},
        {0xB5, "a\u00B5b@1+3 0@4+1 2@5+0"},
        {0xB6, "a\u00B6b@1+3 0@4+1 2@5+0"},
        {0xC0, "a\u00C0b@1+3 0@4+1 2@5+0"},
        {0xFF, "a\u00FFb@1+3 0@4+1 2@5+0"},
        {0xD7, nullptr},
        {0xF7, nullptr},
        {0x7F, nullptr},
        {0x82, nullptr},
        {0x95, nullptr},
        {0x96, nullptr},
        {0xA9, nullptr},
        {0xBF, nullptr},
        {0x94, nullptr},
    };
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << std::hex << int(c.byte));
        winclearalerts();
        tstr text = {0xAB, 'a', c.byte, 'b', 0xBB};
        if (c.tokens != nullptr) {
            EXPECT_EQ(feedtokenunits(text), 0);
            EXPECT_EQ(describe(pstate.head), c.tokens);
        } else {
            EXPECT_EQ(feedtokenunits(text), -1);
            EXPECT_EQ(lastalert(), getmsg(strq_tokenizer, 7));
        }
    }
    // quotes: 0x93 opens, 0x94 closes, the straight quote is text inside
    EXPECT_EQ(feedtokenunits({0xAB, 0x93, 'a', '"', 0x94, 0xBB}), 0);
    EXPECT_EQ(describe(pstate.head), "\"a\"\"@1+4 0@5+1 2@6+0");
#else
    checktokens({
        {u"«a≠b»", "a@1+1 66@2+1 b@3+1 0@4+1 2@5+0"},
        {u"«a≤b»", "a@1+1 60@2+1 b@3+1 0@4+1 2@5+0"},
        {u"«a≥b»", "a@1+1 61@2+1 b@3+1 0@4+1 2@5+0"},
        {u"«中文 αβ Ā»", "中文@1+2 αβ@4+2 Ā@7+1 0@8+1 2@9+0"},
        {u"«a\u2003b»", "a@1+1 b@3+1 0@4+1 2@5+0"},
        {u"«a\u200Bb»", "a@1+1 b@3+1 0@4+1 2@5+0"},
        {u"«\"😀\"»", "\"😀\"@1+4 0@5+1 2@6+0"},
    });
    const std::u16string refused[] = {u"«a\u007F»", u"«😀»", u"«a\u20AC»", u"«\u2022»"};
    for (const std::u16string& text : refused) {
        SCOPED_TRACE(casename(text));
        EXPECT_EQ(feedtokens(text), -1);
        EXPECT_EQ(lastalert(), getmsg(strq_tokenizer, 7));
    }
#endif
}

#if MORVIT_HOST != 6
// Above ASCII the host is asked, in order, opening quote, closing quote,
// space, ignorable, letter; the first yes decides. ASCII asks nothing.
TEST_F(Tokenizer, HostIsAskedInOrderOnlyBeyondAscii)
{
    host::clearcalllog();
    ASSERT_EQ(feedtokens(u"«x + \"y\" -- z»"), 0);
    EXPECT_EQ(host::callcount(host::group::cclass), 0);

    host::clearcalllog();
    ASSERT_EQ(feedtokens(u"«é»"), 0);
    std::vector<std::string> asked;
    for (const host::hostcall& c : host::calllog())
        if (c.g == host::group::cclass && std::string(c.name) != "isupper" &&
            std::string(c.name) != "islower")
            asked.push_back(c.name); // case questions come from the name lookup
    EXPECT_EQ(asked, (std::vector<std::string>{"isopenquote", "isclosequote", "isspace",
                                               "isignorable", "isletter"}));

    host::clearcalllog();
    ASSERT_EQ(feedtokens(u"«a\u00A0b»"), 0);
    EXPECT_EQ(host::callcount(host::group::cclass, "isignorable"), 0);
    EXPECT_EQ(host::callcount(host::group::cclass, "isspace"), 1);

    // a question the host cannot answer counts as no
    host::failafter(host::group::cclass, 0, true);
    EXPECT_EQ(feedtokens(u"«é»"), -1);
    EXPECT_EQ(lastalert(), getmsg(strq_tokenizer, 7));
}
#endif

struct TokenErrorCase {
    std::u16string text;
    int16 item;       // of the tokenizer's list
    int32 start, end; // the selection it leaves
};

class TokenizerErrors : public LangTest {
protected:
    // Feeds the case's text from a prototype box holding the same text.
    void check(const TokenErrorCase& c)
    {
        SCOPED_TRACE(casename(c.text));
        starterror(c.text);
        EXPECT_EQ(feedtokens(c.text), -1);
        checkerror(getmsg(strq_tokenizer, c.item), c.start, c.end, 0);
    }
};

TEST_F(TokenizerErrors, EachErrorSelectsItsCulprit)
{
    const TokenErrorCase cases[] = {
        {u"«3.1.4»", 1, 4, 5},
        {u"«.5.5»", 1, 3, 4},
        {u"«x = 1..»", 1, 7, 8},
        {u"«12ab»", 2, 3, 4},
        {u"«1_»", 2, 2, 3},
        {u"«ab.c»", 3, 3, 4},
        {u"«put \"ab\u0007c\"»", 4, 5, 8},
        {u"«put \"abc» more", 5, 5, 9},
        {u"«\"»", 5, 1, 2},
        {u"«“ab\"»", 5, 1, 5},
        {u"«put \"ab\rc\"»", 5, 5, 8},
        {u"«#»", 7, 1, 2},
        {u"«x @ y»", 7, 3, 4},
        {u"«a!»", 7, 2, 3},
        {u"«'s»", 7, 1, 2},
        {u"«a;b»", 7, 2, 3},
        {u"«”»", 7, 1, 2},
        {u"«\\»", 7, 1, 2},
        {std::u16string(u"«a\0»", 4), 7, 2, 3},
    };
    for (const TokenErrorCase& c : cases)
        check(c);
}

// A statement may be fed in any number of calls; the state lasts between
// them, and a run of prototype positions need not start at 0.
TEST_F(Tokenizer, StateLastsBetweenCalls)
{
    pstate.head = pstate.tail = nullptr;
    tokreset();
    const tstr first = T(u"put 12");
    const tstr second = T(u"34 & \"x");
    int32 pos = 100;
    for (tunit u : first)
        ASSERT_EQ(tokchar(u, pos++), 0);
    for (tunit u : second)
        ASSERT_EQ(tokchar(u, pos++), 0);
    ASSERT_EQ(tokchar('"', pos++), 0);
    ASSERT_EQ(tokend(pos), 0);
    EXPECT_EQ(describe(pstate.head), "20@100+3 #1234@104+4 56@109+1 \"x\"@111+3");
}

// A token holds at most 1024 units: the 1025th is [T8], selecting the
// token from its start up to the refused character.
TEST_F(TokenizerErrors, TokensHoldAtMost1024Units)
{
    const std::u16string full(tokbufmax, u'x');
    EXPECT_EQ(feedtokens(u"«" + full + u"»"), 0);
    ASSERT_NE(pstate.head, nullptr);
    EXPECT_EQ(pstate.head->code, tok_ident);
    EXPECT_EQ(pstate.head->ident->namelen, tokbufmax);
    EXPECT_EQ(pstate.head->len, tokbufmax);

    const std::u16string digits(tokbufmax, u'7');
    EXPECT_EQ(feedtokens(u"«\"" + full + u"\" " + digits + u"»"), 0);
    ASSERT_NE(pstate.head, nullptr);
    EXPECT_EQ(nodetextlen(pstate.head), tokbufmax);
    EXPECT_EQ(nodetextlen(pstate.head->scan), tokbufmax);

    check({u"«" + full + u"y»", 8, 1, 1 + tokbufmax});
    check({u"«\"" + full + u"y\"»", 8, 1, 2 + tokbufmax});
    check({u"«1" + digits + u"»", 8, 1, 1 + tokbufmax});
}

// The keyword table: every spelling and its code, found in any case.
TEST_F(Tokenizer, KeywordsAndTheirCodes)
{
    struct Keyword { const char16_t* spelling; int32 code; };
    const Keyword keywords[] = {
        {u"ask", 3}, {u"once", 4}, {u"with", 5}, {u"if", 6}, {u"then", 7}, {u"else", 8},
        {u"endif", 9}, {u"fi", 9}, {u"repeat", 11}, {u"forever", 12}, {u"for", 13},
        {u"times", 14}, {u"until", 15}, {u"while", 16}, {u"down", 17}, {u"end", 10},
        {u"next", 18}, {u"exit", 19}, {u"put", 20}, {u"styled", 21}, {u"unstyled", 22},
        {u"nonstyled", 23}, {u"quoted", 24}, {u"unquoted", 25}, {u"marked", 26},
        {u"hidden", 27}, {u"into", 28}, {u"set", 29}, {u"the", 75}, {u"to", 30},
        {u"this", 31}, {u"recordfields", 32}, {u"fields", 32}, {u"columns", 32},
        {u"read", 34}, {u"open", 35}, {u"previous", 73}, {u"prev", 73},
        {u"character", 40}, {u"char", 40}, {u"word", 41}, {u"subfield", 42},
        {u"sfld", 42}, {u"line", 43}, {u"item", 44}, {u"of", 74}, {u"not", 47},
        {u"div", 51}, {u"mod", 52}, {u"is", 71}, {u"in", 72}, {u"contains", 64},
        {u"and", 67}, {u"or", 68},
    };
    for (const Keyword& k : keywords) {
        std::u16string lower = k.spelling;
        std::u16string upper = lower;
        for (char16_t& c : upper)
            c = char16_t(c - 'a' + 'A');
        for (const std::u16string& s : {lower, upper}) {
            SCOPED_TRACE(casename(s));
            ASSERT_EQ(feedtokens(u"«" + s + u"»"), 0);
            EXPECT_EQ(pstate.head->code, k.code);
            EXPECT_EQ(pstate.head->ident, nullptr);
            EXPECT_EQ(pstate.head->len, int32(s.size()));
        }
    }
    // the empty name is the keyword 78 (the tokenizer itself never makes it)
    symbol* empty = symlookup(0, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->kind, sk_keyword);
    EXPECT_EQ(empty->value.code, tok_emptyname);
    // a keyword is not an identifier even when written next to an operator
    EXPECT_EQ(feedtokens(u"«x&not(y)»"), 0);
    EXPECT_EQ(describe(pstate.head), "x@1+1 56@2+1 47@3+3 45@6+1 y@7+1 46@8+1 0@9+1 2@10+0");
}

// Identifiers share the name table's symbols; constants keep their text
// as payload, two bytes per unit in hosts 8 and 7.
TEST_F(Tokenizer, IdentifiersShareSymbolsConstantsCarryText)
{
    ASSERT_EQ(feedtokens(u"«Name & name & NAME & \"Name\" & 10»"), 0);
    node* a = pstate.head;
    node* b = a->scan->scan;
    node* c = b->scan->scan;
    node* s = c->scan->scan;
    node* n = s->scan->scan;
    ASSERT_NE(a->ident, nullptr);
    EXPECT_EQ(a->ident, b->ident);
    EXPECT_EQ(a->ident, c->ident);
    EXPECT_EQ(a->ident->kind, sk_name);
    EXPECT_EQ(s->code, tok_const);
    EXPECT_EQ(s->paysize, 4 * int32(sizeof(tunit)));
    EXPECT_EQ(s->flags, 0u);
    EXPECT_EQ(tstr(nodetext(s), 4), T(u"Name"));
    EXPECT_EQ(n->flags, uint32(nf_numeric));
    EXPECT_EQ(tstr(nodetext(n), size_t(nodetextlen(n))), T(u"10"));
}

// Out of memory while emitting: "[T6]" with the caret at the character.
TEST_F(TokenizerErrors, NoMemoryForATokenIsT6)
{
    addprototype(u"«" + std::u16string(20000, u'+') + u"»");
    host::failafter(host::group::memory, 0, true);
    EXPECT_EQ(feedtokens(u"«" + std::u16string(20000, u'+') + u"»"), -1);
    host::failafter(host::group::memory, -1);
    EXPECT_EQ(lastalert(), getmsg(strq_tokenizer, 6));
    EXPECT_EQ(errorcount, 1);
    EXPECT_EQ(protostory()->selstart(), protostory()->selend());
    EXPECT_GT(protostory()->selstart(), 1);
}

// tokinit twice keeps one buffer; tokfree gives it back.
TEST_F(Tokenizer, BufferComesFromTheHostAndGoesBack)
{
    int32 before = host::liveptrs();
    ASSERT_EQ(tokinit(), 0);
    EXPECT_EQ(host::liveptrs(), before);
    tokfree();
    EXPECT_EQ(host::liveptrs(), before - 1);
    tokfree();
    EXPECT_EQ(host::liveptrs(), before - 1);
    ASSERT_EQ(tokinit(), 0);

    host::failafter(host::group::memory, 0, true);
    tokfree();
    EXPECT_EQ(tokinit(), -1);
    host::failafter(host::group::memory, -1);
}

}  // namespace
