/* morvit-host: the stand-in host as a command line. It runs an import on
 * a fresh document holding a prototype, or on a document file, or runs a
 * script of the host's script language. */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "app/commands.h"

/* A standard descriptor the caller left closed is opened on /dev/null, so
 * that no file the run opens (the preferences file) takes its number and
 * gets the story or the messages written into it. Standard output is
 * opened for reading only: printing to it then fails and is reported. */
static bool reservestandardfds()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        int got = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
        if (got < 0)
            return false;
        if (got != fd) {
            dup2(got, fd);
            close(got);
        }
    }
    return true;
}

int main(int argc, char** argv)
{
    if (!reservestandardfds())
        return app::setuperror("cannot open /dev/null for a closed standard descriptor");

    CLI::App cli{"The Morvit host: runs imports and scripts with the Morvit plug-in.",
                 "morvit-host"};
    cli.fallthrough();
    cli.require_subcommand(1);

    app::commonoptions common;
    cli.add_option("--host", common.host, "The host face, and the module of that build")
        ->check(CLI::IsMember({8, 7, 6}))
        ->default_val(8);
    cli.add_option("--prefs", common.prefs,
                   "The preferences and Windows folder (default: $XDG_CONFIG_HOME/morvit, "
                   "else ~/.config/morvit)");
    cli.add_option("--root", common.root, "The folder that C:\\ stands for (default: /)");

    app::importoptions imp;
    CLI::App* import = cli.add_subcommand("import", "Runs an import and reports how it ended");
    CLI::Option* proto = import->add_option(
        "--prototype", imp.prototype, "A UTF-8 text: the story of a fresh document's text box");
    CLI::Option* doc = import->add_option("--doc", imp.doc, "A document file to import into");
    proto->excludes(doc);
    CLI::Option* data =
        import->add_option("--data", imp.data, "Import from File, with this file chosen");
    CLI::Option* clip = import->add_option(
        "--clipboard", imp.clipboard, "Import from Clipboard, with this UTF-8 file's text on it");
    CLI::Option* paste =
        import->add_flag("--pasteboard", imp.pasteboard, "Import from Pasteboard");
    data->excludes(clip)->excludes(paste);
    clip->excludes(paste);
    import->add_option("--save", imp.save, "Writes the document to this file after the run");
    import->add_flag("--print", imp.print, "Prints the current story after the run");

    std::string script, scriptdoc;
    CLI::App* run = cli.add_subcommand("run", "Runs a script of the host's script language");
    run->add_option("SCRIPT", script, "The script file")->required();
    run->add_option("--doc", scriptdoc, "A document file loaded first (current)");

    try {
        cli.parse(argc, argv);
        if (import->parsed() && proto->count() + doc->count() == 0)
            throw CLI::RequiredError("--prototype or --doc");
    } catch (const CLI::Success& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        what = what.substr(0, what.find('\n'));
        return app::setuperror(what + " (see --help)");
    }
    if (import->parsed())
        return app::importcommand(common, imp);
    return app::runcommand(common, script, scriptdoc);
}
