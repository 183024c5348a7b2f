// Running a prototype over records: a 5-field prototype with an `if`, two
// expressions and a `format` run over 1,000,000 comma-delimited records held
// in memory, into one story, through the whole run cycle (scanner, parser,
// declarations, record window, statements, output). Reports records per
// second, and per record the bytes the process grew by and the bytes the
// story holds: equal figures at 100,000 and 1,000,000 records show that the
// run keeps nothing per record beyond the story it writes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "benchrecords.h"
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

const char16_t prototype[] =
    u"\u00ABfields id, name, city, price, qty\u00BB"
    u"\u00ABid\u00BB \u00ABname\u00BB (\u00ABupcase(city)\u00BB)"
    u"\u00ABif qty > 5 then\u00BB bulk\u00ABend if\u00BB"
    u" \u00ABqty * 3 + 1\u00BB \u00ABformat(price, \"$#,##0.00\")\u00BB\r";

std::string makedata(int32 records)
{
    std::string data;
    data.reserve(size_t(records) * 32);
    for (int32 i = 1; i <= records; ++i)
        appendbenchrecord(data, i);
    return data;
}

/* The process's resident memory now, in bytes. */
double residentbytes()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f != nullptr) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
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
    const int32 records = int32(state.range(0));
    const std::string data = makedata(records);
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
        double before = residentbytes();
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
        state.counters["growth_bytes_per_record"] = (residentbytes() - before) / double(records);
        state.counters["story_bytes_per_record"] = double(st->memoryuse()) / double(records);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(done);
}

BENCHMARK(runrecords)
    ->Name("BM_ExecRunRecords")
    ->Arg(100 * 1000)
    ->Arg(1000 * 1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
