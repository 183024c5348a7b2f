// The language suites' fixture: run set-up and tear-down, prototype boxes,
// the set-up and checks of cases that end in an error, the names of cases
// and the symbols tests look up or make fields.
#include "language/langtest.h"

#include "foundation/arena.h"
#include "foundation/encodings.h"
#include "foundation/messages.h"
#include "host/host.h"
#include "language/feed.h"
#include "language/tokenizer.h"
#include "support/units.h"
#include "win/winstandin.h"

// Variable buffers of the tests' runs, in units.
static constexpr int32 testmaxvarlen = 256;

void LangTest::SetUp()
{
    PluginTest::SetUp();
    // A fatal failure here or below ends SetUp and skips the test's body, but TearDown still runs,
    // so its calls must cope with a run that is only partly set up.
    ASSERT_EQ(meminit(), 0);
    parsereset();
    ASSERT_EQ(tokinit(), 0);
    ASSERT_EQ(parseinit(), 0);
    pstate.maxvarlen = testmaxvarlen;
}

void LangTest::TearDown()
{
    tokfree();
    memfreeall();
    parsereset();
    PluginTest::TearDown();
}

// feed finds the box through pstate.box and scans its story instead of adding a box. protobox
// keeps the reference for the checks, even when a test sets pstate.box to 0.
xtboxref LangTest::addprototype(std::u16string text)
{
    host::document& d = host::newdocument();
    protobox = host::addtextbox(d, std::move(text)).ref;
    pstate.box = protobox;
    return protobox;
}

host::story* LangTest::protostory()
{
    return host::boxstory(protobox);
}

std::string LangTest::lastalert()
{
    return winalerts().empty() ? std::string("<none>") : winalerts().back().text;
}

size_t LangTest::alertcount()
{
    return winalerts().size();
}

void LangTest::starterror(std::u16string text)
{
    // checkerror wants exactly one alert and one error, so what earlier cases of a table left must
    // go first.
    winclearalerts();
    errorcount = 0;
    addprototype(std::move(text));
    host::addtextbox(*host::curdocument(), u"another box, made current");
}

void LangTest::checkerror(const std::string& message, int32 start, int32 end, int32 flag)
{
    // Fatal, as the checks below mean little when no alert or several were shown.
    ASSERT_EQ(alertcount(), 1u);
    EXPECT_EQ(lastalert(), message);
    EXPECT_EQ(errorcount, 1);
    EXPECT_EQ(protostory()->selstart(), start);
    EXPECT_EQ(protostory()->selend(), end);
    EXPECT_EQ(host::lastselectflag(), flag);
    EXPECT_EQ(host::curbox() ? host::curbox()->ref : 0, protobox);
}

void LangTest::checkparseerror(const ErrorCase& c, const std::function<int()>& parse)
{
    SCOPED_TRACE(casename(c.text));
    starterror(c.text);
    ASSERT_EQ(feed(c.text), 0);
    EXPECT_EQ(parse(), -1);
    // For «put previous 3» the culprit has start 14 and length 1, so the selection is [14, 15);
    // length 0 expects a bare caret.
    checkerror(c.message, c.start, c.start + c.length, 1);
}

std::string utf8(const tunit* units, int32 count)
{
    std::string out;
    for (int32 i = 0; i < count; i++) {
        int32 c = units[i];
#if MORVIT_HOST == 6
        // A byte whose table entry is 0 keeps its own value.
        if (c >= 0x80 && winlatintable[c - 0x80] != 0)
            c = winlatintable[c - 0x80];
#else
        // A surrogate pair becomes one character, and ++i steps over its second half: D83D DE00
        // gives 10000 + F400 + 200 = 1F600 (hex). An unpaired half goes on unchanged.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
            c = 0x10000 + (c - 0xD800) * 0x400 + (units[++i] - 0xDC00);
#endif
        char buf[4];
        int32 n = unitoutf8(c, 4, buf);
        // A unit that yields no bytes is left out.
        out.append(buf, size_t(n > 0 ? n : 0));
    }
    return out;
}

std::string casename(std::u16string_view text)
{
    tstr units = T(text);
    return utf8(units.data(), int32(units.size()));
}

symbol* lookup(std::u16string_view name)
{
    tstr t = T(name);
    return symlookup(int32(t.size()), t.data());
}

symbol* makefield(std::u16string_view name, int32 index)
{
    symbol* s = lookup(name);
    if (s != nullptr) {
        s->kind = sk_field;
        s->flags |= sf_field;
        s->value.index = index;
    }
    return s;
}

std::string describe(const node* first)
{
    std::string out;
    // Follows the scanner's scan links, not the next links that join statements in a parsed list.
    for (const node* n = first; n != nullptr; n = n->scan) {
        if (!out.empty())
            out += ' ';
        // The kind is tested first because code is read for tokens only; an identifier without a
        // symbol falls through to its bare code.
        if (n->kind != nk_token)
            out += "k" + std::to_string(n->kind);
        else if (n->code == tok_ident && n->ident != nullptr)
            out += utf8(symname(n->ident), n->ident->namelen);
        else if (n->code == tok_const && (n->flags & nf_numeric) != 0)
            out += "#" + utf8(nodetext(n), nodetextlen(n));
        else if (n->code == tok_const)
            out += "\"" + utf8(nodetext(n), nodetextlen(n)) + "\"";
        else
            out += std::to_string(n->code);
        out += "@" + std::to_string(n->pos) + "+" + std::to_string(n->len);
    }
    return out;
}
