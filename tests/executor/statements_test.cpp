// The statements through whole runs: literal text and values put into the
// story, if, the forms of repeat with next and exit, put with its style
// words, marks and variables, fields as declarations (renaming, capacity,
// errors), read stepping the record window, and open naming the data file.
// The field tables' growth is also checked alone, with memory failing.
#include <cstring>
#include <string>
#include <vector>

#include "executor/exec.h"
#include "executor/rundriver.h"
#include "foundation/arena.h"
#include "foundation/messages.h"
#include "host/host.h"
#include "host/model/document.h"
#include "language/langtest.h"
#include "language/parser.h"
#include "language/proto.h"
#include "language/tokenizer.h"
#include "win/winstandin.h"

namespace {

// A run that must succeed. In `data` a comma parts the fields and `\n` ends a record; `story` is
// what all records wrote, one after the other, so "1\n2\n" with a prototype that writes `a` gives
// "12".
struct RunCase {
    const char* name;
    std::u16string proto;
    std::string data;
    std::u16string story;  // the story after the run
};

// A run that must stop with exactly one alert. `story` is compared only for errors inside a
// record; checkerrors called with record 0 expects the untouched prototype instead, so the value
// given here then has no effect.
struct ErrorRun {
    const char* name;
    std::u16string proto;
    std::string data;
    std::string code;      // the alert starts with it
    std::string culprit;   // between the quotes; empty: not checked
    std::u16string story;  // what was written before the error
};

// The record-number suffix of an error in record n.
std::string suffix(int n)
{
    // Messages 22 and 23 stand before and after the number. checkerrors also searches for message
    // 22 alone, to show that a declaration's error names no record.
    std::string text = getmsg(strq_exec, 22);
    text += std::to_string(n);
    text += getmsg(strq_exec, 23);
    return text;
}

class ExecStatements : public ExecTest {
protected:
    // Each prototype runs over its data without an alert into its story.
    template <size_t N>
    void checkruns(const RunCase (&cases)[N], const RunOptions& options = {})
    {
        for (const RunCase& c : cases) {
            SCOPED_TRACE(c.name);
            RunResult r = run(c.proto, c.data, options);
            EXPECT_EQ(r.parsed, 0);
            EXPECT_EQ(r.decls, 0);
            EXPECT_EQ(r.story, c.story);
            // The text after `<<` is evaluated only when the expectation fails, so front() is
            // never called on an empty list.
            EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
        }
    }

