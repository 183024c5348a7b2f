/* Host colour and font services. Fixed colour ids: white 0, black 1,
 * cyan 5, magenta 6, yellow 7; named colours follow. */
#pragma once

#include "xtapi/xtstrings.h"

enum : int32 { color_white = 0, color_black = 1, color_cyan = 5, color_magenta = 6,
               color_yellow = 7, color_none = -4 };

template <int H> struct xtcolorsvc {
    int32 (*findbyname)(xtdocref d, xthstr name, int32 arg, int32* id); /* 0 or -43 */
    int32 (*name)(int32 color, int32 a, int32 b, xthfstr out);          /* fills out */
};

template <> struct xtcolorsvc<7> {
    int32 (*findbyname)(xtdocref d, const char* name, int32 arg, int32* id);
    int32 (*name)(int32 color, int32 a, int32 b, char* buf /* OUT: 256 bytes */);
};
template <> struct xtcolorsvc<6> : xtcolorsvc<7> {};

template <int H> struct xtfontsvc {
    /* the font of that name; fills the host's spelling of it; 0 when found */
    int32 (*findbyname)(int32 arg, xthstr name, int32 a, int32 b, int16* font, xthfstr spelling);
    /* the name of the font with that id into out; 0, or -43 when there is none */
    int32 (*name)(int16 font, xthfstr out);
};

template <> struct xtfontsvc<7> {
    int32 (*findbyname)(int32 arg, char* name /* in/out: 256 bytes */, int32 a, int32 b, int16* font);
    int32 (*name)(int16 font, char* buf /* OUT: 256 bytes */);
};
template <> struct xtfontsvc<6> : xtfontsvc<7> {};
