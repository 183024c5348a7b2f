/* The run command: a script drives the host from its first line, with the
 * plug-in's export at hand for its "activate". */
#include "app/commands.h"
#include "app/texts.h"
#include "host/docfile/docfile.h"
#include "host/host.h"
#include "host/ui/script.h"

namespace app {

int runcommand(const commonoptions& common, const std::string& script, const std::string& doc)
{
    /* read first, so that a script that cannot be read is a set-up error
     * (and a pipe can give the script) */
    std::string text, why;
    if (!readfile(script, &text, &why))
        return setuperror(why);
    session s;
    why = s.open(common, pumpmode::script);
    if (!why.empty())
        return setuperror(why);
    if (!doc.empty()) {
        host::docload loaded = host::load(doc);
        if (loaded.doc == nullptr)
            return setuperror("cannot load " + doc + ": " + loaded.error);
    }
    why = host::ui::runscript(text, {s.face(), s.export_()});
    if (host::quitrequested() && host::ui::activeface() != 0)
        host::ui::quit();
    s.close();
    if (!why.empty()) {
        s.message(why);
        return exit_failed;
    }
    return exit_finished;
}

}  // namespace app
