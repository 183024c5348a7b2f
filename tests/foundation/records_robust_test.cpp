// The record splitter on hostile input: random data under random delimiter
// blocks (every separator, quote and replacement from -1 to 255, both
// flags), every encoding, both line-end modes, tiny or missing field tables
// and record texts, and memory that fails to grow. Every read answers one
// of its results with the slots back to back inside the text, and the data
// runs out within a bounded number of reads.
#include <string>
#include <vector>

#include "foundation/encodings.h"
#include "foundation/records.h"
#include "foundation/stream.h"
#include "host/host.h"
#include "support/fixture.h"
#include "support/rng.h"

namespace {

// A code of the delimiter block: mostly the characters data is made of.
int16 code(rng& r)
{
    static const int16 usual[] = {-1, 0, 9, 10, 11, 13, 29, 32, 34, 39, 44, 59, 0x7F, 0x80, 0xA7, 0xFF};
    return r.chance(60) ? usual[r.below(int32(std::size(usual)))] : int16(r.below(257) - 1);
}

// Data of bytes the format and the encodings care about, with some noise.
std::vector<uint8> data(rng& r, const dataformat& f)
{
    const int32 special[] = {f.fieldsep, f.subfieldsep, f.recordsep, f.quote, 13, 10, 11, 0, 0xFF,
                             0xFE, 0xEF, 0xBB, 0xBF, 0xC3, 0xD8, 0xDC, 0xF0, 0x9F, 0x80};
    std::vector<uint8> b;
    for (int32 n = r.below(r.chance(10) ? 6000 : 300); n > 0; --n) {
        if (r.chance(40)) {
            int32 s = special[r.below(int32(std::size(special)))];
            b.push_back(uint8(s < 0 ? 'q' : s));
        } else {
            b.push_back(uint8(r.chance(50) ? 'a' + r.below(3) : r.below(256)));
        }
    }
    return b;
}

class RecordsRobust : public PluginTest {
protected:
    void TearDown() override
    {
        host::failafter(host::group::memory, -1);
        PluginTest::TearDown();
    }
};

TEST_F(RecordsRobust, RandomDataAndFormatsReadToTheEnd)
{
    rng r(31337);
    const int32 handles = host::livehandles(), ptrs = host::liveptrs();
    for (int32 run = 0; run < 400; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        dataformat f{uint16(r.below(4)), code(r), code(r), code(r), code(r),
                     code(r), code(r), code(r), int16(r.next())};
        std::vector<uint8> b = data(r, f);
        int32 enc = 1 + r.below(8);
        stream st;
        streaminit(&st);
        streamopenbytes(&st, b.data(), int32(b.size()));
        st.enc = enc;
        st.textmode = r.below(2);
        if (r.chance(50))
            st.sniffpending = 0;
        recreader rd{f, 1, &st};

        // a table of no, one or a few slots (sometimes none at all), and a
        // text of any size down to none
        const int32 n = r.below(5);
        const bool notable = r.chance(10);
        std::vector<fieldslot> slots(size_t(n) + 1, fieldslot{-7, -7});
        const int32 size = r.chance(70) ? recordtextsize : r.below(6);
        xthandle text = r.chance(5) ? 0 : xt.mem.newhandle(size, 0);
        const int32 bad = host::badmemoryuses(); /* a text of none is a use of no handle */
        if (r.chance(15))
            host::failafter(host::group::memory, r.below(4), r.chance(50));

        int32 last = 0, reads = 0;
        for (;; ++reads) {
            ASSERT_LE(reads, int32(b.size()) + 2) << "the data does not run out";
            int32 offset = -7;
            int16 res = readrecord(&rd, notable ? nullptr : slots.data(), n, text, &offset);
            ASSERT_TRUE(res == read_ok || res == read_end || res == read_error ||
                        res == read_toomany || res == read_nomem)
                << res;
            ASSERT_GE(offset, last) << "the offset went back";
            ASSERT_LE(offset, int32(b.size()));
            last = offset;
            // the slots lie back to back from the text's start, inside it
            int32 units = text != 0 ? xt.mem.gethandlesize(text) / int32(sizeof(tunit)) : 0;
            int32 at = 0;
            for (int32 i = 0; !notable && i < n; ++i) {
                ASSERT_EQ(slots[size_t(i)].offset, at) << "slot " << i;
                ASSERT_GE(slots[size_t(i)].length, 0) << "slot " << i;
                at += slots[size_t(i)].length;
                ASSERT_LE(at, res == read_end ? 0 : units) << "slot " << i;
            }
            ASSERT_EQ(slots[size_t(n)].offset, -7) << "a slot beyond the table was written";
            if (res == read_end || res == read_error) {
                int16 again = readrecord(&rd, notable ? nullptr : slots.data(), n, text, &offset);
                EXPECT_EQ(again, res) << "the read after the last";
                break;
            }
        }
        host::failafter(host::group::memory, -1);
        if (text != 0) {
            EXPECT_EQ(host::badmemoryuses(), bad);
        }
        xt.mem.disposehandle(text);
        streamclose(&st);
    }
    EXPECT_EQ(host::livehandles(), handles);
    EXPECT_EQ(host::liveptrs(), ptrs);
}

} // namespace
