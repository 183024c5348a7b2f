/* The hidden-item service (xthiddensvc): items of a four-character code
 * with optional data, kept by the story (an item takes one position, and
 * one more per data byte); finding them (anchored items count as code 1),
 * the end of an item's data, reading the data and removing pairs. The
 * three faces share one layout. */
#include <algorithm>
#include <cstring>
#include <new>

#include "host/model/document.h"
#include "host/services/services.h"
#include "xtapi/xthidden.h"

using host::group;

template <int H>
static int32 insertitem(xtstoryref s, int32 pos, uint32 code, const void* data, int32 len)
{
    if (host::failcall(group::hidden, "insertitem", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr)
        return -43;
    return st->insertitem(pos, code, static_cast<const uint8_t*>(data), len);
}

template <int H>
static int32 finditem(xtstoryref s, int32* pos, int32 direction, uint32 code, uint32* found,
                      int32 limit)
{
    if (host::failcall(group::hidden, "finditem", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr || pos == nullptr)
        return -43;
    host::storyitem it;
    if (!st->finditem(*pos, direction != hidden_backward, code, limit, &it)) {
        *pos = -1;
        if (found)
            *found = 0;
        return 0;
    }
    *pos = it.pos;
    if (found)
        *found = it.code;
    return 1;
}

/* Only forward with extent_data is known: called just after a hidden
 * item, the position just after its data. */
template <int H>
static int32 extent(xtstoryref s, int32 pos, int32 direction, int32 kind)
{
    host::logcall(group::hidden, "extent", H);
    host::story* st = host::findstory(s);
    host::storyitem it;
    if (st == nullptr || direction != hidden_forward || kind != extent_data || pos <= 0 ||
        !st->itemat(pos - 1, &it) || it.kind != host::posk_hidden)
        return -1;
    return it.pos + it.span;
}

template <int H>
static int32 itemdata(xtstoryref s, int32 pos, void* out, int32* len)
{
    if (host::failcall(group::hidden, "itemdata", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    host::storyitem it;
    if (st == nullptr || len == nullptr || !st->itemat(pos, &it) || it.kind != host::posk_hidden)
        return -43;
    int32 room = *len;
    try {
        std::vector<uint8_t> d = st->itemdata(pos);
        if (out != nullptr && room > 0 && !d.empty())
            std::memcpy(out, d.data(), size_t(std::min<int32>(room, int32(d.size()))));
        *len = int32(d.size());
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    return 0;
}

template <int H>
static int32 removepairs(xtstoryref s, int32 start, int32 end, uint32 code, uint32 endcode)
{
    host::logcall(group::hidden, "removepairs", H);
    host::story* st = host::findstory(s);
    if (st == nullptr)
        return 0;
    try {
        return st->removepairs(start, end, code, endcode);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

template <int H>
static const xthiddensvc hiddensvc = {
    insertitem<H>,  /* insertitem */
    finditem<H>,    /* finditem */
    extent<H>,      /* extent */
    itemdata<H>,    /* itemdata */
    removepairs<H>, /* removepairs */
};

host::servicetable host::hiddentable(int face)
{
    switch (face) {
    case 8: return {&hiddensvc<8>, sizeof(xthiddensvc)};
    case 7: return {&hiddensvc<7>, sizeof(xthiddensvc)};
    case 6: return {&hiddensvc<6>, sizeof(xthiddensvc)};
    default: return {nullptr, 0};
    }
}
