/* The input stream: byte level (fetch, peek, step back, refill from the
 * source), set-up of the four kinds of source, then character reading
 * (sniffing, decoding by encoding, line-end folding), put-back and seeking.
 * Positions are indexes into the buffer, never addresses. */
#include "foundation/stream.h"

#include <cstring>

#include "foundation/encodings.h"
#include "foundation/hostapi.h"
#include "foundation/hosttext.h"

enum : int32 { cr = 13, lf = 10 };

/* How far before the byte wanted a step back that leaves the buffer loads
 * it, so that one put-back (at most two characters of four bytes) costs a
 * single fetch. */
constexpr int32 backmargin = 15;

/* Kinds 1 and 2 read through a host file reference. */
static bool isfile(const stream* s)
{
    return s->kind == stream_file || s->kind == stream_fileref;
}

/* A real error is recorded (the end of the data is none). */
static bool failed(const stream* s)
{
    return s->lasterror != 0 && s->lasterror != xteof;
}

/* Records a result; a real error already there sticks. */
static void recorderror(stream* s, int32 code)
{
    if (!failed(s))
        s->lasterror = int16(code);
}

/* Empties the buffer at source offset pos. */
static void emptyat(stream* s, int32 pos)
{
    s->bufoffset = pos;
    s->readpos = 0;
    s->dataend = 0;
}

/* ---- fetching from the source ---- */

/* Fetches up to a buffer of bytes from source offset pos into the buffer,
 * which then starts at pos; the bytes fetched. None at the end of the data
 * (-39 recorded) or on a host failure (its result recorded). */
static int32 fetchat(stream* s, int32 pos)
{
    emptyat(s, pos);
    int32 n = 0;
    if (isfile(s)) {
        if (s->filepos != pos) {
            int32 r = xt.file.setpos(s->ref, pos);
            if (r != 0) {
                s->filepos = -1;
                recorderror(s, r);
                return 0;
            }
            s->filepos = pos;
        }
        n = streambufsize;
        int32 r = xt.file.read(s->ref, &n, s->buf);
        if (n < 0 || n > streambufsize)
            n = 0;
        if (n > INT32_MAX - pos)
            n = INT32_MAX - pos; /* positions stay within 32 bits */
        s->filepos = pos + n;
        if (r != 0 && r != xteof) {
            s->filepos = -1;
            recorderror(s, r);
            return 0;
        }
    } else if (s->kind == stream_handle || s->kind == stream_block) {
        int64_t size = s->length;
        const uint8* from = s->block;
        if (s->kind == stream_handle && pos < size) {
            /* the handle may have shrunk or moved since it was opened */
            int32 now = xt.mem.gethandlesize(s->handle);
            if (now < 0) {
                recorderror(s, xtioerr);
                return 0;
            }
            if (now < size)
                size = now;
            from = static_cast<const uint8*>(xt.mem.handleaddr(s->handle));
        }
        int64_t left = size - pos;
        if (left > 0 && from != nullptr) {
            n = left < streambufsize ? int32(left) : streambufsize;
            std::memcpy(s->buf, from + pos, size_t(n));
        }
    }
    if (n == 0)
        recorderror(s, xteof);
    s->dataend = n;
    return n;
}

/* Refill: the buffer moves on past the bytes delivered and is filled from
 * there; the first byte, not taken, or -1. */
static int32 refill(stream* s)
{
    if (fetchat(s, s->bufoffset + s->readpos) == 0)
        return -1;
    return s->buf[0];
}

/* The next byte, taken; -1 at the end of the data or on a failure. */
static inline int32 takebyte(stream* s)
{
    if (s->readpos < s->dataend || refill(s) >= 0)
        return s->buf[s->readpos++];
    return -1;
}

/* The next byte, not taken; -1 when there is none. */
static inline int32 peekbyte(stream* s)
{
    if (s->readpos < s->dataend)
        return s->buf[s->readpos];
    return refill(s);
}

/* Steps back one byte; the byte now at the read position, or -1 (nothing
 * moved) at position 0 or when the source no longer holds that byte. */
static int32 stepback(stream* s)
{
    if (s->readpos > 0)
        return s->buf[--s->readpos];
    int32 pos = s->bufoffset;
    if (pos <= 0)
        return -1;
    int32 start = pos - 1 > backmargin ? pos - 1 - backmargin : 0;
    int32 at = pos - 1 - start;
    if (fetchat(s, start) <= at) {
        emptyat(s, pos);
        return -1;
    }
    s->readpos = at;
    return s->buf[at];
}

