/* The run state of the executor and its run cycle: the set-up of a run (the
 * record window, the default field names, the built-in words, `it`, the
 * character tables and the output context), the declarations, the start of
 * the output, the step of the previous/current/next record window, the end
 * of the output and the tear-down; and the texts of record fields and
 * variables the statements read. */
#include "executor/exec.h"

#include <cstring>

#include "foundation/arena.h"
#include "foundation/encodings.h"
#include "foundation/files.h"
#include "foundation/hostapi.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "foundation/ustring.h"
#include "language/proto.h"
#include "language/tree.h"
#include "win/windows.h"

tunit runtrue[runwordcap];
tunit runfalse[runwordcap];
tunit runopen[runchevroncap];
tunit runclose[runchevroncap];
uint16 debugtree;
uint16 debugterse;
execstate ex;

constexpr int32 picfilebytes = 264;  /* the file searches' scratch record */
constexpr int32 tablebytes = 256;    /* one entry per code 0-255 */
constexpr int32 builtinnamemax = 32; /* units of a built-in word's name */

/* The value texts of the built-in words. They are shared by every symbol
 * that names them and never written. */
static tunit emptytext[1] = {0};
static tunit tabtext[2] = {9, 0};
static tunit returntext[2] = {13, 0};
static tunit quotetext[2] = {34, 0};
static tunit picpostexts[7][2] = {{'0', 0}, {'1', 0}, {'2', 0}, {'3', 0},
                                  {'4', 0}, {'5', 0}, {'6', 0}};
static tunit fittexts[4][2] = {{'0', 0}, {'1', 0}, {'2', 0}, {'3', 0}};

void loadruntexts(void)
{
    debugtree = 0;
    debugterse = 1;
    loadstrqustring(runtrue, runwordcap, strq_runtexts, 1);
    loadstrqustring(runfalse, runwordcap, strq_runtexts, 2);
    loadstrqustring(runopen, runchevroncap, strq_runtexts, 3);
    loadstrqustring(runclose, runchevroncap, strq_runtexts, 4);
}

/* ---- set-up and tear-down ---- */

/* Frees every host block of the run state and clears the state: after it
 * nothing of the run is left. The `it` buffer goes with the arena. */
static void execfreeall(void)
{
    if (ex.out != nullptr)
        outfree(ex.out);
    for (recslot& s : ex.slots) {
        xt.mem.disposeptr(s.fields);
        xt.mem.disposehandle(s.text);
    }
    xt.mem.disposehandle(ex.picfilerec);
    xt.mem.disposeptr(ex.folders);
    xt.mem.disposeptr(ex.wordchars);
    xt.mem.disposeptr(ex.uppertab);
    xt.mem.disposeptr(ex.lowertab);
    ex = execstate{};
}

/* The default field names "a" to "z" for the fields 0 to 25. */
static int16 defaultfields(void)
{
    for (int32 i = 0; i < initialfieldslots; i++) {
        tunit name = tunit('a' + i);
        symbol* s = symlookup(1, &name);
        if (s == nullptr)
            return -1;
        s->kind = sk_field;
        s->flags |= sf_field;
        s->value.index = i;
    }
    return 0;
}

struct keyworddef {
    int16 id;
    tunit* text;  /* null: the empty text */
};

