// The built-in functions through whole runs: the results of each function,
// argument counts and unknown names, texts too long for the maximum string
// length, the record numbers and field values of the record window, files
// beside the document, the locale's separators, and the page and box
// answers of a story without page information.
#include <string>

#include "executor/rundriver.h"
#include "foundation/files.h"
#include "host/host.h"
#include "host/model/document.h"
#include "language/langtest.h"
#include "support/filespecs.h"
#include "win/linkfile.h"
#include "win/winstandin.h"

using testfiles::writefile;

namespace {

// The expression stands without chevrons, which the helpers add, unlike the prototypes of the
// expression tests.
struct FnCase {
    std::u16string expr;   // put into the story of a one-record run
    std::u16string shown;  // the story afterwards
};

// The codes are written with the space that follows the bracket, and the culprit in the spelling
// the alert uses, which for a function can differ from the one in the expression.
struct FnError {
    std::u16string expr;
    std::string code;      // the alert starts with it
    std::string culprit;   // shown between the quotes; empty: not checked
};

class ExecFunctions : public ExecTest {
protected:
    // googletest builds a new fixture object for each test, so no test sees the folder object of
    // another.
    testfiles::tempfolder tmp;

    void SetUp() override
    {
        ExecTest::SetUp();
        // A failure here keeps the test body from running, so an empty path never becomes the
        // root.
        ASSERT_FALSE(tmp.path().empty());
        host::setroot(tmp.path());
    }

    void TearDown() override
    {
        // The separators are kept outside the fixture and would stay in force for later tests.
        // TearDown runs even after a failed assertion, so they are put back in that case too.
        winsetlocaleseparators(nullptr, nullptr);
        ExecTest::TearDown();
    }

    // Options that give the run's document the file C:\Docs\brochure.lay
    // (made on disk) before the run starts, so that names are looked up in
    // C:\Docs, with a maximum variable length of 1024 units.
    RunOptions saved()
    {
        // The file lies in Docs under the temporary folder, which is the host's root and therefore
        // answers to C:\Docs.
        writefile(tmp.at("Docs/brochure.lay"), "d");
        RunOptions o = maxlength(1024);
        // Put off until the run calls it, because the document to be given the file is the current
        // one of that run.
        o.before = [] {
            host::document* doc = host::curdocument();
            // ASSERT_NE returns without a value, which works here because the lambda returns
            // nothing. It leaves only the lambda; the run itself goes on.
            ASSERT_NE(doc, nullptr);
#if MORVIT_HOST == 6
            // This host finds the document's file through a cache entry under its project, the
            // others through the document's reference.
            filespec fs = madespec("C:\\Docs\\brochure.lay");
            docspeccacheadd(doc->project, &fs);
#else
            host::setdocfile(doc->ref, "C:\\Docs\\brochure.lay");
#endif
        };
        return o;
    }

    static RunOptions maxlength(int32 units)
    {
        RunOptions o;
        // units is captured by value, since the function has returned by the time the run applies
        // its settings.
        o.settings = [units](xset& s) { s.maxvarlen = units; };
        return o;
    }

    // Each expression is put alone over one record and shows its text
    // without any alert.
    template <size_t N>
    void checkall(const FnCase (&cases)[N], std::string_view data = "x\n",
                  const RunOptions& options = {})
    {
        // Every expression gets a run of its own with the same options, so a hook in them is
        // called again for each case.
        for (const FnCase& c : cases) {
            SCOPED_TRACE(casename(c.expr));
            RunResult r = run(u"\u00AB" + c.expr + u"\u00BB", data, options);
            EXPECT_EQ(r.parsed, 0);
            EXPECT_EQ(r.story, c.shown);
            EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
            EXPECT_EQ(r.errors, 0);
        }
    }

