// Tests of the host memory service: handles keep their bytes through
// resizes, cleared and uncleared allocations, locks, dispose, failure
// injection with the last memory error, and 16.16 multiply and divide.

#include <cstring>
#include <numeric>

#include "hosttest.h"
#include "xtapi/xtmemory.h"

class HostMemory : public HostFixture {
protected:
    xtmemsvc m = hosttable<xtmemsvc>(8, xtif_memory);
};

// Resizing keeps the bytes up to the smaller size, whatever the sizes.
TEST_F(HostMemory, ResizeKeepsBytes)
{
    struct resizecase { int32 from, to; };
    static const resizecase cases[] = {
        {16, 64}, {64, 16}, {1, 100000}, {100000, 3}, {10, 0}, {0, 10}, {7, 7},
    };
    for (const resizecase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        xthandle h = m.newhandle(c.from, 0);
        ASSERT_NE(h, 0u);
        auto* p = static_cast<unsigned char*>(m.lockhandle(h));
        ASSERT_NE(p, nullptr);
        for (int32 i = 0; i < c.from; ++i)
            p[i] = static_cast<unsigned char>(i * 7 + 1);
        m.unlockhandle(h);
        ASSERT_EQ(m.sethandlesize(h, c.to), 0);
        EXPECT_EQ(m.memerror(), 0);
        EXPECT_EQ(m.gethandlesize(h), c.to);
        auto* q = static_cast<unsigned char*>(m.handleaddr(h));
        ASSERT_NE(q, nullptr);
        for (int32 i = 0; i < std::min(c.from, c.to); ++i)
            ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7 + 1)) << "byte " << i;
        m.disposehandle(h);
    }
    EXPECT_EQ(host::livehandles(), 0);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

TEST_F(HostMemory, ClearedOnRequestOnly)
{
    for (int32 size : {1, 33, 4096}) {
        SCOPED_TRACE(size);
        xthandle h = m.newhandle(size, 1);
        std::vector<uint8_t> b = host::handlebytes(h);
        ASSERT_EQ(b.size(), size_t(size));
        EXPECT_EQ(std::accumulate(b.begin(), b.end(), 0), 0);
        xthandle j = m.newhandle(size, 0);
        EXPECT_NE(host::handlebytes(j)[0], 0) << "uncleared bytes are not zero";
        auto* p = static_cast<unsigned char*>(m.newptr(size, 1));
        ASSERT_NE(p, nullptr);
        for (int32 i = 0; i < size; ++i)
            ASSERT_EQ(p[i], 0);
        m.disposeptr(p);
        m.disposehandle(h);
        m.disposehandle(j);
    }
    // a zero-sized handle has an address all the same
    xthandle z = m.newhandle(0, 0);
    EXPECT_EQ(m.gethandlesize(z), 0);
    EXPECT_NE(m.lockhandle(z), nullptr);
    EXPECT_EQ(host::handlelocks(z), 1);
    m.unlockhandle(z);
    m.unlockhandle(z); // more unlocks than locks stay at 0
    EXPECT_EQ(host::handlelocks(z), 0);
}

TEST_F(HostMemory, DisposedHandlesAndPointersAreGone)
{
    xthandle h = m.newhandle(8, 1);
    void* p = m.newptr(8, 0);
    EXPECT_EQ(host::livehandles(), 1);
    EXPECT_EQ(host::liveptrs(), 1);
    m.disposehandle(h);
    m.disposeptr(p);
    EXPECT_FALSE(host::handlealive(h));
    EXPECT_EQ(m.gethandlesize(h), -1);
    EXPECT_EQ(m.lockhandle(h), nullptr);
    EXPECT_EQ(m.handleaddr(h), nullptr);
    EXPECT_EQ(m.sethandlesize(h, 4), xtnomem);
    m.disposehandle(h); // twice
    m.disposeptr(p);
    EXPECT_EQ(host::badmemoryuses(), 6);
    m.disposehandle(0); // none: ignored quietly
    m.disposeptr(nullptr);
    EXPECT_EQ(host::badmemoryuses(), 6);
    EXPECT_EQ(host::livehandles(), 0);
    EXPECT_EQ(host::liveptrs(), 0);
    // a new handle never takes a disposed one's id
    EXPECT_NE(m.newhandle(8, 0), h);
}

// Each allocating call fails when its turn comes, answers its failure and
// sets the memory error; the next good call clears it.
TEST_F(HostMemory, FailureInjectionAndMemerror)
{
    xthandle h = m.newhandle(4, 1);
    struct failcase {
        const char* what;
        bool (*fails)(const xtmemsvc&, xthandle);
    };
    static const failcase cases[] = {
        {"newhandle", [](const xtmemsvc& m, xthandle) { return m.newhandle(4, 1) == 0; }},
        {"newptr", [](const xtmemsvc& m, xthandle) { return m.newptr(4, 1) == nullptr; }},
        {"sethandlesize", [](const xtmemsvc& m, xthandle h) { return m.sethandlesize(h, 99) == xtnomem; }},
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.what);
        host::failafter(host::group::memory, 1);
        EXPECT_FALSE(c.fails(m, h)) << "the first call passes";
        EXPECT_EQ(m.memerror(), 0);
        EXPECT_TRUE(c.fails(m, h)) << "the second call fails";
        EXPECT_EQ(m.memerror(), xtnomem);
        EXPECT_EQ(m.gethandlesize(h), 4 + (c.what == std::string("sethandlesize") ? 95 : 0));
        EXPECT_EQ(m.memerror(), 0);
        m.sethandlesize(h, 4);
    }
    // bad sizes fail without a switch
    EXPECT_EQ(m.newhandle(-1, 0), 0u);
    EXPECT_EQ(m.memerror(), xtnomem);
    EXPECT_EQ(m.newhandle(0x7FFFFFFF, 0), 0u);
    EXPECT_EQ(m.memerror(), xtnomem);
    EXPECT_EQ(m.sethandlesize(h, -5), xtnomem);
    EXPECT_EQ(m.gethandlesize(h), 4);
}

TEST_F(HostMemory, FixmulAndFixdiv)
{
    struct fixcase { xtfixed a, b, mul, div; };
    static const fixcase cases[] = {
        {0x10000, 0x10000, 0x10000, 0x10000},           // 1 x 1, 1 / 1
        {0x20000, 0x8000, 0x10000, 0x40000},            // 2 x 0.5, 2 / 0.5
        {-0x30000, 0x20000, -0x60000, -0x18000},        // -3 x 2, -3 / 2
        {0x10000, 0x30000, 0x30000, 0x5555},            // 1 / 3 cut toward zero
        {-0x10000, 0x30000, -0x30000, -0x5555},
        {1, 1, 0, 0x10000},                             // tiny product rounds to 0
        {0x8000, 1, 1, 0x7FFFFFFF},                     // 0.5 x 2^-16 rounds up; the quotient saturates
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x10000},  // saturates
        {INT32_MIN, 0x20000, INT32_MIN, INT32_MIN / 2},
        {INT32_MIN, -0x10000, 0x7FFFFFFF, 0x7FFFFFFF},  // -32768 x -1 and / -1 saturate
        {0x50000, 0, 0, 0x7FFF0000},                    // divide by 0
        {-0x50000, 0, 0, 0x7FFF0000},
        {0, 0, 0, 0x7FFF0000},
    };
    for (const fixcase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << c.b);
        EXPECT_EQ(m.fixmul(c.a, c.b), c.mul);
        EXPECT_EQ(m.fixdiv(c.a, c.b), c.div);
    }
}
