// The set statement: global settings into the settings record and the run
// state (with their done marks and the declaration rules), the pending
// settings of a prototype's numbered picture and text boxes, picture files
// found and missing, the master of a page or spread, the errors; the box
// reset, nested prototypes and the not-yet entry points; and whole runs
// that show the settings' effects.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "executor/exec.h"
#include "executor/rundriver.h"
#include "executor/settings.h"
#include "foundation/messages.h"
#include "host/host.h"
#include "host/model/document.h"
#include "language/capture.h"
#include "language/parser.h"
#include "language/treeprint.h"
#include "support/units.h"
#include "win/winstandin.h"

namespace {

// Larger than the 2048 units of the fixture's set-up. It goes to both the parse and execstart, so
// a joined string of 2048 units is still a legal value and the folder list's own limit can be
// tested.
constexpr int32 testmaxvarlen = 4096;

// A file of the build's own name in the test folder (the three builds'
// suites may run at once), made with some bytes.
std::string testfile(const std::string& folder, const std::string& name)
{
    // A folder that already exists is no error here, so the same test folder can be used again and
    // again.
    std::filesystem::create_directories(folder);
    std::string path = folder + "set" + std::to_string(MORVIT_HOST) + "-" + name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before its path is returned.
    std::ofstream(path) << "picture bytes";
    return path;
}

std::u16string u16(const std::string& s)
{
    // Widens each byte to one unit, which keeps the text only while it is ASCII.
    return std::u16string(s.begin(), s.end());
}

// An ASCII text as a case name or a culprit.
std::string casename(std::u16string_view s)
{
    return std::string(s.begin(), s.end());
}

// execsetnode and the box routines on a parsed prototype, with the run
// started on its box but no record read: the set statements are run one
// by one and the run state and box records read back.
class ExecSetDirect : public ExecUnitTest {
protected:
    void SetUp() override
    {
        // The base fixture sets up the executor but not the settings record, which is global;
        // without this line a test would start with the settings of the one before.
        xsetdefaults(&xs);
        ExecUnitTest::SetUp();
    }

    // The prototype's box in a new document.
    void prototype(std::u16string text)
    {
        // Must come before addpicture, addtext and start, which use the document and box stored
        // here.
        host::document& d = host::newdocument();
        doc = &d;
        box = host::addtextbox(d, std::move(text)).ref;
    }
    // A new box anchored at the end of the prototype's story.
    void anchor(xtboxref b)
    {
        // Each anchor goes to the current end of the story, after the statements and after earlier
        // anchors. The first picture added is therefore picture 1 and the second picture 2.
        host::story* s = host::boxstory(box);
        ASSERT_EQ(host::anchorboxat(b, host::findbox(box)->story, s->length()), 0);
    }
    void addpicture() { anchor(host::newpicturebox(doc->ref)); }
    void addtext() { anchor(host::newtextbox(doc->ref, u"inner")); }
    // Parses the story and starts the run on it (level 1, as in a record);
    // the top-level set statements in text order.
    void start(bool ignoremissing = false, int32 picpos = 0)
    {
        // The length is read at this point, so boxes have to be anchored before start; one added
        // later would lie outside the parsed range and get no box record.
        host::story* s = host::boxstory(box);
        int32 length = s->length();
        ASSERT_EQ(parseprototype(testmaxvarlen, &p, box, host::findbox(box)->story, 0, length), 0)
            << (winalerts().empty() ? "" : winalerts().back().text);
        // The two null pointers are the callback and the reader: the run is started but has no
        // data to read, and the tests must not call execrecord.
        ASSERT_EQ(execstart(box, 0, length, length, false, &p, 1, 0, picpos, nullptr, nullptr,
                            ignoremissing, 0, testmaxvarlen),
                  0);
        // Set by hand because no record is begun. Tests see this value again in newfilelevel,
        // which a filename setting takes from the current level.
        ex.level = 1;
        // Only set nodes at the top level are collected, so index i means the i-th set statement
        // whatever text, format or box nodes lie between them. Statements nested in an if are not
        // found.
        for (node* n = p.stmts->op1; n != nullptr; n = n->next)
            if (n->kind == nk_set)
                sets.push_back(n);
        // Alerts and the count start from nothing here, so a test can compare them with exactly
        // what its own statements raise.
        winclearalerts();
        errorcount = 0;
    }
    // Runs set statement i (from 0); its answer.
    stmtresult set(size_t i, bool declaration = false)
    {
        // EXPECT_LT reports a bad index but doesn't leave the function, so the range is tested
        // again before the access. The -99 is an answer no test expects, so the caller's check
        // fails as well.
        EXPECT_LT(i, sets.size());
        return i < sets.size() ? execsetnode(sets[i], declaration) : stmtresult(-99);
    }
    static boxrec* numbered(boxrec* list, int16 number)
    {
        // Searches by the box's number and not by its place in the list; null means that the
        // prototype has no such box.
        for (boxrec* r = list; r != nullptr; r = r->next)
            if (r->number == number)
                return r;
        return nullptr;
    }
    // Reads the lists in p, so it finds boxes only after start has parsed the story.
    boxrec* picture(int16 number) { return numbered(p.pictures, number); }
    boxrec* textbox(int16 number) { return numbered(p.textboxes, number); }
    static std::string lastalert()
    {
        return winalerts().empty() ? std::string("<none>") : winalerts().back().text;
    }

