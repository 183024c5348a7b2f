/* Host hidden-item service: items in a story that are not shown, each with
 * a four-character code and optional data. An item without data takes one
 * position; one with n data bytes takes n + 1 (its own position, then one
 * position a byte). Anchored items count as items of code 1 when found. */
#pragma once

#include "xtapi/xttypes.h"

constexpr uint32 hiddencode_anchored = 1; /* what finditem reports for an anchored item */

enum : int32 { hidden_backward = 0, hidden_forward = 1 };
enum : int32 { extent_data = 8 };         /* extent: the end of the item's data */

struct xthiddensvc {
    /* Inserts an item of the code at pos with len bytes of data (none when
     * len is 0); 0, -43 no story or pos outside it, -108. */
    int32 (*insertitem)(xtstoryref s, int32 pos, uint32 code, const void* data, int32 len);
    /* The nearest item from *pos toward limit (forward: at *pos or after,
     * before limit; backward: before *pos, at limit or after) of the code
     * (0 any): *pos := its position and *found := its code, answer 1; none:
     * *pos := -1, answer 0. A negative answer for no story. */
    int32 (*finditem)(xtstoryref s, int32* pos, int32 direction, uint32 code, uint32* found,
                      int32 limit);
    /* extent_data with forward and the position just after an item: the
     * position just after the item's data; -1 when no item ends there. */
    int32 (*extent)(xtstoryref s, int32 pos, int32 direction, int32 kind);
    /* The data of the item at pos: *len in: the room of out, out: the
     * item's data length (all of it, also when out is null or too small).
     * 0, -43 when no item stands at pos. */
    int32 (*itemdata)(xtstoryref s, int32 pos, void* out, int32* len);
    /* Removes every item in [start, end) whose begin item (code) and end
     * item (endcode) both lie in the range, with their data; the answer is
     * the number of positions removed. */
    int32 (*removepairs)(xtstoryref s, int32 start, int32 end, uint32 code, uint32 endcode);
};
