/* Inside the stand-in host: the open dialogs as the dialog service
 * (host/services/dialog.cpp) reaches them. Texts are UTF-16 here; the
 * service converts for face 6. An item reference is the dialog's
 * reference times 0x10000 plus the item's number; a plain number
 * (0 to 0xFFFF) names that item of the front dialog. Answers follow the
 * host's codes; kitemnotopen means the reference names no open dialog's
 * item, so the service keeps the item in its own slots. */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xtapi/xtactivate.h"
#include "xtapi/xtdialog.h"

namespace host::ui {

constexpr int32 kitemnotopen = 1;

/* Item texts and states. kind is the kind an item gets when a plain
 * number names an item the front dialog does not have yet. */
int32 dialogsettext(xtdlgitem item, std::u16string_view text, int32 kind);
int32 dialoggettext(xtdlgitem item, std::u16string* out);
int32 dialogsetstate(xtdlgitem item, int32 state);
/* The front dialog's rectangle; false when no dialog is open. */
bool dialoggetrect(xtrect* out);
bool dialogsetrect(const xtrect& r);

/* The service entries of the same names (xtdlgsvc). */
int32 dialogrunmodal(int32 id, void* param);
int32 dialogbindclass(uint32 cls, int32 id);
int32 dialogfront(xtdlgref* out);
int32 dialogitemref(xtdlgref d, int32 number, xtdlgitem* out);
HWND__* dialogwindowof(xtdlgref d);
int32 dialogdeclare(xtdlgref d, int32 number, int32 kind, int32 style);
int32 dialogsetprogress(xtdlgitem item, int32 value, int32 max);
int32 dialogsetvalue(xtdlgitem item, int32 value);
int32 dialoggetvalue(xtdlgitem item, int32* out);
int32 dialogopenmodeless(int32 id, void* param, xtdlgref* out);
int32 dialogclosemodeless(xtdlgref d, int32 how);
void* dialogparamof(int32 param);
int32 dialogpress(xtdlgitem item);

/* Notes an event in the dialog log (dialoglog). */
void dialognote(int32 id, const char* what);

/* The open-file dialog (filedialog.cpp): noted among the runs with its
 * title (UTF-8), the own dialog of its options pane (0 none, -1 no
 * options) and the file types offered; that own dialog's callback (when
 * one is registered) is sent message 0, dialog opened. Then the next plan
 * answers: 0 with the paths chosen, -128 cancelled, or the failure's code
 * (a plan without a code fails with -36); without a plan -128, noted
 * "unanswered" (id -1). */
int32 dialogopenfile(std::string title, int32 panel, std::vector<uint32> types,
                     std::vector<std::string>* chosen);
void filedialogsreset();

/* Closes every dialog without messages and forgets plans, logs and item
 * classes, and the open-file dialog's plans and runs (part of the host's
 * and the user interface's resets). */
void dialogsreset();

}  // namespace host::ui
