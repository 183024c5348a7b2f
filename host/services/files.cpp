/* The file service (xtfilesvc) on real files: opening by filespec and by
 * name in a host location, reading at the position, length and end of
 * file, the filespec of an open reference; filespecs made from volume,
 * folder and name; filespec objects and their paths; the host's file
 * search; a project's two filespecs; waiting in ticks of a virtual
 * clock; the open-file dialog (host/services/filedialog.cpp). A file
 * opened by name in the preferences location is a resource file too
 * (made empty when missing and opened for reading and writing), replaced
 * whole when written. Busy answers can be injected for
 * the next opens, file errors for the next writes. */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>

#include "host/model/document.h"
#include "host/services/paths.h"
#include "host/services/services.h"
#include "win/winstandin.h"
#include "xtapi/xtfile.h"

using host::group;

namespace {

struct openfile {
    int fd;
    int32 perm;
    std::string path;  /* Linux */
    dev_t dev;
    ino_t ino;
    int64_t pos = 0;
};

struct specobj {
    filespec spec;
    std::string path;  /* Linux */
};

struct filestate {
    std::map<int16, openfile> files;
    std::map<uintptr_t, specobj> objs;
    uintptr_t nextobj = 0x5000;
    int32 busycode = 0;
    int32 busytimes = 0;
    int32 writefailcode = 0;
    int32 writefailtimes = 0;
    int32 ticks = 0;
    std::string prefsfolder = "C:\\Windows";
    std::vector<std::string> searchfolders;
};

}  // namespace

static filestate fst;

/* The next busy answer the tests asked for, or 0. */
static int32 takebusy()
{
    if (fst.busytimes <= 0)
        return 0;
    fst.busytimes--;
    return fst.busycode;
}

static openfile* findref(int16 ref)
{
    auto it = fst.files.find(ref);
    return it == fst.files.end() ? nullptr : &it->second;
}

static specobj* findobj(xtfsobj o)
{
    auto it = fst.objs.find(reinterpret_cast<uintptr_t>(o));
    return it == fst.objs.end() ? nullptr : &it->second;
}

/* Opens an existing file at the Linux path with the permission. -43 when
 * nothing is there, -37 for a folder or an unknown permission, -49 when
 * it is open for writing already and writing is wanted, -54 when the file
 * system refuses the permission, -36 for other failures. */
static int32 openpath(const std::string& path, int32 perm, int16* ref)
{
    if (ref == nullptr)
        return -37;
    *ref = 0;
    int flags = perm == fileperm_read ? O_RDONLY
                : perm == fileperm_write ? O_WRONLY
                : perm == fileperm_readwrite ? O_RDWR : -1;
    if (flags < 0)
        return -37;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return -43;
    if (S_ISDIR(st.st_mode))
        return -37;
    if (perm != fileperm_read)
        for (const auto& [r, f] : fst.files)
            if (f.dev == st.st_dev && f.ino == st.st_ino && f.perm != fileperm_read)
                return -49;
    if (fst.files.size() >= 30000)
        return -36;
    int16 r = host::newref();
    if (r == 0)
        return -36;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? -54 : errno == ENOENT ? -43 : -36;
    fst.files.emplace(r, openfile{fd, perm, path, st.st_dev, st.st_ino});
    *ref = r;
    return 0;
}

/* ---- entries of every face ---- */

template <int H>
static int32 openspec(const filespec* fs, int32 perm, int16* ref)
{
    if (host::failcall(group::file, "openspec", H))
        return xtnomem;
    if (int32 busy = takebusy())
        return busy;
    std::string path;
    int32 r = fs ? host::specpath(fs->volume, fs->folder, fs->name, sizeof fs->name, &path) : -37;
    if (r != 0) {
        if (ref)
            *ref = 0;
        return r;
    }
    return openpath(path, perm, ref);
}

template <int H>
static int32 closefile(int16 ref)
{
    host::logcall(group::file, "close", H);
    openfile* f = findref(ref);
    if (f == nullptr)
        return -36;
    host::closeresfile(ref, H);
    ::close(f->fd);
    fst.files.erase(ref);
    return 0;
}

