/* Marked text: text between a begin item and an end item whose data holds
 * the version, the marker letter and, for hidden marked text, the text
 * itself in UTF-8 (the story then shows one soft hyphen between them). */
#include "executor/output.h"
#include "foundation/encodings.h"

/* Codes of the marked-text items. */
enum : uint32 {
    markcode_markedbegin = 0x41495042,
    markcode_markedend = 0x41495022,
};

constexpr uint8 markedversion = '2';          /* the data format written */
constexpr int32 markedtextmax = 2046;         /* bytes of hidden text after the letter */
#if MORVIT_HOST != 6
constexpr tunit softhyphen = 0x00AD;
#else
constexpr tunit softhyphen = 31;
#endif

/* outwritemarked: the begin item, the text to show (the text itself, or a
 * soft hyphen for hidden text, whose UTF-8 form goes into the end item's
 * data as far as it fits), and the end item. */
void outwritemarked(outctx* ctx, int32 length, const tunit* text, uint8 letter, uint16 hidden)
{
    if (length < 0 || text == nullptr)
        length = 0;
    uint8 data[2 + markedtextmax];
    data[0] = markedversion;
    data[1] = letter;
    int32 datalen = 2;
    const tunit* show = text;
    int32 showlen = length;
    if (hidden != 0) {
        int32 cap = markedtextmax;
        unicodetobytes(text, length, reinterpret_cast<char*>(data + 2), &cap, enc_utf8);
        if (cap < 0 || cap > markedtextmax)
            cap = 0;
        datalen += cap;
        show = &softhyphen;
        showlen = 1;
    }
    outwritemarker(ctx, markcode_markedbegin);
    outwritetext(ctx, showlen, show, 0, 0, 0, 0);
    outwritehidden(ctx, markcode_markedend, datalen, data);
    ctx->markedcount++;
}
