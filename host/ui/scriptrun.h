/* Inside the script engine: the state of one run of a script, and the
 * handlers of the commands that live outside host/ui/script.cpp. A
 * handler answers an empty string, or why its line failed. */
#pragma once

#include <string>
#include <vector>

#include "host/ui/script.h"
#include "host/ui/scriptwords.h"

namespace host::ui {

/* The state of one run. */
struct runner {
    const scriptsetup* setup = nullptr;
    std::vector<line> lines;
    size_t at = 0;            /* the next line */
    size_t alertsseen = 0;    /* alerts already expected */
    size_t dialogseen = 0;    /* dialog events already expected */
    size_t dialogstart = 0;   /* the dialog events before the run */
    size_t errorsseen = 0;    /* host error reports already expected */
};

/* The commands of host/ui/scripthost.cpp: the open-file dialog's answers,
 * pages and spreads, chains and overflow, and the expectations of host
 * error reports and of a run's closing line. */
std::string dofile(runner& r, const line& l);
std::string doplace(runner& r, const line& l);
std::string dopages(runner& r, const line& l);
std::string dofacing(runner& r, const line& l);
std::string dochainbox(runner& r, const line& l);
std::string dooverflow(runner& r, const line& l);
/* expect hosterror ... | expect no hosterror */
std::string expecthosterror(runner& r, const line& l);
/* expect closing "text" */
std::string expectclosing(runner& r, const line& l);

}  // namespace host::ui
