// Tests of the host's dialogs: the message record's order through a modal
// dialog, plans with refusals and cancels, items by number and by
// reference, modeless dialogs stepped now and as the plug-in pumps, picture
// items of a bound class, the slots used while no dialog is open, and
// callbacks that close their dialogs while the host is inside them.
#include <cstring>

#include "hosttest.h"
#include "host/ui/ui.h"
#include "testplugin.h"
#include "win/winstandin.h"

namespace {

using host::ui::dialogstep;
using testplugin::current;

class Dialogs : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        host::ui::reset();
        ASSERT_TRUE(host::ui::activate(8, testplugin::activate));
        base = current().base;
        ASSERT_GE(base, 0);
    }
    void TearDown() override
    {
        host::ui::reset();
        HostFixture::TearDown();
    }
    // The codes (with item and notification) the dialog received, in order.
    std::vector<std::string> codes(int32 which)
    {
        std::vector<std::string> out;
        for (const testplugin::message& m : current().messages)
            if (m.id == base + which)
                out.push_back(std::to_string(uint32(m.code)) + "/" + std::to_string(m.item) + "/" +
                              std::to_string(m.notify));
        return out;
    }
    std::vector<std::string> events()
    {
        std::vector<std::string> out;
        for (const host::ui::dialogevent& e : host::ui::dialoglog())
            out.push_back(std::to_string(e.id - base) + " " + e.what);
        return out;
    }
    int32 base = -1;
};

std::string code(int32 c, int32 item = 0, int32 notify = 0)
{
    return std::to_string(uint32(c)) + "/" + std::to_string(item) + "/" + std::to_string(notify);
}

TEST_F(Dialogs, ModalDialogTakesItsPlanInOrder)
{
    host::ui::planmodal(base + testplugin::form,
                        {{dialogstep::set, 3, u"Ann", 0},
                         {dialogstep::click, 4, {}, 0},
                         {dialogstep::click, 7, {}, 0},
                         {dialogstep::choose, 8, {}, 2},
                         {dialogstep::expecttext, 3, u"Ann", 0},
                         {dialogstep::expectvalue, 5, {}, 0},
                         {dialogstep::expectstate, 9, {}, 0},
                         {dialogstep::ok, 0, {}, 0}});
    EXPECT_EQ(current().dlg.runmodal(base + testplugin::form, nullptr), 0);
    EXPECT_TRUE(host::ui::takedialogproblems().empty());
    std::vector<std::string> want = {
        code(dlgmsg_resid),   code(dlgmsg_data),          code(dlgmsg_declare),
        code(dlgmsg_opened),  code(dlgmsg_hit, 3, 1),     code(dlgmsg_hit, 4, 1),
        code(dlgmsg_hit, 7, 1), code(dlgmsg_hit, 8, 21), code(dlgmsg_validate),
        code(dlgmsg_accepted), code(dlgmsg_closing),
    };
    EXPECT_EQ(codes(testplugin::form), want);
    // What the callback read at "accepted": the radio group keeps one on.
    EXPECT_EQ(current().name, u"Ann");
    EXPECT_EQ(current().check, 1);
    EXPECT_EQ(current().radio, 7);
    EXPECT_EQ(current().popup, 2);
    EXPECT_EQ(events(), (std::vector<std::string>{"1 opened", "1 accepted"}));
    EXPECT_TRUE(host::ui::dialogs().empty());
}

