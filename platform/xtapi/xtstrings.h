/* Host string objects, the host text converter and the character classes
 * (host 8 as numbered services, host 7 as tables it copies; host 6 has none
 * and passes 8-bit text). Whoever makes or receives an object releases it. */
#pragma once

#include "xtapi/xttypes.h"

typedef struct xthstring* xthstr;    /* a host string object */
typedef struct xthfstring* xthfstr;  /* a host string the host fills (names) */
typedef struct xtconverter* xtconv;  /* a text converter */

struct xthstrsvc {
    int32 (*newfromunits)(const char16_t* text, int32 start, int32 count, xthstr* out); /* OUT: object */
    int32 (*newfrombytes)(const char* text, int32 start, int32 count, xthstr* out);     /* 8-bit Windows Latin */
    int32 (*length)(xthstr s, int32* out);                 /* units; nonzero result when unknown */
    const char16_t* (*units)(xthstr s);                    /* address of the units, owned by the object */
    int32 (*copyunits)(xthstr s, int32 start, int32 count, char16_t* dest); /* no NUL written */
    void (*release)(xthstr s);
};

struct xthfstrsvc {
    int32 (*newempty)(xthfstr* out);
    int32 (*newfrombytes)(const char* text, int32 count, xthfstr* out);
    xthstr (*string)(xthfstr s);                           /* the object it exposes, owned by it */
    void (*release)(xthfstr s);
};

/* Converter errors the plug-in sets for bad arguments. */
enum : int32 { converr_nounits = 4, converr_nosource = 5, converr_nosize = 6,
               converr_nobuffer = 7, converr_noflag = 8 };

struct xtconvsvc {
    int32 (*newconverter)(int32 id, xtconv* out);          /* id 0: UTF-16 to Windows Latin */
    int32 (*convert)(xtconv c, const char16_t* units, int32 count,
                     int32* outsize, char** outbuf);       /* OUT: new buffer, size counts its NUL */
    void (*freebuffer)(char* buf);                         /* releases a converted buffer */
    void (*release)(xtconv c);
    void (*seterror)(int32 code);                          /* the converter error state */
    int32 (*geterror)(void);
};

/* Each test answers 0 when it could classify the character, with the verdict in *yes. */
struct xtclasssvc {
    int32 (*isupper)(uint32 c, int32* yes);
    int32 (*islower)(uint32 c, int32* yes);
    int32 (*isspace)(uint32 c, int32* yes);
    int32 (*isignorable)(uint32 c, int32* yes);
    int32 (*isletter)(uint32 c, int32* yes);
    int32 (*isopenquote)(uint32 c, int32* yes);            /* only U+201C */
    int32 (*isclosequote)(uint32 c, int32* yes);           /* only U+201D */
};
