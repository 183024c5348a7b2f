/* The run command: a script drives the host from its first line, with the
 * plug-in's export at hand for its "activate". */
#include <filesystem>
#include <fstream>

#include "app/commands.h"
#include "host/docfile/docfile.h"
#include "host/host.h"
#include "host/ui/script.h"

namespace app {

int runcommand(const commonoptions& common, const std::string& script, const std::string& doc)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(script, ec) || !std::ifstream(script, std::ios::binary))
        return setuperror("cannot read " + script);
    session s;
    std::string why = s.open(common, pumpmode::script);
    if (!why.empty())
        return setuperror(why);
    if (!doc.empty()) {
        host::docload loaded = host::load(doc);
        if (loaded.doc == nullptr)
            return setuperror("cannot load " + doc + ": " + loaded.error);
    }
    why = host::ui::runscriptfile(script, {s.face(), s.export_()});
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