    // Each expression ends the run with one error alert.
    template <size_t N>
    void checkerrors(const FnError (&cases)[N], std::string_view data = "x\n",
                     const RunOptions& options = {})
    {
        for (const FnError& c : cases) {
            SCOPED_TRACE(casename(c.expr));
            RunResult r = run(u"\u00AB" + c.expr + u"\u00BB", data, options);
            EXPECT_EQ(r.parsed, 0);
            EXPECT_EQ(r.errors, 1);
            // Ends the helper unless there is exactly one alert, because the checks below read the
            // first one.
            ASSERT_EQ(r.alerts.size(), 1u);
            EXPECT_EQ(r.alerts[0].rfind(c.code, 0), 0u) << r.alerts[0];
            if (!c.culprit.empty()) {
                EXPECT_NE(r.alerts[0].find("\x91" + c.culprit + "\x92"), std::string::npos)
                    << r.alerts[0];
            }
            // The failed expression leaves nothing in the story, not even its own prototype.
            EXPECT_EQ(r.story, u"");
        }
    }
};

TEST_F(ExecFunctions, NumbersAndCharacters)
{
    // numtochar keeps the low byte of its number: 321 - 256 and -191 + 256 are both 65, an A.
    // chartonum looks at the first character only. Positions from offset start at 1, so 0 can mean
    // not found, also for an empty search text. In number, two spaces in a row make no empty word,
    // but the comma at the end of "a,b," does begin a third, empty item.
    const FnCase cases[] = {
        {u"length(\"abc\")", u"3"},
        {u"length(\"\")", u"0"},
        {u"the length of \"h\u00E9llo\"", u"5"},
        {u"length(a)", u"1"},
        {u"offset(\"b\", \"abc\")", u"2"},
        {u"offset(\"B\", \"abc\")", u"2"},
        {u"offset(\"x\", \"abc\")", u"0"},
        {u"offset(\"\", \"abc\")", u"0"},
        {u"numtochar(65)", u"A"},
        {u"numtochar(321)", u"A"},
        {u"numtochar(233)", u"\u00E9"},
        {u"numtochar(-191)", u"A"},
        {u"chartonum(\"A\")", u"65"},
        {u"chartonum(\"\u00E9t\u00E9\")", u"233"},
        {u"chartonum(\"\")", u"0"},
        {u"number(0, \"abc\")", u"3"},
        {u"number(1, \"a  bb c\")", u"3"},
        {u"the number of words in \"a  bb c\"", u"3"},
        {u"the number of items in \"a,b,\"", u"3"},
        {u"number(2, \"\")", u"0"},
        {u"number(7, \"abc\")", u"0"},
        {u"chartonum(numtochar(chartonum(\"~\")))", u"126"},
    };
    checkall(cases);
}

TEST_F(ExecFunctions, TextResults)
{
    // The second argument of trim names what to cut from the ends; when it is empty nothing is
    // cut, not even spaces. dec2frac leaves out a whole part of 0, so 0.5 becomes 1/2, and keeps
    // the text behind the number.
    const FnCase cases[] = {
        {u"upcase(\"hello\")", u"HELLO"},
        {u"downcase(\"ABC d\")", u"abc d"},
        {u"wordcase(\"hELLO wORLD\")", u"Hello World"},
#if MORVIT_HOST == 6
        {u"upcase(\"w\u00F6rld\")", u"W\u00F6RLD"},
#else
        {u"upcase(\"w\u00F6rld\")", u"W\u00D6RLD"},
#endif
        {u"trim(\"  x y  \")", u"x y"},
        {u"trim(\"--x--\", \"-\")", u"x"},
        {u"trim(\"---\", \"-\")", u""},
        {u"trim(\" x \", \"\")", u" x "},
        {u"dec2frac(\"2.5\")", u"2 1/2"},
        {u"dec2frac(\"10.25 m\")", u"10 1/4 m"},
        {u"dec2frac(\"0.5\")", u"1/2"},
        // each call has a temporary of its own
        {u"upcase(\"ab\") & downcase(\"CD\") & trim(\" e \")", u"ABcde"},
    };
    checkall(cases);
}

TEST_F(ExecFunctions, FormatWithTheLocaleSeparators)
{
    // Has to run before the separators are changed below, as it counts on the full stop for
    // decimals.
    const FnCase dotted[] = {
        {u"format(\"1234567.891\", \"$#,##0.00\")", u"$1,234,567.89"},
        {u"fmt(\"-42\", \"-#\")", u"-42"},
        {u"fmt(5, \"000\")", u"005"},
    };
    checkall(dotted);

    // From here the comma is the decimal separator and the full stop groups, in the number as well
    // as in the picture: 1234567,891 is rounded to two places and grouped as 1.234.567,89.
    winsetlocaleseparators(",", ".");
    const FnCase comma[] = {
        {u"format(\"1234567,891\", \"#.##0,00\")", u"1.234.567,89"},
        {u"fmt(\"12\", \"#,00\")", u"12,00"},
    };
    checkall(comma);
}

TEST_F(ExecFunctions, WrongArgumentCountsAndUnknownNames)
{
    // The count is checked while the run executes, not by the parser, and the culprit is the
    // function's own name, so LENGTH is reported as length. A form with "the" and no "of" is a
    // call without arguments. Known words that are no functions, such as tab or the field a, fail
    // like unknown ones.
    const FnError cases[] = {
        {u"length()", "[E42] ", "length"},
        {u"length(\"a\", \"b\")", "[E42] ", "length"},
        {u"LENGTH(\"a\", \"b\")", "[E42] ", "length"},
        {u"the recordnumber", "[E42] ", "recordnumber"},
        {u"offset(\"a\")", "[E42] ", "offset"},
        {u"trim()", "[E42] ", "trim"},
        {u"number(\"1\")", "[E42] ", "number"},
        {u"fieldvalue()", "[E42] ", "fieldvalue"},
        {u"fileinfo(0)", "[E42] ", "fileinfo"},
        {u"format(\"1\")", "[E42] ", "format"},
        {u"the pageinfo", "[E42] ", "pageinfo"},
        {u"frobnicate(1)", "[E38] ", "frobnicate"},
        {u"the frobnicate of 2", "[E38] ", "frobnicate"},
        {u"tab(1)", "[E38] ", "tab"},
        {u"a(1)", "[E38] ", "a"},
        // the arguments' conversions report their own errors
        {u"recordnumber(\"maybe\")", "[E13] ", "maybe"},
        {u"numtochar(\"x\")", "[E21] ", "x"},
        {u"fieldvalue(1.5)", "[E16] ", "1.5"},
    };
    checkerrors(cases);
}

TEST_F(ExecFunctions, TextsLongerThanTheMaximumLength)
{
    // a field of 1025 units, one more than the smallest maximum the settings
    // take; a field of 1019 units for dec2frac, which keeps 6 units spare
    std::string longfield(1025, 'y');
    // Field a has 1025 units and b has 1019. For the file functions b is within the maximum string
    // length and is refused all the same, so file names have a lower limit of their own.
    const FnError cases[] = {
        {u"upcase(a)", "[E44] ", "upcase"},
        {u"downcase(a)", "[E44] ", "downcase"},
        {u"wordcase(a)", "[E44] ", "wordcase"},
        {u"trim(a)", "[E44] ", "trim"},
        {u"dec2frac(b)", "[E44] ", "dec2frac"},
        {u"format(a, \"#\")", "[E14] ", ""},
        {u"fmt(\"1\", a)", "[E14] ", ""},
        {u"fileexists(b)", "[E14] ", ""},
        {u"filecontents(b)", "[E14] ", ""},
    };
    std::string data = longfield + "," + std::string(1019, '1') + "\n";
    checkerrors(cases, data, maxlength(1024));

    // The fields at the limits are c and d, with a and b as fillers. For dec2frac, 1018 units and
    // the 6 spare ones make exactly 1024.
    const FnCase fits[] = {
        {u"length(upcase(c))", u"1024"},
        {u"length(dec2frac(d))", u"1018"},
        {u"length(trim(c))", u"1024"},
    };
    checkall(fits, "x,x," + std::string(1024, 'y') + "," + std::string(1018, '2') + "\n",
             maxlength(1024));
}

TEST_F(ExecFunctions, RecordNumbersCountFromTheStartRecord)
{
    RunOptions o;
    // Of the seven records, the run covers 5, 6 and 7. With true the count starts at 1 with the
    // first of them; with false it is the position in the data.
    o.settings = [](xset& s) { s.firstrecord = 5; };
    RunResult r = run(u"\u00ABrecordnumber(true)\u00BB:\u00ABrecordnumber(false)\u00BB;",
                      "1\n2\n3\n4\n5\n6\n7\n", o);
    EXPECT_TRUE(r.alerts.empty());
    EXPECT_EQ(r.story, u"1:5;2:6;3:7;");
}

TEST_F(ExecFunctions, FieldValuesOfTheRecordWindow)
{
    // The second argument picks the record: 1 the previous, 2 the current, which is also the
    // default, and 3 the next. For record 1 that gives empty, b1 and b2.
    RunResult r = run(u"\u00ABfieldvalue(2, 1)\u00BB/\u00ABfieldvalue(2)\u00BB/"
                      u"\u00ABfieldvalue(2, 3)\u00BB|",
                      "a1,b1\na2,b2\na3,b3\n");
    EXPECT_TRUE(r.alerts.empty());
    EXPECT_EQ(r.story, u"/b1/b2|b1/b2/b3|b2/b3/|");

    // 26 fields in one record; outside the fields and the window: empty
    const FnCase cases[] = {
        {u"fieldvalue(1)", u"p"},
        {u"fieldvalue(26)", u"z"},
        {u"fieldvalue(\"3\", \"2\")", u"r"},
        {u"\"[\" & fieldvalue(0) & \"]\"", u"[]"},
        {u"\"[\" & fieldvalue(27) & \"]\"", u"[]"},
        {u"\"[\" & fieldvalue(30) & \"]\"", u"[]"},
        {u"\"[\" & fieldvalue(-1) & \"]\"", u"[]"},
        {u"\"[\" & fieldvalue(1, 0) & \"]\"", u"[]"},
        {u"\"[\" & fieldvalue(1, 4) & \"]\"", u"[]"},
        {u"\"[\" & fieldvalue(1, 3) & \"]\"", u"[]"},  // the last record has no next one
    };
    // With a single record, both neighbours in the window are empty. The brackets around the
    // results make an empty text visible in the story.
    checkall(cases, "p,q,r,s,t,u,v,w,x,y,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z\n");
}

TEST_F(ExecFunctions, FieldIndexOfAnIdentifierWrittenAsAField)
{
    // The answer comes from how the argument is written, not from its value: city & "" has the
    // same text as city but gives 0, while next city still names the field.
    const FnCase cases[] = {
        {u"fieldindex(city)", u"2"},
        {u"fieldindex(name)", u"1"},
        {u"fieldindex(next city)", u"2"},
        {u"fieldindex(\"city\")", u"0"},
        {u"fieldindex(city & \"\")", u"0"},
        {u"fieldindex(nothing)", u"0"},
        {u"fieldindex(length)", u"0"},
        {u"fieldindex(1)", u"0"},
    };
    for (const FnCase& c : cases) {
        SCOPED_TRACE(casename(c.expr));
        // Not run through checkall, because the field names have to be set by a statement in front
        // of the expression.
        RunResult r = run(u"\u00ABfields name, city\u00BB\u00AB" + c.expr + u"\u00BB",
                          "Ann,Rome\n");
        EXPECT_EQ(r.story, c.shown);
        EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    }
    // Without a fields statement the letters name the fields by position, in either case, so Z is
    // field 26.
    const FnCase defaults[] = {{u"fieldindex(a)", u"1"}, {u"fieldindex(Z)", u"26"}};
    checkall(defaults);
}

TEST_F(ExecFunctions, FilesBesideTheDocument)
{
    writefile(tmp.at("Docs/notes.txt"), "Hello\rfile");
    // 0-6, 8, 10, 14 and 21-28 go; 7, 9 and 29 stay
    writefile(tmp.at("Docs/controls.txt"), std::string("a\x01\x07\x08\tb\x0E\x15\x1A\x1C\x1D", 11));
    writefile(tmp.at("Docs/Sub/deep.txt"), "deep");
    writefile(tmp.at("Docs/full.txt"), std::string(1024, 'f'));
    writefile(tmp.at("Docs/over.txt"), std::string(1025, 'o'));
    writefile(tmp.at("Docs/empty.txt"), "");
    // Of the 11 bytes in controls.txt, a, 7, 9, b and 29 remain, which gives the length 5 and the
    // tab as character 3. full.txt has exactly the 1024 units that saved() allows. Relative names
    // start from the document's folder, and a return in a file is shown as a line feed.
    const FnCase cases[] = {
        {u"filecontents(\"notes.txt\")", u"Hello\nfile"},
        {u"filecontents(\"NOTES.TXT\")", u"Hello\nfile"},
        {u"filecontents(\"Sub\\deep.txt\")", u"deep"},
        {u"filecontents(\"C:\\Docs\\Sub\\deep.txt\")", u"deep"},
        {u"length(filecontents(\"controls.txt\"))", u"5"},
        {u"chartonum(character 3 of filecontents(\"controls.txt\"))", u"9"},
        {u"length(filecontents(\"full.txt\"))", u"1024"},
        {u"length(filecontents(\"empty.txt\"))", u"0"},
        {u"fileexists(\"notes.txt\")", u"true"},
        {u"fileexists(\"Sub\\deep.txt\")", u"true"},
        {u"fileexists(\"missing.txt\")", u"false"},
        {u"fileinfo(0, 1)", u"brochure.lay"},
        {u"fileinfo(0, 2)", u"C:\\Docs\\brochure.lay"},
        {u"\"[\" & fileinfo(1, 2) & \"]\"", u"[]"},  // no data source yet
        {u"\"[\" & fileinfo(2, 1) & \"]\"", u"[]"},
        {u"\"[\" & fileinfo(-1, 2) & \"]\"", u"[]"},
    };
    checkall(cases, "x\n", saved());

    // A folder is reported like a missing file. over.txt has one unit more than the maximum and is
    // refused rather than cut short.
    const FnError errors[] = {
        {u"filecontents(\"missing.txt\")", "[E47] ", "missing.txt"},
        {u"filecontents(\"Sub\")", "[E47] ", "Sub"},
        {u"filecontents(\"over.txt\")", "[E44] ", "filecontents"},
    };
    checkerrors(errors, "x\n", saved());
}

TEST_F(ExecFunctions, NamesWithoutADocumentFile)
{
    writefile(tmp.at("notes.txt"), "at the root");
    const FnCase cases[] = {
        {u"\"[\" & fileinfo(0, 1) & \"]\"", u"[]"},
        {u"\"[\" & fileinfo(0, 2) & \"]\"", u"[]"},
        {u"fileexists(\"C:\\notes.txt\")", u"true"},
        {u"filecontents(\"C:\\notes.txt\")", u"at the root"},
    };
    checkall(cases);
}

TEST_F(ExecFunctions, PagesAndBoxesOfAStoryWithoutPageInformation)
{
    // the host gives no page information for the insertion point: every
    // word is -1, there is no box and no master page
    const FnCase cases[] = {
        {u"pageinfo(1)", u"-1"},
        {u"pageinfo(2)", u"-1"},
        {u"pageinfo(3)", u"-1"},
        {u"pageinfo(4)", u"0"},
        {u"\"[\" & pageinfo(5) & \"]\"", u"[]"},
        {u"pageinfo(99)", u"-1"},
        {u"boxinfo(1)", u"0"},
        {u"boxinfo(2)", u"0"},
        {u"boxinfo(3)", u"0"},
        {u"boxinfo(\"\")", u"0"},
    };
    checkall(cases);
    // The argument is converted before the question is answered, so a bad one is an error even
    // where there is no page information to give.
    const FnError errors[] = {
        {u"pageinfo(\"two\")", "[E21] ", "two"},
        {u"boxinfo(2.5)", "[E16] ", "2.5"},
    };
    checkerrors(errors);
}

}  // namespace
