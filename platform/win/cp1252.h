// Windows Latin (code page 1252) to and from UTF-16, for the stand-in's own
// files, by unit and by text. Bytes the code page leaves undefined map to the
// same code point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace winlatin {

// Code points of the bytes 0x80-0x9F; every other byte is its own code point.
inline constexpr char16_t khigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t tounit(unsigned char b) {
  return b >= 0x80 && b <= 0x9F ? khigh[b - 0x80] : char16_t(b);
}

// The byte of a UTF-16 unit, or '?' when the code page has none.
constexpr unsigned char tobyte(char16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
  for (int i = 0; i < 32; ++i)
    if (khigh[i] == u) return static_cast<unsigned char>(0x80 + i);
  return '?';
}

// The units of Windows Latin bytes.
inline std::u16string tounits(std::string_view bytes) {
  std::u16string units(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    units[i] = tounit(static_cast<unsigned char>(bytes[i]));
  return units;
}

// The Windows Latin bytes of UTF-16 text; a surrogate pair becomes one '?'.
inline std::string tobytes(std::u16string_view units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() &&
        units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
      ++i;
    out += char(tobyte(units[i]));
  }
  return out;
}

}  // namespace winlatin
