// Activation: the export's acceptance request and its start-up callbacks,
// a refusal that leaves nothing registered, the ids, events and dialog
// callbacks registered by an accepted plug-in, and the steps whose failure
// ends activation before anything is registered.
#include <fstream>

#include "foundation/files.h"
#include "shelltest.h"

namespace {

// ---- an activation record and a host record of the test's own ----

struct acceptcall {
    uint32 id;
    int32 a, api;
    uint32 version;
    int32 b;
};

// A start-up callback as the plug-in offered it, with its three numbers. fn is kept so that
// runstartups can call it later.
struct startupcall {
    xtstartupfn fn;
    int32 kind, priority, zero;
};

// Shared by the fake entries below, which are plain functions and have no argument to carry a
// test's state. Assigning fakestate{} empties the lists, zeroes the counters and sets answer back
// to true. SetUp does this, and so do the loops that activate more than once; otherwise the counts
// of one round would add to those of the next.
struct fakestate {
    bool answer = true;
    std::vector<acceptcall> accepts;
    std::vector<int32> numbers;
    std::vector<startupcall> startups;
    int32 events = 0, dialogs = 0;
} fake;

// Records the request before answering, so the arguments of a refused request can be checked as
// well.
int32 fakeaccept(uint32 id, int32 a, int32 api, uint32 version, int32 b)
{
    fake.accepts.push_back({id, a, api, version, b});
    return fake.answer ? 1 : 0;
}

void fakesetnumber(int32 n)
{
    fake.numbers.push_back(n);
}

// Only stores the callback. It runs when a test calls runstartups, which leaves time to look at
// the list first.
int32 fakeaddstartup(xtstartupfn fn, int32 kind, int32 priority, int32 zero)
{
    fake.startups.push_back({fn, kind, priority, zero});
    return 0;
}

// Takes the place of registerevent in the host record and passes nothing on, so these handlers
// reach no host list and fake.events is the only trace of them.
int32 countevent(int32, void*, int32, int32, int32)
{
    fake.events++;
    return 0;
}

int32 countdialog(int32, void*, int32, int32, int32)
{
    fake.dialogs++;
    return 0;
}

// An allocids that fails: the error is the return value, and the output is still set, to 0.
int32 refuseids(int32, int32* first)
{
    *first = 0;
    return -108;
}

// Gives the same base whatever count is asked for, so that shell.idbase can be compared with
// exactly 0x4000.
int32 giveids(int32, int32* first)
{
    *first = 0x4000;
    return 0;
}

// Rejects the registration number. A null setregnumber is a different failure and has its own case
// below.
int32 refusenumber(int32)
{
    return -1;
}

int32 acceptnumber(int32)
{
    return 0;
}

// The real host's interfaces, but the menu service refused.
int32 nomenus(uint32 id, int32 level, int32 build, void* table, int32 size)
{
    // Every other request goes on to the host's own entry, so the refused menu table is the only
    // difference from a normal start.
    if (id == xtif_menu)
        return -1;
    return host::hostrecord(MORVIT_HOST)->getinterface(id, level, build, table, size);
}

class Activation : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // ShellTest::SetUp leaves the plug-in activated, as the plain ShellTest cases need it.
        // Here it has to go, or its hook and registrations would show up where these tests expect
        // none.
        host::ui::quit();
        fake = fakestate{};
    }
    // The host record of this face with the registration entries counted.
    static xthostrecord countingrecord()
    {
        // A copy, so that the entries replaced here, and those a case spoils afterwards, leave the
        // host's own record as it is.
        xthostrecord r = *host::hostrecord(MORVIT_HOST);
        r.allocids = giveids;
        r.registerevent = countevent;
        r.registerdialog = countdialog;
        r.setregnumber = acceptnumber;
        return r;
    }
    // The start-up callbacks as a host runs them: the last registered first.
    static int32 runstartups(const xthostrecord* host)
    {
        xtstartuprec rec = {host};
        int32 answer = 0;
        // XTActivateCallback adds xtregister first and xtallocids second, so going backwards runs
        // xtallocids before xtregister. The first answer other than 0 ends the loop: when
        // xtallocids fails, xtregister is not called at all.
        for (auto it = fake.startups.rbegin(); it != fake.startups.rend() && answer == 0; ++it)
            answer = it->fn(&rec);
        return answer;
    }
};

