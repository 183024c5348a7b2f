/* The session sets the stand-in host up as the application needs it: no
 * call log (a long import would fill it), the real clock, the preferences
 * and Windows folder, the root of C:\, and the module of the face asked for,
 * found beside the running executable. */
#include "app/session.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/texts.h"
#include "host/host.h"
#include "win/winstandin.h"

namespace app {

namespace fs = std::filesystem;

/* Own dialog 10, the progress dialog, and the items it has. */
constexpr int32 kprogressdialog = 10;
constexpr int32 kstatusitem = 3, kstopitem = 2, kbodyitem = 0;

/* Ctrl-C: the handler only notes it; the next pump of the run acts on it.
 * The handler is reset as it runs, so a second Ctrl-C ends the process. */
static volatile std::sig_atomic_t interrupted = 0;

extern "C" void oninterrupt(int)
{
    interrupted = 1;
}

static void catchinterrupt(bool on)
{
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    if (on) {
        sa.sa_handler = oninterrupt;
        sa.sa_flags = SA_RESETHAND;
    } else {
        sa.sa_handler = SIG_DFL;
    }
    sigaction(SIGINT, &sa, nullptr);
}

/* The folder the running executable lies in. */
static fs::path executablefolder()
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

session::session() : line_(stderr) {}

session::~session()
{
    close();
}

std::string session::open(const commonoptions& o, pumpmode mode)
{
    face_ = o.host;
    mode_ = mode;
    host::reset();
    host::ui::reset();
    host::setcalllog(false);
    host::ui::setclock(false);

    std::error_code ec;
    std::string prefs = o.prefs;
    if (prefs.empty()) {
        winsetwindowsfolder("");
        prefs = winwindowsfolder();
    }
    fs::create_directories(prefs, ec);
    if (!fs::is_directory(prefs, ec))
        return "cannot make the preferences folder " + prefs;
    prefs = fs::absolute(prefs, ec).lexically_normal().string();
    host::setprefsfolder(prefs);
    winsetwindowsfolder(prefs);

    if (!o.root.empty()) {
        if (!fs::is_directory(o.root, ec))
            return "the root folder " + o.root + " is not a folder";
        host::setroot(fs::absolute(o.root, ec).lexically_normal().string());
    }

    fs::path module = executablefolder() / ("morvit" + std::to_string(o.host) + ".so");
    std::string why;
    fn_ = host::ui::loadmodule(module.string(), &why);
    if (fn_ == nullptr)
        return "cannot load the plug-in module: " + why;

    interactive_ = isatty(STDERR_FILENO) == 1;
    alerts_ = errors_ = 0;
    winsetalertobserver([this](const winalert& a) {
        alerts_++;
        message("Morvit Error Alert: " + latintoutf8(a.text));
    });
    host::seterrorobserver([this](const host::reportederror& e) {
        errors_++;
        message("Host error " + std::to_string(e.code) + ": " + latintoutf8(e.what));
    });
    host::ui::setpumpobserver([this] { pumped(); });
    interrupted = 0;
    catchinterrupt(true);
    opened_ = true;
    return {};
}

bool session::activate()
{
    return host::ui::activate(face_, fn_);
}

int setuperror(const std::string& why)
{
    std::fprintf(stderr, "morvit-host: %s\n", oneline(why).c_str());
    std::fflush(stderr);
    return exit_setup;
}

void session::clearprogress()
{
    line_.clear();
}

void session::message(const std::string& text)
{
    line_.clear();
    std::fprintf(stderr, "%s\n", oneline(text).c_str());
    std::fflush(stderr);
}

/* At each pump of a run's loop: a Ctrl-C stops the run (Stop while it is
 * enabled, else a click on the dialog's body, which ends the final wait);
 * a run of the command line that nobody watches leaves its final wait at
 * once; on a terminal the progress line is redrawn. */
void session::pumped()
{
    using host::ui::dialogstep;
    if (interrupted) {
        interrupted = 0;
        bool stop = false;
        std::vector<host::ui::dialogstate> open = host::ui::dialogs();
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            if (it->modal)
                continue;
            for (const host::ui::dialogitem& i : it->items)
                if (i.number == kstopitem)
                    stop = i.enabled;
            break;
        }
        host::ui::modelessstep({dialogstep::click, stop ? kstopitem : kbodyitem, {}, 0});
    }
    if (interactive_)
        line_.update();
    else if (mode_ == pumpmode::import)
        host::ui::modelessstep({dialogstep::click, kbodyitem, {}, 0});
}

std::optional<std::string> session::closingline() const
{
    int32 base = host::ui::ownidbase();
    if (base < 0)
        return std::nullopt;
    const std::vector<host::ui::showntext>& shown = host::ui::shownlog();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (it->id == base + kprogressdialog && it->item == kstatusitem)
            return oneline(winutf16toutf8(it->text));
    return std::nullopt;
}

std::optional<int> closingstatus(const std::string& line)
{
    static const struct {
        const char* word;
        int status;
    } words[] = {
        {"Finished", exit_finished},
        {"Failed", exit_failed},
        {"Cancelled", exit_cancelled},
    };
    for (const auto& w : words) {
        std::string_view word(w.word);
        if (line.compare(0, word.size(), word) != 0)
            continue;
        if (line.size() == word.size() || line[word.size()] == '.' || line[word.size()] == ' ')
            return w.status;
    }
    return std::nullopt;
}

int session::runstatus() const
{
    if (std::optional<std::string> c = closingline())
        if (std::optional<int> s = closingstatus(*c))
            return *s;
    return alerts_ + errors_ > 0 ? exit_failed : exit_finished;
}

void session::close()
{
    if (!opened_)
        return;
    opened_ = false;
    if (host::ui::activeface() != 0)
        host::ui::quit();
    catchinterrupt(false);
    host::ui::setpumpobserver({});
    host::seterrorobserver({});
    winsetalertobserver({});
    line_.clear();
}

}  // namespace app
