// A small plug-in of the tests' own (host face 8) for the dialogs and the
// script engine: a menu "&Test" with "&Ask..." (a modal form), "&Run" (a
// modeless progress dialog it pumps messages for), "&Off" (always
// disabled), "&Typed" (always checked) and "&Warn" (two alerts, then two
// errors reported to the host); the form has an edit field, a
// check box, a radio group, a popup and a picture item of the item class
// it binds, and a button that presses OK for the user. It records every
// dialog message it receives.
#pragma once

#include <string>
#include <vector>

#include "xtapi/xtactivate.h"
#include "xtapi/xtdialog.h"

namespace testplugin {

// Own ids from the base: the progress dialog, the form, the item class.
enum : int32 { progress = 0, form = 1, pictureclass = 2 };
// Resource ids the dialogs answer.
enum : int32 { progressres = 100, formres = 200, bitmap = 20000 };

struct message {
    int32 id; // the dialog's own id
    int32 code, item, notify;
    void* param; // what dialogparam made of the message's param word
};

struct state {
    const xthostrecord* host = nullptr;
    xtdlgsvc<8> dlg = {};
    int32 base = -1;
    std::vector<message> messages;
    std::vector<int16> commands;
    // the form: the texts and values it read at "accepted", its cancels
    std::u16string name;
    int32 check = -1, radio = -1, popup = -1;
    int32 cancels = 0;
    // the progress run: steps made, whether Stop came, message 8 seen
    int32 steps = 0;
    bool stopped = false;
    int32 eights = 0;
    // the picture item: messages by code, the data it was handed back at dispose
    int32 creates = 0, measures = 0, draws = 0, disposes = 0;
    int32 disposeddata[3] = {0, 0, 0};
    // the form's answer to runmodal, the progress dialog's reference
    int32 formanswer = 1;
    xtdlgref progressref = 0;
    void* formparam = nullptr; // handed to runmodal by "&Ask..."
};

state& current();
// The plug-in's export: accepts on face 8 only.
uint32 activate(void* record);
// What the menu command "&Run" does, callable from tests: opens the
// progress dialog and takes up to `records` steps, pumping the queue
// after each, until Stop.
void runprogress(int32 records);

} // namespace testplugin
