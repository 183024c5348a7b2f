// A small random generator for the robustness tests, with the same fixed
// sequence for a seed on every platform.
#pragma once

#include <cstdint>

#include "foundation/base.h"

struct rng {
    uint64_t s;
    explicit rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32 next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32(s >> 11);
    }
    int32 below(int32 n) { return n <= 0 ? 0 : int32(next() % uint32(n)); }
    bool chance(int32 percent) { return below(100) < percent; }
};
