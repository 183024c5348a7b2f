/* The line records of a text box, as the text service's getlines hands
 * them out. The host has no line layout yet: every box reports one line,
 * whose marker says whether the story runs on into the next box of the
 * chain, ends in this box, or runs past the chain's last box (overflow, as
 * a test set it on any box of the chain). */
#include <cstring>
#include <vector>

#include "host/model/document.h"
#include "host/services/services.h"
#include "xtapi/xttext.h"

namespace host {

/* Whether a test set overflow on any box of b's chain. */
static bool chainoverflows(const box& b)
{
    const box* x = chainhead(b);
    for (int32 k = 0; x != nullptr && k < kmaxchainwalk; ++k) {
        if (x->overflow)
            return true;
        x = x->next != 0 ? findbox(x->next) : nullptr;
    }
    return false;
}

int32_t linerecords(xtboxref b, int32_t recsize, int32_t markat, xthandle* out)
{
    const box* x = findbox(b);
    if (x == nullptr || x->story == 0 || findstory(x->story) == nullptr)
        return -43;
    uint32 mark = x->next != 0        ? linemark_line
                  : chainoverflows(*x) ? linemark_overflow
                                       : linemark_end;
    std::vector<uint8_t> rec(size_t(recsize), 0);
    std::memcpy(rec.data() + markat, &mark, sizeof mark);
    *out = handlefrom(rec.data(), rec.size());
    return *out ? 0 : xtnomem;
}

}  // namespace host
