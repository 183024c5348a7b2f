/* Inside the stand-in host: filespecs on the Linux file system. Folders get
 * 32-bit ids from a table of the folders the host has named; a filespec's
 * volume, folder and 8-bit Windows Latin name resolve to a Linux path
 * through the Windows stand-in's path mapping. */
#pragma once

#include <cstdint>
#include <string>

#include "xtapi/xtfile.h"

namespace host {

/* The one volume: the drive C: and every other Linux folder. */
constexpr int16 kvolume = 1;

/* The id of a Linux folder (given a new one the first time). */
int32 folderid(const std::string& linuxfolder);
/* The Linux folder of an id; null for an unknown id. */
const std::string* folderpath(int32 id);
/* Forgets every id (ids handed out before are unknown after). */
void pathsreset();

/* The Linux path a filespec names, without asking whether anything is
 * there: 0; -37 for a bad name (no NUL in the field, a character Windows
 * refuses in a name); -43 for an unknown volume or folder or a path that
 * maps to nothing (another drive). An empty name names the folder. */
int32 specpath(int16 volume, int32 folder, const char* name, size_t max, std::string* out);

/* The filespec of an existing Linux path: a file as its folder and name, a
 * folder as itself with an empty name. -43 when nothing is there, -37 when
 * its name does not fit the 255-byte field. */
int32 specof(const std::string& linuxpath, filespec* out);
/* The filespec of an absolute Linux path as its folder and name, whether
 * or not anything is there; -37 when the name does not fit. */
int32 namespec(const std::string& linuxpath, filespec* out);

/* The folder an absolute Linux path lies in ("/" for the root itself). */
std::string parentfolder(const std::string& linuxpath);

/* The Windows-style path of a Linux path as UTF-16 (the plug-in's view). */
std::u16string windowspath(const std::string& linuxpath);

}  // namespace host
