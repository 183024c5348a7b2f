// Inside the Windows stand-in: the text conversions its file calls share.
// Windows-side 8-bit paths are Windows Latin; Linux names are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace winpath {

// Windows Latin bytes to UTF-8.
std::string latintoutf8(std::string_view latin);
// UTF-8 to Windows Latin; '?' for a character the code page lacks (and for
// a malformed sequence).
std::string utf8tolatin(std::string_view utf8);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16toutf8(std::u16string_view units);

}  // namespace winpath