    host::document* doc = nullptr;
    xtboxref box = 0;
    proto p{};
    // Pointers into the tree of p, in text order. They own nothing and are good only until the
    // tear-down.
    std::vector<node*> sets;
};

// ---- global settings ----

TEST_F(ExecSetDirect, GlobalSettingsChangeTheRecordAndMarkDone)
{
    // The expect function makes the one change the statement should make, on a copy of the record.
    struct Case {
        const char16_t* statement;
        void (*expect)(xset&);
    };
    // Shows how a separator is read: "09" in quotes is the code 9, a single character such as "/"
    // is its own code, a bare 10 is a code, and an empty string gives -1. The order counts, as the
    // statements build on each other: filequoting false turns the quote into -1, and true then
    // brings back 34, not the apostrophe set earlier.
    const Case cases[] = {
        {u"set fieldseparator to \";\"", [](xset& r) { r.format.fieldsep = ';'; }},
        {u"set fldsep to \"09\"", [](xset& r) { r.format.fieldsep = 9; }},
        {u"set subfieldseparator to \"/\"", [](xset& r) { r.format.subfieldsep = '/'; }},
        {u"set subfldsep to \"\"", [](xset& r) { r.format.subfieldsep = -1; }},
        {u"set fieldquote to \"'\"", [](xset& r) { r.format.quote = '\''; }},
        {u"set recordseparator to 10", [](xset& r) { r.format.recordsep = 10; }},
        {u"set recsep to \"|\"", [](xset& r) { r.format.recordsep = '|'; }},
        {u"set filequoting to false", [](xset& r) { r.format.quote = -1; }},
        {u"set filequoting to true", [](xset& r) { r.format.quote = 34; }},
        {u"set filetype to \"tab\"", [](xset& r) { setdelimpreset(&r.format, preset_tab); }},
        {u"set viewfrequency to 25",
         [](xset& r) { r.viewevery = 25; r.viewmode = viewmode_every; }},
        {u"set startrecord to 3", [](xset& r) { r.firstrecord = 3; }},
        {u"set endrecord to 8", [](xset& r) { r.lastrecord = 8; }},
        {u"set autostart to true", [](xset& r) { r.options |= xsopt_autostart; }},
        {u"set ignoremissingpictures to true", [](xset& r) { r.options |= xsopt_ignoremissing; }},
        {u"set defaultisstyled to true", [](xset& r) { r.options |= xsopt_styled; }},
        {u"set pictureposition to aspectratiofill", [](xset& r) { r.picpos = 6; }},
        {u"set picpos to center", [](xset& r) { r.picpos = 1; }},
    };
    // The statements are joined with nothing between them, each in its own pair of marks, so
    // sets[i] belongs to cases[i].
    std::u16string text;
    for (const Case& c : cases)
        text += u"\u00AB" + std::u16string(c.statement) + u"\u00BB";
    prototype(text);
    start();
    ASSERT_EQ(sets.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(casename(cases[i].statement));
        // The expectation starts from the record as the earlier cases left it, so the comparison
        // of the whole record catches a change to a field the statement should not touch.
        xset expect = xs;
        cases[i].expect(expect);
        ASSERT_EQ(set(i), 0) << lastalert();
        EXPECT_EQ(std::memcmp(&xs, &expect, sizeof xs), 0);
        // A global setting that worked is marked done, which keeps it from running again at later
        // records.
        EXPECT_NE(sets[i]->flags & nf_done, 0u);
    }
    EXPECT_TRUE(winalerts().empty());
}

TEST_F(ExecSetDirect, RunFlagsAndRefusedValues)
{
    // The capitals of FALSE are deliberate input: booleans are matched without regard to case.
    prototype(u"\u00ABset debugtree to true\u00BB\u00ABset debugterse to FALSE\u00BB"
              u"\u00ABset debugtree to \"maybe\"\u00BB\u00ABset startrecord to 0\u00BB");
    start();
    ASSERT_EQ(set(0), 0);
    ASSERT_EQ(set(1), 0);
    EXPECT_EQ(debugtree, 1);
    EXPECT_EQ(debugterse, 0);
    EXPECT_NE(sets[1]->flags & nf_done, 0u);

    // A value that is no boolean, and one a handler refuses: -1, not done.
    xset before = xs;
    EXPECT_EQ(set(2), -1);
    // rfind from position 0 answers 0 only when the alert begins with this number, so the wording
    // after it is left open.
    EXPECT_EQ(lastalert().rfind("[E13] ", 0), 0u) << lastalert();
    EXPECT_EQ(debugtree, 1);
    EXPECT_EQ(set(3), -1);
    EXPECT_EQ(lastalert().rfind("[M19] ", 0), 0u) << lastalert();
    // The record as a whole is unchanged: the refused 0 never reached firstrecord.
    EXPECT_EQ(std::memcmp(&xs, &before, sizeof xs), 0);
    EXPECT_EQ(sets[2]->flags & nf_done, 0u);
    EXPECT_EQ(sets[3]->flags & nf_done, 0u);
}

TEST_F(ExecSetDirect, WordDelimitersAndWordCharacters)
{
    prototype(u"\u00ABset worddelimiters to \" ,.\"\u00BB\u00ABset wordcharacters to \"ab\"\u00BB");
    start();
    // Alternating 0 and 1 makes a write to these codes visible whichever value it stores: a fill
    // with 0 would show at code 1, a fill with 1 at code 0.
    for (int c = 0; c < 32; ++c)
        ex.wordchars[c] = uint8(c % 2); // codes 0-31 keep whatever they hold

    ASSERT_EQ(set(0), 0);
    for (int c = 0; c < 256; ++c) {
        // From code 32 up, a listed character becomes 0 and every other one 1, so the comma gives
        // 0 and the letter a gives 1.
        uint8 expect = c < 32 ? uint8(c % 2) : (c == ' ' || c == ',' || c == '.') ? 0 : 1;
        ASSERT_EQ(ex.wordchars[c], expect) << "code " << c;
    }
    EXPECT_EQ(ex.wordchars[127], 1);
    // The opposite setting rebuilds the table instead of adding to it: the letter c, 1 after the
    // first statement, is now 0, and only a and b are 1.
    ASSERT_EQ(set(1), 0);
    for (int c = 0; c < 256; ++c) {
        uint8 expect = c < 32 ? uint8(c % 2) : (c == 'a' || c == 'b') ? 1 : 0;
        ASSERT_EQ(ex.wordchars[c], expect) << "code " << c;
    }
    // Run-time settings: never marked done, so they run again per record.
    EXPECT_EQ(sets[0]->flags & nf_done, 0u);
    EXPECT_EQ(sets[1]->flags & nf_done, 0u);
}

TEST_F(ExecSetDirect, ItemDelimiterIsTheFirstUnitOrComma)
{
    prototype(u"\u00ABset itemdelimiter to \";x\"\u00BB\u00ABset itemdelimiter to \"\"\u00BB");
    start();
    // Of ";x" only the semicolon is kept. The empty string in the next statement must go back to
    // the comma; if it were ignored, the semicolon would still be there.
    ASSERT_EQ(set(0), 0);
    EXPECT_EQ(ex.itemdelim, tunit(';'));
    ASSERT_EQ(set(1), 0);
    EXPECT_EQ(ex.itemdelim, tunit(','));
    EXPECT_EQ(sets[0]->flags & nf_done, 0u);
}

TEST_F(ExecSetDirect, PictureFoldersWithinBothLimits)
{
    // The list holds "," and the value: 2047 units fit, 2048 do not; a
    // value beyond the maximum string length does not either. (Constants
    // are shorter: the long values are joined.)
    std::u16string half(1024, u'f');
    // 1024 + 1023 units make 2047, and the leading comma brings the list to 2048. The value below
    // joins 1024 + 1024 and is one unit too long.
    std::u16string fits = u"\"" + half + u"\" & \"" + half.substr(1) + u"\"";
    std::u16string toolong = u"\"" + half + u"\" & \"" + half + u"\"";
    prototype(u"\u00ABset picturefolders to \"C:\\pics,D:\\more\"\u00BB"
              u"\u00ABset picturefolders to " + toolong + u"\u00BB"
              u"\u00ABset picturefolders to \"abcdefghijk\"\u00BB"
              u"\u00ABset picturefolders to " + fits + u"\u00BB");
    start();
    ASSERT_EQ(set(0), 0);
    // The list starts with a comma of its own, which folderlen counts, and a zero unit follows the
    // last counted one.
    EXPECT_EQ(tstr(ex.folders, size_t(ex.folderlen)), T(u",C:\\pics,D:\\more"));
    EXPECT_EQ(ex.folders[ex.folderlen], 0);
    EXPECT_EQ(sets[0]->flags & nf_done, 0u);

    const std::string e45 =
        "[E45] You can't set the property ‘picturefolders’ to a string this long.";
    EXPECT_EQ(set(1), -1);
    EXPECT_EQ(lastalert(), latin(e45));
    // The value of the next statement has 11 units, one more than this maximum, though the folder
    // list itself would have ample room for it.
    ex.maxstrlen = 10;
    EXPECT_EQ(set(2), -1);
    EXPECT_EQ(lastalert(), latin(e45));
    // Both refused values left the earlier list whole: the lengths are checked before anything is
    // overwritten.
    EXPECT_EQ(tstr(ex.folders, size_t(ex.folderlen)), T(u",C:\\pics,D:\\more"));
    EXPECT_EQ(errorcount, 2);

    ex.maxstrlen = testmaxvarlen;
    ASSERT_EQ(set(3), 0);
    // The largest list fills folderlistunits exactly, so its closing zero stands at that index and
    // the array needs one unit beyond the limit.
    EXPECT_EQ(ex.folderlen, folderlistunits);
    EXPECT_EQ(ex.folders[folderlistunits], 0);
}

TEST_F(ExecSetDirect, FontListsPassOverUnknownFonts)
{
    // One name more than the list of 16 fonts can take.
    std::u16string seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen += i == 0 ? u"Helvetica" : u",Helvetica";
    prototype(u"\u00ABset randomfonts to \"Helvetica,Nofont,times new roman\"\u00BB"
              u"\u00ABset sequentialfonts to \"Times New Roman,,Helvetica,\"\u00BB"
              u"\u00ABset sequentialfonts to \"" + seventeen + u"\"\u00BB"
              u"\u00ABset randomfonts to \"\"\u00BB");
    // The ids 12 and 40 are unlike any list position, so storing a position in place of an id
    // would show.
    ASSERT_TRUE(host::addfont(*doc, 12, u"Helvetica"));
    ASSERT_TRUE(host::addfont(*doc, 40, u"Times New Roman"));
    start();

    struct Case {
        std::vector<int16> fonts;
        uint16 random;
    };
    // In the first row Nofont is dropped without an alert and "times new roman" is matched in
    // spite of its case. In the third, the 17th Helvetica is dropped silently. An empty string
    // clears the list but still chooses random order.
    const Case cases[] = {
        {{12, 40}, 1},
        {{40, 12}, 0}, // an empty item is passed over; a trailing comma adds none
        {std::vector<int16>(16, 12), 0},
        {{}, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(set(i), 0) << lastalert();
        EXPECT_EQ(std::vector<int16>(ex.fonts, ex.fonts + ex.fontcount), cases[i].fonts);
        EXPECT_EQ(ex.out->fontcount, ex.fontcount);
        // An address comparison: the output uses the executor's own array and not a copy, so the
        // list and both counts must be kept in step.
        EXPECT_EQ(ex.out->fonts, ex.fonts);
        EXPECT_EQ(ex.out->randomfonts, cases[i].random);
        EXPECT_NE(sets[i]->flags & nf_done, 0u);
    }
    EXPECT_TRUE(winalerts().empty());
}

TEST_F(ExecSetDirect, DeclarationModeRunsOnlyConstantGlobals)
{
    prototype(u"\u00ABset itemdelimiter to \";\"\u00BB\u00ABset width of picture 1 to 9\u00BB"
              u"\u00ABset fieldseparator to a\u00BB\u00ABset recsep to 124\u00BB"
              u"\u00ABset nothing to 1\u00BB");
    addpicture();
    start();
    boxrec* r = picture(1);
    ASSERT_NE(r, nullptr);
    // In declaration mode a run-time setting, a box property and even an unknown property answer 0
    // and do nothing. They are left to the record run, where the unknown one is an error.
    EXPECT_EQ(set(0, true), 0);
    EXPECT_EQ(ex.itemdelim, tunit(','));
    EXPECT_EQ(set(1, true), 0);
    EXPECT_EQ(r->pendingwidth, unsetvalue);
    EXPECT_EQ(set(4, true), 0);
    EXPECT_TRUE(winalerts().empty());

    // A field has no value before the first record, so a global setting that uses one is refused,
    // and it stays unmarked with the separator untouched.
    EXPECT_EQ(set(2, true), -1);
    EXPECT_EQ(lastalert(), latin("[E12] You can't use a non-constant expression (in this case, "
                                 "involving ‘a’) in an ‘open’ or a global ‘set’ statement."));
    EXPECT_EQ(xs.format.fieldsep, ',');
    EXPECT_EQ(sets[2]->flags & nf_done, 0u);
    // A number is a constant, so this global setting runs and is marked done while still in the
    // declarations.
    ASSERT_EQ(set(3, true), 0);
    EXPECT_EQ(xs.format.recordsep, 124);
    EXPECT_NE(sets[3]->flags & nf_done, 0u);
    // Outside declarations a field is a good value.
    ASSERT_EQ(set(2), 0);
}

// ---- picture and text boxes ----

TEST_F(ExecSetDirect, PicturePropertiesSetPendingFields)
{
    // The pointer to member names the one field the statement should change, so a single loop
    // serves measures, scales and plain numbers.
    struct Case {
        const char16_t* statement;
        int16 box;
        int32 boxrec::*field;
        int32 expect;
    };
    // Measures are points times 65536: "2in" is 144 points, stored as 144 << 16. They are held
    // within limits: "5000pt" becomes 0x0D800000, which is 3456 points, and a width of "0.5pt"
    // becomes 1 point. Scales count 100% as 0x10000, so "50%" is 0x8000; "5%" is raised to 0x1999,
    // a tenth, and "2000%" lowered to 0xA0000, ten times. Offsets and margins may be negative.
    const Case cases[] = {
        {u"set width of picture 1 to \"5000pt\"", 1, &boxrec::pendingwidth, 0x0D800000},
        {u"set width of pic 2 to \"0.5pt\"", 2, &boxrec::pendingwidth, 0x10000},
        {u"set height of picturebox 1 to \"2in\"", 1, &boxrec::pendingheight, 144 << 16},
        {u"set xscale of pictureframe 1 to \"5%\"", 1, &boxrec::pendingxscale, 0x1999},
        {u"set yscale of picture 1 to \"2000%\"", 1, &boxrec::pendingyscale, 0xA0000},
        {u"set yscale of picture 2 to \"50%\"", 2, &boxrec::pendingyscale, 0x8000},
        {u"set xoffset of picture 1 to \"-4000pt\"", 1, &boxrec::pendingxoffset, -0x0D800000},
        {u"set yoffset of picture 1 to \"12pt\"", 1, &boxrec::pendingyoffset, 12 << 16},
        {u"set xmargin of picture 1 to \"-3pt\"", 1, &boxrec::pendingxmargin, -3 << 16},
        {u"set ymargin of picture 1 to \"5000pt\"", 1, &boxrec::pendingymargin, 0x0D800000},
        {u"set pictureposition of picture 2 to fithboxv", 2, &boxrec::pendingpos, 5},
        {u"set picpos of picture 1 to 9", 1, &boxrec::pendingpos, 9},
        {u"set pictureimportoptions of picture 1 to 7", 1, &boxrec::pendingoptions, 7},
    };
    std::u16string text;
    for (const Case& c : cases)
        text += u"\u00AB" + std::u16string(c.statement) + u"\u00BB";
    prototype(text);
    addpicture();
    addpicture();
    start();
    ASSERT_NE(picture(2), nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(casename(cases[i].statement));
        // The same field of the other picture is read before and after, which shows that the
        // number in the statement picks the box.
        boxrec* other = picture(cases[i].box == 1 ? 2 : 1);
        int32 untouched = other->*cases[i].field;
        ASSERT_EQ(set(i), 0) << lastalert();
        EXPECT_EQ(picture(cases[i].box)->*cases[i].field, cases[i].expect);
        EXPECT_EQ(other->*cases[i].field, untouched);
        // Box settings are never marked done, since each record needs them again.
        EXPECT_EQ(sets[i]->flags & nf_done, 0u);
    }
    EXPECT_TRUE(winalerts().empty());
}

TEST_F(ExecSetDirect, PictureFilesFoundAndMissing)
{
    // The slash at the end matters: testfile joins folder and name directly, and the bare name is
    // later cut off by the folder's length.
    std::string folder = testing::TempDir() + "setpics" + std::to_string(MORVIT_HOST) + "/";
    std::string direct = testfile(testing::TempDir(), "direct.tif");
    std::string infolder = testfile(folder, "infolder.tif");
    // Without its folder the file can be found only through the picturefolders setting.
    std::string name = infolder.substr(folder.size());
    prototype(u"\u00ABset filename of picture 1 to \"" + u16(direct) + u"\"\u00BB"
              u"\u00ABset picturefolders to \"" + u16(folder) + u"\"\u00BB"
              u"\u00ABset fn of picture 1 to \"" + u16(name) + u"\"\u00BB"
              u"\u00ABset filename of picture 1 to \"nowhere.tif\"\u00BB");
    addpicture();
    start();
    boxrec* r = picture(1);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->filerec, nullptr);
    // Unlike the 1 that start sets, so the check of newfilelevel shows that the current level is
    // taken.
    ex.level = 2;

    ASSERT_EQ(set(0), 0) << lastalert();
    EXPECT_EQ(r->newfilelevel, 2);
    EXPECT_EQ(r->placeholder, 0);
    // Copied into a string, because the next filename setting writes over the record's path.
    std::string path = r->filerec->path;
    EXPECT_NE(path.find("direct.tif"), std::string::npos) << path;

    ASSERT_EQ(set(1), 0);
    ASSERT_EQ(set(2), 0) << lastalert();
    path = r->filerec->path;
    EXPECT_NE(path.find("infolder.tif"), std::string::npos) << path;

    // Not found: the placeholder takes the name, and the run stops.
    EXPECT_EQ(set(3), -1);
    // The record changes even though the statement fails: the placeholder mark is set and the path
    // holds the name as written in the prototype.
    EXPECT_EQ(r->placeholder, 1);
    EXPECT_STREQ(r->filerec->path, "nowhere.tif");
    EXPECT_EQ(lastalert(), latin("[E33] You can't import the picture file ‘nowhere.tif’, "
                                 "because the file can't be found."));
    // Missing files are counted only when they are ignored; here the error itself reports the
    // file.
    EXPECT_EQ(ex.missingpics, 0);

    // A file found later in the same level replaces the placeholder.
    ASSERT_EQ(set(0), 0);
    // Finding a file clears the placeholder mark but does not take back the error already counted.
    EXPECT_EQ(r->placeholder, 0);
    EXPECT_EQ(errorcount, 1);
}

TEST_F(ExecSetDirect, MissingPicturesCountedWhenIgnored)
{
    prototype(u"\u00ABset filename of picture 1 to \"gone.tif\"\u00BB");
    addpicture();
    start(true);
    boxrec* r = picture(1);
    ASSERT_NE(r, nullptr);
    // The same statement is run twice on one picture and counts 2, so the count is of failed
    // settings and not of different files or boxes.
    ASSERT_EQ(set(0), 0);
    ASSERT_EQ(set(0), 0);
    EXPECT_EQ(ex.missingpics, 2);
    EXPECT_EQ(r->placeholder, 1);
    // The level is noted for a missing file too, just as for one that was found.
    EXPECT_EQ(r->newfilelevel, 1);
    EXPECT_STREQ(r->filerec->path, "gone.tif");
    EXPECT_TRUE(winalerts().empty());
}

TEST_F(ExecSetDirect, TextBoxFitAndOtherProperties)
{
    prototype(u"\u00ABset fit of textbox 1 to fitv\u00BB\u00ABset width of textframe 2 to 5\u00BB"
              u"\u00ABset fit of this textbox to manual\u00BB\u00ABset fit of textbox 2 to 4\u00BB"
              u"\u00ABset fit of textbox 2 to -1\u00BB");
    addtext();
    addtext();
    start();
    boxrec* one = textbox(1);
    boxrec* two = textbox(2);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(set(0), 0);
    // fitv is 1, and the other box keeps 3, the value a reset gives and the same as manual.
    EXPECT_EQ(one->fitmode, 1);
    EXPECT_EQ(two->fitmode, 3);
    ASSERT_EQ(set(1), 0);
    // The width of a text box is accepted with answer 0 but has no effect, unlike the unknown
    // properties that raise E27.
    EXPECT_EQ(two->pendingwidth, unsetvalue);
    ASSERT_EQ(set(2), 0);
    // "this textbox" meant box 1 here: its mode goes from 1 back to 3.
    EXPECT_EQ(one->fitmode, 3);
    const std::string e52 =
        "[E52] Invalid ‘fit’ setting.  Please use ‘fithv’, ‘fitv’, ‘fith’, or ‘manual’.";
    // 4 is one above the value of manual and -1 is negative; both are refused, and the mode of box
    // 2 stays as it was.
    for (size_t i : {3, 4}) {
        EXPECT_EQ(set(i), -1);
        EXPECT_EQ(lastalert(), latin(e52));
    }
    EXPECT_EQ(two->fitmode, 3);
}

TEST_F(ExecSetDirect, ErrorsNameTheirCulprit)
{
    struct Case {
        const char16_t* statement;
        const char* alert;
    };
    // The prototype has one picture and one text box, so picture 3 and text box 2 don't exist.
    // Whether a property is known depends on the object: fit belongs to text boxes and is unknown
    // for a picture, and width is unknown for a page.
    const Case cases[] = {
        {u"set width of picture 3 to 10",
         "[E25] You can't set a property of picture ‘3’, because no such picture is present in "
         "the prototype."},
        {u"set fit of textbox 2 to fitv",
         "[E51] You can't set a property of text box ‘2’, because no such text box is present "
         "in the prototype."},
        {u"set colour of picture 1 to 1", "[E27] You can't ‘set’ the unknown property ‘colour’."},
        {u"set fit of picture 1 to 1", "[E27] You can't ‘set’ the unknown property ‘fit’."},
        {u"set nonsense to 1", "[E27] You can't ‘set’ the unknown property ‘nonsense’."},
        {u"set width of this page to 1", "[E27] You can't ‘set’ the unknown property ‘width’."},
        {u"set width of frame 1 to 1",
         "[E28] You can't ‘set’ a property of an unknown object type (in this case, ‘frame’)."},
        {u"set width of picture 1 to \"wide\"",
         "[E49] You can't use the number (measurement or percentage) ‘wide’ because it's "
         "malformed in some way."},
        {u"set width of picture \"one\" to 1",
         "[E21] You can't use a number (in this case, ‘one’) containing non-numeric characters."},
    };
    std::u16string text;
    for (const Case& c : cases)
        text += u"\u00AB" + std::u16string(c.statement) + u"\u00BB";
    prototype(text);
    addpicture();
    addtext();
    start();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(casename(cases[i].statement));
        // Cleared for each case, so the size check proves that a statement raises exactly one
        // alert and not a second one on its way out.
        winclearalerts();
        EXPECT_EQ(set(i), -1);
        ASSERT_EQ(winalerts().size(), 1u);
        EXPECT_EQ(lastalert(), latin(cases[i].alert));
    }
    // The count, unlike the alerts, is not cleared in the loop: nine failed statements give 9.
    EXPECT_EQ(errorcount, int16(std::size(cases)));
    // Picture 1 was named by the statement with the malformed "wide", and its width is still
    // unset.
    EXPECT_EQ(picture(1)->pendingwidth, unsetvalue);
}

