// wsprintfA: the Windows formatter's subset of printf, with its 1024-byte
// output limit and its sizes (l = 32-bit, h = 16-bit, wide l strings).

#include <cstdarg>
#include <cstdint>

#include "win/cp1252.h"
#include "win/windows.h"

namespace {

// The output, cut at the formatter's limit of 1023 bytes plus the NUL.
struct output {
  static constexpr int kmax = 1023;
  char* buf;
  int len = 0;

  void put(char c) {
    if (len < kmax) buf[len++] = c;
  }
  void repeat(char c, int n) {
    for (; n > 0 && len < kmax; --n) buf[len++] = c;
  }
};

// One conversion's flags, width and precision (-1 when none).
struct conversion {
  bool left = false, zero = false;
  int width = 0, precision = -1;
};

}  // namespace

// Widths and precisions past the output limit act alike; the cap keeps the
// parse from overflowing.
static constexpr int kcap = 1024;

static int readcount(const char*& p) {
  int n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    if (n > kcap) n = kcap;
  }
  return n;
}

static void putnumber(output& out, const conversion& sp, bool negative, std::uint32_t value,
                      unsigned base, bool uppercase) {
  const char* digitset = uppercase ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[16];
  int nd = 0;
  do {
    digits[nd++] = digitset[value % base];
    value /= base;
  } while (value);
  int zeros = sp.precision > nd ? sp.precision - nd : 0;
  int body = (negative ? 1 : 0) + zeros + nd;
  if (sp.zero && !sp.left && sp.precision < 0 && sp.width > body) {
    zeros += sp.width - body;
    body = sp.width;
  }
  if (!sp.left) out.repeat(' ', sp.width - body);
  if (negative) out.put('-');
  out.repeat('0', zeros);
  while (nd) out.put(digits[--nd]);
  if (sp.left) out.repeat(' ', sp.width - body);
}

// Puts a string of 8-bit or 16-bit units, as many as the precision allows.
template <typename unit>
static void putstring(output& out, const conversion& sp, const unit* s) {
  static constexpr unit knull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  if (!s) s = knull;
  int limit = sp.precision >= 0 ? sp.precision : kcap;
  int n = 0;
  while (n < limit && s[n]) ++n;
  if (!sp.left) out.repeat(' ', sp.width - n);
  for (int i = 0; i < n; ++i) {
    if constexpr (sizeof(unit) == 1)
      out.put(char(s[i]));
    else
      out.put(char(winlatin::tobyte(s[i])));
  }
  if (sp.left) out.repeat(' ', sp.width - n);
}

static int format(char* buf, const char* fmt, va_list ap) {
  output out{buf};
  const char* p = fmt;
  while (*p) {
    if (*p != '%') {
      out.put(*p++);
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out.put(*p++);
      continue;
    }
    conversion sp;
    for (;; ++p) {
      if (*p == '-')
        sp.left = true;
      else if (*p == '0')
        sp.zero = true;
      else
        break;
    }
    sp.width = readcount(p);
    if (*p == '.') {
      ++p;
      sp.precision = readcount(p);
    }
    char size = 0;
    if (*p == 'l' || *p == 'h') size = *p++;
    switch (*p) {
      case 'd':
      case 'i': {
        int v = va_arg(ap, int);
        if (size == 'h') v = static_cast<short>(v);
        std::uint32_t magnitude = v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
        putnumber(out, sp, v < 0, magnitude, 10, false);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        std::uint32_t v = va_arg(ap, unsigned);
        if (size == 'h') v = static_cast<std::uint16_t>(v);
        putnumber(out, sp, false, v, *p == 'u' ? 10 : 16, *p == 'X');
        break;
      }
      case 'c': {
        int v = va_arg(ap, int);
        char c = size == 'l' ? char(winlatin::tobyte(char16_t(v))) : char(v);
        if (!sp.left) out.repeat(' ', sp.width - 1);
        out.put(c);
        if (sp.left) out.repeat(' ', sp.width - 1);
        break;
      }
      case 's':
        if (size == 'l')
          putstring(out, sp, va_arg(ap, const char16_t*));
        else
          putstring(out, sp, va_arg(ap, const char*));
        break;
      default:
        // Not a conversion of this formatter: copied as written, no argument taken.
        while (start < p) out.put(*start++);
        if (!*p) continue;  // the format ends inside the conversion
        out.put(*p);
    }
    ++p;
  }
  out.buf[out.len] = '\0';
  return out.len;
}

int wsprintfA(LPSTR buf, LPCSTR fmt, ...) {
  if (!buf) return 0;
  if (!fmt) {
    buf[0] = '\0';
    return 0;
  }
  va_list ap;
  va_start(ap, fmt);
  int n = format(buf, fmt, ap);
  va_end(ap);
  return n;
}
