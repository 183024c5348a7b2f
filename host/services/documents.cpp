/* The document service (xtdocsvc): the current document, its project, the
 * changes noted, its page list and its master pages, the host's main
 * window and the documents' windows and facing-pages settings. Master
 * names: face 8 answers a new string object, faces 7 and 6 write Windows
 * Latin text into the caller's 256-byte buffer. Masters are numbered from 3.
 * The preference for quotes and the host's mode are the host's own, set by
 * tests. The windows get the host's window procedures when they are made.
 * Each document keeps the preference getdocpref answers; face 6 has a
 * second window of the host's. */
#include "host/model/document.h"
#include "host/services/services.h"
#include "win/winstandin.h"

using host::group;

template <int H>
static xtdocref curdoc(void)
{
    if (host::failcall(group::document, "curdoc", H))
        return -1;
    host::document* d = host::curdocument();
    return d ? d->ref : -1;
}

template <int H>
static int32 docproject(xtdocref d, xtprojref* out)
{
    if (host::failcall(group::document, "docproject", H))
        return xtnomem;
    host::document* doc = host::finddocument(d);
    if (doc == nullptr || out == nullptr)
        return -43;
    *out = doc->project;
    return 0;
}

/* Notes a change; the "modified" change (3) is counted, others pass. */
template <int H>
static int32 docchanged(xtdocref d, int32 change)
{
    if (host::failcall(group::document, "docchanged", H))
        return xtnomem;
    host::document* doc = host::finddocument(d);
    if (doc == nullptr)
        return -43;
    if (change == docchange_modified)
        doc->modified++;
    return 0;
}

template <int H>
static int32 pagelist(xtdocref d, xtlistref* out)
{
    if (host::failcall(group::document, "pagelist", H))
        return xtnomem;
    host::document* doc = host::finddocument(d);
    if (doc == nullptr || out == nullptr)
        return -43;
    *out = doc->pagelist;
    return 0;
}

template <int H>
static int32 listshowsmasters(xtlistref l, int32* yes)
{
    if (host::failcall(group::document, "listshowsmasters", H))
        return xtnomem;
    host::document* doc = host::documentoflist(l);
    if (doc == nullptr || doc->pagelist != l || yes == nullptr)
        return -43;
    *yes = doc->showmasters ? 1 : 0;
    return 0;
}

/* 2 + the document's masters; 0 for no such document. */
template <int H>
static int32 mastercount(xtdocref d)
{
    if (host::failcall(group::document, "mastercount", H))
        return 0;
    host::document* doc = host::finddocument(d);
    return doc ? host::mastercount(*doc) : 0;
}

/* Master n's name in the form asked; -43 for no such document or master
 * (n from 3 to the master count) or form, and nothing written. */
template <int H>
static int32 mastername(xtdocref d, int32 n, int32 form, xthstr* out, char* buf)
{
    bool fail = host::failcall(group::document, "mastername", H);
    if (H == 8 && out != nullptr)
        *out = nullptr;
    if (fail)
        return xtnomem;
    if ((H == 8 && out == nullptr) || (H != 8 && buf == nullptr))
        return -1;
    host::document* doc = host::finddocument(d);
    if (doc == nullptr || n < 3 || n > host::mastercount(*doc) ||
        (form != mastername_applied && form != mastername_other))
        return -43;
    const host::masterpage& m = doc->masters[size_t(n - 3)];
    const std::u16string& name = form == mastername_applied ? m.name : m.othername;
    if (H == 8)
        *out = host::hstrmake(name);
    else
        host::latinput(name, buf, 256);
    return 0;
}

/* The host's main window: made once, kept across resets. */
static xtwindow mainwin = nullptr;

template <int H>
static xtwindow mainwindow(void)
{
    return host::failcall(group::document, "mainwindow", H) ? nullptr : host::mainwindow();
}

template <int H>
static xtwindow docwindow(xtdocref d)
{
    return host::failcall(group::document, "docwindow", H) ? nullptr : host::documentwindow(d);
}

template <int H>
static int32 facingpages(xtdocref d, int32* yes)
{
    if (host::failcall(group::document, "facingpages", H))
        return xtnomem;
    const host::document* doc = host::finddocument(d);
    if (doc == nullptr || yes == nullptr)
        return -43;
    *yes = doc->facing ? 1 : 0;
    return 0;
}

