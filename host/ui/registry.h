/* What the plug-in registered with the host (host/ui/activation.cpp): its
 * host events and dialog callbacks, the ids it was handed, the numbers it
 * passed. The dialogs find their callbacks here; tests read it back. */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xtapi/xtactivate.h"

namespace host::ui {

/* One registration through the host record. */
struct registration {
    int32 what;      /* the event number, or the own id of a dialog or item */
    void* callback;  /* the handler (xteventfn) or callback (xtdlgfn, item callback); null: none */
    int32 kind;      /* xtcbkind_plain, or xtcbkind_item for a custom item's callback */
    int32 priority;
    int face;        /* the face of the host record it came through */
};

/* The dialog or item callback under the own id; callback null when none. */
registration registered(int32 id);
/* Event handlers in the order they were registered. */
std::vector<registration> registeredevents();
/* Dialog and item callbacks in the order they were registered (a second
 * registration of an id replaces the first in its place). */
std::vector<registration> registereddialogs();
/* The number the plug-in passed at activation (setnumber) and at
 * registration (setregnumber); -1 when it passed none. */
int32 activationnumber();
int32 registrationnumber();
/* While set, the host refuses every plug-in at acceptance (off after a
 * reset). */
void setrefuse(bool refuse);

/* ---- between the user interface's modules ---- */

/* Sends event command with the command id, under the plug-in's face's
 * number; false when no handler took it. *handled := the handler's
 * handled byte. */
bool sendcommand(int16 command, uint8* handled = nullptr);
/* Empties the menu bar and forgets item states, disposed menus and
 * command ids (menus.cpp). */
void menureset();
/* A menu text without its & marks, as item paths match it (menus.cpp). */
std::u16string menuplain(std::u16string_view text);

}  // namespace host::ui
