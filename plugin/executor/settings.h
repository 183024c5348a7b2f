/* The import settings record `xset`: its layout, the in-memory copy, loading
 * from and saving to a document or the preferences file, validation and the
 * upgrade of the older record, the conversion of records written on the other
 * platform, the parsers of setting values and the global `set` handlers. */
#pragma once

#include "foundation/base.h"
#include "foundation/records.h"
#include "xtapi/xtfile.h"

#include <cstddef>

constexpr uint32 xsetmagic = 0x74657378;  /* "xset" */
constexpr uint32 protmagic = 0x746F7270;  /* "prot", the prototype mark */
constexpr uint32 namemagic = 0x656D616E;  /* "name", the story-name record */
constexpr uint32 prefsrestype = 0x53446F56; /* "VoDS", the preferences resource */
constexpr int32 prefsresid = 20000;
constexpr const char* prefsresname = "Morvit Settings";

constexpr int32 xsetsize = 96;      /* the record, in memory and stored */
constexpr int32 xsetv1size = 102;   /* the older version-1 record */
constexpr int32 xsetdfat = 54;      /* offset of the delimiter block */

/* The settings record, byte for byte as it is stored (little-endian, no
 * padding; the i32 at 22 is unaligned). */
#pragma pack(push, 1)
struct alignas(4) xset {
    uint32 magic;        /*  0 xsetmagic */
    uint8 version;       /*  4 2; 1 the older record, upgraded on load */
    uint8 picpos;        /*  5 default picture position 0-6 */
    uint8 viewmode;      /*  6 0 no redraw, 1 no view updates, 2 every N records */
    uint8 byteorder;     /*  7 2 this platform, 0 not recorded, else the other */
    int32 viewevery;     /*  8 N, records between view updates */
    int32 firstrecord;   /* 12 from 1 */
    int32 lastrecord;    /* 16 0: to the end of the data */
    uint16 options;      /* 20 xsopt_... */
    int32 maxvarlen;     /* 22 units; stored 0 means 2048 */
    uint8 spare1[28];    /* 26 */
    dataformat format;   /* 54 the delimiter block */
    int16 charset;       /* 72 encoding code: 2 Windows Latin, 3 Mac Roman, 4 Unicode */
    uint8 spare2[22];    /* 74 */
};
#pragma pack(pop)
static_assert(sizeof(xset) == xsetsize);
static_assert(offsetof(xset, version) == 4 && offsetof(xset, picpos) == 5);
static_assert(offsetof(xset, viewmode) == 6 && offsetof(xset, byteorder) == 7);
static_assert(offsetof(xset, viewevery) == 8 && offsetof(xset, firstrecord) == 12);
static_assert(offsetof(xset, lastrecord) == 16 && offsetof(xset, options) == 20);
static_assert(offsetof(xset, maxvarlen) == 22 && offsetof(xset, spare1) == 26);
static_assert(offsetof(xset, format) == xsetdfat && offsetof(xset, charset) == 72);
static_assert(offsetof(xset, spare2) == 74);

/* The delimiter block of the version-1 record, 24 bytes at offset 54. */
struct dataformatv1 {
    uint16 flags;        /*  0 bit 0 header, bit 3 quotes not doubled */
    uint16 unused1;      /*  2 */
    int16 fieldsep;      /*  4 */
    int16 subfieldsep;   /*  6 */
    int16 recordsep;     /*  8 */
    int16 quote;         /* 10 */
    int16 crrepl;        /* 12 */
    int16 vtrepl;        /* 14 */
    uint8 unused2[4];    /* 16 */
    int16 charsetflag;   /* 20 1 Mac Roman, anything else Windows Latin */
    uint16 unused3;      /* 22 */
};
static_assert(sizeof(dataformatv1) == 24 && offsetof(dataformatv1, charsetflag) == 20);

enum : uint16 {
    xsopt_autostart = 0x1,     /* stored only */
    xsopt_ignoremissing = 0x2, /* keep importing after missing pictures */
    xsopt_styled = 0x4,        /* values are put styled by default */
    xsopt_nohfupdate = 0x8,    /* no header/footer update after the run */
    xsopt_expert = 0x10,       /* the closing overflow reports are suppressed */
};

