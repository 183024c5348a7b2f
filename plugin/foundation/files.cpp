/* Files, paths and shortcuts: file lookup with the ".lnk" fallback,
 * shortcut resolution through the shell's link object, full paths, the
 * support-file search, the picture-file record, whole text files, the
 * document's file, and (host 6) the cache of documents' filespecs that
 * host events keep. */
#include "foundation/files.h"

#include <cerrno>
#include <cstring>

#include "foundation/encodings.h"
#include "foundation/hosttext.h"
#include "foundation/stream.h"
#include "foundation/ustring.h"
#include "foundation/winservices.h"
#include "xtapi/xtactivate.h"

// Lookup here rests on winfindfileorlink, which turns a volume, folder and name into a filespec;
// winresolvelink, picfilelocate, opensupportfile and readfiletext build on it or follow it. Paths
// go the other way through hostfullpath and specfullpath. docfilespec maps a document to its
// project and then to a filespec, asking the host directly, or on host 6 reading the docspecs
// cache. That cache must be set up by docspeccacheinit before use, and host events passed to
// docspeccacheevent fill, replace and drop its entries. Text that would overrun a fixed buffer is
// refused, not cut.
constexpr size_t pathcap = 256; /* 8-bit paths and names, with the NUL */

/* Copies the text into buf of cap bytes; false (buf untouched) when it
 * does not fit. */
static bool copyfits(char* buf, size_t cap, const char* text)
{
    // The scan stops at cap, so a text without a NUL in its first cap bytes is refused. With cap
    // 256, 255 characters fit and 256 do not.
    size_t n = strnlen(text, cap);
    if (n >= cap)
        return false;
    std::memcpy(buf, text, n + 1);
    return true;
}

/* Appends the text after buf's string; false (the string cut back to what
 * it was) when it does not fit in cap bytes. */
static bool appendfits(char* buf, size_t cap, const char* text)
{
    size_t at = strnlen(buf, cap);
    // Only the room left after the existing string is offered. With cap 256 and 252 characters in
    // buf, 4 bytes remain and ".lnk" needs 5, so it fails; with 251 it just fits.
    if (at >= cap || !copyfits(buf + at, cap - at, text)) {
        if (at < cap)
            buf[at] = '\0';
        return false;
    }
    return true;
}

/* winfindfileorlink: the name, else the name + ".lnk". */
int16 winfindfileorlink(filespec* out, int16 volume, int32 folder, const char* name)
{
    if (out == nullptr || name == nullptr)
        return xtbadname;
    filespec found{};
    // The lookup works on a local filespec, so the caller's out changes only on success.
    int32 result = xt.file.makespec(volume, folder, name, &found);
    if (result == 0) {
        *out = found;
        return 0;
    }
    // Whatever error the plain name gave, the ".lnk" form is tried, and its result is what the
    // caller sees. A name too long to take the suffix counts as not found.
    char link[pathcap] = "";
    if (!copyfits(link, sizeof link, name) || !appendfits(link, sizeof link, ".lnk"))
        return xtnotfound;
    result = xt.file.makespec(volume, folder, link, &found);
    if (result == 0)
        *out = found;
    return int16(result);
}

/* The target of a shortcut at the path into target (MAX_PATH bytes);
 * false when the path is no shortcut or the link names nothing. */
static bool shortcuttarget(const char* path, char* target)
{
    target[0] = '\0';
    // COM must already be initialised on this thread; otherwise no link object can be made and the
    // path is treated as an ordinary file.
    IShellLinkA* link = nullptr;
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                         reinterpret_cast<void**>(&link)) != S_OK ||
        link == nullptr)
        return false;
    IPersistFile* file = nullptr;
    if (link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK &&
        file != nullptr) {
        WCHAR wide[MAX_PATH];
        int n = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, int(MAX_PATH));
        // Load fails for a file that is not a shortcut, which leaves target empty, and that
        // emptiness is the answer. SLR_NO_UI keeps Resolve from opening a dialog when the target
        // has gone.
        if (n > 0 && file->Load(wide, STGM_READ) == S_OK &&
            link->Resolve(mainwindow, SLR_NO_UI | SLR_ANY_MATCH) == S_OK)
            link->GetPath(target, int(MAX_PATH), nullptr, SLGP_UNCPRIORITY);
        file->Release();
    }
    link->Release();
    return target[0] != '\0';
}

