// The tests' own plug-in: activation, its menu and commands, its dialog
// callbacks and its picture item class.
#include "testplugin.h"

#include "win/windows.h"
#include "xtapi/xterror.h"
#include "xtapi/xtmenu.h"

namespace testplugin {

namespace {

// Implements a plug-in whose callbacks share one state, st, so that a test can drive the host and
// then read back what happened. Activation clears that state and queues two startup callbacks: one
// obtains the base id, the other fetches the service tables and registers the event, dialog and
// item callbacks at ids counted from that base. A menu command then opens the form, runs the
// progress loop or raises alerts, while both dialog callbacks record a message before answering
// it. Item numbers are looked up in whichever dialog is in front at that moment.
struct menuids {
    xtmenuref menu = 0;
    int32 word = 0;
    int16 ask = 0, run = 0, off = 0, typed = 0, warn = 0;
};

state st;
menuids ids;
xtmenusvc menusvc = {};
xterrsvc errsvc = {};

} // namespace

state& current()
{
    return st;
}

// Translates the param word through dialogparam while the message is being handled, so the stored
// entry holds the resulting pointer and not the raw word.
static void note(int32 id, const xtdlgmsg* m)
{
    st.messages.push_back({id, m->code, m->item, m->notify, st.dlg.dialogparam(m->param)});
}

/* The item of the front dialog. */
static xtdlgitem itemof(int32 number)
{
    // If frontdialog fails, the lookup is skipped and the result is item 0.
    xtdlgref d = 0;
    xtdlgitem item = 0;
    if (st.dlg.frontdialog(&d) == 0)
        st.dlg.dialogitem(d, number, &item);
    return item;
}

/* The host's string services (face 8), bound once. */
static const xthstrsvc* hstr()
{
    // The lookup is retried until st.host is set and a table arrives. After that the pointer is
    // kept, even when activate clears st.
    static const void* table = nullptr;
    if (table == nullptr && st.host)
        st.host->getservice(xtsvc_hstr, &table);
    return static_cast<const xthstrsvc*>(table);
}

static void settext(xtdlgitem item, std::u16string_view t, bool edit = false)
{
    // The string object lives only for this call: made from the units, handed to the item,
    // released at the end.
    xthstr s = nullptr;
    if (hstr()->newfromunits(t.data(), 0, int32(t.size()), &s) != 0)
        return;
    if (edit)
        st.dlg.setedittext(item, s, 0);
    else
        st.dlg.settext(item, s);
    hstr()->release(s);
}

static std::u16string gettext(xtdlgitem item)
{
    // A failed read and a null string both give an empty text, which the form's validate step
    // takes as an empty field.
    xthstr s = nullptr;
    std::u16string t;
    if (st.dlg.getedittext(item, &s, 0, 0) == 0 && s != nullptr) {
        int32 n = 0;
        hstr()->length(s, &n);
        t.assign(hstr()->units(s), size_t(n));
        hstr()->release(s);
    }
    return t;
}

static int32 value(int32 number)
{
    int32 v = -1;
    st.dlg.getitemvalue(itemof(number), &v);
    return v;
}

/* The modeless progress dialog. */
static int32 progresscb(xtdlgmsg* m)
{
    note(st.base + progress, m);
    xtdlgref d = 0;
    switch (m->code) {
    case dlgmsg_resid: m->notify = progressres; m->result = 1; break;
    case dlgmsg_declare:
        st.dlg.frontdialog(&d);
        st.dlg.declareitem(d, 3, itemkind_static, 1);
        st.dlg.declareitem(d, 4, itemkind_progress, 0);
        m->result = 1;
        break;
    case dlgmsg_hit:
        // Only sets a flag; runprogress looks at it between steps and closes the dialog itself.
        if (m->item == 2 && m->notify == dlgnote_click)
            st.stopped = true;
        m->result = 1;
        break;
    case dlgmsg_eight: st.eights++; m->result = 1; break;
    default: break;
    }
    return 0;
}

/* The modal form: refuses to close while its name field is empty. */
static int32 formcb(xtdlgmsg* m)
{
    note(st.base + form, m);
    xtdlgref d = 0;
    switch (m->code) {
    case dlgmsg_resid: m->notify = formres; m->result = 1; break;
    case dlgmsg_declare:
        st.dlg.frontdialog(&d);
        st.dlg.declareitem(d, 3, itemkind_edit, 0);
        st.dlg.declareitem(d, 4, itemkind_check, 0);
        // The three radio buttons share the last argument 5, the number of the first of them.
        for (int32 n = 5; n <= 7; n++)
            st.dlg.declareitem(d, n, itemkind_radio, 5);
        st.dlg.declareitem(d, 8, itemkind_popup, 0);
        st.dlg.declareitem(d, 9, itemkind_button, 0);
        st.dlg.declareitem(d, 10, itemkind_picture, bitmap);
        st.dlg.declareitem(d, 11, itemkind_button, 0);
        m->result = 1;
        break;
    case dlgmsg_opened:
        settext(itemof(3), u"start", true);
        st.dlg.setitemvalue(itemof(5), 1);
        st.dlg.setitemstate(itemof(9), itemstate_disabled);
        m->result = 1;
        break;
    case dlgmsg_hit:
        if (m->item == 11) // "OK" for the user
            st.dlg.pressitem(itemof(1));
        m->result = 1;
        break;
    // The text "start" set on opening gives 1; once the user empties the field the answer is 2.
    case dlgmsg_validate: m->result = gettext(itemof(3)).empty() ? 2 : 1; break;
    case dlgmsg_accepted:
        // The values are read through the front dialog, so this has to happen while the form is
        // still open.
        st.name = gettext(itemof(3));
        st.check = value(4);
        // Stores the item number of the first button with a nonzero value: values 0, 1, 0 for
        // items 5 to 7 give 6, and 0 means none is set.
        st.radio = value(5) ? 5 : value(6) ? 6 : value(7) ? 7 : 0;
        st.popup = value(8);
        m->result = 1;
        break;
    case dlgmsg_cancelled: st.cancels++; m->result = 1; break;
    case dlgmsg_closing: m->result = 1; break;
    default: break;
    }
    return 0;
}

/* The picture item class. */
static int32 picturecb(xtitemmsg* m)
{
    switch (m->code) {
    case itemmsg_create:
        st.creates++;
        // Later messages rely on these three values: measure takes 7 as the width and 9 as the
        // height, and dispose copies all three to the state for comparison.
        m->data[0] = m->resid;
        m->data[1] = 7;
        m->data[2] = 9;
        m->flags |= itemflag_data;
        break;
    case itemmsg_measure:
        st.measures++;
        // A place starting at left 10, top 20 becomes right 17, bottom 29.
        m->place.right = m->place.left + m->data[1];
        m->place.bottom = m->place.top + m->data[2];
        break;
    case itemmsg_draw:
        // A draw message without a device context is marked handled but not counted.
        if (m->dc != nullptr)
            st.draws++;
        break;
    case itemmsg_dispose:
        st.disposes++;
        for (int k = 0; k < 3; k++)
            st.disposeddata[k] = m->data[k];
        break;
    default: return 0;
    }
    m->handled = 1;
    return 0;
}

void runprogress(int32 records)
{
    st.stopped = false;
    if (st.dlg.openmodeless(st.base + progress, nullptr, &st.progressref) != 0)
        return;
    int32 n = 0;
    while (n < records && !st.stopped) {
        n++;
        st.steps = n;
        // Shows the last digit only, so step 12 reads "Record 2".
        settext(itemof(3), u"Record " + std::u16string(1, char16_t(u'0' + n % 10)));
        st.dlg.setprogress(itemof(4), n, records);
        HWND window = st.dlg.dialogwindow(st.progressref);
        MSG msg;
        // Empties the queue before the next step; this is how a click on Stop reaches progresscb
        // and ends the outer loop. IsDialogMessageA goes first for keyboard handling, and a
        // message it has processed must not be dispatched again.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(window, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
    }
    // Has to come before closing, since itemof needs the dialog to be open.
    settext(itemof(3), st.stopped ? u"Stopped" : u"Done");
    st.dlg.closemodeless(st.progressref, 2);
}

static int32 installmenus(void*)
{
    xthstr title = nullptr;
    hstr()->newfromunits(u"&Test", 0, 5, &title);
    st.dlg.newmenu(title, &ids.menu);
    hstr()->release(title);
    struct {
        const char16_t* text;
        int16* id;
    } items[] = {{u"&Ask...", &ids.ask}, {u"&Run", &ids.run}, {u"&Off", &ids.off},
                 {u"&Typed", &ids.typed}, {u"&Warn", &ids.warn}};
    for (auto& i : items) {
        // The id lands in ids through the pointer, which is how command later recognises the item.
        st.dlg.newitemid(i.id);
        xthstr t = nullptr;
        std::u16string_view v(i.text);
        hstr()->newfromunits(v.data(), 0, int32(v.size()), &t);
        st.dlg.addmenuitem(ids.menu, *i.id, t);
        hstr()->release(t);
    }
    menusvc.insertmenu(ids.menu, menupos_plugins, &ids.word);
    return 0;
}

static int32 shutdown(void*)
{
    // Removal goes by the word insertmenu gave, disposal by the menu's reference, so ids is
    // cleared only after both.
    menusvc.removemenu(ids.word);
    menusvc.disposemenu(ids.menu);
    ids = menuids{};
    return 0;
}

static int32 adjustmenus(void*)
{
    menusvc.enableitem(ids.menu, ids.off, 0);
    menusvc.checkitem(ids.menu, ids.typed, 1);
    return 0;
}

static int32 command(void* event)
{
    auto* e = static_cast<xtcmdevent*>(event);
    // Recorded before the branches, so a command without one, such as ids.typed, is logged too.
    st.commands.push_back(e->command);
    if (e->command == ids.ask)
        st.formanswer = st.dlg.runmodal(st.base + form, st.formparam);
    else if (e->command == ids.run)
        runprogress(5);
    else if (e->command == ids.warn) {
        MessageBoxA(nullptr, "[M5] You can't use an empty prototype.", "Morvit", 0);
        MessageBoxA(nullptr, "second \xAB" "x\xBB", "Morvit", 0);
        errsvc.reporterror(-43, "Not found");
        errsvc.reporterror(-108, "Out of memory \xAB" "x\xBB");
    }
    return 0;
}

static int32 allocids(xtstartuprec* rec)
{
    // With a base of 40, the progress dialog is 40, the form 41 and the item class 42.
    return rec->host->allocids(16, &st.base);
}

static int32 registerall(xtstartuprec* rec)
{
    const xthostrecord* h = rec->host;
    st.host = h;
    // A table that can't be had refuses the startup before any callback is registered.
    if (h->getinterface(xtif_dialog, xtapilevel, xtapibuild, &st.dlg, int32(sizeof st.dlg)) != 0 ||
        h->getinterface(xtif_menu, xtapilevel, xtapibuild, &menusvc, int32(sizeof menusvc)) != 0 ||
        h->getinterface(xtif_error, xtapilevel, xtapibuild, &errsvc, int32(sizeof errsvc)) != 0)
        return int32(xtanswerrefused);
    using ev = xtevents<8>;
    h->registerevent(ev::installmenus, reinterpret_cast<void*>(installmenus), xtcbkind_plain,
                     xtcbprio_menus, 0);
    h->registerevent(ev::adjustmenus, reinterpret_cast<void*>(adjustmenus), xtcbkind_plain,
                     xtcbprio, 0);
    h->registerevent(ev::command, reinterpret_cast<void*>(command), xtcbkind_plain, xtcbprio, 0);
    h->registerevent(ev::shutdown, reinterpret_cast<void*>(shutdown), xtcbkind_plain, xtcbprio, 0);
    h->registerdialog(st.base + progress, reinterpret_cast<void*>(progresscb), xtcbkind_plain,
                      xtcbprio, 0);
    h->registerdialog(st.base + form, reinterpret_cast<void*>(formcb), xtcbkind_plain, xtcbprio, 0);
    h->registerdialog(st.base + pictureclass, reinterpret_cast<void*>(picturecb), xtcbkind_item,
                      xtcbprio, 0);
    // Must name the same id picturecb was registered under just above.
    st.dlg.binditemclass(xtitemclass_picture, st.base + pictureclass);
    return 0;
}

uint32 activate(void* record)
{
    st = state{};
    ids = menuids{};
    auto* a = static_cast<xtactivation*>(record);
    if (!a->accept(xtpluginid, 0, xtapiversion, xtversionword<8>::value, 0))
        return xtanswerrefused;
    // registerall builds its ids from st.base, so allocids has to have run before it, although it
    // is added second and with the same priority.
    a->addstartup(registerall, xtcbkind_plain, xtcbprio, 0);
    a->addstartup(allocids, xtcbkind_plain, xtcbprio, 0);
    return 0;
}

} // namespace testplugin