/* Steps back n bytes; false when the start came first. */
static bool stepbackn(stream* s, int32 n)
{
    for (int32 i = 0; i < n; ++i)
        if (stepback(s) < 0)
            return false;
    return true;
}

/* ---- set-up ---- */

/* The parts every set-up shares: kind, length, an empty buffer at pos, no
 * error. */
static void setup(stream* s, int32 kind, int64_t length, int32 pos)
{
    s->kind = kind;
    s->length = length < 0 ? 0 : length > INT32_MAX ? uint32(INT32_MAX) : uint32(length);
    s->decoded = 0;
    s->lasterror = 0;
    emptyat(s, pos);
}

/* setup with the source's own encoding and sniffing armed: every set-up
 * but streamopenfile, which keeps what the caller set. */
static void setupsniffing(stream* s, int32 kind, int64_t length, int32 pos, int32 enc)
{
    setup(s, kind, length, pos);
    s->enc = enc;
    s->sniffpending = 1;
    s->sniffed = 0;
}

/* streaminit: a closed stream, Windows Latin, binary, sniffing armed. */
void streaminit(stream* s)
{
    setupsniffing(s, stream_closed, 0, 0, enc_winlatin);
    s->ref = 0;
    s->handle = 0;
    s->block = nullptr;
    s->filepos = -1;
    s->textmode = 0;
}

/* streamopenfile: the file opened for reading, retried while busy. The
 * write bits give no write permission and never empty the file. */
int32 streamopenfile(stream* s, const filespec* fs, int32 mode, int32 retries)
{
    int16 ref = 0;
    int32 r;
    for (int32 tries = 0;; ++tries) {
        r = openfilespec(fs, fileperm_read, &ref);
        if ((r != xtbusy && r != xtbusy2) || tries >= retries)
            break;
        xt.file.delayticks(60);
    }
    if (r != 0) {
        recorderror(s, r);
        return r;
    }
    int32 length = 0;
    r = xt.file.geteof(ref, &length);
    if (r != 0) {
        xt.file.close(ref);
        recorderror(s, r);
        return r;
    }
    if (length < 0)
        length = 0;
    setup(s, stream_file, length, (mode & (streammode_atend | streammode_writeatend)) ? length : 0);
    s->ref = ref;
    s->filepos = 0;
    s->textmode = (mode & streammode_binary) ? 0 : 1;
    return 0;
}

/* streamopenref: an open file attached at its current position. */
int32 streamopenref(stream* s, int16 ref, int32 textmode)
{
    int32 length = 0, pos = 0;
    int32 r = xt.file.geteof(ref, &length);
    if (r == 0 || r == xteof)
        r = xt.file.getpos(ref, &pos);
    if (r != 0 && r != xteof) {
        recorderror(s, r);
        return -1;
    }
    if (length < 0)
        length = 0;
    if (pos < 0)
        pos = 0;
    setupsniffing(s, stream_fileref, length, pos, enc_winlatin);
    s->ref = ref;
    s->filepos = pos;
    s->textmode = textmode;
    return 0;
}

/* streamopenhandle: the handle's bytes as UTF-16 little-endian. */
void streamopenhandle(xthandle h, stream* s)
{
    int32 size = xt.mem.gethandlesize(h);
    setupsniffing(s, stream_handle, size, 0, enc_utf16le);
    s->handle = h;
}

/* streamopenbytes: count bytes at p as Windows Latin. */
void streamopenbytes(stream* s, const void* p, int32 count)
{
    setupsniffing(s, stream_block, p != nullptr ? count : 0, 0, enc_winlatin);
    s->block = static_cast<const uint8*>(p);
}

#if MORVIT_HOST != 6
/* streamopenunits: count UTF-16 units at p. */
void streamopenunits(stream* s, const char16_t* p, int32 count)
{
    setupsniffing(s, stream_block, p != nullptr ? int64_t(count) * 2 : 0, 0, enc_utf16le);
    s->block = reinterpret_cast<const uint8*>(p);
}
#endif

/* streamclose: the file closed when the stream opened it. */
void streamclose(stream* s)
{
    if (s->kind == stream_file)
        xt.file.close(s->ref);
    s->kind = stream_closed;
}

