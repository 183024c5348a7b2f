// Splitting throughput of the record splitter: 25 MB and 100 MB files of
// comma-delimited UTF-8 records (10 fields each, some quoted, one record far
// longer than the others) read record by record from a file stream in text
// mode, as an import reads its data; the record text's size is reported.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "foundation/hostapi.h"
#include "foundation/records.h"
#include "foundation/stream.h"
#include "host/host.h"

namespace {

constexpr size_t megabyte = 1000u * 1000u;
constexpr size_t longrecord = 20000; /* characters of the one long field */

// About 64 KB of records in UTF-8, each of 10 fields with quoted ones
// (holding commas, doubled quotes and a line break), accents and a euro
// sign, ending in CR LF.
std::string records()
{
    std::string s;
    for (int r = 0; s.size() < 64 * 1024; r++) {
        s += std::to_string(r);
        s += ",\"Caf\xC3\xA9 du march\xC3\xA9\",12.50 \xE2\x82\xAC,\"Lorem, ipsum\",dolor,"
             "\"sit \"\"amet\"\"\",consectetur,adipiscing elit,\"sed do\r\neiusmod\",tempor\r\n";
    }
    return s;
}

// The data files, written on first use into a temporary folder that goes
// when the program ends. The long record sits in the middle.
struct datafiles {
    std::filesystem::path dir;
    std::string small, large;

    datafiles()
    {
        dir = std::filesystem::temp_directory_path() / ("morvit-records-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string run = records();
        small = write(dir / "data-25.txt", run, 25 * megabyte);
        large = write(dir / "data-100.txt", run, 100 * megabyte);
    }

    ~datafiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static std::string write(std::filesystem::path path, const std::string& run, size_t total)
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << "\xEF\xBB\xBF";
        size_t n = 3;
        bool longdone = false;
        while (n < total) {
            if (!longdone && n >= total / 2) {
                std::string r = "x," + std::string(longrecord, 'y') + ",z\r\n";
                f << r;
                n += r.size();
                longdone = true;
            }
            size_t k = std::min(run.size(), total - n);
            f.write(run.data(), std::streamsize(k));
            n += k;
        }
        return path.string();
    }
};

const datafiles& files()
{
    static const datafiles d;
    return d;
}

void split(benchmark::State& state)
{
    const std::string& path = state.range(0) == 25 ? files().small : files().large;
    host::reset();
    hostbind(host::hostrecord(MORVIT_HOST));
    filespec fs{};
    std::snprintf(fs.name, sizeof fs.name, "%s", path.c_str());
    fieldslot slots[initialfieldslots];
    int64_t bytes = 0;
    for (auto _ : state) {
        xthandle text = xt.mem.newhandle(recordtextsize, 0);
        stream st;
        streaminit(&st);
        if (text == 0 || streamopenfile(&st, &fs, streammode_read, 0) != 0) {
            state.SkipWithError("cannot open the data file");
            return;
        }
        recreader r{};
        r.format = dataformat{0, 44, 29, 13, 34, 13, 7, -1, 0};
        r.headerskip = 1;
        r.source = &st;
        int64_t count = 0, longest = 0;
        int32 offset = 0, result;
        while ((result = readrecord(&r, slots, initialfieldslots, text, &offset)) == read_ok) {
            count++;
            int64_t units = slots[initialfieldslots - 1].offset;
            if (units > longest)
                longest = units;
        }
        if (result != read_end || offset != int32(st.length)) {
            state.SkipWithError("the data did not split cleanly");
            return;
        }
        bytes += st.length;
        state.counters["records"] = double(count);
        state.counters["longest"] = double(longest);
        state.counters["textbytes"] = double(xt.mem.gethandlesize(text));
        streamclose(&st);
        xt.mem.disposehandle(text);
    }
    state.SetBytesProcessed(bytes);
}

BENCHMARK(split)->Name("BM_RecordsSplitUtf8File")->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
