/* The host's entry-point records for faces 8, 7 and 6: getinterface by
 * interface id, the numbered services of face 8 and the copied services of
 * face 7; the reset of the whole host, the call log and the fault switches. */
#include "host/host.h"
#include "xtapi/xttext6.h"

#include <array>
#include <cstring>

#include "host/docfile/docfile.h"
#include "host/services/services.h"
#include "host/ui/ui.h"

namespace host {

constexpr size_t kmaxlog = 1000000;

/* A group's fault switch. */
struct faultswitch {
    int32_t countdown = -1; /* calls still to pass; -1: off */
    bool persist = false;   /* keep failing once it fired */
    bool fired = false;
};

static struct corestate {
    std::vector<hostcall> log;
    std::array<int32_t, size_t(group::count)> counts{};
    std::array<faultswitch, size_t(group::count)> faults{};
    bool logging = true;
} cs;

/* ORDER group */
static const char* const groupnames[] = {
    "memory", "measure", "resource", "error", "document", "box", "styles", "text",
    "dialog", "color", "font", "file", "picture", "hyperlink", "hstr", "hfstr",
    "conv", "cclass", "hidden", "command", "view", "index", "table", "geometry", "boxdata", "menu",
};
static_assert(std::size(groupnames) == size_t(group::count));

const char* groupname(group g)
{
    int i = int(g);
    return i >= 0 && i < int(group::count) ? groupnames[i] : "?";
}

void logcall(group g, const char* name, int face)
{
    cs.counts[size_t(g)]++;
    if (cs.logging && cs.log.size() < kmaxlog)
        cs.log.push_back({g, name, face});
}

void setcalllog(bool on)
{
    cs.logging = on;
}

bool failcall(group g, const char* name, int face)
{
    logcall(g, name, face);
    faultswitch& f = cs.faults[size_t(g)];
    if (f.fired)
        return f.persist;
    if (f.countdown < 0)
        return false;
    if (f.countdown > 0) {
        f.countdown--;
        return false;
    }
    f.fired = true;
    if (!f.persist)
        f.countdown = -1;
    return true;
}

void failafter(group g, int32_t n, bool persist)
{
    if (int(g) < 0 || g >= group::count)
        return;
    cs.faults[size_t(g)] = faultswitch{n < 0 ? -1 : n, persist, false};
}

const std::vector<hostcall>& calllog()
{
    return cs.log;
}

void clearcalllog()
{
    cs.log.clear();
    cs.counts.fill(0);
}

int32_t callcount(group g)
{
    return int(g) >= 0 && g < group::count ? cs.counts[size_t(g)] : 0;
}

int32_t callcount(group g, std::string_view name)
{
    int32_t n = 0;
    for (const hostcall& c : cs.log)
        if (c.g == g && name == c.name)
            n++;
    return n;
}

void reset()
{
    /* The plug-in goes first, while the model it may look at still stands. */
    ui::reset();
    docfilereset();
    filesreset();
    boxesreset();
    boxdatareset();
    geometryreset();
    modelreset();
    textreset();
    documentsreset();
    commandsreset();
    indexreset();
    stylesreset();
    dialogreset();
    errorreset();
    resourcereset();
    converterreset();
    stringsreset();
    memoryreset();
    cs.log.clear();
    cs.counts.fill(0);
    cs.faults.fill(faultswitch{});
    cs.logging = true;
}

}  // namespace host

using host::servicetable;

/* The group's table of the face for an interface id; a null table when the
 * id is unknown. */
static servicetable interfacetable(int face, uint32 id)
{
    switch (id) {
    case xtif_memory: return host::memorytable(face);
    case xtif_measure: return host::measuretable(face);
    case xtif_resource: return host::resourcetable(face);
    case xtif_error: return host::errortable(face);
    case xtif_document: return host::documenttable(face);
    case xtif_box: return host::boxtable(face);
    case xtif_styles: return host::stylestable(face);
    case xtif_text: return host::texttable(face);
    case xtif_dialog: return host::dialogtable(face);
    case xtif_color: return host::colortable(face);
    case xtif_font: return host::fonttable(face);
    case xtif_file: return host::filetable(face);
    case xtif_picture: return host::picturetable(face);
    case xtif_hyperlink: return host::hyperlinktable(face);
    case xtif_text6: return host::text6table(face);
    case xtif_hidden: return host::hiddentable(face);
    case xtif_command: return host::commandtable(face);
    case xtif_view: return host::viewtable(face);
    case xtif_table: return host::tabletable(face);
    case xtif_geometry: return host::geometrytable(face);
    case xtif_boxdata: return host::boxdatatable(face);
    case xtif_menu: return host::menutable(face);
    default: return {nullptr, 0};
    }
}

/* getinterface of face H: copies the table; -1 for an unknown id, a size
 * that is not the face's table size, no table, or (face 8) another API
 * level or build. */
