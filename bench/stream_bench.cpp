// Reading throughput of the input stream: a 100 MB UTF-8 file and a 100 MB
// UTF-16 file of delimited records, each read through a file stream one
// character at a time in text mode, as an import reads its data.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "foundation/encodings.h"
#include "foundation/hostapi.h"
#include "foundation/stream.h"
#include "host/host.h"

namespace {

constexpr size_t filebytes = 100u * 1000u * 1000u;

// Records of mostly ASCII text with an accented letter, a euro sign and a
// CR LF line end, in UTF-16 code units.
std::u16string records()
{
    std::u16string s;
    for (int r = 0; s.size() < 64 * 1024; r++) {
        std::string n = std::to_string(r);
        s += std::u16string(n.begin(), n.end());
        s += u"\tCaf\u00E9 du march\u00E9\t12.50 \u20AC\tLorem ipsum dolor sit amet\r\n";
    }
    return s;
}

// The text's bytes in the encoding.
std::string encoded(const std::u16string& s, int32 enc)
{
    std::string out(s.size() * 3, '\0');
    int32 cap = int32(out.size());
    unicodetobytes(s.data(), int32(s.size()), out.data(), &cap, enc);
    out.resize(size_t(cap));
    return out;
}

// The two data files, written on first use into a temporary folder that
// goes when the program ends.
struct datafiles {
    std::filesystem::path dir;
    std::string utf8, utf16;

    datafiles()
    {
        dir = std::filesystem::temp_directory_path() / ("morvit-stream-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::u16string text = records();
        utf8 = write("data-utf8.txt", "\xEF\xBB\xBF", encoded(text, enc_utf8));
        utf16 = write("data-utf16.txt", "\xFF\xFE", encoded(text, enc_utf16le));
    }

    ~datafiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string write(const char* name, const std::string& mark, const std::string& run)
    {
        std::string path = (dir / name).string();
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << mark;
        for (size_t n = mark.size(); n < filebytes; n += run.size())
            f.write(run.data(), std::streamsize(std::min(run.size(), filebytes - n)));
        return path;
    }
};

const datafiles& files()
{
    static const datafiles d;
    return d;
}

void readfile(benchmark::State& state, bool utf16)
{
    const std::string& path = utf16 ? files().utf16 : files().utf8;
    host::reset();
    hostbind(host::hostrecord(MORVIT_HOST));
    filespec fs{};
    std::snprintf(fs.name, sizeof fs.name, "%s", path.c_str());
    int64_t bytes = 0;
    for (auto _ : state) {
        stream st;
        streaminit(&st);
        if (streamopenfile(&st, &fs, streammode_read, 0) != 0) {
            state.SkipWithError("cannot open the data file");
            return;
        }
        st.enc = enc_utf8;  // sniffing finds the mark
        int64_t count = 0;
        int32 sum = 0;
        for (int32 c; (c = streamgetchar(&st)) >= 0;) {
            sum += c;
            count++;
        }
        benchmark::DoNotOptimize(sum);
        if (st.lasterror != xteof || !st.sniffed) {
            state.SkipWithError("the data file did not read cleanly");
            return;
        }
        bytes += st.length;
        state.counters["chars"] = double(count);
        streamclose(&st);
    }
    state.SetBytesProcessed(bytes);
}

void BM_StreamUtf8File(benchmark::State& state) { readfile(state, false); }
void BM_StreamUtf16File(benchmark::State& state) { readfile(state, true); }

BENCHMARK(BM_StreamUtf8File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamUtf16File)->Unit(benchmark::kMillisecond);

} // namespace
