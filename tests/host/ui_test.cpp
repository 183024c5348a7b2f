// Tests of the host's user interface: activating a small plug-in of the
// test's own on each face (acceptance, start-up order, registrations,
// refusal), host events by priority, the menu service and the menu bar with
// choosemenu, the queue as the host pumps it (typing into the story, a
// shortcut through a hook and event command), the clock, the reset, and
// the built plug-in modules.

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "hosttest.h"
#include "host/model/document.h"
#include "host/ui/registry.h"
#include "host/ui/ui.h"
#include "win/winstandin.h"
#include "xtapi/xtactivate.h"
#include "xtapi/xtdialog.h"
#include "xtapi/xtdocument.h"
#include "xtapi/xtfile.h"
#include "xtapi/xtmenu.h"

namespace {

// ---- the test plug-in ----

constexpr int16 kshortcut = 0x0F00; // a command id the test plug-in answers with a typed «

// Holds both the switches a test sets to steer the plug-in and what its callbacks record. The host
// calls those callbacks as plain functions, so they reach this through the one global object
// rather than through an argument. Assigning a fresh plugstate{} restores the defaults, so
// switches have to be set after that and before activating.
struct plugstate {
    uint32 version = 0;           // the version word it asks for; 0: its face's own
    int32 api = xtapiversion;
    bool skipaccept = false;      // answers 0 without asking
    bool answerrefused = false;   // asks, then refuses all the same
    bool failregister = false;    // its registration fails after registering events
    // Copies of ownresfile and fileword from the activation record; the activation test expects
    // them positive and equal.
    int16 words[2] = {0, 0};
    const xthostrecord* host = nullptr;
    // Stays negative until startallocids has run, which is how startregister notices that it was
    // called too early.
    int32 base = -1;
    std::vector<std::string> log;
    // Filled by getinterface during registration. The copy stays here after a quit, so a test can
    // still call the service and see it refuse a disposed menu.
    xtmenusvc menu{};
    xtmenuref m = 0, sub = 0;
    int16 ids[5] = {};            // &One, separator, &Two, &Sub, &Host
    int16 subid = 0;              // &Inner
    int32 word = 0;
    // Starts at 1, which is neither success (0) nor the expected refusal (-43), so a shutdown
    // handler that did not run cannot pass for either.
    int32 removeanswer = 1;       // what removemenu answered at shutdown
    int adjusts = 0;
    // onadjust hands these to the menu service, so a change shows up at the next adjusting and not
    // at once.
    bool twoenabled = true, onechecked = true;
    std::vector<int16> commands;
};
plugstate ps;

// One table for each face, because the service's type depends on H. The fixture does not clear it:
// startregister fills it, and a test that activates no plug-in has to assign it before using
// newmenu or additem.
template <int H> xtdlgsvc<H> dlgof;

// Its address is what counts: the tests register it and compare the stored pointer.
int32 dummydialog(xtdlgmsg*)
{
    return 0;
}

// Hides how the faces take text. Face 6 wants a length byte followed by the characters, with a
// null pointer for an empty title; the others want a host string handle, which is created here and
// released after the call.
template <int H>
int32 newmenu(const char* title, xtmenuref* out)
{
    if constexpr (H == 6) {
        // "&Test" becomes the byte 5 followed by its five characters. The length has to fit in
        // that one byte, so a title may have at most 255 characters.
        unsigned char p[256] = {uint8(std::strlen(title))};
        std::memcpy(p + 1, title, p[0]);
        return dlgof<H>.newmenu(title[0] ? p : nullptr, out);
    } else {
        // Widens char by char, with no code page conversion, so the titles must be plain ASCII.
        std::u16string t(title, title + std::strlen(title));
        xthstr s = host::newhstr(t);
        int32 r = dlgof<H>.newmenu(s, out);
        host::releasehstr(s);
        return r;
    }
}

// Takes a new id from the dialog service, leaves it in *id for the caller and adds the item under
// it. A null text makes a separator, which uses up an id as well. The text is encoded as in
// newmenu.
template <int H>
void additem(xtmenuref m, int16* id, const char* text)
{
    dlgof<H>.newitemid(id);
    if (text == nullptr) {
        dlgof<H>.addmenuseparator(m, *id);
    } else if constexpr (H == 6) {
        unsigned char p[256] = {uint8(std::strlen(text))};
        std::memcpy(p + 1, text, p[0]);
        dlgof<H>.addmenuitem(m, *id, p);
    } else {
        std::u16string t(text, text + std::strlen(text));
        xthstr s = host::newhstr(t);
        dlgof<H>.addmenuitem(m, *id, s);
        host::releasehstr(s);
    }
}

// Builds the whole menu before showing it: items first, because attachsubmenu and onetimeitem name
// them by id, then the submenu, and the insertion into the bar last. ps.word receives the
// insertion word that removemenu needs later.
template <int H>
int32 oninstall(void*)
{
    ps.log.push_back("installmenus");
    newmenu<H>("&Test", &ps.m);
    additem<H>(ps.m, &ps.ids[0], "&One");
    additem<H>(ps.m, &ps.ids[1], nullptr);
    additem<H>(ps.m, &ps.ids[2], "&Two");
    additem<H>(ps.m, &ps.ids[3], "&Sub");
    additem<H>(ps.m, &ps.ids[4], "&Host");
    // The submenu gets an empty title; the text the user sees is that of the item &Sub, to which
    // it is attached below.
    newmenu<H>("", &ps.sub);
    additem<H>(ps.sub, &ps.subid, "&Inner");
    ps.menu.attachsubmenu(ps.m, ps.ids[3], ps.sub);
    // From here on &Host is expected to show as disabled, although onadjust does not touch it.
    ps.menu.onetimeitem(ps.m, ps.ids[4]);
    ps.menu.insertmenu(ps.m, menupos_plugins, &ps.word);
    return 0;
}

// Copies the two switches into the menu's state. The counter lets a test prove that the host
// adjusts once for each showing or choosing of a menu.
int32 onadjust(void*)
{
    ps.adjusts++;
    ps.menu.enableitem(ps.m, ps.ids[2], ps.twoenabled);
    ps.menu.checkitem(ps.m, ps.ids[0], ps.onechecked);
    return 0;
}

// A command; the shortcut types « into the current document's window.
int32 oncommand(void* record)
{
    auto* ev = static_cast<xtcmdevent*>(record);
    ps.commands.push_back(ev->command);
    if (ev->command == kshortcut && host::curdocument()) {
        // Posting only queues the character, so the story changes when the host pumps the queue
        // later, after this handler has returned. The lParam of 0 marks it as not coming from the
        // keyboard.
        PostMessageA(host::documentwindow(host::curdocument()->ref), WM_CHAR, 0xAB, 0);
        ev->handled = 1;
    }
    return 0;
}

// Runs before onshutdown when the host quits, so both menus are already gone by the time that
// handler uses ps.word and ps.m.
int32 ondispose(void*)
{
    ps.log.push_back("disposemenus");
    ps.menu.disposemenu(ps.m);
    ps.menu.disposemenu(ps.sub);
    return 0;
}

int32 onshutdown(void*)
{
    ps.log.push_back("shutdown");
    ps.removeanswer = ps.menu.removemenu(ps.word);
    ps.menu.disposemenu(ps.m); // a second time: nothing happens
    return 0;
}

// Takes two consecutive ids in one call: ps.base for the plain dialog callback and ps.base + 1 for
// the item callback. A failure refuses the whole activation.
int32 startallocids(xtstartuprec* rec)
{
    ps.log.push_back("allocids");
    return rec->host->allocids(2, &ps.base) == 0 ? 0 : int32(xtanswerrefused);
}

// Needs the ids from startallocids and then fetches the two service tables, whose sizes are passed
// along. Any failure refuses the activation, and the host then has to drop whatever was registered
// up to that point.
template <int H>
int32 startregister(xtstartuprec* rec)
{
    ps.log.push_back("register");
    ps.host = rec->host;
    if (ps.base < 0)
        return int32(xtanswerrefused); // its ids must come first
    using e = xtevents<H>;
    const xthostrecord* h = rec->host;
    if (h->getinterface(xtif_dialog, xtapilevel, xtapibuild, &dlgof<H>, sizeof dlgof<H>) != 0 ||
        h->getinterface(xtif_menu, xtapilevel, xtapibuild, &ps.menu, sizeof ps.menu) != 0 ||
        h->setregnumber(14) != 0)
        return int32(xtanswerrefused);
    // The order of these calls is visible to the tests: the list of registered events keeps it, so
    // installmenus is found at index 1 in spite of its priority of 300.
    h->registerevent(e::disposemenus, reinterpret_cast<void*>(ondispose), 5, 200, 0);
    h->registerevent(e::installmenus, reinterpret_cast<void*>(oninstall<H>), 5, 300, 0);
    h->registerevent(e::adjustmenus, reinterpret_cast<void*>(onadjust), 5, 200, 0);
    h->registerevent(e::command, reinterpret_cast<void*>(oncommand), 5, 200, 0);
    h->registerevent(e::shutdown, reinterpret_cast<void*>(onshutdown), 5, 200, 0);
    // Placed between the events and the dialogs, so that a refusal here leaves five event
    // registrations for the host to undo.
    if (ps.failregister)
        return int32(xtanswerrefused);
    h->registerdialog(ps.base, reinterpret_cast<void*>(dummydialog), 5, 200, 0);
    h->registerdialog(ps.base + 1, reinterpret_cast<void*>(dummydialog), 1, 200, 0);
    return 0;
}

// The entry point the host calls. It keeps the two file words, asks to be accepted and, if that
// succeeds, queues the two start-up callbacks that do the real work. The switches in ps make it
// break this sequence in the ways the refusal test needs.
template <int H>
uint32 testactivate(void* record)
{
    ps.log.push_back("activate");
    auto* r = static_cast<xtactivation*>(record);
    ps.words[0] = r->ownresfile;
    ps.words[1] = r->fileword;
    uint32 version = ps.version ? ps.version : xtversionword<H>::value;
    // With skipaccept set, the && stops before accept is called, so the function goes on and
    // answers 0 without having asked.
    if (!ps.skipaccept && !r->accept(xtpluginid, 0, ps.api, version, 0))
        return xtanswerrefused;
    if (ps.answerrefused)
        return xtanswerrefused;
    // This number comes back as activationnumber; the 14 that startregister sets is a separate
    // one, read back as registrationnumber.
    r->setnumber(200);
    // Both callbacks have the same priority, and the one added last is expected to run first.
    // startallocids therefore has to be added second: in the other order startregister would find
    // ps.base at -1 and refuse. Event handlers of equal priority run the other way round, in order
    // of registration.
    r->addstartup(startregister<H>, 5, 200, 0);
    r->addstartup(startallocids, 5, 200, 0);
    return 0;
}

// Picks the instantiation for a face; anything other than 8 or 7 gets that of face 6.
host::ui::activatefn testplugin(int face)
{
    switch (face) {
    case 8: return testactivate<8>;
    case 7: return testactivate<7>;
    default: return testactivate<6>;
    }
}

class Ui : public HostFixture {
protected:
    // Clears ps but not dlgof, order or keylog, so a test that reads one of the latter two empties
    // it first.
    void SetUp() override
    {
        HostFixture::SetUp();
        ps = plugstate{};
    }
};

// ---- activation ----

TEST_F(Ui, ActivationOnEveryFace)
{
    // The fixture prepares only the first round, so each face resets the host and the plug-in's
    // state itself.
    for (int face : {8, 7, 6}) {
        SCOPED_TRACE(face);
        host::reset();
        ps = plugstate{};
        ASSERT_TRUE(host::ui::activate(face, testplugin(face)));
        EXPECT_EQ(host::ui::activeface(), face);
        // The start-up callback that takes the ids ran before the one
        // using them; then the menus were installed, once.
        const std::vector<std::string> want = {"activate", "allocids", "register", "installmenus"};
        EXPECT_EQ(ps.log, want);
        EXPECT_GT(ps.words[0], 0);
        EXPECT_EQ(ps.words[1], ps.words[0]);
        EXPECT_EQ(host::ui::activationnumber(), 200);
        EXPECT_EQ(host::ui::registrationnumber(), 14);
        EXPECT_GE(ps.base, 0);
        EXPECT_EQ(host::ui::ownidbase(), ps.base);

        std::vector<host::ui::registration> events = host::ui::registeredevents();
        ASSERT_EQ(events.size(), 5u);
        // The event that installs menus is number 7 on face 6 and number 6 on faces 7 and 8.
        int32 install = face == 6 ? 7 : 6;
        EXPECT_EQ(events[1].what, install);
        EXPECT_EQ(events[1].priority, 300);
        EXPECT_EQ(events[1].face, face);
        ASSERT_EQ(host::ui::registereddialogs().size(), 2u);
        host::ui::registration d = host::ui::registered(ps.base);
        EXPECT_EQ(d.callback, reinterpret_cast<void*>(dummydialog));
        EXPECT_EQ(d.kind, xtcbkind_plain);
        EXPECT_EQ(host::ui::registered(ps.base + 1).kind, xtcbkind_item);
        // Just past the two ids taken, so the lookup answers an empty registration with a null
        // callback.
        EXPECT_EQ(host::ui::registered(ps.base + 2).callback, nullptr);
    }
}

TEST_F(Ui, RefusedOrFailedActivationLeavesNothing)
{
    // Each setup is a lambda without captures, which converts to a plain function pointer; it can
    // reach ps because that is a global.
    struct Case {
        const char* name;
        void (*setup)();
    };
    const Case cases[] = {
        {"the host refuses", [] { host::ui::setrefuse(true); }},
        {"another version word", [] { ps.version = 0x40C70013; }},
        {"another API version", [] { ps.api = 10; }},
        {"refused after asking", [] { ps.answerrefused = true; }},
        {"never asked", [] { ps.skipaccept = true; }},
        {"registration failed", [] { ps.failregister = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::reset();
        ps = plugstate{};
        // Has to follow the two resets, which would otherwise switch the refusal off again and
        // wipe the changes to ps.
        c.setup();
        EXPECT_FALSE(host::ui::activate(8, testplugin(8)));
        EXPECT_EQ(host::ui::activeface(), 0);
        EXPECT_TRUE(host::ui::registeredevents().empty());
        EXPECT_TRUE(host::ui::registereddialogs().empty());
        EXPECT_EQ(host::ui::ownidbase(), -1);
        EXPECT_TRUE(host::ui::menubar().empty());
        EXPECT_EQ(std::count(ps.log.begin(), ps.log.end(), "installmenus"), 0);
        // An answer of false means that no handler is left for the event.
        EXPECT_FALSE(host::ui::sendevent(xtevents<8>::shutdown, nullptr));
    }
    // No function or no such face: nothing is called.
    host::reset();
    ps = plugstate{};
    // The function is a valid one for face 8, so what fails here is the face number alone.
    EXPECT_FALSE(host::ui::activate(5, testplugin(8)));
    EXPECT_FALSE(host::ui::activate(8, nullptr));
    EXPECT_TRUE(ps.log.empty());
}

// ---- registration entries and events ----

std::vector<std::string> order;
// Three handlers that differ only in the letter they append, so that order spells out the sequence
// of calls.
int32 handlera(void*) { order.push_back("a"); return 0; }
int32 handlerb(void*) { order.push_back("b"); return 0; }
int32 handlerc(void*) { order.push_back("c"); return 0; }

TEST_F(Ui, EventsGoToHandlersByPriorityThenRegistration)
{
    order.clear();
    const xthostrecord* h = host::hostrecord(8);
    // The handler registered first has the highest number and is expected last: 200 goes before
    // 300, and b goes before c because it was registered earlier. The result is b, c, a.
    ASSERT_EQ(h->registerevent(10, reinterpret_cast<void*>(handlera), 5, 300, 0), 0);
    ASSERT_EQ(h->registerevent(10, reinterpret_cast<void*>(handlerb), 5, 200, 0), 0);
    ASSERT_EQ(h->registerevent(10, reinterpret_cast<void*>(handlerc), 5, 200, 0), 0);
    EXPECT_TRUE(host::ui::sendevent(10, nullptr));
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_FALSE(host::ui::sendevent(11, nullptr));

    struct Case {
        int face;
        int32 event;
        int32 answer;
    };
    // Whether an event number is accepted depends on the face: 177 is refused with -43 on face 8
    // and taken on face 6, and xtev6_fileobj is likewise taken on face 6 only.
    const Case cases[] = {
        {8, 142, 0}, {8, 143, -43}, {8, 177, -43}, {6, 177, 0}, {6, 187, 0}, {6, 121, 0},
        {8, 417, 0}, {6, 942, 0}, {8, xtev6_fileobj, -43}, {6, xtev6_fileobj, 0},
        {6, xtev6_docsaved, 0}, {7, 9999, -43}, {7, -1, -43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.face) + " " + std::to_string(c.event));
        EXPECT_EQ(host::hostrecord(c.face)->registerevent(c.event, reinterpret_cast<void*>(handlera),
                                                          5, 200, 0),
                  c.answer);
    }
    EXPECT_EQ(h->registerevent(10, nullptr, 5, 200, 0), -43);
}

TEST_F(Ui, OwnIdsAndDialogCallbacks)
{
    const xthostrecord* h = host::hostrecord(7);
    int32 first = -1, second = -1;
    // None, too many, or nowhere to put the answer: all three are refused with the out-of-memory
    // code.
    EXPECT_EQ(h->allocids(0, &first), xtnomem);
    EXPECT_EQ(h->allocids(1 << 20, &first), xtnomem);
    EXPECT_EQ(h->allocids(16, nullptr), xtnomem);
    ASSERT_EQ(h->allocids(16, &first), 0);
    ASSERT_EQ(h->allocids(2, &second), 0);
    // Ranges follow each other without a gap. The ids handed out are now first to first + 17, so
    // first - 1 and second + 2 below lie just outside on either side.
    EXPECT_EQ(second, first + 16);
    EXPECT_EQ(host::ui::ownidbase(), first);

    void* cb = reinterpret_cast<void*>(dummydialog);
    void* other = reinterpret_cast<void*>(handlera);
    EXPECT_EQ(h->registerdialog(first - 1, cb, 5, 200, 0), -43) << "an id not handed out";
    EXPECT_EQ(h->registerdialog(second + 2, cb, 5, 200, 0), -43);
    EXPECT_EQ(h->registerdialog(first, nullptr, 5, 200, 0), -43);
    // Kind 3 is refused, while 5 (plain) and 1 (item) are accepted below.
    EXPECT_EQ(h->registerdialog(first, cb, 3, 200, 0), -43);
    ASSERT_EQ(h->registerdialog(first, cb, 5, 200, 0), 0);
    ASSERT_EQ(h->registerdialog(second + 1, cb, 1, 200, 0), 0);
    ASSERT_EQ(h->registerdialog(first, other, 5, 200, 0), 0) << "a new callback replaces the old";
    std::vector<host::ui::registration> d = host::ui::registereddialogs();
    // Three registrations succeeded but two entries remain, because the third reused the id of the
    // first and took over its place in the list.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].what, first);
    EXPECT_EQ(d[0].callback, other);
    EXPECT_EQ(d[0].face, 7);
    EXPECT_EQ(d[1].kind, xtcbkind_item);

    // A reset forgets them and hands the same ids out again.
    host::reset();
    EXPECT_EQ(host::ui::ownidbase(), -1);
    EXPECT_EQ(host::ui::registered(first).callback, nullptr);
    int32 again = -1;
    // h was fetched before the reset, so the host record has to stay usable across one.
    ASSERT_EQ(h->allocids(1, &again), 0);
    EXPECT_EQ(again, first);
}

// ---- menus ----

TEST_F(Ui, MenuBarShowsTheStatesTheMenuServiceSet)
{
    ASSERT_TRUE(host::ui::activate(8, testplugin(8)));
    // Set after activation on purpose: the new state reaches the menu when menubar() makes the
    // host send the adjusting event.
    ps.twoenabled = false;
    ps.onechecked = true;
    int before = ps.adjusts;
    std::vector<host::ui::menubarmenu> bar = host::ui::menubar();
    EXPECT_EQ(ps.adjusts, before + 1) << "the menus are adjusted before they are shown";
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].title, u"&Test");
    const std::vector<host::ui::menuentry>& items = bar[0].items;
    ASSERT_EQ(items.size(), 5u);
    struct Want {
        const char16_t* text;
        bool separator, enabled, checked;
        size_t sub;
    };
    // &One is checked and &Two disabled through the switches in ps, and &Host is disabled by
    // onetimeitem. The separator has no text but counts as enabled, and &Sub reports one entry
    // below it.
    const Want want[] = {{u"&One", false, true, true, 0},
                         {u"", true, true, false, 0},
                         {u"&Two", false, false, false, 0},
                         {u"&Sub", false, true, false, 1},
                         {u"&Host", false, false, false, 0}};
    for (size_t i = 0; i < std::size(want); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].text, want[i].text);
        EXPECT_EQ(items[i].id, ps.ids[i]);
        EXPECT_EQ(items[i].separator, want[i].separator);
        EXPECT_EQ(items[i].enabled, want[i].enabled);
        EXPECT_EQ(items[i].checked, want[i].checked);
        EXPECT_EQ(items[i].sub.size(), want[i].sub);
    }
    EXPECT_EQ(items[3].sub[0].text, u"&Inner");
    EXPECT_EQ(items[3].sub[0].id, ps.subid);
}

