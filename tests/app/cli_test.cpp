// The command line as a user runs it: morvit-host started as a process with
// its own preferences folder and files, its standard output, standard error
// and exit status read back.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/docfile/docfile.h"
#include "host/host.h"
#include "host/model/document.h"
#include "host/model/story.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct outcome {
    int status = -1;     // the exit status; -1 when killed or timed out
    std::string out, err;
    bool timedout = false;
    std::chrono::milliseconds elapsed{0};  // from the start to the end of its output
};

// The lines of a text (the last one without its newline).
std::vector<std::string> linesof(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// How runapp starts the program.
struct launch {
    std::vector<std::string> env;  // variables set or replaced
    bool interrupt = false;        // one SIGINT as soon as the program catches it,
    std::string interruptafter;    // and standard error holds this text
    std::vector<int> closed;       // standard descriptors left closed (1, 2)
    int terminalcolumns = 0;       // > 0: standard error is a terminal this wide
};

// Whether the process has a handler for the signal (its SigCgt mask).
bool catches(pid_t pid, int sig)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind("SigCgt:", 0) == 0)
            return ((std::stoull(l.substr(7), nullptr, 16) >> (sig - 1)) & 1) != 0;
    return false;
}

// Runs morvit-host with the arguments, standard input empty; killed after
// the timeout.
outcome runapp(const std::vector<std::string>& args, const launch& how = {},
               std::chrono::seconds timeout = std::chrono::seconds(60))
{
    outcome r;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return r;
    if (how.terminalcolumns > 0) {
        // err[0] the terminal's master side, err[1] the side the program writes to
        err[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (err[0] < 0 || grantpt(err[0]) != 0 || unlockpt(err[0]) != 0)
            return r;
        err[1] = ::open(ptsname(err[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(how.terminalcolumns);
        ws.ws_row = 24;
        if (err[1] < 0 || ioctl(err[1], TIOCSWINSZ, &ws) != 0)
            return r;
    } else if (pipe2(err, O_CLOEXEC) != 0) {
        return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    for (int fd : how.closed)
        posix_spawn_file_actions_addclose(&fa, fd);

    std::vector<std::string> argstore{MORVIT_APP};
    argstore.insert(argstore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argstore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envstore;
    for (char** e = environ; *e != nullptr; e++) {
        std::string v = *e;
        bool replaced = false;
        for (const std::string& s : how.env)
            replaced |= v.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        if (!replaced)
            envstore.push_back(v);
    }
    envstore.insert(envstore.end(), how.env.begin(), how.env.end());
    std::vector<char*> envp;
    for (std::string& e : envstore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, MORVIT_APP, &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        return r;
    }
    auto deadline = started + timeout;
    bool tointerrupt = how.interrupt;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            r.timedout = true;
            kill(pid, SIGKILL);
            break;
        }
        // Not before its handler is in place: the signal would kill it.
        if (tointerrupt) {
            if (catches(pid, SIGINT) && r.err.find(how.interruptafter) != std::string::npos) {
                kill(pid, SIGINT);
                tointerrupt = false;
            } else {
                left = std::min(left, std::chrono::milliseconds(5));
            }
        }
        if (poll(fds, 2, int(left.count())) < 0)
            break;
        for (int k = 0; k < 2; k++) {
            if (fds[k].fd < 0 || fds[k].revents == 0)
                continue;
            char buf[65536];
            ssize_t n = read(fds[k].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[k]->append(buf, size_t(n));
            } else {
                close(fds[k].fd);
                fds[k].fd = -1;
                open--;
            }
        }
    }
    r.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    for (pollfd& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = !r.timedout && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The builds of the plug-in this build made, e.g. {8, 7, 6}.
std::vector<std::string> hostbuilds()
{
    std::vector<std::string> hosts;
    std::stringstream s(MORVIT_APP_HOSTS);
    for (std::string h; std::getline(s, h, ',');)
        hosts.push_back(h);
    return hosts;
}

class Cli : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        const char* base = std::getenv("TEST_TMPDIR");
        std::string pattern =
            ((base && *base) ? fs::path(base) : fs::temp_directory_path()) / "cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // An import that would run for minutes (many records, a long loop in
    // each): only a Stop ends it.
    std::vector<std::string> slowimport()
    {
        std::string seq;
        for (int k = 1; k <= 100000; k++)
            seq += std::to_string(k) + "\n";
        std::string proto = file("slow.txt", "\u00ABfields name\u00BB\u00ABrepeat with idx = 1 "
                                             "to 20000\u00BB\u00ABend repeat\u00BB\u00ABname\u00BB\n");
        return {"import", "--prototype", proto, "--data", file("seq.csv", seq)};
    }
    // morvit-host with this test's preferences folder.
    outcome run(std::vector<std::string> args, const launch& how = {})
    {
        args.insert(args.end(), {"--prefs", (dir / "prefs").string()});
        return runapp(args, how);
    }
};

const std::string kprototype = "\u00ABfields name, qty\u00BB\u00ABname\u00BB: \u00ABqty\u00BB\n";
const std::string krecords = "Apple,3\nPear,5\nFig,7\n";
const std::string kstory = "Apple: 3\nPear: 5\nFig: 7\n";

std::string lastline(const std::string& err)
{
    std::vector<std::string> lines = linesof(err);
    return lines.empty() ? std::string() : lines.back();
}

// ---------------------------------------------------------------------------

TEST_F(Cli, PrototypeAndDataPrintTheStoryOnEveryBuild)
{
    // LF and CRLF line ends make the same story, and so does a byte-order
    // mark at the start.
    const std::string protos[] = {kprototype,
                                  "\u00ABfields name, qty\u00BB\u00ABname\u00BB: "
                                  "\u00ABqty\u00BB\r\n",
                                  "\xEF\xBB\xBF" + kprototype};
    std::string data = file("data.csv", krecords);
    for (const std::string& h : hostbuilds()) {
        for (const std::string& p : protos) {
            SCOPED_TRACE("host " + h);
            outcome r = run({"import", "--host", h, "--prototype", file("proto.txt", p), "--data",
                             data, "--print"});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, kstory);
            EXPECT_EQ(r.err.find("Alert"), std::string::npos) << r.err;
            EXPECT_EQ(lastline(r.err).rfind("Finished.", 0), 0u) << r.err;
        }
    }
}

TEST_F(Cli, PrintShowsItemsAsTheUserSeesThem)
{
    // A document whose story holds, after the prototype (the selection), an
    // anchored box, a hidden item with its data and a character outside the
    // basic plane; the output takes the prototype's place.
    std::string doc = file("doc.json", R"({"boxes": [
        {"id": 1, "story": {"runs": ["\u00ABfields name\u00BB\u00ABname\u00BB\r", {"box": 2},
                                     {"hidden": 1234, "data": "414243"}, "\ud83d\ude00 end"],
                            "selection": [0, 20]}},
        {"id": 2, "kind": "picture"}]})");
    outcome r = run({"import", "--doc", doc, "--data", file("d.csv", "x\n"), "--print"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "x\n\uFFFC\U0001F600 end");
}

TEST_F(Cli, ExitStatusesAndTheClosingLine)
{
    std::string data = file("data.csv", krecords);
    std::string missing = (dir / "missing.csv").string();
    struct testcase {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* lastbegins;   // the closing line, or "" for none
        const char* errholds;     // a line standard error holds ("" none)
    } cases[] = {
        {"finished", {"import", "--prototype", file("p.txt", kprototype), "--data", data}, 0,
         "Finished.", ""},
        {"a missing open file",
         {"import", "--prototype",
          file("open.txt", "\u00ABopen \"" + missing + "\"\u00BB" + kprototype)},
         1, "Failed.", "Host error -43: "},
        {"a folder as the data file",
         {"import", "--prototype", file("p3.txt", kprototype), "--data", dir.string()}, 1,
         "Failed.", "Host error -37: data file"},
        {"no data chosen", {"import", "--doc", file("d.json", R"({"boxes":[{"text":"x"}]})")}, 2,
         "Cancelled.", ""},
        {"an empty prototype",
         {"import", "--prototype", file("empty.txt", ""), "--data", data}, 1, "",
         "Morvit Error Alert: [M5] "},
        {"a bad option", {"import", "--bogus"}, 3, "", "morvit-host: "},
        {"no document", {"import", "--data", data}, 3, "", "morvit-host: "},
        {"two sources",
         {"import", "--prototype", file("p2.txt", kprototype), "--data", data, "--pasteboard"}, 3,
         "", "morvit-host: "},
        {"a prototype that is no UTF-8",
         {"import", "--prototype", file("bad.txt", "\xC3\x28"), "--data", data}, 3, "",
         "morvit-host: "},
        {"no text box current",
         {"import", "--doc", file("pic.json", R"({"boxes":[{"kind":"picture"}]})"), "--data",
          data},
         3, "", "disabled"},
        {"a document that does not load",
         {"import", "--doc", file("broken.json", "{"), "--data", data}, 3, "", "morvit-host: "},
        {"no such host build", {"import", "--host", "5", "--prototype", data}, 3, "",
         "morvit-host: "},
        // A folder opens as a file but cannot be read: no empty text stands for it.
        {"a prototype that cannot be read", {"import", "--prototype", dir.string(), "--data", data},
         3, "", "morvit-host: cannot read "},
        {"a clipboard file that cannot be read",
         {"import", "--doc", file("c.json", R"({"boxes":[{"text":"x"}]})"), "--clipboard",
          dir.string()},
         3, "", "morvit-host: cannot read "},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(c.name);
        outcome r = run(c.args);
        EXPECT_FALSE(r.timedout);
        EXPECT_EQ(r.status, c.status) << r.err;
        std::vector<std::string> lines = linesof(r.err);
        if (*c.lastbegins) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().rfind(c.lastbegins, 0), 0u) << r.err;
        } else {
            for (const std::string& l : lines) {
                EXPECT_EQ(l.rfind("Finished.", 0), std::string::npos) << r.err;
                EXPECT_EQ(l.rfind("Failed.", 0), std::string::npos) << r.err;
                EXPECT_EQ(l.rfind("Cancelled.", 0), std::string::npos) << r.err;
            }
        }
        if (*c.errholds) {
            EXPECT_NE(r.err.find(c.errholds), std::string::npos) << r.err;
        }
        if (c.status == 3) {
            EXPECT_EQ(lines.size(), 1u) << r.err;
        }
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(Cli, StandardErrorHoldsOneLineForEachReportAndTheClosingLineLast)
{
    std::string data = file("data.csv", krecords);
    std::string missing = (dir / "missing.csv").string();
    struct testcase {
        const char* name;
        std::string prototype;
        std::vector<std::string> lines;   // the lines standard error holds, each by its start
    } cases[] = {
        {"a host error report", "\u00ABopen \"" + missing + "\"\u00BBx\n",
         {"Host error -43: " + missing, "Failed."}},
        // The alert's quotes are Windows Latin bytes, written as UTF-8.
        {"an alert during the run", "\u00ABfields name\u00BB\u00ABopen name\u00BBx\n",
         {"Morvit Error Alert: [E12] You can't use a non-constant expression (in this case, "
          "involving \u2018name\u2019)",
          "Failed."}},
        {"an alert before the run", "", {"Morvit Error Alert: [M5] "}},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(c.name);
        outcome r = run({"import", "--prototype", file("p.txt", c.prototype), "--data", data});
        std::vector<std::string> lines = linesof(r.err);
        ASSERT_EQ(lines.size(), c.lines.size()) << r.err;
        for (size_t k = 0; k < lines.size(); k++)
            EXPECT_EQ(lines[k].rfind(c.lines[k], 0), 0u) << r.err;
        EXPECT_EQ(r.status, 1);
    }

    // Reports that quote a file name holding an escape sequence, a vertical
    // tab and C1 controls stay one line and move no terminal's cursor.
    std::string named = (dir / "a\x1b[2J\vb\u0085\u009Bc.csv").string();
    struct quoting {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> lines;
    } quotings[] = {
        {{"import", "--prototype", file("p.txt", kprototype), "--data", named}, 1,
         {"Host error -", "Failed."}},
        {{"import", "--prototype", named}, 3, {"morvit-host: cannot read "}},
    };
    for (const quoting& q : quotings) {
        outcome r = run(q.args);
        EXPECT_EQ(r.status, q.status) << r.err;
        std::vector<std::string> lines = linesof(r.err);
        ASSERT_EQ(lines.size(), q.lines.size()) << r.err;
        for (size_t k = 0; k < lines.size(); k++)
            EXPECT_EQ(lines[k].rfind(q.lines[k], 0), 0u) << r.err;
        for (char c : r.err)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
        EXPECT_EQ(r.err.find("\u0085"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("\u009B"), std::string::npos) << r.err;
    }
}

TEST_F(Cli, InterruptStopsTheRun)
{
    // Ctrl-C stops the run as Stop does.
    launch interrupted;
    interrupted.interrupt = true;
    outcome r = run(slowimport(), interrupted);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(lastline(r.err).rfind("Cancelled.", 0), 0u) << r.err;
    // standard error is no terminal: no progress line is drawn
    EXPECT_EQ(r.err.find_first_of("\r\x1b"), std::string::npos) << r.err;
}

TEST_F(Cli, OnATerminalTheProgressLineIsDrawnAndTakenOffForTheClosingLine)
{
    // Standard error a terminal 60 columns wide; Ctrl-C stops the run at
    // once, and the closing line stays up for its wait. Each drawing is a CR,
    // the line cut to 59 characters and an erase to the end of the line; the
    // line is erased before the closing line, which ends the output.
    launch tty;
    tty.terminalcolumns = 60;
    tty.interrupt = true;
    outcome r = run(slowimport(), tty);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 2) << r.err;
    const std::string erase = "\x1b[K";
    size_t last = r.err.rfind("\r" + erase);
    ASSERT_NE(last, std::string::npos) << r.err;
    std::string closing = r.err.substr(last + 1 + erase.size());
    EXPECT_EQ(closing.rfind("Cancelled.", 0), 0u) << r.err;
    // the terminal ends a line with CR LF
    EXPECT_EQ(closing.find('\r'), closing.size() - 2) << r.err;
    EXPECT_EQ(closing.substr(closing.size() - 2), "\r\n");

    std::vector<std::string> drawn;
    for (size_t at = r.err.find('\r'); at < last; at = r.err.find('\r', at + 1)) {
        size_t end = r.err.find(erase, at);
        ASSERT_NE(end, std::string::npos);
        drawn.push_back(r.err.substr(at + 1, end - at - 1));
    }
    ASSERT_GE(drawn.size(), 2u) << r.err;
    EXPECT_EQ(drawn.front().rfind("Importing data from file", 0), 0u) << drawn.front();
    EXPECT_EQ(drawn.back().rfind("Cancelled.", 0), 0u) << drawn.back();
    size_t widest = 0;
    for (const std::string& d : drawn) {
        size_t chars = 0;
        for (char c : d)
            chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        widest = std::max(widest, chars);
        EXPECT_NE(d.find(" ["), std::string::npos) << d;
    }
    EXPECT_EQ(widest, 59u);
    // at most ten drawings a second: n drawings take at least (n - 1) tenths
    EXPECT_LE(drawn.size(), size_t(r.elapsed.count() / 100 + 1)) << r.elapsed.count() << " ms";
}

TEST_F(Cli, SaveWritesADocumentThatLoads)
{
    std::string data = file("data.csv", krecords);
    std::string out = (dir / "out.json").string();
    outcome r = run({"import", "--prototype", file("p.txt", kprototype), "--data", data,
                     "--save", out, "--print"});
    ASSERT_EQ(r.status, 0) << r.err;
    host::reset();
    host::docload loaded = host::load(out);
    ASSERT_NE(loaded.doc, nullptr) << loaded.error;
    host::box* b = host::curbox();
    ASSERT_NE(b, nullptr);
    std::u16string text = host::boxstory(b->ref)->text();
    EXPECT_EQ(text, u"Apple: 3\rPear: 5\rFig: 7\r");
    host::reset();

    // A save that cannot be made: its reason, exit 3, the closing line still last.
    r = run({"import", "--prototype", file("p2.txt", kprototype), "--data", data, "--save",
             (dir / "no" / "such" / "folder.json").string()});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("morvit-host: cannot save "), std::string::npos) << r.err;
    EXPECT_EQ(lastline(r.err).rfind("Finished.", 0), 0u) << r.err;
}

TEST_F(Cli, AClosedStandardDescriptorLendsItsNumberToNoFile)
{
    // The preferences file is opened for writing during the run; with
    // standard output or error closed it would take that number and get the
    // story or the messages.
    std::string data = file("data.csv", krecords);
    std::string proto = file("p.txt", kprototype);
    ASSERT_EQ(run({"import", "--prototype", proto, "--data", data}).status, 0);
    auto prefsfiles = [&] {
        std::vector<std::string> all;
        for (const fs::directory_entry& e : fs::directory_iterator(dir / "prefs")) {
            std::ifstream in(e.path(), std::ios::binary);
            all.push_back(e.path().filename().string() + ":" +
                          std::string(std::istreambuf_iterator<char>(in), {}));
        }
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::string> before = prefsfiles();
    ASSERT_FALSE(before.empty());

    launch noout;
    noout.closed = {1};
    outcome r = run({"import", "--prototype", proto, "--data", data, "--print"}, noout);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("morvit-host: cannot write the story to standard output"),
              std::string::npos) << r.err;
    EXPECT_EQ(lastline(r.err).rfind("Finished.", 0), 0u) << r.err;
    EXPECT_EQ(prefsfiles(), before);

    launch noerr;
    noerr.closed = {2};
    r = run({"import", "--prototype", proto, "--data", data, "--print"}, noerr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kstory);
    EXPECT_EQ(prefsfiles(), before);
}

TEST_F(Cli, ClipboardAndPasteboardSources)
{
    std::string proto = file("p.txt", kprototype);
    // Quotes, backslashes and tabs reach the clipboard as they are.
    outcome r = run({"import", "--prototype", proto, "--clipboard",
                     file("clip.txt", "\"A \\ b\",1\nTab\there,2\n"), "--print"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "A \\ b: 1\nTab\there: 2\n");

    // The source is the text box beside the page, off the pages.
    std::string doc = file("paste.json", R"({"boxes": [
        {"text": "\u00ABfields name, qty\u00BB\u00ABname\u00BB: \u00ABqty\u00BB\r"},
        {"page": 0, "text": "Apple,3\rPear,5\r"}]})");
    r = run({"import", "--doc", doc, "--pasteboard", "--print"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Apple: 3\nPear: 5\n");
}

TEST_F(Cli, AnOpenStatementNamesTheFileOnTheRoot)
{
    fs::create_directories(dir / "root" / "Data");
    file("root/Data/fruit.csv", krecords);
    std::string proto = file("p.txt", "\u00ABopen \"C:\\data\\FRUIT.csv\"\u00BB" + kprototype);
    outcome r = run({"import", "--root", (dir / "root").string(), "--prototype", proto, "--print"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kstory);
}

TEST_F(Cli, ScriptsRunAndReportTheirFailingLine)
{
    std::string ok = file("ok.txt", R"(activate
textbox "text"
expect menu "&Morvit" "&Import from File..." enabled
)");
    outcome r = run({"run", ok});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;

    std::string bad = file("bad.txt", "activate\nexpect story \"x\"\n");
    r = run({"run", bad, "--doc", file("d.json", R"({"boxes":[{"text":"y"}]})")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lastline(r.err).rfind("line 2: ", 0), 0u) << r.err;

    r = run({"run", (dir / "none.txt").string()});
    EXPECT_EQ(r.status, 3);

    // A script given through a pipe.
    std::string fifo = (dir / "script.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo) << "activate\nexpect story \"x\"\n"; });
    r = run({"run", fifo});
    int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // when the program never read it
    writer.join();
    if (unblock >= 0)
        close(unblock);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(lastline(r.err).rfind("line 2: ", 0), 0u) << r.err;
}

TEST_F(Cli, HelpAndTheDefaultPreferencesFolder)
{
    outcome r = runapp({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("import"), std::string::npos);

    // Without --prefs the folder under XDG_CONFIG_HOME is made when missing.
    fs::path xdg = dir / "xdg";
    launch withxdg;
    withxdg.env = {"XDG_CONFIG_HOME=" + xdg.string()};
    r = runapp({"run", file("s.txt", "activate\n")}, withxdg);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(xdg / "morvit"));
}

}  // namespace