/* ---- characters ---- */

/* Records malformed text; -1. */
static int32 malformed(stream* s)
{
    recorderror(s, streammalformed);
    return -1;
}

/* Bytes of one code unit of the encoding (UTF-8 and 8-bit: 1). */
static int32 unitwidth(int32 enc)
{
    switch (enc) {
    case enc_utf16le:
    case enc_utf16be:
        return 2;
    case enc_utf32le:
    case enc_utf32be:
        return 4;
    default:
        return 1;
    }
}

/* The rest of a UTF-8 sequence whose lead byte b was taken; -1 (recorded)
 * when malformed or refused. Continuation bytes are taken while good. */
static int32 utf8rest(stream* s, int32 b)
{
    int32 more, c;
    if (b < 0xC0 || b >= 0xF8)
        return malformed(s);
    if (b < 0xE0) {
        more = 1;
        c = b & 0x1F;
    } else if (b < 0xF0) {
        more = 2;
        c = b & 0x0F;
    } else {
        more = 3;
        c = b & 0x07;
    }
    while (more-- > 0) {
        int32 n = peekbyte(s);
        if (n < 0 || (n & 0xC0) != 0x80)
            return malformed(s);
        s->readpos++;
        c = c << 6 | (n & 0x3F);
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF)
        return malformed(s);
    return c;
}

/* The character that starts with the byte b (taken), in the stream's
 * encoding; -1 (recorded) when it is malformed. */
static int32 decode(stream* s, int32 b)
{
    switch (s->enc) {
    case enc_winlatin:
    case enc_macroman:
        return b < 0x80 ? b : bytetounit(b, s->enc);
    case enc_utf8:
        return b < 0x80 ? b : utf8rest(s, b);
    case enc_utf16le:
    case enc_utf16be: {
        int32 b2 = takebyte(s);
        if (b2 < 0)
            return malformed(s);
        return s->enc == enc_utf16le ? b | b2 << 8 : b << 8 | b2;
    }
    case enc_utf32le:
    case enc_utf32be: {
        uint32 v = uint32(b);
        for (int32 i = 1; i < 4; ++i) {
            int32 n = takebyte(s);
            if (n < 0)
                return malformed(s);
            v = s->enc == enc_utf32le ? v | uint32(n) << (8 * i) : v << 8 | uint32(n);
        }
        /* a value no code point has would read as the end of the data */
        if (v > 0x10FFFF)
            return malformed(s);
        return int32(v);
    }
    default: /* ASCII, and any code outside 1-8: the byte itself */
        return b;
    }
}

/* Takes the LF that follows a CR in the stream's encoding, when it is
 * there; the bytes of a partial match are put back. */
static void takelf(stream* s)
{
    int32 w = unitwidth(s->enc);
    int32 lfat = (s->enc == enc_utf16be || s->enc == enc_utf32be) ? w - 1 : 0;
    int32 taken = 0;
    while (taken < w && peekbyte(s) == (taken == lfat ? lf : 0)) {
        s->readpos++;
        taken++;
    }
    if (taken < w)
        stepbackn(s, taken);
}

/* Examines the start of the data; b1 is taken. Answers the first character
 * when the start settled it (-1 with an error recorded when it was cut
 * short), -2 when a byte-order mark was taken (read on), -3 when b1 is to
 * be decoded in the stream's own encoding. */
static int32 sniff(stream* s, int32 b1)
{
    int32 b2 = peekbyte(s);
    if (b1 == 0xFE && b2 == 0xFF) {
        s->readpos++;
        s->enc = enc_utf16be;
        s->sniffed = 1;
        return -2;
    }
    if (b1 == 0xFF && b2 == 0xFE) {
        s->readpos++;
        s->enc = enc_utf16le;
        if (peekbyte(s) == 0) {
            s->readpos++;
            if (peekbyte(s) == 0) {
                s->readpos++;
                s->enc = enc_utf32le;
            } else {
                stepback(s);
            }
        }
        s->sniffed = 1;
        return -2;
    }
    if (b1 == 0xEF && b2 == 0xBB) {
        s->readpos++;
        if (peekbyte(s) == 0xBF) {
            s->readpos++;
            s->enc = enc_utf8;
            s->sniffed = 1;
            return -2;
        }
        stepback(s);
        return -3;
    }
    if (b1 == 0 && b2 == 0) {
        s->enc = enc_utf32be;
        s->sniffed = 1;
        s->readpos++;
        int32 b3 = takebyte(s);
        int32 b4 = b3 < 0 ? -1 : takebyte(s);
        if (b4 < 0)
            return malformed(s);
        if (b3 == 0xFE && b4 == 0xFF)
            return -2;
        return b3 << 8 | b4;
    }
    if (b1 == 0 && b2 > 0) {
        s->readpos++;
        s->enc = enc_utf16be;
        s->sniffed = 1;
        return b2;
    }
    if (b1 != 0 && b2 == 0) {
        s->readpos++;
        s->enc = enc_utf16le;
        s->sniffed = 1;
        return b1;
    }
    return -3;
}

