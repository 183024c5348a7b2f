/* The set statement: global settings taken into the settings record and
 * the run state, pending settings of the prototype's numbered picture and
 * text boxes, and the master page of the page or spread at the output's
 * insertion point. Divided into the global settings, the box properties,
 * the master, and execsetnode, which evaluates and dispatches. */
#include <cstring>

#include "executor/exec.h"
#include "executor/settings.h"
#include "foundation/hostapi.h"
#include "foundation/hosttext.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "foundation/ustring.h"
#include "language/capture.h"
#include "language/proto.h"
#include "language/tree.h"

/* Measurement ranges of the box properties, in 16.16. */
constexpr xtfixed sizemin = 0x10000;             /* 1 pt */
constexpr xtfixed sizemax = 0x0D800000;          /* 3456 pt */
constexpr xtfixed offsetmin = -0x0D800000;       /* -3456 pt */
constexpr xtfixed scalemin = 0x1999;             /* 0.1 */
constexpr xtfixed scalemax = 0xA0000;            /* 10.0 */
constexpr int32 measurelength = 4;               /* measurement kinds of valuetomeasure */
constexpr int32 measurescale = 101;

constexpr int32 fitmanual = 3;                   /* the highest fit mode */
constexpr int32 masterfirst = 3;                 /* masters are numbered from 3 */
constexpr int32 masternamecap = 256;             /* units of a master name we compare */

/* The name of the symbol as the culprit of a message; -1. */
static int16 nameerror(int16 item, const symbol* s)
{
    return execerror(s->namelen, strq_exec, item, symname(s));
}

static int16 valueerror(int16 item, const value* v)
{
    return execerror(v->length, strq_exec, item, v->text);
}

/* The value as a boolean; 0, or -1 after [E13]. */
static int16 tobool(const value* v, bool* on /* OUT */)
{
    int16 b = 0;
    if (valuetobool(v, &b, true) != 0)
        return -1;
    *on = b != 0;
    return 0;
}

/* ---- global settings ---- */

/* The settings whose handler reads its value from msgbuf. */
static const struct {
    uint16 id;
    int16 (*handler)(void);
} textsettings[] = {
    {bi_filetype, setfiletype},
    {bi_viewfrequency, setviewfrequency},
    {bi_startrecord, setstartrecord},
    {bi_endrecord, setendrecord},
    {bi_fieldseparator, setfieldseparator},
    {bi_fldsep, setfieldseparator},
    {bi_subfieldseparator, setsubfieldseparator},
    {bi_subfldsep, setsubfieldseparator},
    {bi_fieldquote, setfieldquote},
    {bi_recordseparator, setrecordseparator},
    {bi_recsep, setrecordseparator},
};

/* The settings whose handler takes a boolean. */
static const struct {
    uint16 id;
    int16 (*handler)(bool);
} boolsettings[] = {
    {bi_autostart, setautostart},
    {bi_ignoremissingpictures, setignoremissingpictures},
    {bi_defaultisstyled, setdefaultisstyled},
};

/* picturefolders: the list becomes "," and the value. The list holds
 * folderlistunits units besides its NUL, so with the comma the value may
 * have one unit less; a longer value keeps the old list. */
static int16 setfolders(const symbol* prop, const value* v)
{
    if (v->length > ex.maxstrlen || v->length > folderlistunits - 1 || ex.folders == nullptr)
        return nameerror(45, prop);
    ex.folders[0] = ',';
    std::memcpy(ex.folders + 1, v->text, size_t(v->length) * sizeof(tunit));
    ex.folders[v->length + 1] = 0;
    ex.folderlen = v->length + 1;
    return 0;
}

/* worddelimiters (word false) and wordcharacters (word true): codes 32 to
 * 255 become the opposite, then the value's units in that range become
 * what the property names. Codes 0 to 31 keep what they had. */
static void setwordchars(const value* v, bool word)
{
    if (ex.wordchars == nullptr)
        return;
    for (int32 c = 32; c < 256; c++)
        ex.wordchars[c] = word ? 0 : 1;
    for (int32 i = 0; i < v->length; i++) {
        uint32 u = v->text[i];
        if (u >= 32 && u < 256)
            ex.wordchars[u] = word ? 1 : 0;
    }
}

