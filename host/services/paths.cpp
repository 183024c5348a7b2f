/* Folder ids and the resolution of filespecs onto Linux paths. Names are
 * Windows Latin on the plug-in's side and UTF-8 on disk; the mapping of
 * C:\, separators and case is the Windows stand-in's. */
#include "host/services/paths.h"

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <vector>

#include <unicode/unistr.h>

#include "host/services/services.h"
#include "win/winstandin.h"

namespace {

struct pathstate {
    std::map<int32, std::string> folders;  /* by id */
    std::map<std::string, int32> ids;      /* by Linux folder */
    int32 next = 2;                        /* 0: no folder, 1 is left unused */
};

}  // namespace

static pathstate ps;

int32 host::folderid(const std::string& linuxfolder)
{
    auto it = ps.ids.find(linuxfolder);
    if (it != ps.ids.end())
        return it->second;
    int32 id = ps.next++;
    ps.ids.emplace(linuxfolder, id);
    ps.folders.emplace(id, linuxfolder);
    return id;
}

const std::string* host::folderpath(int32 id)
{
    auto it = ps.folders.find(id);
    return it == ps.folders.end() ? nullptr : &it->second;
}

void host::pathsreset()
{
    ps = pathstate{};
}

/* A name (or a path of names) Windows would take: no control characters
 * and none of < > " | ? *; a colon only after a leading drive letter. */
static bool goodname(const std::string& name)
{
    for (size_t i = 0; i < name.size(); i++) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || std::strchr("<>\"|?*", c) != nullptr)
            return false;
        if (c == ':' && i != 1)
            return false;
    }
    return true;
}

static bool isabsolute(const std::string& p)
{
    return (!p.empty() && (p[0] == '\\' || p[0] == '/')) || (p.size() >= 2 && p[1] == ':');
}

int32 host::specpath(int16 volume, int32 folder, const char* name, size_t max, std::string* out)
{
    if (name == nullptr || out == nullptr)
        return -37;
    size_t n = strnlen(name, max);
    if (n == max)
        return -37;
    std::string text = winutf16toutf8(latintounits(reinterpret_cast<const uint8_t*>(name), n));
    if (!goodname(text))
        return -37;
    std::string winpath;
    if (volume == 0 && folder == 0) {
        if (text.empty())
            return -37;
        winpath = text;
    } else {
        const std::string* f = folderpath(folder);
        if ((volume != 0 && volume != kvolume) || f == nullptr)
            return -43;
        std::string base = winwindowspath(*f);
        if (text.empty())
            winpath = base;
        else if (isabsolute(text))
            winpath = text;
        else
            winpath = base + (base.back() == '\\' || base.back() == '/' ? "" : "\\") + text;
    }
    std::string lp = winlinuxpath(winpath);
    if (lp.empty())
        return -43;
    *out = lp;
    return 0;
}

std::string host::parentfolder(const std::string& linuxpath)
{
    size_t slash = linuxpath.rfind('/');
    return slash == 0 ? "/" : linuxpath.substr(0, slash);
}

int32 host::namespec(const std::string& linuxpath, filespec* out)
{
    std::string latin = unitstolatin(windowspath(linuxpath.substr(linuxpath.rfind('/') + 1)));
    if (out == nullptr || latin.size() >= sizeof out->name)
        return -37;
    filespec fs{};
    fs.volume = kvolume;
    fs.folder = folderid(parentfolder(linuxpath));
    std::memcpy(fs.name, latin.data(), latin.size());
    *out = fs;
    return 0;
}

int32 host::specof(const std::string& linuxpath, filespec* out)
{
    struct stat st;
    if (out == nullptr || stat(linuxpath.c_str(), &st) != 0)
        return -43;
    if (!S_ISDIR(st.st_mode))
        return namespec(linuxpath, out);
    filespec fs{};
    fs.volume = kvolume;
    fs.folder = folderid(linuxpath);
    *out = fs;
    return 0;
}

/* UTF-16 of UTF-8 (a malformed sequence becomes U+FFFD). */
static std::u16string unitsofutf8(const std::string& s)
{
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), size_t(u.length()));
}

std::u16string host::windowspath(const std::string& linuxpath)
{
    if (linuxpath.empty() || linuxpath[0] != '/')
        return unitsofutf8(linuxpath); /* a bare name */
    return unitsofutf8(winwindowspath(linuxpath));
}
