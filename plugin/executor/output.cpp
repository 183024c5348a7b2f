/* Writing into the story of an output context: beginning an output in
 * place of a range (in front of a temporary paragraph return) and ending
 * it, plain and styled text, hidden items, anchored boxes, nested contexts
 * for anchored text boxes and table cells, making the document current,
 * masters and page information, and the reader's file resolver. */
#include <cstring>

#include "executor/output.h"
#include "executor/storyedit.h"
#include "foundation/hostapi.h"
#include "foundation/owndata.h"
#include "foundation/stream.h"
#include "foundation/ustring.h"

/* Whether the host offers the progressive view-update service (host 6
 * never does). */
static bool viewservice(void)
{
    return kHostVersion != 6 && xt.hasview;
}

/* Page information where there is none. */
constexpr pageinforec nopageinfo{-1, -1, -1, -1, -1};

static bool islineend(int32 unit)
{
    return unit == 11 || unit == 12 || unit == 13;
}

/* The caret goes to the insertion position; the next send sends every
 * character attribute. */
static void caretatpos(outctx* ctx)
{
    xt.text.setselection(ctx->story, ctx->pos, ctx->pos);
    ctx->reader->writer.charsent = 0;
}

/* Whether text is written through font cycling: a font list whose first
 * font is the current character font. */
static bool fontcycling(outctx* ctx)
{
    return ctx->fontcount > 0 && ctx->fonts != nullptr &&
           ctx->reader->ca.font == ctx->fonts[0];
}

/* outisboxcell: true when the host's cell query or its second box-kind
 * query says the box is a table cell. */
bool outisboxcell(xtboxref box)
{
    return box != 0 && (xt.box.iscell(box) > 0 || xt.box.iscellkind(box) > 0);
}

/* ---- beginning and ending ---- */

/* outbegin: begins writing into the story of box (0: the current box) in
 * place of the range from start to end. Outside table cells a return goes
 * in after the range, which is removed (cut to the clipboard with cut);
 * the caret and the insertion point stand at the range's start. The
 * reader starts over empty text for the document, keeping its current
 * attributes, with outfindfile as its file resolver. */
void outbegin(outctx* ctx, xtboxref box, int32 start, int32 end, bool cut)
{
    if (start > end) {
        int32 t = start;
        start = end;
        end = t;
    }
    if (box == 0)
        box = xt.box.curbox();
    xtstoryref story = box != 0 ? xt.box.boxstory(box) : 0;
    ctx->story = story;
    if (outisboxcell(box)) {
        ctx->returninserted = 0;
    } else {
        storyopenrange(story, start, end, cut);
        ctx->returninserted = 1;
    }
    tagctx* c = ctx->reader;
    c->writer.charsent = 0;
    c->writer.parasent = 0;
    ctx->pos = start;
    ctx->parastart = start;
    ctx->box = box;
    ctx->markedcount = 0;
    ctx->masterplace = nopageinfo;
    ctx->doc = curdocid();
    tagstartbytes(c, 0, nullptr, 0, 0, false, ctx->doc);
    c->resolver = outfindfile;
    ctx->refreshpos = -1;
    if (viewservice()) {
        int32 mode = viewmode_deferred; /* shows new text only when asked: refresh stays off */
        if (xt.view.mode(box, &mode) == 0 && mode != viewmode_deferred)
            ctx->refreshpos = ctx->pos;
    }
}

/* Shows what was written since the last refresh, when progressive refresh
 * is on. */
static void refreshview(outctx* ctx)
{
    if (ctx->refreshpos >= 0 && ctx->refreshpos != ctx->pos && viewservice())
        xt.view.refresh(ctx->box, ctx->refreshpos, ctx->pos);
}

/* outend: flushes, applies the current attributes at the insertion point
 * (the paragraph's too when the last paragraph has no line end yet),
 * removes the temporary return, shows the rest of the text and releases
 * what the reader allocated for this output. */
