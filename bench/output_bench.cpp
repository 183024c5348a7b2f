// Writing throughput of the output queue: 1,000,000 short runs of plain
// text (8 units each, alternating between two character formats) queued on
// one output context and flushed into one story, as an import writes its
// records. Reports units written per second and the bytes of story memory
// per unit of the finished story.
#include <benchmark/benchmark.h>

#include <cstring>

#include "executor/output.h"
#include "foundation/hostapi.h"
#include "host/host.h"
#include "host/model/document.h"
#include "host/model/story.h"

namespace {

constexpr int32 runs = 1000 * 1000;
constexpr int32 rununits = 8;

void writeruns(benchmark::State& state)
{
    host::reset();
    hostbind(host::hostrecord(MORVIT_HOST));
    charattrs formats[2];
    std::memset(formats, 0, sizeof formats);
    for (charattrs& f : formats) {
        f.size = 12 * 65536;
        f.hscale = 65536;
        f.shade = 65536;
        f.colorid = 1;
    }
    formats[1].face = 0x1; /* bold */
    static const tunit run[rununits] = {'r', 'e', 'c', 'o', 'r', 'd', 's', ' '};
    int64_t units = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host::document& doc = host::newdocument();
        host::box& box = host::addtextbox(doc, u"");
        outctx* ctx = outnew();
        if (ctx == nullptr) {
            state.SkipWithError("no output context");
            return;
        }
        outbegin(ctx, box.ref, 0, 0, false);
        state.ResumeTiming();

        for (int32 i = 0; i < runs; ++i) {
            outcharformat(ctx, 0, &formats[i & 1]);
            outtext(ctx, run, rununits, 0, 0, 0, 0);
        }
        outend(ctx);

        state.PauseTiming();
        outfree(ctx);
        host::story* st = host::findstory(box.story);
        int32 length = st != nullptr ? st->length() : 0;
        if (length != runs * rununits) {
            state.SkipWithError("the story does not hold every run");
            return;
        }
        units += length;
        state.counters["storybytes_per_unit"] = double(st->memoryuse()) / double(length);
        state.counters["charruns"] = double(st->runcount());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(units);
}

BENCHMARK(writeruns)->Name("BM_OutputAppendRuns")->Unit(benchmark::kMillisecond);

} // namespace