// ---- masters ----

TEST_F(ExecSetDirect, MasterByNumberOrNameForm)
{
    // Master 3 "A-Master A" / "Master A" comes with the document; master 4
    // is the second one. Pages are not handled yet, so a master found is
    // refused by the output: [E36] while a box is current.
    struct Case {
        const char16_t* value;
        bool found;
    };
    // Numbers count the document's masters from 1, so "1" is master 3 and "2" is master 4, while
    // "3" would be a fifth. A name matches in its full or its short form, without regard to case,
    // but must match completely: "Master" is only a part, and "B-Body " has a space too many.
    const Case cases[] = {
        {u"2", true},           {u"1", true},        {u"body", true},
        {u"MASTER a", true},    {u"a-master a", true}, {u"3", false},
        {u"0", false},          {u"-1", false},      {u"Master", false},
        {u"", false},           {u"1.5", false},     {u"B-Body ", false},
    };
    std::u16string text;
    for (const Case& c : cases)
        text += u"\u00ABset master of this page to \"" + std::u16string(c.value) + u"\"\u00BB";
    text += u"\u00ABset firstmaster of spread 1 to 2\u00BB";
    prototype(text);
    EXPECT_EQ(host::addmaster(*doc, u"B-Body", u"Body"), 4);
    start();
    // The count is 4 where the prototype may say only 1 or 2, so a number has to be moved by two
    // to reach its master.
    EXPECT_EQ(mastercount(), 4);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(casename(cases[i].value));
        winclearalerts();
        // Found or not, the answer is -1; only the alert tells whether the lookup worked, E36
        // after a match and E35 without one.
        EXPECT_EQ(set(i), -1);
        std::string culprit = std::string(casename(cases[i].value));
        std::string expect =
            cases[i].found
                ? "[E36] The host failed to apply the master page/spread ‘" + culprit + "’."
                : "[E35] You can't ‘set master’ with the unknown or out of range "
                  "master/page reference ‘" + culprit + "’.";
        EXPECT_EQ(lastalert(), latin(expect));
    }
    // The firstmaster of a spread takes the same way: 2 is found and then refused by the output.
    EXPECT_EQ(set(std::size(cases)), -1);
    EXPECT_EQ(lastalert().rfind("[E36] ", 0), 0u);
    // With a box current, a master that can't be applied is an ordinary error and the host goes
    // on.
    EXPECT_FALSE(host::quitrequested());
}

