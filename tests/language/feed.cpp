// The scanner's way of feeding statement text to the tokenizer, for tests.
#include "language/feed.h"

#include "language/tokenizer.h"
#include "language/tree.h"

static bool islinebreak(tunit u)
{
    return u == 11 || u == 12 || u == 13;
}

int feed(std::u16string_view text)
{
    return feedunits(T(text));
}

int feedunits(const tstr& units)
{
    pstate.head = pstate.tail = nullptr;
    bool inside = false;
    for (size_t i = 0; i < units.size(); i++) {
        tunit u = units[i];
        int32 pos = int32(i);
        if (!inside) {
            if (u == pstate.openchevron) {
                inside = true;
                tokreset();
            }
            continue;
        }
        if (u == pstate.closechevron || islinebreak(u)) {
            inside = false;
            if (tokend(pos) != 0 || newscannode(0, nk_token, pos, 1) == nullptr)
                return -1;
            continue;
        }
        if (tokchar(u, pos) != 0)
            return -1;
    }
    if (inside)
        return -1;
    node* eop = newscannode(0, nk_token, int32(units.size()), 0);
    if (eop == nullptr)
        return -1;
    eop->code = tok_eop;
    return 0;
}
