/* The host's script engine: one small line-oriented language that drives
 * the stand-in host as a user would (menus, keys, dialog answers, the
 * clock), sets situations up (documents, boxes, the ini file, the
 * clipboard) and checks what followed (alerts, status texts, dialogs,
 * stories, the clipboard, menu states). The grammar is in SCRIPT.md. */
#pragma once

#include <string>
#include <string_view>

#include "host/ui/ui.h"

namespace host::ui {

/* What a script runs against. */
struct scriptsetup {
    int face = 8;                  /* the host face the plug-in is activated with */
    activatefn activate = nullptr; /* the plug-in's export, for "activate" */
};

/* Runs the script from its first line; stops at the first line that
 * fails. Empty on success, else "line N: why". The host is not reset
 * first: the caller decides what the script starts from. */
std::string runscript(std::string_view text, const scriptsetup& setup);

/* The same for the script in the file (UTF-8); an error when it cannot
 * be read. */
std::string runscriptfile(const std::string& path, const scriptsetup& setup);

}  // namespace host::ui
