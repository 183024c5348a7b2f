/* Inside the stand-in host: what the service groups share. Each group's
 * table per face for getinterface and the numbered services, the call log
 * and fault check every entry makes, the resets, and the helpers one
 * service uses of another (handles, string objects, Windows Latin text). */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "xtapi/xtfile.h"
#include "xtapi/xttypes.h"

namespace host {

/* A group's table of one face, as getinterface copies it. */
struct servicetable {
    const void* table; /* null: the face has no such table */
    int32_t size;
};

servicetable memorytable(int face);
servicetable measuretable(int face);
servicetable resourcetable(int face);
servicetable errortable(int face);
servicetable documenttable(int face);
servicetable boxtable(int face);
servicetable stylestable(int face);
servicetable texttable(int face);
servicetable dialogtable(int face);
servicetable colortable(int face);
servicetable fonttable(int face);
servicetable filetable(int face);
servicetable picturetable(int face);
servicetable hyperlinktable(int face);
servicetable text6table(int face); /* face 6 only */
servicetable hiddentable(int face);
servicetable commandtable(int face);
servicetable viewtable(int face); /* faces 8 and 7; none while switched off */
servicetable tabletable(int face);
servicetable geometrytable(int face);
servicetable boxdatatable(int face); /* faces 8 and 7 */
servicetable menutable(int face);
/* Numbered services (faces 8 and 7 only). */
servicetable hstrtable(int face);
servicetable hfstrtable(int face);
servicetable convtable(int face);
servicetable classtable(int face);

/* Logs one call of an entry that cannot fail. */
void logcall(group g, const char* name, int face);
/* Logs one call of an entry that can fail; true when its fault switch says
 * this call fails (the entry then gives its failure answer). */
bool failcall(group g, const char* name, int face);

/* Resets of the modules, called by reset(). */
void memoryreset();
void stringsreset();
void converterreset();
void resourcereset();
void errorreset();
void dialogreset();
void stylesreset();
void modelreset();
void filesreset();
void textreset();
void documentsreset();
void commandsreset();
void indexreset();
void boxesreset();
void boxdatareset();
void geometryreset();

/* The index service, for the host's record of services: whether it is
 * there, and its entry block (an xtindexblock) of the face. */
bool indexpresent();
const void* indexentryblock(int face, int32_t* size);

/* ---- handles for the services' own use (neither logged nor failed) ---- */

/* A new handle with a copy of the bytes; 0 when out of memory. */
xthandle handlefrom(const void* bytes, size_t size);
/* The handle's bytes and size; false for no such handle. */
bool handleview(xthandle h, const uint8_t** bytes, size_t* size);

/* ---- file references and resource files on disk ---- */

/* A reference no open file and no resource file uses (files and resource
 * files share one space of references); 0 when none is left. */
int16_t newref();
/* Whether the file service has ref open. */
bool isfileref(int16_t ref);
/* The bytes of a resource file without resources. */
std::vector<uint8_t> emptyresfile();
/* Makes the open file ref a resource file too, of what the file at the
 * Linux path holds (an unreadable one when that is no resource file). */
void openresfile(int16_t ref, const std::string& path);
/* Forgets the resource file of ref, if any, and disposes of the handles
 * it owns through the face's memory service. */
void closeresfile(int16_t ref, int face);
/* Replaces the bytes of the open file ref at once: a temporary file
 * beside it is written and renamed over it. 0; -54 when ref was opened
 * read-only; a file error (the file then stays as it was). */
int32_t replacefile(int16_t ref, const std::vector<uint8_t>& bytes);

/* The open-file dialog's entries of the face's file service
 * (host/services/filedialog.cpp), and the reset of its file references. */
void filedialogentries(int face, xtfilecommon* c);
void filerefsreset();

/* A new filespec object of the file at the Linux path, whether or not it
 * is there (as the picture service hands out a picture's file), neither
 * logged nor failed; the receiver releases it through the file service.
 * -37 when the name does not fit a filespec. */
int32_t newfileobj(const std::string& linuxpath, xtfsobj* out);

/* ---- line records (host/services/lines.cpp) ---- */

/* A new handle of the box's line records of recsize bytes, each with its
 * marker word at markat: 0, -43 for no such box or one without a story,
 * -108. */
int32_t linerecords(xtboxref b, int32_t recsize, int32_t markat, xthandle* out);

/* ---- string objects for the services' own use ---- */

/* A new object holding the text; null when out of memory. */
xthstr hstrmake(std::u16string text);
/* The object's text, or null for an unknown object. */
const std::u16string* hstrget(xthstr s);
/* Replaces the text of a filled string; false for an unknown object. */
bool hfstrfill(xthfstr s, std::u16string text);

/* ---- Windows Latin text ---- */

/* The character of a Windows Latin byte; '?' for the five bytes the code
 * page leaves undefined. */
char16_t latinunit(uint8_t b);
/* The byte of a character; '?' when Windows Latin has none. */
uint8_t latinbyte(char32_t c);
/* Bytes to UTF-16 and back; a character without a byte (a surrogate pair
 * counts as one character, a lone surrogate too) becomes one '?'. */
std::u16string latintounits(const uint8_t* bytes, size_t count);
std::string unitstolatin(std::u16string_view units);

/* A NUL-terminated 8-bit text read at most up to max bytes (no NUL there:
 * cut at max). */
std::u16string latinctext(const char* text, size_t max);
/* Writes the text as Windows Latin into buf of cap bytes: at most cap - 1
 * bytes and a NUL. */
void latinput(std::u16string_view text, char* buf, size_t cap);
/* Length-prefixed 8-bit strings (a length byte, at most 255 bytes). */
std::u16string pstrtext(const unsigned char* pstr);
void pstrput(std::u16string_view text, unsigned char* pstr);

/* Names compared as the host compares colour and font names: ignoring case
 * (full case folding). */
bool samename(std::u16string_view a, std::u16string_view b);

/* ---- registration entries of the host record (host/ui/activation.cpp) ---- */

/* The allocids, registerevent, registerdialog and setregnumber entries of
 * face 8, 7 or 6, as the host record's slots describe them. */
int32_t regallocids(int face, int32_t count, int32_t* first);
int32_t regevent(int face, int32_t event, void* handler, int32_t kind, int32_t priority);
int32_t regdialog(int face, int32_t id, void* callback, int32_t kind, int32_t priority);
int32_t regnumber(int face, int32_t n);

/* ---- procedures of the host's windows (host/ui/queue.cpp) ---- */

/* The main window turns WM_COMMAND into event command; a document window
 * types WM_CHAR into the current story. Both answer 0. */
intptr_t mainwindowproc(xtwindow w, unsigned message, uintptr_t wparam, intptr_t lparam);
intptr_t documentwindowproc(xtwindow w, unsigned message, uintptr_t wparam, intptr_t lparam);

}  // namespace host
