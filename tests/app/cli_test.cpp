// The command line as a user runs it: morvit-host started as a process with
// its own preferences folder and files, its standard output, standard error
// and exit status read back.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

// Runs morvit-host with the arguments (and the variables set or replaced),
// standard input empty; interrupted (SIGINT) once after interruptms when that
// is not negative, killed after the timeout.
outcome runapp(const std::vector<std::string>& args,
               const std::vector<std::string>& setenv = {}, int interruptms = -1,
               std::chrono::seconds timeout = std::chrono::seconds(60))
{
    outcome r;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);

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
        for (const std::string& s : setenv)
            replaced |= v.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        if (!replaced)
            envstore.push_back(v);
    }
    envstore.insert(envstore.end(), setenv.begin(), setenv.end());
    std::vector<char*> envp;
    for (std::string& e : envstore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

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
    auto started = std::chrono::steady_clock::now();
    auto deadline = started + timeout;
    auto interruptat = started + std::chrono::milliseconds(interruptms);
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
        if (interruptms >= 0) {
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                interruptat - std::chrono::steady_clock::now());
            if (wait.count() <= 0) {
                kill(pid, SIGINT);
                interruptms = -1;
            } else {
                left = std::min(left, wait);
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
    // morvit-host with this test's preferences folder.
    outcome run(std::vector<std::string> args, int interruptms = -1)
    {
        args.insert(args.end(), {"--prefs", (dir / "prefs").string()});
        return runapp(args, {}, interruptms);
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
    // LF and CRLF line ends make the same story.
    const std::string protos[] = {kprototype, "\u00ABfields name, qty\u00BB\u00ABname\u00BB: "
                                              "\u00ABqty\u00BB\r\n"};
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
}

TEST_F(Cli, InterruptStopsTheRun)
{
    // A slow prototype over many records; Ctrl-C stops it as Stop does.
    std::string seq;
    for (int k = 1; k <= 100000; k++)
        seq += std::to_string(k) + "\n";
    std::string proto = file("slow.txt", "\u00ABfields name\u00BB\u00ABrepeat with idx = 1 to "
                                         "20000\u00BB\u00ABend repeat\u00BB\u00ABname\u00BB\n");
    outcome r = run({"import", "--prototype", proto, "--data", file("seq.csv", seq)}, 300);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(lastline(r.err).rfind("Cancelled.", 0), 0u) << r.err;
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
}

TEST_F(Cli, HelpAndTheDefaultPreferencesFolder)
{
    outcome r = runapp({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("import"), std::string::npos);

    // Without --prefs the folder under XDG_CONFIG_HOME is made when missing.
    fs::path xdg = dir / "xdg";
    r = runapp({"run", file("s.txt", "activate\n")}, {"XDG_CONFIG_HOME=" + xdg.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(xdg / "morvit"));
}

}  // namespace