void outend(outctx* ctx)
{
    outflush(ctx);
    tagctx* c = ctx->reader;
    c->pagekind = 0;
    bool open = ctx->pos != ctx->parastart;
    if (open)
        caretatpos(ctx);
    outsendattrs(ctx, open, false);
    if (!outisboxcell(ctx->box))
        storycloserange(ctx->story, ctx->returninserted != 0, ctx->pos, 1);
    else if (ctx->returninserted != 0)
        storydeletereturn(ctx->story, ctx->pos);
    ctx->returninserted = 0;
    refreshview(ctx);
    tagfree(c);
    c->pa.tabs = c->tabs; /* the record's mirror of the released stops */
}

/* outopenbox: a new context begun on the box's story at 0 with an empty
 * range; null without memory. */
outctx* outopenbox(xtboxref box)
{
    outctx* ctx = outnew();
    if (ctx == nullptr)
        return nullptr;
    outbegin(ctx, box, 0, 0, true);
    return ctx;
}

/* outclosebox: ends and frees the nested context; its marked text counts
 * for the parent. */
void outclosebox(outctx* child, outctx* parent)
{
    if (child == nullptr)
        return;
    outend(child);
    if (parent != nullptr)
        parent->markedcount += child->markedcount;
    outfree(child);
}

/* ---- making the document current ---- */

/* outsync: flushes, puts the caret at the insertion point, has the host
 * update its text display and shows the new text when progressive
 * refresh is on. */
void outsync(outctx* ctx)
{
    outflush(ctx);
    caretatpos(ctx);
    xt.text.updatetext(2);
    if (ctx->refreshpos >= 0 && ctx->refreshpos != ctx->pos) {
        refreshview(ctx);
        ctx->refreshpos = ctx->pos;
    }
}

/* outanchorbox: anchors a copy of the prototype box at the insertion
 * point; the placed box, or 0 when the host placed nothing. */
xtboxref outanchorbox(outctx* ctx, boxrec* rec)
{
    outsync(ctx);
    storysetcharattrs(ctx->reader, ctx->story, false, false);
    anchorgeometry(rec);
    xtboxref placed = anchorboxcopy(rec, 0, ctx->pos);
    if (placed != 0)
        ctx->pos += 3; /* an anchored item takes three positions */
    ctx->reader->writer.charsent = 0;
    return placed;
}

/* outsetmaster: flushes and applies the master at the insertion point's
 * page (or spread); true when that was done or nothing was to do. The
 * context may move on to another box of the story's chain. */
bool outsetmaster(outctx* ctx, int32 master, bool firstonly, bool pageonly)
{
    outflush(ctx);
    return setmasterat(&ctx->box, &ctx->story, ctx->pos, master, firstonly, pageonly,
                       &ctx->masterplace) == 0;
}

/* outpageinfo: flushes, then the page information of the insertion point
 * and the box of the chain that shows it (all words -1 and no box when
 * the host gave none). */
void outpageinfo(outctx* ctx, pageinforec* out, xtboxref* box)
{
    outflush(ctx);
    pageinforec info{-1, -1, -1, -1, -1};
    xtboxref shown = 0;
    if (pageinfoat(ctx->box, ctx->pos, &info, &shown) != 0) {
        info = nopageinfo;
        shown = 0;
    }
    if (out != nullptr)
        *out = info;
    if (box != nullptr)
        *box = shown;
}

/* outanymarked: true when marked text was written through the context
 * (its nested contexts included), after a flush. */
bool outanymarked(outctx* ctx)
{
    outflush(ctx);
    return ctx->markedcount > 0;
}

/* ---- the reader's file resolver ---- */

/* outfindfile: the file of an 8-bit name for the reader: an absolute name
 * as it is; else beside the document, then beside the reader's source
 * file. Each place also tries the name with ".lnk". A shortcut is
 * resolved. 0 with the file's filespec; the failure of the last place tried
 * (-43 when there was none); -37 for a folder. */