/* The host font of the 8-bit name (256 bytes; the host may write its
 * spelling back); true when known. */
static bool fontbyname(char* name, int16* font /* OUT */)
{
#if MORVIT_HOST == 8
    return findfontbyname(0, name, 0, 0, font);
#else
    return xt.font.findbyname(0, name, 0, 0, font) == 0;
#endif
}

/* randomfonts and sequentialfonts: the known fonts of items 1 to 16 of
 * the comma list become the font list of the run and of the output. */
static void setfonts(const value* v, bool random)
{
    ex.fontcount = 0;
    char name[msgbufsize];
    for (int32 n = 1; n <= execfontmax; n++) {
        if (listitem(n, v->text, v->length, name) != 0)
            break;
        int16 font = 0;
        if (fontbyname(name, &font))
            ex.fonts[ex.fontcount++] = font;
    }
    if (ex.out != nullptr) {
        ex.out->fontcount = uint16(ex.fontcount);
        ex.out->fonts = ex.fonts;
        ex.out->randomfonts = random ? 1 : 0;
    }
}

/* A setting without an object type, by the property's built-in id; 0 or
 * -1. *done tells whether the node is marked done after success. */
static int16 setglobal(const symbol* prop, const value* v, bool* done /* OUT */)
{
    uint16 id = prop->builtin;
    *done = true;
    for (const auto& s : textsettings) {
        if (s.id == id)
            return valuetomsgbuf(v) == 0 && s.handler() == 0 ? 0 : -1;
    }
    bool on = false;
    for (const auto& s : boolsettings) {
        if (s.id == id)
            return tobool(v, &on) == 0 && s.handler(on) == 0 ? 0 : -1;
    }
    int32 n = 0;
    switch (id) {
    case bi_debugtree:
    case bi_debugterse:
        if (tobool(v, &on) != 0)
            return -1;
        (id == bi_debugtree ? debugtree : debugterse) = on ? 1 : 0;
        return 0;
    case bi_filequoting:
        if (tobool(v, &on) != 0)
            return -1;
        xs.format.quote = on ? 34 : -1;
        return 0;
    case bi_pictureposition:
    case bi_picpos:
        if (valuetoint(v, &n) != 0)
            return -1;
        xs.picpos = uint8(n);
        return 0;
    case bi_randomfonts:
    case bi_sequentialfonts:
        setfonts(v, id == bi_randomfonts);
        return 0;
    default:
        break;
    }
    /* run-time settings, never marked done */
    *done = false;
    switch (id) {
    case bi_picturefolders:
        return setfolders(prop, v);
    case bi_worddelimiters:
    case bi_wordcharacters:
        setwordchars(v, id == bi_wordcharacters);
        return 0;
    case bi_itemdelimiter:
        ex.itemdelim = v->length > 0 ? v->text[0] : tunit(',');
        return 0;
    default:
        return nameerror(27, prop);
    }
}

/* ---- picture and text boxes ---- */

/* The box of the number in the list, or null. */
static boxrec* findbox(boxrec* list, int32 number)
{
    for (boxrec* r = list; r != nullptr; r = r->next) {
        if (r->number == number)
            return r;
    }
    return nullptr;
}

/* The run's picture-file record, which a search filled, into the box's
 * file record: its path length + 9 bytes, never more than the record
 * holds. */
static void takepicfile(boxrec* r)
{
    int32 size = xt.mem.gethandlesize(ex.picfilerec);
    const auto* src = static_cast<const char*>(xt.mem.handleaddr(ex.picfilerec));
    if (r->filerec == nullptr || src == nullptr || size <= picfilepathat)
        return;
    int32 room = size < int32(sizeof(picfile)) ? size : int32(sizeof(picfile));
    int32 len = int32(strnlen(src + picfilepathat, size_t(room - picfilepathat - 1)));
    std::memcpy(r->filerec, src, size_t(picfilepathat + len));
    r->filerec->path[len] = 0;
}

