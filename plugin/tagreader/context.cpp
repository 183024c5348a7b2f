/* The reader context's life cycle: the reset for a new source (taginit),
 * the start routines over byte and UTF-16 buffers, and tagfree, which
 * releases everything the context holds. A full start begins a new
 * document; a start that keeps the state carries one output's settings,
 * translations, macros and stack storage on to its next styled value. */
#include <cstring>

#include "foundation/hostapi.h"
#include "tagreader/tagctx.h"

/* The quote pairs of the host preference for quotes (0-4). */
struct quotepair {
    uint16 open;
    uint16 close;
};
#if MORVIT_HOST != 6
static const quotepair quotepairs[] = {
    {0x201C, 0x201D}, {0x201D, 0x201D}, {0x201E, 0x201C}, {0x00AB, 0x00BB}, {0x00BB, 0x00AB},
};
#else
static const quotepair quotepairs[] = {
    {0x93, 0x94}, {0x94, 0x94}, {0x84, 0x93}, {0xAB, 0xBB}, {0xBB, 0xAB},
};
#endif

/* The version of the text unless a version tag says otherwise: 7.0. */
constexpr int32 defaultversion = 0x00070000;

/* The pair the host's preference asks for; any other value counts as 0. */
static quotepair hostquotes(void)
{
    int32 pref = xt.doc.quotespref != nullptr ? xt.doc.quotespref() : 0;
    if (pref < 0 || pref >= int32(std::size(quotepairs)))
        pref = 0;
    return quotepairs[pref];
}

/* Forgets a tab spec's tab stops without releasing them. */
static void forgettabs(tabspec* t)
{
    t->count = 0;
    t->tabs = 0;
}

/* Releases the stores only the context holds: translations with the
 * inline tag's entry buffer, macros, the lookahead snapshot and the
 * OpenType feature buffer. Each is none in a cleared or freed context,
 * so a full start that follows another without tagfree leaks nothing. */
static void releasestores(tagctx* c)
{
    xt.mem.disposehandle(c->transstore);
    c->transstore = 0;
    c->transfirst = -1;
    c->transfree = 0;
    std::memset(c->firstunit, 0, sizeof c->firstunit);
    xt.mem.disposeptr(c->tteentry);
    c->tteentry = nullptr;
    xt.mem.disposehandle(c->macros.store);
    c->macros.store = 0;
    c->macros.storefirst = -1;
    c->macros.storefree = 0;
    tagsnapfree(c);
    xt.mem.disposeptr(c->features);
    c->features = nullptr;
}

/* taginit: resets the context for a new source; with keep the document,
 * version, encoding, resolver, translations, macros and stack storage
 * stay. */
void taginit(tagctx* c, xtdocref doc, int32 options, stream* source, bool keep)
{
    if (!keep) {
        c->doc = doc;
        c->version = defaultversion;
    }
    tagsetaction(c, tagact_newsource);
    c->pagekind = 0;
    c->nobreakone = 0;
    c->error = 0;
    c->runlen = 0;
    if (!keep) {
        c->resolver = nullptr;
        c->enccode = tagenc_winlatin;
    }

    c->source = source;
    tagsnapfree(c);
    c->replactive = 0;
    c->replpos = 0;
    c->replcount = 0;
    c->mainpos = 0;
    c->maincount = 0;
    c->heldback = 0;
    c->consumed = 0;
    c->sourcestart = 0;
    c->macroactive = 0;
    c->macros.exppos = 0;
    c->macros.expcount = 0;
    c->macros.savedmaincount = 0;
    if (!keep)
        releasestores(c);

    c->tagson = (options & tagopt_tags) != 0;
    c->keepcontrols = (options & tagopt_keepcontrols) != 0;
    c->boxdefaults = (options & tagopt_boxdefaults) != 0;
    c->scanstate = tagscan_text;

    /* what the entries own is released; a full start also lets go of the
     * storage (a cleared or freed context has none) */
    if (keep)
        tagstacksempty(c);
    else
        tagstacksfree(c);

    c->smart = (options & tagopt_smart) != 0;
    c->lastchar = 13;
    quotepair q = hostquotes();
    c->openquote = q.open;
    c->closequote = q.close;
    c->offset.active = 0;
    c->offset.soft = 0;
    c->tablelevel = -1;
    c->linkmarkeropen = 0;
    c->indexopen = 0;
    c->link.open = 0;

    if (!keep) {
        forgettabs(&c->tabs);
        forgettabs(&c->defpara.pattrs.tabs);
        forgettabs(&c->scratchpara.pattrs.tabs);
        forgettabs(&c->paratags.tabs);
        forgettabs(&c->writer.lasttabs);
        c->frames.count = -1;
    }
}