TEST_F(Ui, ChoosingAMenuItem)
{
    ASSERT_TRUE(host::ui::activate(8, testplugin(8)));
    ps.twoenabled = false;
    // An index of 5 stands for ps.subid, which is not part of ps.ids; -1 means that no command may
    // reach the plug-in.
    struct Case {
        std::vector<std::u16string> path;
        const char* error;  // a part of the answer; "" for success
        int command;        // index into ps.ids, 5 the submenu item, -1 none
    };
    // Names match with or without the & that marks the shortcut letter. The error cases cover a
    // path that ends too early, one that goes on too long, and items that cannot be chosen.
    const Case cases[] = {
        {{u"&Test", u"&One"}, "", 0},
        {{u"Test", u"One"}, "", 0},
        {{u"&Test", u"&Sub", u"Inner"}, "", 5},
        {{u"&Test", u"&Two"}, "is disabled", -1},
        {{u"&Test", u"&Host"}, "is disabled", -1},
        {{u"&Test", u""}, "separator", -1},
        {{u"&Test", u"Three"}, "no item \"Three\"", -1},
        {{u"&Test", u"&Sub"}, "opens a submenu", -1},
        {{u"&Test", u"&One", u"More"}, "has no submenu", -1},
        {{u"&Test"}, "is a menu", -1},
        {{u"Other", u"&One"}, "no menu \"Other\"", -1},
        {{}, "no menu", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ps.commands.clear();
        int before = ps.adjusts;
        std::string answer = host::ui::choosemenu(c.path);
        if (*c.error == 0) {
            EXPECT_EQ(answer, "");
        } else {
            EXPECT_NE(answer.find(c.error), std::string::npos) << answer;
        }
        // The adjusting is checked even for choices that fail, since the host needs up-to-date
        // states to tell that an item is disabled. The empty path is left out of this check.
        if (!c.path.empty()) {
            EXPECT_EQ(ps.adjusts, before + 1);
        }
        if (c.command < 0) {
            EXPECT_TRUE(ps.commands.empty());
        } else {
            ASSERT_EQ(ps.commands.size(), 1u);
            EXPECT_EQ(ps.commands[0], c.command == 5 ? ps.subid : ps.ids[c.command]);
        }
    }
    // Adjusting enables the item again, and it can be chosen.
    ps.twoenabled = true;
    ps.commands.clear();
    // &Two is still disabled from the cases above; choosemenu adjusts first, so the switch takes
    // effect within this same call.
    EXPECT_EQ(host::ui::choosemenu({u"&Test", u"&Two"}), "");
    EXPECT_EQ(ps.commands, std::vector<int16>{ps.ids[2]});
}

TEST_F(Ui, QuittingDisposesThenShutsDown)
{
    ASSERT_TRUE(host::ui::activate(7, testplugin(7)));
    // Drops the start-up entries, so that the comparison below sees only what quitting causes.
    ps.log.clear();
    host::ui::quit();
    EXPECT_EQ(ps.log, (std::vector<std::string>{"disposemenus", "shutdown"}));
    // The menu left the bar when it was disposed, so its insertion word is gone.
    EXPECT_EQ(ps.removeanswer, -43);
    EXPECT_TRUE(host::ui::menubar().empty());
    EXPECT_EQ(host::ui::activeface(), 0);
    EXPECT_TRUE(host::ui::registeredevents().empty());
    EXPECT_EQ(ps.menu.enableitem(ps.m, ps.ids[0], 1), -43) << "a disposed menu";
    ps.log.clear();
    // With no plug-in active any more, a second quit sends no events.
    host::ui::quit();
    EXPECT_TRUE(ps.log.empty());
}

// Works on the service tables directly, without an activated plug-in, so no handler changes the
// menus in between.
TEST_F(Ui, MenuServiceChecksItsArguments)
{
    auto dlg = hosttable<xtdlgsvc<8>>(8, xtif_dialog);
    auto menu = hosttable<xtmenusvc>(8, xtif_menu);
    xtmenuref m = 0, s = 0;
    // newmenu and additem call through dlgof, which no activation has filled in this test.
    dlgof<8> = dlg;
    ASSERT_EQ(newmenu<8>("Bar", &m), 0);
    ASSERT_EQ(newmenu<8>("", &s), 0);
    int16 item = 0, subitem = 0;
    additem<8>(m, &item, "&Item");
    additem<8>(s, &subitem, "&Deeper");

    int32 word = 0, other = 0;
    EXPECT_EQ(menu.insertmenu(m, 10, &word), -43);
    EXPECT_EQ(menu.insertmenu(999, menupos_plugins, &word), -43);
    EXPECT_EQ(menu.insertmenu(m, menupos_plugins, nullptr), -43);
    ASSERT_EQ(menu.insertmenu(m, menupos_plugins, &word), 0);
    EXPECT_NE(word, 0);
    EXPECT_EQ(menu.insertmenu(m, menupos_plugins, &other), -43) << "already in the bar";
    ASSERT_EQ(host::ui::menubar().size(), 1u);
    EXPECT_EQ(host::ui::menubar()[0].title, u"Bar");

    EXPECT_EQ(menu.enableitem(m, int16(item + 100), 0), -43);
    EXPECT_EQ(menu.checkitem(999, item, 1), -43);
    // Attaching a menu to its own item is the shortest loop. The longer one is tried after s hangs
    // below m: attaching m below s would give m, s, m and so on without end.
    EXPECT_EQ(menu.attachsubmenu(m, item, m), -43);
    ASSERT_EQ(menu.attachsubmenu(m, item, s), 0);
    EXPECT_EQ(menu.attachsubmenu(s, subitem, m), -43) << "a menu cannot open itself";

    int16 c1 = 0, c2 = 0;
    ASSERT_EQ(menu.newcommandid(&c1), 0);
    ASSERT_EQ(menu.newcommandid(&c2), 0);
    EXPECT_NE(c1, c2);
    EXPECT_NE(c1, item);
    EXPECT_NE(c2, subitem);
    // A null pointer is answered with -1 here, not with the -43 used for the other bad arguments.
    EXPECT_EQ(menu.newcommandid(nullptr), -1);

    EXPECT_EQ(menu.removemenu(word), 0);
    EXPECT_EQ(menu.removemenu(word), -43);
    EXPECT_TRUE(host::ui::menubar().empty());
    ASSERT_EQ(menu.insertmenu(m, menupos_plugins, &other), 0);
    EXPECT_NE(other, word) << "a new insertion word";
    // Disposing of an attached submenu takes it out of its parent, while the parent stays in the
    // bar.
    menu.disposemenu(s);
    ASSERT_EQ(host::ui::menubar().size(), 1u);
    EXPECT_TRUE(host::ui::menubar()[0].items[0].sub.empty()) << "the disposed submenu is gone";
    // Disposing of the same menu again, or of reference 0, must do nothing.
    menu.disposemenu(m);
    menu.disposemenu(m);
    menu.disposemenu(0);
    EXPECT_TRUE(host::ui::menubar().empty());
    EXPECT_EQ(menu.insertmenu(m, menupos_plugins, &other), -43);

    // With a count of 0 the very next call in the menu group fails.
    host::failafter(host::group::menu, 0);
    EXPECT_EQ(menu.newcommandid(&c1), xtnomem);
    // Refused calls are counted too: two that succeeded, one with a null pointer and one that ran
    // into the forced failure make 4.
    EXPECT_EQ(host::callcount(host::group::menu, "newcommandid"), 4);
}

TEST_F(Ui, HostModeAndTheMasterViewQuery)
{
    auto d8 = hosttable<xtdocsvc<8>>(8, xtif_document);
    auto d6 = hosttable<xtdocsvc<6>>(6, xtif_document);
    EXPECT_EQ(d8.hostmode(), 1);
    // The mode belongs to the host and not to a face: it is set once and read back through the
    // table of face 6.
    host::sethostmode(3);
    EXPECT_EQ(d6.hostmode(), 3);

    // Any value other than 0 and 1 will do; finding it unchanged shows that a failed query leaves
    // the output alone.
    int32 yes = 7;
    EXPECT_EQ(d6.curshowsmasters(&yes), -43) << "no document";
    EXPECT_EQ(yes, 7);
    host::document& d = host::newdocument();
    ASSERT_EQ(d6.curshowsmasters(&yes), 0);
    EXPECT_EQ(yes, 0);
    d.showmasters = true;
    ASSERT_EQ(d6.curshowsmasters(&yes), 0);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(d6.curshowsmasters(nullptr), -43);
    host::failafter(host::group::document, 0);
    EXPECT_EQ(d6.curshowsmasters(&yes), xtnomem);

    host::reset();
    EXPECT_EQ(d8.hostmode(), 1);
}

// ---- the queue: typing, shortcuts, the clock ----

TEST_F(Ui, CharactersTypeIntoTheCurrentStory)
{
    // The story starts as text with start to end selected; ch is then posted, and want and caret
    // are the text and the insertion point expected afterwards.
    struct Case {
        int face;
        const char16_t* text;
        int32 start, end;
        WPARAM ch;
        const char16_t* want;
        int32 caret;
    };
    // A character replaces the selection: in "abc" with 0 to 2 selected, Z gives "Zc" and the
    // caret lands at 1. A carriage return is typed, but the control character 0x07 is dropped.
    // Faces 7 and 8 take a 16-bit unit, so 0x10000 is ignored. Face 6 takes a single byte, where
    // 0x80 becomes U+20AC as in Windows-1252 and 0x2264 is too large.
    const Case cases[] = {
        {8, u"ab", 1, 1, 'X', u"aXb", 2},
        {8, u"abc", 0, 2, 'Z', u"Zc", 1},
        {7, u"ab", 2, 2, 0x2264, u"ab\u2264", 3},
        {8, u"ab", 1, 1, '\r', u"a\rb", 2},
        {8, u"ab", 1, 1, 0x07, u"ab", 1},
        {8, u"ab", 1, 1, 0x10000, u"ab", 1},
        {6, u"ab", 1, 1, 0x80, u"a\u20ACb", 2},
        {6, u"ab", 0, 0, 0xAB, u"\u00ABab", 1},
        {6, u"ab", 0, 0, 0x2264, u"ab", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " " << c.ch);
        host::reset();
        ps = plugstate{};
        ASSERT_TRUE(host::ui::activate(c.face, testplugin(c.face)));
        host::document& d = host::newdocument();
        host::box& b = host::addtextbox(d, c.text);
        host::story* s = host::boxstory(b.ref);
        s->select(c.start, c.end);
        ASSERT_TRUE(PostMessageA(host::documentwindow(d.ref), WM_CHAR, c.ch, 0));
        // PostMessageA has only queued the character; the text changes while the queue is pumped.
        host::ui::pump();
        EXPECT_EQ(s->text(), c.want);
        EXPECT_EQ(s->selstart(), c.caret);
        EXPECT_EQ(s->selend(), c.caret);
    }

    // Only the current box's document's window types; a system character never.
    host::reset();
    // The document created last holds the current box, so the window of d1 gets a character it
    // must ignore, and that of d2 gets one of the system kind.
    host::document& d1 = host::newdocument();
    host::box& b1 = host::addtextbox(d1, u"one");
    host::document& d2 = host::newdocument();
    host::addtextbox(d2, u"two");
    PostMessageA(host::documentwindow(d1.ref), WM_CHAR, 'x', 0);
    PostMessageA(host::documentwindow(d2.ref), WM_SYSCHAR, 'y', 0);
    host::ui::pump();
    EXPECT_EQ(host::boxstory(b1.ref)->text(), u"one");
    EXPECT_NE(host::curbox()->ref, b1.ref);
    EXPECT_EQ(host::boxstory(host::curbox()->ref)->text(), u"two");
}

// A stand-in accelerator: Alt+'\' from the keyboard (lParam not 0) becomes
// the shortcut's command, sent to the main window, and is swallowed.
std::vector<UINT> keylog;
LRESULT shortcuthook(int code, WPARAM wparam, LPARAM lparam)
{
    auto* m = reinterpret_cast<MSG*>(lparam);
    // A message that is only peeked at passes the hook too and comes back when it is removed;
    // acting on removal alone avoids logging it or sending the command twice.
    if (code == HC_ACTION && wparam == PM_REMOVE) {
        keylog.push_back(m->message);
        if (m->message == WM_SYSCHAR && m->wParam == '\\' && m->lParam != 0) {
            // SendMessageA returns only after the command has been handled, so oncommand has
            // already posted its character by the next line. The 1 in the high word marks the
            // command as coming from an accelerator.
            SendMessageA(host::mainwindow(), WM_COMMAND, MAKEWPARAM(unsigned(kshortcut), 1), 0);
            // A hook of this kind cannot remove a message from the queue, so it turns it into one
            // that does nothing.
            m->message = WM_NULL;
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

TEST_F(Ui, KeysThroughTheHookAndEventCommandIntoTheStory)
{
    ASSERT_TRUE(host::ui::activate(8, testplugin(8)));
    host::document& d = host::newdocument();
    host::box& b = host::addtextbox(d, u"");
    host::story* s = host::boxstory(b.ref);
    // The hook is not removed here; resetting the user interface drops live hooks.
    ASSERT_NE(SetWindowsHookExA(WH_GETMESSAGE, shortcuthook, nullptr, GetCurrentThreadId()), nullptr);

    // A plain key types its character.
    keylog.clear();
    host::ui::presskey(0xDC, u'\\');
    EXPECT_EQ(s->text(), u"\\");
    EXPECT_EQ(keylog, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_TRUE(ps.commands.empty());

    // With Alt the hook makes it the command, whose handler posts « (lParam 0).
    keylog.clear();
    host::ui::holdkeys({VK_MENU});
    EXPECT_NE(GetAsyncKeyState(VK_MENU) & 0x8000, 0);
    host::ui::presskey(0xDC, u'\\');
    EXPECT_EQ(s->text(), u"\\\u00AB");
    EXPECT_EQ(ps.commands, std::vector<int16>{kshortcut});
    // WM_SYSCHAR is in the log because the hook records a message before rewriting it. The WM_CHAR
    // comes last because the handler posted it while the key's release was already waiting in the
    // queue.
    EXPECT_EQ(keylog, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_CHAR}));

    // Another Alt key: the character is the host's, nothing is typed.
    host::ui::presskey('Q', u'q');
    EXPECT_EQ(s->text(), u"\\\u00AB");
    host::ui::holdkeys({});
    EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);

    // The focus window takes keys before the document's window.
    HWND focus = winnewwindow();
    // The window belongs to no document, so the key that goes to it must leave the story as it
    // was.
    SetFocus(focus);
    host::ui::presskey('A', u'a');
    EXPECT_EQ(s->text(), u"\\\u00AB");
}

TEST_F(Ui, VirtualClockAdvancesAtEveryPoll)
{
    EXPECT_EQ(host::ui::tickcount(), 0u);
    host::ui::pump(); // one poll of an empty queue
    EXPECT_EQ(host::ui::tickcount(), 1u);
    // From now on each poll adds 16 ticks instead of 1. The clock stands at 1, so advancing it by
    // 100 gives 101.
    host::ui::setclock(true, 16);
    host::ui::advanceclock(100);
    EXPECT_EQ(host::ui::tickcount(), 101u);
    // A character of 0 means that no WM_CHAR is made, which leaves key down and key up. With the
    // empty poll that is three steps of 16, so the clock ends at 101 + 48 = 149.
    host::ui::presskey('A', 0); // two messages and the poll that finds none
    EXPECT_EQ(host::ui::tickcount(), 101u + 3 * 16);
    EXPECT_EQ(GetTickCount(), host::ui::tickcount());
    host::reset();
    EXPECT_EQ(host::ui::tickcount(), 0u);
}

TEST_F(Ui, ResetLeavesAFreshUserInterface)
{
    // First disturbs every piece of state checked below: an active plug-in, a hook, a queued
    // message, a held key, the clock and its step, the refusal switch and the focus.
    ASSERT_TRUE(host::ui::activate(8, testplugin(8)));
    host::document& d = host::newdocument();
    ASSERT_NE(SetWindowsHookExA(WH_GETMESSAGE, shortcuthook, nullptr, GetCurrentThreadId()), nullptr);
    PostMessageA(host::documentwindow(d.ref), WM_CHAR, 'x', 0);
    host::ui::holdkeys({VK_CONTROL});
    host::ui::setclock(true, 5);
    host::ui::advanceclock(77);
    host::ui::setrefuse(true);
    SetFocus(winnewwindow());
    ps.log.clear();

    // Resets the user interface alone; the wider host::reset is tried at the end of the test.
    host::ui::reset();
    EXPECT_TRUE(ps.log.empty()) << "no quit events";
    EXPECT_EQ(host::ui::activeface(), 0);
    EXPECT_TRUE(host::ui::menubar().empty());
    EXPECT_TRUE(host::ui::registeredevents().empty());
    EXPECT_EQ(winlivehooks(), 0);
    EXPECT_EQ(winqueuedmessages(), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(host::ui::tickcount(), 0u);
    // One poll moves the clock by the current step, which shows that the 5 set above is gone.
    host::ui::pump();
    EXPECT_EQ(host::ui::tickcount(), 1u) << "step 1 again";
    ps = plugstate{};
    EXPECT_TRUE(host::ui::activate(8, testplugin(8))) << "the refusal switch is off";

    // The host's reset drops the plug-in too; the main window keeps its procedure.
    host::reset();
    EXPECT_EQ(host::ui::activeface(), 0);
    EXPECT_TRUE(host::ui::menubar().empty());
    EXPECT_NE(winwindowproc(host::mainwindow()), nullptr);
}

// ---- the built modules ----

TEST_F(Ui, EachBuiltModuleLoadsActivatesAndTakesItsShortcuts)
{
    std::string error;
    EXPECT_EQ(host::ui::loadmodule("/nonexistent/morvit.so", &error), nullptr);
    EXPECT_FALSE(error.empty());

    // A comma-separated list of face numbers; each one selects the file morvit<number>.so and is
    // also the face to activate it on.
    std::stringstream builds(MORVIT_MODULE_HOSTS);
    for (std::string h; std::getline(builds, h, ',');) {
        SCOPED_TRACE(h);
        host::reset();
        int face = std::stoi(h);
        std::string path = std::string(MORVIT_MODULES) + "/morvit" + h + ".so";
        host::ui::activatefn fn = host::ui::loadmodule(path, &error);
        ASSERT_NE(fn, nullptr) << error;
        host::document& d = host::newdocument();
        host::box& b = host::addtextbox(d, u"x");
        host::story* s = host::boxstory(b.ref);
        // Puts the insertion point behind the x, so that the characters typed below are appended
        // in order.
        s->select(1, 1);

        ASSERT_TRUE(host::ui::activate(face, fn));
        EXPECT_EQ(host::ui::activeface(), face);
        EXPECT_GE(host::ui::ownidbase(), 0);
        EXPECT_FALSE(host::ui::registeredevents().empty());
        EXPECT_FALSE(host::ui::registereddialogs().empty());
        EXPECT_EQ(winlivehooks(), 1);
        std::vector<host::ui::menubarmenu> bar = host::ui::menubar();
        ASSERT_EQ(bar.size(), 1u);
        EXPECT_EQ(bar[0].title, u"&Morvit");

        // Alt+"\" and Alt+"<" through the plug-in's hook and accelerators,
        // event command and the characters it posts; a plain key types itself.
        host::ui::holdkeys({VK_MENU});
        host::ui::presskey(0xDC, u'\\');
        host::ui::presskey(0xBC, u'<');
        host::ui::holdkeys({});
        host::ui::presskey('A', u'a');
        // Alt+"\" adds U+00AB, Alt+"<" adds the two characters "<=", and the plain key adds a,
        // each behind the x that was there from the start.
        EXPECT_EQ(s->text(), u"x\u00AB<=a");

        // Quitting runs handlers whose code lies in the module, so it has to come before unload.
        // The hook must be gone by then as well, since its procedure would vanish with the module.
        host::ui::quit();
        EXPECT_TRUE(host::ui::menubar().empty());
        EXPECT_EQ(winlivehooks(), 0);
        host::ui::unload();
    }
}

} // namespace