/* filename: the named file becomes the box's new picture, found beside
 * the document or in a picture folder; a missing one leaves a
 * placeholder, and is an error unless missing pictures are ignored. */
static int16 setpicfile(boxrec* r, const value* v)
{
    if (valuetomsgbuf(v) != 0)
        return -1;
    char name[msgbufsize];
    std::memcpy(name, msgbuf, msgbufsize);
    name[msgbufsize - 1] = 0;
    r->newfilelevel = ex.level;
    if (picfilesearch(name, ex.picfilerec, &ex.docfolder, ex.folders, ex.folderlen)) {
        takepicfile(r);
        r->placeholder = 0; /* an earlier missing file of this level is replaced */
        return 0;
    }
    r->placeholder = 1;
    int32 len = int32(strnlen(name, msgbufsize - 1));
    if (r->filerec != nullptr) {
        std::memcpy(r->filerec->path, name, size_t(len));
        r->filerec->path[len] = 0;
    }
    if (!ex.ignoremissing)
        return execreport(strq_exec, 33, name, len, 0);
    ex.missingpics++;
    return 0;
}

/* A measurement into the pending field, clamped into [minimum, maximum]. */
static int16 setmeasure(int32* field, const value* v, int32 kind, xtfixed minimum,
                        xtfixed maximum)
{
    xtfixed m = 0;
    if (valuetomeasure(v, &m, kind, minimum, maximum) != 0)
        return -1;
    *field = m;
    return 0;
}

static int16 setint(int32* field, const value* v)
{
    int32 n = 0;
    if (valuetoint(v, &n) != 0)
        return -1;
    *field = n;
    return 0;
}

/* A property of a numbered picture box of the prototype. */
static int16 setpicture(const symbol* prop, const value* v, const value* sel)
{
    int32 number = 0;
    if (valuetoint(sel, &number) != 0)
        return -1;
    boxrec* r = ex.cur != nullptr ? findbox(ex.cur->pictures, number) : nullptr;
    if (r == nullptr)
        return valueerror(25, sel);
    switch (prop->builtin) {
    case bi_filename:
    case bi_fn: return setpicfile(r, v);
    case bi_pictureposition:
    case bi_picpos: return setint(&r->pendingpos, v);
    case bi_width: return setmeasure(&r->pendingwidth, v, measurelength, sizemin, sizemax);
    case bi_height: return setmeasure(&r->pendingheight, v, measurelength, sizemin, sizemax);
    case bi_xscale: return setmeasure(&r->pendingxscale, v, measurescale, scalemin, scalemax);
    case bi_yscale: return setmeasure(&r->pendingyscale, v, measurescale, scalemin, scalemax);
    case bi_xoffset: return setmeasure(&r->pendingxoffset, v, measurelength, offsetmin, sizemax);
    case bi_yoffset: return setmeasure(&r->pendingyoffset, v, measurelength, offsetmin, sizemax);
    case bi_xmargin: return setmeasure(&r->pendingxmargin, v, measurelength, offsetmin, sizemax);
    case bi_ymargin: return setmeasure(&r->pendingymargin, v, measurelength, offsetmin, sizemax);
    case bi_pictureimportoptions: return setint(&r->pendingoptions, v);
    default: return nameerror(27, prop);
    }
}

/* A property of a numbered text box of the prototype: fit takes a fit
 * mode, every other property is accepted and does nothing. */
static int16 settextbox(const symbol* prop, const value* v, const value* sel)
{
    int32 number = 0;
    if (valuetoint(sel, &number) != 0)
        return -1;
    boxrec* r = ex.cur != nullptr ? findbox(ex.cur->textboxes, number) : nullptr;
    if (r == nullptr)
        return valueerror(51, sel);
    if (prop->builtin != bi_fit)
        return 0;
    int32 mode = 0;
    if (valuetoint(v, &mode) != 0)
        return -1;
    if (mode < 0 || mode > fitmanual)
        return execerror(0, strq_exec, 52, nullptr);
    r->fitmode = mode;
    return 0;
}

/* ---- the master of a page or spread ---- */