    // Each prototype ends its run with one error in the record (0: in a
    // declaration, without the record suffix).
    template <size_t N>
    void checkerrors(const ErrorRun (&cases)[N], int record = 1, const RunOptions& options = {})
    {
        // Each case is a whole run of its own. The story is compared as well as the alert, because
        // what was written before the error has to stay and nothing may follow it.
        for (const ErrorRun& c : cases) {
            SCOPED_TRACE(c.name);
            RunResult r = run(c.proto, c.data, options);
            EXPECT_EQ(r.parsed, 0);
            EXPECT_EQ(r.errors, 1);
            // after a failed declaration no output starts: the prototype stays
            EXPECT_EQ(r.story, record > 0 ? c.story : c.proto);
            // The lines below index alerts[0], so this has to be an ASSERT. It leaves checkerrors
            // at once: the cases after a failing one are not run, but the calling test goes on.
            ASSERT_EQ(r.alerts.size(), 1u);
            const std::string& a = r.alerts[0];
            // rfind with start position 0 can match only at the very beginning, so this is a
            // "starts with" test: 0 when the alert opens with the code, npos otherwise.
            EXPECT_EQ(a.rfind(c.code, 0), 0u) << a;
            if (!c.culprit.empty()) {
                // The bytes 0x91 and 0x92 are the curly single quotes of the Windows code page.
                // Each stays a literal of its own, since a hex escape would swallow hex digits
                // that follow it, such as the "3a" of a culprit.
                EXPECT_NE(a.find("\x91" + c.culprit + "\x92"), std::string::npos) << a;
            }
            if (record > 0) {
                std::string end = suffix(record);
                // An alert shorter than the suffix is compared whole. Without that case the
                // unsigned subtraction would wrap, and substr would throw instead of giving a
                // readable failure.
                EXPECT_EQ(a.size() >= end.size() ? a.substr(a.size() - end.size()) : a, end);
            } else {
                EXPECT_EQ(a.find(getmsg(strq_exec, 22)), std::string::npos) << a;
            }
        }
    }
};

// ---- text and values ----

TEST_F(ExecStatements, TextAndValuesGoIntoTheStory)
{
    // The `\r` of a prototype reads back as `\n` in the story. The case across records shows when
    // variables change: record 1 writes "[]" while var is still empty and then stores 1, so record
    // 2 writes "[1]".
    const RunCase cases[] = {
        {"literal text around a value", u"Dear «a»,\r", "Ann\nBob\n", u"Dear Ann,\nDear Bob,\n"},
        {"an empty field puts nothing", u"[«a»][«put a»]", ",x\n", u"[][]"},
        {"a variable", u"«put a & \"!\" into var»«var»«var»", "hi\n", u"hi!hi!"},
        {"a variable emptied", u"«put a into var»«put \"\" into var»[«var»]", "hi\n", u"[]"},
        {"a variable lives across records", u"[«var»]«put a into var»", "1\n2\n", u"[][1]"},
        {"a chunk of the variable put into it", u"«put \"abcdef\" into var»"
         u"«put character 2 to 5 of var into var»«var»", "x\n", u"bcde"},
        {"it as a variable", u"«put a into it»«it»", "x\n", u"x"},
        {"a mark that is empty puts plain text", u"«put a marked \"\"»", "x\n", u"x"},
    };
    checkruns(cases);
}

// ---- if ----

TEST_F(ExecStatements, IfTakesFieldNamesAndBooleans)
{
    // A bare field name asks whether the field holds anything, not what it means: "0" counts as
    // true and only an empty field is false. `next a` is false in the last record, as no record
    // follows to fill it.
    const RunCase cases[] = {
        {"a field holding 0 is true, an empty one false", u"«if a then»T«else»F«end if»",
         "0\n,x\n", u"TF"},
        {"the next record's field", u"«if next a then»T«else»F«end if»", "1\n2\n", u"TF"},
        {"a comparison", u"«if a = \"x\" then»T«else»F«end if»", "x\ny\n", u"TF"},
        {"true in any case, no else", u"«if \"TRUE\" then»T«endif»«if false then»F«end if»",
         "x\n", u"T"},
        {"else if", u"«if a = 1 then»one«else if a = 2 then»two«else»many«end if»",
         "1\n2\n3\n", u"onetwomany"},
    };
    checkruns(cases);

    // Apart from field names a condition must be a boolean. The literal 0 is refused although a
    // field holding 0 is true, and a variable gets no such treatment: its text "yes" is an error
    // and not a test for content.
    const ErrorRun errors[] = {
        {"a number", u"x«if 0 then»T«end if»", "1\n", "[E13]", "0", u"x"},
        {"a variable's text", u"«put \"yes\" into var»«if var then»T«end if»", "1\n", "[E13]",
         "yes", u""},
    };
    checkerrors(errors);
}

// ---- repeat ----

TEST_F(ExecStatements, RepeatForms)
{
    // The counter is not stepped beyond the limit: after `1 to 2` it holds 2, and after `3 to 1`,
    // which makes no pass, it holds the start value 3. That is what lets a loop end at 2147483647
    // or -2147483648, where one more step would overflow. From 2147483640 to 2147483647 there are
    // 8 passes.
    const RunCase cases[] = {
        {"with, up", u"«repeat with idx = 1 to 3»«idx»«end repeat»", "x\n", u"123"},
        {"with, down", u"«repeat with idx = 3 down to 1»«idx»«end repeat»", "x\n", u"321"},
        {"with, no pass keeps the start", u"«repeat with idx = 3 to 1»«idx»«end repeat»[«idx»]",
         "x\n", u"[3]"},
        {"with, the last pass stays", u"«repeat with idx = 1 to 2»«end repeat»[«idx»]", "x\n",
         u"[2]"},
        {"the limit is taken once",
         u"«put 3 into num»«repeat with idx = 1 to num»«put 1 into num»«idx»«end repeat»", "x\n",
         u"123"},
        {"times", u"«repeat 3 times»x«end repeat»", "x\n", u"xxx"},
        {"for times", u"«repeat for a»x«end repeat»", "2\n", u"xx"},
        {"0 times", u"«repeat 0 times»x«end repeat»", "x\n", u""},
        {"until, tested first",
         u"«put 0 into num»«repeat until num = 3»«put num + 1 into num»«num»«end repeat»"
         u"«repeat until true»x«end repeat»",
         "x\n", u"123"},
        {"while",
         u"«put 0 into num»«repeat while num < 2»«put num + 1 into num»«num»«end repeat»", "x\n",
         u"12"},
        {"forever, left by exit repeat",
         u"«put 0 into num»«repeat forever»«put num + 1 into num»"
         u"«if num > 3 then»«exit repeat»«end if»"
         u"«num»«end repeat»done",
         "x\n", u"123done"},
        {"a bare repeat runs forever",
         u"«put 0 into num»«repeat»«put num + 1 into num»«if num = 3 then»«exit repeat»«end if»"
         u"«num»«end repeat»",
         "x\n", u"12"},
        {"next repeat starts the next pass",
         u"«repeat with idx = 1 to 4»«if idx = 2 then»«next repeat»«end if»«idx»«end repeat»",
         "x\n", u"134"},
        {"exit repeat leaves the innermost repeat only",
         u"«repeat with idx = 1 to 2»«repeat with jdx = 1 to 3»"
         u"«if jdx = 2 then»«exit repeat»«end if»"
         u"«idx»«jdx»«end repeat»;«end repeat»",
         "x\n", u"11;21;"},
        {"up to the largest integer",
         u"«repeat with idx = a to b»«idx»,«end repeat»[«idx»]", "2147483646,2147483647\n",
         u"2147483646,2147483647,[2147483647]"},
        {"down to the smallest integer",
         u"«repeat with idx = a down to b»«idx»,«end repeat»[«idx»]", "-2147483647,-2147483648\n",
         u"-2147483647,-2147483648,[-2147483648]"},
        {"passes up to the largest integer are counted, then the loop ends",
         u"«put 0 into num»«repeat with idx = a to b»«put num + 1 into num»«end repeat»«num»",
         "2147483640,2147483647\n", u"8"},
    };
    checkruns(cases);
}

// A counter named by a built-in word is neither a field nor a variable:
// the loop counts, and the word's own text stays as it was.
TEST_F(ExecStatements, ACounterNamedByABuiltInWordStaysInTheLoop)
{
    // In the first case each record writes three bracketed tabs from the loop and one tab after
    // it. In the second the counter runs through 5 and 6; were the word `true` to take these
    // values, `if true` would fail as no boolean instead of writing "tt".
    const RunCase cases[] = {
        {"tab", u"«repeat with tab = 1 to 3»[«tab»]«end repeat»«tab»", "x\ny\n",
         u"[\t][\t][\t]\t[\t][\t][\t]\t"},
        {"true", u"«repeat with true = 5 to 6»«if true then»t«end if»«end repeat»", "x\n",
         u"tt"},
    };
    checkruns(cases);
}

TEST_F(ExecStatements, RepeatErrors)
{
    // The counter, count and limit are checked before the first pass, so no "y" appears. In the
    // last case pass 1 writes "1", pass 2 writes "2" and then fails on `if idx`, whose value 2 is
    // no boolean; pass 3 never starts.
    const ErrorRun errors[] = {
        {"a field as the counter", u"x«repeat with a = 1 to 2»y«end repeat»", "1\n", "[E46]", "a",
         u"x"},
        {"until something that is not a boolean", u"«repeat until a»y«end repeat»", "1\n",
         "[E13]", "1", u""},
        {"a count that is no number", u"«repeat a times»y«end repeat»", "3a\n", "[E21]", "3a",
         u""},
        {"a limit that is no integer", u"«repeat with idx = 1 to a»«idx»«end repeat»", "2.5\n",
         "[E16]", "2.5", u""},
        {"an error in the body ends the loop", u"«repeat with idx = 1 to 3»«idx»«if idx = 2 then»"
         u"«if idx then»«end if»«end if»«end repeat»",
         "x\n", "[E13]", "2", u"12"},
    };
    checkerrors(errors);
}

TEST_F(ExecStatements, NextAndExitInsideAndOutsideRepeat)
{
    struct Case {
        const char* name;
        std::u16string proto;
        std::u16string story;
        int steps;  // execrecord calls over three records
    };
    // The step count tells ending a record from ending the run. With `next` there are 4 calls:
    // three for the records and one that finds no data left. With `exit` the count stops at the
    // record that ran it, 1 or 2. In the first case idx is 1 in every record, as `next` leaves the
    // loop and also skips "after".
    const Case cases[] = {
        {"a bare next inside a repeat ends the record",
         u"«repeat with idx = 1 to 3»«idx»«next»«end repeat»after", u"111", 4},
        {"exit inside a repeat ends the run", u"«repeat with idx = 1 to 3»«idx»«exit»«end repeat»",
         u"1", 1},
        {"exit repeat outside a repeat ends the run", u"x«exit repeat»y", u"x", 1},
        {"next repeat outside a repeat goes on to the next record", u"x«next repeat»y", u"xxx", 4},
        {"next goes on to the next record", u"x«next»y", u"xxx", 4},
        {"exit ends the run", u"x«if a = 2 then»«exit»«end if»y", u"xyx", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run(c.proto, "1\n2\n3\n");
        EXPECT_EQ(r.story, c.story);
        EXPECT_EQ(r.steps, c.steps);
        EXPECT_TRUE(r.alerts.empty());
    }
}

// ---- put ----

TEST_F(ExecStatements, PutStyleWordsSetTagsQuotesAndStoryFormat)
{
    // say "hi" <B>now, with straight quotes and a bold tag
    const std::u16string value =
        u"«put \"say \" & quote & \"hi\" & quote & \" <B>now\" into var»";
    struct Case {
        const char* name;
        std::u16string put;
        bool defaultstyled;
        std::u16string story;
        bool bold;  // "now" is bold
    };
    // Two choices are mixed here: whether the tag is carried out, and whether straight quotes
    // become curly. `styled` does both and `unstyled` neither, unless `quoted` or `unquoted`
    // overrides the quotes. `nonstyled` takes the tag out of the text without applying it, so
    // "now" stays plain.
    const Case cases[] = {
        {"styled", u"«put styled var»", false, u"say \u201Chi\u201D now", true},
        {"styled unquoted", u"«put styled unquoted var»", false, u"say \"hi\" now", true},
        {"unstyled", u"«put unstyled var»", false, u"say \"hi\" <B>now", false},
        {"unstyled quoted", u"«put unstyled quoted var»", false, u"say \u201Chi\u201D <B>now",
         false},
        {"nonstyled: the story's format stays", u"«put nonstyled var»", false, u"say \"hi\" now",
         false},
        {"no word, plain by default", u"«put var»", false, u"say \"hi\" <B>now", false},
        {"no word, styled by default", u"«put var»", true, u"say \u201Chi\u201D now", true},
        {"a value, plain by default", u"«var»", false, u"say \"hi\" <B>now", false},
        {"a value, styled by default", u"«var»", true, u"say \u201Chi\u201D now", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions o;
        o.settings = [&c](xset& s) {
            // Only the styled bit is changed, so the other options keep their defaults. The cast
            // is needed because the operators widen the value beyond 16 bits.
            s.options = uint16(c.defaultstyled ? s.options | xsopt_styled
                                               : s.options & ~uint32(xsopt_styled));
        };
        RunResult r = run(value + c.put, "x\n", o);
        EXPECT_EQ(r.story, c.story);
        EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
        // Where "now" starts depends on the case, as an unstyled value keeps the three characters
        // of the tag in front of it, so the position is searched for and not fixed.
        size_t at = r.story.find(u"now");
        ASSERT_NE(at, std::u16string::npos);
        EXPECT_EQ(target()->charat(int32(at)).face != 0, c.bold);
        // The first character lies before the tag and must be plain in every case, which shows
        // that bold starts at the tag and not at the start of the value.
        EXPECT_EQ(target()->charat(0).face, 0);
    }
}

TEST_F(ExecStatements, PutMarkedAndHidden)
{
    // Marked text stands between a begin item and an end item with the
    // mark letter; hidden marked text shows one soft hyphen and goes into
    // the end item's data.
    constexpr char16_t softhyphen = kHostVersion == 6 ? u'\x1F' : u'\u00AD';
    RunResult r = run(u"[«put a marked \"xyz\"»][«put a hidden marked b»]", "one,y\n");
    EXPECT_EQ(r.story, u"[one][" + std::u16string(1, softhyphen) + u"]");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    std::vector<std::pair<uint32, std::string>> items;
    for (const host::storyitem& i : target()->items()) {
        std::vector<uint8_t> d = target()->itemdata(i.pos);
        items.emplace_back(i.code, std::string(d.begin(), d.end()));
    }
    // Begin items carry no data. In the end items the mark letter comes second, and only the first
    // letter of the mark counts: "xyz" gives "2x". The hidden text follows the letter, so field b
    // = "y" and field a = "one" give "2yone".
    const std::vector<std::pair<uint32, std::string>> expected = {
        {0x41495042, ""}, {0x41495022, "2x"}, {0x41495042, ""}, {0x41495022, "2yone"}};
    EXPECT_EQ(items, expected);

    // longer than hidden marked text may be in every build
    const std::string longer(2100, 'h');
    // The alert quotes only the first 32 characters of a long text and then three dots, so the
    // expected culprit is cut the same way.
    const ErrorRun errors[] = {
        {"hidden text too long", u"x«put a hidden marked \"m\"»", longer + "\n", "[E34]",
         std::string(32, 'h') + "...", u"x"},
    };
    checkerrors(errors);
}

TEST_F(ExecStatements, PutIntoRefusesFieldsAndTooLongTexts)
{
    RunOptions small;
    small.settings = [](xset& s) { s.maxvarlen = 1024; };
    // One unit over the limit of 1024 is enough to fail. The alert names the variable and not the
    // text that did not fit.
    const ErrorRun errors[] = {
        {"a field", u"x«put \"1\" into a»", "1\n", "[E46]", "a", u"x"},
        {"longer than the maximum", u"«put a into var»", std::string(1025, 'v') + "\n", "[E40]",
         "var", u""},
        {"it, too", u"«put a into it»", std::string(1025, 'v') + "\n", "[E40]", "it", u""},
    };
    checkerrors(errors, 1, small);

    // With a maximum above the buffer of `it`, `it` still takes no more
    // than its own buffer; other variables take the maximum.
    RunOptions large;
    // `it` is bound by the smaller of the two limits. With the maximum at 1024 a text of 1025 was
    // refused above; with 4096 set here, 2048 units still go into `it` and 2049 do not, while var
    // takes all 4096.
    large.settings = [](xset& s) { s.maxvarlen = 4096; };
    RunResult r = run(u"«put a into var»«length(var)»", std::string(4096, 'v') + "\n", large);
    EXPECT_EQ(r.story, u"4096");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    r = run(u"«put a into it»«length(it)»", std::string(2048, 'i') + "\n", large);
    EXPECT_EQ(r.story, u"2048");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    const ErrorRun over[] = {
        {"it over its buffer", u"«put a into it»", std::string(2049, 'i') + "\n", "[E40]", "it",
         u""},
    };
    checkerrors(over, 1, large);
}

// ---- fields ----

TEST_F(ExecStatements, FieldsNamePositions)
{
    // Each field holds its own position, 1 to 30, so the story shows directly which position a
    // name was bound to.
    std::string thirty;
    for (int i = 1; i <= 30; i++)
        thirty += (i > 1 ? "," : "") + std::to_string(i);
    std::u16string names;
    for (int i = 1; i <= 30; i++) {
        // The names are plain ASCII, so copying them char by char into UTF-16 is correct.
        std::string n = (i > 1 ? ", f" : "f") + std::to_string(i);
        names += std::u16string(n.begin(), n.end());
    }
    // Renaming adds a name and takes none away: `a` and `name` both reach position 1. An empty
    // place in the list skips a position, so `b` keeps its meaning and `city` is the third field.
    // Naming `a` again is allowed because it already stands for position 1.
    const RunCase cases[] = {
        {"renamed, an empty position, the default names stay",
         u"«fields name, , city»«name»-«b»-«city»-«a»-«c»", "Ann,x,Rome\n", u"Ann-x-Rome-Ann-Rome"},
        {"built-in words that are no variables", u"«fields width, height»«width»x«height»",
         "3,4\n", u"3x4"},
        {"more fields than 26", u"«fields " + names + u"»«f30»;«f27»;«f1»;«fieldvalue(29)»",
         thirty + "\n", u"30;27;1;29"},
        {"the same position again", u"«fields a, name»«fields a»«a»«name»", "1,2\n", u"12"},
    };
    checkruns(cases);

    // `b` already means position 2 by default, so it cannot be listed first. With record 0 below,
    // the run must stop before any output, so even the "x" in front of the statement is not
    // written.
    const ErrorRun errors[] = {
        {"a field of another position", u"x«fields b, a»", "1\n", "[E6]", "b", u""},
        {"a variable", u"«put 1 into var»«fields var»", "1\n", "[E7]", "var", u""},
        {"it", u"«fields one, it»", "1\n", "[E7]", "it", u""},
    };
    checkerrors(errors, 0);
}

TEST_F(ExecStatements, FieldsAtRunTimeAreRefused)
{
    // These are checked as errors of record 1: the statement is refused only when it is reached,
    // so the "x" before it is already in the story and the alert carries the record number.
    const ErrorRun errors[] = {
        {"inside if", u"x«if true then»«fields name»«end if»", "1\n", "[E5]", "", u"x"},
        {"inside repeat", u"«repeat 1 times»«fields name»«end repeat»", "1\n", "[E5]", "", u""},
    };
    checkerrors(errors);
}

// ---- read ----

TEST_F(ExecStatements, ReadStepsTheWindowOn)
{
    // Each pass uses up two records. The first writes 1, steps on and writes 2; the next pass then
    // starts with record 3 and not with record 2 again.
    RunResult r = run(u"«a»«read»«a»|", "1\n2\n3\n4\n");
    EXPECT_EQ(r.story, u"12|34|");
    EXPECT_TRUE(r.alerts.empty());
    // Records fetched by `read` are reported like those that start a pass. Without them the list
    // would be 1 and 3 only.
    const std::vector<int32> seen = {1, 2, 3, 4};
    std::vector<int32> got;
    for (const auto& s : r.seen)
        got.push_back(s.first);
    EXPECT_EQ(got, seen);

    // the end of the data ends the run without a message
    r = run(u"«a»«read»«a»|", "1\n2\n3\n");
    // In the second pass 3 is written, then `read` finds no record and ends the run on the spot,
    // so the "|" after it is missing.
    EXPECT_EQ(r.story, u"12|3");
    EXPECT_TRUE(r.alerts.empty());
    EXPECT_EQ(r.errors, 0);

    // the previous record follows the window
    r = run(u"«read»«previous a»", "1\n2\n");
    // After `read` the current record is 2, so `previous a` gives 1. Had the window not moved, the
    // field would be empty.
    EXPECT_EQ(r.story, u"1");
}

// ---- open ----

TEST_F(ExecStatements, OpenIsADeclaration)
{
    RunResult r = run(u"«open \"data.txt\"»x", "1\n2\n");
    EXPECT_EQ(r.decls, 0);
    EXPECT_EQ(r.story, u"xx");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    // importsrc is global and still holds the name after the run. It also outlasts the next run,
    // which is why that one expects "data.TXT": a name left over from here could not pass for it.
    EXPECT_STREQ(importsrc.datafile.name, "data.txt");

    // its name may be built by the text operators and functions
    r = run(u"«open \"data\" & upcase(\".txt\")»x", "1\n");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    EXPECT_STREQ(importsrc.datafile.name, "data.TXT");

    // The name has 256 units, one above the limit. The empty culprit leaves the quoted text
    // unchecked for this case.
    const ErrorRun errors[] = {
        {"a field", u"«open a»", "1\n", "[E12]", "a", u""},
        {"longer than 255", u"«open \"" + std::u16string(256, u'n') + u"\"»", "1\n", "[E14]", "",
         u""},
    };
    checkerrors(errors, 0);

    // inside a block it is no declaration: a tree the parser never builds
    r = run(u"x«if true then»«open \"a\"»«end if»", "1\n");
    // The alert must name the function that refused the statement, and the "x" in the story shows
    // that this happened during the record, not among the declarations.
    ASSERT_EQ(r.alerts.size(), 1u);
    EXPECT_NE(r.alerts[0].find("execopennode"), std::string::npos) << r.alerts[0];
    EXPECT_EQ(r.errors, 1);
    EXPECT_EQ(r.story, u"x");
}

// ---- statements alone ----

class ExecNodes : public LangTest {
protected:
    void SetUp() override
    {
        LangTest::SetUp();
        loadruntexts();
        // A failed ASSERT in SetUp makes the test framework skip the test body, so no node is
        // executed without a working executor.
        ASSERT_EQ(execinit(), 0);
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the executor is closed while what LangTest set up still
        // exists.
        execterm();
        LangTest::TearDown();
    }
};

// A null node and one marked done do nothing; a node that is no statement
// fails the self-check.
TEST_F(ExecNodes, DispatchPassesOverDoneNodesAndRefusesOtherKinds)
{
    EXPECT_EQ(execnode(nullptr), sr_done);
    node* exitnode = newnode(0, nk_exit, 0, 0);
    ASSERT_NE(exitnode, nullptr);
    EXPECT_EQ(execnode(exitnode), sr_exit);
    // The same node that has just returned sr_exit now returns sr_done, so the flag is looked at
    // before the kind.
    exitnode->flags |= nf_done;
    EXPECT_EQ(execnode(exitnode), sr_done);
    EXPECT_TRUE(winalerts().empty());

    for (int32 kind : {int32(nk_token), int32(nk_property), int32(nk_operator), 99, -1}) {
        SCOPED_TRACE(kind);
        // Alerts pile up until they are cleared; the count of 1 below holds only if each pass
        // starts with none.
        winclearalerts();
        node* n = newnode(0, nk_token, 0, 0);
        ASSERT_NE(n, nullptr);
        // The node is made as a token and its kind overwritten, so newnode is never asked for a
        // kind such as 99 or -1.
        n->kind = kind;
        EXPECT_EQ(execnode(n), sr_error);
        ASSERT_EQ(winalerts().size(), 1u);
        EXPECT_NE(winalerts()[0].text.find("execnode"), std::string::npos);
    }
}

// Raising the field capacity makes the three tables anew; when memory runs
// out the old tables stay, so the record window still works.
TEST_F(ExecNodes, AFailedFieldsGrowthKeepsTheOldTables)
{
    std::u16string text = u"«fields f1";
    for (int i = 2; i <= 40; i++) {
        std::string n = ", f" + std::to_string(i);
        text += std::u16string(n.begin(), n.end());
    }
    text += u"»";
    xtboxref b = addprototype(text);
    xtstoryref story = host::findbox(b)->story;
    proto p{};
    ASSERT_EQ(parseprototype(256, &p, b, story, 0, host::findstory(story)->length()), 0);
    // The statements form a list linked by `next`. The node is searched for so that execfieldsnode
    // can be called on it directly and repeatedly, which a whole run would not allow.
    node* fields = p.stmts->op1;
    while (fields != nullptr && fields->kind != nk_fields)
        fields = fields->next;
    ASSERT_NE(fields, nullptr);

    // The addresses are kept, not the contents: the test must see that the very same tables are
    // still in place after each failure.
    fieldslot* before[3] = {ex.slots[0].fields, ex.slots[1].fields, ex.slots[2].fields};
    // `fail` is the number of allocations that succeed before one fails, so each of the three
    // tables fails once. With 2, two new tables already exist when the third fails, and still none
    // may replace an old one.
    for (int32 fail = 0; fail < 3; fail++) {
        SCOPED_TRACE(fail);
        winclearalerts();
        host::failafter(host::group::memory, fail);
        EXPECT_EQ(execfieldsnode(fields, true), sr_error);
        // -1 ends the failing. It comes before the checks, so an ASSERT that leaves the test
        // cannot leave the host without memory for later tests.
        host::failafter(host::group::memory, -1);
        ASSERT_EQ(winalerts().size(), 1u);
        EXPECT_EQ(winalerts()[0].text.rfind("[E8]", 0), 0u);
        // The capacity must go on matching the tables. If it rose to 40 while the tables still had
        // 26 slots, filling a record could write past their end.
        EXPECT_EQ(ex.fieldcap, 26);
        for (int32 i = 0; i < 3; i++)
            EXPECT_EQ(ex.slots[i].fields, before[i]);
    }

    winclearalerts();
    // The same node now succeeds, so the three failed tries left nothing behind that blocks a new
    // one.
    EXPECT_EQ(execfieldsnode(fields, true), sr_done);
    EXPECT_TRUE(winalerts().empty());
    EXPECT_EQ(ex.fieldcap, 40);
    // Once marked done the declaration is passed over by execnode, so it is not carried out again
    // when the records run through the statements.
    EXPECT_NE(fields->flags & nf_done, 0u);
    symbol* last = lookup(u"f40");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->kind, sk_field);
    // Positions count from 0, so the fortieth name has index 39, the last slot of the grown
    // tables.
    EXPECT_EQ(last->value.index, 39);
    for (int32 i = 0; i < 3; i++) {
        ASSERT_NE(ex.slots[i].fields, nullptr);
        // The last new slot of each table must read as an empty field before any record fills it.
        EXPECT_EQ(ex.slots[i].fields[39].length, 0);
    }
}

}  // namespace