// Activates twice, refused and then accepted. The request must go out once with the same five
// arguments each time; only after an acceptance may the number be set and the start-up callbacks
// be added.
TEST_F(Activation, AsksForThisBuildAndRespectsARefusal)
{
    // The word depends on the host face, and only its upper half differs: 0x40C7 for 8, 0x40A2 for
    // 7 and 0x4050 otherwise, each followed by 0x0014.
    const uint32 versionword = MORVIT_HOST == 8 ? 0x40C70014 : MORVIT_HOST == 7 ? 0x40A20014 : 0x40500014;
    for (bool accepted : {false, true}) {
        SCOPED_TRACE(accepted ? "accepted" : "refused");
        fake = fakestate{};
        fake.answer = accepted;
        // 3 and 4 differ so that the last two checks notice if resfileword and fileword were
        // swapped.
        xtactivation act = {3, 4, fakeaccept, fakesetnumber, fakeaddstartup};
        uint32 answer = XTActivateCallback(&act);
        ASSERT_EQ(fake.accepts.size(), 1u);
        const acceptcall& c = fake.accepts[0];
        EXPECT_EQ(c.id, 0x43504941u);
        EXPECT_EQ(c.a, 0);
        EXPECT_EQ(c.api, 11);
        EXPECT_EQ(c.version, versionword);
        EXPECT_EQ(c.b, 0);
        if (!accepted) {
            EXPECT_EQ(answer, 0x51000401u);
            EXPECT_TRUE(fake.numbers.empty());
            EXPECT_TRUE(fake.startups.empty());
            continue;
        }
        EXPECT_EQ(answer, 0u);
        EXPECT_EQ(fake.numbers, std::vector<int32>{200});
        ASSERT_EQ(fake.startups.size(), 2u);
        EXPECT_EQ(fake.startups[0].fn, xtregister);
        EXPECT_EQ(fake.startups[1].fn, xtallocids);
        for (const startupcall& s : fake.startups) {
            EXPECT_EQ(s.kind, 5);
            EXPECT_EQ(s.priority, 200);
            EXPECT_EQ(s.zero, 0);
        }
        EXPECT_EQ(shell.resfileword, 3);
        EXPECT_EQ(shell.fileword, 4);
    }
}

// No record, one without the accept entry and one without the start-up entry all give the same
// answer as a refusal. The lists are read once at the end and so cover the three calls;
// fakesetnumber is present in two of them and must still not be called.
TEST_F(Activation, AnIncompleteRecordIsRefused)
{
    EXPECT_EQ(XTActivateCallback(nullptr), 0x51000401u);
    xtactivation noaccept = {1, 1, nullptr, fakesetnumber, fakeaddstartup};
    EXPECT_EQ(XTActivateCallback(&noaccept), 0x51000401u);
    xtactivation nostartup = {1, 1, fakeaccept, fakesetnumber, nullptr};
    EXPECT_EQ(XTActivateCallback(&nostartup), 0x51000401u);
    EXPECT_TRUE(fake.numbers.empty());
    EXPECT_TRUE(fake.startups.empty());
}

TEST_F(Activation, ARefusingHostKeepsNothingOfThePlugIn)
{
    host::ui::setrefuse(true);
    EXPECT_FALSE(host::ui::activate(MORVIT_HOST, XTActivateCallback));
    // Taken back at once, so that nothing after this call meets a refusing host.
    host::ui::setrefuse(false);
    EXPECT_EQ(host::ui::activeface(), 0);
    EXPECT_TRUE(host::ui::registeredevents().empty());
    EXPECT_TRUE(host::ui::registereddialogs().empty());
    EXPECT_TRUE(host::ui::menubar().empty());
    EXPECT_EQ(host::ui::activationnumber(), -1);
    EXPECT_EQ(winlivehooks(), 0);
    EXPECT_EQ(winliveaccels(), 0);
}

