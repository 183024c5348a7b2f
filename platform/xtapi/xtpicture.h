/* Host picture service: importing a picture file into a picture box, and
 * what the box's picture is. */
#pragma once

#include "xtapi/xtfile.h"

/* What getpicture tells about a box's picture. Hosts 8 and 7. */
struct xtpicinfo {
    uint8 state;         /* 0 when the picture's file is known */
    xtfsobj file;        /* its file, a new object the caller releases (null unless state 0) */
    int32 type;          /* its file type (state 0) */
    int32 kind;          /* 3: the host keeps the picture's data in a handle */
    xthandle data;       /* that handle (kind 3), the caller's to dispose; else 0 */
    int16 attr1;         /* three attributes put back on every import */
    xtfixed attr2, attr3;
    int32 field1, field2; /* the box record's two picture fields (picfield1, picfield2) */
};

/* Host 6's picture-file record in xtpicinfo6::rec: the volume
 * (i16), the folder (i32), the file type (a four-character code), and from
 * byte 40 the name (namelen bytes of Windows Latin text, followed by a NUL
 * that the namelen + 40 bytes leave out). */
enum : int32 { picrec6_volume = 0, picrec6_folder = 2, picrec6_type = 6, picrec6_name = 40 };

/* Host 6: what its picture knows. */
struct xtpicinfo6 {
    xthandle data;       /* with the record's picture kind 3: the data, the caller's */
    int16 namelen;       /* the picture-file record: its name's length and */
    uint8 rec[296];      /* namelen + 40 bytes of it */
};

template <int H> struct xtpicsvc {
    int32 (*importfile)(xtfsobj file, xtboxref box, int32 a, int32 b, int32 c);
    /* 0, or -43 when the box holds no picture */
    int32 (*getpicture)(xtboxref box, xtpicinfo* out);
};

template <> struct xtpicsvc<7> {
    int32 (*importfile)(const filespec* file, xtboxref box, int32 a, int32 b, int32 c);
    int32 (*getpicture)(xtboxref box, xtpicinfo* out);
};
template <> struct xtpicsvc<6> {
    int32 (*importfile)(const filespec* file, xtboxref box, int32 a, int32 b, int32 c);
    int32 (*getpicture)(xtboxref box, xtpicinfo6* out);
    /* the host query of one box attribute (which 0 or 1: picfield1, picfield2) */
    int32 (*boxqueryattr)(xtboxref box, int32 which, int32* out);
};
