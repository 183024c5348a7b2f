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

template <int H> struct xtboxlayout {
    enum : int32 {
        size = 538,          /* bytes of a record */
        sizeword = 4,        /* u16: bits 9-10 a cell's fitting of row height and column width */
        flagsb = 38,         /* u16 flags B */
        content = 40,        /* u8 content kind */
        shape = 41,          /* u8 shape: 1-4 line shapes, 5 rectangle, 6-8 corner styles, 9 oval, 10, 11 free shapes */
        shaperef = 146,      /* i32: the host's shape reference of shapes 3, 4, 10 and 11 (in the bounds' place) */
        tablevalue = 210,    /* i32: nonzero for a table */
        textflags = 392,     /* u16 text flags of a text box */
        picfield1 = 418,     /* i32 two fields the picture refreshes */
        picfield2 = 422,
    };
};
template <> struct xtboxlayout<6> {
    enum : int32 {
        size = 456,
        sizeword = 4,
        flagsb = 38,
        content = 40,
        shape = 41,
        shaperef = 146,
        tablevalue = 210,
        textflags = 306,
        picfield1 = 332,
        picfield2 = 336,
        pickind = 340,       /* u8: 3 when the host keeps the picture's data in a handle */
    };
};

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
