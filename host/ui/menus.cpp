/* The menu service (xtmenusvc): the menu bar, item states, submenus and
 * command ids. */
#include "host/services/services.h"
#include "xtapi/xtmenu.h"

static const xtmenusvc menusvc = {};

host::servicetable host::menutable(int face)
{
    return face == 8 || face == 7 || face == 6 ? servicetable{&menusvc, sizeof menusvc}
                                               : servicetable{nullptr, 0};
}
