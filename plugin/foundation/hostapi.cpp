/* Binding of the host's service groups: each group is asked for by its
 * interface id; host 8 hands over its numbered services, host 7 copies them. */
#include "foundation/hostapi.h"

#include <cstring>

#include "resources/resources.h"

// Fills the one global record through which the plug-in calls the host, and registers the
// plug-in's resource table with that host. hostbind clears the record, checks the entry-point
// record and then has each group's table written into its own member, by a helper that suits the
// way the host hands it over. A refused required group makes the whole bind fail, while a refused
// optional one only leaves its flag false. ownresadd goes through the bound resource table, so it
// has to run after hostbind.
hostservices xt;
int16 ownresfile = -1;

/* Asks the host for one group's table; false when it refused. */
static bool bindgroup(const xthostrecord* host, uint32 id, void* table, int32 size)
{
    return host->getinterface(id, xtapilevel, xtapibuild, table, size) == 0;
}

#if MORVIT_HOST == 8
/* Copies a numbered service's table; false when the host has none. */
static bool bindnumbered(const xthostrecord* host, uint32 id, void* table, int32 size)
{
    const void* svc = nullptr;
    if (host->getservice == nullptr || host->getservice(id, &svc) != 0 || svc == nullptr)
        return false;
    // Copies size bytes whatever the service holds, so its table must be at least as long as the
    // member it fills.
    std::memcpy(table, svc, size_t(size));
    return true;
}
#elif MORVIT_HOST == 7
static bool bindcopied(const xthostrecord* host, uint32 code, void* table, int32 size)
{
    return host->copyservice != nullptr && host->copyservice(code, table, size) == 0;
}
#endif

int16 hostbind(const xthostrecord* host)
{
    // Zeroing first leaves null entries and false flags after an early return, which the null test
    // in ownresadd relies on.
    std::memset(&xt, 0, sizeof xt);
    if (host == nullptr || host->getinterface == nullptr || host->hostversion != kHostVersion)
        return -1;
    xt.host = host;
    // The chain stops at the first refusal: if the resource group is refused, memory and measure
    // stay filled and the later required groups stay zeroed. After -1 the record may therefore be
    // partly bound.
    bool ok = bindgroup(host, xtif_memory, &xt.mem, sizeof xt.mem) &&
              bindgroup(host, xtif_measure, &xt.measure, sizeof xt.measure) &&
              bindgroup(host, xtif_resource, &xt.res, sizeof xt.res) &&
              bindgroup(host, xtif_error, &xt.err, sizeof xt.err) &&
              bindgroup(host, xtif_document, &xt.doc, sizeof xt.doc) &&
              bindgroup(host, xtif_box, &xt.box, sizeof xt.box) &&
              bindgroup(host, xtif_styles, &xt.styles, sizeof xt.styles) &&
              bindgroup(host, xtif_text, &xt.text, sizeof xt.text) &&
              bindgroup(host, xtif_dialog, &xt.dlg, sizeof xt.dlg) &&
              bindgroup(host, xtif_color, &xt.color, sizeof xt.color) &&
              bindgroup(host, xtif_font, &xt.font, sizeof xt.font) &&
              bindgroup(host, xtif_file, &xt.file, sizeof xt.file) &&
              bindgroup(host, xtif_picture, &xt.pic, sizeof xt.pic) &&
              bindgroup(host, xtif_hyperlink, &xt.link, sizeof xt.link) &&
              bindgroup(host, xtif_hidden, &xt.hidden, sizeof xt.hidden) &&
              bindgroup(host, xtif_command, &xt.cmd, sizeof xt.cmd) &&
              bindgroup(host, xtif_table, &xt.table, sizeof xt.table) &&
              bindgroup(host, xtif_geometry, &xt.geom, sizeof xt.geom) &&
              bindgroup(host, xtif_menu, &xt.menu, sizeof xt.menu);
#if MORVIT_HOST != 6
    /* optional: a host without them only switches their features off */
    xt.hasview = bindgroup(host, xtif_view, &xt.view, sizeof xt.view);
    // Kept out of ok, so a refusal here cannot fail the bind; check the flag before using the
    // table.
    xt.hasboxdata = bindgroup(host, xtif_boxdata, &xt.boxdata, sizeof xt.boxdata);
#endif
#if MORVIT_HOST == 8
    ok = ok && bindnumbered(host, xtsvc_hstr, &xt.hstr, sizeof xt.hstr) &&
         bindnumbered(host, xtsvc_hfstr, &xt.hfstr, sizeof xt.hfstr) &&
         bindnumbered(host, xtsvc_conv, &xt.conv, sizeof xt.conv) &&
         bindnumbered(host, xtsvc_class, &xt.cclass, sizeof xt.cclass);
#elif MORVIT_HOST == 7
    ok = ok && bindcopied(host, xtcopy_hstr, &xt.hstr, sizeof xt.hstr) &&
         bindcopied(host, xtcopy_hfstr, &xt.hfstr, sizeof xt.hfstr) &&
         bindcopied(host, xtcopy_conv, &xt.conv, sizeof xt.conv) &&
         bindcopied(host, xtcopy_class, &xt.cclass, sizeof xt.cclass);
#else
    ok = ok && bindgroup(host, xtif_text6, &xt.text6, sizeof xt.text6);
#endif
    return ok ? 0 : -1;
}

int16 ownresadd(void)
{
    // Still null when hostbind has not got as far as the resource group; ownresfile then keeps its
    // value.
    if (xt.res.addresources == nullptr)
        return -1;
    return int16(xt.res.addresources(resourcetable, &ownresfile));
}