/* Reading begins at the byte offset start; an offset beyond the source
 * leaves nothing to read (rather than reading it all). */
static void seekstart(tagctx* c, int32 start)
{
    if (start <= 0)
        return;
    if (streamseek(start, &c->ownstream, 0) != 0)
        streamseek(0, &c->ownstream, 2);
    c->sourcestart = streamtell(&c->ownstream);
}

/* The context's own stream, closed and set up afresh for the next source. */
static stream* reopen(tagctx* c)
{
    streamclose(&c->ownstream);
    streaminit(&c->ownstream);
    return &c->ownstream;
}

/* Starts on the own stream, opened over the source, at the byte offset
 * start; without sniff its start is never taken for a byte-order mark or
 * a zero-byte pattern. */
static void startown(tagctx* c, int32 options, int32 start, bool keep, xtdocref doc, bool sniff)
{
    if (!sniff)
        c->ownstream.sniffpending = 0;
    taginit(c, doc, options, &c->ownstream, keep);
    seekstart(c, start);
}

/* tagstartbytes: the bytes as Windows Latin. On host 6 they are the build's
 * own text, which is never sniffed; elsewhere the stream examines their
 * start as it does for any source of bytes. */
void tagstartbytes(tagctx* c, int32 options, const void* bytes, int32 start, int32 count,
                   bool keep, xtdocref doc)
{
    streamopenbytes(reopen(c), bytes, count);
    startown(c, options, start, keep, doc, kHostVersion != 6);
}

#if MORVIT_HOST != 6
/* tagstartchars: the same over UTF-16 units. Text held in memory as
 * UTF-16 is never sniffed: a value that begins with a byte-order mark's
 * units or with a character whose low byte is 0 keeps its encoding. */
void tagstartchars(tagctx* c, int32 options, const char16_t* units, int32 start, int32 count,
                   bool keep, xtdocref doc)
{
    streamopenunits(reopen(c), units, count);
    startown(c, options, start, keep, doc, false);
}

void tagcontinuechars(tagctx* c, int32 options, const char16_t* units, int32 start, int32 count)
{
    tagstartchars(c, options, units, start, count, true, c->doc);
}
#else
/* tagcontinuechars: a styled value held in memory as Windows Latin bytes. */
void tagcontinuechars(tagctx* c, int32 options, const void* bytes, int32 start, int32 count)
{
    tagstartbytes(c, options, bytes, start, count, true, c->doc);
}
#endif

/* Releases one tab spec's tab stops unless the same handle was released
 * already (then it is only cleared). */
static void releaseonce(tabspec* t, xthandle* released, int32* n)
{
    for (int32 i = 0; i < *n; ++i)
        if (t->tabs != 0 && t->tabs == released[i]) {
            forgettabs(t);
            return;
        }
    if (t->tabs != 0)
        released[(*n)++] = t->tabs;
    tabspecrelease(t);
}

/* tagfree: every store, buffer and handle the context owns, then its own
 * stream. */
void tagfree(tagctx* c)
{
    releasestores(c);
    tagstacksfree(c);
    xthandle released[5];
    int32 n = 0;
    releaseonce(&c->writer.lasttabs, released, &n);
    releaseonce(&c->defpara.pattrs.tabs, released, &n);
    releaseonce(&c->scratchpara.pattrs.tabs, released, &n);
    releaseonce(&c->paratags.tabs, released, &n);
    releaseonce(&c->tabs, released, &n);
    streamclose(&c->ownstream);
}
