/* Activation: the record the host hands the plug-in's one export, the
 * start-up callbacks, the host events with the records they carry, and
 * the plug-in's own dialog callbacks with the dialog message record. */
#pragma once

#include "xtapi/xthost.h"

constexpr uint32 xtpluginid = 0x43504941;   /* the plug-in's id */
constexpr int32 xtapiversion = 11;

/* The version word each build asks its host to accept. */
template <int H> struct xtversionword;
template <> struct xtversionword<8> { static constexpr uint32 value = 0x40C70014; };
template <> struct xtversionword<7> { static constexpr uint32 value = 0x40A20014; };
template <> struct xtversionword<6> { static constexpr uint32 value = 0x40500014; };

/* What a start-up callback receives. */
struct xtstartuprec {
    const xthostrecord* host;   /* the host's entry-point record */
};
typedef int32 (*xtstartupfn)(xtstartuprec* rec);

enum : int32 { xtcbkind_plain = 5, xtcbkind_item = 1, xtcbprio = 200, xtcbprio_menus = 300 };

/* The record XTActivateCallback receives. */
struct xtactivation {
    int16 ownresfile;           /* the plug-in's own resource file */
    int16 fileword;             /* the word handed to wininit */
    /* true when the host accepts the plug-in of that id, API version and version word */
    int32 (*accept)(uint32 id, int32 a, int32 api, uint32 version, int32 b);
    /* the host's number the plug-in passes (200) */
    void (*setnumber)(int32 n);
    /* registers a start-up callback; the host calls them after the
     * activation call, the last registered first */
    int32 (*addstartup)(xtstartupfn fn, int32 kind, int32 priority, int32 zero);
};

/* ---- host events ---- */

typedef int32 (*xteventfn)(void* event);

/* Event numbers of each face. */
template <int H> struct xtevents {
    enum : int32 {
        shutdown = 4, disposemenus = 5, installmenus = 6, adjustmenus = 7, command = 618,
        convertowndata = 87, owndatafirst = 132, owndatalast = 142, hostnote1 = 11,
        hostnote2 = 12, noop = 10,
    };
};
template <> struct xtevents<6> {
    enum : int32 {
        shutdown = 4, disposemenus = 6, installmenus = 7, adjustmenus = 8, command = 618,
        convertowndata = 121, owndatafirst = 177, owndatalast = 187, hostnote1 = 11,
        hostnote2 = 12, noop = 10,
    };
};

/* Event command: a menu or accelerator command. */
struct xtcmdevent {
    int16 command;              /* the host command id */
    uint8 handled;              /* the handler sets 1 when it handled a shortcut */
};

/* Event convertowndata: own data written on a platform of the other byte order. */
struct xtowndataevent {
    uint32 id;                  /* the own data's id */
    void* data;
    int32 length;
};

/* Events owndatafirst to owndatalast: questions about hidden items. */
struct xtowndataquery {
    int32 event;
    int16 answer;               /* the handler's answer */
    uint32 code;                /* the hidden item's code (all but the first event) */
};

/* ---- dialogs ---- */

/* The dialog message record every dialog callback receives. */
struct xtdlgmsg {
    int32 code;                 /* dlgmsg_... */
    int32 item;                 /* the item the message is about */
    int32 notify;               /* the notification (dlgmsg_resid: the resource id written here) */
    int32 param;
    int32 result;               /* the callback's answer: 1 accepted or handled, 2 refused, 0 untouched */
};
typedef int32 (*xtdlgfn)(xtdlgmsg* msg);

enum : int32 {
    dlgmsg_resid = int32(0x80000000),
    dlgmsg_data = int32(0x80000001),
    dlgmsg_declare = int32(0x80000002),
    dlgmsg_opened = 0,
    dlgmsg_hit = 2,             /* notify: dlgnote_click, dlgnote_popup */
    dlgmsg_validate = 0x10000000,
    dlgmsg_accepted = 0x08000001,
    dlgmsg_cancelled = 0x08000004,
    dlgmsg_closing = 0x48000000,
    dlgmsg_eight = 8,
};
enum : int32 { dlgnote_click = 1, dlgnote_popup = 21 };
enum : int32 { dlgresult_none = 0, dlgresult_ok = 1, dlgresult_refused = 2 };

constexpr uint32 xtitemclass_picture = 0x41495070; /* the plug-in's custom dialog item class */