TEST_F(Dialogs, RefusalKeepsTheDialogOpenAndCancelsAreAnswered)
{
    // An empty name is refused; the plan goes on and is accepted.
    host::ui::planmodal(base + testplugin::form, {{dialogstep::set, 3, u"", 0},
                                                  {dialogstep::ok, 0, {}, 0},
                                                  {dialogstep::set, 3, u"Bo", 0},
                                                  {dialogstep::click, 1, {}, 0}});
    // The plug-in presses OK for the user after the hit it handles.
    host::ui::planmodal(base + testplugin::form, {{dialogstep::set, 3, u"Zed", 0},
                                                  {dialogstep::click, 11, {}, 0},
                                                  {dialogstep::set, 3, u"never", 0}});
    // Cancel, and the Cancel button.
    host::ui::planmodal(base + testplugin::form, {{dialogstep::cancel, 0, {}, 0}});
    host::ui::planmodal(base + testplugin::form, {{dialogstep::click, 2, {}, 0}});
    auto& dlg = current().dlg;
    EXPECT_EQ(dlg.runmodal(base + testplugin::form, nullptr), 0);
    EXPECT_EQ(current().name, u"Bo");
    EXPECT_EQ(dlg.runmodal(base + testplugin::form, nullptr), 0);
    EXPECT_EQ(current().name, u"Zed");
    EXPECT_EQ(dlg.runmodal(base + testplugin::form, nullptr), -128);
    EXPECT_EQ(dlg.runmodal(base + testplugin::form, nullptr), -128);
    EXPECT_EQ(current().cancels, 2);
    EXPECT_TRUE(host::ui::takedialogproblems().empty());

    // No plan left: the dialog is cancelled and reported. A click on a
    // disabled item or on no item is reported too, and not taken.
    EXPECT_EQ(dlg.runmodal(base + testplugin::form, nullptr), -128);
    host::ui::planmodal(base + testplugin::form, {{dialogstep::click, 9, {}, 0},
                                                  {dialogstep::click, 42, {}, 0},
                                                  {dialogstep::cancel, 0, {}, 0}});
    EXPECT_EQ(dlg.runmodal(base + testplugin::form, nullptr), -128);
    std::vector<std::string> problems = host::ui::takedialogproblems();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("left open"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("item 9: disabled"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("item 42: no such item"), std::string::npos) << problems[2];
    EXPECT_EQ(events(), (std::vector<std::string>{"1 opened", "1 refused", "1 accepted",
                                                  "1 opened", "1 accepted",
                                                  "1 opened", "1 cancelled", "1 opened",
                                                  "1 cancelled", "1 opened", "1 unanswered",
                                                  "1 opened", "1 cancelled"}));
    // A dialog nobody registered, and a custom item's id, are no dialogs.
    EXPECT_EQ(dlg.runmodal(base + 9, nullptr), -43);
    EXPECT_EQ(dlg.runmodal(base + testplugin::pictureclass, nullptr), -43);
}

TEST_F(Dialogs, ParamWordStandsForTheCallersRecord)
{
    int16 record[2] = {21500, 0};
    host::ui::planmodal(base + testplugin::form, {{dialogstep::set, 3, u"x", 0},
                                                  {dialogstep::ok, 0, {}, 0}});
    ASSERT_EQ(current().dlg.runmodal(base + testplugin::form, record), 0);
    ASSERT_FALSE(current().messages.empty());
    for (const testplugin::message& m : current().messages)
        EXPECT_EQ(m.param, record) << m.code;
    // Once the dialog is closed its word stands for nothing.
    EXPECT_EQ(current().dlg.dialogparam(1), nullptr);
    EXPECT_EQ(current().dlg.dialogparam(0), nullptr);
}

TEST_F(Dialogs, ItemsByNumberByReferenceAndSlotsWithoutADialog)
{
    auto& dlg = current().dlg;
    auto d6 = hosttable<xtdlgsvc<6>>(6, xtif_dialog);
    // No dialog open: items are the service's slots, as before.
    const unsigned char latin[] = "\x05" "Caf\xE9!";
    EXPECT_EQ(d6.settext(21101, latin), 0);
    EXPECT_EQ(host::itemtext(21101), u"Caf\u00E9!");
    xtdlgref d = 0;
    EXPECT_EQ(dlg.frontdialog(&d), -43);

    ASSERT_EQ(dlg.openmodeless(base + testplugin::progress, nullptr, &d), 0);
    xtdlgref front = 0;
    ASSERT_EQ(dlg.frontdialog(&front), 0);
    EXPECT_EQ(front, d);
    xtdlgitem status = 0;
    ASSERT_EQ(dlg.dialogitem(d, 3, &status), 0);
    xtdlgitem none = 0;
    EXPECT_EQ(dlg.dialogitem(d, 77, &none), -43);

    // Face 6 writes by plain number into the front dialog; face 8 reads it
    // back through the reference; the slot of that number is untouched.
    EXPECT_EQ(d6.settext(3, latin), 0);
    unsigned char back[256] = {};
    ASSERT_EQ(d6.gettext(status, back), 0);
    EXPECT_EQ(std::memcmp(back, latin, 6), 0);
    EXPECT_FALSE(host::itemtext(3).has_value());
    // A plain number the dialog lacks makes that item; setprogress clamps.
    EXPECT_EQ(d6.setedittext(12, latin, 0), 0);
    xtdlgitem bar = 0;
    ASSERT_EQ(dlg.dialogitem(d, 4, &bar), 0);
    EXPECT_EQ(dlg.setprogress(bar, 250, 200), 0);
    EXPECT_EQ(dlg.setitemstate(2, itemstate_disabled), 0);

    std::vector<host::ui::dialogstate> open = host::ui::dialogs();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].id, base + testplugin::progress);
    EXPECT_EQ(open[0].resource, testplugin::progressres);
    EXPECT_FALSE(open[0].modal);
    std::vector<std::string> seen;
    for (const host::ui::dialogitem& i : open[0].items)
        seen.push_back(std::to_string(i.number) + " " + i.kind + " " + std::to_string(i.value) +
                       (i.enabled ? "" : " off"));
    EXPECT_EQ(seen, (std::vector<std::string>{"1 button 0", "2 button 0 off", "3 static 0",
                                              "4 progress 200", "12 edit 0"}));
    EXPECT_EQ(open[0].items[2].text, u"Caf\u00E9!");
    EXPECT_EQ(host::ui::shownlog().back().text, u"Caf\u00E9!");

    // The open dialog's rectangle is the dialog's own.
    xtrect r = {1, 2, 3, 4};
    EXPECT_EQ(dlg.setdlgrect(&r), 0);
    xtrect got = {};
    EXPECT_EQ(dlg.getdlgrect(&got), 0);
    EXPECT_EQ(got.right, 3);
    EXPECT_FALSE(host::dialogrect().has_value());

    // Closed: the closing message carries the item it closed as; the
    // reference and its items are gone.
    EXPECT_EQ(dlg.closemodeless(d, 2), 0);
    EXPECT_EQ(codes(testplugin::progress).back(), code(dlgmsg_closing, 2));
    EXPECT_EQ(dlg.closemodeless(d, 2), -43);
    EXPECT_EQ(dlg.settext(status, nullptr), 0); // no dialog open: a slot again
    int32 v = 5;
    EXPECT_EQ(dlg.getitemvalue(bar, &v), -43);
    EXPECT_EQ(v, 0);
}