enum : uint8 { viewmode_noredraw = 0, viewmode_none = 1, viewmode_every = 2 };
enum : uint8 { byteorder_unknown = 0, byteorder_here = 2 };

/* Basic formats, as the items of the "Basic format" popup. */
enum : int32 {
    preset_tab = 1, preset_comma = 2, preset_merge = 3, preset_works = 4, preset_custom = 5,
};

/* Maximum variable length: stored 0 reads as the default; anything else is
 * kept within the bounds on load, which the Preferences dialog's steps of
 * 1024 units can show and every buffer sized from it (64 KiB at most)
 * holds. */
constexpr int32 maxvarlendefault = 2048;
constexpr int32 maxvarlenmin = 1024;
constexpr int32 maxvarlenmax = 32768;

/* The in-memory settings, alive as long as the plug-in. */
extern xset xs;

/* Fills the record from the current document's own data, else from the
 * preferences resource, which is created or repaired with the defaults;
 * false when nothing could be loaded or the defaults could not be written. */
bool prefsload(void);
/* Writes the record to the current document, else to the preferences
 * resource, only when the stored bytes differ; false on failure. */
bool prefssave(void);
/* Validates the stored record in the handle, upgrading a version-1 record
 * in place; true when it holds a whole current record. */
bool xsetvalidate(xthandle h);
/* The defaults, as a fresh preferences resource holds them. */
void xsetdefaults(xset* r);
/* Applies a basic format to the block; preset 5 and unknown numbers change
 * nothing. */
void setdelimpreset(dataformat* f, int32 preset);

/* Converts own document data written on the other platform in place: size
 * bytes at data, id its first four bytes. True when the id is known (data
 * too short for its conversion is left alone). */
bool flipxtdata(uint8* data, uint32 id, bool settings, bool name, int32 size);
/* The block conversions: the version-1 block into a current one, and the
 * other platform's order of a current (18 bytes) or version-1 (24 bytes)
 * block at the address, in place. */
void upgradedataformat(dataformat* out, const dataformatv1* old);
void flipdataformat(uint8* block);
void flipdataformatv1(uint8* block);

/* ---- parsers of setting values in msgbuf ---- */

/* The character code text: -1 none, 0-255 a code, -2 not digits, -3
 * above 255. msgbuf is cut at its first blank. */
int16 parsecharspec(void);
/* A decimal integer with an optional minus and blanks around; *out is set
 * only when the whole text is one. */
bool msgbufparseint(int32* out /* OUT */);
/* Whether msgbuf is the item of the string list (iskeyword), or begins with
 * it (haskeyword), ignoring case. */
bool msgbufiskeyword(int16 list, int16 item);
bool msgbufhaskeyword(int16 list, int16 item);

/* ---- the global `set` handlers (setglobals.cpp) ----
 * The value is in msgbuf (or the boolean given); each answers 0 when it
 * took the value, -1 after showing its warning. Only xs changes. */
int16 setfiletype(void);
int16 setviewfrequency(void);
int16 setstartrecord(void);
int16 setendrecord(void);
int16 setfieldseparator(void);
int16 setsubfieldseparator(void);
int16 setrecordseparator(void);
int16 setfieldquote(void);
int16 setautostart(bool on);
int16 setignoremissingpictures(bool on);
int16 setdefaultisstyled(bool on);

/* The data source of the current import run: the kind of the command and
 * the data file an `open` statement or the file dialog named. */
enum : int32 { source_none = 0, source_file = 1, source_clipboard = 2, source_pasteboard = 3 };
struct importsource {
    int32 kind;          /* source_... */
    filespec datafile;   /* its name is emptied at the start of each run */
};
extern importsource importsrc;

/* Into msgbuf: which 0 the current document's file, 1 the data source; form
 * 2 the full path, else the name. Empty for a document without a file and
 * for any other which. */
void sourcename(int32 which, int32 form);
/* The name in msgbuf becomes the data file, in the current document's
 * folder (volume and folder 0 for a document without a file); 0. */
int16 setsourcefile(void);
