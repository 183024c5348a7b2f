/* The host's entry-point record: the table through which the plug-in binds
 * every service group at activation, one request per group by its
 * interface id. Host 8 also hands out numbered services by id; host 7 copies
 * the same services into tables of the plug-in's; host 6 has neither. */
#pragma once

#include "xtapi/xttypes.h"

/* Interface ids of the service groups (first letter in the lowest byte). */
enum xtinterface : uint32 {
    xtif_memory = 0x4D454D58,     /* "XMEM" xtmemsvc */
    xtif_measure = 0x53414D58,    /* "XMAS" xtmeasuresvc */
    xtif_resource = 0x53455258,   /* "XRES" xtressvc */
    xtif_error = 0x52524558,      /* "XERR" xterrsvc */
    xtif_document = 0x434F4458,   /* "XDOC" xtdocsvc */
    xtif_box = 0x584F4258,        /* "XBOX" xtboxsvc */
    xtif_styles = 0x54535358,     /* "XSST" xtstylesvc */
    xtif_text = 0x54584558,       /* "XEXT" xttextsvc */
    xtif_dialog = 0x474C4458,     /* "XDLG" xtdlgsvc */
    xtif_color = 0x4C4F4358,      /* "XCOL" xtcolorsvc */
    xtif_font = 0x544E4658,       /* "XFNT" xtfontsvc */
    xtif_file = 0x4C494658,       /* "XFIL" xtfilesvc */
    xtif_picture = 0x43495058,    /* "XPIC" xtpicsvc */
    xtif_hyperlink = 0x4B4E4C58,  /* "XLNK" xtlinksvc */
    xtif_hidden = 0x44494858,     /* "XHID" xthiddensvc */
    xtif_command = 0x444D4358,    /* "XCMD" xtcmdsvc */
    xtif_view = 0x57495658,       /* "XVIW" xtviewsvc, optional (hosts 8 and 7) */
    xtif_table = 0x42415458,      /* "XTAB" xttablesvc */
    xtif_geometry = 0x4F454758,   /* "XGEO" xtgeomsvc */
    xtif_boxdata = 0x44584258,    /* "XBXD" xtboxdatasvc, optional (hosts 8 and 7) */
    xtif_menu = 0x554E4D58,       /* "XMNU" xtmenusvc */
};

/* Services other plug-ins offer through the host's record of services. */
constexpr uint32 xtplugsvc_index = 0x00444E49; /* the index service */

/* The index service's entry block: its first word is the call, which gets
 * the address of an index-entry block and answers the units it inserted
 * into the story. */
struct xtindexblock {
    int32 (*addentry)(void* entry);
};

/* Byte offsets of the index-entry block addentry gets: the story, the
 * start and end positions (i32 each), levels 1-4 and the sort-as text,
 * the character style id (u16), the scope kind (u8), the scope value
 * (u16) and the last text. Hosts 8 and 7 hold each text as a u16 length
 * and 256 UTF-16 units; host 6 as 256 bytes of NUL-terminated Windows
 * Latin text, without a length word. */
template <int H> struct xtindexlayout {
    enum : int32 {
        textsize = H == 6 ? 256 : 514,
        story = 0, start = 4, end = 8, level1 = 12,
        sortas = level1 + 4 * textsize,
        charstyle = level1 + 5 * textsize,
        scopekind = charstyle + 2,
        scopevalue = charstyle + 4,
        lasttext = charstyle + 6,
        size = lasttext + textsize,
    };
};
static_assert(xtindexlayout<8>::charstyle == 2582 && xtindexlayout<8>::lasttext == 2588);

/* Numbered services of host 8 that the plug-in uses, and the codes under
 * which host 7 copies the same services. */
enum xtnumbered : uint32 {
    xtsvc_hstr = 0x4C544101,      /* xthstrsvc */
    xtsvc_hfstr = 0x4C544201,     /* xthfstrsvc */
    xtsvc_conv = 0x4C544301,      /* xtconvsvc */
    xtsvc_class = 0x4C544401,     /* xtclasssvc */
    xtcopy_hstr = 0x55494C51,
    xtcopy_hfstr = 0x44494C51,
    xtcopy_conv = 0x53494C51,
    xtcopy_class = 0x544F4C51,
};

constexpr int32 xtapilevel = 11;  /* API level asked of host 8 */
constexpr int32 xtapibuild = 295; /* build asked of host 8 */

struct xthostrecord {
    int32 hostversion;            /* 8, 7 or 6 */
    /* copies the group's table of entry points into *table (size bytes);
       0, or -1 when the host refuses the group or the size is not its own */
    int32 (*getinterface)(uint32 id, int32 level, int32 build, void* table, int32 size);
    /* host 8: the numbered service's table; 0 or -43 */
    int32 (*getservice)(uint32 id, const void** table);
    /* host 7: copies the service's table into *table; 0 or -43 */
    int32 (*copyservice)(uint32 code, void* table, int32 size);
    /* another plug-in's service of that id: *svc := its reference; 0 or -43 */
    int32 (*findplugservice)(uint32 id, int32* svc);
    /* the service's entry block and its size in bytes; 0 or -43 */
    int32 (*plugserviceblock)(int32 svc, const void** block, int32* size);

    /* ---- registration (from the start-up callbacks on) ---- */
    /* count consecutive ids not handed out before; *first := the first. 0 or -108 */
    int32 (*allocids)(int32 count, int32* first);
    /* the handler of a host event (xteventfn); 0, -43 for an event the host does not send */
    int32 (*registerevent)(int32 event, void* handler, int32 kind, int32 priority, int32 zero);
    /* the callback of one of the plug-in's own dialogs (an xtdlgfn) or, with
     * kind 1, of its custom dialog item, under an id from allocids; 0 or -43 */
    int32 (*registerdialog)(int32 id, void* callback, int32 kind, int32 priority, int32 zero);
    /* the host's number the plug-in passes at registration (14); 0 */
    int32 (*setregnumber)(int32 n);
};