TEST_F(Dialogs, ModelessStepsNowAndAsThePlugInPumps)
{
    auto& dlg = current().dlg;
    xtdlgref d = 0;
    ASSERT_EQ(dlg.openmodeless(base + testplugin::progress, nullptr, &d), 0);
    EXPECT_TRUE(host::ui::modelessstep({dialogstep::click, 0, {}, 0}));
    EXPECT_EQ(current().eights, 1);
    EXPECT_TRUE(host::ui::modelessstep({dialogstep::click, 2, {}, 0}));
    EXPECT_TRUE(current().stopped);
    EXPECT_FALSE(host::ui::modelessstep({dialogstep::click, 99, {}, 0}));
    EXPECT_TRUE(host::ui::modelessstep({dialogstep::cancel, 0, {}, 0}));
    EXPECT_FALSE(host::ui::modelessstep({dialogstep::click, 2, {}, 0}));
    host::ui::takedialogproblems();

    // Planned: two pumps pass, Stop comes at the third.
    host::ui::planmodeless(base + testplugin::progress,
                           {{dialogstep::wait, 0, {}, 2}, {dialogstep::click, 2, {}, 0}});
    testplugin::runprogress(10);
    EXPECT_TRUE(current().stopped);
    EXPECT_EQ(current().steps, 3);
    // The next run has no plan and runs to its end.
    testplugin::runprogress(4);
    EXPECT_FALSE(current().stopped);
    EXPECT_EQ(current().steps, 4);
    EXPECT_EQ(winqueuedmessages(), 0);
    EXPECT_TRUE(host::ui::dialogs().empty());
    EXPECT_TRUE(host::ui::takedialogproblems().empty());
}

