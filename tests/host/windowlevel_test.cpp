// Tests of the host's window-level entries: menus made by the plug-in with
// their items and ids, the open dialog's rectangle and item states, the
// current resource file and resources registered under another file, the
// documents' windows, facing pages and preferences, the second window, the
// caret and a box's selection display.

#include <cstring>
#include <vector>

#include "hosttest.h"
#include "host/model/document.h"
#include "xtapi/xtdialog.h"
#include "xtapi/xtdocument.h"
#include "xtapi/xterror.h"
#include "xtapi/xtresource.h"
#include "xtapi/xttext.h"

namespace {

// Calls the host through the service tables of faces 6, 7 and 8 and compares the results with what
// the host:: functions report directly. Each test fetches the tables it needs and makes its own
// menus, documents or resource files. Most out variables start with a value the call should
// overwrite, and unknown references are expected to give -43. Several tests end with host::reset
// to show which settings return to their defaults and what outlives it.
class WindowLevel : public HostFixture {};

// Builds one menu through face 8 with string objects and another through face 6 with
// length-prefixed strings, then reads both back as UTF-16 through menuof.
TEST_F(WindowLevel, MenusHoldTheirItemsInOrder)
{
    auto d8 = hosttable<xtdlgsvc<8>>(8, xtif_dialog);
    auto d6 = hosttable<xtdlgsvc<6>>(6, xtif_dialog);
    xthstr title = host::newhstr(u"&Morvit");
    xthstr item = host::newhstr(u"&About...");
    xtmenuref m = 0, m6 = 0;
    ASSERT_EQ(d8.newmenu(title, &m), 0);
    ASSERT_NE(m, 0);
    int16 ids[3];
    for (int16& id : ids)
        ASSERT_EQ(d8.newitemid(&id), 0);
    // Ids are handed out in rising order, and the face 6 menu below uses the third from the same
    // series.
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[1], ids[2]);
    EXPECT_EQ(d8.addmenuitem(m, ids[0], item), 0);
    EXPECT_EQ(d8.addmenuseparator(m, ids[1]), 0);
    // The first byte is the length: 6 for "Format", 4 for the item. The literals are split because
    // F and C are hex digits and would otherwise be read as part of the escape.
    const unsigned char ptitle[] = "\x06" "Format";
    const unsigned char pitem[] = "\x04" "Caf\xE9";
    ASSERT_EQ(d6.newmenu(ptitle, &m6), 0);
    EXPECT_NE(m6, m);
    EXPECT_EQ(d6.addmenuitem(m6, ids[2], pitem), 0);

    std::optional<host::hostmenu> got = host::menuof(m);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->title, u"&Morvit");
    ASSERT_EQ(got->items.size(), 2u);
    EXPECT_EQ(got->items[0].id, ids[0]);
    EXPECT_EQ(got->items[0].text, u"&About...");
    EXPECT_FALSE(got->items[0].separator);
    EXPECT_EQ(got->items[1].id, ids[1]);
    EXPECT_TRUE(got->items[1].separator);
    got = host::menuof(m6);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->title, u"Format");
    // The single byte E9 arrives as U+00E9, so face 6 text is converted on its way in.
    EXPECT_EQ(got->items[0].text, u"Caf\u00E9");
    EXPECT_EQ(host::menucount(), 2);

    // Unknown menus and string objects are refused; a null title is no title.
    EXPECT_EQ(d8.addmenuitem(999, 1, item), -43);
    EXPECT_EQ(d8.addmenuseparator(999, 1), -43);
    // This pointer never came from newhstr, so the host has to refuse it and not read through it.
    EXPECT_EQ(d8.addmenuitem(m, 1, reinterpret_cast<xthstr>(0x1234)), -43);
    xtmenuref bad = 0;
    EXPECT_EQ(d8.newmenu(reinterpret_cast<xthstr>(0x1234), &bad), -43);
    EXPECT_EQ(d8.newmenu(nullptr, &bad), 0);
    EXPECT_EQ(host::menuof(bad)->title, u"");
    EXPECT_FALSE(host::menuof(12345));
    // Makes the next call of the dialog group fail. bad still refers to the untitled menu, so
    // finding 0 in it afterwards shows that the failed call cleared it.
    host::failafter(host::group::dialog, 0);
    EXPECT_EQ(d8.newmenu(title, &bad), xtnomem);
    EXPECT_EQ(bad, 0);
    host::releasehstr(title);
    host::releasehstr(item);
}