int16 outfindfile(filespec* out, const char* name, tagctx* reader)
{
    if (name == nullptr || out == nullptr)
        return xtnotfound;
    filespec found{};
    int16 result = xtnotfound;
    if (isabsolutepath(name)) {
        result = winfindfileorlink(&found, 0, 0, name);
    } else {
        filespec place{};
        if (reader != nullptr && docfilespec(reader->doc, &place))
            result = winfindfileorlink(&found, place.volume, place.folder, name);
        if (result != 0 && reader != nullptr && reader->source != nullptr &&
            streamfilespec(reader->source, &place))
            result = winfindfileorlink(&found, place.volume, place.folder, name);
    }
    if (result != 0)
        return result;
    bool isfolder = false;
    result = winresolvelink(&found, &isfolder, nullptr);
    if (result != 0)
        return result;
    if (isfolder)
        return xtbadname;
    *out = found;
    return 0;
}

/* ---- text ---- */

/* Writes n units at the insertion point: through font cycling when it is
 * on (the attributes sent first unless the story's format is kept), else
 * as one run. A piece that ends a line gets the caret first, the
 * paragraph attributes with it, and starts the next paragraph. */
static void writeunits(outctx* ctx, const tunit* text, int32 n, bool lineend, bool keepformat)
{
    if (lineend)
        caretatpos(ctx);
    if (fontcycling(ctx)) {
        if (!keepformat)
            outsendattrs(ctx, lineend, false);
        outfontcycle(ctx, text, n);
        ctx->pos += n;
    } else {
        storyinsertrun(ctx->reader, ctx->story, lineend, keepformat, &ctx->pos, n, text);
    }
    if (lineend)
        ctx->parastart = ctx->pos;
}

/* Writes one piece of plain text that ends at a line end or at the end of
 * the text; the keep-story-format flag plays no part in plain text. */
static void writepiece(outctx* ctx, const tunit* piece, int32 n)
{
    writeunits(ctx, piece, n, islineend(piece[n - 1]), false);
}

/* Plain text: in pieces that each end just after a line end, so each line
 * is one insertion and the paragraph attributes go with its end. */
static void writeplain(outctx* ctx, const tunit* text, int32 length)
{
    int32 from = 0;
    for (int32 i = 0; i < length; ++i) {
        if (islineend(text[i])) {
            writepiece(ctx, text + from, i + 1 - from);
            from = i + 1;
        }
    }
    if (from < length)
        writepiece(ctx, text + from, length - from);
}

/* What styled text may change in the reader and gets back afterwards. */
struct savedformat {
    int32 parastyle;
    int32 charstyle;
    charattrs ca;
    paraattrs pa;
    tabspec tabs;        /* with a copy of the tab handle, none when it failed */
};

static void saveformat(tagctx* c, savedformat* s)
{
    s->parastyle = c->parastyle;
    s->charstyle = c->charstyle;
    s->ca = c->ca;
    s->pa = c->pa;
    s->tabs = c->tabs;
    owntabs(&s->tabs);
}

static void restoreformat(tagctx* c, const savedformat* s)
{
    tabspecrelease(&c->tabs);
    c->parastyle = s->parastyle;
    c->charstyle = s->charstyle;
    c->ca = s->ca;
    c->pa = s->pa;
    c->tabs = s->tabs;
    c->pa.tabs = c->tabs;
}

/* The document's first paragraph style sheet into *out (its tab handle
 * the caller's); false when there is none. */
static bool firstparasheet(parasheet* out, xtdocref doc)
{
#if MORVIT_HOST != 6
    return getparasheetat(out, 0, doc);
#else
    xtlistref list = 0;
    int32 id = 0;
    return doc != -1 && xt.styles.sheetlist(doc, &list) == 0 && list != 0 &&
           xt.styles.sheetidat(list, sheetkind_para, 0, &id) == 0 && getparasheet(out, id, doc);
#endif
}

/* The reader's scratch style records for the styles in force: the current
 * paragraph style (or the document's first one when it is gone) and the
 * current character style (or the paragraph style's character attributes
 * when it is gone). */
static void fetchstyles(outctx* ctx)
{
    tagctx* c = ctx->reader;
    tabspecrelease(&c->scratchpara.pattrs.tabs);
    if (!getparasheet(&c->scratchpara, c->parastyle, ctx->doc) &&
        !firstparasheet(&c->scratchpara, ctx->doc)) {
        /* nothing fetched: the record holds no tab handle of ours */
        c->scratchpara.pattrs.tabs.tabs = 0;
        c->scratchpara.pattrs.tabs.count = 0;
    }
    if (!getcharsheet(&c->scratchchar, c->charstyle, ctx->doc))
        c->scratchchar.attrs = c->scratchpara.cattrs;
}

