/* The output context and its command queue: making and freeing a context,
 * queueing formats (dropping those that change nothing), text (joining
 * plain pieces), marked text, anchors and hidden items, and the flush that
 * carries the commands out in order into the story or the open table cell.
 * Also the two format executors and font cycling with its generator. */
#include <cstddef>
#include <cstring>

#include "executor/output.h"
#include "foundation/hostapi.h"

/* The font generator's state: one word for every context, from 1 at load
 * time and never reseeded. */
uint32 outfontseed = 1;

/* Units a text buffer may hold: its bytes must fit the host's 32-bit
 * sizes, and a whole number of 16-unit steps. */
constexpr size_t outtextmaxunits = (size_t(INT32_MAX) / sizeof(tunit)) & ~size_t(15);

/* ---- allocation ---- */

/* A plain host block of bytes (cleared when asked); null when out of
 * memory or too large for the host. */
static void* outalloc(size_t bytes, bool clear)
{
    if (bytes == 0 || bytes > size_t(INT32_MAX))
        return nullptr;
    return xt.mem.newptr(int32(bytes), clear ? 1 : 0);
}

/* A copy of n bytes, or null. */
static void* outcopy(const void* src, size_t bytes)
{
    void* p = outalloc(bytes, false);
    if (p != nullptr)
        std::memcpy(p, src, bytes);
    return p;
}

/* Releases what a command of the kind owns: its payload and the copies the
 * payload holds. A table record belongs to the parse tree. */
static void freepayload(int32 kind, void* payload)
{
    if (payload == nullptr)
        return;
    switch (kind) {
    case outcmd_marked:
        xt.mem.disposeptr(static_cast<outmarkedpayload*>(payload)->text);
        break;
    case outcmd_marker:
    case outcmd_hidden:
        xt.mem.disposeptr(static_cast<outhiddenpayload*>(payload)->data);
        break;
    case outcmd_text:
        xt.mem.disposeptr(static_cast<outtextpayload*>(payload)->text);
        break;
    case outcmd_table:
        return;
    default:
        break;
    }
    xt.mem.disposeptr(payload);
}

/* ---- the context ---- */

/* outnew: a cleared context with a cleared reader context; null when
 * either cannot be had. */
outctx* outnew(void)
{
    outctx* ctx = static_cast<outctx*>(outalloc(sizeof(outctx), true));
    if (ctx == nullptr)
        return nullptr;
    ctx->reader = static_cast<tagctx*>(outalloc(sizeof(tagctx), true));
    if (ctx->reader == nullptr) {
        xt.mem.disposeptr(ctx);
        return nullptr;
    }
    ctx->fontcount = 0;
    ctx->table = 0;
    ctx->head = ctx->tail = nullptr;
    ctx->count = 0;
    ctx->tablecount = 0;
    ctx->refreshpos = -1;
    return ctx;
}

/* outfree: flushes, then frees the reader context's block and the context.
 * What the reader holds is outend's to release. */
void outfree(outctx* ctx)
{
    if (ctx == nullptr)
        return;
    outflush(ctx);
    xt.mem.disposeptr(ctx->reader);
    xt.mem.disposeptr(ctx);
}

/* ---- queueing ---- */

/* outenqueue: appends a command at the tail. At the queue's bound the whole
 * queue, this command included, is flushed. Without memory for the
 * command its payload is released and nothing is queued. */
void outenqueue(outctx* ctx, int32 kind, void* payload)
{
    outcmd* cmd = static_cast<outcmd*>(outalloc(sizeof(outcmd), false));
    if (cmd == nullptr) {
        freepayload(kind, payload);
        return;
    }
    cmd->kind = kind;
    cmd->payload = payload;
    cmd->next = nullptr;
    if (ctx->tail != nullptr)
        ctx->tail->next = cmd;
    else
        ctx->head = cmd;
    ctx->tail = cmd;
    ctx->count++;
    if (ctx->count >= outqueuemax)
        outflush(ctx);
}

