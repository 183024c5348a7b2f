/* The file service's open-file dialog: the options block, file references
 * that hold the files chosen as filespecs, and the run of the dialog
 * (host/ui/filedialog.cpp answers it). A chosen path is mapped as every
 * path of the file service is; a file that is not there still gets its
 * filespec, so that opening it fails with -43 as the user would see. */
#include <algorithm>
#include <map>

#include "host/services/paths.h"
#include "host/services/services.h"
#include "host/ui/dialogs.h"
#include "win/winstandin.h"
#include "xtapi/xtfiledlg.h"

using host::group;

namespace {

/* One file a reference holds: its filespec, or why it has none. */
struct chosenfile {
    filespec spec;
    int32 code;
};

struct filerefstate {
    std::map<xtfileref, std::vector<chosenfile>> refs;
    xtfileref next = 1;
};

filerefstate frs;

}  // namespace

/* The filespec of a chosen path (Windows or Linux). A path holding a NUL
 * has none (-37): the name would end there and name another file. */
static chosenfile chosenof(const std::string& path)
{
    chosenfile c{};
    if (path.find('\0') != std::string::npos) {
        c.code = -37;
        return c;
    }
    std::string lp = winlinuxpath(path);
    if (lp.empty()) {
        c.code = -43;
        return c;
    }
    c.code = host::specof(lp, &c.spec) == 0 ? 0 : host::namespec(lp, &c.spec);
    return c;
}

template <int H>
static int32 dlgoptions(xtfiledlgopts* out)
{
    if (host::failcall(group::file, "dlgoptions", H))
        return xtnomem;
    if (out == nullptr)
        return -43;
    *out = xtfiledlgopts{0, 0};
    return 0;
}

template <int H>
static int32 newfileref(xtfileref* out)
{
    bool fail = host::failcall(group::file, "newfileref", H);
    if (out == nullptr)
        return -43;
    *out = 0;
    if (fail || frs.next == INT32_MAX)
        return xtnomem;
    xtfileref r = frs.next++;
    frs.refs[r];
    *out = r;
    return 0;
}

template <int H>
static void releasefileref(xtfileref r)
{
    host::logcall(group::file, "releasefileref", H);
    frs.refs.erase(r);
}

/* The extension codes of the face's block of file types. */
template <int H>
static std::vector<uint32> typesof(const void* block)
{
    std::vector<uint32> types;
    if (block == nullptr)
        return types;
    const auto* b = static_cast<const xtfiledlgblock<H>*>(block);
    int32 n = std::clamp(int32(b->typecount), int32(0), filedlgmaxtypes);
    types.assign(b->types, b->types + n);
    return types;
}

template <int H>
static int32 openfiledialog(const char* title, const xtfiledlgopts* opts, const void* types,
                            xtfileref r)
{
    if (host::failcall(group::file, "openfiledialog", H))
        return xtnomem;
    auto ref = frs.refs.find(r);
    if (ref == frs.refs.end())
        return -43;
    ref->second.clear();
    std::string shown = title ? winutf16toutf8(host::latinctext(title, 256)) : std::string();
    std::vector<std::string> paths;
    int32 answer = host::ui::dialogopenfile(std::move(shown), opts ? opts->panel : -1,
                                            typesof<H>(types), &paths);
    /* the pane's callback may have released the reference meanwhile */
    ref = frs.refs.find(r);
    if (answer != 0 || ref == frs.refs.end())
        return answer;
    for (const std::string& p : paths)
        ref->second.push_back(chosenof(p));
    return 0;
}

template <int H>
static int32 chosencount(xtfileref r, int32* out)
{
    host::logcall(group::file, "chosencount", H);
    auto ref = frs.refs.find(r);
    if (out == nullptr || ref == frs.refs.end())
        return -43;
    *out = int32(ref->second.size());
    return 0;
}

template <int H>
static int32 chosenspec(xtfileref r, int32 index, filespec* out)
{
    if (host::failcall(group::file, "chosenspec", H))
        return xtnomem;
    auto ref = frs.refs.find(r);
    if (out == nullptr || ref == frs.refs.end() || index < 0 ||
        size_t(index) >= ref->second.size())
        return -43;
    const chosenfile& c = ref->second[size_t(index)];
    if (c.code != 0)
        return c.code;
    *out = c.spec;
    return 0;
}

template <int H>
static void entriesof(xtfilecommon* c)
{
    c->dlgoptions = dlgoptions<H>;
    c->newfileref = newfileref<H>;
    c->releasefileref = releasefileref<H>;
    c->openfiledialog = openfiledialog<H>;
    c->chosencount = chosencount<H>;
    c->chosenspec = chosenspec<H>;
}

void host::filedialogentries(int face, xtfilecommon* c)
{
    switch (face) {
    case 8: entriesof<8>(c); break;
    case 7: entriesof<7>(c); break;
    case 6: entriesof<6>(c); break;
    default: break;
    }
}

void host::filerefsreset()
{
    frs = filerefstate{};
}

int32_t host::livefilerefs()
{
    return int32_t(frs.refs.size());
}
