/* The command service (xtcmdsvc): the host's commands the plug-in runs, of
 * which the stand-in knows the cut (204): the current story's selection
 * goes to the clipboard as Unicode text and is removed; the copy (205),
 * which leaves the text where it is; and the quit (203), which it records.
 * The update bracket counts its depth and its brackets. And the optional
 * view-update service (xtviewsvc, faces 8 and 7 while a test switches it
 * on), which records its calls. */
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "host/model/document.h"
#include "host/services/services.h"
#include "win/windows.h"
#include "xtapi/xtcommand.h"

using host::group;

static struct commandstate {
    bool viewon = false;
    int32 viewmode = viewmode_deferred;
    std::vector<host::viewcall> viewcalls;
    bool quit = false; /* the quit command was run */
    int32 depth = 0;   /* open update brackets */
    int32 brackets = 0; /* brackets begun */
} cms;

void host::commandsreset()
{
    cms = commandstate{};
}

/* ---- commands ---- */

template <int H>
static int32 prepare(int32 /*a*/)
{
    if (host::failcall(group::command, "prepare", H))
        return xtnomem;
    return 0;
}

/* The text of [start, end) as the clipboard gets it: the units of text,
 * without the positions that items take. */
static std::u16string cliptext(const host::story& st, int32 start, int32 end)
{
    std::u16string t;
    t.reserve(size_t(end - start));
    for (int32 p = start; p < end; ++p)
        if (st.kindat(p) == host::posk_text)
            t.push_back(st.unitat(p));
    return t;
}

/* Puts the text on the clipboard as CF_UNICODETEXT; false when the
 * clipboard is busy, refuses the data or memory runs out. */
static bool toclipboard(const std::u16string& t)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (t.size() + 1) * sizeof(char16_t));
    if (mem == nullptr)
        return false;
    void* p = GlobalLock(mem);
    if (p == nullptr) {
        GlobalFree(mem);
        return false;
    }
    std::memcpy(p, t.c_str(), (t.size() + 1) * sizeof(char16_t));
    GlobalUnlock(mem);
    if (!OpenClipboard(host::mainwindow())) {
        GlobalFree(mem);
        return false;
    }
    EmptyClipboard();
    bool ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
    CloseClipboard();
    if (!ok)
        GlobalFree(mem);
    return ok;
}

/* The cut: -43 without a current story, with an empty selection, or when
 * the clipboard cannot take the text (the story then stays as it was). */
static int32 cut()
{
    host::box* b = host::curbox();
    host::story* st = b ? host::findstory(b->story) : nullptr;
    if (st == nullptr || st->selstart() == st->selend())
        return -43;
    int32 start = st->selstart(), end = st->selend();
    try {
        if (!toclipboard(cliptext(*st, start, end)))
            return -43;
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    st->erase(start, end); /* leaves the caret where the removed text began */
    return 0;
}

/* The copy: the selection (empty: an empty text) onto the clipboard; -43
 * without a current story or when the clipboard cannot take the text. */
static int32 copy()
{
    host::box* b = host::curbox();
    host::story* st = b ? host::findstory(b->story) : nullptr;
    if (st == nullptr)
        return -43;
    try {
        if (!toclipboard(cliptext(*st, st->selstart(), st->selend())))
            return -43;
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    return 0;
}

template <int H>
static int32 run(int32 command)
{
    if (host::failcall(group::command, "run", H))
        return xtnomem;
    switch (command) {
    case hostcmd_quit: cms.quit = true; return 0; /* recorded; the stand-in goes on running */
    case hostcmd_cut: return cut();
    case hostcmd_copy: return copy();
    default: return -43;
    }
}

/* ---- the update bracket ---- */

template <int H>
static int32 updatebegin(int32 /*a*/, int32 /*b*/, int32 /*c*/)
{
    if (host::failcall(group::command, "updatebegin", H))
        return xtnomem;
    if (cms.depth < INT32_MAX)
        cms.depth++;
    if (cms.brackets < INT32_MAX)
        cms.brackets++;
    return 0;
}

/* An end without a begin does nothing. */
template <int H>
static int32 updateend(void)
{
    host::logcall(group::command, "updateend", H);
    if (cms.depth > 0)
        cms.depth--;
    return 0;
}

int32_t host::updatedepth()
{
    return cms.depth;
}

int32_t host::updatebrackets()
{
    return cms.brackets;
}

bool host::quitrequested()
{
    return cms.quit;
}

template <int H>
static const xtcmdsvc cmdsvc = {
    prepare<H>,     /* prepare */
    run<H>,         /* run */
    updatebegin<H>, /* updatebegin */
    updateend<H>,   /* updateend */
};

host::servicetable host::commandtable(int face)
{
    switch (face) {
    case 8: return {&cmdsvc<8>, sizeof(xtcmdsvc)};
    case 7: return {&cmdsvc<7>, sizeof(xtcmdsvc)};
    case 6: return {&cmdsvc<6>, sizeof(xtcmdsvc)};
    default: return {nullptr, 0};
    }
}

/* ---- the view-update service ---- */

static void record(const char* name, xtboxref b, int32 from, int32 to)
{
    if (cms.viewcalls.size() < 1000000)
        cms.viewcalls.push_back({name, b, from, to});
}

/* The box's view mode (as the test set it); -43 for no such box. */
template <int H>
static int32 viewmode(xtboxref b, int32* mode)
{
    if (host::failcall(group::view, "mode", H))
        return xtnomem;
    record("mode", b, 0, 0);
    if (host::findbox(b) == nullptr || mode == nullptr)
        return -43;
    *mode = cms.viewmode;
    return 0;
}

template <int H>
static void continuing(xtboxref b)
{
    host::logcall(group::view, "continuing", H);
    record("continuing", b, 0, 0);
}

template <int H>
static void refresh(xtboxref b, int32 from, int32 to)
{
    host::logcall(group::view, "refresh", H);
    record("refresh", b, from, to);
}

template <int H>
static const xtviewsvc viewsvc = {
    viewmode<H>,   /* mode */
    continuing<H>, /* continuing */
    refresh<H>,    /* refresh */
};

host::servicetable host::viewtable(int face)
{
    if (!cms.viewon)
        return {nullptr, 0};
    switch (face) {
    case 8: return {&viewsvc<8>, sizeof(xtviewsvc)};
    case 7: return {&viewsvc<7>, sizeof(xtviewsvc)};
    default: return {nullptr, 0};
    }
}

void host::setviewservice(bool present, int32_t mode)
{
    cms.viewon = present;
    cms.viewmode = mode;
}

const std::vector<host::viewcall>& host::viewcalls()
{
    return cms.viewcalls;
}