/* One text run of the reader. */
static void writerun(outctx* ctx, bool keepformat)
{
    tagctx* c = ctx->reader;
    if (c->runlen > 0)
        writeunits(ctx, c->run, c->runlen, c->lineend != 0, keepformat);
}

/* Styled text: read through the reader, whose text runs, index entries,
 * anchors and hyperlinks go into the story; every other action is passed
 * over. The formats in force before are in force again afterwards. */
static void writestyled(outctx* ctx, const tunit* text, int32 length, bool tags, bool quotes,
                        bool keepformat)
{
    tagctx* c = ctx->reader;
    savedformat saved;
    saveformat(c, &saved);
    fetchstyles(ctx);
    int32 options = tagopt_keepcontrols | (tags ? tagopt_tags : 0) | (quotes ? tagopt_smart : 0);
    tagcontinuechars(c, options, text, 0, length);
    int32 linkstart = -1;
    while (c->action != tagact_end) {
        switch (c->action) {
        case tagact_text:
            writerun(ctx, keepformat);
            break;
        case tagact_indexopen:
            tagindexput(c, xtindexlayout<MORVIT_HOST>::start, ctx->pos);
            break;
        case tagact_indexclose:
            storyindexrange(c, ctx->story, &ctx->pos);
            break;
        case tagact_indexpoint:
            storyindexpoint(c, ctx->story, &ctx->pos);
            break;
        case tagact_anchor:
            storyaddanchor(c->link.name, ustrnlen(c->link.name, tagnamesize), ctx->story,
                           &ctx->pos);
            break;
        case tagact_linkstart:
            if (linkstart == -1)
                linkstart = ctx->pos;
            break;
        case tagact_linkend: {
            uint16 id = storymakehyperlink(c);
            if (id != 0)
                storysethyperlink(ctx->story, linkstart, id, &ctx->pos);
            linkstart = -1;
            break;
        }
        default:
            break;
        }
        tagscan(c);
    }
    restoreformat(c, &saved);
}

/* outwritetext: writes queued text at the insertion point, plain or
 * through the reader. */
void outwritetext(outctx* ctx, int32 length, const tunit* text, uint16 styled, uint16 tags,
                  uint16 quotes, uint16 keepformat)
{
    if (length <= 0 || text == nullptr)
        return;
    if (ctx->refreshpos >= 0 && ctx->refreshpos == ctx->pos && viewservice())
        xt.view.continuing(ctx->box);
    if (styled == 0)
        writeplain(ctx, text, length);
    else
        writestyled(ctx, text, length, tags != 0, quotes != 0, keepformat != 0);
}

/* ---- hidden items ---- */

/* outwritehidden: a hidden item with length bytes of data at the insertion
 * point, which moves on by length + 1. A table cell gets its temporary
 * return now. The item takes the current character attributes. */
void outwritehidden(outctx* ctx, uint32 code, int32 length, const void* data)
{
    if (length < 0 || data == nullptr)
        length = 0;
    if (ctx->pos > INT32_MAX - 1 - length)
        return; /* no story holds it */
    tagctx* c = ctx->reader;
    if (ctx->returninserted == 0) {
        storyinsertreturn(ctx->story, ctx->pos);
        ctx->returninserted = 1;
    }
    int32 start = ctx->pos;
    storysetcharattrs(c, ctx->story, false, false);
    xt.hidden.insertitem(ctx->story, ctx->pos, code, length > 0 ? data : nullptr, length);
    c->writer.charsent = 0;
    ctx->pos += length + 1;
    xt.text.setselection(ctx->story, start, ctx->pos);
    storysetcharattrs(c, ctx->story, false, true);
    caretatpos(ctx);
}

/* outwritemarker: a hidden item without data. */
void outwritemarker(outctx* ctx, uint32 code)
{
    outwritehidden(ctx, code, 0, nullptr);
}