/* streamgetcharslow: every read that the inline part of streamgetchar does
 * not finish: sniffing, the byte-order marks, characters of more than one
 * byte or unit, line ends, refills and errors. */
int32 streamgetcharslow(stream* s)
{
    s->decoded = 0;
    if (failed(s))
        return -1;
    int32 c;
    for (;;) {
        int32 b = takebyte(s);
        if (b < 0)
            return -1;
        c = -3;
        if (s->sniffpending) {
            s->sniffpending = 0;
            c = sniff(s, b);
            if (c == -2)
                continue;
        }
        if (c == -3)
            c = decode(s, b);
        break;
    }
    if (c < 0)
        return -1;
    if (s->textmode == 1) {
        if (c == lf)
            c = cr;
        else if (c == cr)
            takelf(s);
    }
    s->decoded = 1;
    return c;
}

/* Steps back over one code unit of the stream's encoding, its value into
 * *v; answers the bytes stepped over, fewer than a unit's when the start
 * or a byte the source no longer holds came first. */
static int32 unitback(stream* s, uint32* v)
{
    int32 w = unitwidth(s->enc);
    bool littleendian = s->enc == enc_utf16le || s->enc == enc_utf32le;
    *v = 0;
    int32 i = 0;
    for (; i < w; ++i) {
        int32 b = stepback(s);
        if (b < 0)
            break;
        /* little-endian values meet their low byte last */
        *v = littleendian ? *v << 8 | uint32(b) : *v | uint32(b) << (8 * i);
    }
    return i;
}

/* streamungetchar: back over the last character read; over CR LF as one
 * when text mode folded them. */
void streamungetchar(stream* s)
{
    s->decoded = 0;
    if (failed(s) || streamtell(s) <= 0)
        return;
    int32 w = unitwidth(s->enc);
    uint32 v = 0;
    if (unitback(s, &v) < w)
        return;
    if (s->enc == enc_utf8) {
        /* a sequence has at most three continuation bytes */
        int32 b = int32(v);
        for (int32 i = 0; i < 3 && (b & 0xC0) == 0x80; ++i) {
            b = stepback(s);
            if (b < 0)
                return;
        }
    }
    if (s->textmode != 1 || v != lf)
        return;
    /* an LF: step over a CR right before it, else stand on the LF */
    uint32 p = 0;
    int32 stepped = unitback(s, &p);
    if (stepped == w && p == cr)
        return;
    while (stepped-- > 0)
        takebyte(s);
}

/* streamtell: the byte position. */
int32 streamtell(const stream* s)
{
    return s->bufoffset + s->readpos;
}

/* streamseek: to a position within 0 to the length; files set the host's
 * position first. */
int32 streamseek(int32 offset, stream* s, int32 origin)
{
    int64_t base = origin == 1 ? streamtell(s) : origin == 2 ? int64_t(s->length) : 0;
    int64_t pos = base + offset;
    if (pos < 0 || pos > int64_t(s->length))
        return -1;
    if (isfile(s)) {
        int32 r = xt.file.setpos(s->ref, int32(pos));
        if (r != 0) {
            recorderror(s, r);
            return r;
        }
        s->filepos = int32(pos);
    }
    emptyat(s, int32(pos));
    return 0;
}

/* streamgeteof: a file's current length from the host. */
int32 streamgeteof(const stream* s, int32* length)
{
    if (!isfile(s))
        return 0;
    return xt.file.geteof(s->ref, length);
}

/* streamfilespec: a file's filespec from the host. */
bool streamfilespec(const stream* s, filespec* out)
{
    return isfile(s) && out != nullptr && xt.file.refspec(s->ref, out) == 0;
}