/* The host preference for quotes: which pair of curly quotes typing makes. */
static int32 quotes = 0;

template <int H>
static int32 quotespref(void)
{
    host::logcall(group::document, "quotespref", H);
    return quotes;
}

void host::setquotespref(int32_t pref)
{
    quotes = pref;
}

/* The host's mode: 1 while documents are edited (the only mode here unless
 * a test sets another). */
static int32 mode = 1;

template <int H>
static int32 hostmode(void)
{
    host::logcall(group::document, "hostmode", H);
    return mode;
}

void host::sethostmode(int32_t m)
{
    mode = m;
}

/* Host 6: whether the current document's page list shows master pages;
 * -43 without a current document. */
template <int H>
static int32 curshowsmasters(int32* yes)
{
    if (host::failcall(group::document, "curshowsmasters", H))
        return xtnomem;
    host::document* doc = host::curdocument();
    if (doc == nullptr || yes == nullptr)
        return -43;
    *yes = doc->showmasters ? 1 : 0;
    return 0;
}

/* The document preference the host reads while a plug-in writes much
 * text; the values set are noted for tests. */
static std::vector<int32_t> prefsets;

template <int H>
static int32 getdocpref(xtdocref d, int32* out)
{
    if (host::failcall(group::document, "getdocpref", H))
        return xtnomem;
    const host::document* doc = host::finddocument(d);
    if (doc == nullptr || out == nullptr)
        return -43;
    *out = doc->pref;
    return 0;
}

template <int H>
static int32 setdocpref(xtdocref d, int32 value)
{
    if (host::failcall(group::document, "setdocpref", H))
        return xtnomem;
    host::document* doc = host::finddocument(d);
    if (doc == nullptr)
        return -43;
    doc->pref = value;
    prefsets.push_back(value);
    return 0;
}

int32_t host::docpref(xtdocref d)
{
    const document* doc = finddocument(d);
    return doc ? doc->pref : 0;
}

const std::vector<int32_t>& host::docprefsets()
{
    return prefsets;
}

/* Face 6's second window: made once, kept across resets like the main
 * window. */
static xtwindow secondwin = nullptr;

template <int H>
static xtwindow secondwindow(void)
{
    if (host::failcall(group::document, "secondwindow", H))
        return nullptr;
    if (secondwin == nullptr)
        secondwin = winnewwindow();
    return secondwin;
}

void host::documentsreset()
{
    quotes = 0;
    mode = 1;
    prefsets.clear();
}

xtwindow host::mainwindow()
{
    if (mainwin == nullptr) {
        mainwin = winnewwindow();
        winsetwindowproc(mainwin, mainwindowproc);
    }
    return mainwin;
}

xtwindow host::documentwindow(xtdocref d)
{
    document* doc = finddocument(d);
    if (doc == nullptr)
        return nullptr;
    if (doc->window == nullptr) {
        doc->window = winnewwindow();
        winsetwindowproc(doc->window, documentwindowproc);
    }
    return doc->window;
}

void host::setfacingpages(xtdocref d, bool facing)
{
    if (document* doc = finddocument(d))
        doc->facing = facing;
}

template <int H>
static const xtdocsvc<H> docsvc = {
    curdoc<H>,           /* curdoc */
    docproject<H>,       /* docproject */
    docchanged<H>,       /* docchanged */
    pagelist<H>,         /* pagelist */
    listshowsmasters<H>, /* listshowsmasters */
    mastercount<H>,      /* mastercount */
    mastername<H>,       /* mastername */
    mainwindow<H>,       /* mainwindow */
    docwindow<H>,        /* docwindow */
    facingpages<H>,      /* facingpages */
    quotespref<H>,       /* quotespref */
    hostmode<H>,         /* hostmode */
    curshowsmasters<H>,  /* curshowsmasters */
    getdocpref<H>,       /* getdocpref */
    setdocpref<H>,       /* setdocpref */
    H == 6 ? secondwindow<H> : nullptr, /* secondwindow: face 6 only */
};

host::servicetable host::documenttable(int face)
{
    switch (face) {
    case 8: return {&docsvc<8>, sizeof(xtdocsvc<8>)};
    case 7: return {&docsvc<7>, sizeof(xtdocsvc<7>)};
    case 6: return {&docsvc<6>, sizeof(xtdocsvc<6>)};
    default: return {nullptr, 0};
    }
}
