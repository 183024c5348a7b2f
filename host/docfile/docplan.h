/* Inside the document files: the plan a document text is read into. The
 * reader fills it and checks it whole (values, references, loops); the
 * maker turns a checked plan into a document of the model. */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/docfile/docjson.h"
#include "host/model/document.h"

namespace host::docplan {

/* One piece of a story: text, or an item. */
struct planpiece {
    int32 kind = posk_text;     /* posk_text, posk_hidden, posk_anchored or posk_anchor */
    std::u16string text;        /* the text; an anchor's name */
    uint32 code = 0;            /* a hidden item's code */
    std::vector<uint8_t> data;  /* its data */
    int32 box = 0;              /* an anchored box's id */
    charformat attrs;
    std::string path;
};

struct planstory {
    bool present = true;        /* false: a text box without a story */
    bool given = false;         /* the text gave a text or a story */
    std::vector<planpiece> pieces;
    std::vector<paraformat> paras;
    std::vector<storylink> links;
    std::vector<storyanchor> anchors;
    int32 selstart = 0, selend = 0;
    int32 length = 0;
};

struct planmerge {
    int32 row, column, across, down;
};

struct planbox {
    std::string path;
    int32 id = 0;               /* 0: none given */
    int32 kind = boxkind_text;
    std::u16string name;
    int32 page = -1;            /* -1: the default */
    int32 spread = 0;           /* beside which spread on the pasteboard; 0: the default, 1 */
    std::string spreadpath;
    std::vector<uint8_t> record;
    bool hasshape = false;      /* a free shape of the points */
    std::vector<int32> points;
    int32 cellkind = 0;
    int32 hyperlink = 0;
    std::vector<uint8_t> boxdata;
    std::map<uint32, std::vector<uint8_t>> data[2];
    planstory story;
    int32 next = 0;             /* the id of the box after it in its chain */
    std::string nextpath;
    boxpicture picture;
    /* a table: its grid (cells unused) and its cells row by row */
    tabledef grid;
    std::vector<planbox> cells;
    std::vector<planmerge> merges;
    bool iscell = false;
    int32 row = 0, column = 0;  /* a cell's place */
};

struct planpage {
    int32 master = 3;
    std::map<uint32, std::vector<uint8_t>> data;
};

struct planmaster {
    std::u16string name, other;
    std::map<uint32, std::vector<uint8_t>> data;
};

/* A reference to check once everything is read. */
enum refkind { ref_color, ref_font, ref_charsheet, ref_parasheet, ref_hj, ref_hyperlink };
struct refcheck {
    refkind kind;
    int64_t id;
    std::string path;
};

struct plan {
    bool facing = false;
    std::string files[2];
    int32 whichfile = 0;
    std::vector<colorentry> colors;
    std::vector<fontentry> fonts;
    std::vector<charsheetdef> charsheets;
    std::vector<parasheetdef> parasheets;
    std::vector<hjdef> hjs;
    bool mastersgiven = false;
    std::vector<planmaster> masters;
    std::vector<planpage> pages;
    std::vector<hyperlink> hyperlinks;
    std::map<uint32, std::vector<uint8_t>> data;
    std::vector<planbox> boxes;
    int64_t boxcount = 0;       /* boxes read or to be read, table cells included */
    int32 current = -1;         /* -1: the first box; 0 none */
    std::string currentpath;
    std::vector<refcheck> refs;
    /* filled by the checks: every box in the order it is made, and per box
       the boxes before and after it in its chain (indexes into order) */
    std::vector<planbox*> order;
    std::vector<size_t> chainprev, chainnext;
    std::vector<int32> boxpages; /* the page each box ends on */
};

/* Reads and checks the document text; a fault names what is wrong. */
void readdoc(plan& p, const docjson::node& root);
/* The checks that need the whole plan read (called by readdoc). */
void checkplan(plan& p);
/* The document of a checked plan, made current; throws a fault (or
 * std::bad_alloc) in the unlikely case the model refuses a part, and then
 * leaves no document behind. */
document* make(const plan& p);

}  // namespace host::docplan
