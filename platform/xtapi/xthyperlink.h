/* Host hyperlink service: named anchors in stories (each takes one
 * position), the document's hyperlinks by description, and hyperlinks
 * applied over ranges of text. */
#pragma once

#include "xtapi/xtstrings.h"

/* Kinds of hyperlinks. */
enum : int32 { link_url = 1, link_file = 2, link_anchor = 3, link_page = 4 };

/* A hyperlink's description: host 8 holds its texts in string objects
 * (released with releaselink), host 7 the name as UTF-16 and the
 * destination as Windows Latin text, host 6 both as Windows Latin text. */
template <int H> struct xtlinkdesc {
    int32 kind;          /* link_url .. link_page */
    int32 page;          /* the page of link_page, else 0 */
    xthstr name;         /* the name */
    xthstr dest;         /* the destination; none for link_page */
};

template <> struct xtlinkdesc<7> {
    int32 kind;
    int32 page;
    int16 namelen;       /* units of name */
    char16_t name[256];  /* NUL-terminated, at most 255 units */
    char dest[256];      /* NUL-terminated, at most 255 bytes */
};

template <> struct xtlinkdesc<6> {
    int32 kind;
    int32 page;
    char name[256];      /* NUL-terminated, at most 255 bytes */
    char dest[256];
};

/* What canname answers: the name is free, or already an anchor of the
 * same story (host 6 answers 13 for that); anything else refuses it. */
enum : int32 { linkname_free = 0, linkname_ours = 15, linkname_ours6 = 13, linkname_taken = 14 };

template <int H> struct xtlinksvc {
    /* the name of the anchor over the range; the host may move *start */
    int32 (*anchorname)(xtstoryref s, int32* start, int32 end, xthfstr out);
    /* the document's hyperlink of that id; 0 or -43 */
    int32 (*getlink)(xtdocref d, int32 id, xtlinkdesc<H>* out /* OUT */);
    /* releases what getlink put into the description (host 8: its strings) */
    void (*releaselink)(xtlinkdesc<H>* desc);
    /* whether the name can become an anchor of the item's story: linkname_... */
    int32 (*canname)(xtboxref item, xthstr name);
    /* makes a named anchor at pos (one position is inserted); 0, -43, -108 */
    int32 (*makeanchor)(xtstoryref s, int32 pos, xthstr name);
    /* the id (from 1) of the document's hyperlink with that description; 0 or -43 */
    int32 (*findlink)(xtdocref d, const xtlinkdesc<H>* desc, int32* id);
    /* a new hyperlink of the document with that description; 0 or -108 */
    int32 (*newlink)(xtdocref d, const xtlinkdesc<H>* desc, int32* id);
    /* applies hyperlink id to [start, end) of the story; 0, -43 */
    int32 (*applylink)(xtstoryref s, int32 start, int32 end, int32 id);
    /* the hyperlink id of a box; 0, or -43 when it has none */
    int32 (*boxlink)(xtboxref b, int32* id);
};

/* Host 6: names as 8-bit text. */
template <> struct xtlinksvc<6> {
    int32 (*anchorname)(xtstoryref s, int32* start, int32 end, char* buf /* OUT: 256 bytes */);
    int32 (*getlink)(xtdocref d, int32 id, xtlinkdesc<6>* out /* OUT */);
    void (*releaselink)(xtlinkdesc<6>* desc);
    int32 (*canname)(xtboxref item, const char* name);
    int32 (*makeanchor)(xtstoryref s, int32 pos, const char* name);
    int32 (*findlink)(xtdocref d, const xtlinkdesc<6>* desc, int32* id);
    int32 (*newlink)(xtdocref d, const xtlinkdesc<6>* desc, int32* id);
    int32 (*applylink)(xtstoryref s, int32 start, int32 end, int32 id);
    /* the hyperlink id of a box; 0, or -43 when it has none */
    int32 (*boxlink)(xtboxref b, int32* id);
};
