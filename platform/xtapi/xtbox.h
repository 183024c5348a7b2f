/* Host box service: the current box, the holders of own data and the own
 * data kept on them under four-character ids. */
#pragma once

#include "xtapi/xttypes.h"
#include "xtapi/xtdocument.h"

struct xtboxsvc {
    xtboxref (*curbox)(void);                          /* 0 when none */
    xtholder (*boxholder)(xtboxref b, int32 which);    /* which 1 or 2; 0 when none */
    xtholder (*docholder)(xtprojref p);
    xtholder (*pageholder)(xtlistref pages, int32 index); /* index counted from 1 */
    xtholder (*objholder)(int32 object);
    xtholder (*docpageholder)(xtdocref d, int32 n);    /* host 6: page n in one call */
    /* attaches a copy of the handle's bytes under the id; the answer goes to datacheck */
    int32 (*putdata)(xtholder h, uint32 id, xthandle data);
    /* a new handle with a copy of the data, 0 when the holder has none under the id */
    xthandle (*getdata)(xtholder h, uint32 id);
    int32 (*datacheck)(int32 answer);                  /* the host's result check after storing */
    int32 (*setcurbox)(xtboxref b);                    /* makes the box current; 0 or -43 */
    int32 (*istextbox)(xtboxref b);                    /* 1 a text box, 0 any other (or none) */
    xtstoryref (*boxstory)(xtboxref b);                /* the text box's story, 0 none */
    /* sets the selection of the box's text (the caret when start = end) */
    int32 (*setboxselection)(xtboxref b, int32 start, int32 end);
    /* 1 when the box is a cell of a table (the table service's query) */
    int32 (*iscell)(xtboxref b);
    /* 1 when the box is of the host's second kind of cell box */
    int32 (*iscellkind)(xtboxref b);
};
