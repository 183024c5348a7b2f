/* Character classes (xtclasssvc) from ICU's character properties; the two
 * quote tests know only U+201C and U+201D. Every test answers 0 with its
 * verdict in *yes. Numbered service of face 8, copied table of face 7. */
#include <unicode/uchar.h>

#include "host/services/services.h"

using host::group;

/* One test: logs, checks for the fault switch and the out word. */
template <int H>
static int32 classify(const char* name, bool verdict, int32* yes)
{
    if (host::failcall(group::cclass, name, H) || yes == nullptr)
        return -1;
    *yes = verdict ? 1 : 0;
    return 0;
}

template <int H>
static int32 classupper(uint32 c, int32* yes)
{
    return classify<H>("isupper", u_isupper(UChar32(c)), yes);
}

template <int H>
static int32 classlower(uint32 c, int32* yes)
{
    return classify<H>("islower", u_islower(UChar32(c)), yes);
}

template <int H>
static int32 classspace(uint32 c, int32* yes)
{
    return classify<H>("isspace", u_isspace(UChar32(c)) || u_isWhitespace(UChar32(c)), yes);
}

template <int H>
static int32 classignorable(uint32 c, int32* yes)
{
    return classify<H>("isignorable",
                       u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT), yes);
}

template <int H>
static int32 classletter(uint32 c, int32* yes)
{
    return classify<H>("isletter", u_isalpha(UChar32(c)), yes);
}

template <int H>
static int32 classopenquote(uint32 c, int32* yes)
{
    return classify<H>("isopenquote", c == 0x201C, yes);
}

template <int H>
static int32 classclosequote(uint32 c, int32* yes)
{
    return classify<H>("isclosequote", c == 0x201D, yes);
}

template <int H>
static const xtclasssvc classsvc = {
    classupper<H>,      /* isupper */
    classlower<H>,      /* islower */
    classspace<H>,      /* isspace */
    classignorable<H>,  /* isignorable */
    classletter<H>,     /* isletter */
    classopenquote<H>,  /* isopenquote */
    classclosequote<H>, /* isclosequote */
};

host::servicetable host::classtable(int face)
{
    switch (face) {
    case 8: return {&classsvc<8>, sizeof(xtclasssvc)};
    case 7: return {&classsvc<7>, sizeof(xtclasssvc)};
    default: return {nullptr, 0};
    }
}
