/* Host hyperlink service: names of anchors in stories. */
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

template <int H> struct xtlinksvc {
    /* the name of the anchor over the range; the host may move *start */
    int32 (*anchorname)(xtstoryref s, int32* start, int32 end, xthfstr out);
    /* the document's hyperlink of that id; 0 or -43 */
    int32 (*getlink)(xtdocref d, int32 id, xtlinkdesc<H>* out /* OUT */);
    /* releases what getlink put into the description (host 8: its strings) */
    void (*releaselink)(xtlinkdesc<H>* desc);
};

template <> struct xtlinksvc<6> {
    int32 (*anchorname)(xtstoryref s, int32* start, int32 end, char* buf /* OUT: 256 bytes */);
    int32 (*getlink)(xtdocref d, int32 id, xtlinkdesc<6>* out /* OUT */);
    void (*releaselink)(xtlinkdesc<6>* desc);
};
