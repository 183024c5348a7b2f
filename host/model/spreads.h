/* The pages and spreads of a document and where a box lies on them.
 * Without facing pages each page is a spread of its own; with facing pages
 * page 1 stands alone on spread 1 and the pages after it pair up (2 and 3
 * on spread 2, 4 and 5 on spread 3, ...). A pasteboard box lies beside one
 * spread; an anchored box lies where the box it stands in lies, a cell
 * where its table lies. */
#pragma once

#include <cstddef>

#include "host/model/document.h"

namespace host {

/* The spread of page n (from 1); 0 outside the document's pages. */
int32 pagespread(const document& d, int32 page);
/* The page's position in its spread (from 0); 0 outside the pages. */
int32 pageinspread(const document& d, int32 page);
/* The document's spreads (0 without pages). */
int32 spreadcount(const document& d);

/* The box an anchored box stands in (the first box of the chain of the
 * story that still holds its item), or a cell's table; null for a free box. */
box* boxcontainer(const box& b);

/* Where a box lies: on page (from 1) of spread, at its position in the
 * spread; page 0 beside the spread, on the pasteboard. */
struct boxplace {
    int32 spread = 0;
    int32 inspread = 0;
    int32 page = 0;
};
/* False for a box of no document. A pasteboard box's spread is kept within
 * the document's spreads as they are now (1 when it has none), so that
 * fewer spreads after a change of facing pages leave no box beside none. */
bool placeof(const box& b, boxplace* out);

/* The first free box (neither anchored nor a cell) of the document on or
 * beside the spread, from place `from` of its list of boxes on; null when
 * none. */
box* freeboxonspread(const document& d, int32 spread, size_t from);

}  // namespace host