TEST_F(ExecSetDirect, MasterWithoutCurrentBoxAsksTheHostToQuit)
{
    prototype(u"\u00ABset master of this page to 1\u00BB");
    start();
    // Done after start, which began the run on the prototype's box; from here on no box is
    // current.
    host::setcurbox(0);
    // The answer is 0 although an error is counted, so the answer alone doesn't show the failure;
    // the request to quit does.
    EXPECT_EQ(set(0), 0);
    EXPECT_EQ(lastalert(), latin("[E37] You can't apply a master page/spread (in this case, ‘1’) "
                                 "with no automatic text flow with ‘set master;’ we're exiting "
                                 "the host rather than crashing."));
    EXPECT_EQ(errorcount, 1);
    EXPECT_TRUE(host::quitrequested());
}

// ---- the box routines ----

TEST_F(ExecSetDirect, BoxResetByLevel)
{
    prototype(u"p");
    addpicture();
    addpicture();
    addtext();
    // Host version 6 gets no table, so the list below has three boxes there and four elsewhere.
    if (kHostVersion != 6)
        anchor(host::newtable(doc->ref, 1, 1, {u"c"}));
    start(false, 4);
    std::vector<boxrec*> all;
    // Fixes the order the indexes rely on: picture 1, picture 2, text box 1, then the table if
    // there is one.
    for (boxrec* list : {p.pictures, p.textboxes, p.tables})
        for (boxrec* r = list; r != nullptr; r = r->next)
            all.push_back(r);
    ASSERT_EQ(all.size(), kHostVersion != 6 ? 4u : 3u);
    // execstart reset them all: the run's default position on pictures.
    EXPECT_EQ(picture(1)->pendingpos, 4);
    EXPECT_EQ(picture(2)->pendingpos, 4);
    EXPECT_EQ(textbox(1)->fitmode, 3);

    // Writes values that differ from the reset ones, so a field that boxreset passes over is
    // noticed.
    auto dirty = [](boxrec* r, int32 level) {
        r->placed = 77;
        r->level = level;
        r->pendingwidth = r->pendingheight = 5 << 16;
        r->fitmode = 1;
        r->newfilelevel = level;
        r->placeholder = 1;
        r->pendingpos = 2;
        r->pendingoptions = 3;
        r->pendingxmargin = r->pendingymargin = 1 << 16;
        r->pendingxscale = r->pendingyscale = r->pendingxoffset = r->pendingyoffset = 1 << 16;
    };
    // Even indexes get level 2 and odd ones level 3: picture 1 and the text box are to be reset
    // next, picture 2 and the table are not.
    for (size_t i = 0; i < all.size(); ++i)
        dirty(all[i], i % 2 == 0 ? 2 : 3);

    // Changed after start, so the 6 expected below shows that a reset reads the default at that
    // moment and not the 4 the run began with.
    ex.defaultpicpos = 6;
    // Resets the boxes at level 2 and leaves those at level 3 with their 77 and their sizes.
    boxreset(2);
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        boxrec* r = all[i];
        bool reset = i % 2 == 0;
        EXPECT_EQ(r->placed, reset ? 0 : 77);
        EXPECT_EQ(r->level, reset ? 0 : 3);
        EXPECT_EQ(r->pendingwidth, reset ? unsetvalue : 5 << 16);
        EXPECT_EQ(r->pendingheight, reset ? unsetvalue : 5 << 16);
    }
    // Level 0 stands for all boxes, including those still at level 3.
    boxreset(0);
    for (boxrec* r : all) {
        EXPECT_EQ(r->placed, 0);
        EXPECT_EQ(r->level, 0);
        EXPECT_EQ(r->pendingwidth, unsetvalue);
    }
    EXPECT_EQ(textbox(1)->fitmode, 3);
    for (int16 n : {1, 2}) {
        boxrec* r = picture(n);
        EXPECT_EQ(r->newfilelevel, 0);
        EXPECT_EQ(r->placeholder, 0);
        EXPECT_EQ(r->pendingpos, 6);
        EXPECT_EQ(r->pendingoptions, 0);
        // Margins go back to 0, but sizes, scales and offsets go back to unsetvalue, which keeps
        // "not set" apart from a real 0.
        EXPECT_EQ(r->pendingxmargin, 0);
        EXPECT_EQ(r->pendingymargin, 0);
        EXPECT_EQ(r->pendingxscale, unsetvalue);
        EXPECT_EQ(r->pendingyscale, unsetvalue);
        EXPECT_EQ(r->pendingxoffset, unsetvalue);
        EXPECT_EQ(r->pendingyoffset, unsetvalue);
    }
}

