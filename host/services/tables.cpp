/* The table service (xttablesvc): the grid and the cells of a document's
 * tables. */
#include "host/services/services.h"
#include "xtapi/xttable.h"

static const xttablesvc tablesvc = {};

host::servicetable host::tabletable(int face)
{
    return face == 8 || face == 7 || face == 6 ? servicetable{&tablesvc, sizeof tablesvc}
                                               : servicetable{nullptr, 0};
}