// XTActivateCallback itself succeeds in each case, because fake.answer is true. The spoilt step
// shows up later, when runstartups hands the changed host record to the callbacks.
TEST_F(Activation, FailedCoreStepsEndActivationBeforeAnyRegistration)
{
    // Gives the start-up a preferences file to open. Without it, a count of 0 open files could
    // simply mean that there was nothing to open.
    std::ofstream(winfolder / "Morvit.prf") << "settings";
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain pointer. A case
        // may ignore the record and make the host fail instead, as the last one does.
        void (*spoil)(xthostrecord*);
    };
    const Case cases[] = {
        {"no own ids", [](xthostrecord* r) { r->allocids = refuseids; }},
        {"an interface refused", [](xthostrecord* r) { r->getinterface = nomenus; }},
        {"the number 14 refused", [](xthostrecord* r) { r->setregnumber = refusenumber; }},
        {"no registration number", [](xthostrecord* r) { r->setregnumber = nullptr; }},
        {"the Windows layer cannot start",
         [](xthostrecord*) { host::failafter(host::group::resource, 0, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake = fakestate{};
        xthostrecord rec = countingrecord();
        c.spoil(&rec);
        xtactivation act = {1, 1, fakeaccept, fakesetnumber, fakeaddstartup};
        ASSERT_EQ(XTActivateCallback(&act), 0u);
        EXPECT_EQ(runstartups(&rec), int32(0x51000401));
        // Takes back the failure set by the last case, which would otherwise also hit the unspoilt
        // run below.
        host::failafter(host::group::resource, -1);
        EXPECT_EQ(fake.events, 0);
        EXPECT_EQ(fake.dialogs, 0);
        EXPECT_EQ(winlivehooks(), 0);
        EXPECT_EQ(host::openfiles(), 0);  // the preferences file is not left open
    }

    // The same record unspoilt registers everything.
    fake = fakestate{};
    // This run also proves the counters: since they rise here, the zeros above come from the
    // spoilt step and not from entries that are never reached.
    xthostrecord rec = countingrecord();
    xtactivation act = {1, 1, fakeaccept, fakesetnumber, fakeaddstartup};
    ASSERT_EQ(XTActivateCallback(&act), 0u);
    EXPECT_EQ(runstartups(&rec), 0);
    EXPECT_EQ(shell.idbase, 0x4000);
    // host 6 also registers the five document-file events of its cache
    EXPECT_EQ(fake.events, MORVIT_HOST == 6 ? 25 : 20);
    // Fifteen dialog callbacks and the one for the picture item.
    EXPECT_EQ(fake.dialogs, 16);
    EXPECT_EQ(winlivehooks(), 1);
    // Called directly because countevent kept the handlers from the host, which therefore has no
    // shutdown handler to call. Without this the hook would outlive the test.
    xtshutdown(nullptr);
    EXPECT_EQ(winlivehooks(), 0);
    EXPECT_EQ(host::openfiles(), 0);
}

// Looks at the plug-in that ShellTest::SetUp activated. The host's lists are compared entry by
// entry, so the order counts as much as the handlers.
TEST_F(ShellTest, RegistersIdsEventsAndCallbacksInOrder)
{
    int32 base = host::ui::ownidbase();
    ASSERT_GE(base, 0);
    EXPECT_EQ(shell.idbase, base);
    EXPECT_EQ(host::ui::activationnumber(), 200);
    EXPECT_EQ(host::ui::registrationnumber(), 14);

    struct Want {
        int32 event;
        xteventfn handler;
        int32 priority;
    };
    // The host 6 face numbers some of its events differently.
    const bool h6 = MORVIT_HOST == 6;
    std::vector<Want> want = {
        {h6 ? 6 : 5, disposemenus, 200}, {h6 ? 7 : 6, installmenus, 300},
        {h6 ? 8 : 7, adjustmenus, 200},  {618, menucommand, 200},
        {h6 ? 121 : 87, convertowndata, 200},
    };
    // Eleven events on either face: 132 to 142, or 177 to 187 on host 6. With the five before and
    // the four after, the list has 20 entries.
    for (int32 e = h6 ? 177 : 132; e <= (h6 ? 187 : 142); e++)
        want.push_back({e, owndataquery, 200});
    want.push_back({12, notehostevent, 200});
    want.push_back({11, notehostevent, 200});
    want.push_back({10, xtnoop, 200});
    want.push_back({4, xtshutdown, 200});
    std::vector<host::ui::registration> events = host::ui::registeredevents();
    // More entries are allowed because host 6 adds five document-file events. They must come after
    // these 20, since the comparison goes by position.
    ASSERT_GE(events.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].what, want[i].event);
        EXPECT_EQ(events[i].callback, reinterpret_cast<void*>(want[i].handler));
        EXPECT_EQ(events[i].kind, 5);
        EXPECT_EQ(events[i].priority, want[i].priority);
    }

    // The position is the offset from the id base: prefsdialogcb belongs to base + 0, hfdialogcb
    // to base + 8, aboutdialogcb to base + 12. Moving an entry changes the id its dialog is opened
    // with.
    const xtdlgfn callbacks[] = {prefsdialogcb,   prefsdatacb,    prefsviewcb,   prefsrangecb,
                                 prefsgeneralcb,  namestorycb,    namesubstorycb, findstorycb,
                                 hfdialogcb,      hfprogresscb,   importprogresscb, askdialogcb,
                                 aboutdialogcb,   importoptionscb, addimportpanel};
    std::vector<host::ui::registration> dialogs = host::ui::registereddialogs();
    ASSERT_EQ(dialogs.size(), 16u);
    for (int32 n = 0; n < 15; n++) {
        SCOPED_TRACE(n);
        EXPECT_EQ(dialogs[size_t(n)].what, base + n);
        EXPECT_EQ(dialogs[size_t(n)].callback, reinterpret_cast<void*>(callbacks[n]));
        EXPECT_EQ(dialogs[size_t(n)].kind, 5);
        EXPECT_EQ(dialogs[size_t(n)].priority, 200);
    }
    // Outside the loop because its kind is 1 and not 5; it is also the one bound through
    // binditemclass.
    EXPECT_EQ(dialogs[15].what, base + 15);
    EXPECT_EQ(dialogs[15].callback, reinterpret_cast<void*>(pictureitemcb));
    EXPECT_EQ(dialogs[15].kind, 1);
    EXPECT_EQ(host::callcount(host::group::dialog, "binditemclass"), 1);

    EXPECT_NE(shell.hook, nullptr);
    EXPECT_EQ(winlivehooks(), 1);
    EXPECT_EQ(shell.mackeys, 1);  // no ini file: the shortcuts are on
}

