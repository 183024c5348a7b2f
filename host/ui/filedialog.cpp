/* The host's open-file dialog: the answers planned for it, the dialogs run
 * (title, options pane, file types), and the run itself as the file
 * service asks for it. The options pane's own dialog hears that the
 * dialog opened; the answer comes from the next plan. */
#include <deque>

#include "host/ui/dialogs.h"
#include "host/ui/registry.h"
#include "host/ui/ui.h"

namespace host::ui {
namespace {

struct filedialogstate {
    std::deque<fileanswer> plans;
    std::vector<filedialogrun> runs;
};

filedialogstate fs;

}  // namespace

void planfiledialog(fileanswer answer)
{
    fs.plans.push_back(std::move(answer));
}

const std::vector<filedialogrun>& filedialogs()
{
    return fs.runs;
}

int32 dialogopenfile(std::string title, int32 panel, std::vector<uint32> types,
                     std::vector<std::string>* chosen)
{
    chosen->clear();
    fs.runs.push_back({std::move(title), panel, std::move(types)});
    if (panel > 0) {
        registration r = registered(panel);
        if (r.callback != nullptr && r.kind == xtcbkind_plain) {
            xtdlgmsg m = {dlgmsg_opened, 0, 0, 0, dlgresult_none};
            reinterpret_cast<xtdlgfn>(r.callback)(&m);
        }
    }
    if (fs.plans.empty()) {
        dialognote(-1, "unanswered");
        return -128;
    }
    fileanswer a = std::move(fs.plans.front());
    fs.plans.pop_front();
    switch (a.what) {
    case fileanswer::choose: *chosen = std::move(a.files); return 0;
    case fileanswer::fail: return a.code != 0 ? a.code : -36;
    case fileanswer::cancel:
    default: return -128;
    }
}

void filedialogsreset()
{
    fs = filedialogstate{};
}

}  // namespace host::ui