TEST_F(ExecSetDirect, NestedPrototypeRunsWithItselfCurrent)
{
    prototype(u"\u00ABnext\u00BB\u00ABexit\u00BB\u00ABexit repeat\u00BB\u00ABset nothing to 1\u00BB"
              u"\u00ABset itemdelimiter to \";\"\u00BB");
    start();
    // Each statement as the whole nested prototype.
    std::vector<node*> stmts;
    // Format and literal nodes are passed over, which leaves the five statements in text order to
    // match the expected answers.
    for (node* n = p.stmts->op1; n != nullptr; n = n->next)
        if (n->kind != nk_paraformat && n->kind != nk_charformat && n->kind != nk_literal)
            stmts.push_back(n);
    ASSERT_EQ(stmts.size(), 5u);
    // "exit repeat" is an error here because no repeat is running, and the unknown property is one
    // because this is not declaration mode.
    const stmtresult expect[] = {sr_next, sr_exit, sr_error, sr_error, sr_done};
    proto* top = ex.cur;
    for (size_t i = 0; i < stmts.size(); ++i) {
        SCOPED_TRACE(i);
        node list{};
        list.kind = nk_stmtlist;
        // Copied so that its link to the next statement can be cut; otherwise the list would run
        // on into the rest of the prototype, and changing the original would break the tree of p.
        node one = *stmts[i];
        one.next = nullptr;
        list.op1 = &one;
        list.op2 = &one;
        proto nested{};
        nested.stmts = &list;
        EXPECT_EQ(execproto(&nested), expect[i]);
        // The outer prototype must be current again after every kind of answer, also after next,
        // exit and an error.
        EXPECT_EQ(ex.cur, top);
    }
    // The nested statement worked on the shared run state, so its setting outlives the nested
    // prototype.
    EXPECT_EQ(ex.itemdelim, tunit(';'));
    // No prototype at all counts as done and not as an error.
    EXPECT_EQ(execproto(nullptr), sr_done);
}

