// Character types of Windows Latin bytes, by their Unicode properties (ICU).

#include <unicode/uchar.h>

#include "win/cp1252.h"
#include "win/windows.h"

BOOL IsCharAlphaNumericA(char c) {
  char16_t u = winlatin::tounit(static_cast<unsigned char>(c));
  return u_isalpha(u) || u_isdigit(u);
}
