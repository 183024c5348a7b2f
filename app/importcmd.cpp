/* The import command: the document and the import's source are set up as
 * a user would set them up, the menu command runs, and the run's end is
 * told by the closing line of its progress dialog. */
#include "app/commands.h"

#include <cstdio>
#include <filesystem>

#include "app/storyprint.h"
#include "app/texts.h"
#include "host/docfile/docfile.h"
#include "host/host.h"
#include "host/ui/ui.h"
#include "win/winstandin.h"

namespace app {

namespace fs = std::filesystem;

/* The file's text as UTF-16 units (a byte-order mark at the start is no
 * text of the file's); false with *why set when the file cannot be read or
 * is not UTF-8. */
static bool readutf8(const std::string& path, std::u16string* units, std::string* why)
{
    std::string bytes;
    if (!readfile(path, &bytes, why))
        return false;
    if (!utf8tounits(bytes, units)) {
        *why = path + " is not UTF-8 text";
        return false;
    }
    if (!units->empty() && (*units)[0] == u'\uFEFF')
        units->erase(0, 1);
    return true;
}

/* The prototype file's text as a story: UTF-8, each line end (CRLF or LF)
 * one paragraph return. */
static bool prototypetext(const std::string& path, std::u16string* out, std::string* why)
{
    std::u16string units;
    if (!readutf8(path, &units, why))
        return false;
    out->clear();
    out->reserve(units.size());
    for (size_t i = 0; i < units.size(); i++) {
        if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n')
            continue;
        out->push_back(units[i] == u'\n' ? u'\r' : units[i]);
    }
    return true;
}

/* The file's text on the clipboard as Unicode text. */
static bool putonclipboard(const std::string& path, std::string* why)
{
    std::u16string units;
    if (!readutf8(path, &units, why))
        return false;
    if (!host::ui::setclipboardtext(&units)) {
        *why = "cannot put " + path + " on the clipboard: the clipboard is busy";
        return false;
    }
    return true;
}

static std::string absolute(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

int importcommand(const commonoptions& common, const importoptions& o)
{
    std::string why;
    std::u16string prototype;
    if (!o.prototype.empty() && !prototypetext(o.prototype, &prototype, &why))
        return setuperror(why);

    session s;
    why = s.open(common, pumpmode::import);
    if (!why.empty())
        return setuperror(why);
    if (!s.activate())
        return setuperror("the plug-in refused to be activated");

    xtdocref doc = 0;
    if (!o.prototype.empty()) {
        host::document& d = host::newdocument();
        host::addtextbox(d, std::move(prototype));
        doc = d.ref;
    } else {
        host::docload loaded = host::load(o.doc);
        if (loaded.doc == nullptr)
            return setuperror("cannot load " + o.doc + ": " + loaded.error);
        doc = loaded.doc->ref;
    }

    std::u16string item = u"Import from File...";
    if (!o.clipboard.empty()) {
        if (!putonclipboard(o.clipboard, &why))
            return setuperror(why);
        item = u"Import from Clipboard";
    } else if (o.pasteboard) {
        item = u"Import from Pasteboard";
    } else if (!o.data.empty()) {
        host::ui::planfiledialog({host::ui::fileanswer::choose, {absolute(o.data)}, 0});
    }

    why = host::ui::choosemenu({u"Morvit", item});
    if (!why.empty())
        return setuperror("cannot choose " + winutf16toutf8(item) + ": " + why);
    host::ui::pump();
    /* a run that asked the host to quit ends the session as a quit does */
    if (host::quitrequested() && host::ui::activeface() != 0)
        host::ui::quit();

    int status = s.runstatus();
    std::optional<std::string> closing = s.closingline();
    if (closing && !closingstatus(*closing))
        closing.reset();

    bool failed = false;
    s.clearprogress();
    if (o.print) {
        host::box* b = host::curbox();
        host::story* st = b ? host::boxstory(b->ref) : nullptr;
        if (st == nullptr) {
            s.message("morvit-host: no current text box to print");
            failed = true;
        } else if (!printstory(*st, stdout)) {
            s.message("morvit-host: cannot write the story to standard output");
            failed = true;
        }
    }
    if (!o.save.empty()) {
        host::document* d = host::finddocument(doc);
        std::string error;
        if (d == nullptr) {
            s.message("morvit-host: the document is gone; nothing saved");
            failed = true;
        } else if (!host::save(*d, o.save, &error)) {
            s.message("morvit-host: cannot save " + o.save + ": " + error);
            failed = true;
        }
    }
    s.close();
    if (closing)
        s.message(*closing);
    return failed ? exit_setup : status;
}

}  // namespace app