/* The built-in words in the order they are entered, with their texts. */
static int16 enterkeywords(void)
{
    const int16 plain1[] = {1, 2, 3, 4, 14, 5, 6, 7, 8};
    const keyworddef valued[] = {
        {9, runtrue}, {10, runfalse}, {11, runopen}, {12, runclose},
        {29, tabtext}, {30, returntext}, {31, quotetext},
        {39, picpostexts[0]}, {40, picpostexts[1]}, {41, picpostexts[2]},
        {42, picpostexts[3]}, {43, picpostexts[4]}, {44, picpostexts[5]},
        {45, picpostexts[6]},
    };
    const keyworddef fits[] = {
        {91, fittexts[0]}, {92, fittexts[1]}, {93, fittexts[2]}, {94, fittexts[3]},
        {95, nullptr}, {96, nullptr},
    };
    auto global = [](int32 id) {
        switch (id) {
        case bi_debugtree: case bi_debugterse: case bi_filetype: case bi_viewfrequency:
        case bi_startrecord: case bi_endrecord: case bi_autostart: case bi_filequoting:
        case bi_pictureposition: case bi_picpos: case bi_ignoremissingpictures:
        case bi_randomfonts: case bi_sequentialfonts: case bi_defaultisstyled:
            return true;
        default:
            return id >= bi_fieldseparator && id <= bi_recsep;
        }
    };
    auto enter = [&](int32 id, tunit* text) {
        symbol* s = execkeyword(id, text != nullptr ? text : emptytext, global(id));
        if (id == bi_it)
            ex.it = s;
        return s != nullptr;
    };
    for (int16 id : plain1)
        if (!enter(id, nullptr))
            return -1;
    for (int32 id = 15; id <= 28; id++)
        if (!enter(id, nullptr))
            return -1;
    for (const keyworddef& k : valued)
        if (!enter(k.id, k.text))
            return -1;
    for (int32 id = 32; id <= 38; id++)
        if (!enter(id, nullptr))
            return -1;
    for (int32 id = 46; id <= 71; id++)
        if (!enter(id, nullptr))
            return -1;
    for (int32 id = 82; id <= 90; id++)
        if (!enter(id, nullptr))
            return -1;
    for (const keyworddef& k : fits)
        if (!enter(k.id, k.text))
            return -1;
    return 0;
}

/* The word-character table and the two case tables. */
static void buildtables(void)
{
    for (int32 c = 0; c < tablebytes; c++) {
        ex.wordchars[c] = c <= 32 || c == 127 ? 0 : 1;
        ex.uppertab[c] = uint8(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        ex.lowertab[c] = uint8(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
}

int16 execinit(void)
{
    ex = execstate{};
    ex.recnum = 0;
    ex.fieldcap = initialfieldslots;
    for (recslot& s : ex.slots) {
        s.fields = static_cast<fieldslot*>(
            xt.mem.newptr(ex.fieldcap * int32(sizeof(fieldslot)), 1));
        if (s.fields == nullptr)
            break;
        s.text = xt.mem.newhandle(recordtextbytes, 0);
        if (s.text == 0)
            break;
        clearfieldslots(s.fields, ex.fieldcap);
    }
    bool ok = ex.slots[slot_next].text != 0;
    ok = ok && defaultfields() == 0 && enterkeywords() == 0;
    if (ok) {
        /* `it` becomes a variable with a buffer of its own size. */
        tunit* buf = static_cast<tunit*>(memalloc((itunits + 1) * int32(sizeof(tunit))));
        ok = ex.it != nullptr && ex.it->kind == sk_builtin && buf != nullptr;
        if (ok) {
            ex.it->kind = sk_variable;
            ex.it->flags |= sf_variable;
            ex.it->value.text = buf;
            ex.it->vallen = 0;
        }
    }
    if (ok) {
        ex.picfilerec = xt.mem.newhandle(picfilebytes, 1);
        ex.folders = static_cast<tunit*>(
            xt.mem.newptr((folderlistunits + 1) * int32(sizeof(tunit)), 1));
        ok = ex.picfilerec != 0 && ex.folders != nullptr;
    }
    if (ok) {
        ex.folders[0] = ',';
        ex.folders[1] = 0;
        ex.folderlen = 1;
        ex.itemdelim = ',';
        ex.wordchars = static_cast<uint8*>(xt.mem.newptr(tablebytes, 0));
        ex.uppertab = static_cast<uint8*>(xt.mem.newptr(tablebytes, 0));
        ex.lowertab = static_cast<uint8*>(xt.mem.newptr(tablebytes, 0));
        ok = ex.wordchars != nullptr && ex.uppertab != nullptr && ex.lowertab != nullptr;
    }
    if (ok) {
        buildtables();
        ex.out = outnew();
        ok = ex.out != nullptr;
    }
    if (!ok) {
        execfreeall();
        return -1;
    }
    ex.tablecolumns = 0;
    localeseparators();
    ex.tablemetrics = 0;
    return 0;
}

symbol* execkeyword(int32 id, tunit* value, bool global)
{
    if (id < 1 || id > INT16_MAX)
        return nullptr;
    const char* word = getmsg(strq_builtins, int16(id));
    tunit name[builtinnamemax];
    int32 cap = builtinnamemax;
    if (!bytestounicode(word, int32(std::strlen(word)), name, &cap, enc_winlatin) || cap == 0)
        return nullptr;
    symbol* s = symlookup(cap, name);
    if (s == nullptr)
        return nullptr;
    /* A language keyword keeps its token code. */
    if (s->kind == sk_keyword)
        return s;
    s->builtin = uint16(id);
    if (global)
        s->flags |= sf_global;
    else
        s->flags &= uint16(~sf_global);
    s->kind = sk_builtin;
    s->value.text = value != nullptr ? value : emptytext;
    s->vallen = ustrlen(s->value.text);
    return s;
}

void execterm(void)
{
    execfreeall();
}

void localeseparators(void)
{
    char thousands[msgbufsize] = {};
    char decimal[msgbufsize] = {};
    /* A locale that does not answer keeps the usual separators. */
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousands, int(sizeof(thousands))) <= 0)
        thousands[0] = ',';
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, int(sizeof(decimal))) <= 0)
        decimal[0] = '.';
    ex.thousandsep = uint8(thousands[0]);
    ex.decimalsep = uint8(decimal[0]);
}

