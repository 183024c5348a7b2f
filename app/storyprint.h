/* A story as the command line prints it: UTF-8, each paragraph return as a
 * newline, hidden items and named anchors left out, an anchored item as
 * U+FFFC. */
#pragma once

#include <cstdio>

#include "host/model/story.h"

namespace app {

/* Writes the story to the stream; false when writing failed. */
bool printstory(const host::story& s, std::FILE* out);

}  // namespace app
