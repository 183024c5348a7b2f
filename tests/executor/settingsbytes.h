// Byte helpers of the settings tests: a record's bytes, and 16- and 32-bit
// values put into or read from a byte vector least significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "executor/settings.h"

typedef std::vector<uint8_t> bytes;

inline bytes recordbytes(const xset& r)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
    return bytes(p, p + sizeof r);
}

inline void put16(bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

inline void put32(bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

inline uint16_t get16(const bytes& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

inline uint32_t get32(const bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
