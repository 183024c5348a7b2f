/* The stand-in host's public face for tests and the host application: the
 * entry-point records of the three host faces, the reset to a fresh state,
 * the call log and fault switches, and read-back of the state the services
 * keep (memory, string objects, reported errors, the cursor, dialog items). */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xtapi/xtdialog.h"
#include "xtapi/xtdocument.h"
#include "xtapi/xthost.h"
#include "xtapi/xtstrings.h"
#include "xtapi/xttable.h"
#include "host/model/boxes.h"

namespace host {

/* The entry-point record of host face 8, 7 or 6; null for any other face.
 * getinterface copies a group's table when the id is known and the size is
 * the face's own (face 8 also wants API level 11 and build 295), else -1.
 * getservice answers only on face 8, copyservice only on face 7. */
const xthostrecord* hostrecord(int face);

/* Back to a fresh state: no documents, boxes, resources, handles, pointers
 * or string objects; call log, error log, counters and fault switches
 * cleared, the call log on and no error observer; the view-update service
 * off, the index service on. Every address and handle handed out before is
 * invalid after. */
void reset();

/* ---- call log and fault switches ---- */

/* The service groups, as the call log and the fault switches name them. */
enum class group : int {
    memory, measure, resource, error, document, box, styles, text, dialog,
    color, font, file, picture, hyperlink, hstr, hfstr, conv, cclass,
    hidden, command, view, index, table, geometry, boxdata, menu,
    count
};

/* The group's name, e.g. "memory". */
const char* groupname(group g);

/* One call through an entry-point table. */
struct hostcall {
    group g;          /* the service group */
    const char* name; /* the entry's name as its table slot names it */
    int face;         /* 8, 7 or 6 */
};

/* Whether calls are logged (on after a reset); the counts go on either
 * way. The host application switches the log off for long imports. */
void setcalllog(bool on);
/* The calls since the last reset or clear, oldest first (the log stops
 * growing at a million entries; the counts go on). */
const std::vector<hostcall>& calllog();
void clearcalllog();
/* Calls of the group since the last reset or clear. */
int32_t callcount(group g);
/* Calls of the named entry of the group since the last reset or clear, as
 * the call log holds them (none while it is off). */
int32_t callcount(group g, std::string_view name);

/* Countdown fault switch: after n more calls of the group that can fail
 * succeed, the next one fails with its failure answer: memory calls null
 * or 0 with memerror -108; calls answering a result code -108 (face 6
 * sheet fetches 0, "not found"); calls answering a reference or handle
 * none (0, or -1 for a document or a length). persist keeps failing after
 * that. n < 0 switches the group's faults off. Calls that cannot fail
 * (dispose, unlock, release, memerror, fixmul, datacheck, ...) are neither
 * counted nor failed. */
void failafter(group g, int32_t n, bool persist = false);

/* ---- memory ---- */

/* A new handle holding a copy of the bytes (none when size is 0). */
xthandle newhandle(const void* bytes, int32_t size);
/* A copy of the handle's bytes; empty for no such handle. */
std::vector<uint8_t> handlebytes(xthandle h);
bool handlealive(xthandle h);
/* Current lock count of the handle (0 for none). */
int32_t handlelocks(xthandle h);
/* Live handles, live pointers, and uses of unknown handles or pointers
 * (disposing twice, resizing a disposed handle, ...) since the reset. */
int32_t livehandles();
int32_t liveptrs();
int32_t badmemoryuses();

/* ---- string objects ---- */

/* A new string object the caller releases (through the service or here). */
xthstr newhstr(std::u16string_view text);
void releasehstr(xthstr s);
/* The object's text; nothing for an unknown object. */
std::optional<std::u16string> hstrtext(xthstr s);
/* A new filled string object holding the text. */
xthfstr newhfstr(std::u16string_view text);
std::optional<std::u16string> hfstrtext(xthfstr s);
/* Live string objects of both kinds, converter buffers and converters. */
int32_t livestrings();
int32_t livebuffers();

/* ---- error reporting and the cursor ---- */

struct reportederror {
    int32_t code;     /* the code the plug-in reported */
    std::string what; /* its text, as the 8-bit bytes it gave (null: empty) */
};
const std::vector<reportederror>& errorlog();
/* Called with each error the plug-in reports, after it is logged; an
 * empty function removes it. */
void seterrorobserver(std::function<void(const reportederror&)> observer);
/* The cursor last set (0 standard after a reset). */
int32_t cursor();

/* ---- text ---- */

/* The flag of the last selectflag call (1: brought into view); -1 when
 * there was none since the reset. */
int32_t lastselectflag();
/* updatetext calls since the reset, and the mode of the last one (-1 none). */
int32_t textupdates();
int32_t lastupdatemode();

/* ---- commands, the view-update and the index services ---- */

/* Whether faces 8 and 7 offer the optional view-update service (off after
 * a reset; the plug-in binds it at activation), and the view mode its
 * mode call answers (2 after a reset: new text shown only when asked). */
void setviewservice(bool present, int32_t mode = 2);
/* One call of the view-update service: "mode", "continuing" or "refresh"
 * (from and to are refresh's, else 0). */
struct viewcall {
    std::string name;
    xtboxref box;
    int32_t from, to;
};
const std::vector<viewcall>& viewcalls();
/* Whether the quit command was run since the reset. */
bool quitrequested();
/* Whether the host's record of services has the index service (on after a
 * reset). */
void setindexservice(bool present);
/* One entry the index service was given: the block's fields, and the
 * block's bytes as they came. */
struct indexentry {
    int face;
    xtstoryref story;
    int32_t start, end;
    std::u16string levels[4];
    std::u16string sortas;
    int32_t charstyle, scopekind, scopevalue;
    std::u16string last;
    std::vector<uint8_t> bytes;
};
const std::vector<indexentry>& indexentries();
/* Makes the box a cell for the box service's queries: 0 none, 1 a table
 * cell (iscell), 2 the host's second kind of cell box (iscellkind); false
 * for no such box. */
bool setboxcell(xtboxref b, int32_t kind);

/* ---- hyperlinks ---- */

/* A hyperlink of the document (kind 1 URL, 2 file, 3 anchor, 4 page, with
 * its page); its id (from 1), or -1 for no such document. */
int32_t addhyperlink(xtdocref d, int32_t kind, std::u16string name, std::u16string dest,
                     int32_t page = 0);

/* ---- files ---- */

/* The Linux folder C:\ stands for ("/" after a reset). */
void setroot(std::string linuxfolder);
/* The next `times` opens (by filespec or by name) answer code, e.g. -49. */
void setfilebusy(int32_t code, int32_t times);
/* Ticks waited through delayticks since the reset (a virtual clock). */
int32_t ticks();
/* The host application's path as GetModuleFileNameA gives it for the
 * process (a Windows path); empty: the running executable's. */
void setapppath(std::string path);
/* The folder of host location 2, where files open by name (a Windows or
 * Linux path; empty: the default "C:\Windows"). */
void setprefsfolder(std::string path);
/* The folders the host's file search looks in, in order (empty after a reset). */
void setsearchfolders(std::vector<std::string> folders);
/* The document's two file paths (Windows or Linux; empty: never saved)
 * and the flag that chooses (0 the first); false for no such document. */
bool setdocfile(xtdocref d, std::string path, std::string second = {}, int32_t which = 0);
/* Open file references and live filespec objects. */
int32_t openfiles();
int32_t livespecobjs();
/* The open-file dialog's file references made and not yet released. */
int32_t livefilerefs();

/* ---- dialog items ---- */

/* Until the host has a user interface, a dialog item is a slot holding a
 * text; setting a text makes the slot. */
void setitemtext(int32_t item, std::u16string text);
/* The item's text; nothing when the item was never set. */
std::optional<std::u16string> itemtext(int32_t item);

/* ---- document preferences and the update bracket ---- */

/* The document preference getdocpref answers (0 for a new document), and
 * the values setdocpref was given since the reset, oldest first. */
int32_t docpref(xtdocref d);
const std::vector<int32_t>& docprefsets();
/* Open update brackets (begin calls less end calls), and brackets begun
 * since the reset. */
int32_t updatedepth();
int32_t updatebrackets();

/* ---- windows, resource files, dialogs, menus, caret and selection ---- */

/* The host's main window (made once, kept across resets). */
xtwindow mainwindow();
/* The document's window (made on first use); null for no such document. */
xtwindow documentwindow(xtdocref d);
/* The document's facing-pages setting (false for a new document). */
void setfacingpages(xtdocref d, bool facing);
/* The host preference for quotes that quotespref answers (0 after a reset;
 * any value is kept as given). */
void setquotespref(int32_t pref);
/* The mode the document service's hostmode answers (1 after a reset: documents
 * are edited; any value is kept as given). */
void sethostmode(int32_t mode);
/* A new empty resource file, as the host makes one for a plug-in's own
 * file; -1 when references have run out. */
int16_t newresourcefile();
/* The current resource file (0, the host's own, after a reset). */
int16_t curresfile();
/* A resource as a resource file on disk stores it. */
struct storedresource {
    uint32_t type;              /* four-character code */
    int32_t id;
    std::string name;           /* at most 255 bytes */
    std::vector<uint8_t> bytes;
};
/* The bytes of a resource file holding the resources in order (names cut
 * at 255 bytes), for fixtures of broken files. */
std::vector<uint8_t> resfilebytes(const std::vector<storedresource>& resources);
/* The resources of the resource file at the path (Windows or Linux), in
 * file order; nothing when it is missing or no readable resource file. */
std::optional<std::vector<storedresource>> readresfile(const std::string& path);
/* Writes a resource file of the resources at the path (its folder must
 * exist); false when it cannot, or a name is longer than 255 bytes. */
bool writeresfile(const std::string& path, const std::vector<storedresource>& resources);
/* The next `times` writes of resource files (writeres, and making a
 * missing preferences file) fail with code, e.g. -36, after the temporary
 * file was written: it is removed and the file stays as it was. */
void setwritefail(int32_t code, int32_t times);
/* The item's state as last set (4 enabled, 2 disabled); nothing when never set. */
std::optional<int32_t> itemstate(int32_t item);
/* Opens a dialog with the rectangle (replacing an open one), closes it,
 * and reads its rectangle back (nothing when none is open). */
void opendialog(const xtrect& rect);
void closedialog();
std::optional<xtrect> dialogrect();
/* A menu the plug-in made: its title and its items in order. */
struct menuitem {
    int16_t id;
    std::u16string text;   /* empty for a separator */
    bool separator;
};
struct hostmenu {
    std::u16string title;
    std::vector<menuitem> items;
};
/* Nothing for no such menu. */
std::optional<hostmenu> menuof(xtmenuref m);
/* Menus made since the reset. */
int32_t menucount();
/* Whether the text caret shows (false after a reset). */
void setcaretshowing(bool showing);
bool caretshowing();
/* False once the box's selection display was switched off. */
bool selectionshown(xtboxref b);

/* ---- boxes, pictures and tables ---- */

/* A new picture box (without a picture), empty box, line or text box of
 * the document, made current (with its document); 0 for no such document.
 * The model's own calls (host/model/boxes.h) do the same on its records. */
xtboxref newpicturebox(xtdocref d);
xtboxref newemptybox(xtdocref d);
xtboxref newlinebox(xtdocref d);
xtboxref newtextbox(xtdocref d, std::u16string text);
/* A table of rows x columns cells, each a text box whose story holds
 * texts[row * columns + column] (missing ones: empty); 0 for no such
 * document or fewer than 1 or more than 1000 rows or columns. */
xtboxref newtable(xtdocref d, int32_t rows, int32_t columns,
                  const std::vector<std::u16string>& texts = {});
/* The box of a cell; 0 for no such table or cell. */
xtboxref tablecellbox(xtboxref t, int32_t row, int32_t column);
/* Merges across x down cells from row, column; false when the range
 * leaves the grid or meets another merge. */
bool mergetablecells(xtboxref t, int32_t row, int32_t column, int32_t across, int32_t down);
/* Makes the cell a picture cell (a picture box without a picture, keeping
 * its reference); its box, 0 for no such cell. */
xtboxref setcellpicture(xtboxref t, int32_t row, int32_t column);
/* A grid line (vertical 0..columns, horizontal 0..rows), a column's width
 * and a row's height (16.16 points); false outside the grid. */
bool setgridline(xtboxref t, bool vertical, int32_t index, const gridlinerec& line);
bool setcolumnwidth(xtboxref t, int32_t column, int32_t width);
bool setrowheight(xtboxref t, int32_t row, int32_t height);
/* A cell's two-bit fitting (bits 9-10 of the record's size word): 1 the
 * column's width, 2 the row's height, 3 both; false for no such box or a
 * value outside 0-3. */
bool setcellfit(xtboxref cell, int32_t fit);
/* Names a box (at most 20 units; empty: no name); false for no such box
 * or a longer name. */
bool namebox(xtboxref b, std::u16string name);
/* Anchors the box at pos of the story (3 positions); 0, -43 (no such box
 * or story, already anchored, a bad position), -108. */
int32_t anchorboxat(xtboxref b, xtstoryref s, int32_t pos);
/* Links second after first in first's chain (text boxes; second alone and
 * empty); false when it cannot be. */
bool chainafter(xtboxref first, xtboxref second);
/* Puts the box on page n (from 1) or on the pasteboard (0) beside the
 * spread (from 1) it stands at (spread 1 is there even without pages);
 * false for no such box, page or spread. */
bool placebox(xtboxref b, int32_t page, int32_t spread = 1);
/* The spread of a page (from 1): each page its own, or with facing pages
 * page 1 alone and then pairs; 0 for no such document or page. */
int32_t spreadofpage(xtdocref d, int32_t page);
/* Whether the chain of the box has text left over after its last box, as
 * the line records of that box report it (false after a reset; the host
 * has no layout of lines yet, so this stands in for one). */
bool setoverflow(xtboxref b, bool overflowed);
/* The hyperlink id of a box (0: none); false for no such box. */
bool setboxlink(xtboxref b, int32_t id);
/* Gives a picture box (or picture cell) its picture; false for another box. */
bool setpicture(xtboxref b, const boxpicture& p);
/* The per-box data block of faces 8 and 7 (36 bytes; empty: none); false
 * for no such box or another size. */
bool setboxblock(xtboxref b, std::vector<uint8_t> block);
/* Face 6's per-box data: the bytes as the box's own data 0x4B425158 (any
 * size, so that wrong ones can be tried); false for no such box. */
bool setboxitemdata(xtboxref b, std::vector<uint8_t> bytes);
/* Whether faces 8 and 7 offer the optional per-box data service (off
 * after a reset). */
void setboxdataservice(bool present);
/* Gives the box shape 3, 4, 10 or 11 with a new shape of the points (x, y
 * pairs, 16.16) in its record; false otherwise. */
bool setfreeshape(xtboxref b, uint8_t shape, std::vector<int32_t> points);
/* The box's record as face 8, 7 or 6 lays it out (what getboxrecord
 * copies); empty for no such box or face. */
std::vector<uint8_t> boxrecordbytes(xtboxref b, int face);
/* Record copies handed out and not yet released, their addresses,
 * releases of pointers that were no live copy, and records stored. */
int32_t liverecordcopies();
std::vector<const void*> recordcopies();
int32_t badrecordreleases();
int32_t recordstores();
/* Live shapes (boxes' own and copies), and disposals of unknown shapes. */
int32_t liveshapes();
bool shapealive(int32_t shape);
int32_t badshapedisposals();

}  // namespace host
