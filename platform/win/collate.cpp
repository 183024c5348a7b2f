// String comparison (CompareStringW/A) by ICU collation in the root locale,
// and the simple case mappings of CharLowerW/CharUpperW.

#include <climits>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "win/cp1252.h"
#include "win/windows.h"

namespace {

// The collators by comparison kind, each opened on first use and then kept.
enum collkind { kbase, kaccents, kfull, kbasecase, kcollkinds };

struct collatestate {
  std::once_flag once[kcollkinds];
  UCollator* coll[kcollkinds] = {};
};

}  // namespace

static collatestate state;

static UCollator* opencollator(collkind kind) {
  UErrorCode err = U_ZERO_ERROR;
  UCollator* c = ucol_open("", &err);
  if (U_FAILURE(err)) return nullptr;
  static const UColAttributeValue strengths[kcollkinds] = {UCOL_PRIMARY, UCOL_SECONDARY,
                                                           UCOL_TERTIARY, UCOL_PRIMARY};
  ucol_setStrength(c, strengths[kind]);
  // A string sort: punctuation and symbols count at every strength.
  ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &err);
  // Precomposed and decomposed accents compare alike.
  ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &err);
  // Ignoring accents but not case: base letters, then case.
  if (kind == kbasecase) ucol_setAttribute(c, UCOL_CASE_LEVEL, UCOL_ON, &err);
  if (U_FAILURE(err)) {
    ucol_close(c);
    return nullptr;
  }
  return c;
}

static UCollator* collatorfor(DWORD flags) {
  bool nocase = flags & NORM_IGNORECASE, noaccent = flags & NORM_IGNORENONSPACE;
  collkind kind = nocase ? (noaccent ? kbase : kaccents) : (noaccent ? kbasecase : kfull);
  std::call_once(state.once[kind], [kind] { state.coll[kind] = opencollator(kind); });
  return state.coll[kind];
}

static int comparewith(DWORD flags, const char16_t* s1, int n1, const char16_t* s2, int n2) {
  UCollator* c = collatorfor(flags);
  if (!c) return 0;
  switch (ucol_strcoll(c, s1, n1, s2, n2)) {
    case UCOL_LESS: return CSTR_LESS_THAN;
    case UCOL_EQUAL: return CSTR_EQUAL;
    case UCOL_GREATER: return CSTR_GREATER_THAN;
  }
  return 0;
}

int CompareStringW(LCID, DWORD flags, LPCWSTR s1, int n1, LPCWSTR s2, int n2) {
  if (!s1 || !s2 || n1 < -1 || n2 < -1) return 0;
  return comparewith(flags, s1, n1, s2, n2);
}

static std::u16string fromlatin(LPCSTR s, int n) {
  return winlatin::tounits(n < 0 ? std::string_view(s) : std::string_view(s, size_t(n)));
}

int CompareStringA(LCID, DWORD flags, LPCSTR s1, int n1, LPCSTR s2, int n2) {
  if (!s1 || !s2 || n1 < -1 || n2 < -1) return 0;
  try {
    std::u16string u1 = fromlatin(s1, n1), u2 = fromlatin(s2, n2);
    if (u1.size() > INT_MAX || u2.size() > INT_MAX) return 0;
    return comparewith(flags, u1.data(), int(u1.size()), u2.data(), int(u2.size()));
  } catch (...) {
    return 0;
  }
}

// Simple case mapping of one UTF-16 unit; surrogates and mappings that would
// leave the basic plane keep the unit.
static char16_t mapunit(char16_t u, bool upper) {
  if (U16_IS_SURROGATE(u)) return u;
  UChar32 m = upper ? u_toupper(u) : u_tolower(u);
  return m <= 0xFFFF ? char16_t(m) : u;
}

static LPWSTR mapcase(LPWSTR s, bool upper) {
  auto value = reinterpret_cast<std::uintptr_t>(s);
  if ((value >> 16) == 0)
    return reinterpret_cast<LPWSTR>(std::uintptr_t(mapunit(char16_t(value), upper)));
  for (LPWSTR p = s; *p; ++p) *p = mapunit(*p, upper);
  return s;
}

LPWSTR CharLowerW(LPWSTR s) { return mapcase(s, false); }
LPWSTR CharUpperW(LPWSTR s) { return mapcase(s, true); }
