/* Host hyperlink service: names of anchors in stories. */
#pragma once

#include "xtapi/xtstrings.h"

template <int H> struct xtlinksvc {
    /* the name of the anchor over the range; the host may move *start */
    int32 (*anchorname)(xtstoryref s, int32* start, int32 end, xthfstr out);
};

template <> struct xtlinksvc<6> {
    int32 (*anchorname)(xtstoryref s, int32* start, int32 end, char* buf /* OUT: 256 bytes */);
};
