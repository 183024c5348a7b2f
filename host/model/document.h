/* The document model: documents with their pages, masters, colours, fonts,
 * style sheets, H&Js and hyperlinks, text boxes with their stories, the current
 * document and box, and the holders of own data. Tests and the host
 * application build documents with these calls; the services read them.
 * References stay valid until reset(). */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/model/attrs.h"
#include "host/model/boxes.h"
#include "host/model/story.h"
#include "xtapi/xtdocument.h"

namespace host {

struct colorentry {
    int32 id;
    std::u16string name;
};

struct fontentry {
    int16 id;
    std::u16string name;
};

/* A character style sheet; id < 0 when adding: the next free id. */
struct charsheetdef {
    int32 id = -1;
    std::u16string name;
    int32 basedon = -1;
    charformat attrs;
};

/* A paragraph style sheet, with its character attributes. */
struct parasheetdef {
    int32 id = -1;
    std::u16string name;
    int32 basedon = -1;
    charformat cattrs;
    paraformat pattrs;
    int32 nextstyle = -1;     /* the next style's id, -1 the style itself */
    int32 charstyle = -2;     /* its character style's id, -2 its own attributes */
};

/* An H&J set (hyphenation and justification). */
struct hjdef {
    int32 id = -1;
    std::u16string name;
};

/* A master page with its two name forms. */
struct masterpage {
    std::u16string name;      /* the form shown for a page's applied master */
    std::u16string othername; /* the other form */
    xtholder holder;
};

struct page {
    int32 master;             /* the master's number (from 3) */
    xtholder holder;
};

struct box {
    xtboxref ref;
    xtdocref doc;
    xtstoryref story;         /* 0: none */
    xtholder holders[2];      /* the box's two holders of own data */
    bool selectionshown = true; /* false once its selection display is off */
    int32 cellkind = 0;       /* 0 no cell, 1 a table cell, 2 the host's second kind of cell */
    int32 kind = boxkind_text; /* boxkind_ */
    /* its box record in the face-8 layout (kboxrecsize bytes); the content
       kind, shape, flags, bounds, shape reference and table value live here */
    std::vector<uint8_t> record = newboxrecord(boxkind_text);
    std::u16string name;      /* at most kboxnamemax units; empty: none */
    int32 page = 1;           /* the page it stands on (from 1); 0 the pasteboard */
    int32 spread = 1;         /* on the pasteboard: the spread it lies beside (from 1) */
    size_t order = 0;         /* its place in its document's list of boxes */
    bool overflow = false;    /* its chain's text runs on past its last box (a test's say) */
    xtstoryref anchoredin = 0; /* the story it is anchored in; 0 a free box */
    xtboxref prev = 0;        /* the boxes before and after it in its chain */
    xtboxref next = 0;
    int32 hyperlink = 0;      /* the hyperlink id on the box; 0 none */
    std::vector<uint8_t> boxdata; /* its per-box data block (kboxdatasize); empty none */
    boxpicture picture;       /* picture boxes and picture cells */
    tabledef table;           /* tables: the grid and the cells */
    xtboxref intable = 0;     /* a cell: its table; 0 none */
    int32 cellrow = -1;       /* a cell: its row and column */
    int32 cellcolumn = -1;
};

/* A hyperlink of a document: kind 1 URL, 2 file, 3 anchor, 4 page (with
 * its page number). */
struct hyperlink {
    int32 kind;
    int32 page;
    std::u16string name;
    std::u16string dest;
};

/* A document. The host numbers masters from 3 (1 and 2 are its own blank
 * masters, without names or holders): master n is masters[n - 3], and the
 * master count is 2 + masters.size(). Its page list holds the masters
 * first (numbers 1 .. count), then the pages. */
struct document {
    xtdocref ref;
    xtprojref project;
    int32 modified = 0;       /* "modified" changes noted */
    xtholder holder;          /* the document's holder of own data */
    std::string files[2];     /* its two file paths (empty: none) */
    int32 whichfile = 0;      /* which of them is its file: 0 the first */
    xtwindow window = nullptr; /* its window, made on first use */
    bool facing = false;      /* facing pages */
    int32 pref = 0;           /* the preference getdocpref answers */
    xtlistref pagelist;
    xtlistref sheetlist;
    bool showmasters = false; /* the page list is showing master pages */
    std::vector<masterpage> masters;
    std::vector<page> pages;
    std::vector<colorentry> colors;
    std::vector<fontentry> fonts;
    std::vector<charsheetdef> charsheets;
    std::vector<parasheetdef> parasheets;
    std::vector<hjdef> hjs;
    std::vector<xtboxref> boxes;
    std::vector<hyperlink> hyperlinks; /* hyperlink id n is element n - 1 */
};

/* ---- documents ---- */

/* A new document, made current. It holds the colours White 0, Black 1,
 * Cyan 5, Magenta 6, Yellow 7; the character and the paragraph sheet
 * "Normal" (id 0 each), the H&J "Standard" (id 0); master 3 ("A-Master A",
 * other form "Master A") and one page on it; no fonts and no boxes. */
document& newdocument();
document* finddocument(xtdocref d);
document* documentofproject(xtprojref p);
/* The document whose page list or style-sheet list l is. */
document* documentoflist(xtlistref l);
/* Null when there is none. */
document* curdocument();
/* -1 (or an unknown reference): none; the current box stays only when it
 * belongs to the new current document. */
void setcurdocument(xtdocref d);
/* Forgets the document with its boxes, their stories and free shapes, and
 * the holders of all of them (a load that cannot finish drops what it
 * made); the current document and box become none when they were its.
 * Nothing else may refer to them. */
void dropdocument(xtdocref d);

/* A named colour; its id (8, 9, ...), or -1 when the name is taken
 * (ignoring case, as the colour service compares names). */
int32 addcolor(document& d, std::u16string name);
/* A font under its id; false when the id is taken. */
bool addfont(document& d, int16 id, std::u16string name);
/* A master page; its number (from 3). */
int32 addmaster(document& d, std::u16string name, std::u16string othername);
/* A page at the end; its number (from 1), or -1 when there is no such master. */
int32 addpage(document& d, int32 master = 3);
/* 2 + the number of masters. */
int32 mastercount(const document& d);

/* Style sheets and H&Js: the id they got (s.id, or the next free id when
 * it is below 0), or -1 when the id is taken. */
int32 addcharsheet(document& d, charsheetdef s);
int32 addparasheet(document& d, parasheetdef s);
int32 addhj(document& d, hjdef h);
const charsheetdef* findcharsheet(const document& d, int32 id);
const parasheetdef* findparasheet(const document& d, int32 id);
const hjdef* findhj(const document& d, int32 id);

/* ---- boxes and stories ---- */

/* A new text box of the document with a story holding the text; it
 * becomes the current box and its document the current document. */
box& addtextbox(document& d, std::u16string text);
/* A new box of the document without a story, of the kind and with the
 * record a new box of that kind has; made current like a text box. */
box& addbox(document& d, int32 kind);
box* findbox(xtboxref b);
/* Null when there is none. */
box* curbox();
/* Makes the box current (and its document); 0: none. */
void setcurbox(xtboxref b);
story* findstory(xtstoryref s);
/* The story of the box; null when none. */
story* boxstory(xtboxref b);
/* The box whose story s is; null when none. */
box* storyowner(xtstoryref s);

/* ---- holders of own data ---- */

xtholder newholder();
bool holderexists(xtholder h);
/* The data under the id, or null. */
const std::vector<uint8_t>* holderdata(xtholder h, uint32 id);
/* Stores a copy under the id; false for an unknown holder. */
bool setholderdata(xtholder h, uint32 id, std::vector<uint8_t> bytes);
/* Takes the data under the id away; false for an unknown holder. */
bool removeholderdata(xtholder h, uint32 id);
/* The ids the holder has data under, in increasing order; empty for an
 * unknown holder. */
std::vector<uint32> holderids(xtholder h);
/* The holder of another kind of object, made on first use; 0 for 0. */
xtholder objectholder(int32 object);

}  // namespace host