TEST_F(Dialogs, PumpObserverFollowsEachPumpOfAModelessDialog)
{
    std::vector<int32> seen;
    host::ui::setpumpobserver([&] { seen.push_back(current().steps); });
    testplugin::runprogress(3);
    EXPECT_EQ(seen, (std::vector<int32>{1, 2, 3}));
    // with a plan the step is posted before the observer runs, and taken
    // by the pump after it
    seen.clear();
    host::ui::planmodeless(base + testplugin::progress, {{dialogstep::click, 2, {}, 0}});
    testplugin::runprogress(5);
    EXPECT_EQ(seen, (std::vector<int32>{1}));
    EXPECT_TRUE(current().stopped);
    // no dialog, removed, or reset: not called
    EXPECT_EQ(current().dlg.dialogwindow(current().progressref), nullptr);
    host::ui::setpumpobserver({});
    testplugin::runprogress(2);
    host::ui::setpumpobserver([&] { seen.push_back(-1); });
    host::ui::reset();
    ASSERT_TRUE(host::ui::activate(8, testplugin::activate));
    testplugin::runprogress(2);
    EXPECT_EQ(seen, (std::vector<int32>{1}));
}

TEST_F(Dialogs, PictureItemsAreDrawnByTheBoundClass)
{
    host::ui::planmodal(base + testplugin::form,
                        {{dialogstep::expectvalue, 10, {}, 1}, {dialogstep::cancel, 0, {}, 0}});
    EXPECT_EQ(current().dlg.runmodal(base + testplugin::form, nullptr), -128);
    std::vector<std::string> problems = host::ui::takedialogproblems();
    EXPECT_TRUE(problems.empty()) << problems.front(); // drawn once when shown
    EXPECT_EQ(current().creates, 1);
    EXPECT_EQ(current().measures, 1);
    EXPECT_EQ(current().draws, 1);
    EXPECT_EQ(current().disposes, 1);
    // The data the class handed over at create came back at dispose.
    EXPECT_EQ(current().disposeddata[0], testplugin::bitmap);
    EXPECT_EQ(current().disposeddata[1], 7);
    EXPECT_EQ(current().disposeddata[2], 9);
}

TEST_F(Dialogs, TheRunningModalDialogIsInFront)
{
    // While the form is open, a modeless dialog the plug-in opens is the
    // front one; its items take plain numbers.
    auto& dlg = current().dlg;
    host::ui::planmodal(base + testplugin::form, {{dialogstep::cancel, 0, {}, 0}});
    ASSERT_EQ(dlg.openmodeless(base + testplugin::progress, nullptr, &current().progressref), 0);
    EXPECT_EQ(dlg.runmodal(base + testplugin::form, nullptr), -128);
    std::vector<host::ui::dialogstate> open = host::ui::dialogs();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].id, base + testplugin::progress);
    // The form wrote its start text into its own field, not the progress dialog's.
    for (const host::ui::dialogitem& i : open[0].items)
        EXPECT_NE(i.text, u"start");
}

// ---- callbacks that close dialogs while the host is inside them ----

constexpr int32 kindraw = 99; // closeat: the picture item closes the dialog as it is drawn

struct closer {
    xtdlgsvc<8> dlg{};
    int32 modeless = 0, modal = 0; // the own ids of the two dialogs
    int32 closeat = -1;            // the message at which the dialog closes itself
    bool nested = false;           // the modal dialog runs itself again while it validates
    bool thenmodal = false;        // the modeless dialog runs the modal one once it closed itself
    bool closed = false;
    int32 after = 0;               // messages the modeless dialog got after it closed
    int32 depth = 0;
    xtdlgref ref = 0;              // the modeless dialog's reference, once open
};
closer cl;

xtdlgref frontref()
{
    xtdlgref d = 0;
    cl.dlg.frontdialog(&d);
    return d;
}

void closefront()
{
    cl.dlg.closemodeless(frontref(), 1);
    cl.closed = true;
}

