/* Text encodings: the encoding codes, the Windows Latin and Mac Roman tables,
 * the per-character encoders and decoders, and the two bulk converters between
 * the build's text units and a counted run of bytes in an external encoding. */
#pragma once

#include <array>

#include "foundation/base.h"

/* An external encoding; any other value is invalid. */
typedef int32 encoding;
enum : int32 {
    enc_ascii = 1,     /* 1 byte */
    enc_winlatin = 2,  /* Windows Latin, code page 1252: 1 byte */
    enc_macroman = 3,  /* Mac Roman: 1 byte */
    enc_utf8 = 4,      /* 1 to 4 bytes */
    enc_utf16le = 5,   /* 2 bytes per unit */
    enc_utf16be = 6,
    enc_utf32le = 7,   /* 4 bytes */
    enc_utf32be = 8,
};

/* Code points of the bytes 0x80-0xFF; 0 means the byte has no character. */
extern const uint16 winlatintable[128];
extern const uint16 macromantable[128];

/* Converts count text units to bytes of the encoding. *cap: in, the room in
 * bytes; out, the bytes written (no NUL). True when the whole source was
 * converted. Source and destination may overlap in any way. */
bool unicodetobytes(const tunit* src, int32 count, char* dst, int32* cap /* in/out */, int32 enc);

/* Converts count bytes of the encoding to text units. *cap: in, the room in
 * units; out, the units written (no NUL). True when the whole source was
 * converted. Source and destination may overlap in any way. */
bool bytestounicode(const char* src, int32 count, tunit* dst, int32* cap /* in/out */, int32 enc);

/* The byte 0-255 of a code point in the encoding, or -1 when it has none. */
int32 unitoascii(int32 c);
int32 unitowinlatin(int32 c);
int32 unitomacroman(int32 c);

/* The character of a byte in Mac Roman (enc_macroman) or else Windows
 * Latin, as bytestounicode reads it: '?' for a byte without one and for
 * the byte 0 (host 6: the Windows Latin byte). */
int32 bytetounit(int32 b, int32 enc);

/* Writes the UTF-8 form of c into dst within room bytes; answers the bytes
 * written, 0 when it does not fit (nothing written), -1 for c < 0. */
int32 unitoutf8(int32 c, int32 room, char* dst);

/* Decodes one UTF-8 sequence from count bytes; answers the code point and
 * its length in *used, or -1 with *used 0 when malformed or refused. */
int32 utf8tounit(const char* src, int32 count, int32* used /* OUT */);

#if MORVIT_HOST == 6
/* The Windows Latin byte of a code point, '?' when there is none. */
unsigned char unitotextbyte(int32 c);

/* Byte maps between Mac Roman and Windows Latin (identity below 0x80). */
extern const std::array<unsigned char, 256> macromantowinlatin;
extern const std::array<unsigned char, 256> winlatintomacroman;
#endif
