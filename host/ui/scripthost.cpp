/* Script commands on the host's side of a run: what the next open-file
 * dialog answers, the pages of the current document and where the current
 * box lies, chains and overflow, and the expectations of the errors the
 * plug-in reported to the host and of the closing line of a run. */
#include <algorithm>

#include "host/host.h"
#include "host/model/document.h"
#include "host/model/spreads.h"
#include "host/services/services.h"
#include "host/ui/scriptrun.h"
#include "win/winstandin.h"

namespace host::ui {

constexpr int32 kmaxscriptpages = 100000; /* pages a script may give a document */

/* file "path" ... | file none | file cancel | file fail CODE */
std::string dofile(runner&, const line& l)
{
    fileanswer a;
    int32 code = 0;
    if (isbare(l, 1, "none") && l.words.size() == 2) {
        a.what = fileanswer::choose;
    } else if (isbare(l, 1, "cancel") && l.words.size() == 2) {
        a.what = fileanswer::cancel;
    } else if (isbare(l, 1, "fail") && l.words.size() == 3 && int32at(l, 2, &code) &&
               code != 0) {
        a.what = fileanswer::fail;
        a.code = code;
    } else {
        size_t end = 0;
        std::vector<std::u16string> paths = textsfrom(l, 1, &end);
        if (paths.empty() || end != l.words.size())
            return "expected: file \"path\" ... | file none | file cancel | file fail CODE";
        for (const std::u16string& p : paths) {
            if (p.empty())
                return "a file's path is empty";
            if (p.find(u'\0') != std::u16string::npos)
                return "a file's path holds a NUL";
            a.files.push_back(winutf16toutf8(p));
        }
    }
    planfiledialog(std::move(a));
    return {};
}

/* The current box, or why there is none. */
static box* currentbox(std::string* why)
{
    box* b = curbox();
    if (b == nullptr)
        *why = "no current box";
    return b;
}

/* place PAGE | place pasteboard [SPREAD] */
std::string doplace(runner&, const line& l)
{
    std::string why;
    box* b = currentbox(&why);
    int32 n = 0;
    bool board = isbare(l, 1, "pasteboard");
    bool ok = board ? (l.words.size() == 2 || (l.words.size() == 3 && int32at(l, 2, &n)))
                    : l.words.size() == 2 && int32at(l, 1, &n);
    if (!ok)
        return "expected: place PAGE | place pasteboard [SPREAD]";
    if (b == nullptr)
        return why;
    const document* d = finddocument(b->doc);
    if (board) {
        int32 spreads = std::max(1, spreadcount(*d));
        int32 spread = l.words.size() == 3 ? n : 1;
        if (spread < 1 || spread > spreads)
            return "no spread " + std::to_string(spread) + ": the document has " +
                   std::to_string(spreads);
        setboxplace(*b, 0, spread);
        return {};
    }
    if (n < 1 || n > int32(d->pages.size()))
        return "no page " + std::to_string(n) + ": the document has " +
               std::to_string(d->pages.size());
    setboxplace(*b, n, 1);
    return {};
}

/* pages N: pages on master 3 are added until the document has N (none
 * are taken away) */
std::string dopages(runner&, const line& l)
{
    int32 n = 0;
    if (l.words.size() != 2 || !int32at(l, 1, &n) || n < 1 || n > kmaxscriptpages)
        return "expected: pages N (1 to " + std::to_string(kmaxscriptpages) + ")";
    document* d = curdocument();
    if (d == nullptr)
        return "no current document";
    while (int32(d->pages.size()) < n)
        if (addpage(*d, 3) < 0)
            return "the document has no master 3 to add pages on";
    return {};
}

/* facing on|off */
std::string dofacing(runner&, const line& l)
{
    if (l.words.size() != 2 || !(isbare(l, 1, "on") || isbare(l, 1, "off")))
        return "expected: facing on|off";
    document* d = curdocument();
    if (d == nullptr)
        return "no current document";
    d->facing = isbare(l, 1, "on");
    return {};
}

/* chainbox: a new empty text box after the last box of the current box's
 * chain (on page 1, or the pasteboard when the document has no pages),
 * made current */
std::string dochainbox(runner&, const line& l)
{
    if (l.words.size() != 1)
        return "expected: chainbox";
    std::string why;
    box* b = currentbox(&why);
    if (b == nullptr)
        return why;
    if (b->kind != boxkind_text || b->story == 0 || b->cellkind != 0 || b->intable != 0)
        return "the current box is no text box with a story of its own chain";
    box* last = b;
    for (size_t k = 0; last->next != 0 && k < size_t(kmaxchainwalk); ++k) {
        box* n = findbox(last->next);
        if (n == nullptr)
            break;
        last = n;
    }
    xtboxref lastref = last->ref;
    document* d = finddocument(b->doc);
    box& made = addtextbox(*d, std::u16string());
    if (d->pages.empty())
        setboxpage(made, 0);
    if (!chainboxes(*findbox(lastref), made))
        return "the box could not be chained";
    return {};
}

/* overflow on|off */
std::string dooverflow(runner&, const line& l)
{
    if (l.words.size() != 2 || !(isbare(l, 1, "on") || isbare(l, 1, "off")))
        return "expected: overflow on|off";
    std::string why;
    box* b = currentbox(&why);
    if (b == nullptr)
        return why;
    setoverflow(b->ref, isbare(l, 1, "on"));
    return {};
}

/* The text of a reported error, for messages and comparisons. */
static std::u16string errortext(const reportederror& e)
{
    return latinctext(e.what.c_str(), e.what.size());
}

std::string expecthosterror(runner& r, const line& l)
{
    const std::vector<reportederror>& log = errorlog();
    if (isbare(l, 1, "no")) {
        if (l.words.size() != 3)
            return "expected: expect no hosterror";
        if (log.size() > r.errorsseen)
            return "a host error: " + std::to_string(log[r.errorsseen].code) + " " +
                   shown(errortext(log[r.errorsseen]));
        return {};
    }
    bool contains = isbare(l, 3, "contains");
    int32 code = 0;
    std::u16string want;
    if (l.words.size() != (contains ? 5u : 4u) || !int32at(l, 2, &code) ||
        !textat(l, contains ? 4 : 3, &want))
        return "expected: expect hosterror CODE [contains] \"text\"";
    if (log.size() <= r.errorsseen)
        return "no host error came; expected " + std::to_string(code) + " " + shown(want);
    const reportederror& e = log[r.errorsseen++];
    std::u16string got = errortext(e);
    bool ok = e.code == code &&
              (contains ? got.find(want) != std::u16string::npos : got == want);
    return ok ? std::string()
              : "the host error was " + std::to_string(e.code) + " " + shown(got) +
                    ", expected " + std::to_string(code) + " " + shown(want);
}

/* expect closing "text": the last text that status item 3 of the run's
 * modeless dialog showed; that dialog is the front-most modeless one still
 * open, else the one the plug-in closed last during this script. */
std::string expectclosing(runner& r, const line& l)
{
    constexpr int32 kstatusitem = 3;
    std::u16string want;
    if (l.words.size() != 3 || !textat(l, 2, &want))
        return "expected: expect closing \"text\"";
    int32 id = -1, serial = 0;
    std::vector<dialogstate> open = dialogs();
    for (auto it = open.rbegin(); it != open.rend() && id < 0; ++it)
        if (!it->modal) {
            id = it->id;
            serial = it->serial;
        }
    const std::vector<dialogevent>& log = dialoglog();
    for (size_t i = log.size(); id < 0 && i > r.dialogstart; --i)
        if (log[i - 1].what == "closed") {
            id = log[i - 1].id;
            serial = log[i - 1].serial;
        }
    if (id < 0)
        return "no modeless dialog ran";
    std::string name = "dialog " + std::to_string(id - std::max(0, ownidbase()));
    const std::vector<showntext>& shownlog = host::ui::shownlog();
    for (auto it = shownlog.rbegin(); it != shownlog.rend(); ++it) {
        if (it->serial != serial || it->item != kstatusitem)
            continue;
        return it->text == want ? std::string()
                                : name + " closed with " + shown(it->text) + ", expected " +
                                      shown(want);
    }
    return name + " showed no status text";
}

}  // namespace host::ui