// Activation has to succeed in all four combinations. The last one has both services present, so
// they are on again when the loop ends.
TEST_F(ShellTest, OptionalServicesMissingOnlySwitchTheirFlagsOff)
{
    struct Case {
        bool view, boxdata;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << ", box data " << c.boxdata);
        host::setviewservice(c.view);
        host::setboxdataservice(c.boxdata);
        ASSERT_TRUE(host::ui::activate(MORVIT_HOST, XTActivateCallback));
        // Each flag follows its own service, so view without box data gives true and false. On
        // host 6 both stay false whatever is offered.
        EXPECT_EQ(xt.hasview, c.view && MORVIT_HOST != 6);
        EXPECT_EQ(xt.hasboxdata, c.boxdata && MORVIT_HOST != 6);
    }
}

TEST_F(ShellTest, TheIniFileCanSwitchTheShortcutsOff)
{
    // Has to exist before the activation below: the one in SetUp ran without it and left mackeys
    // at 1.
    std::ofstream(winfolder / "vo.ini") << "[Morvit]\nMacKeyShortcuts=0\n";
    ASSERT_TRUE(host::ui::activate(MORVIT_HOST, XTActivateCallback));
    EXPECT_EQ(shell.mackeys, 0);
}

}  // namespace

#if MORVIT_HOST == 6
// Host 6's document-file events reach the plug-in's cache of document
// files through the handlers registered at activation.
TEST_F(ShellTest, DocumentFileEventsKeepTheCacheOnHost6)
{
    for (int32 e : {xtev6_fileobj, xtev6_docopened, xtev6_docclosing, xtev6_docfront,
                    xtev6_docsaved}) {
        SCOPED_TRACE(e);
        bool found = false;
        for (const host::ui::registration& r : host::ui::registeredevents())
            found = found || (r.what == e && r.callback != nullptr);
        EXPECT_TRUE(found);
    }
    host::document& d = host::newdocument();
    std::string path = (winfolder / "Doc.lay").string();
    std::ofstream(path) << "d";
    filespec fs{};
    ASSERT_EQ(xt.file.makespec(0, 0, path.c_str(), &fs), 0);
    xtfsobj o = nullptr;
    ASSERT_EQ(xt.file.newspecobj(&fs, &o), 0);
    xtdocfileevent6 ev{d.ref, o};
    EXPECT_TRUE(host::ui::sendevent(xtev6_fileobj, &ev));
    // The file object goes with the first event only; this one names just the document.
    ev.file = nullptr;
    EXPECT_TRUE(host::ui::sendevent(xtev6_docopened, &ev));
    // Released before the cache is read, so the entry must still give the file's name once this
    // reference is gone.
    xt.file.releasespecobj(o);
    xtprojref proj = 0;
    ASSERT_EQ(xt.doc.docproject(d.ref, &proj), 0);
    filespec got{};
    EXPECT_TRUE(docspeccacheget(proj, &got));
    EXPECT_STREQ(got.name, "Doc.lay");
}
#endif