TEST_F(WindowLevel, DialogRectangleOnlyWhileADialogIsOpen)
{
    auto d7 = hosttable<xtdlgsvc<7>>(7, xtif_dialog);
    xtrect r{};
    EXPECT_EQ(d7.getdlgrect(&r), -43);
    EXPECT_EQ(d7.setdlgrect(&r), -43);
    // The rectangle is given as left, top, right, bottom, hence left 10 and bottom 220 below, and
    // right 3 after the change to 1, 2, 3, 4.
    host::opendialog({10, 20, 110, 220});
    ASSERT_EQ(d7.getdlgrect(&r), 0);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 220);
    r = {1, 2, 3, 4};
    EXPECT_EQ(d7.setdlgrect(&r), 0);
    EXPECT_EQ(host::dialogrect()->right, 3);
    host::closedialog();
    EXPECT_FALSE(host::dialogrect());

    // Item states don't depend on an open dialog: the item has none at first, and setting one
    // works after the close.
    EXPECT_FALSE(host::itemstate(5));
    EXPECT_EQ(d7.setitemstate(5, itemstate_disabled), 0);
    EXPECT_EQ(host::itemstate(5), itemstate_disabled);
}

TEST_F(WindowLevel, ResourcesRegisteredUnderAnotherFile)
{
    auto r8 = hosttable<xtressvc<8>>(8, xtif_resource);
    const unsigned char a[] = {1, 2}, b[] = {3}, c[] = {4, 4, 4};
    // The zero row with a null pointer ends each table. Entry 7, 101 stands in both with different
    // bytes, which the replacement check below relies on.
    xtresentry own[] = {{7, 100, a, 2}, {7, 101, b, 1}, {0, 0, nullptr, 0}};
    xtresentry theirs[] = {{7, 101, c, 3}, {0, 0, nullptr, 0}};
    int16 resources = 0, other = 0;
    ASSERT_EQ(r8.addresources(own, &resources), 0);
    ASSERT_EQ(r8.addresources(theirs, &other), 0);
    int16 file = host::newresourcefile();
    ASSERT_GT(file, 0);
    // Adding the tables isn't enough: the new file finds nothing until they are registered under
    // it.
    EXPECT_EQ(r8.getresource(file, 7, 100), 0u);
    EXPECT_EQ(r8.registerresources(resources, file), 0);
    EXPECT_EQ(host::handlebytes(r8.getresource(file, 7, 100)), (std::vector<uint8_t>{1, 2}));
    // An entry the file has already is replaced.
    EXPECT_EQ(r8.registerresources(other, file), 0);
    // Entry 101 changes from the single byte 3 to three bytes of 4, while entry 100, absent from
    // the second table, stays as it was.
    EXPECT_EQ(host::handlebytes(r8.getresource(file, 7, 101)), (std::vector<uint8_t>{4, 4, 4}));
    EXPECT_EQ(host::handlebytes(r8.getresource(file, 7, 100)), (std::vector<uint8_t>{1, 2}));
    // An unknown number is refused in either position, but registering a file under itself
    // succeeds.
    EXPECT_EQ(r8.registerresources(resources, 500), -43);
    EXPECT_EQ(r8.registerresources(500, file), -43);
    EXPECT_EQ(r8.registerresources(file, file), 0);

    EXPECT_EQ(r8.curresfile(), 0);
    r8.useresfile(file);
    EXPECT_EQ(host::curresfile(), file);
    host::reset();
    EXPECT_EQ(host::curresfile(), 0);
}

