// Texts in the build's units for the plug-in's tests: UTF-16 as it is for
// hosts 8 and 7; for host 6 each character's Windows Latin byte ('?' for none).
#pragma once

#include <string>
#include <string_view>

#include "foundation/base.h"

typedef std::basic_string<tunit> tstr;

tstr T(std::u16string_view s);
