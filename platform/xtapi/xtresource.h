/* Host resource service: the plug-in's own resources (registered once and
 * read back by type and id) and its string lists by list and item. */
#pragma once

#include "xtapi/xtstrings.h"

struct xtresentry {
    uint32 type;                 /* four-character code or a Windows type number */
    int32 id;
    const unsigned char* data;
    int32 size;
};

template <int H> struct xtressvc {
    /* makes the entries (ending at the first with null data) a resource file; OUT: its reference */
    int32 (*addresources)(const xtresentry* table, int16* fileref);
    void (*closeresources)(int16 fileref);
    /* a copy of a resource in a new handle the caller disposes; 0 when missing */
    xthandle (*getresource)(int16 fileref, uint32 type, int32 id);
    int32 (*reserror)(void);     /* result of the last resource call */
    /* item of a string list as a new string object (host 8); 0 or -43 */
    int32 (*getliststring)(int16 fileref, int16 list, int16 item, xthstr* out);
    /* item of a string list as 8-bit text into buf (256 bytes, cut at 255); 0, or -43
       with buf untouched */
    int32 (*readliststring)(int16 fileref, int16 list, int16 item, char* buf);
    int16 (*curresfile)(void);                     /* the current resource file */
    void (*useresfile)(int16 fileref);             /* makes it the current resource file */
    /* makes the resource file fileref (the host's reference of the plug-in's
       own file) hold the resources of the file `resources` too; 0, or -43 when
       either is no resource file */
    int32 (*registerresources)(int16 resources, int16 fileref);

    /* ---- resources of the current resource file as its own handles ----
       A resource file on disk (the preferences file) is opened through the
       file service; its file reference is its resource-file reference. Each
       call sets reserror: 0, -192 no such resource, -193 the file is not a
       readable resource file, -194 the resource cannot be added, -108 out
       of memory, or a file error when writing. */
    /* the resource's handle, owned by the file (resize it with the memory
       service); 0 when missing or the file is unreadable */
    xthandle (*getres)(uint32 type, int32 id);
    /* makes the handle a new resource of the current file under the name
       (at most 255 bytes); the handle then belongs to the file */
    void (*addres)(xthandle h, uint32 type, int32 id, const char* name);
    void (*changedres)(xthandle h);   /* marks the resource changed */
    void (*writeres)(xthandle h);     /* writes the resource's file when it changed */
    void (*releaseres)(xthandle h);   /* forgets the handle; the resource stays in its file */
};
