// The plug-in's own resources, compiled from the data files beside this header.
// tools/resgen turns strq/*.txt, menus/*.txt, accels/*.txt and strings.txt into the tables
// declared here; resourcetable ends with an all-zero entry, stringtable with {0, nullptr}.
#pragma once
#include <cstdint>

#include "xtapi/xtresource.h"

/* A resource as the host's resource service takes it. */
typedef xtresentry resentry;
struct strentry { uint32_t id; const char* text; };

constexpr uint32_t restype_strq = 0x51525453;  /* "STRQ", first letter in the lowest byte */
constexpr uint32_t restype_menu = 4;           /* a Windows menu resource */
constexpr uint32_t restype_accel = 9;          /* a Windows accelerator resource */

extern const resentry resourcetable[];
extern const int32_t resourcecount;
extern const strentry stringtable[];
