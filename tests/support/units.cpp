// Texts in the build's units.
#include "support/units.h"

#include "foundation/encodings.h"

// For host 6, joins a surrogate pair into one character first, so it yields one byte, not two;
// otherwise copies the units unchanged.
tstr T(std::u16string_view s)
{
#if MORVIT_HOST == 6
    tstr t;
    for (size_t i = 0; i < s.size(); ++i) {
        int32 c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF)
            c = 0x10000 + (c - 0xD800) * 0x400 + (s[++i] - 0xDC00);
        t += unitotextbyte(c);
    }
    return t;
#else
    return tstr(s);
#endif
}
