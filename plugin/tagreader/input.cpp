/* The reader's input layers over its source stream: the macro expansion,
 * the replacement of a translation and the main buffer, refilled from the
 * stream and cut at every place a translation key may begin so that keys
 * are matched at the front of a fresh buffer. Also the put-back, the
 * re-reading of the source in another encoding, and the lookahead snapshot. */
#include <cstring>

#include "foundation/encodings.h"
#include "foundation/hostapi.h"
#include "foundation/ustring.h"
#include "tagreader/tagctx.h"

/* Units a refill reads up to: the last unit of the buffer stays free so a
 * surrogate pair always fits (host 6: bytes, the whole buffer). */
constexpr int32 mainfill = kHostVersion == 6 ? tagmainsize : tagmainsize - 1;

/* tagstreamunits: a character of the stream as the build's units; every
 * character of a source comes this way, so the single unit is written
 * here and only a pair goes to uputchar. */
int32 tagstreamunits(const stream* s, int32 ch, tunit* out)
{
#if MORVIT_HOST != 6
    (void)s;
    if (ch <= 0xFFFF) {
        out[0] = tunit(ch);
        return 1;
    }
    return uputchar(ch, out);
#else
    /* the 8-bit encodings deliver Windows Latin bytes, the others code points */
    bool bytes = s->enc < enc_utf8 || s->enc > enc_utf32be;
    out[0] = bytes ? tunit(ch) : unitotextbyte(ch);
    return 1;
#endif
}

/* Whether a translation key may begin with the unit. */
static bool maybeginkey(tagctx* c, tunit u)
{
#if MORVIT_HOST != 6
    if (u >= 256)
        return tagtranshaskey(c, u);
#endif
    return c->firstunit[u] != 0;
}

/* Refills the main layer: what was delivered counts as consumed, the
 * held-back units move to the front and characters from the stream
 * follow. While the held-back units are at least as many as the longest
 * key, they are taken where they stand instead: a key is matched just the
 * same, and text where keys may begin at every unit costs no copying.
 * Then a key at the front is replaced, or the main layer is cut before the
 * next place a key may begin. False at the end of input. */
static bool refill(tagctx* c)
{
    int32 keep = c->heldback;
    if (keep < 0)
        keep = 0;
    if (keep > tagmainsize - c->mainpos)
        keep = tagmainsize - c->mainpos;
    int32 n = keep;
    if (keep == 0 || keep < tagtranslongest(c)) {
        c->consumed += c->mainpos;
        std::memmove(c->mainbuf, c->mainbuf + c->mainpos, size_t(keep) * sizeof(tunit));
        c->mainpos = 0;
        if (c->source != nullptr) {
            while (n < mainfill) {
                int32 ch = streamgetchar(c->source);
                if (ch < 0)
                    break;
                n += tagstreamunits(c->source, ch, c->mainbuf + n);
            }
        }
    }
    c->heldback = 0;
    c->maincount = n;
    if (n == 0)
        return false; /* nothing was kept, so the cursor is at the buffer's start */
    if (c->transfirst < 0)
        return true;
    const tunit* front = c->mainbuf + c->mainpos;
    if (maybeginkey(c, front[0])) {
        int32 keylen = tagtransmatch(c);
        if (keylen > 0) {
            c->mainpos += keylen;
            c->heldback = n - keylen;
            c->maincount = 0;
            c->replactive = 1;
            return true;
        }
    }
    for (int32 i = 1; i < n; ++i)
        if (maybeginkey(c, front[i])) {
            c->heldback = n - i;
            c->maincount = i;
            break;
        }
    return true;
}

/* taggetcslow: the macro layer, then the replacement, then the main
 * buffer, refilled when it runs out; -1 at the end of input. */
int32 taggetcslow(tagctx* c)
{
    for (;;) {
        if (c->macroactive != 0) {
            tagmacros& m = c->macros;
            if (m.expcount > 0 && m.exppos >= 0 && m.exppos < tagexpandsize) {
                m.expcount--;
                return m.expansion[m.exppos++];
            }
            c->macroactive = 0;
            m.expcount = 0;
            c->maincount = m.savedmaincount;
            m.savedmaincount = 0;
            continue;
        }
        if (c->replactive != 0) {
            if (c->replcount > 0 && c->replpos >= 0 && c->replpos < tagreplsize) {
                c->replcount--;
                return c->replbuf[c->replpos++];
            }
            c->replactive = 0;
            c->replcount = 0;
        }
        if (c->maincount > 0) {
            c->maincount--;
            return c->mainbuf[c->mainpos++];
        }
        /* an empty refill leaves the cursor at the buffer's start, so a
         * put-back after the end of input finds nothing to step over */
        if (!refill(c))
            return -1;
    }
}

/* tagungetc: the layer that delivered the last unit steps back one unit,
 * never before the start of its buffer. */
void tagungetc(tagctx* c)
{
    if (c->macroactive != 0) {
        if (c->macros.exppos > 0) {
            c->macros.exppos--;
            c->macros.expcount++;
        }
        return;
    }
    if (c->replactive != 0) {
        if (c->replpos > 0) {
            c->replpos--;
            c->replcount++;
        }
        return;
    }
    if (c->mainpos > 0) {
        c->mainpos--;
        c->maincount++;
    }
}

/* tagresync: the main layer gives up the rest of its segment, so the next
 * read refills and tests for translations at the current position (while
 * a macro expansion is read, the count it resumes with). */
