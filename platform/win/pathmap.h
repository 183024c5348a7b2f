// Inside the Windows stand-in: the text conversions its file calls share, and
// the cut copy of 8-bit text into a caller's buffer. Windows-side 8-bit paths
// are Windows Latin; Linux names are UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace winpath {

// Windows Latin bytes to UTF-8.
std::string latintoutf8(std::string_view latin);
// UTF-8 to Windows Latin; '?' for a character the code page lacks (and for
// a malformed sequence).
std::string utf8tolatin(std::string_view utf8);

// Copies at most cap - 1 bytes of the text and a NUL into buf (cap >= 1);
// answers the bytes copied.
inline std::size_t copycut(std::string_view text, char* buf, std::size_t cap) {
  std::size_t n = text.size() < cap - 1 ? text.size() : cap - 1;
  text.copy(buf, n);
  buf[n] = '\0';
  return n;
}

}  // namespace winpath
