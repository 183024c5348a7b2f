/* The global `set` handlers, which take a value from msgbuf (or a boolean)
 * into the in-memory settings for one run, and the two executor hooks on
 * the run's data source: its name for `fileinfo` and the file of `open`. */
#include <cstring>

#include "executor/settings.h"
#include "foundation/files.h"
#include "foundation/messages.h"

importsource importsrc;

/* [Mn] is item n + 1 of the general list. */
static constexpr int16 generalmsg(int n)
{
    return int16(n + 1);
}

/* Shows the message as a warning; -1. */
static int16 refuse(int n)
{
    return alertwarning(getmsg(strq_general, generalmsg(n)));
}

/* The file-type keywords, in the order they are tried, and their presets. */
static const struct {
    int16 item;
    int32 preset;
} filetypes[] = {
    {1, preset_comma}, /* comma */
    {2, preset_comma}, /* csv */
    {3, preset_tab},   /* tab */
    {4, preset_tab},   /* tsv */
    {5, preset_merge}, /* merge */
    {6, preset_works}, /* works */
};

constexpr int16 endrecordkeywords = 6; /* items of the end-record list */

/* filetype -> a value that begins with one of the keywords */
int16 setfiletype(void)
{
    for (const auto& type : filetypes) {
        if (msgbufhaskeyword(strq_filetypes, type.item)) {
            setdelimpreset(&xs.format, type.preset);
            return 0;
        }
    }
    return refuse(7);
}

/* viewfrequency -> integer; its sign chooses the view mode */
int16 setviewfrequency(void)
{
    int32 n = 0;
    if (!msgbufparseint(&n))
        return refuse(17);
    xs.viewevery = n;
    xs.viewmode = n < 0 ? viewmode_noredraw : n == 0 ? viewmode_none : viewmode_every;
    return 0;
}

/* startrecord -> integer above 0 */
int16 setstartrecord(void)
{
    int32 n = 0;
    if (!msgbufparseint(&n) || n <= 0)
        return refuse(19);
    xs.firstrecord = n;
    return 0;
}

/* endrecord -> end-record keyword | integer above 0 */
int16 setendrecord(void)
{
    for (int16 item = 1; item <= endrecordkeywords; item++) {
        if (msgbufiskeyword(strq_endrecord, item)) {
            xs.lastrecord = 0;
            return 0;
        }
    }
    int32 n = 0;
    if (!msgbufparseint(&n) || n <= 0)
        return refuse(20);
    xs.lastrecord = n;
    return 0;
}

/* A character code into the field of the block: none or a code;
 * a malformed one is refused with message n. */
static int16 setcharspec(int16 dataformat::*field, int n)
{
    int16 c = parsecharspec();
    if (c < -1)
        return refuse(n);
    xs.format.*field = c;
    return 0;
}

int16 setfieldseparator(void)
{
    return setcharspec(&dataformat::fieldsep, 21);
}

int16 setsubfieldseparator(void)
{
    return setcharspec(&dataformat::subfieldsep, 22);
}

int16 setrecordseparator(void)
{
    return setcharspec(&dataformat::recordsep, 23);
}

int16 setfieldquote(void)
{
    return setcharspec(&dataformat::quote, 24);
}

static void setoption(uint16 bit, bool on)
{
    xs.options = on ? uint16(xs.options | bit) : uint16(xs.options & ~bit);
}

int16 setautostart(bool on)
{
    setoption(xsopt_autostart, on);
    return 0;
}

int16 setignoremissingpictures(bool on)
{
    setoption(xsopt_ignoremissing, on);
    return 0;
}

int16 setdefaultisstyled(bool on)
{
    setoption(xsopt_styled, on);
    return 0;
}

/* ---- the data source ---- */

/* The words for the clipboard and the pasteboard in the status list. */
constexpr int16 status_clipboard = 27;
constexpr int16 status_pasteboard = 28;

/* sourcename: a data file not named yet gives empty text too. */
void sourcename(int32 which, int32 form)
{
    msgbuf[0] = 0;
    if (which == 0) {
        char name[msgbufsize];
        if (form == 2)
            docnameandfolder(0, name, msgbuf);
        else
            docnameandfolder(0, msgbuf, nullptr);
        return;
    }
    if (which != 1)
        return;
    switch (importsrc.kind) {
    case source_file:
        if (importsrc.datafile.name[0] == 0)
            return;
        if (form == 2)
            specfullpath(&importsrc.datafile, msgbuf);
        else
            specname(&importsrc.datafile, msgbuf);
        return;
    case source_clipboard:
        getmsg(strq_status, status_clipboard);
        return;
    case source_pasteboard:
        getmsg(strq_status, status_pasteboard);
        return;
    default:
        return;
    }
}

int16 setsourcefile(void)
{
    filespec doc{};
    filespec* data = &importsrc.datafile;
    if (docfilespec(0, &doc)) {
        data->volume = doc.volume;
        data->folder = doc.folder;
    } else {
        data->volume = 0;
        data->folder = 0;
    }
    size_t n = strnlen(msgbuf, msgbufsize - 1);
    std::memcpy(data->name, msgbuf, n);
    data->name[n] = 0;
    return 0;
}
