/* The import commands: the target story and the prototype of a run, the
 * pasteboard's source box copied to the clipboard, the prototype mark that
 * Use Story as Prototype moves, and the import-control records made at
 * activation. */
#include "shell/import.h"

#include <cstring>

#include "executor/output.h"
#include "executor/settings.h"
#include "executor/storyedit.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "foundation/winservices.h"
#include "shell/shell.h"

importstate imp;

/* [Mn] of the general list, as item numbers. */
enum : int16 {
    msg_emptyproto = 6,     /* [M5] */
    msg_twocandidates = 7,  /* [M6] */
    msg_nocandidate = 33,   /* [M32] */
};

constexpr int32 protomarksize = 6;
constexpr int32 namerecordsize = 70;
/* No chain of the host's is this long; a walk that gets this far has met
 * a loop and stops. */
constexpr int32 chainstepmax = 1 << 20;

/* The box at the end of the chain in one direction. */
static xtboxref chainend(xtboxref box, xtboxref (*step)(xtboxref))
{
    for (int32 n = 0; box != 0 && n < chainstepmax; n++) {
        xtboxref other = step(box);
        if (other == 0 || other == box)
            break;
        box = other;
    }
    return box;
}

xtboxref chainfirst(xtboxref box)
{
    return chainend(box, xt.box.chainprev);
}

xtboxref chainlast(xtboxref box)
{
    return chainend(box, xt.box.chainnext);
}

/* Whether box lies in the chain that starts at first. */
static bool inchain(xtboxref first, xtboxref box)
{
    for (int32 n = 0; first != 0 && n < chainstepmax; n++, first = xt.box.chainnext(first))
        if (first == box)
            return true;
    return false;
}

/* The story of the box with its selection, start <= end, and its length. */
static void fetchstory(xtboxref box, xtstoryref* story, int32* start, int32* end, int32* length)
{
    *story = box != 0 ? xt.box.boxstory(box) : 0;
    *start = *end = *length = 0;
    if (*story == 0)
        return;
    xt.text.getselection(*story, start, end);
    *length = xt.text.storylength(*story);
    if (*length < 0)
        *length = 0;
}

/* findmarkedbox: the host finds the box by its data; the box's own copy is
 * then checked to be the record, size first, before it counts. */
xtboxref findmarkedbox(uint32 id, xthandle record)
{
    int32 size = record != 0 ? xt.mem.gethandlesize(record) : -1;
    xtdocref doc = curdocid();
    if (size <= 0 || doc == -1)
        return 0;
    xtboxref box = xt.box.findbydata(doc, id, record);
    if (box == 0)
        return 0;
    xthandle data = getowndata(ownkind_box, box, id);
    bool same = data != 0 && xt.mem.gethandlesize(data) == size &&
                std::memcmp(xt.mem.handleaddr(data), xt.mem.handleaddr(record), size_t(size)) == 0;
    xt.mem.disposehandle(data);
    return same ? box : 0;
}

/* The first box of the marked prototype's chain, or 0. */
static xtboxref markedprototype(void)
{
    xtboxref marked = findmarkedbox(protomarkid, imp.protomark);
    return marked != 0 ? chainfirst(marked) : 0;
}

/* Whether the box is a source candidate: a text box off the pages that is
 * not part of the prototype's chain. */
static bool candidate(xtboxref box, xtboxref protofirst)
{
    if (xt.box.istextbox(box) != 1 || inchain(protofirst, box))
        return false;
    pageinforec info{};
    if (boxpageinfo(box, &info) != 0)
        return false;
    return info.pagenum == pageinfo_offpage || info.pagenum == pageinfo_offpage2;
}