// A modeless dialog with a picture item that closes itself at the chosen message.
int32 selfcloser(xtdlgmsg* m)
{
    if (cl.closed)
        cl.after++;
    if (m->code == dlgmsg_resid)
        m->notify = 300;
    if (m->code == dlgmsg_declare)
        cl.dlg.declareitem(frontref(), 5, itemkind_picture, 0);
    if (m->code == cl.closeat && !cl.closed) {
        closefront();
        xtdlgitem i = 0;
        EXPECT_EQ(cl.dlg.dialogitem(cl.ref, 2, &i), -43) << "its reference names nothing now";
        if (cl.thenmodal)
            cl.dlg.runmodal(cl.modal, nullptr);
    }
    return 0;
}

// A modal dialog that presses Cancel at the chosen message, or runs itself
// again while it validates.
int32 modalcloser(xtdlgmsg* m)
{
    if (m->code == dlgmsg_resid)
        m->notify = 400;
    if (m->code == cl.closeat)
        cl.dlg.pressitem(2);
    if (m->code == dlgmsg_validate && cl.nested && cl.depth < 20) {
        cl.depth++;
        cl.dlg.runmodal(cl.modal, nullptr);
    }
    return 0;
}

int32 closingpicture(xtitemmsg* m)
{
    if (m->code == itemmsg_draw && cl.closeat == kindraw && !cl.closed)
        closefront();
    return 0;
}

TEST_F(Dialogs, CallbacksThatCloseTheirDialogsMidMessage)
{
    const xthostrecord* h = host::hostrecord(8);
    int32 first = 0;
    ASSERT_EQ(h->allocids(3, &first), 0);
    const closer fresh = {current().dlg, first, first + 1};
    ASSERT_EQ(h->registerdialog(first, reinterpret_cast<void*>(selfcloser), 5, 200, 0), 0);
    ASSERT_EQ(h->registerdialog(first + 1, reinterpret_cast<void*>(modalcloser), 5, 200, 0), 0);
    ASSERT_EQ(h->registerdialog(first + 2, reinterpret_cast<void*>(closingpicture), 1, 200, 0), 0);
    ASSERT_EQ(fresh.dlg.binditemclass(xtitemclass_picture, first + 2), 0);

    // A modeless dialog closed by its own callback at each message of its
    // opening or by its picture item: it never opened.
    for (int32 at : {int32(dlgmsg_resid), int32(dlgmsg_data), int32(dlgmsg_declare),
                     int32(dlgmsg_opened), kindraw}) {
        SCOPED_TRACE(at);
        cl = fresh;
        cl.closeat = at;
        xtdlgref d = 77;
        EXPECT_EQ(cl.dlg.openmodeless(cl.modeless, nullptr, &d), 0);
        EXPECT_EQ(d, 0);
        EXPECT_TRUE(host::ui::dialogs().empty());
        EXPECT_EQ(cl.after, 0);
    }
    // Closed at a hit the user makes, then another dialog runs.
    cl = fresh;
    cl.closeat = dlgmsg_hit;
    cl.thenmodal = true;
    host::ui::planmodal(cl.modal, {{dialogstep::cancel, 0, {}, 0}});
    ASSERT_EQ(cl.dlg.openmodeless(cl.modeless, nullptr, &cl.ref), 0);
    EXPECT_TRUE(host::ui::modelessstep({dialogstep::click, 2, {}, 0}));
    EXPECT_TRUE(cl.closed);
    EXPECT_FALSE(host::ui::modelessstep({dialogstep::click, 2, {}, 0})) << "no dialog is open";
    EXPECT_EQ(cl.after, 0);

    // A modal dialog cancelled by its own press while it opens, and one
    // that runs itself again from its OK until the nesting stops it.
    for (int32 at : {int32(dlgmsg_data), int32(dlgmsg_declare), int32(dlgmsg_opened)}) {
        SCOPED_TRACE(at);
        cl = fresh;
        cl.closeat = at;
        EXPECT_EQ(cl.dlg.runmodal(cl.modal, nullptr), -128);
    }
    cl = fresh;
    cl.nested = true;
    for (int n = 0; n < 20; n++)
        host::ui::planmodal(cl.modal, {{dialogstep::click, 1, {}, 0}});
    EXPECT_EQ(cl.dlg.runmodal(cl.modal, nullptr), 0);
    EXPECT_GT(cl.depth, 1);
    EXPECT_TRUE(host::ui::dialogs().empty());
    host::ui::takedialogproblems();
}

} // namespace