TEST_F(ExecSetDirect, EntryPointsOfLaterWork)
{
    prototype(u"p");
    start();
    node n{};
    // The three calls that follow each raise one alert and count one error, which makes the 3
    // checked below.
    EXPECT_EQ(execputboxnode(&n), sr_error);
    EXPECT_EQ(lastalert(),
              "Anchored boxes in prototypes are not placed yet in this version of Morvit.");
    EXPECT_EQ(exectablenode(&n), sr_error);
    EXPECT_EQ(lastalert(), "Tables in prototypes are not built yet in this version of Morvit.");
    tunit answer[8] = {0};
    EXPECT_EQ(askdialog(T(u"Name?").c_str(), answer, 8), -1);
    EXPECT_EQ(lastalert(), "The ask dialog is not available yet in this version of Morvit.");
    EXPECT_EQ(errorcount, 3);
    // Given a value by hand, because no table is open: closing clears the column count regardless.
    ex.tablecolumns = 3;
    exectableclose();
    EXPECT_EQ(ex.tablecolumns, 0);
    EXPECT_EQ(boxapply(1), 0);
}

// ---- whole runs ----

class ExecSetRun : public ExecTest {};

TEST_F(ExecSetRun, TopLevelSettingRunsBeforeTheData)
{
    // With the default comma, "x;y" would be one field; the result x-y shows that the separator
    // was changed before record 1 was split.
    RunResult r = run(u"\u00ABset fieldseparator to \";\"\u00BB\u00ABa\u00BB-\u00ABb\u00BB\r",
                      "x;y\nz;w\n");
    EXPECT_EQ(r.decls, 0);
    EXPECT_EQ(r.story, u"x-y\nz-w\n");
    EXPECT_EQ(xs.format.fieldsep, ';');
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
}

