/* The delimited record splitter: one record of the data stream into a
 * growing text and a table of field slots, by a delimiter block
 * (dataformat), and the record slots of the previous/current/next window. */
#pragma once

#include "foundation/base.h"
#include "foundation/stream.h"

/* The delimiter block, 18 bytes, as stored at offset 54 of the settings
 * record. Character codes are 0-255, -1 for none; a replacement of 0 or
 * less drops the character. */
struct dataformat {
    uint16 flags;      /* dfflag_... */
    int16 fieldsep;
    int16 subfieldsep;
    int16 recordsep;
    int16 quote;
    int16 crrepl;      /* what a carriage return inside the data becomes */
    int16 vtrepl;      /* what a vertical tab (11) inside the data becomes */
    int16 lfrepl;      /* what a line feed inside the data becomes */
    int16 spare;       /* never read */
};
static_assert(sizeof(dataformat) == 18);

enum : uint16 {
    dfflag_header = 0x1, /* the first record is a header and is skipped */
    dfflag_foxpro = 0x2, /* a doubled quote inside a quoted field stays two quotes */
};

/* Where a field lies in the record text, in text units. */
struct fieldslot {
    int32 length;
    int32 offset;
};

/* Results of readrecord. */
enum readresult : int16 {
    read_ok = 0,
    read_end = -1,     /* no record: end of the data */
    read_error = -2,   /* no record: the stream failed to read or decode */
    read_toomany = -4, /* more fields than slots: those that fit are filled */
    read_nomem = -5,   /* the record text could not grow: the rest was dropped */
};

/* The splitter's state for one run. The write position and the room of
 * the record text live only while a record is read. */
struct recreader {
    dataformat format;  /* a copy of the run's delimiter block */
    uint16 headerskip;  /* 1 at the start of a run: a header record may be skipped */
    stream* source;
};

constexpr int32 recordtextsize = 2048; /* bytes of a record text at first */
constexpr int32 initialfieldslots = 26;
constexpr tunit subfieldmark = 0x1D;

/* One record of the window: its field table (host memory of fieldslot
 * entries, as many as the current field capacity), its text (a handle of
 * units without a terminating NUL), the result of the read that filled it
 * and the stream's byte offset after it. */
struct recslot {
    fieldslot* fields;
    xthandle text;
    int16 result;
    int32 offset;
};

/* Reads one record into the field table (n slots) and the text handle,
 * which is overwritten from its start and grown by doubling as needed;
 * slots the record does not fill get {0, units of the record}. The first
 * call of a run skips the header record when the format has one. Results:
 * 0; -4 and -5 for a record read to its end with fields dropped (-5 stays
 * -5 when there were also too many fields); -1 when the data ended before
 * a record; -2 when the stream failed, also inside a record (the fields
 * read so far may stay in the slots). *offset := the stream position after
 * the record, for every result. */
int16 readrecord(recreader* r, fieldslot* fields, int32 n, xthandle text, int32* offset);
/* Sets n slots to {0, 0}. */
void clearfieldslots(fieldslot* fields, int32 n);
