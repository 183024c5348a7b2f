/* The checks of a plan that need all of it read: box ids, chains and
 * anchoring (each box anchored once, never into a story that holds it),
 * the page every box ends on (and the spread a pasteboard box lies
 * beside), and the references of attributes to the
 * document's colours, fonts, style sheets, H&Js and hyperlinks. */
#include <algorithm>
#include <map>

#include "host/docfile/docplan.h"

namespace host::docplan {

using namespace docjson;

namespace {

void listboxes(planbox& b, std::vector<planbox*>& order)
{
    order.push_back(&b);
    for (planbox& c : b.cells)
        listboxes(c, order);
}

std::string idpath(const planbox& b)
{
    return b.path.empty() ? b.path : b.path + "/id";
}

/* Checks ids, chains and anchoring; fills the order of making and the
 * pages the boxes end on. */
void checkboxes(plan& p)
{
    std::vector<int32>& pages = p.boxpages;
    for (planbox& b : p.boxes)
        listboxes(b, p.order);
    size_t n = p.order.size();
    std::map<int32, size_t> byid;
    std::map<const planbox*, size_t> index;
    for (size_t i = 0; i < n; ++i) {
        const planbox& b = *p.order[i];
        index[&b] = i;
        if (b.id == 0)
            continue;
        auto [it, fresh] = byid.insert({b.id, i});
        if (!fresh)
            fail(idpath(b), "box id " + std::to_string(b.id) + " is taken (" +
                                p.order[it->second]->path + ")");
    }
    auto find = [&](int32 id, const std::string& path) {
        auto it = byid.find(id);
        if (it == byid.end())
            fail(path, "no box with id " + std::to_string(id));
        return it->second;
    };

    /* chains: from text boxes with a story to text boxes without one of
       their own, each box after one other at most, no loops */
    std::vector<size_t>& prev = p.chainprev;
    std::vector<size_t>& next = p.chainnext;
    prev.assign(n, SIZE_MAX);
    next.assign(n, SIZE_MAX);
    for (size_t i = 0; i < n; ++i) {
        const planbox& b = *p.order[i];
        if (b.next == 0)
            continue;
        size_t t = find(b.next, b.nextpath);
        const planbox& x = *p.order[t];
        /* the model chains no box that has a cell kind, cell or not */
        if (!b.story.present || x.kind != boxkind_text || !x.story.present || x.iscell ||
            b.cellkind != 0 || x.cellkind != 0)
            fail(b.nextpath, "a chain links text boxes with stories, not cells");
        if (prev[t] != SIZE_MAX)
            fail(b.nextpath, "box " + std::to_string(b.next) + " follows two boxes");
        if (x.story.given)
            fail(b.nextpath, "box " + std::to_string(b.next) +
                                 " follows in a chain, so it has no story of its own");
        prev[t] = i;
        next[i] = t;
    }
    /* the first box of every chain, and the chain's box made first (the
       owner of its story) */
    std::vector<size_t> head(n, SIZE_MAX), owner(n);
    for (size_t i = 0; i < n; ++i) {
        /* walk back to a box whose head is known, or to the first box */
        std::vector<size_t> walked;
        size_t h = i;
        while (head[h] == SIZE_MAX && prev[h] != SIZE_MAX && walked.size() <= n) {
            walked.push_back(h);
            h = prev[h];
        }
        if (walked.size() > n)
            fail(p.order[i]->nextpath, "the chain loops");
        h = head[h] != SIZE_MAX ? head[h] : h;
        head[i] = h;
        for (size_t w : walked)
            head[w] = h;
    }
    for (size_t i = 0; i < n; ++i)
        owner[i] = i;
    for (size_t i = 0; i < n; ++i)
        owner[head[i]] = std::min(owner[head[i]], i);
    for (size_t i = 0; i < n; ++i)
        owner[i] = owner[head[i]];

    /* anchoring: each box once, no cell, not into its own story; the
       container of a box is the owner of the story it stands in, or its
       table; why[i]: where the text puts box i in its container */
    std::vector<size_t> container(n, SIZE_MAX);
    std::vector<const std::string*> why(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
        planbox& b = *p.order[i];
        for (const planpiece& pc : b.story.pieces) {
            if (pc.kind != posk_anchored)
                continue;
            size_t t = find(pc.box, pc.path);
            if (p.order[t]->iscell)
                fail(pc.path, "a table cell cannot be anchored");
            if (container[t] != SIZE_MAX)
                fail(pc.path, "box " + std::to_string(pc.box) + " is anchored twice (" + *why[t] +
                                  ")");
            if (head[t] == head[i])
                fail(pc.path, "a box cannot be anchored in its own story");
            why[t] = &pc.path;
            container[t] = owner[i];
        }
        for (planbox& c : b.cells) {
            size_t ci = index[&c];
            container[ci] = i;
            why[ci] = &c.path;
        }
    }
    /* no box may hold itself: a story holds boxes whose stories or cells
       hold it again. The boxes of a chain are one, its story. */
    std::vector<size_t> unit(n);
    for (size_t i = 0; i < n; ++i)
        unit[i] = p.order[i]->kind == boxkind_text && p.order[i]->story.present ? owner[i] : i;
    std::vector<std::vector<size_t>> out(n); /* the boxes i whose unit is in another */
    for (size_t i = 0; i < n; ++i)
        if (container[i] != SIZE_MAX)
            out[unit[i]].push_back(i);
    std::vector<int8_t> state(n, 0); /* 0 not seen, 1 on the walk, 2 done */
    for (size_t s = 0; s < n; ++s) {
        if (state[s] != 0)
            continue;
        std::vector<std::pair<size_t, size_t>> walk{{s, 0}};
        state[s] = 1;
        while (!walk.empty()) {
            size_t u = walk.back().first;
            size_t k = walk.back().second++;
            if (k >= out[u].size()) {
                state[u] = 2;
                walk.pop_back();
                continue;
            }
            size_t i = out[u][k];
            size_t v = unit[container[i]];
            if (state[v] == 1)
                fail(*why[i], "the boxes hold each other in a loop");
            if (state[v] == 0) {
                state[v] = 1;
                walk.push_back({v, 0});
            }
        }
    }

    /* pages: given, else the page of the box's container, else 1 (0 when
       the document has no pages) */
    pages.assign(n, -1);
    int32 dfltpage = p.pages.empty() ? 0 : 1;
    for (size_t i = 0; i < n; ++i) {
        std::vector<size_t> up;
        size_t x = i;
        while (pages[x] < 0 && p.order[x]->page < 0 && container[x] != SIZE_MAX) {
            up.push_back(x);
            x = container[x];
        }
        int32 pg = pages[x] >= 0 ? pages[x] : p.order[x]->page >= 0 ? p.order[x]->page : dfltpage;
        pages[x] = pg;
        for (size_t u : up)
            pages[u] = pg;
    }

    /* spreads: only beside a spread of the document (spread 1 is there
       even without pages), and only for a box on the pasteboard */
    int32 spreads = p.facing ? int32(p.pages.size()) / 2 + 1 : int32(p.pages.size());
    if (p.pages.empty())
        spreads = 1;
    for (size_t i = 0; i < n; ++i) {
        const planbox& b = *p.order[i];
        if (b.spread == 0)
            continue;
        if (pages[i] != 0)
            fail(b.spreadpath, "only a box on the pasteboard (page 0) lies beside a spread");
        if (b.spread > spreads)
            fail(b.spreadpath, "no spread " + std::to_string(b.spread) + ": the document has " +
                                   std::to_string(spreads));
    }

    if (p.current > 0)
        find(p.current, p.currentpath);
}

void checkrefs(const plan& p)
{
    for (const refcheck& r : p.refs) {
        bool ok = false;
        const char* what = "";
        switch (r.kind) {
        case ref_color:
            what = "colour";
            ok = std::any_of(p.colors.begin(), p.colors.end(),
                             [&](auto& c) { return c.id == r.id; });
            break;
        case ref_font:
            what = "font";
            ok = std::any_of(p.fonts.begin(), p.fonts.end(), [&](auto& c) { return c.id == r.id; });
            break;
        case ref_charsheet:
            what = "character style sheet";
            ok = std::any_of(p.charsheets.begin(), p.charsheets.end(),
                             [&](auto& c) { return c.id == r.id; });
            break;
        case ref_parasheet:
            what = "paragraph style sheet";
            ok = std::any_of(p.parasheets.begin(), p.parasheets.end(),
                             [&](auto& c) { return c.id == r.id; });
            break;
        case ref_hj:
            what = "H&J";
            ok = std::any_of(p.hjs.begin(), p.hjs.end(), [&](auto& c) { return c.id == r.id; });
            break;
        case ref_hyperlink:
            what = "hyperlink";
            ok = r.id >= 1 && r.id <= int64_t(p.hyperlinks.size());
            break;
        }
        if (!ok)
            fail(r.path, std::string("no ") + what + " " + std::to_string(r.id));
    }
}

}  // namespace

void checkplan(plan& p)
{
    checkboxes(p);
    checkrefs(p);
}

}  // namespace host::docplan
