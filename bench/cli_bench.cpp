// Whole runs of the command line: morvit-host imports 100,000 and then
// 1,000,000 comma-delimited records of five fields from a file, with the
// story printed into a file. Reports for each size the wall time, records
// per second, the time per record (equal at both sizes when the run grows
// linearly), the peak resident memory of the process and its bytes per
// record of the story, and checks them against the targets. A run of one
// record shows the fixed cost of starting up; the growth over it per record
// is shown beside the peak.
//
//   build/bench/cli_bench [FOLDER]   (scratch files go into FOLDER, default $TMPDIR or /tmp)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchrecords.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double ktargetrate = 300000;   // records per second, whole run
constexpr double ktargetbytes = 300;     // peak resident bytes per record of story

const char prototype[] =
    "\u00ABfields id, name, city, price, qty\u00BB"
    "\u00ABid\u00BB \u00ABname\u00BB (\u00ABupcase(city)\u00BB)"
    "\u00ABif qty > 5 then\u00BB bulk\u00ABend if\u00BB"
    " \u00ABqty * 3 + 1\u00BB \u00ABformat(price, \"$#,##0.00\")\u00BB\n";

bool writedata(const fs::path& path, long records)
{
    std::ofstream out(path, std::ios::binary);
    std::string data;
    for (long i = 1; i <= records; ++i) {
        appendbenchrecord(data, i);
        if (data.size() > (1 << 20)) {
            out << data;
            data.clear();
        }
    }
    out << data;
    return bool(out);
}

struct measured {
    int status = -1;
    double seconds = 0;
    long peakkb = 0;
    long lines = 0;
    std::string lastline;   // the closing line on standard error
};

std::string readall(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

measured runimport(const fs::path& dir, const fs::path& data, const std::string& tag)
{
    measured m;
    fs::path out = dir / ("story-" + tag + ".txt"), err = dir / ("err-" + tag + ".txt");
    std::vector<std::string> args = {MORVIT_APP,
                                     "import",
                                     "--prototype",
                                     (dir / "prototype.txt").string(),
                                     "--data",
                                     data.string(),
                                     "--print",
                                     "--prefs",
                                     (dir / "prefs").string()};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, MORVIT_APP, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (spawned != 0)
        return m;
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.peakkb = ru.ru_maxrss;
    {
        std::ifstream in(out, std::ios::binary);
        char buf[1 << 16];
        while (in.read(buf, sizeof buf) || in.gcount() > 0)
            for (std::streamsize k = 0; k < in.gcount(); k++)
                m.lines += buf[k] == '\n';
    }
    std::string e = readall(err);
    while (!e.empty() && e.back() == '\n')
        e.pop_back();
    m.lastline = e.substr(e.rfind('\n') == std::string::npos ? 0 : e.rfind('\n') + 1);
    std::error_code ec;
    fs::remove(out, ec);
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* tmp = std::getenv("TMPDIR");
    fs::path base = argc > 1 ? fs::path(argv[1]) : fs::path(tmp && *tmp ? tmp : "/tmp");
    std::string pattern = (base / "cli_bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cli_bench: cannot make a folder in %s\n", base.c_str());
        return 1;
    }
    fs::path dir = pattern;
    std::ofstream(dir / "prototype.txt", std::ios::binary) << prototype;

    std::printf("morvit-host import --prototype --data --print, 5 fields per record\n");
    std::printf("%10s %9s %12s %11s %10s %12s %12s  %s\n", "records", "seconds", "records/s",
                "us/record", "peak MB", "peak B/rec", "grown B/rec", "closing line");
    bool ok = true;
    double rate = 0, bytes = 0, startpeak = 0;
    for (long n : {1L, 100000L, 1000000L}) {
        fs::path data = dir / ("data-" + std::to_string(n) + ".csv");
        if (!writedata(data, n)) {
            std::fprintf(stderr, "cli_bench: cannot write %s\n", data.c_str());
            ok = false;
            break;
        }
        measured m = runimport(dir, data, std::to_string(n));
        std::error_code ec;
        fs::remove(data, ec);
        if (m.status != 0 || m.lines != n) {
            std::printf("%10ld  run failed: status %d, %ld lines of story; %s\n", n, m.status,
                        m.lines, m.lastline.c_str());
            ok = false;
            continue;
        }
        double peak = double(m.peakkb) * 1024;
        if (n == 1)
            startpeak = peak;
        std::printf("%10ld %9.3f %12.0f %11.3f %10.1f %12.0f %12.0f  %s\n", n, m.seconds,
                    double(n) / m.seconds, m.seconds * 1e6 / double(n), peak / 1e6,
                    peak / double(n), (peak - startpeak) / double(n), m.lastline.c_str());
        if (n == 1000000) {
            rate = double(n) / m.seconds;
            bytes = peak / double(n);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!ok)
        return 1;
    std::printf("target records/s >= %.0f: %s (%.0f)\n", ktargetrate,
                rate >= ktargetrate ? "met" : "MISSED", rate);
    std::printf("target peak bytes per record < %.0f: %s (%.0f)\n", ktargetbytes,
                bytes < ktargetbytes ? "met" : "MISSED", bytes);
    return 0;
}
