/* The document model's boxes beyond text boxes: picture, empty and line
 * boxes and tables; the box record every box keeps (in the face-8 layout,
 * which the services lay out per face); names, placement on a page or the
 * pasteboard, anchoring into a story, chains, hyperlinks and the per-box
 * data block; a picture box's picture; a table's grid and cells (each cell
 * a text or picture box of its own); and the free shapes boxes refer to.
 * References stay valid until reset(). */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/model/attrs.h"
#include "xtapi/xtboxrec.h"

namespace host {

struct document;
struct box;

/* What a box is. */
enum : int32 {
    boxkind_text = 0,
    boxkind_picture = 1,
    boxkind_empty = 2,
    boxkind_line = 3,
    boxkind_table = 4,
};

/* The model keeps every record in the face-8 layout. */
typedef xtboxlayout<8> boxlay;
constexpr int32 kboxrecsize = boxlay::size;
constexpr int32 kboxnamemax = 20;         /* units of a box name */
constexpr int32 kboxdatasize = 36;        /* the per-box data block */
constexpr uint32 kitemdataid = 0x4B425158; /* face 6: per-box data as the box's own data */
constexpr int32 kitemdatasize = 24;

/* The picture of a picture box (or picture cell). */
struct boxpicture {
    bool present = false;      /* false: the box holds no picture */
    std::string file;          /* its file (Windows or Linux path); empty: the file is unknown */
    uint32 filetype = 0;       /* the file's type, a four-character code */
    int32 kind = 0;            /* 3: the host keeps the picture's data in a handle */
    std::vector<uint8_t> data; /* that data (kind 3) */
    int16 attr1 = 0;           /* three attributes the picture carries */
    xtfixed attr2 = kone;
    xtfixed attr3 = kone;
    int32 field1 = 0;          /* the values of the record's two picture fields */
    int32 field2 = 0;
};

/* One grid line of a table: properties 0-4 (32-bit) and 5-7 (16-bit). */
struct gridline {
    int32 v[5] = {};
    int16 w[3] = {};
    bool operator==(const gridline&) const = default;
};

/* One cell of a table. */
struct tablecell {
    xtboxref box = 0;          /* the cell's box: a text box, or a picture box */
    bool origin = false;       /* starts a merged range of across x down cells */
    uint16 across = 1;
    uint16 down = 1;
    bool covered = false;      /* lies under another cell's merged range */
};

/* A table's grid: vertical lines 0..columns, horizontal lines 0..rows,
 * widths and heights in 16.16 points, cells row by row. */
struct tabledef {
    int32 columns = 0;
    int32 rows = 0;
    std::vector<gridline> vlines;
    std::vector<gridline> hlines;
    std::vector<int32> colwidths;
    std::vector<int32> rowheights;
    std::vector<tablecell> cells;
};

/* A box's bounds in 16.16 points. */
struct boxbounds {
    xtfixed top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const boxbounds&) const = default;
};

/* The record a new box of the kind has: content kind, shape, flags B
 * (0x2000 for a table, whose table value is 1), bounds 36,36 to 236,336
 * (a line from 36,36 to 36,336), one column for text, picture scales
 * 1.0; the rest zero. */
std::vector<uint8_t> newboxrecord(int32 kind);

/* ---- making boxes (each becomes the current box) ---- */

/* A picture box without a picture; an empty box; a line. */
box& addpicturebox(document& d);
box& addemptybox(document& d);
box& addlinebox(document& d);
/* A table of rows x columns cells, each a text box whose story holds
 * texts[row * columns + column] (missing texts: empty), columns 72 points
 * wide, rows 24 points high, grid lines zero; false (and no table) for
 * fewer than one or more than 1000 rows or columns. */
box* addtable(document& d, int32 rows, int32 columns, const std::vector<std::u16string>& texts);
/* The table a cell box belongs to; null when it is no cell. */
box* celltable(const box& cell);
/* The cell of the table; null outside the grid. */
tablecell* tablecellat(box& table, int32 row, int32 column);
/* Merges the cells from row, column over across x down cells: the first
 * becomes the origin, the others covered; false when the range leaves the
 * grid or touches a merge already there. */