// The if keeps this statement out of the declarations, where a value taken from the field a would
// be refused with E12.
TEST_F(ExecSetRun, SettingInsideIfRunsOnceAtItsFirstRecord)
{
    // Marked done at record 1, the setting is not run again for record 2,
    // whose "maybe" would be refused; the data keeps its separator.
    RunResult r = run(u"\u00ABif true\u00BB\u00ABset debugtree to a\u00BB"
                      u"\u00ABset fieldseparator to \";\"\u00BB\u00ABend if\u00BB"
                      u"\u00ABa\u00BB/\u00ABb\u00BB\r",
                      "true,1\nmaybe,2\n");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    EXPECT_EQ(r.story, u"true/1\nmaybe/2\n");
    // Comes from the "true" of record 1.
    EXPECT_EQ(debugtree, 1);
    EXPECT_EQ(xs.format.fieldsep, ';');
}

TEST_F(ExecSetRun, ConstantsOnlyInDeclarations)
{
    RunResult r = run(u"\u00ABset fieldseparator to a\u00BB\u00ABa\u00BB\r", "x\n");
    // The failed declarations end the run before the stream is opened, so the one alert carries no
    // record number.
    EXPECT_EQ(r.decls, -1);
    ASSERT_EQ(r.alerts.size(), 1u);
    EXPECT_EQ(r.alerts[0], latin("[E12] You can't use a non-constant expression (in this case, "
                                 "involving ‘a’) in an ‘open’ or a global ‘set’ statement."));
}