/* winresolvelink: the full path, through a shortcut to its target. A
 * target too long for a name is a bad name, never a cut path. */
int16 winresolvelink(filespec* fs, bool* isfolder, bool* resolved)
{
    // Callers may pass null for either flag; the scratch variables let the rest write through the
    // pointers without testing them.
    bool scratchfolder = false, scratchresolved = false;
    if (isfolder == nullptr)
        isfolder = &scratchfolder;
    if (resolved == nullptr)
        resolved = &scratchresolved;
    *resolved = false;
    *isfolder = false;
    if (fs == nullptr)
        return xtbadname;
    char path[MAX_PATH];
    int16 result = specfullpath(fs, path);
    if (result != 0)
        return result;
    char target[MAX_PATH];
    if (shortcuttarget(path, target)) {
        // MAX_PATH is 260, so a target of 256 to 259 characters fits its buffer but not pathcap.
        // It is refused with resolved still false and fs unchanged.
        if (strnlen(target, sizeof target) >= pathcap)
            return xtbadname;
        std::memcpy(path, target, sizeof path);
        *resolved = true;
    }
    // A path without attributes, such as a missing file, just leaves isfolder false; the filespec
    // is still made from it.
    DWORD attrs = GetFileAttributesA(path);
    if (attrs != INVALID_FILE_ATTRIBUTES)
        *isfolder = (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The path is complete, so volume and folder are 0. This call overwrites fs, which is why the
    // full path was taken from it first.
    return int16(xt.file.makespec(0, 0, path, fs));
}

/* The host's full path of the filespec into path (256 bytes); 0, or -36 with
 * the path emptied when the host failed or it did not fit. */
static int16 hostfullpath(const filespec* fs, char* path)
{
    path[0] = '\0';
    xtfsobj o = nullptr;
    if (xt.file.newspecobj(fs, &o) != 0 || o == nullptr)
        return xtioerr;
#if MORVIT_HOST == 6
    int32 result = xt.file.objpath(o, path, int32(pathcap));
#else
    // Here the host answers with a string handle that this function must release, whether or not
    // the copy succeeds. Success without a string is turned into an error.
    xthstr s = nullptr;
    int32 result = xt.file.objpath(o, &s);
    if (result == 0 && s != nullptr)
        result = cstrfromhstr(path, int32(pathcap), s);
    else if (result == 0)
        result = xtioerr;
    if (s != nullptr)
        xt.hstr.release(s);
#endif
    xt.file.releasespecobj(o);
    if (result != 0) {
        path[0] = '\0';
        return xtioerr;
    }
    return 0;
}

/* specfullpath: a folder's path gets its trailing backslash (when it has
 * none and there is room); a path that would not fit is a failure. */
int16 specfullpath(const filespec* fs, char* path)
{
    if (path == nullptr)
        return xtioerr;
    path[0] = '\0';
    if (fs == nullptr)
        return xtioerr;
    int16 result = hostfullpath(fs, path);
    if (result != 0)
        return result;
    size_t n = std::strlen(path);
    // An empty path is rejected before path[n - 1] is read below.
    if (n == 0)
        return xtioerr;
    // An empty name marks the filespec as a folder. "C:\Work" has n = 7, so the backslash goes to
    // index 7 and the NUL to 8. With n = 254 both still fit in 256 bytes; with n = 255 the call
    // fails and empties the path.
    if (fs->name[0] == '\0') {
        if (path[n - 1] != '\\') {
            if (n + 1 >= pathcap) {
                path[0] = '\0';
                return xtioerr;
            }
            path[n] = '\\';
            path[n + 1] = '\0';
        }
    }
    return 0;
}

#if MORVIT_HOST != 6
bool specisfolder(const filespec* fs)
{
    // A filespec without a usable path, or one whose file does not exist, answers false just as a
    // plain file does.
    char path[pathcap];
    if (specfullpath(fs, path) != 0)
        return false;
    DWORD attrs = GetFileAttributesA(path);
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
#endif

void specname(const filespec* fs, char* name)
{
    if (name == nullptr)
        return;
    name[0] = '\0';
    if (fs == nullptr)
        return;
    // The scan is bounded, so a name field without a NUL still gives a terminated copy. The
    // caller's buffer needs room for as many bytes as the name field has.
    size_t n = strnlen(fs->name, sizeof fs->name - 1);
    std::memcpy(name, fs->name, n);
    name[n] = '\0';
}

/* The chosen one of the project's two filespecs, as the host's routine
 * answers them (host 6 hands that routine out by number); false when there
 * is no routine or no filespec. */
static bool projectspec(xtprojfilesfn projfiles, xtprojref proj, filespec* out)
{
    if (projfiles == nullptr)
        return false;
    xtfsobj first = nullptr, second = nullptr;
    int32 which = 0;
    int32 result = projfiles(proj, &first, &second, &which);
    if (result == 0) {
        xtfsobj chosen = which != 0 ? second : first;
        result = chosen != nullptr ? xt.file.objspec(chosen, out) : xtnotfound;
    }
    // Both objects are released whichever was chosen and whether or not the call succeeded, and
    // only after objspec has read the chosen one.
    if (first != nullptr)
        xt.file.releasespecobj(first);
    if (second != nullptr)
        xt.file.releasespecobj(second);
    return result == 0;
}

bool docfilespec(xtdocref doc, filespec* out)
{
    if (out == nullptr)
        return false;
    // Here 0 stands for the current document and -1 for none, unlike projectof below, where -1
    // asks for the current one.
    if (doc == 0)
        doc = xt.doc.curdoc();
    xtprojref proj = 0;
    if (doc == -1 || xt.doc.docproject(doc, &proj) != 0)
        return false;
    filespec fs{};
#if MORVIT_HOST == 6
    if (!docspeccacheget(proj, &fs))
        return false;
#else
    if (!projectspec(xt.file.projectfiles, proj, &fs))
        return false;
#endif
    *out = fs;
    // An empty name answers false even though out has been filled; the earlier failures leave out
    // untouched.
    return fs.name[0] != '\0';
}

int16 docnameandfolder(xtdocref doc, char* name, char* path)
{
    if (name != nullptr)
        name[0] = '\0';
    if (path != nullptr)
        path[0] = '\0';
    filespec fs{};
    if (!docfilespec(doc, &fs))
        return xtnotfound;
    specname(&fs, name);
    // docfilespec has already ensured a name, so specfullpath adds no trailing backslash. When the
    // path fails, the name stays filled beside the error code.
    return path != nullptr ? specfullpath(&fs, path) : int16(0);
}

bool isabsolutepath(const char* path)
{
    if (path == nullptr)
        return false;
    if (path[0] == '\\' || path[0] == '/')
        return true;
    // The length test keeps the index reads inside short strings and asks for something after the
    // root: "C:\a" passes, while "C:\" and "C:a" do not.
    return strnlen(path, 4) >= 4 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

/* hostappfolder: the module path cut after its last backslash or colon. A
 * path that had to be cut by the 255-byte limit is no path. */
int16 hostappfolder(char* buf)
{
    if (buf == nullptr)
        return -1;
    char path[pathcap];
    DWORD n = GetModuleFileNameA(nullptr, path, 255);
    // Windows returns the buffer size when it had to cut the path, so 255 means truncation and 254
    // is the longest path accepted.
    if (n == 0 || n >= 255)
        return -1;
    int32 cut = -1;
    // The last separator wins: "D:\Apps\host.exe" gives cut = 7 and leaves "D:\Apps\". Without a
    // separator, cut stays -1 and the result is an empty string with success.
    for (int32 i = 0; i < int32(n); i++)
        if (path[i] == '\\' || path[i] == ':')
            cut = i;
    path[cut + 1] = '\0';
    // A cut at a colon gets a backslash, so "D:host.exe" becomes "D:\". Since n is at most 254,
    // cut + 2 is at most 255 and stays inside path.
    if (cut >= 0 && path[cut] == ':') {
        path[cut + 1] = '\\';
        path[cut + 2] = '\0';
    }
    std::memcpy(buf, path, std::strlen(path) + 1);
    return 0;
}

/* ---- the picture-file record ---- */

/* Makes the record at least size bytes; false when it cannot grow. */
static bool picfilegrow(xthandle pf, int32 size)
{
    // A negative size is the handle's error. A record that is already large enough is left as it
    // is, so it does not shrink when a shorter path is stored.
    int32 have = xt.mem.gethandlesize(pf);
    if (have < 0)
        return false;
    return have >= size || xt.mem.sethandlesize(pf, size) == 0;
}

#if MORVIT_HOST == 8
int16 picfilegetspec(xthandle pf, filespec* out)
{
    int32 size = xt.mem.gethandlesize(pf);
    // The record must hold its fixed part and at least one path byte before the path is looked at.
    if (size < picfilepathat + 1)
        return xtbadname;
    auto* rec = static_cast<picfile*>(xt.mem.lockhandle(pf));
    if (rec == nullptr)
        return xtnomem;
    int16 result = xtbadname;
    const char* p = reinterpret_cast<const char*>(rec) + picfilepathat;
    // The path must end inside the record before it is used as a C string. The handle stays locked
    // through the lookup because p points into it.
    if (memchr(p, 0, size_t(size - picfilepathat)) != nullptr)
        result = winfindfileorlink(out, rec->volume, rec->folder, p);
    xt.mem.unlockhandle(pf);
    return result;
}

int16 picfilesetref(xtfsobj o, xthandle pf)
{
    int16 volume = 0;
    int32 folder = 0;
    int32 result = xt.file.objvolume(o, &volume);
    if (result == 0)
        result = xt.file.objfolder(o, &folder);
    if (result != 0)
        return int16(result);
    // Growing is done before the handle is locked: first for the fixed part and an empty path,
    // then for the real length once the host has given the path.
    if (!picfilegrow(pf, picfilepathat + 1))
        return xtnomem;
    xthstr s = nullptr;
    int32 length = -1;
    if (xt.file.objpath(o, &s) == 0 && s != nullptr && xt.hstr.length(s, &length) == 0 &&
        length < 260 && !picfilegrow(pf, length + picfilepathat + 1)) {
        xt.hstr.release(s);
        return xtnomem;
    }
    // The size is read again after growing, and all room past the fixed part is the limit for the
    // copy.
    int32 size = xt.mem.gethandlesize(pf);
    auto* rec = static_cast<picfile*>(xt.mem.lockhandle(pf));
    if (rec != nullptr) {
        rec->volume = volume;
        rec->folder = folder;
        if (s != nullptr && length >= 0 && length < 260)
            cstrfromhstr(reinterpret_cast<char*>(rec) + picfilepathat, size - picfilepathat, s);
        xt.mem.unlockhandle(pf);
    }
    if (s != nullptr)
        xt.hstr.release(s);
    return rec != nullptr ? int16(0) : int16(xtnomem);
}
#endif

int16 picfilesetspec(const filespec* fs, xthandle pf)
{
    if (fs == nullptr)
        return xtbadname;
    int32 n = int32(strnlen(fs->name, sizeof fs->name - 1));
    // The extra byte is for the NUL. The resize comes before the lock, so rec points at the block
    // in its final size.
    if (!picfilegrow(pf, n + picfilepathat + 1))
        return xtnomem;
    auto* rec = static_cast<picfile*>(xt.mem.lockhandle(pf));
    if (rec == nullptr)
        return xtnomem;
    rec->volume = fs->volume;
    rec->folder = fs->folder;
    char* p = reinterpret_cast<char*>(rec) + picfilepathat;
    std::memcpy(p, fs->name, size_t(n));
    p[n] = '\0';
    xt.mem.unlockhandle(pf);
    return 0;
}

int16 picfilelocate(const filespec* folder, const char* name, xthandle pf, bool askhost)
{
    // The answer is 1 when the record was written and 0 for everything else, errors included; no
    // error code reaches the caller.
    if (name == nullptr || name[0] == '\0')
        return 0;
    int16 volume = 0;
    int32 dir = 0;
    // An absolute name carries its own place, so the folder's volume and directory are used only
    // for relative names.
    if (folder != nullptr && !isabsolutepath(name)) {
        volume = folder->volume;
        dir = folder->folder;
    }
    filespec fs{};
    int16 result = winfindfileorlink(&fs, volume, dir, name);
    // The host is asked only after a not-found or bad-name result; other errors end the search. It
    // starts from a fresh filespec with the wanted name and place.
    if ((result == xtnotfound || result == xtbadname) && askhost) {
        fs = filespec{};
        fs.volume = volume;
        fs.folder = dir;
        if (!copyfits(fs.name, sizeof fs.name, name) || xt.file.findfile(&fs, 0, 0, -1) != 0)
            return 0;
        result = 0;
    }
    if (result != 0)
        return 0;
    bool isfolder = false, resolved = false;
    // The shortcut is followed before storing, so the record holds the target's filespec. A folder
    // cannot be a picture and is refused.
    if (winresolvelink(&fs, &isfolder, &resolved) != 0 || isfolder)
        return 0;
    return picfilesetspec(&fs, pf) == 0 ? 1 : 0;
}

/* ---- support files and whole text files ---- */

/* opensupportfile: always read-only (the tagged-text reader only reads). */
int16 opensupportfile(const filespec* folder, const char* subfolder, int16* ref, const char* name)
{
    int16 scratch = 0;
    if (ref == nullptr)
        ref = &scratch;
    *ref = 0;
    if (name == nullptr || name[0] == '\0')
        return xtnotfound;
    filespec fs{};
    int16 result = xtnotfound;
    // Places are tried in order: the given folder, then the host's application folder with the
    // optional subfolder, then the search variable. The first hit is opened.
    if (folder != nullptr)
        result = winfindfileorlink(&fs, folder->volume, folder->folder, name);
    if (folder == nullptr || result != 0) {
        char path[pathcap] = "";
        bool fits = hostappfolder(path) == 0;
        // hostappfolder leaves a trailing separator, so "D:\Apps\" with subfolder "Filters" and
        // name "a.txt" becomes "D:\Apps\Filters\a.txt". Once a part does not fit, the && chain
        // skips the rest and this place counts as not found.
        if (fits && subfolder != nullptr && subfolder[0] != '\0')
            fits = appendfits(path, sizeof path, subfolder) && appendfits(path, sizeof path, "\\");
        fits = fits && appendfits(path, sizeof path, name);
        result = fits ? winfindfileorlink(&fs, 0, 0, path) : int16(xtnotfound);
        if (result != 0) {
            char found[pathcap];
            // _searchenv_s looks in the current directory before those listed in the variable. If
            // it finds nothing, the error of the previous lookup is returned.
            if (_searchenv_s(name, supportpathvar, found, sizeof found) == 0 && found[0] != '\0') {
                int16 again = winfindfileorlink(&fs, 0, 0, found);
                if (again != 0)
                    return again;
                result = 0;
            }
        }
        if (result != 0)
            return result;
    }
    return int16(xt.file.openspec(&fs, fileperm_read, ref));
}

int16 readfiletext(const filespec* folder, int32* cap, const char* name, tunit* out)
{
    // A null out is allowed only with no room. Results are 0 for the whole file, -1 when it could
    // not be started, -2 for a read error and -3 when out is full; cap is updated in all cases but
    // -1.
    if (cap == nullptr || name == nullptr || (out == nullptr && *cap > 0))
        return -1;
    int32 room = *cap;
    filespec fs{};
    if (winfindfileorlink(&fs, folder ? folder->volume : int16(0), folder ? folder->folder : 0,
                          name) != 0)
        return -1;
    stream s;
    streaminit(&s);
    if (streamopenfile(&s, &fs, streammode_read, 0) != 0) {
        streamclose(&s);
        return -1;
    }
    int32 written = 0;
    for (;;) {
        int32 c = streamgetchar(&s);
        // End of file and read errors both come back negative; lasterror tells them apart after
        // the loop.
        if (c < 0)
            break;
        tunit units[2];
        int32 n = uputchar(c, units);
        if (n <= 0)
            continue;
        // A character of two units is stored whole or not at all. With room 10, written 9 and n 2,
        // the call stops with -3 and cap 9. No NUL is added.
        if (written + n > room) {
            streamclose(&s);
            *cap = written;
            return -3;
        }
        for (int32 i = 0; i < n; i++)
            out[written + i] = units[i];
        written += n;
    }
    int16 error = s.lasterror;
    streamclose(&s);
    *cap = written;
    return error != 0 && error != xteof ? -2 : 0;
}

/* ---- host 6: the cache of documents' filespecs ---- */

#if MORVIT_HOST == 6

#pragma pack(push, 1)
struct docspecentry {
    int32 key;       /* the project */
    filespec spec;
    int16 spare;
};
#pragma pack(pop)
// Packed, the key takes 4 bytes and spare 2, so filespec must be 262 for this to hold.
static_assert(sizeof(docspecentry) == 268);

constexpr int32 docspecgrowth = 8;

// Entries 0 to count - 1 are in use and hold distinct keys. The block is kept as a handle, and its
// address is fetched anew through entriesat instead of being stored.
static struct {
    xthandle entries;        /* count entries of capacity */
    int32 count;
    int32 capacity;
    filespec last;           /* the filespec the last file event carried */
    xtprojfilesfn projfiles; /* the host's routine, or null */
} docspecs;

static docspecentry* entriesat()
{
    return docspecs.entries ? static_cast<docspecentry*>(xt.mem.handleaddr(docspecs.entries))
                            : nullptr;
}

int32 docspeccachefind(int32 key)
{
    docspecentry* e = entriesat();
    if (e == nullptr)
        return -1;
    // The newest entry is checked first; as keys are distinct, the direction affects speed, not
    // the result. An empty cache gives -1.
    for (int32 i = docspecs.count - 1; i >= 0; i--)
        if (e[i].key == key)
            return i;
    return -1;
}

void docspeccacheadd(int32 key, const filespec* fs)
{
    // A key already present keeps its old filespec, so a caller that wants to replace it must
    // remove it first, as the saved event does. The filespec is copied after a possible resize, so
    // fs must not point into the entries.
    if (fs == nullptr || docspeccachefind(key) >= 0)
        return;
    if (docspecs.count >= docspecs.capacity) {
        // A full cache of 8 grows to 16 entries, 16 * 268 = 4288 bytes. Capacity is raised only
        // after the memory call succeeds, so a failure leaves the cache as it was and the document
        // uncached.
        int32 capacity = docspecs.capacity + docspecgrowth;
        int32 bytes = capacity * int32(sizeof(docspecentry));
        if (docspecs.entries == 0) {
            xthandle h = xt.mem.newhandle(bytes, 0);
            if (h == 0)
                return;
            docspecs.entries = h;
        } else if (xt.mem.sethandlesize(docspecs.entries, bytes) != 0) {
            return;
        }
        docspecs.capacity = capacity;
    }
    docspecentry* e = entriesat();
    if (e == nullptr)
        return;
    e[docspecs.count] = docspecentry{key, *fs, 0};
    docspecs.count++;
}

void docspeccacheremove(int32 key)
{
    int32 i = docspeccachefind(key);
    docspecentry* e = entriesat();
    if (i < 0 || e == nullptr)
        return;
    // Later entries move down one place to keep the array dense: with count 5 and i 1, three
    // entries move. The block keeps its capacity.
    std::memmove(&e[i], &e[i + 1], size_t(docspecs.count - i - 1) * sizeof(docspecentry));
    docspecs.count--;
}

bool docspeccacheget(int32 key, filespec* out)
{
    int32 i = docspeccachefind(key);
    if (i < 0)
        return false;
    // A null out makes this a plain presence test. On a miss out is left alone, which the front
    // event relies on to keep its last filespec.
    if (out != nullptr)
        *out = entriesat()[i].spec;
    return true;
}

/* The host event handler of one document-file event. */
template <int32 code> static int32 docspechandler(void* event)
{
    docspeccacheevent(code, static_cast<const xtdocfileevent6*>(event));
    return 0;
}

void docspeccacheinit(void)
{
    // The state is cleared before handlers are registered, so the first event finds an empty
    // cache. An entries handle already held is not disposed of here, so this belongs at startup.
    docspecs = {};
    if (xt.host != nullptr && xt.host->registerevent != nullptr) {
        const struct {
            int32 event;
            xteventfn fn;
        } events[] = {
            {xtev6_fileobj, docspechandler<xtev6_fileobj>},
            {xtev6_docopened, docspechandler<xtev6_docopened>},
            {xtev6_docclosing, docspechandler<xtev6_docclosing>},
            {xtev6_docfront, docspechandler<xtev6_docfront>},
            {xtev6_docsaved, docspechandler<xtev6_docsaved>},
        };
        for (const auto& e : events)
            xt.host->registerevent(e.event, reinterpret_cast<void*>(e.fn), xtcbkind_plain, xtcbprio, 0);
    }
    xtroutine r = nullptr;
    // Without the routine projfiles stays null; projectspec then answers false and a saved
    // document is cached from the event's own file object.
    if (xt.file.routine(xtroutine_projfiles, &r) == 0 && r != nullptr)
        docspecs.projfiles = reinterpret_cast<xtprojfilesfn>(r);
}

/* The project of a document (-1: the current one); false when none. */
static bool projectof(xtdocref doc, xtprojref* proj)
{
    if (doc == -1)
        doc = xt.doc.curdoc();
    return doc != -1 && xt.doc.docproject(doc, proj) == 0;
}

void docspeccacheevent(int32 code, const xtdocfileevent6* ev)
{
    xtdocref doc = ev != nullptr ? ev->doc : -1;
    xtfsobj file = ev != nullptr ? ev->file : nullptr;
    xtprojref proj = 0;
    switch (code) {
    // This event carries the file but does no caching; it only remembers the filespec for the
    // opened event, which must follow it.
    case xtev6_fileobj: {
        filespec fs{};
        if (file != nullptr && xt.file.objspec(file, &fs) == 0)
            docspecs.last = fs;
        break;
    }
    case xtev6_docopened:
        // The remembered filespec is stored under the project. If no file event came before, it is
        // all zeros, and docfilespec later answers false for its empty name.
        if (projectof(doc, &proj))
            docspeccacheadd(proj, &docspecs.last);
        break;
    case xtev6_docclosing:
        // The entry dropped is that of the current document, not of the one named in the event.
        if (projectof(-1, &proj))
            docspeccacheremove(proj);
        break;
    case xtev6_docfront:
        // The front document's filespec becomes the remembered one; if it is not cached, the
        // earlier value stays.
        if (projectof(-1, &proj))
            docspeccacheget(proj, &docspecs.last);
        break;
    case xtev6_docsaved: {
        if (file == nullptr || !projectof(doc, &proj))
            break;
        filespec fs{};
        // The project's own file is preferred, with the event's file as the fallback. The old
        // entry is removed even when both fail, so a name from before the save is not served
        // again.
        bool have = projectspec(docspecs.projfiles, proj, &fs) || xt.file.objspec(file, &fs) == 0;
        docspeccacheremove(proj);
        if (have)
            docspeccacheadd(proj, &fs);
        break;
    }
    default:
        break;
    }
}

#endif /* MORVIT_HOST == 6 */