/* Whether either name form of master m is the value, ignoring case. */
static bool mastermatches(xtdocref doc, int32 m, const value* v)
{
    tunit name[masternamecap];
    int32 (*const forms[])(xtdocref, int32, tunit*, int32) = {getmastername, getmasteraltname};
    for (auto form : forms) {
        if (form(doc, m, name, masternamecap) != 0)
            continue;
        if (ustrnlen(name, masternamecap) == v->length &&
            ustrncasecmp(name, v->text, v->length) == 0)
            return true;
    }
    return false;
}

/* The master index the value names: a whole number n is master n + 2,
 * anything else a master's name; 0 when none. An empty value names none. */
static int32 masterindex(const value* v)
{
    int32 count = mastercount();
    double n = 0;
    if (valuetonumber(v, &n, true, false, false) == 0) {
        double index = n + 2;
        return index >= masterfirst && index <= count ? int32(index) : 0;
    }
    if (v->length == 0)
        return 0;
    xtdocref doc = curdocid();
    for (int32 m = masterfirst; m <= count; m++) {
        if (mastermatches(doc, m, v))
            return m;
    }
    return 0;
}

/* master and firstmaster of a page or spread: applied after the queued
 * output is written. A master that cannot be applied while no box is
 * current leaves the host in a state it cannot go on from: it is asked to
 * quit, and the statement goes on. */
static int16 setmaster(const symbol* prop, const value* v, bool page)
{
    outsync(ex.out);
    int32 index = masterindex(v);
    if (index == 0)
        return valueerror(35, v);
    if (outsetmaster(ex.out, index, prop->builtin == bi_firstmaster, page))
        return 0;
    if (xt.box.curbox() != 0)
        return valueerror(36, v);
    valueerror(37, v);
    xt.cmd.prepare(0);
    xt.cmd.run(hostcmd_quit);
    return 0;
}

/* A property of an object, by the object type's built-in id. */
static int16 setobject(const symbol* prop, const symbol* type, const value* v, const value* sel)
{
    switch (type->builtin) {
    case bi_picture:
    case bi_pic:
    case bi_picturebox:
    case bi_pictureframe:
        return setpicture(prop, v, sel);
    case bi_textbox:
    case bi_textframe:
        return settextbox(prop, v, sel);
    case bi_page:
    case bi_spread:
        if (prop->builtin != bi_master && prop->builtin != bi_firstmaster)
            return nameerror(27, prop);
        if (ex.out == nullptr)
            return checkfailed("execsetnode");
        return setmaster(prop, v, type->builtin == bi_page);
    default:
        return nameerror(28, type);
    }
}

/* ---- the statement ---- */

/* set -> property node (op1: property, op2: object type or null, op3:
 * selector), value (op2). In declaration mode only a global setting
 * without an object type runs, with constant expressions; every other set
 * answers 0 there and runs when the record reaches it. */
stmtresult execsetnode(node* n, bool declaration)
{
    node* target = n != nullptr ? n->op1 : nullptr;
    if (target == nullptr || target->kind != nk_property || target->op1 == nullptr ||
        target->op1->ident == nullptr || n->op2 == nullptr ||
        (target->op2 != nullptr && (target->op2->ident == nullptr || target->op3 == nullptr)))
        return checkfailed("execsetnode");
    const symbol* prop = target->op1->ident;
    const symbol* type = target->op2 != nullptr ? target->op2->ident : nullptr;
    if (declaration && ((prop->flags & sf_global) == 0 || type != nullptr))
        return sr_done;

    value v{};
    value sel{};
    if (execexprnode(n->op2, &v, declaration) != 0)
        return sr_error;
    if (type != nullptr && execexprnode(target->op3, &sel, declaration) != 0)
        return sr_error;

    /* the values may view record texts while the host allocates */
    uint16 views = uint16(v.flags | sel.flags);
    execlockrecords(views);
    bool done = false;
    int16 result = type == nullptr ? setglobal(prop, &v, &done) : setobject(prop, type, &v, &sel);
    execunlockrecords(views);
    if (result != 0)
        return sr_error;
    if (done)
        n->flags |= nf_done;
    return sr_done;
}