TEST_F(WindowLevel, DocumentsHaveWindowsAndFacingPages)
{
    auto doc = hosttable<xtdocsvc<8>>(8, xtif_document);
    xtwindow main = doc.mainwindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(doc.mainwindow(), main);
    EXPECT_EQ(doc.docwindow(1), nullptr);
    // 5 is neither of the two answers, so the 0 read for the first document shows that the host
    // wrote it.
    int32 yes = 5;
    EXPECT_EQ(doc.facingpages(1, &yes), -43);
    host::document& a = host::newdocument();
    host::document& b = host::newdocument();
    xtwindow wa = doc.docwindow(a.ref);
    ASSERT_NE(wa, nullptr);
    EXPECT_NE(wa, main);
    EXPECT_NE(doc.docwindow(b.ref), wa);
    // Asking again gives the same window, even after another document's window was requested.
    EXPECT_EQ(doc.docwindow(a.ref), wa);
    EXPECT_EQ(host::documentwindow(a.ref), wa);
    EXPECT_EQ(doc.facingpages(a.ref, &yes), 0);
    EXPECT_EQ(yes, 0);
    host::setfacingpages(a.ref, true);
    EXPECT_EQ(doc.facingpages(a.ref, &yes), 0);
    EXPECT_EQ(yes, 1);
    // Turning facing pages on for one document leaves the other at 0.
    EXPECT_EQ(doc.facingpages(b.ref, &yes), 0);
    EXPECT_EQ(yes, 0);
}

TEST_F(WindowLevel, DocumentPreferencesAndTheSecondWindow)
{
    auto d8 = hosttable<xtdocsvc<8>>(8, xtif_document);
    auto d6 = hosttable<xtdocsvc<6>>(6, xtif_document);
    host::document& a = host::newdocument();
    host::document& b = host::newdocument();
    int32 v = 9;
    EXPECT_EQ(d8.getdocpref(a.ref, &v), 0);
    EXPECT_EQ(v, 0) << "a new document's preference";
    // Values set through one face are read through another, so the preference belongs to the
    // document and not to the face.
    EXPECT_EQ(d8.setdocpref(a.ref, 3), 0);
    EXPECT_EQ(d6.setdocpref(b.ref, -1), 0);
    EXPECT_EQ(d6.getdocpref(a.ref, &v), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(host::docpref(b.ref), -1);
    EXPECT_EQ(d8.setdocpref(b.ref + 5, 1), -43);
    EXPECT_EQ(d8.getdocpref(b.ref + 5, &v), -43);
    EXPECT_EQ(d8.getdocpref(a.ref, nullptr), -43);
    // Lists the values that were accepted, in call order; the refused 1 for the unknown document
    // is missing.
    EXPECT_EQ(host::docprefsets(), (std::vector<int32_t>{3, -1}));
    // face 6 has one second window, kept across resets
    EXPECT_EQ(d8.secondwindow, nullptr);
    EXPECT_EQ(hosttable<xtdocsvc<7>>(7, xtif_document).secondwindow, nullptr);
    xtwindow second = d6.secondwindow();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, d6.mainwindow());
    // Reset empties the list of preference sets, yet the second window keeps its identity.
    host::reset();
    EXPECT_EQ(d6.secondwindow(), second);
    EXPECT_TRUE(host::docprefsets().empty());
}

TEST_F(WindowLevel, CaretAndSelectionDisplay)
{
    auto err = hosttable<xterrsvc>(6, xtif_error);
    auto text = hosttable<xttextsvc<6>>(6, xtif_text);
    EXPECT_EQ(err.caretshowing(), 0);
    host::setcaretshowing(true);
    EXPECT_EQ(err.caretshowing(), 1);
    err.hidecaret();
    EXPECT_FALSE(host::caretshowing());

    host::document& d = host::newdocument();
    xtboxref b = host::addtextbox(d, u"text").ref;
    // A new box shows its selection, and only a successful selectionoff for that box changes this;
    // the refused call before it has no effect.
    EXPECT_TRUE(host::selectionshown(b));
    EXPECT_EQ(text.selectionoff(b + 100), -43);
    EXPECT_EQ(text.selectionoff(b), 0);
    EXPECT_FALSE(host::selectionshown(b));
    // Reset forgets the switched-off display, so the same reference reads as shown again.
    host::reset();
    EXPECT_TRUE(host::selectionshown(b));
}

} // namespace
