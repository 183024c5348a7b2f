/* The document model's neutral attribute records: character attributes of
 * a run, paragraph attributes of a paragraph with its rules and tab stops.
 * They hold the fields the host's records name, in the widest form; the
 * services lay them out per face (host/services/facerecords.h). */
#pragma once

#include <cstdint>
#include <vector>

#include "xtapi/xttypes.h"

namespace host {

constexpr xtfixed kone = 0x10000; /* 1.0 in 16.16 */

/* One tab stop. */
struct tabstop {
    int16 align = 0;          /* 0 left, 1 centre, 2 right, 3 on a character */
    char32_t alignchar = 0;   /* the character aligned on */
    char16_t fill1 = u' ';    /* first fill character */
    char16_t fill2 = 0;       /* second fill character */
    xtfixed position = 0;
    bool operator==(const tabstop&) const = default;
};

/* A rule above or below a paragraph. */
struct rulefmt {
    xtfixed width = kone;
    int16 style = 0;
    xtfixed shade = kone;
    int16 colorid = 1;        /* black */
    xtfixed leftindent = 0;
    xtfixed rightindent = 0;
    xtfixed position = 0;
    bool operator==(const rulefmt&) const = default;
};

/* Character attributes of a run, with its character style sheet. */
struct charformat {
    int16 font = 0;           /* font id */
    uint16 face = 0;          /* style bits */
    xtfixed size = 12 * kone;
    xtfixed hscale = kone;    /* horizontal (or vertical) scale */
    uint16 scaleflags = 0;    /* bit 0 vertical scale; bits 2-4 trap value */
    xtfixed kern = 0;
    xtfixed track = 0;
    xtfixed baseshift = 0;
    uint8 language = 0;
    uint16 readerbits = 0;
    xtfixed shade = kone;
    xtfixed opacity = kone;
    int16 colorid = 1;        /* black */
    int16 pagekind = 0;       /* page-number kind: 0 none, 5 this, 6 previous, 7 next box's page */
    int32 styleid = 0;        /* character style sheet ("Normal" is 0) */
    bool operator==(const charformat&) const = default;
};

/* Paragraph attributes of a paragraph, with its paragraph style sheet. */
struct paraformat {
    uint16 flags = 0;         /* pa_keepwithnext ... (xtrecords.h) */
    uint8 just = 0;           /* alignment */
    uint8 dropcaplines = 0;
    uint8 dropcapchars = 0;
    uint8 keeptgthrstart = 0;
    uint8 keeptgthrend = 0;
    int16 handjset = 0;       /* H&J id ("Standard" is 0) */
    uint8 language = 0;
    xtfixed leftindent = 0;
    xtfixed firstindent = 0;
    xtfixed rightindent = 0;
    xtfixed leading = 0;      /* 0: automatic */
    xtfixed spcbefore = 0;
    xtfixed spcafter = 0;
    rulefmt ruleabove;
    rulefmt rulebelow;
    bool notabs = false;      /* the tab-list word's bit 15 */
    std::vector<tabstop> tabs;
    int32 styleid = 0;        /* paragraph style sheet ("Normal" is 0) */
    bool operator==(const paraformat&) const = default;
};

}  // namespace host
