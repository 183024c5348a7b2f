// The Windows stand-in's clipboard as the plug-in's tests read it.
#pragma once

#include <string>

// The clipboard's Unicode text; "<none>" when it has none, "<busy>" when
// it cannot be opened.
std::u16string cliptext();
