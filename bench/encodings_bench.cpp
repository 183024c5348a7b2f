// Decoding throughput of the encoding routines: Windows Latin and mostly-ASCII
// UTF-8 into UTF-16, in 64 KiB runs (the size of a data file's read).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/encodings.h"
#include "foundation/hostapi.h"
#include "host/host.h"

namespace {

constexpr int32 runbytes = 64 * 1024;

std::string sampletext(bool utf8)
{
    // Delimited records: mostly ASCII with an accented letter now and then.
    const std::string accent = utf8 ? "\xC3\xA9" : "\xE9";
    std::string s;
    for (int r = 0; s.size() < size_t(runbytes); r++)
        s += "Record " + std::to_string(r) + "\tCaf" + accent + " du march" + accent +
             "\t12.50\tLorem ipsum dolor sit amet\r";
    s.resize(size_t(runbytes));
    if (utf8)
        while ((static_cast<unsigned char>(s.back()) & 0xC0) == 0x80 ||
               static_cast<unsigned char>(s.back()) >= 0xC0)
            s.pop_back();
    return s;
}

void decode(benchmark::State& state, int32 enc)
{
    host::reset();
    hostbind(host::hostrecord(MORVIT_HOST));
    const std::string text = sampletext(enc == 4);
    std::vector<tunit> out(static_cast<size_t>(runbytes));
    for (auto _ : state) {
        int32 cap = int32(out.size());
        bool all = bytestounicode(text.data(), int32(text.size()), out.data(), &cap, enc);
        benchmark::DoNotOptimize(all);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_DecodeWindowsLatin(benchmark::State& state) { decode(state, 2); }
void BM_DecodeUtf8MostlyAscii(benchmark::State& state) { decode(state, 4); }

BENCHMARK(BM_DecodeWindowsLatin);
BENCHMARK(BM_DecodeUtf8MostlyAscii);

} // namespace

BENCHMARK_MAIN();
