/* The picture service (xtpicsvc): what a picture box's picture is (faces
 * 8 and 7: its file as a new filespec object, its type and kind, its data
 * as a new handle, its three attributes and the record's two picture
 * fields; face 6: its data handle and its picture-file record, and
 * the two fields one query at a time). Picture import needs the host's
 * files, which come in a later step: until then every import answers -1. */
#include <cstring>

#include "host/model/document.h"
#include "host/services/paths.h"
#include "host/services/services.h"
#include "win/winstandin.h"
#include "xtapi/xtpicture.h"

using host::group;

template <int H>
static int32 importfile(xtfsobj /*file*/, xtboxref /*box*/, int32 /*a*/, int32 /*b*/, int32 /*c*/)
{
    return host::failcall(group::picture, "importfile", H) ? xtnomem : -1;
}

template <int H>
static int32 importspec(const filespec* /*file*/, xtboxref /*box*/, int32 /*a*/, int32 /*b*/,
                        int32 /*c*/)
{
    return host::failcall(group::picture, "importfile", H) ? xtnomem : -1;
}

/* The picture of a box; null when the box holds none. */
static const host::boxpicture* pictureof(xtboxref b)
{
    const host::box* x = host::findbox(b);
    if (x == nullptr || x->kind != host::boxkind_picture || !x->picture.present)
        return nullptr;
    return &x->picture;
}

/* The Linux path of a picture's file; empty when unknown or unmapped. */
static std::string picturepath(const host::boxpicture& p)
{
    return p.file.empty() ? std::string() : winlinuxpath(p.file);
}

/* A new handle of the picture's data when its kind is 3, else 0 in *out;
 * false when the handle cannot be made. */
static bool datahandle(const host::boxpicture& p, xthandle* out)
{
    *out = 0;
    if (p.kind != 3)
        return true;
    *out = host::handlefrom(p.data.data(), p.data.size());
    return *out != 0;
}

/* Faces 8 and 7. State 0 with the file when the file is known, else 1;
 * -43 for a box without a picture, -108 (nothing handed out). */
template <int H>
static int32 getpicture(xtboxref box, xtpicinfo* out)
{
    if (host::failcall(group::picture, "getpicture", H))
        return xtnomem;
    const host::boxpicture* p = pictureof(box);
    if (p == nullptr || out == nullptr)
        return -43;
    xtpicinfo info{};
    if (!datahandle(*p, &info.data))
        return xtnomem;
    info.state = 1;
    std::string path = picturepath(*p);
    if (!path.empty() && host::newfileobj(path, &info.file) == 0) {
        info.state = 0;
        info.type = int32(p->filetype);
    }
    info.kind = p->kind;
    info.attr1 = p->attr1;
    info.attr2 = p->attr2;
    info.attr3 = p->attr3;
    info.field1 = p->field1;
    info.field2 = p->field2;
    *out = info;
    return 0;
}

/* Face 6: the data handle when the record's picture kind is 3, and the
 * picture-file record (volume, folder, type, name). -43 for a box
 * without a picture, -108. */
static int32 getpicture6(xtboxref box, xtpicinfo6* out)
{
    if (host::failcall(group::picture, "getpicture", 6))
        return xtnomem;
    const host::boxpicture* p = pictureof(box);
    if (p == nullptr || out == nullptr)
        return -43;
    xtpicinfo6 info{};
    std::string path = picturepath(*p);
    filespec fs{};
    if (!path.empty() && host::namespec(path, &fs) == 0) {
        size_t n = strnlen(fs.name, sizeof fs.name);
        size_t room = sizeof info.rec - size_t(picrec6_name) - 1;
        if (n > room)
            n = room;
        setboxfield<int16>(info.rec, picrec6_volume, fs.volume);
        setboxfield<int32>(info.rec, picrec6_folder, fs.folder);
        setboxfield<uint32>(info.rec, picrec6_type, p->filetype);
        std::memcpy(info.rec + picrec6_name, fs.name, n);
        info.namelen = int16(n);
    }
    if (!datahandle(*p, &info.data))
        return xtnomem;
    *out = info;
    return 0;
}

/* Face 6: the record's picture field which (0 or 1) as the picture has
 * it; -43 for a box without a picture or another which. */
static int32 boxqueryattr6(xtboxref box, int32 which, int32* out)
{
    if (host::failcall(group::picture, "boxqueryattr", 6))
        return xtnomem;
    const host::boxpicture* p = pictureof(box);
    if (p == nullptr || out == nullptr || (which != 0 && which != 1))
        return -43;
    *out = which == 0 ? p->field1 : p->field2;
    return 0;
}

static const xtpicsvc<8> picsvc8 = {
    importfile<8>, /* importfile */
    getpicture<8>, /* getpicture */
};

static const xtpicsvc<7> picsvc7 = {
    importspec<7>, /* importfile */
    getpicture<7>, /* getpicture */
};

static const xtpicsvc<6> picsvc6 = {
    importspec<6>, /* importfile */
    getpicture6,   /* getpicture */
    boxqueryattr6, /* boxqueryattr */
};

host::servicetable host::picturetable(int face)
{
    switch (face) {
    case 8: return {&picsvc8, sizeof(xtpicsvc<8>)};
    case 7: return {&picsvc7, sizeof(xtpicsvc<7>)};
    case 6: return {&picsvc6, sizeof(xtpicsvc<6>)};
    default: return {nullptr, 0};
    }
}
