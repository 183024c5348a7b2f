/* What the argument readers and the list parser share: the characters that
 * end or quote an argument, whole characters from the input layers and the
 * bounded append to the argument token. */
#pragma once

#include "foundation/ustring.h"
#include "tagreader/tagctx.h"

constexpr int32 taglineend = 13;
#if MORVIT_HOST != 6
constexpr int32 tagopenquote = 0x201C;  /* the curly double quotes */
constexpr int32 tagclosequote = 0x201D;
#else
constexpr int32 tagopenquote = 0x93;    /* their Windows Latin bytes */
constexpr int32 tagclosequote = 0x94;
#endif

inline bool tagisblank(int32 ch)
{
    return ch == ' ' || ch == '\t';
}

/* A straight or curly double quote. */
inline bool tagisquote(int32 ch)
{
    return ch == '"' || ch == tagopenquote || ch == tagclosequote;
}

inline bool tagisdigit(int32 ch)
{
    return ch >= '0' && ch <= '9';
}

/* The first unit after blanks and tabs, or -1 at the end of input. */
inline int32 tagskipblanks(tagctx* c)
{
    int32 ch = taggetc(c);
    while (tagisblank(ch))
        ch = taggetc(c);
    return ch;
}

/* The character that begins with the unit ch: on hosts 8 and 7 a lead
 * surrogate takes the trail surrogate after it (any other unit is put
 * back); every other unit is a character by itself. */
inline int32 tagwholechar(tagctx* c, int32 ch)
{
#if MORVIT_HOST != 6
    if (ch >= 0xD800 && ch <= 0xDBFF) {
        int32 t = taggetc(c);
        if (t >= 0xDC00 && t <= 0xDFFF)
            return 0x10000 + (ch - 0xD800) * 0x400 + (t - 0xDC00);
        if (t >= 0)
            tagungetc(c);
    }
#else
    (void)c;
#endif
    return ch;
}

/* The character of an argument that the unit ch (not the end of input)
 * begins: after a backslash the escaped one (tagargchar), a control
 * character 0 (dropped), anything else the whole character. */
inline int32 tagargunit(tagctx* c, int32 ch)
{
    if (ch == '\\')
        return tagargchar(c, false);
    return ch < 32 ? 0 : tagwholechar(c, ch);
}

/* Appends the character to the argument token, which holds *len units,
 * whole or not at all (at most tagtokensize - 1 units); the token stays
 * terminated. false when it does not fit. */
inline bool tagtokput(tagctx* c, int32* len, int32 ch)
{
    int32 need = kHostVersion != 6 && ch > 0xFFFF ? 2 : 1;
    if (*len + need > tagtokensize - 1)
        return false;
    *len += uputchar(ch, c->token + *len);
    c->token[*len] = 0;
    return true;
}
