/* The plug-in's basic types: the build's host version, its text unit and
 * the host's records for this build. */
#pragma once

#include "xtapi/xtrecords.h"

#ifndef MORVIT_HOST
#error "MORVIT_HOST must be 8, 7 or 6"
#endif

constexpr int kHostVersion = MORVIT_HOST;
static_assert(kHostVersion == 8 || kHostVersion == 7 || kHostVersion == 6);

/* Text unit: UTF-16 for hosts 8 and 7, Windows Latin bytes for host 6. */
typedef xtface<MORVIT_HOST>::unit tunit;

typedef xtface<MORVIT_HOST>::charattrs charattrs;
typedef xtface<MORVIT_HOST>::paraattrs paraattrs;
typedef xtface<MORVIT_HOST>::tabentry tabentry;
typedef xtface<MORVIT_HOST>::charsheet charsheet;
typedef xtface<MORVIT_HOST>::parasheet parasheet;
typedef xtface<MORVIT_HOST>::hjspec hjspec;
