// Test helpers for clipboard blocks: UTF-16 text as the little-endian bytes
// a block holds, a new global block of given bytes, and the bytes of a
// block read back.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "win/windows.h"

namespace testclip {

// The units as little-endian bytes, without a terminator.
inline std::string utf16(std::u16string_view s)
{
    std::string b;
    for (char16_t u : s) {
        b += char(u & 0xFF);
        b += char(u >> 8);
    }
    return b;
}

// A new movable global block holding the bytes; null when none could be had.
inline HGLOBAL newblock(const void* bytes, size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    if (h == nullptr)
        return nullptr;
    void* p = GlobalLock(h);
    if (p != nullptr && size > 0)
        std::memcpy(p, bytes, size);
    GlobalUnlock(h);
    return h;
}

// All the bytes of the block (its whole size); "<none>" for no block.
inline std::string blockbytes(HANDLE h)
{
    if (h == nullptr)
        return "<none>";
    const char* p = static_cast<const char*>(GlobalLock(h));
    std::string out(p, GlobalSize(h));
    GlobalUnlock(h);
    return out;
}

}  // namespace testclip
