/* Pages and spreads of a document, and the places of boxes on them. */
#include "host/model/spreads.h"

#include <algorithm>
#include <map>
#include <vector>

namespace host {

/* Containers followed at most from a box to the one that lies free. */
constexpr int32 kmaxcontainers = 1000;

static bool ispage(const document& d, int32 page)
{
    return page >= 1 && page <= int32(d.pages.size());
}

int32 pagespread(const document& d, int32 page)
{
    if (!ispage(d, page))
        return 0;
    return d.facing ? page / 2 + 1 : page;
}

int32 pageinspread(const document& d, int32 page)
{
    if (!ispage(d, page) || !d.facing)
        return 0;
    return page == 1 ? 0 : page % 2;
}

int32 spreadcount(const document& d)
{
    return pagespread(d, int32(d.pages.size()));
}

box* boxcontainer(const box& b)
{
    if (b.intable != 0)
        return celltable(b);
    if (b.anchoredin == 0 || !stillanchored(b))
        return nullptr;
    box* in = storyowner(b.anchoredin);
    return in != nullptr ? chainhead(*in) : nullptr;
}

bool placeof(const box& b, boxplace* out)
{
    const box* at = &b;
    for (int32 k = 0; k < kmaxcontainers; ++k) {
        const box* up = boxcontainer(*at);
        if (up == nullptr || up == &b)
            break;
        at = up;
    }
    const document* d = finddocument(at->doc);
    if (d == nullptr)
        return false;
    boxplace p;
    p.page = ispage(*d, at->page) ? at->page : 0;
    if (p.page != 0) {
        p.spread = pagespread(*d, p.page);
        p.inspread = pageinspread(*d, p.page);
    } else {
        p.spread = std::clamp(at->spread, 1, std::max(1, spreadcount(*d)));
    }
    *out = p;
    return true;
}

/* Whether boxes stand anchored in stories, each story's items read once:
 * a walk over many boxes anchored in one long story stays linear. */
namespace {
class anchorcache {
public:
    bool anchored(const box& b)
    {
        if (b.anchoredin == 0)
            return false;
        auto it = held_.find(b.anchoredin);
        if (it == held_.end()) {
            std::vector<int32> refs;
            if (const story* st = findstory(b.anchoredin))
                for (const storyitem& item : st->items())
                    if (item.kind == posk_anchored)
                        refs.push_back(item.ref);
            std::sort(refs.begin(), refs.end());
            it = held_.emplace(b.anchoredin, std::move(refs)).first;
        }
        return std::binary_search(it->second.begin(), it->second.end(), b.ref);
    }

private:
    std::map<xtstoryref, std::vector<int32>> held_;
};
}  // namespace

box* freeboxonspread(const document& d, int32 spread, size_t from)
{
    if (spread < 1)
        return nullptr;
    anchorcache cache;
    for (size_t i = from; i < d.boxes.size(); ++i) {
        box* b = findbox(d.boxes[i]);
        if (b == nullptr || b->intable != 0 || cache.anchored(*b))
            continue;
        boxplace p;
        if (placeof(*b, &p) && p.spread == spread)
            return b;
    }
    return nullptr;
}

int32_t spreadofpage(xtdocref d, int32_t page)
{
    const document* doc = finddocument(d);
    return doc ? pagespread(*doc, page) : 0;
}

}  // namespace host