/* ---- the run ---- */

int16 execdecls(node* program)
{
    if (program == nullptr || program->kind != nk_stmtlist)
        return checkfailed("execdecls");
    /* The declarations run before execstart: their values are held to the
     * variable length the prototype was parsed with. */
    ex.maxstrlen = pstate.maxvarlen;
    for (node* n = program->op1; n != nullptr; n = n->next) {
        stmtresult r = sr_done;
        switch (n->kind) {
        case nk_set: r = execsetnode(n, true); break;
        case nk_fields: r = execfieldsnode(n, true); break;
        case nk_open: r = execopennode(n, true); break;
        default: break;
        }
        if (r != sr_done)
            return -1;
    }
    return 0;
}

int16 execstart(xtboxref box, int32 start, int32 end, int32 storylen, bool cut, proto* p,
                int32 startrec, int32 endrec, int32 picpos, execrecordcb callback,
                recreader* reader, uint16 ignoremissing, uint16 defaultstyled, int32 maxstrlen)
{
    (void)storylen; /* the output range is all outbegin needs */
    ex.doc = curdocid();
    if (!docfilespec(ex.doc, &ex.docfolder))
        std::memset(&ex.docfolder, 0, sizeof(ex.docfolder));
    ex.startrec = startrec;
    ex.endrec = endrec;
    ex.defaultpicpos = picpos;
    ex.callback = callback;
    ex.reader = reader;
    ex.ignoremissing = ignoremissing;
    ex.defaultstyled = defaultstyled;
    ex.maxstrlen = maxstrlen;
    ex.cur = p;
    ex.recnum = 0;
    ex.missingpics = 0;
    boxreset(0);
    if (ex.out != nullptr)
        outbegin(ex.out, box, start, end, cut);
    return 0;
}

/* Reads the next record of the source into the slot. */
static void readinto(recslot* s)
{
    if (ex.reader == nullptr || s->fields == nullptr || s->text == 0) {
        s->result = read_end;
        return;
    }
    s->result = readrecord(ex.reader, s->fields, ex.fieldcap, s->text, &s->offset);
}