TEST_F(ExecSetRun, DelimitersShapeWordsAndItems)
{
    struct Case {
        const char16_t* prototype;
        const char16_t* story;
    };
    // With only "-" as delimiter the space is part of a word, so word 2 is "cd ef" and wordcase
    // leaves the e after the space small. With only a, b and c as word characters, both "-" and d
    // separate, and word 2 is "c". An empty item delimiter means the comma, which splits "a;b,c"
    // into "a;b" and "c".
    const Case cases[] = {
        {u"\u00ABset worddelimiters to \"-\"\u00BB[\u00ABword 2 of \"ab-cd ef\"\u00BB]\r",
         u"[cd ef]\n"},
        {u"\u00ABset wordcharacters to \"abc\"\u00BB[\u00ABword 2 of \"ab-cd\"\u00BB]\r",
         u"[c]\n"},
        {u"\u00ABset worddelimiters to \"-\"\u00BB\u00ABwordcase(\"ab-cd ef\")\u00BB\r",
         u"Ab-Cd ef\n"},
        {u"\u00ABset itemdelimiter to \";\"\u00BB[\u00ABitem 2 of \"a;b,c\"\u00BB]\r", u"[b,c]\n"},
        {u"\u00ABset itemdelimiter to \"\"\u00BB[\u00ABitem 2 of \"a;b,c\"\u00BB]\r", u"[c]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(casename(c.prototype));
        // One record is enough, as the prototypes use no field; each run starts again from the
        // default delimiters.
        RunResult r = run(c.prototype, "x\n");
        EXPECT_EQ(r.story, c.story);
        EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    }
}

TEST_F(ExecSetRun, ErrorsCarryTheRecordNumber)
{
    // The condition holds only for the second record, so record 1 passes without an error and the
    // alert must name number 2. The same error raised with no record read has no such ending.
    RunResult r = run(u"\u00ABa\u00BB\u00ABif a = \"2\"\u00BB\u00ABset width of picture 1 to 3"
                      u"\u00BB\u00ABend if\u00BB\r",
                      "1\n2\n3\n");
    ASSERT_EQ(r.alerts.size(), 1u);
    EXPECT_EQ(r.alerts[0], latin("[E25] You can't set a property of picture ‘1’, because no such "
                                 "picture is present in the prototype. (This error occurred "
                                 "while importing record number 2.)"));
    EXPECT_EQ(r.errors, 1);
}

TEST_F(ExecSetRun, MissingPicturesEndTheRunWithAWarning)
{
    // The sets come before the box, whose placing is not available yet.
    struct Case {
        int files;
        std::string warning;
    };
    // One missing file has its own wording; from the 3 on show, the plural text carries the
    // number.
    const Case cases[] = {
        {1, "[E29] Warning: During data import, a picture file was not found, and its picture "
            "frame was left empty."},
        {3, "[E30] Warning: During data import, 3 picture files were not found, and the "
            "corresponding picture frames were left empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        std::u16string text;
        // All the names are given to the same picture 1, so three settings on one box count as
        // three missing files.
        for (int i = 0; i < c.files; ++i)
            text += u"\u00ABset filename of picture 1 to \"missing" + u16(std::to_string(i)) +
                    u".tif\"\u00BB";
        RunOptions o;
        o.settings = [](xset& s) { s.options |= xsopt_ignoremissing; };
        // run makes the text box itself, so the picture can be anchored only in this step, after
        // the box exists and before its story is measured and parsed.
        o.before = [this] {
            host::story* s = host::boxstory(box);
            xtboxref pic = host::newpicturebox(host::curdocument()->ref);
            ASSERT_EQ(host::anchorboxat(pic, host::findbox(box)->story, s->length()), 0);
        };
        RunResult r = run(text, "x\n", o);
        // The picture at the end of the story raises the first alert. That error does not suppress
        // the warning about the missing files, which follows it and is counted apart from the
        // errors.
        ASSERT_EQ(r.alerts.size(), 2u);
        EXPECT_EQ(r.alerts[0].rfind("Anchored boxes in prototypes are not placed yet", 0), 0u);
        EXPECT_EQ(r.alerts[1], latin(c.warning));
        EXPECT_EQ(r.warnings, 1);
    }
}

} // namespace