template <int H>
static int32 getinterface(uint32 id, int32 level, int32 build, void* table, int32 size)
{
    if (H == 8 && (level != xtapilevel || build != xtapibuild))
        return -1;
    servicetable t = interfacetable(H, id);
    if (t.table == nullptr || table == nullptr || size != t.size)
        return -1;
    std::memcpy(table, t.table, size_t(size));
    return 0;
}

/* The numbered service's table for a face 8 id or a face 7 copy code. */
static servicetable numberedtable(int face, uint32 id)
{
    switch (id) {
    case xtsvc_hstr: case xtcopy_hstr: return host::hstrtable(face);
    case xtsvc_hfstr: case xtcopy_hfstr: return host::hfstrtable(face);
    case xtsvc_conv: case xtcopy_conv: return host::convtable(face);
    case xtsvc_class: case xtcopy_class: return host::classtable(face);
    default: return {nullptr, 0};
    }
}

static bool isserviceid(uint32 id)
{
    return id == xtsvc_hstr || id == xtsvc_hfstr || id == xtsvc_conv || id == xtsvc_class;
}

static bool iscopycode(uint32 id)
{
    return id == xtcopy_hstr || id == xtcopy_hfstr || id == xtcopy_conv || id == xtcopy_class;
}

/* getservice: face 8 answers the numbered service's table (owned by the
 * host, valid as long as the host); other faces and unknown ids -43. */
template <int H>
static int32 getservice(uint32 id, const void** table)
{
    if (table == nullptr)
        return -43;
    *table = nullptr;
    if (H != 8 || !isserviceid(id))
        return -43;
    servicetable t = numberedtable(H, id);
    if (t.table == nullptr)
        return -43;
    *table = t.table;
    return 0;
}

/* copyservice: face 7 copies the service's table; -43 on other faces and
 * for unknown codes, -1 when size is not the table's size. */
template <int H>
static int32 copyservice(uint32 code, void* table, int32 size)
{
    if (H != 7 || !iscopycode(code))
        return -43;
    servicetable t = numberedtable(H, code);
    if (t.table == nullptr)
        return -43;
    if (table == nullptr || size != t.size)
        return -1;
    std::memcpy(table, t.table, size_t(size));
    return 0;
}

/* The reference of the index service in the host's record of services. */
constexpr int32 kindexsvc = 1;

/* findplugservice: the index service (while a test has not removed it);
 * -43 for any other id. */
template <int H>
static int32 findplugservice(uint32 id, int32* svc)
{
    if (host::failcall(host::group::index, "findplugservice", H))
        return -43;
    if (svc == nullptr)
        return -43;
    *svc = 0;
    if (id != xtplugsvc_index || !host::indexpresent())
        return -43;
    *svc = kindexsvc;
    return 0;
}

/* plugserviceblock: the index service's entry block (an xtindexblock,
 * owned by the host) and its size; -43 for another reference. */
template <int H>
static int32 plugserviceblock(int32 svc, const void** block, int32* size)
{
    if (host::failcall(host::group::index, "plugserviceblock", H))
        return -43;
    if (block == nullptr || size == nullptr)
        return -43;
    *block = nullptr;
    *size = 0;
    if (svc != kindexsvc || !host::indexpresent())
        return -43;
    *block = host::indexentryblock(H, size);
    return *block ? 0 : -43;
}

/* The registration entries: the plug-in's ids, host events and dialog
 * callbacks, and the number it passes at registration. */
template <int H>
static int32 allocids(int32 count, int32* first)
{
    return host::regallocids(H, count, first);
}

template <int H>
static int32 registerevent(int32 event, void* handler, int32 kind, int32 priority, int32 /*zero*/)
{
    return host::regevent(H, event, handler, kind, priority);
}

template <int H>
static int32 registerdialog(int32 id, void* callback, int32 kind, int32 priority, int32 /*zero*/)
{
    return host::regdialog(H, id, callback, kind, priority);
}

template <int H>
static int32 setregnumber(int32 n)
{
    return host::regnumber(H, n);
}

template <int H>
static const xthostrecord hostrec = {
    H,                   /* hostversion */
    getinterface<H>,     /* getinterface */
    getservice<H>,       /* getservice */
    copyservice<H>,      /* copyservice */
    findplugservice<H>,  /* findplugservice */
    plugserviceblock<H>, /* plugserviceblock */
    allocids<H>,         /* allocids */
    registerevent<H>,    /* registerevent */
    registerdialog<H>,   /* registerdialog */
    setregnumber<H>,     /* setregnumber */
};

const xthostrecord* host::hostrecord(int face)
{
    switch (face) {
    case 8: return &hostrec<8>;
    case 7: return &hostrec<7>;
    case 6: return &hostrec<6>;
    default: return nullptr;
    }
}