bool mergecells(box& table, int32 row, int32 column, int32 across, int32 down);
/* Makes the cell's box a picture cell: a picture box without a picture
 * and without a story (the box keeps its reference); the cell box, null
 * outside the grid. */
box* setpicturecell(box& table, int32 row, int32 column);

/* ---- what every box has ---- */

/* The box's record fields. */
uint8 boxcontent(const box& b);
uint8 boxshape(const box& b);
boxbounds getboxbounds(const box& b);
void setboxbounds(box& b, const boxbounds& r);
/* Names of at most 20 units (empty: none); false for longer ones. */
bool setboxname(box& b, std::u16string name);
/* Puts the box on page n (from 1) of its document, or the pasteboard (0);
 * false for no such page. */
bool setboxpage(box& b, int32 page);
/* The same, a pasteboard box beside the spread (from 1; any document has
 * spread 1, even one without pages); false for no such page or spread. */
bool setboxplace(box& b, int32 page, int32 spread);
/* Whether the story the box was anchored in still holds its item (an edit
 * may have removed it, leaving the box free). */
bool stillanchored(const box& b);
/* Anchors the box at pos of the story (3 positions are inserted there);
 * the box takes the page of the story's box (unless takepage is false:
 * a caller that sets the page itself spares the search for that box).
 * 0; -43 when the box is anchored already (its item still stands in a
 * story), pos lies outside the story or inside an item, or the box is the
 * story's own; -108. */
int32 anchorbox(box& b, xtstoryref s, int32 pos, bool takepage = true);
/* The box anchored at pos (its item's first position); null when none. */
box* anchoredat(xtstoryref s, int32 pos);
/* Links second after first in first's chain (both text boxes of one
 * document and no cells, first the last of its chain, second alone with an
 * empty story): second shows first's story from then on. False when that
 * cannot be. */
bool chainboxes(box& first, box& second);
/* Boxes a walk along a chain follows at most (a document file holds at
 * most 200000 boxes). */
constexpr int32 kmaxchainwalk = 200000;
/* The first box of b's chain (b itself when nothing comes before it). */
box* chainhead(box& b);
const box* chainhead(const box& b);
/* The per-box data block of 36 bytes (empty: none); false for another size. */
bool setboxdatablock(box& b, std::vector<uint8_t> block);
/* Face 6's per-box data: the box's own data 0x4B425158 (the first
 * holder), any size so that wrong sizes can be tested. */
void setitemdata(box& b, std::vector<uint8_t> bytes);

/* ---- pictures ---- */

/* Gives a picture box its picture; false for a box that is no picture
 * box (or picture cell). */
bool setboxpicture(box& b, boxpicture p);

/* ---- free shapes ---- */

/* Whether a box of the shape (3, 4, 10 or 11) keeps a shape reference in
 * its record in place of its bounds. */
bool isfreeshape(uint8 shape);
/* Disposes the shape the box's record refers to, when it has a free shape. */
void dropboxshape(const box& b);
/* A new shape of the points (x, y pairs in 16.16); its reference (from 1). */
int32 newshape(std::vector<int32> points);
/* A copy (a new reference); 0 for an unknown shape. */
int32 dupshape(int32 shape);
/* Forgets the shape; false for an unknown one. */
bool disposeshape(int32 shape);
bool shapealive(int32 shape);
/* The points of the shape; null for an unknown one. */
const std::vector<int32>* shapepoints(int32 shape);
int32 liveshapes();
/* Gives a box shape 3, 4, 10 or 11 with a new shape of the points in its
 * record (a shape it had before is disposed); false for another shape code. */
bool setboxfreeshape(box& b, uint8 shape, std::vector<int32> points);

/* Forgets every shape (called by the model's reset). */
void shapesreset();

}  // namespace host