/* Whether two tab lists of count entries hold the same bytes. */
static bool tabsequal(const tabentry* a, const tabentry* b, uint16 count)
{
    if (count == 0 || a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return std::memcmp(a, b, size_t(count) * sizeof(tabentry)) == 0;
}

/* Whether two attribute records hold the same bytes (or are one record). */
template <typename R>
static bool recsequal(const R* a, const R* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return std::memcmp(a, b, sizeof(R)) == 0;
}

/* outparaformat: queues a paragraph format. The last one is overwritten in
 * place when the only command after it is a character format (the pair
 * was used by no output yet; the character format that follows replaces
 * the other half); one equal to the last is dropped. A new one makes the
 * next character format always queued. */
void outparaformat(outctx* ctx, int32 styleid, const paraattrs* pa, uint16 tabcount,
                   const tabentry* tabs)
{
    outcmd* last = ctx->lastpara;
    if (last != nullptr && last->payload != nullptr) {
        outparapayload* p = static_cast<outparapayload*>(last->payload);
        if (last != ctx->tail && last->next == ctx->tail && ctx->tail->kind == outcmd_char) {
            *p = outparapayload{styleid, pa, tabcount, tabs};
            return;
        }
        if (p->styleid == styleid && recsequal(p->pa, pa) && p->tabcount == tabcount &&
            tabsequal(p->tabs, tabs, tabcount))
            return;
    }
    outparapayload* p = static_cast<outparapayload*>(outalloc(sizeof(outparapayload), false));
    if (p == nullptr)
        return;
    *p = outparapayload{styleid, pa, tabcount, tabs};
    outenqueue(ctx, outcmd_para, p);
    /* a flush inside the queueing leaves nothing to remember */
    ctx->lastpara = ctx->tail != nullptr && ctx->tail->payload == p ? ctx->tail : nullptr;
    ctx->lastchar = nullptr;
}

/* outcharformat: queues a character format. The last one is overwritten in
 * place while it is the tail; one equal to the last is dropped. */
void outcharformat(outctx* ctx, int32 styleid, const charattrs* ca)
{
    outcmd* last = ctx->lastchar;
    if (last != nullptr && last->payload != nullptr) {
        outcharpayload* p = static_cast<outcharpayload*>(last->payload);
        if (last == ctx->tail) {
            *p = outcharpayload{styleid, ca};
            return;
        }
        if (p->styleid == styleid && recsequal(p->ca, ca))
            return;
    }
    outcharpayload* p = static_cast<outcharpayload*>(outalloc(sizeof(outcharpayload), false));
    if (p == nullptr)
        return;
    *p = outcharpayload{styleid, ca};
    outenqueue(ctx, outcmd_char, p);
    ctx->lastchar = ctx->tail != nullptr && ctx->tail->payload == p ? ctx->tail : nullptr;
}

/* outmarked: queues marked text (copied). 0 when hidden text is longer
 * than a hidden item can carry; 1 otherwise, also when memory ran out. */
int32 outmarked(outctx* ctx, const tunit* text, int32 length, uint8 letter, uint16 hidden)
{
    if (length < 0 || text == nullptr)
        length = 0;
    if (hidden != 0 && length > outhiddenmax)
        return 0;
    outmarkedpayload* p = static_cast<outmarkedpayload*>(outalloc(sizeof(outmarkedpayload), false));
    if (p == nullptr)
        return 1;
    p->length = length;
    p->text = nullptr;
    p->letter = letter;
    p->hidden = hidden;
    if (length > 0) {
        p->text = static_cast<tunit*>(outcopy(text, size_t(length) * sizeof(tunit)));
        if (p->text == nullptr) {
            xt.mem.disposeptr(p);
            return 1;
        }
    }
    outenqueue(ctx, outcmd_marked, p);
    return 1;
}

/* outanchor: queues a named anchor; the name is copied into the payload. */
void outanchor(outctx* ctx, const tunit* name, int32 length)
{
    if (length < 0 || name == nullptr)
        length = 0;
    if (size_t(length) > outtextmaxunits)
        return;
    size_t bytes = offsetof(outanchorpayload, name) + size_t(length) * sizeof(tunit);
    if (bytes < sizeof(outanchorpayload))
        bytes = sizeof(outanchorpayload);
    outanchorpayload* p = static_cast<outanchorpayload*>(outalloc(bytes, true));
    if (p == nullptr)
        return;
    p->length = length;
    if (length > 0)
        std::memcpy(p->name, name, size_t(length) * sizeof(tunit));
    outenqueue(ctx, outcmd_anchor, p);
}

/* Queues a hidden item of the kind (a marker, or an item with length
 * bytes of data, copied). */
static void queuehidden(outctx* ctx, int32 kind, uint32 code, const void* data, int32 length)
{
    if (length < 0 || data == nullptr)
        length = 0;
    outhiddenpayload* p = static_cast<outhiddenpayload*>(outalloc(sizeof(outhiddenpayload), false));
    if (p == nullptr)
        return;
    p->code = code;
    p->length = length;
    p->data = nullptr;
    if (length > 0) {
        p->data = static_cast<uint8*>(outcopy(data, size_t(length)));
        if (p->data == nullptr) {
            xt.mem.disposeptr(p);
            return;
        }
    }
    outenqueue(ctx, kind, p);
}

/* outmarker: queues a hidden item without data. */
void outmarker(outctx* ctx, uint32 code)
{
    queuehidden(ctx, outcmd_marker, code, nullptr, 0);
}

/* outhidden: queues a hidden item with length bytes of data (copied). */
void outhidden(outctx* ctx, uint32 code, const void* data, int32 length)
{
    queuehidden(ctx, outcmd_hidden, code, data, length);
}

/* Appends n units to the plain text command, growing its buffer by
 * doubling; false (the command as it was) when the joined text would not
 * fit the host's sizes or the larger buffer cannot be had. */
static bool textappend(outtextpayload* p, const tunit* text, size_t n)
{
    if (n > outtextmaxunits - p->length)
        return false;
    size_t joined = p->length + n;
    if (joined > p->capacity) {
        size_t cap = p->capacity < 16 ? 16 : p->capacity;
        while (cap < joined)
            cap = cap > outtextmaxunits / 2 ? outtextmaxunits : cap * 2;
        tunit* buf = static_cast<tunit*>(outalloc(cap * sizeof(tunit), false));
        if (buf == nullptr)
            return false;
        if (p->length > 0)
            std::memcpy(buf, p->text, p->length * sizeof(tunit));
        xt.mem.disposeptr(p->text);
        p->text = buf;
        p->capacity = cap;
    }
    std::memcpy(p->text + p->length, text, n * sizeof(tunit));
    p->length = joined;
    return true;
}

/* outtext: queues text (copied). Plain text that follows a plain text
 * command at the tail joins it (that command's flags stay); anything else
 * becomes a command of its own. Text that cannot be held is dropped. */
void outtext(outctx* ctx, const tunit* text, int32 length, uint16 styled, uint16 tags,
             uint16 quotes, uint16 keepformat)
{
    if (length <= 0 || text == nullptr)
        return;
    size_t n = size_t(length);
    outcmd* tail = ctx->tail;
    if (styled == 0 && tail != nullptr && tail->kind == outcmd_text && tail->payload != nullptr) {
        outtextpayload* t = static_cast<outtextpayload*>(tail->payload);
        if (t->styled == 0 && textappend(t, text, n))
            return;
    }
    if (n > outtextmaxunits)
        return;
    outtextpayload* p = static_cast<outtextpayload*>(outalloc(sizeof(outtextpayload), false));
    if (p == nullptr)
        return;
    p->capacity = (n + 15) & ~size_t(15);
    p->length = n;
    p->text = static_cast<tunit*>(outalloc(p->capacity * sizeof(tunit), false));
    if (p->text == nullptr) {
        xt.mem.disposeptr(p);
        return;
    }
    std::memcpy(p->text, text, n * sizeof(tunit));
    p->styled = styled;
    p->tags = tags;
    p->quotes = quotes;
    p->keepformat = keepformat;
    outenqueue(ctx, outcmd_text, p);
}

/* outtablestart: queues a table start with the prototype's table record
 * (not copied); the formats after it are always queued. */
void outtablestart(outctx* ctx, boxrec* table)
{
    outenqueue(ctx, outcmd_table, table);
    ctx->lastpara = nullptr;
    ctx->lastchar = nullptr;
}

/* outnextcell: queues a move to the next table cell. */
void outnextcell(outctx* ctx)
{
    outenqueue(ctx, outcmd_nextcell, nullptr);
    ctx->lastpara = nullptr;
    ctx->lastchar = nullptr;
}

/* ---- the flush ---- */

/* The context a command of the queue goes to: the open table cell's while
 * a table is built, the context's own otherwise; null when it is dropped
 * (the table overflowed and no cell is open). */
static outctx* flushtarget(outctx* ctx)
{
    if (ctx->tablestate == 0)
        return ctx;
    if (ctx->cell != nullptr)
        return ctx->cell;
    return ctx->tablestate == 2 ? nullptr : ctx;
}

/* Carries out one command. Formats go to the context itself when the
 * command is dropped, so the attributes stay current. */
static void execcmd(outctx* ctx, outcmd* cmd)
{
    void* pl = cmd->payload;
    if (pl == nullptr && cmd->kind != outcmd_nextcell)
        return; /* taken by an earlier table start */
    outctx* target = flushtarget(ctx);
    switch (cmd->kind) {
    case outcmd_para:
        outapplypara(target != nullptr ? target : ctx, static_cast<outparapayload*>(pl));
        return;
    case outcmd_char:
        outapplychar(target != nullptr ? target : ctx, static_cast<outcharpayload*>(pl));
        return;
    default:
        break;
    }
    if (target == nullptr)
        return;
    switch (cmd->kind) {
    case outcmd_marked: {
        outmarkedpayload* p = static_cast<outmarkedpayload*>(pl);
        outwritemarked(target, p->length, p->text, p->letter, p->hidden);
        break;
    }
    case outcmd_anchor: {
        outanchorpayload* p = static_cast<outanchorpayload*>(pl);
        outwriteanchor(target, p->name, p->length);
        break;
    }
    case outcmd_marker:
        outwritemarker(target, static_cast<outhiddenpayload*>(pl)->code);
        break;
    case outcmd_hidden: {
        outhiddenpayload* p = static_cast<outhiddenpayload*>(pl);
        outwritehidden(target, p->code, p->length, p->data);
        break;
    }
    case outcmd_text: {
        outtextpayload* p = static_cast<outtextpayload*>(pl);
        outwritetext(target, int32(p->length), p->text, p->styled, p->tags, p->quotes,
                     p->keepformat);
        break;
    }
    case outcmd_table:
        outtablebegin(ctx, cmd);
        break;
    case outcmd_nextcell:
        outcellmove(ctx);
        break;
    default:
        break;
    }
}

/* outflush: carries out and frees every queued command in order; 1. The
 * queue is taken off the context first, so the context is empty and
 * forgets its last formats whatever the commands do. */
int32 outflush(outctx* ctx)
{
    if (ctx == nullptr)
        return 1;
    outcmd* cmd = ctx->head;
    ctx->head = ctx->tail = nullptr;
    ctx->count = 0;
    ctx->lastpara = nullptr;
    ctx->lastchar = nullptr;
    while (cmd != nullptr) {
        execcmd(ctx, cmd);
        outcmd* next = cmd->next;
        freepayload(cmd->kind, cmd->payload);
        xt.mem.disposeptr(cmd);
        cmd = next;
    }
    return 1;
}

/* ---- the executors of formats and anchors ---- */

/* outapplypara: the reader context's paragraph style and attributes become
 * the command's, with its tab stops: copied over the held list when that
 * has as many entries, else in a new list (none without memory). */
void outapplypara(outctx* ctx, const outparapayload* p)
{
    tagctx* c = ctx->reader;
    c->parastyle = p->styleid;
    if (p->pa != nullptr)
        c->pa = *p->pa;
    bool brings = p->tabcount > 0 && p->tabcount <= INT16_MAX && p->tabs != nullptr;
    size_t bytes = size_t(p->tabcount) * sizeof(tabentry);
    if (brings && c->tabs.tabs != 0 && c->tabs.count == int16(p->tabcount) &&
        xt.mem.gethandlesize(c->tabs.tabs) >= int32(bytes)) {
        std::memcpy(xt.mem.handleaddr(c->tabs.tabs), p->tabs, bytes);
    } else {
        tabspecrelease(&c->tabs);
        if (brings) {
            xthandle h = xt.mem.newhandle(int32(bytes), 0);
            if (h != 0) {
                std::memcpy(xt.mem.handleaddr(h), p->tabs, bytes);
                c->tabs.tabs = h;
                c->tabs.count = int16(p->tabcount);
            }
        }
    }
    if (p->pa != nullptr)
        c->tabs.word = p->pa->tabs.word;
    /* the record's own tab spec mirrors the context's, never the tree's */
    c->pa.tabs = c->tabs;
}

/* outapplychar: the reader context's character style and attributes
 * become the command's. */
void outapplychar(outctx* ctx, const outcharpayload* p)
{
    tagctx* c = ctx->reader;
    c->charstyle = p->styleid;
    if (p->ca != nullptr)
        c->ca = *p->ca;
}

/* outwriteanchor: the named anchor at the insertion point, which moves on
 * by what the host inserted. */
void outwriteanchor(outctx* ctx, const tunit* name, int32 length)
{
    storyaddanchor(name, length, ctx->story, &ctx->pos);
}

/* ---- font cycling ---- */

/* The next index of the font generator, 0 to 511. */
static uint32 nextfontindex(void)
{
    outfontseed = outfontseed * 1103515245u + 12345u;
    return (outfontseed % 65536u) / 128u;
}

/* outfontcycle: writes the count units one at a time, each with the next
 * font of the list (in order, or as the generator picks), at the insertion
 * position + n; then the insertion font is the current character font
 * again. The caller moves the insertion position on. */
void outfontcycle(outctx* ctx, const tunit* text, int32 count)
{
    if (ctx->fontcount == 0 || ctx->fonts == nullptr || text == nullptr)
        return;
    for (int32 n = 0; n < count; ++n) {
        uint32 index = ctx->randomfonts != 0 ? nextfontindex() : uint32(n);
        int16 font = ctx->fonts[index % ctx->fontcount];
        xt.text.setcharattr(ctx->story, charattr_font, font);
        xt.text.inserttext(ctx->story, ctx->pos + n, text + n, 1, nullptr);
    }
    xt.text.setcharattr(ctx->story, charattr_font, ctx->reader->ca.font);
}

/* outsendattrs: the reader context's changed attributes for the story. */
void outsendattrs(outctx* ctx, bool withpara, bool leavepagekind)
{
    storysetcharattrs(ctx->reader, ctx->story, withpara, leavepagekind);
}
