/* The buffered input stream: a file, a host memory handle or a memory block
 * read through a 512-byte buffer and decoded one character at a time, with
 * byte-order-mark and zero-byte sniffing on the first read, line ends folded
 * to CR in text mode, and one character of put-back. The stream only reads. */
#pragma once

#include "foundation/base.h"
#include "foundation/encodings.h"
#include "xtapi/xtfile.h"

constexpr int32 streambufsize = 512;

/* The last-error value of malformed text. */
constexpr int16 streammalformed = int16(0xDDDD);

/* What a stream reads. */
enum : int32 {
    stream_closed = 0,
    stream_file = 1,    /* a file the stream opened; closing the stream closes it */
    stream_fileref = 2, /* a file opened elsewhere, attached by its reference */
    stream_handle = 3,  /* a host memory handle */
    stream_block = 4,   /* a block of memory */
};

/* Mode bits of streamopenfile. The stream only reads: the write bits ask
 * for nothing more than reading, and no mode empties the file. */
enum : int32 {
    streammode_read = 0x01,
    streammode_write = 0x02,       /* read like any other open */
    streammode_atend = 0x10,       /* the position starts at the end of the file */
    streammode_writeatend = 0x20,  /* the same */
    streammode_binary = 0x80,      /* line ends come as they are */
};

/* One open source. Owned by its caller; it holds no address of itself, so
 * it may live in memory that moves. */
struct stream {
    int32 kind;            /* stream_closed ... stream_block */
    int16 ref;             /* the host file reference (kinds 1 and 2) */
    xthandle handle;       /* the handle (kind 3) */
    const uint8* block;    /* the block (kind 4) */
    uint32 length;         /* bytes in the source when it was opened */
    int32 decoded;         /* characters decoded by the last read (0 or 1) */
    int16 lasterror;       /* 0, -39 end of data, streammalformed, or a host result */
    uint8 sniffpending;    /* 1: the next read examines the start of the data */
    uint8 sniffed;         /* 1: a byte-order mark or zero-byte pattern was found */
    int32 enc;             /* the encoding of the data */
    int32 textmode;        /* 1: line ends are folded to CR */
    int32 readpos;         /* index in buf of the next byte to deliver */
    int32 dataend;         /* index in buf just after the last valid byte */
    int32 bufoffset;       /* the source offset of buf[0] */
    int32 filepos;         /* where the last host call left the file position; -1 unknown */
    uint8 buf[streambufsize];
};

/* ---- set-up: each leaves an empty buffer at the position named ---- */

/* Closed, no source, length 0, no error, Windows Latin, binary, position 0,
 * sniffing armed. */
void streaminit(stream* s);

/* Opens the file for reading: kind 1, the file's length, position 0 (the
 * end with streammode_atend or streammode_writeatend), text mode unless
 * streammode_binary. While the host answers busy (-49, -54) the open is
 * tried again after 60 ticks, at most retries more times. Encoding and
 * sniff flags are untouched (call streaminit first). 0, or the host's result. */
int32 streamopenfile(stream* s, const filespec* fs, int32 mode, int32 retries);

/* Attaches to a file that is already open: kind 2, Windows Latin, the file's
 * length and current position. 0, or -1 when the host failed (the result is
 * kept in lasterror). */
int32 streamopenref(stream* s, int16 ref, int32 textmode);

/* Reads a host handle: kind 3, UTF-16 little-endian, position 0, text mode
 * unchanged. */
void streamopenhandle(xthandle h, stream* s);

/* Reads count bytes at p: kind 4, Windows Latin, position 0, text mode
 * unchanged. The block must outlive the stream's use. */
void streamopenbytes(stream* s, const void* p, int32 count);

#if MORVIT_HOST != 6
/* Reads count UTF-16 units at p: kind 4, UTF-16 little-endian. */
void streamopenunits(stream* s, const char16_t* p, int32 count);
#endif

/* Closes the file when the stream opened it; the stream becomes closed. */
void streamclose(stream* s);

/* ---- reading ---- */

/* The next character as a code point (host 6: for the 8-bit encodings the
 * Windows Latin byte), or -1 at the end of the data or after an error
 * (lasterror tells which). Characters below 0x80 of the 8-bit encodings
 * and UTF-8, and single UTF-16 units, other than line ends in text mode,
 * come straight from the buffer; the rest goes to streamgetcharslow. */
int32 streamgetcharslow(stream* s);

inline int32 streamgetchar(stream* s)
{
    int32 rp = s->readpos;
    if (rp < s->dataend && s->sniffpending == 0 && (s->lasterror == 0 || s->lasterror == xteof)) {
        int32 c;
        switch (s->enc) {
        case enc_ascii:
        case enc_winlatin:
        case enc_macroman:
        case enc_utf8:
            c = s->buf[rp];
            if (c < 0x80 && (c > 13 || s->textmode != 1)) {
                s->readpos = rp + 1;
                s->decoded = 1;
                return c;
            }
            break;
        case enc_utf16le:
        case enc_utf16be:
            if (rp + 2 <= s->dataend) {
                c = s->enc == enc_utf16le ? s->buf[rp] | s->buf[rp + 1] << 8 : s->buf[rp] << 8 | s->buf[rp + 1];
                if (c > 13 || s->textmode != 1) {
                    s->readpos = rp + 2;
                    s->decoded = 1;
                    return c;
                }
            }
            break;
        default:
            break;
        }
    }
    return streamgetcharslow(s);
}

/* Steps back over the last character read (a CR folded from CR LF as a
 * whole); nothing after an error or at position 0. */
void streamungetchar(stream* s);

/* The byte position of the next byte to deliver. */
int32 streamtell(const stream* s);

/* Moves to offset from the start, from the current position (origin 1) or
 * from the end (origin 2). 0; -1 when the new position lies below 0 or
 * beyond the length (nothing changes); or the host's result when it could
 * not set a file's position (recorded, nothing else changes). */
int32 streamseek(int32 offset, stream* s, int32 origin);

/* Files: the file's current length from the host into *length, and the
 * host's result. Other kinds: 0, *length untouched. */
int32 streamgeteof(const stream* s, int32* length /* OUT */);

/* Files: the file's filespec from the host; true when the host gave it. */
bool streamfilespec(const stream* s, filespec* out /* OUT */);