int32 pasteboardcopy(void)
{
    xtboxref protofirst = markedprototype();
    xtboxref current = xt.box.curbox();
    pageinforec here{};
    if (current == 0 || boxpageinfo(current, &here) != 0)
        return -1;

    xtboxref found = 0;
    int32 n = 0;
    for (xtboxref b = firstboxonspread(here.spread, 1); b != 0 && n < chainstepmax;
         b = xt.box.nextonspread(b), n++) {
        if (!candidate(b, protofirst))
            continue;
        if (found != 0)
            return -2;
        found = b;
    }
    if (found == 0 || found == current)
        return -1;

    xt.box.setcurbox(found);
    xtstoryref story = 0;
    int32 start = 0, end = 0, length = 0;
    fetchstory(found, &story, &start, &end, &length);
    xt.text.setselection(story, 0, length);
    xt.cmd.prepare(0);
    xt.cmd.run(hostcmd_copy);
    xt.text.setselection(story, start, end);
    xt.box.setcurbox(current);
    return 0;
}

void importcommand(int16 kind)
{
    imp.dumprequest = 0;
    importsrc.kind = source_none;
    imp.modifiers = uint16(winmodifierkeys());
    constexpr uint16 dumpkeys = modkey_ctrl | modkey_alt;
    if (kind == source_file && (imp.modifiers & dumpkeys) == dumpkeys)
        imp.dumprequest = 1;

    if (kind == source_pasteboard) {
        int32 r = pasteboardcopy();
        if (r != 0) {
            alerterror(getmsg(strq_general, r == -2 ? msg_twocandidates : msg_nocandidate));
            return;
        }
    }

    importsrc.kind = kind;
    imp.target = chainfirst(xt.box.curbox());
    fetchstory(imp.target, &imp.targettext, &imp.targetstart, &imp.targetend, &imp.targetlen);
    if (imp.targettext == 0)
        return; /* the menu offers the imports only with a text box current */

    xtboxref marked = markedprototype();
    imp.protobox = marked != 0 ? marked : imp.target;
    fetchstory(imp.protobox, &imp.prototext, &imp.protostart, &imp.protoend, &imp.protolen);
    if (imp.protostart > imp.protoend) {
        int32 t = imp.protostart;
        imp.protostart = imp.protoend;
        imp.protoend = t;
    }
    if (imp.protostart == imp.protoend || imp.protobox != imp.target) {
        imp.protostart = 0;
        imp.protoend = imp.protolen;
    }
    if (imp.protolen == 0) {
        if (imp.protobox != imp.target)
            xt.box.setcurbox(imp.protobox);
        alerterror(getmsg(strq_general, msg_emptyproto));
        return;
    }
    importrun(imp.dumprequest != 0);
}

/* useasprototype: the mark moves to the current box, or comes off when the
 * current box already carries it. */
void useasprototype(void)
{
    xtboxref current = xt.box.curbox();
    xtboxref marked = findmarkedbox(protomarkid, imp.protomark);
    if (marked != 0) {
        xtholder h = owndataitem(marked, ownkind_box);
        if (h != 0)
            xt.box.removedata(h, protomarkid);
    }
    if (current != 0 && current != marked)
        putowndata(ownkind_box, current, protomarkid, imp.protomark);
    docnotify();
}

/* A new cleared handle whose first bytes are the code, then the version 1. */
static xthandle newrecord(int32 size, uint32 code)
{
    xthandle h = xt.mem.newhandle(size, 1);
    if (h == 0)
        return 0;
    uint8* p = static_cast<uint8*>(xt.mem.handleaddr(h));
    for (int i = 0; i < 4; i++)
        p[i] = uint8(code >> (8 * i));
    p[4] = 1;
    return h;
}

/* importalloc: a fresh state with the two records, at every activation
 * (handles of an earlier activation may belong to a host that is gone). */
bool importalloc(void)
{
    imp = importstate{};
    imp.runstate = run_idle;
    imp.protomark = newrecord(protomarksize, protmagic);
    imp.namerecord = newrecord(namerecordsize, namemagic);
    if (imp.protomark != 0 && imp.namerecord != 0)
        return true;
    xt.mem.disposehandle(imp.protomark);
    xt.mem.disposehandle(imp.namerecord);
    imp.protomark = imp.namerecord = 0;
    return false;
}