void tagresync(tagctx* c)
{
    if (c->macroactive != 0) {
        c->heldback += c->macros.savedmaincount;
        c->macros.savedmaincount = 0;
    } else {
        c->heldback += c->maincount;
        c->maincount = 0;
    }
}

static bool isbytewise(int32 enc)
{
    return enc == enc_ascii || enc == enc_winlatin || enc == enc_macroman || enc == enc_utf8 ||
           enc < enc_ascii || enc > enc_utf32be;
}

/* tagsetencoding: reads the rest of the source in the encoding enc. The
 * source is read again from its start over as many characters as gave the
 * units used so far (a character above U+FFFF gave two), so nothing is
 * skipped or read twice; then the main buffer is emptied. A source whose
 * byte-order mark or zero bytes settled its encoding, and text held in
 * memory as UTF-16 or UTF-32, keep their encoding. Text that did not
 * decode in the old encoding does not stop the switch: the buffer reads
 * ahead, so it lies after the switch and is read again in the new one;
 * only a failure of the source itself does. */
void tagsetencoding(tagctx* c, int32 enc)
{
    stream* s = c->source;
    if (s == nullptr || s->sniffed != 0 || s->enc == enc)
        return;
    if (s->lasterror != 0 && s->lasterror != xteof && s->lasterror != streammalformed)
        return;
    s->lasterror = 0;
    if (streamseek(c->sourcestart, s, 0) != 0)
        return;
    int32 used = c->consumed + c->mainpos;
    for (int32 units = 0; units < used;) {
        int32 ch = streamgetchar(s);
        if (ch < 0)
            break;
        units += kHostVersion != 6 && ch > 0xFFFF ? 2 : 1;
    }
    bool file = s->kind == stream_file || s->kind == stream_fileref;
    if (file || isbytewise(s->enc)) {
        s->enc = enc;
        s->sniffpending = 0;
    }
    c->consumed = used;
    c->mainpos = 0;
    c->maincount = 0;
    c->heldback = 0;
    c->macros.savedmaincount = 0;
}

/* ---- the lookahead snapshot ---- */

/* The layers as they were when the snapshot was taken; only the used
 * parts of the buffers are copied. */
struct tagsnap {
    int32 streampos;
    uint16 replactive;
    int32 mainpos, maincount, heldback;
    int32 replpos, replcount;
    int32 consumed;
    uint16 macroactive;
    int32 exppos, expcount, savedmaincount;
    tunit mainbuf[tagmainsize];
    tunit replbuf[tagreplsize];
    tunit expansion[tagexpandsize];
    uint8 marks[tagexpandsize];
};

/* Units of a buffer of cap units in use up to cursor + count (clamped). */
static size_t usedunits(int32 pos, int32 count, int32 more, int32 cap)
{
    int64_t n = int64_t(pos) + count + more;
    return n < 0 ? 0 : n > cap ? size_t(cap) : size_t(n);
}

/* Copies the layers into the snapshot (save) or back into the context.
 * The fields come first, so that the used parts of the buffers are then
 * measured on either side alike. While a macro expansion is read the main
 * buffer's segment is counted in the saved main count. */
static void copylayers(tagsnap* p, tagctx* c, bool save)
{
    auto field = [save](auto& kept, auto& live) {
        if (save)
            kept = live;
        else
            live = kept;
    };
    auto block = [save](void* kept, void* live, size_t bytes) {
        std::memcpy(save ? kept : live, save ? live : kept, bytes);
    };
    field(p->replactive, c->replactive);
    field(p->mainpos, c->mainpos);
    field(p->maincount, c->maincount);
    field(p->heldback, c->heldback);
    field(p->replpos, c->replpos);
    field(p->replcount, c->replcount);
    field(p->consumed, c->consumed);
    field(p->macroactive, c->macroactive);
    field(p->exppos, c->macros.exppos);
    field(p->expcount, c->macros.expcount);
    field(p->savedmaincount, c->macros.savedmaincount);
    block(p->mainbuf, c->mainbuf,
          usedunits(c->mainpos, c->maincount + c->macros.savedmaincount, c->heldback, tagmainsize) *
              sizeof(tunit));
    if (c->replactive != 0)
        block(p->replbuf, c->replbuf,
              usedunits(c->replpos, c->replcount, 0, tagreplsize) * sizeof(tunit));
    if (c->macroactive != 0) {
        size_t n = usedunits(c->macros.exppos, c->macros.expcount, 0, tagexpandsize);
        block(p->expansion, c->macros.expansion, n * sizeof(tunit));
        block(p->marks, c->macros.marks, n);
    }
}

void tagsnapshot(tagctx* c)
{
    tagsnapfree(c);
    tagsnap* p = static_cast<tagsnap*>(xt.mem.newptr(int32(sizeof(tagsnap)), 0));
    if (p == nullptr)
        return;
    p->streampos = c->source != nullptr ? streamtell(c->source) : 0;
    copylayers(p, c, true);
    c->snapshot = p;
}

bool tagsnaprestore(tagctx* c)
{
    tagsnap* p = static_cast<tagsnap*>(c->snapshot);
    if (p == nullptr)
        return false;
    copylayers(p, c, false);
    if (c->source != nullptr)
        streamseek(p->streampos, c->source, 0);
    tagsnapfree(c);
    return true;
}

void tagsnapfree(tagctx* c)
{
    xt.mem.disposeptr(c->snapshot);
    c->snapshot = nullptr;
}
