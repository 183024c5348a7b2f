// Running a prototype over records: a 5-field prototype with an `if`, two
// expressions and a `format` run over 1,000,000 comma-delimited records held
// in memory, into one story, through the whole run cycle (scanner, parser,
// declarations, record window, statements, output). Reports records per
// second, the bytes of story memory per unit of the finished story, and how
// much the process's peak memory grew beyond the story it wrote.
#include <benchmark/benchmark.h>

#include <string>

#include <sys/resource.h>

#include "executor/exec.h"
#include "executor/settings.h"
#include "foundation/arena.h"
#include "foundation/hostapi.h"
#include "foundation/messages.h"
#include "foundation/stream.h"
#include "host/host.h"
#include "host/model/document.h"
#include "host/model/story.h"
#include "language/capture.h"
#include "language/parser.h"
#include "language/tokenizer.h"

namespace {

constexpr int32 records = 1000 * 1000;

const char16_t prototype[] =
    u"\u00ABfields id, name, city, price, qty\u00BB"
    u"\u00ABid\u00BB \u00ABname\u00BB (\u00ABupcase(city)\u00BB)"
    u"\u00ABif qty > 5 then\u00BB bulk\u00ABend if\u00BB"
    u" \u00ABqty * 3 + 1\u00BB \u00ABformat(price, \"$#,##0.00\")\u00BB\r";

std::string makedata()
{
    static const char* const cities[] = {"Rome", "Oslo", "Lima", "Kyiv"};
    std::string data;
    data.reserve(size_t(records) * 32);
    for (int32 i = 1; i <= records; ++i) {
        data += std::to_string(i);
        data += ",Name ";
        data += std::to_string(i % 977);
        data += ',';
        data += cities[i & 3];
        data += ',';
        data += std::to_string(i % 5000);
        data += '.';
        data += std::to_string(10 + i % 90);
        data += ',';
        data += std::to_string(i % 11);
        data += '\n';
    }
    return data;
}

/* The process's peak resident memory so far, in bytes. */
double peakrss()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) * 1024.0;
}

int32 nocallback(int32, int32)
{
    return 0;
}

void runrecords(benchmark::State& state)
{
    host::reset();
    hostbind(host::hostrecord(MORVIT_HOST));
    ownresadd();
    const std::string data = makedata();
    int64_t done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host::document& doc = host::newdocument();
        host::box& box = host::addtextbox(doc, prototype);
        xtstoryref story = box.story;
        int32 length = host::findstory(story)->length();
        xsetdefaults(&xs);
        errorcount = 0;
        loadruntexts();
        proto p{};
        bool ready = meminit() == 0;
        parsereset();
        ready = ready && tokinit() == 0 && parseinit() == 0 && execinit() == 0;
        ready = ready && parseprototype(maxvarlendefault, &p, box.ref, story, 0, length) == 0 &&
                execdecls(p.stmts) == 0;
        if (!ready) {
            state.SkipWithError("the run could not be set up");
            return;
        }
        stream s;
        streaminit(&s);
        streamopenbytes(&s, data.data(), int32(data.size()));
        s.textmode = 1;
        recreader reader{xs.format, 1, &s};
        double rssbefore = peakrss();
        state.ResumeTiming();

        execstart(box.ref, 0, length, length, false, &p, 1, 0, xs.picpos, nocallback, &reader, 0,
                  0, maxvarlendefault);
        int32 steps = 0;
        while (execrecord() == 0)
            steps++;
        execfinish();

        state.PauseTiming();
        execterm();
        streamclose(&s);
        freeprototypeboxes();
        tokfree();
        memfreeall();
        parsereset();
        if (errorcount != 0 || steps != records) {
            state.SkipWithError("the run did not import every record");
            return;
        }
        host::story* st = host::findstory(story);
        done += steps;
        state.counters["story_units"] = double(st->length());
        state.counters["storybytes_per_unit"] = double(st->memoryuse()) / double(st->length());
        /* What the run's peak grew by beyond the story it wrote: the run's
         * own memory, which must not grow with the records. */
        state.counters["peak_growth_beyond_story_MB"] =
            (peakrss() - rssbefore - double(st->memoryuse())) / 1e6;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(done);
}

BENCHMARK(runrecords)->Name("BM_ExecRunRecords")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
