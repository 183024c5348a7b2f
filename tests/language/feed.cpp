// The tests' way into the scanner: text put into a story of the stand-in
// host, then scanned as an import scans a prototype.
#include "language/feed.h"

#include <string>

#include "foundation/encodings.h"
#include "host/model/document.h"
#include "language/parser.h"
#include "language/tree.h"

int feed(std::u16string_view text)
{
    return feedunits(T(text));
}

// The build's units as the story's UTF-16.
static std::u16string storytext(const tstr& units)
{
#if MORVIT_HOST == 6
    std::u16string text;
    for (tunit b : units) {
        char16_t c = b < 0x80 ? char16_t(b) : char16_t(winlatintable[b - 0x80]);
        text += c != 0 ? c : u'?';
    }
    return text;
#else
    return std::u16string(units.begin(), units.end());
#endif
}

int feedunits(const tstr& units)
{
    std::u16string text = storytext(units);
    host::box* b = host::findbox(pstate.box);
    if (b == nullptr || b->story == 0) {
        host::document* d = host::curdocument();
        b = &host::addtextbox(d != nullptr ? *d : host::newdocument(), text);
        pstate.box = b->ref;
    }
    host::story* st = host::findstory(b->story);
    if (st->text() != text)
        st->settext(text);
    pstate.head = pstate.tail = nullptr;
    return scanstory(b->story, 0, st->length()) == 0 ? 0 : -1;
}