static int64_t filesize(const openfile& f)
{
    struct stat st;
    return fstat(f.fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

template <int H>
static int32 readfile(int16 ref, int32* count, void* buf)
{
    if (host::failcall(group::file, "read", H))
        return -36;
    openfile* f = findref(ref);
    if (f == nullptr || count == nullptr || *count < 0 || (buf == nullptr && *count > 0)) {
        if (count)
            *count = 0;
        return -36;
    }
    if (f->perm == fileperm_write) {
        *count = 0;
        return -54;
    }
    int32 want = *count;
    int32 got = 0;
    while (got < want) {
        ssize_t n = pread(f->fd, static_cast<char*>(buf) + got, size_t(want - got), off_t(f->pos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *count = got;
            return -36;
        }
        if (n == 0)
            break;
        got += int32(n);
        f->pos += n;
    }
    *count = got;
    return got < want ? -39 : 0;
}

template <int H>
static int32 geteof(int16 ref, int32* length)
{
    if (host::failcall(group::file, "geteof", H))
        return -36;
    openfile* f = findref(ref);
    int64_t size = f ? filesize(*f) : -1;
    if (length == nullptr || size < 0 || size > INT32_MAX)
        return -36;
    *length = int32(size);
    return 0;
}

template <int H>
static int32 seteof(int16 ref, int32 length)
{
    if (host::failcall(group::file, "seteof", H))
        return -36;
    openfile* f = findref(ref);
    if (f == nullptr || length < 0)
        return -36;
    if (f->perm == fileperm_read)
        return -54;
    if (ftruncate(f->fd, off_t(length)) != 0)
        return -36;
    if (f->pos > length)
        f->pos = length;
    return 0;
}

template <int H>
static int32 getpos(int16 ref, int32* pos)
{
    host::logcall(group::file, "getpos", H);
    openfile* f = findref(ref);
    if (f == nullptr || pos == nullptr)
        return -36;
    *pos = int32(f->pos);
    return 0;
}

/* Beyond the end: the position goes to the end and the answer is -39. */
template <int H>
static int32 setpos(int16 ref, int32 pos)
{
    host::logcall(group::file, "setpos", H);
    openfile* f = findref(ref);
    int64_t size = f ? filesize(*f) : -1;
    if (size < 0 || pos < 0)
        return -36;
    if (pos > size) {
        f->pos = size;
        return -39;
    }
    f->pos = pos;
    return 0;
}

template <int H>
static int32 refspec(int16 ref, filespec* out)
{
    if (host::failcall(group::file, "refspec", H))
        return xtnomem;
    openfile* f = findref(ref);
    if (f == nullptr || out == nullptr)
        return -36;
    return host::specof(f->path, out);
}

/* A filespec of an existing file, or of the folder itself for an empty
 * name; -37 when a non-empty name names a folder. */
static int32 existingspec(int16 volume, int32 folder, const char* name, filespec* out)
{
    std::string path;
    int32 r = host::specpath(volume, folder, name, sizeof out->name, &path);
    if (r != 0)
        return r;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return -43;
    if (S_ISDIR(st.st_mode) && name[0] != '\0')
        return -37;
    return host::specof(path, out);
}

template <int H>
static int32 makespec(int16 volume, int32 folder, const char* name, filespec* out)
{
    if (host::failcall(group::file, "makespec", H))
        return xtnomem;
    if (out == nullptr)
        return -37;
    return existingspec(volume, folder, name, out);
}

/* An object of a filespec whose folder exists (the file itself need not). */
static int32 makeobj(const filespec& fs, const std::string& path, xtfsobj* out)
{
    uintptr_t id = fst.nextobj;
    fst.nextobj += 0x10;
    fst.objs.emplace(id, specobj{fs, path});
    *out = reinterpret_cast<xtfsobj>(id);
    return 0;
}

/* Whether the folder the Linux path lies in exists. */
static bool folderexists(const std::string& path)
{
    struct stat st;
    return stat(host::parentfolder(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

template <int H>
static int32 newspecobj(const filespec* fs, xtfsobj* out)
{
    bool fail = host::failcall(group::file, "newspecobj", H);
    if (out == nullptr)
        return -37;
    *out = nullptr;
    if (fail)
        return xtnomem;
    if (fs == nullptr)
        return -37;
    std::string path;
    int32 r = host::specpath(fs->volume, fs->folder, fs->name, sizeof fs->name, &path);
    if (r != 0)
        return r;
    if (!folderexists(path))
        return -43;
    filespec keep{};
    if (host::specof(path, &keep) != 0)
        keep = *fs; /* not there yet: the filespec as given */
    return makeobj(keep, path, out);
}

template <int H>
static void releasespecobj(xtfsobj o)
{
    host::logcall(group::file, "releasespecobj", H);
    fst.objs.erase(reinterpret_cast<uintptr_t>(o));
}

template <int H>
static void delayticks(int32 ticks)
{
    host::logcall(group::file, "delayticks", H);
    if (ticks > 0 && fst.ticks <= INT32_MAX - ticks)
        fst.ticks += ticks;
}

template <int H>
static int32 objvolume(xtfsobj o, int16* out)
{
    host::logcall(group::file, "objvolume", H);
    specobj* s = findobj(o);
    if (s == nullptr || out == nullptr)
        return -43;
    *out = s->spec.volume;
    return 0;
}

template <int H>
static int32 objfolder(xtfsobj o, int32* out)
{
    host::logcall(group::file, "objfolder", H);
    specobj* s = findobj(o);
    if (s == nullptr || out == nullptr)
        return -43;
    *out = s->spec.folder;
    return 0;
}

template <int H>
static int32 objspec(xtfsobj o, filespec* out)
{
    host::logcall(group::file, "objspec", H);
    specobj* s = findobj(o);
    if (s == nullptr || out == nullptr)
        return -43;
    *out = s->spec;
    return 0;
}

/* Looks for the filespec's file name (the last part of it) in the search
 * folders the host was given, in order. */
template <int H>
static int32 findfile(filespec* fs, int32 /*a*/, int32 /*b*/, int32 /*c*/)
{
    if (host::failcall(group::file, "findfile", H))
        return xtnomem;
    if (fs == nullptr)
        return -37;
    size_t n = strnlen(fs->name, sizeof fs->name);
    if (n == 0 || n == sizeof fs->name)
        return -43;
    std::string name(fs->name, n);
    size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    if (name.empty())
        return -43;
    for (const std::string& folder : fst.searchfolders) {
        std::string lp = winlinuxpath(folder);
        if (lp.empty())
            continue;
        filespec found{};
        if (existingspec(0, host::folderid(lp), name.c_str(), &found) == 0) {
            *fs = found;
            return 0;
        }
    }
    return -43;
}

template <int H>
static xtfilecommon commonentries()
{
    xtfilecommon c{};
    c.openspec = openspec<H>;
    c.close = closefile<H>;
    c.read = readfile<H>;
    c.geteof = geteof<H>;
    c.seteof = seteof<H>;
    c.getpos = getpos<H>;
    c.setpos = setpos<H>;
    c.refspec = refspec<H>;
    c.makespec = makespec<H>;
    c.newspecobj = newspecobj<H>;
    c.releasespecobj = releasespecobj<H>;
    c.delayticks = delayticks<H>;
    c.objvolume = objvolume<H>;
    c.objfolder = objfolder<H>;
    c.objspec = objspec<H>;
    c.findfile = findfile<H>;
    host::filedialogentries(H, &c);
    return c;
}

/* ---- resource files: writing them at once ---- */

/* The file error of errno after a failed write. */
static int32 writeerror(int e)
{
    return e == EACCES || e == EPERM || e == EROFS ? -54 : e == ENOENT ? -43 : -36;
}

/* The next injected write failure, or 0. */
static int32 takewritefail()
{
    if (fst.writefailtimes <= 0)
        return 0;
    fst.writefailtimes--;
    return fst.writefailcode;
}

/* Writes the bytes into a new temporary file beside the Linux path, with
 * the mode; 0 and its descriptor and name, or a file error (nothing left
 * behind). */
static int32 writetemp(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode,
                       int* fdout, std::string* tempout)
{
    std::string folder = host::parentfolder(path);
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::string temp = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return writeerror(errno);
    int32 result = 0;
    size_t done = 0;
    while (result == 0 && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            result = n < 0 ? writeerror(errno) : -36;
        else
            done += size_t(n);
    }
    if (result == 0 && (fchmod(fd, mode) != 0 || fsync(fd) != 0))
        result = writeerror(errno);
    if (result == 0)
        result = takewritefail();
    if (result != 0) {
        ::close(fd);
        unlink(temp.c_str());
        return result;
    }
    *fdout = fd;
    *tempout = temp;
    return 0;
}

int32_t host::replacefile(int16_t ref, const std::vector<uint8_t>& bytes)
{
    openfile* f = findref(ref);
    if (f == nullptr)
        return -36;
    if (f->perm == fileperm_read)
        return -54;
    struct stat old;
    mode_t mode = fstat(f->fd, &old) == 0 ? (old.st_mode & 07777) : 0644;
    int fd = -1;
    std::string temp;
    int32 r = writetemp(f->path, bytes, mode, &fd, &temp);
    if (r != 0)
        return r;
    struct stat st;
    if (fstat(fd, &st) != 0 || rename(temp.c_str(), f->path.c_str()) != 0) {
        r = writeerror(errno);
        ::close(fd);
        unlink(temp.c_str());
        return r;
    }
    /* the reference goes on with the new file */
    ::close(f->fd);
    f->fd = fd;
    f->dev = st.st_dev;
    f->ino = st.st_ino;
    if (f->pos > int64_t(bytes.size()))
        f->pos = int64_t(bytes.size());
    return 0;
}

/* Makes a missing file at the Linux path an empty resource file; 0 or a
 * file error. */
static int32 createresfile(const std::string& path)
{
    int fd = -1;
    std::string temp;
    int32 r = writetemp(path, host::emptyresfile(), 0644, &fd, &temp);
    if (r != 0)
        return r;
    ::close(fd);
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        unlink(temp.c_str()); /* made meanwhile: that one is opened */
        return 0;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        r = writeerror(errno);
        unlink(temp.c_str());
    }
    return r;
}

/* ---- entries that differ by face ---- */

/* Opens a file by name in a host location: 2, the preferences folder. The
 * file is a resource file too; a missing one is made, empty, when reading
 * and writing are asked for. */
static int32 openinlocation(const std::string& name, int32 location, int32 perm, int16* ref)
{
    if (ref)
        *ref = 0;
    if (location != fileloc_preferences)
        return -43;
    if (int32 busy = takebusy())
        return busy;
    std::string folder = winlinuxpath(fst.prefsfolder);
    if (folder.empty())
        return -43;
    std::string path;
    int32 r = host::specpath(host::kvolume, host::folderid(folder), name.c_str(),
                             name.size() + 1, &path);
    if (r != 0)
        return r;
    r = openpath(path, perm, ref);
    if (r == -43 && perm == fileperm_readwrite && ref != nullptr) {
        r = createresfile(path);
        if (r == 0)
            r = openpath(path, perm, ref);
    }
    if (r == 0)
        host::openresfile(*ref, path);
    return r;
}

template <int H>
static int32 openbyname(xthstr name, int32 location, int32 perm, int16* ref)
{
    if (host::failcall(group::file, "openbyname", H))
        return xtnomem;
    const std::u16string* text = host::hstrget(name);
    if (text == nullptr)
        return -37;
    return openinlocation(host::unitstolatin(*text), location, perm, ref);
}

template <int H>
static int32 openbyname8bit(const char* name, int32 location, int32 perm, int16* ref)
{
    if (host::failcall(group::file, "openbyname", H))
        return xtnomem;
    if (name == nullptr)
        return -37;
    return openinlocation(std::string(name, strnlen(name, 256)), location, perm, ref);
}

/* The object's full path, Windows-style for a file on the drive; a folder
 * has no trailing separator, except the drive's root. */
template <int H>
static int32 objpath(xtfsobj o, xthstr* out)
{
    bool fail = host::failcall(group::file, "objpath", H);
    if (out == nullptr)
        return -37;
    *out = nullptr;
    if (fail)
        return xtnomem;
    specobj* s = findobj(o);
    if (s == nullptr)
        return -43;
    *out = host::hstrmake(host::windowspath(s->path));
    return *out ? 0 : xtnomem;
}

template <int H>
static int32 objpath8bit(xtfsobj o, char* buf, int32 cap)
{
    bool fail = host::failcall(group::file, "objpath", H);
    if (buf == nullptr || cap <= 0)
        return -37;
    buf[0] = '\0';
    if (fail)
        return xtnomem;
    specobj* s = findobj(o);
    if (s == nullptr)
        return -43;
    std::string latin = host::unitstolatin(host::windowspath(s->path));
    if (latin.size() >= size_t(cap))
        return -37;
    std::memcpy(buf, latin.data(), latin.size() + 1);
    return 0;
}

/* An object of a document's file path (Windows or Linux); an empty path
 * (never saved) gives the drive's root folder. */
static int32 pathobj(const std::string& file, xtfsobj* out)
{
    std::string lp = winlinuxpath(file.empty() ? std::string("C:\\") : file);
    if (lp.empty() || !folderexists(lp))
        return -43;
    filespec fs{};
    int32 r = host::specof(lp, &fs) == 0 ? 0 : host::namespec(lp, &fs);
    return r != 0 ? r : makeobj(fs, lp, out);
}

int32_t host::newfileobj(const std::string& linuxpath, xtfsobj* out)
{
    if (out == nullptr)
        return -37;
    *out = nullptr;
    filespec fs{};
    int32 r = host::specof(linuxpath, &fs) == 0 ? 0 : host::namespec(linuxpath, &fs);
    return r != 0 ? r : makeobj(fs, linuxpath, out);
}

template <int H>
static int32 projectfiles(int32 project, xtfsobj* first, xtfsobj* second, int32* which)
{
    bool fail = host::failcall(group::file, "projectfiles", H);
    if (first == nullptr || second == nullptr || which == nullptr)
        return -37;
    *first = *second = nullptr;
    if (fail)
        return xtnomem;
    host::document* d = host::documentofproject(project);
    if (d == nullptr)
        return -43;
    int32 r = pathobj(d->files[0], first);
    if (r == 0)
        r = pathobj(d->files[1], second);
    if (r != 0) {
        if (*first)
            fst.objs.erase(reinterpret_cast<uintptr_t>(*first));
        *first = nullptr;
        return r;
    }
    *which = d->whichfile;
    return 0;
}

template <int H>
static int32 routine(int32 number, xtroutine* out)
{
    host::logcall(group::file, "routine", H);
    if (out == nullptr)
        return -43;
    *out = nullptr;
    if (number != xtroutine_projfiles)
        return -43;
    *out = reinterpret_cast<xtroutine>(projectfiles<H>);
    return 0;
}

static const xtfilesvc<8> filesvc8 = {commonentries<8>(), openbyname<8>, objpath<8>,
                                      projectfiles<8>};
static const xtfilesvc<7> filesvc7 = {commonentries<7>(), openbyname8bit<7>, objpath<7>,
                                      projectfiles<7>};
static const xtfilesvc<6> filesvc6 = {commonentries<6>(), openbyname8bit<6>, objpath8bit<6>,
                                      routine<6>};

host::servicetable host::filetable(int face)
{
    switch (face) {
    case 8: return {&filesvc8, sizeof(xtfilesvc<8>)};
    case 7: return {&filesvc7, sizeof(xtfilesvc<7>)};
    case 6: return {&filesvc6, sizeof(xtfilesvc<6>)};
    default: return {nullptr, 0};
    }
}

/* ---- test-facing controls ---- */

void host::filesreset()
{
    for (auto& [r, f] : fst.files)
        ::close(f.fd);
    fst = filestate{};
    filerefsreset();
    pathsreset();
    winsetroot("/");
    winsetapppath("");
}

void host::setroot(std::string linuxfolder)
{
    winsetroot(linuxfolder);
}

void host::setfilebusy(int32_t code, int32_t times)
{
    fst.busycode = code;
    fst.busytimes = times > 0 ? times : 0;
}

void host::setwritefail(int32_t code, int32_t times)
{
    fst.writefailcode = code;
    fst.writefailtimes = times > 0 ? times : 0;
}

bool host::isfileref(int16_t ref)
{
    return findref(ref) != nullptr;
}

int32_t host::ticks()
{
    return fst.ticks;
}

void host::setapppath(std::string path)
{
    winsetapppath(path);
}

void host::setprefsfolder(std::string path)
{
    fst.prefsfolder = path.empty() ? std::string("C:\\Windows") : std::move(path);
}

void host::setsearchfolders(std::vector<std::string> folders)
{
    fst.searchfolders = std::move(folders);
}

bool host::setdocfile(xtdocref d, std::string path, std::string second, int32_t which)
{
    document* doc = finddocument(d);
    if (doc == nullptr)
        return false;
    doc->files[0] = std::move(path);
    doc->files[1] = std::move(second);
    doc->whichfile = which;
    return true;
}

int32_t host::openfiles()
{
    return int32_t(fst.files.size());
}

int32_t host::livespecobjs()
{
    return int32_t(fst.objs.size());
}
