// The items a prototype carries, through whole runs: named anchors named by
// a field, a variable or their own text; hidden items passed on; link
// markers keyed anew by each record; hyperlinks whose name and destination
// are evaluated for each record and found or made in the document; and
// ask, whose dialog is not there yet.
#include <cstring>
#include <string>
#include <vector>

#include "executor/exec.h"
#include "executor/rundriver.h"
#include "foundation/linkrec.h"
#include "foundation/messages.h"
#include "host/host.h"
#include "host/model/document.h"
#include "support/units.h"
#include "xtapi/xthyperlink.h"

namespace {

constexpr uint32 linkmarker = 0x41495024;
constexpr uint32 hyperlinkitem = 0x48595022;

// A hidden item of the story after a run.
struct Item {
    uint32 code;
    std::vector<uint8_t> data;
    bool operator==(const Item&) const = default;
};

class ExecItems : public ExecTest {
protected:
    // The hidden items of the target story, in order.
    std::vector<Item> hiddenitems()
    {
        std::vector<Item> v;
        for (const host::storyitem& i : target()->items())
            if (i.kind == host::posk_hidden)
                v.push_back({i.code, target()->itemdata(i.pos)});
        return v;
    }
    // The names of the named anchors of the target story, in order.
    std::vector<std::u16string> anchors()
    {
        std::vector<std::u16string> v;
        for (const host::storyitem& i : target()->items())
            if (i.kind == host::posk_anchor && i.name != nullptr)
                v.push_back(*i.name);
        return v;
    }
    // The hyperlink ids of the hyperlink items of the target story.
    std::vector<int32> linkids()
    {
        std::vector<int32> v;
        for (const Item& i : hiddenitems())
            if (i.code == hyperlinkitem && i.data.size() == 2)
                v.push_back(int32(i.data[0]) << 8 | i.data[1]);
        return v;
    }
    // The position in the prototype just after the first occurrence of
    // the mark (where items are put).
    static int32 after(std::u16string_view proto, std::u16string_view mark)
    {
        return int32(proto.find(mark) + mark.size());
    }
};

// The text form of a link marker with the key, a D text and a number.
std::vector<uint8_t> marker(std::u16string_view key, std::u16string_view d, int32 number)
{
    linkrec r;
    linkrecclear(&r);
    tstr k = T(key), dt = T(d);
    std::memcpy(r.key, k.data(), k.size() * sizeof(tunit));
    std::memcpy(r.dtext, dt.data(), dt.size() * sizeof(tunit));
    r.number = number;
    std::vector<uint8_t> bytes(linktextmax);
    int32 len = 0;
    EXPECT_EQ(linkrecencode(linktextmax, bytes.data(), &len, &r), 1);
    bytes.resize(size_t(len));
    return bytes;
}

// The key, D text and number of a link marker's text form.
struct Decoded {
    std::u16string key, d;
    int32 number;
    bool operator==(const Decoded&) const = default;
};
Decoded decode(const std::vector<uint8_t>& bytes)
{
    linkrec r;
    EXPECT_EQ(linkrecdecode(bytes.data(), &r, int32(bytes.size())), 1);
    Decoded out{u"", u"", r.number};
    for (int32 i = 0; i < linkkeymax && r.key[i] != 0; i++)
        out.key += char16_t(r.key[i]);
    for (int32 i = 0; i < linkdmax && r.dtext[i] != 0; i++)
        out.d += char16_t(r.dtext[i]);
    return out;
}

// ---- anchors and hidden items ----

TEST_F(ExecItems, AnchorsAreNamedByAFieldAVariableOrTheirOwnText)
{
    const std::u16string proto = u"«put b into var»1[]2[]3[]";
    RunOptions o;
    o.before = [&] {
        // from the last, so the earlier positions stay where they are
        target()->insertanchor(after(proto, u"3["), u"top");
        target()->insertanchor(after(proto, u"2["), u"«var»");
        target()->insertanchor(after(proto, u"1["), u"«a»");
    };
    RunResult r = run(proto, "Ann,Bob\nCid,Dan\n", o);
    EXPECT_EQ(r.story, u"1[]2[]3[]1[]2[]3[]");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    const std::vector<std::u16string> names = {u"#Ann", u"#Bob", u"#top",
                                               u"#Cid", u"#Dan", u"#top"};
    EXPECT_EQ(anchors(), names);
}

TEST_F(ExecItems, HiddenItemsArePassedOnUnchanged)
{
    const std::u16string proto = u"a|b|c|d|";
    const std::vector<uint8_t> data = {1, 2, 3};
    const std::vector<uint8_t> threebytes = {0, 1, 9};
    const std::vector<uint8_t> unkeyed = marker(u"«zz»", u"d", 4);
    RunOptions o;
    o.before = [&] {
        host::story* st = target();
        st->insertitem(after(proto, u"d"), linkmarker, unkeyed.data(), int32(unkeyed.size()));
        st->insertitem(after(proto, u"c"), hyperlinkitem, threebytes.data(), 3);
        st->insertitem(after(proto, u"b"), 0x41495021, data.data(), 3);
        st->insertitem(after(proto, u"a"), 0x41495041, nullptr, 0);
    };
    RunResult r = run(proto, "x\n", o);
    EXPECT_EQ(r.story, proto);
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    const std::vector<Item> items = {
        {0x41495041, {}}, {0x41495021, data}, {hyperlinkitem, threebytes}, {linkmarker, unkeyed}};
    EXPECT_EQ(hiddenitems(), items);
}

TEST_F(ExecItems, LinkMarkersTakeTheirKeyFromTheRecord)
{
    const std::u16string proto = u"«put b into var»[][]";
    const std::vector<uint8_t> byfield = marker(u"«a»", u"dee", 7);
    const std::vector<uint8_t> byvariable = marker(u"«var»", u"", 0);
    RunOptions o;
    o.before = [&] {
        host::story* st = target();
        st->insertitem(after(proto, u"[]["), linkmarker, byvariable.data(),
                       int32(byvariable.size()));
        st->insertitem(after(proto, u"»["), linkmarker, byfield.data(), int32(byfield.size()));
    };
    RunResult r = run(proto, "K1,V1\n,V2\n", o);
    EXPECT_EQ(r.story, u"[][][][]");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    std::vector<Decoded> got;
    for (const Item& i : hiddenitems()) {
        EXPECT_EQ(i.code, linkmarker);
        got.push_back(decode(i.data));
    }
    const std::vector<Decoded> keys = {
        {u"K1", u"dee", 7}, {u"V1", u"", 0}, {u"", u"dee", 7}, {u"V2", u"", 0}};
    EXPECT_EQ(got, keys);

    // A key of 255 units fits the record; one more is refused.
    for (int32 length : {255, 256}) {
        SCOPED_TRACE(length);
        r = run(proto, std::string(size_t(length), 'k') + ",v\n", o);
        if (length == 255) {
            EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
            ASSERT_EQ(hiddenitems().size(), 2u);
            EXPECT_EQ(decode(hiddenitems()[0].data).key, std::u16string(255, u'k'));
        } else {
            ASSERT_EQ(r.alerts.size(), 1u);
            EXPECT_EQ(r.alerts[0].rfind("[E50]", 0), 0u) << r.alerts[0];
            EXPECT_NE(r.alerts[0].find("\x91" + std::string(32, 'k') + "...\x92"),
                      std::string::npos)
                << r.alerts[0];
            EXPECT_EQ(r.errors, 1);
            EXPECT_EQ(r.steps, 1);
        }
    }
}

// ---- hyperlinks ----

class ExecHyperlinks : public ExecItems {
protected:
    // Runs the prototype "[]" with a hyperlink item of a new hyperlink of
    // the kind, name, destination and page inside the brackets.
    RunResult runlink(int32 kind, std::u16string name, std::u16string dest, int32 page,
                      std::string_view data)
    {
        RunOptions o;
        o.before = [&] {
            int32 id = host::addhyperlink(host::curdocument()->ref, kind, name, dest, page);
            ASSERT_EQ(id, 1);
            const uint8_t bytes[2] = {uint8_t(id >> 8), uint8_t(id)};
            target()->insertitem(1, hyperlinkitem, bytes, 2);
        };
        return run(u"[]", data, o);
    }
    static const std::vector<host::hyperlink>& links()
    {
        return host::curdocument()->hyperlinks;
    }
};

TEST_F(ExecHyperlinks, NameAndDestinationAreEvaluatedForEachRecord)
{
    RunResult r = runlink(link_url, u"«a»", u"«b»", 0,
                          "Home,http://a.org\nHome,http://a.org\nAway,http://b.org\n");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    EXPECT_EQ(r.story, u"[][][]");
    EXPECT_EQ(linkids(), (std::vector<int32>{2, 2, 3}));
    ASSERT_EQ(links().size(), 3u);
    EXPECT_EQ(links()[1].kind, link_url);
    EXPECT_EQ(links()[1].name, u"Home");
    EXPECT_EQ(links()[1].dest, u"http://a.org");
    EXPECT_EQ(links()[2].name, u"Away");
    EXPECT_EQ(links()[2].dest, u"http://b.org");
}

TEST_F(ExecHyperlinks, AnchorDestinationsStartWithAHashAndPagesHaveNone)
{
    // an anchor's destination without "#" gets one; with one it stays
    RunResult r = runlink(link_anchor, u"go", u"#«b»", 0, "x,top\nx,#mid\nx,top\n");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    EXPECT_EQ(linkids(), (std::vector<int32>{2, 3, 2}));
    ASSERT_EQ(links().size(), 3u);
    EXPECT_EQ(links()[1].name, u"go");
    EXPECT_EQ(links()[1].dest, u"#top");
    EXPECT_EQ(links()[2].dest, u"#mid");

    // a page link takes a new name and keeps its page
    r = runlink(link_page, u"«a»", u"", 3, "Intro\n");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    EXPECT_EQ(linkids(), (std::vector<int32>{2}));
    ASSERT_EQ(links().size(), 2u);
    EXPECT_EQ(links()[1].kind, link_page);
    EXPECT_EQ(links()[1].name, u"Intro");
    EXPECT_EQ(links()[1].page, 3);
}

// A hyperlink named like a keyword of the language keeps its name; the run
// goes on without a message.
TEST_F(ExecHyperlinks, KeywordNamesAreKept)
{
    RunResult r = runlink(link_url, u"next", u"«b»", 0, "x,http://a.org\n");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(linkids(), (std::vector<int32>{2}));
    ASSERT_EQ(links().size(), 2u);
    EXPECT_EQ(links()[1].name, u"next");
    EXPECT_EQ(links()[1].dest, u"http://a.org");
}

// A name or destination that is too long is reported; the hyperlink keeps
// its own text and the item is still written.
TEST_F(ExecHyperlinks, TooLongTextsKeepTheHyperlinksOwn)
{
    struct Case {
        const char* name;
        int32 kind;
        std::u16string given; // the hyperlink's destination in the prototype
        std::string data;
        int errors;
        int32 id;             // of the item written
        std::u16string dest;  // of that hyperlink
    };
    const std::string d254(254, 'd'), d255(255, 'd'), d256(256, 'd');
    const Case cases[] = {
        {"a name of 256 units", link_url, u"«b»", d256 + ",http://x.org\n", 1, 2, u"http://x.org"},
        {"a destination of 255 units", link_url, u"«b»", "n," + d255 + "\n", 0, 2,
         std::u16string(255, u'd')},
        {"a destination of 256 units", link_url, u"«b»", "n," + d256 + "\n", 1, 2, u"«b»"},
        {"an anchor's destination of 254 units", link_anchor, u"#«b»", "n," + d254 + "\n", 0, 2,
         u"#" + std::u16string(254, u'd')},
        {"an anchor's destination of 255 units", link_anchor, u"#«b»", "n," + d255 + "\n", 1, 2,
         u"#«b»"},
        {"an anchor's destination of 255 units with its hash", link_anchor, u"#«b»",
         "n,#" + d254 + "\n", 0, 2, u"#" + std::u16string(254, u'd')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = runlink(c.kind, u"«a»", c.given, 0, c.data);
        EXPECT_EQ(r.errors, c.errors);
        if (c.errors > 0) {
            ASSERT_EQ(r.alerts.size(), 1u);
            EXPECT_EQ(r.alerts[0].rfind("[E14]", 0), 0u) << r.alerts[0];
        }
        EXPECT_EQ(linkids(), (std::vector<int32>{c.id}));
        ASSERT_EQ(links().size(), size_t(c.id));
        EXPECT_EQ(links()[size_t(c.id - 1)].dest, c.dest);
    }
}

TEST_F(ExecHyperlinks, AHyperlinkTheHostCannotGiveIsPassedOver)
{
    RunOptions o;
    o.before = [&] {
        const uint8_t bytes[2] = {0, 9};  // no such hyperlink
        target()->insertitem(1, hyperlinkitem, bytes, 2);
    };
    RunResult r = run(u"[]", "x\n", o);
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    EXPECT_EQ(r.story, u"[]");
    EXPECT_TRUE(hiddenitems().empty());
}

// When the host can neither find nor make the new hyperlink the item is
// passed over without a message, and the texts given to the host are
// released either way.
TEST_F(ExecHyperlinks, AHyperlinkTheHostCannotMakeIsPassedOver)
{
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "find and make fail" : "made");
        int32_t strings = host::livestrings();
        RunOptions o;
        o.before = [&] {
            int32 id = host::addhyperlink(host::curdocument()->ref, link_url, u"«a»", u"«b»", 0);
            ASSERT_EQ(id, 1);
            const uint8_t bytes[2] = {0, 1};
            target()->insertitem(1, hyperlinkitem, bytes, 2);
            if (fail)
                host::failafter(host::group::hyperlink, 1, true);  // after getlink
        };
        RunResult r = run(u"[]", "Home,http://a.org\n", o);
        host::failafter(host::group::hyperlink, -1);
        EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
        EXPECT_EQ(r.story, u"[]");
        EXPECT_EQ(linkids(), fail ? std::vector<int32>{} : std::vector<int32>{2});
        EXPECT_EQ(links().size(), fail ? 1u : 2u);
        EXPECT_EQ(host::livestrings(), strings);
    }
}

// ---- ask ----

TEST_F(ExecItems, AskReportsItsDialogOrATooLongText)
{
    // the query dialog is not there yet: one error ends the run
    RunResult r = run(u"x«ask \"Name?\" with a»y", "one\ntwo\n");
    EXPECT_EQ(r.errors, 1);
    ASSERT_EQ(r.alerts.size(), 1u);
    EXPECT_NE(r.alerts[0].find("not available yet"), std::string::npos) << r.alerts[0];
    EXPECT_EQ(r.steps, 1);
    EXPECT_EQ(r.story, u"x");

    const std::string longer(256, 'p');
    for (const char16_t* proto : {u"x«ask a»y", u"x«ask \"q\" with a»y"}) {
        SCOPED_TRACE(proto[6] == u'a' ? "the prompt" : "the default answer");
        r = run(proto, longer + "\n");
        ASSERT_EQ(r.alerts.size(), 1u);
        EXPECT_EQ(r.alerts[0].rfind("[E14]", 0), 0u) << r.alerts[0];
        EXPECT_EQ(r.story, u"x");
    }
}

}  // namespace
