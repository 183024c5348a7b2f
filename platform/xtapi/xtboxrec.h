/* The host's box record as the box-record service hands out copies of it:
 * a block of boxrecsize<H> bytes whose fields the plug-in reads and
 * writes at fixed byte offsets. The host owns the layout; the offsets the
 * plug-in relies on are named here, per host face. */
#pragma once

#include "xtapi/xttypes.h"

/* Content kinds (the byte at boxoff_content). */
enum : uint8 {
    boxcontent_none = 0,     /* an empty box or a line */
    boxcontent_table = 2,
    boxcontent_text = 3,     /* a text box or a text cell */
    boxcontent_picture = 4,  /* a picture box or a picture cell */
};

/* Flags B (the 16-bit word at boxoff_flagsb). */
enum : uint16 {
    boxflagb_anchored = 0x0004,
    boxflagb_table = 0x2000,  /* set for every table */
};

/* The fields of a record in their order. Faces 8 and 7 share one layout;
 * face 6 has neither the 86 bytes of host 8's own that stand between the
 * background and the text part (face 8 306-391) nor their fields, so its
 * text and picture parts stand 86 bytes lower, and it ends in 4 bytes of
 * its own. The text part and the picture part overlay the same area. */
template <int H> struct xtboxlayout {
    enum : int32 {
        size = 538,          /* bytes of a record */
        sizeword = 4,        /* u16: bits 9-10 a cell's fitting of row height and column width */
        flagsa = 4,          /* u8 flags A: the low byte of that word */
        rotation = 8,        /* i32 16.16 degrees */
        skew = 12,           /* i32 16.16 degrees */
        flagsb = 38,         /* u16 flags B */
        content = 40,        /* u8 content kind */
        shape = 41,          /* u8 shape: 1-4 line shapes, 5 rectangle, 6-8 corner styles, 9 oval, 10, 11 free shapes */
        /* the frame group: 56 bytes from here */
        framewidth = 42,     /* i32 16.16 points */
        frameflags = 46,     /* u8 */
        framesource = 47,    /* u8 0 a line style, 1 a bitmap frame */
        framestyle = 48,     /* i16 */
        frameshade = 50,     /* i32 16.16 */
        framepct2 = 54,      /* i32 16.16 */
        framecolor = 58,     /* i16 */
        gapshade = 60,       /* i32 16.16 */
        gappct2 = 64,        /* i32 16.16 */
        gapcolor = 68,       /* i16 */
        /* the runaround group: the 48 bytes before the bounds */
        runkind = 98,        /* u8 */
        runletterE = 99,     /* u8 */
        runletterI = 100,    /* u8 */
        runnumber = 101,     /* u8 */
        runoutset = 102,     /* i32 16.16 points */
        runoutsets = 106,    /* 4 x i32: top, left, bottom, right */
        runvalue = 122,      /* i32 16.16 */
        runflags = 126,      /* u8 */
        runpct = 128,        /* i32 16.16 */
        /* the bounds, 16.16 points; shapes 3, 4, 10 and 11 keep a shape
           reference in their place */
        bounds = 146,        /* 4 x i32: top, left, bottom, right */
        shaperef = 146,      /* i32: the host's shape reference of shapes 3, 4, 10 and 11 */
        corner = 162,        /* i32 corner radius, 16.16 points */
        anchoroffset = 166,  /* i32 16.16 points, stored negated */
        /* the background group: 24 bytes from here */
        bgshade = 174,       /* i32 16.16 */
        bgpct2 = 178,        /* i32 16.16 */
        bgcolor = 182,       /* i16 */
        picflags = 198,      /* u8 picture flags */
        tablevalue = 210,    /* i32: nonzero for a table */
        /* the text part */
        textflags = 392,     /* u16 text flags of a text box */
        gutter = 394,        /* i32 */
        insets = 398,        /* 4 x i32: top, left, right, bottom */
        textangle = 414,     /* i32 */
        textskew = 418,      /* i32 */
        columns = 422,       /* u8 */
        valign = 423,        /* u8 vertical alignment */
        paramax = 424,       /* i32 inter-paragraph maximum */
        firstbase = 428,     /* i32 first-baseline offset */
        /* the picture part */
        picangle = 394,      /* i32 */
        picskew = 398,       /* i32 */
        picxoffset = 402,    /* i32 */
        picyoffset = 406,    /* i32 */
        picxscale = 410,     /* i32 16.16, 1.0 = 100% */
        picyscale = 414,     /* i32 */
        picfield1 = 418,     /* i32 two fields the picture refreshes */
        picfield2 = 422,
        pickind = 426,       /* u8: 3 when the host keeps the picture's data in a handle */
    };
};
template <> struct xtboxlayout<6> {
    enum : int32 {
        size = 456,
        sizeword = 4,
        flagsa = 4,
        rotation = 8,
        skew = 12,
        flagsb = 38,
        content = 40,
        shape = 41,
        framewidth = 42,
        frameflags = 46,
        framesource = 47,
        framestyle = 48,
        frameshade = 50,
        framepct2 = 54,
        framecolor = 58,
        gapshade = 60,
        gappct2 = 64,
        gapcolor = 68,
        runkind = 98,
        runletterE = 99,
        runletterI = 100,
        runnumber = 101,
        runoutset = 102,
        runoutsets = 106,
        runvalue = 122,
        runflags = 126,
        runpct = 128,
        bounds = 146,
        shaperef = 146,
        corner = 162,
        anchoroffset = 166,
        bgshade = 174,
        bgpct2 = 178,
        bgcolor = 182,
        picflags = 198,
        tablevalue = 210,
        textflags = 306,
        gutter = 308,
        insets = 312,
        textangle = 328,
        textskew = 332,
        columns = 336,
        valign = 337,
        paramax = 338,
        firstbase = 342,
        picangle = 308,
        picskew = 312,
        picxoffset = 316,
        picyoffset = 320,
        picxscale = 324,
        picyscale = 328,
        picfield1 = 332,
        picfield2 = 336,
        pickind = 340,       /* u8: 3 when the host keeps the picture's data in a handle */
    };
};

/* Face 6's record is face 8's without [boxrec6gapstart, boxrec6gapstart +
 * boxrec6gap) and with 4 bytes of its own at the end. */
constexpr int32 boxrec6gapstart = 306, boxrec6gap = 86;
static_assert(int32(xtboxlayout<8>::textflags) - boxrec6gap == xtboxlayout<6>::textflags);
static_assert(int32(xtboxlayout<8>::pickind) - boxrec6gap == xtboxlayout<6>::pickind);
static_assert(int32(xtboxlayout<8>::picfield1) - boxrec6gap == xtboxlayout<6>::picfield1);
static_assert(int32(xtboxlayout<8>::firstbase) - boxrec6gap == xtboxlayout<6>::firstbase);
static_assert(int32(xtboxlayout<8>::size) - boxrec6gap + 4 == int32(xtboxlayout<6>::size));

/* Reads and writes a record's fields at their offsets (records are byte
 * blocks, so fields may be unaligned). */
template <class T> inline T boxfield(const void* rec, int32 off)
{
    T v;
    __builtin_memcpy(&v, static_cast<const unsigned char*>(rec) + off, sizeof v);
    return v;
}
template <class T> inline void setboxfield(void* rec, int32 off, T v)
{
    __builtin_memcpy(static_cast<unsigned char*>(rec) + off, &v, sizeof v);
}
