// Text translations as tagged text uses them: inline entries (longest key
// first whatever the order they were given in, keys cut short by the end of
// the source, replacements read once, deletions, keys inside tags, escapes),
// translation files found through the resolver or along the search path in
// their encodings, missing files with and without a report, the limits of
// keys and replacements, and what a start keeps.
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "host/host.h"
#include "tagreader/tagtest.h"
#include "win/linkfile.h"

namespace {

// Fixture for tagged texts that carry translation tags. SetUp runs the base first and TearDown
// ends with it, so the search path variable is set and removed while the base fixture is in place.
class Translate : public TagTest {
protected:
    void SetUp() override
    {
        TagTest::SetUp();
        host::setapppath("C:\\NoSuchApp\\host.exe");
        // The final 1 overwrites any value inherited from the environment, so file names in the
        // tags are looked up among the test fixtures. The variable belongs to the whole process,
        // which is why TearDown removes it.
        setenv(supportpathvar, (std::string(MORVIT_FIXTURES) + "/tagreader").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv(supportpathvar);
        TagTest::TearDown();
    }

    // The text of a tagged text read with tags on.
    std::u16string read(std::u16string_view text, int32 options = tagopt_tags)
    {
        // Only the text comes back and errors are dropped, so tests that check errors call start
        // and drain themselves and keep the drained list.
        start(text, options);
        return runs(drain());
    }
};

struct textcase {
    const char* name;
    std::u16string text;
    std::u16string expected;
};

TEST_F(Translate, InlineEntriesApplyToTheTextThatFollows)
{
    // Every row is one complete source whose tags act only on what follows them. In the
    // later-argument row, ab becomes 1 inside the second tag too, so that tag defines 1c. The text
    // abc then gives 1c, which is not looked up again, while the written 1c gives 2. A replacement
    // is still read for tags: << comes out as a single <, and <%> turns into a working tag, after
    // which <c> is plain text.
    const textcase cases[] = {
        // (written with a character code, so that the first key does not
        // translate the second tag's argument)
        {"longer key given second", u"<&tte(ab,1)><&tte(a\\#98c,2)>abcd ab", u"2d 1"},
        {"longer key given first", u"<&tte(abc,2)><&tte(ab,1)>abcd ab", u"2d 1"},
        {"the same key twice: the first counts", u"<&tte(a,1)><&tte(a,2)>a", u"1"},
        {"a key cut short by the end", u"<&tte(abc,X)>zab", u"zab"},
        {"a key just at the end", u"<&tte(abc,X)>zabc", u"zX"},
        {"a replacement is not translated again", u"<&tte(a,b)><&tte(b,c)>ab", u"bc"},
        {"an empty replacement deletes", u"<&tte(x)>axbxc", u"abc"},
        {"items after the key are joined", u"<&tte(k,ab,cd)>k", u"abcd"},
        {"a key beside other text", u"<&tte(k,Q)>akb kk", u"aQb QQ"},
        {"a key inside a tag", u"<&tte(%,\"&d(0)\")>a<%>b<c>", u"ab<c>"},
        {"a key inside a later tag's argument", u"<&tte(ab,1)><&tte(abc,2)>abc 1c", u"1c 2"},
        {"a replacement holding a tag", u"<&tte(%,\"<<\")>a%b", u"a<b"},
        {"only after the tag", u"k<&tte(k,Q)>k", u"kQ"},
    };
    for (const textcase& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(read(k.text), B(k.expected));
    }
}

#if MORVIT_HOST != 6
// The euro sign lies above 0xFF and the emoji takes two UTF-16 units, so both keys start with a
// high unit. The first emoji stands before its own tag and therefore stays.
TEST_F(Translate, KeysAboveTheFirstUnitTableMatchToo)
{
    EXPECT_EQ(read(u"<&tte(\u20AC,EUR)>5\u20AC \U0001F600<&tte(\U0001F600,smile)>\U0001F600"),
              u"5EUR \U0001F600smile");
}
#endif

TEST_F(Translate, TheEscapesFormReadsBackslashesInTheKey)
{
    // Backslashes are reduced twice before the key is read. Four in this C++ source are two in the
    // tagged text, and the quoted argument makes them one, so the key is a\tb. The 2 form turns
    // that into a, tab, b; the plain form keeps the backslash and the t as two units.
    const textcase cases[] = {
        {"a tab", u"<&tt2e(\"a\\\\tb\",T)>a\tb", u"T"},
        {"a backslash", u"<&tt2e(\"a\\\\\\\\b\",B)>a\\b", u"B"},
        {"an unknown escape is dropped", u"<&tt2e(\"a\\\\qb\",Q)>ab", u"Q"},
        {"without the 2 form the backslash is a key unit", u"<&tte(\"a\\\\tb\",T)>a\\tb", u"T"},
    };
    for (const textcase& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(read(k.text), B(k.expected));
    }
}

TEST_F(Translate, AnInlineTagWithoutAListIsRefused)
{
    // Neither refused tag puts out text or ends the reading, so both letters k arrive, each tag
    // leaving one error.
    start(u"<&tte k>k<&tte>k", tagopt_tags);
    std::vector<drained> d = drain();
    EXPECT_EQ(errors(d), (std::vector<int32>{tagerr_badarg, tagerr_badarg}));
    EXPECT_EQ(runs(d), u"kk");
}

TEST_F(Translate, FilesAreFoundAlongTheSearchPathAndReadInTheirEncoding)
{
    // The two escapes rows read the same file. With the 2 form its keys match a real tab and cd;
    // without it they match the written backslashes. The last two rows differ in order: loading a
    // file drops earlier inline entries, while an inline entry after the file is added to it.
    const textcase cases[] = {
        {"UTF-8 from its header on, with comments, extra tabs and a deletion",
         u"<&tt\"utf8.ttx\">caf\u00E9 k2 k3 gone.", u"CAFE v2 v3 ."},
        {"Windows Latin", u"<&tt\"latin.ttx\">\u00E9t\u00E9 %\u00E9", u"summer %\u00E9"},
        {"a byte-order mark wins over the header", u"<&tt\"utf16.ttx\">k\u00E9y", u"VAL"},
        {"escapes with the 2 form", u"<&tt2\"escapes.ttx\">a\tb cd c\\qd", u"TAB Q c\\qd"},
        {"escapes are text without it", u"<&tt\"escapes.ttx\">a\\tb cd c\\qd", u"TAB cd Q"},
        {"a file replaces inline entries", u"<&tte(k,X)><&tt\"utf8.ttx\">k k2", u"k v2"},
        {"inline entries join a file's", u"<&tt\"utf8.ttx\"><&tte(k,X)>k k2", u"X v2"},
    };
    for (const textcase& k : cases) {
        SCOPED_TRACE(k.name);
        start(k.text, tagopt_tags);
        std::vector<drained> d = drain();
        EXPECT_EQ(runs(d), B(k.expected));
        EXPECT_EQ(errors(d), std::vector<int32>{});
    }
    // Checked once after the loop, so a log entry or an unclosed file left by any row fails the
    // test.
    EXPECT_TRUE(host::errorlog().empty());
    EXPECT_EQ(host::openfiles(), 0);
}

TEST_F(Translate, AMissingFileIsReportedUnlessTheQuietFormIsUsed)
{
    // The inline entry is there to be lost: a file tag clears the store even when its file cannot
    // be found, so k comes out as k and not as X.
    start(u"<&tte(k,X)><&ttw\"missing.ttx\">k", tagopt_tags);
    std::vector<drained> d = drain();
    EXPECT_EQ(runs(d), u"k") << "the translations are gone";
    EXPECT_EQ(errors(d), std::vector<int32>{});
    EXPECT_TRUE(host::errorlog().empty());

    start(u"<&tt\"missing.ttx\">k", tagopt_tags);
    d = drain();
    EXPECT_EQ(runs(d), u"k");
    EXPECT_EQ(errors(d), std::vector<int32>{tagerr_transfile});
    // The quiet form left the log empty, so this single entry belongs to the second start. Its
    // code is the one the resolver in the next test returns for a file it does not find.
    ASSERT_EQ(host::errorlog().size(), 1u);
    EXPECT_EQ(host::errorlog()[0].code, -43);
    EXPECT_EQ(host::errorlog()[0].what, "missing.ttx");

    start(u"<&tt$>k", tagopt_tags);
    EXPECT_EQ(errors(drain()), std::vector<int32>{tagerr_transfile}) << "$ names no file";
}

// The consumer's resolver is asked first; when it finds nothing the search
// path is tried.
TEST_F(Translate, TheResolverIsAskedBeforeTheSearchPath)
{
    static testfiles::tempfolder tmp;
    testfiles::writefile(tmp.at("own.ttx"), "#\nk2\tOWN\n");
    static std::string path;
    path = tmp.at("own.ttx");
    // Static, like path, because the lambdas capture nothing and can still use static variables. A
    // repeated run in the same process finds the old contents, hence the clear.
    static std::vector<std::string> asked;
    asked.clear();
    // Ignores the requested name and hands out own.ttx. As utf8.ttx also exists on the search path
    // and gives v2, the answer OWN shows that the resolver's file was taken.
    tagresolver finds = [](filespec* out, const char* name, tagctx*) -> int16 {
        asked.push_back(name);
        return int16(xt.file.makespec(0, 0, path.c_str(), out));
    };
    tagresolver findsnothing = [](filespec*, const char* name, tagctx*) -> int16 {
        asked.push_back(name);
        return -43;
    };
    start(u"<&tt\"utf8.ttx\">k2", tagopt_tags);
    // Set between start and drain, because the tag is read, and its file looked up, during the
    // drain.
    c->resolver = finds;
    EXPECT_EQ(runs(drain()), u"OWN");
    start(u"<&tt\"utf8.ttx\">k2", tagopt_tags);
    c->resolver = findsnothing;
    EXPECT_EQ(runs(drain()), u"v2");
    EXPECT_EQ(asked, (std::vector<std::string>{"utf8.ttx", "utf8.ttx"}));
    EXPECT_EQ(host::openfiles(), 0);
}

// Reading stops at a key or replacement that is too long; the lines before
// it stay in force.
TEST_F(Translate, TooLongAKeyOrReplacementStopsTheFile)
{
    testfiles::tempfolder tmp;
    // Replaces the fixture folder for this test only, since SetUp sets the variable anew for each
    // test.
    setenv(supportpathvar, tmp.path().c_str(), 1);
    struct limitcase {
        const char* name;
        std::string line;
        int32 error;
    } cases[] = {
        {"key of 4097", std::string(4097, 'q') + "\tx", tagerr_transkey},
        {"replacement of 16385", "q\t" + std::string(16385, 'x'), tagerr_transrepl},
        {"key of 4096 and replacement of 16384 fit", std::string(4096, 'q') + "\t" +
                                                         std::string(16384, 'x'), 0},
    };
    for (const limitcase& k : cases) {
        SCOPED_TRACE(k.name);
        // The long line sits between two short ones. When it is refused, k1 is already stored and
        // k3 is not reached, giving "one k3"; at exactly 4096 and 16384 units reading goes on and
        // gives "one three".
        testfiles::writefile(tmp.at("long.ttx"), "#\nk1\tone\n" + k.line + "\nk3\tthree\n");
        start(u"<&tt\"long.ttx\">k1 k3", tagopt_tags);
        std::vector<drained> d = drain();
        EXPECT_EQ(runs(d), k.error != 0 ? u"one k3" : u"one three");
        EXPECT_EQ(errors(d), k.error != 0 ? std::vector<int32>{k.error} : std::vector<int32>{});
    }
}

TEST_F(Translate, AStartKeepingTheStateKeepsTheTranslations)
{
    // The drain below is needed, since the entry is stored when the tag is read and not by start.
    // The true passed to the next start is what carries it over.
    start(u"<&tte(k,X)>", tagopt_tags);
    drain();
    start(u"k", tagopt_tags, true);
    EXPECT_EQ(runs(drain()), u"X");
    start(u"k", tagopt_tags);
    EXPECT_EQ(runs(drain()), u"k") << "a full start forgets them";
}

TEST_F(Translate, NoMemoryForTheStoreIsError15)
{
    start(u"<&tte(k,X)>k", tagopt_tags);
    // Armed after start, so that the failure meets the reading of the tag and not the start
    // itself. It is lifted with -1 before the next start, and the text must still come through
    // untranslated.
    host::failafter(host::group::memory, 0, true);
    std::vector<drained> d = drain();
    host::failafter(host::group::memory, -1);
    EXPECT_EQ(errors(d), std::vector<int32>{tagerr_transmem});
    EXPECT_EQ(runs(d), u"k");
    start(u"<&tt\"utf8.ttx\">k2", tagopt_tags);
    host::failafter(host::group::memory, 0, true);
    d = drain();
    host::failafter(host::group::memory, -1);
    EXPECT_EQ(errors(d), std::vector<int32>{tagerr_transmem});
    EXPECT_EQ(runs(d), u"k2");
}

} // namespace
