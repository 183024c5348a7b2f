// The import-run arena: rounding, first fit with a candidate that only moves
// forward, large blocks of their own, table growth with data kept, zeroing.
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/arena.h"
#include "foundation/messages.h"
#include "host/host.h"
#include "support/fixture.h"
#include "win/winstandin.h"

namespace {

class Arena : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ASSERT_EQ(meminit(), 0);
    }
    void TearDown() override
    {
        memfreeall();
        PluginTest::TearDown();
    }
    static intptr_t gap(void* a, void* b) { return static_cast<char*>(b) - static_cast<char*>(a); }
};

TEST_F(Arena, SmallRequestsAreRoundedToEightBytes)
{
    struct Case { int32 size; intptr_t step; };
    const Case cases[] = {{0, 0}, {1, 8}, {4, 8}, {8, 8}, {9, 16}, {13, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* a = memalloc(c.size);
        void* b = memalloc(4);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(gap(a, b), c.step);
    }
}

TEST_F(Arena, CandidateSlotNeverMovesBack)
{
    char* a = static_cast<char*>(memalloc(4000)); // 96 bytes left in the first block
    char* b = static_cast<char*>(memalloc(100));  // does not fit: a second block
    char* c = static_cast<char*>(memalloc(4));    // fits the first block, yet comes after b
    EXPECT_FALSE(b >= a && b < a + 4096);
    EXPECT_EQ(c, b + 104);
}

TEST_F(Arena, WholeBlockRequestTakesAFreshBlock)
{
    char* a = static_cast<char*>(memalloc(4));
    char* b = static_cast<char*>(memalloc(4096));
    char* c = static_cast<char*>(memalloc(4));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b > a && b < a + 4096);
    EXPECT_NE(c, a + 4); // the first block was passed over for good
    EXPECT_NE(c, b + 4096); // and b's block is full
}

TEST_F(Arena, LargeRequestGetsABlockOfItsOwn)
{
    char* a = static_cast<char*>(memalloc(8));
    char* big = static_cast<char*>(memalloc(10000));
    char* b = static_cast<char*>(memalloc(8));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(b, a + 8); // small requests carry on in the first block
    for (int i = 0; i < 10000; i++)
        ASSERT_EQ(big[i], 0);
    std::memset(big, 0x5A, 10000);
    EXPECT_EQ(b[0], 0);
}

TEST_F(Arena, TableGrowsAndKeepsEveryAllocation)
{
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 700; i++) { // several doublings: 256, 512, 1024 slots
        unsigned char* p = static_cast<unsigned char*>(memalloc(i % 3 == 0 ? 5000 : 4096));
        ASSERT_NE(p, nullptr) << i;
        for (int k = 0; k < 4096; k++)
            ASSERT_EQ(p[k], 0) << i;
        std::memset(p, i & 0xFF, 4096);
        blocks.push_back(p);
    }
    for (size_t i = 0; i < blocks.size(); i++)
        for (int k = 0; k < 4096; k += 511)
            ASSERT_EQ(blocks[i][k], i & 0xFF) << i;
}

TEST_F(Arena, NegativeSizeIsReportedAsASelfCheck)
{
    EXPECT_EQ(memalloc(-1), nullptr);
    EXPECT_EQ(errorcount, 1);
    ASSERT_EQ(winalerts().size(), 1u);
    EXPECT_NE(winalerts()[0].text.find("\x93memalloc\x94"), std::string::npos);
}

TEST_F(Arena, FreedArenaAnswersNullUntilInitialisedAgain)
{
    memfreeall();
    EXPECT_EQ(memalloc(4), nullptr);
    ASSERT_EQ(meminit(), 0);
    EXPECT_NE(memalloc(4), nullptr);
}

TEST_F(Arena, ReleasesEveryBlockItTook)
{
    for (int i = 0; i < 300; i++)
        ASSERT_NE(memalloc(i % 2 ? 3000 : 6000), nullptr);
    memfreeall();
    EXPECT_EQ(host::liveptrs(), 0);
    EXPECT_EQ(host::livehandles(), 0);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

TEST_F(Arena, OutOfMemoryAnswersNullAndKeepsWhatWasHandedOut)
{
    char* a = static_cast<char*>(memalloc(4000));
    a[0] = 'k';
    host::failafter(host::group::memory, 0); // the next block cannot be had
    EXPECT_EQ(memalloc(200), nullptr);
    EXPECT_EQ(errorcount, 0); // no alert: the caller reports in its own words
    EXPECT_NE(memalloc(200), nullptr);
    EXPECT_EQ(a[0], 'k');

    // Slots 2 to 255 filled: the next block needs a bigger table, which
    // cannot be had; the request fails and the arena carries on.
    for (int i = 0; i < 254; i++)
        ASSERT_NE(memalloc(4096), nullptr);
    host::clearcalllog();
    host::failafter(host::group::memory, 0);
    EXPECT_EQ(memalloc(4096), nullptr);
    EXPECT_EQ(host::callcount(host::group::memory, "sethandlesize"), 1);
    EXPECT_NE(memalloc(4096), nullptr);
}

TEST_F(Arena, FailedInitKeepsOnlyTheTableForRelease)
{
    memfreeall();
    host::failafter(host::group::memory, 1); // the table succeeds, the first block fails
    EXPECT_EQ(meminit(), -1);
    EXPECT_EQ(host::livehandles(), 1);
    memfreeall();
    EXPECT_EQ(host::livehandles(), 0);
    EXPECT_EQ(host::liveptrs(), 0);
}

} // namespace
