/* One run of the host application: the host set up fresh, the plug-in's
 * module loaded for the face asked for, the observers that put alerts,
 * host error reports and the progress line on standard error, Ctrl-C, and
 * the exit status a run ends with. */
#pragma once

#include <optional>
#include <string>

#include "app/progressline.h"
#include "host/ui/ui.h"

namespace app {

/* Exit statuses. */
enum : int { exit_finished = 0, exit_failed = 1, exit_cancelled = 2, exit_setup = 3 };

/* The options every command takes. */
struct commonoptions {
    int host = 8;        /* the face, and the module of that build */
    std::string prefs;   /* the preferences and Windows folder; empty: the default */
    std::string root;    /* the folder C:\ stands for; empty: "/" */
};

/* What the application does at each pump of a run's loop. */
enum class pumpmode {
    import, /* a run of the command line: the final wait ends at once unless interactive */
    script, /* a script drives the dialogs itself */
};

class session {
public:
    session();
    ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    /* Sets the host up and loads the module; empty, or why it could not. */
    std::string open(const commonoptions& o, pumpmode mode);
    /* Activates the plug-in; false when it refused. */
    bool activate();
    /* The face and the plug-in's export, for scripts. */
    int face() const { return face_; }
    host::ui::activatefn export_() const { return fn_; }

    /* The text as one line on standard error (the progress line is taken
     * off first). */
    void message(const std::string& text);
    /* Takes the progress line off the terminal before other output. */
    void clearprogress();

    /* The last text the progress dialog's status item showed, as UTF-8;
     * nothing when the dialog never showed one. */
    std::optional<std::string> closingline() const;
    /* The exit status of an import run: by the closing line's first word
     * when it has one; otherwise failed when an alert or a host error
     * came, else finished. */
    int runstatus() const;

    /* Quits the plug-in when it is still active, takes the observers off
     * and clears the progress line. */
    void close();

private:
    void pumped();
    int face_ = 8;
    host::ui::activatefn fn_ = nullptr;
    pumpmode mode_ = pumpmode::import;
    bool interactive_ = false;
    bool opened_ = false;
    progressline line_;
    int alerts_ = 0;
    int errors_ = 0;
};

/* The first word of a closing line as an exit status; nothing for a text
 * that is no closing line. */
std::optional<int> closingstatus(const std::string& line);

/* A usage or set-up error: its one-line reason on standard error; answers
 * exit_setup. */
int setuperror(const std::string& why);

}  // namespace app