int16 execnextrecord(void)
{
    if (ex.recnum == INT32_MAX)
        return sr_exit;
    ex.recnum++;
    if (ex.endrec > 0 && ex.recnum > ex.endrec)
        return sr_exit;
    if (ex.recnum == 1)
        readinto(&ex.slots[slot_next]);
    recslot old = ex.slots[slot_previous];
    ex.slots[slot_previous] = ex.slots[slot_current];
    ex.slots[slot_current] = ex.slots[slot_next];
    ex.slots[slot_next] = old;
    recslot& next = ex.slots[slot_next];
    readinto(&next);
    if (next.result != read_ok && next.result != read_toomany && next.fields != nullptr)
        clearfieldslots(next.fields, ex.fieldcap);
    if (ex.recnum == ex.startrec && ex.slots[slot_previous].fields != nullptr)
        clearfieldslots(ex.slots[slot_previous].fields, ex.fieldcap);
    if (ex.endrec > 0 && ex.recnum == ex.endrec && next.fields != nullptr)
        clearfieldslots(next.fields, ex.fieldcap);
    const recslot& cur = ex.slots[slot_current];
    switch (cur.result) {
    case read_ok:
    case read_toomany:
        if (ex.callback != nullptr && ex.callback(ex.recnum, cur.offset) != 0)
            return sr_exit;
        return sr_done;
    case read_nomem:
        return execreport(strq_exec, 11, nullptr, 0, 0);
    case read_error:
        return execreport(strq_exec, 9, nullptr, 0, 0);
    default:
        return sr_exit;
    }
}

int16 execrecord(void)
{
    ex.level = 1;
    int16 result = 0;
    if (execnextrecord() != 0) {
        result = -1;
    } else if (ex.recnum >= ex.startrec) {
        stmtresult r = ex.cur != nullptr ? execnode(ex.cur->stmts) : stmtresult(sr_done);
        if (r != sr_error && boxapply(1) != 0)
            r = sr_error;
        result = r == sr_error || r == sr_exit || r == sr_exitrepeat ? -1 : 0;
    }
    /* Between steps the level is 0; the settings of every level go. */
    ex.level = 0;
    boxreset(0);
    return result;
}

void execflush(void)
{
    if (ex.out != nullptr)
        outflush(ex.out);
}

void execfinish(void)
{
    exectableclose();
    if (ex.out != nullptr)
        outend(ex.out);
    if (ex.missingpics > 0)
        execwarncount(strq_exec, 29, ex.missingpics);
}

/* ---- fields and variables ---- */

void execfieldtext(int32 slot, int32 index, value* out)
{
    out->text = out->inbuf;
    out->length = 0;
    out->flags = 0;
    if (slot < slot_previous || slot > slot_next || index < 0 || index >= ex.fieldcap)
        return;
    const recslot& s = ex.slots[slot];
    if (s.fields == nullptr || s.text == 0)
        return;
    tunit* text = static_cast<tunit*>(xt.mem.handleaddr(s.text));
    int32 size = xt.mem.gethandlesize(s.text);
    if (text == nullptr || size <= 0)
        return;
    /* The view never reaches past the record text. */
    int64_t units = size / int32(sizeof(tunit));
    int64_t offset = s.fields[index].offset;
    int64_t length = s.fields[index].length;
    if (offset < 0 || length <= 0 || offset >= units)
        return;
    if (length > units - offset)
        length = units - offset;
    out->text = text + offset;
    out->length = int32(length);
    out->flags = vf_record;
}

bool execsymtext(symbol* s, value* out)
{
    if (s == nullptr)
        return false;
    if (s->kind == sk_field) {
        execfieldtext(slot_current, s->value.index, out);
        return true;
    }
    if (s->kind == sk_variable && s->value.text != nullptr) {
        out->text = s->value.text;
        out->length = s->vallen;
        out->flags = 0;
        return true;
    }
    return false;
}

void execlockrecords(uint16 flags)
{
    if ((flags & vf_record) == 0)
        return;
    for (recslot& s : ex.slots)
        if (s.text != 0)
            xt.mem.lockhandle(s.text);
}

void execunlockrecords(uint16 flags)
{
    if ((flags & vf_record) == 0)
        return;
    for (recslot& s : ex.slots)
        if (s.text != 0)
            xt.mem.unlockhandle(s.text);
}

int32 execvarcapacity(const symbol* s)
{
    if (s == nullptr || s->kind != sk_variable)
        return 0;
    if (s == ex.it)
        return itunits;
    /* A variable's buffer was made with the parse's maximum length. */
    int32 cap = pstate.maxvarlen > 0 ? pstate.maxvarlen : 0;
    if (ex.maxstrlen > 0 && ex.maxstrlen < cap)
        cap = ex.maxstrlen;
    return cap;
}
