/* The commands of the host application, each answering its exit status. */
#pragma once

#include <string>

#include "app/session.h"

namespace app {

/* import: a document (a fresh one holding the prototype, or one from a
 * file), one of the three import commands with its source, then the story
 * printed and the document saved when asked. */
struct importoptions {
    std::string prototype;  /* a UTF-8 text file: the story of a fresh document's text box */
    std::string doc;        /* or a document file */
    std::string data;       /* Import from File: the file chosen in the open-file dialog */
    std::string clipboard;  /* Import from Clipboard, with this file's text on the clipboard */
    bool pasteboard = false; /* Import from Pasteboard */
    std::string save;       /* where the document is written after the run */
    bool print = false;     /* the current story on standard output after the run */
};
int importcommand(const commonoptions& common, const importoptions& o);

/* run: a script of the host's script language, on a document loaded first
 * when one is given. */
int runcommand(const commonoptions& common, const std::string& script, const std::string& doc);

}  // namespace app
