/* The items a prototype carries and the ask statement: named anchors,
 * hidden items without data, hidden items with data (link markers re-keyed
 * from a field or a variable, hyperlinks whose name and destination are
 * evaluated anew, everything else passed on as it is), and the query
 * dialog whose answer becomes the text of `it`. */
#include "executor/exec.h"

#include <cstring>

#include "foundation/hostapi.h"
#include "foundation/linkrec.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "foundation/ustring.h"
#include "language/tree.h"

static constexpr uint32 linkmarkertag = 0x41495024;
static constexpr uint32 hyperlinktag = 0x48595022;
/* Units of the ask buffers, the NUL included (host 6: bytes). */
static constexpr int32 askunits = 256;
/* Units of a hyperlink's name or destination, the NUL included. */
static constexpr int32 linkunits = 256;

/* ---- anchors and hidden items ---- */

/* A named anchor: the current text of its field or variable, else the
 * node's own text. */
stmtresult execanchornode(node* n)
{
    value v;
    if (!execsymtext(n->sym, &v)) {
        v.text = nodetext(n);
        v.length = nodetextlen(n);
        v.flags = 0;
    }
    execlockrecords(v.flags);
    outanchor(ex.out, v.text, v.length);
    execunlockrecords(v.flags);
    return sr_done;
}

stmtresult execmarkernode(node* n)
{
    outmarker(ex.out, n->tag);
    return sr_done;
}

/* A link marker whose key is the current text of the field or variable
 * (key). A marker whose data does not decode, or that does not encode
 * again, is passed over. */
static stmtresult rekeylinkmarker(node* n, const value* key)
{
    linkrec rec;
    if (linkrecdecode(payload(n), &rec, n->paysize) == 0)
        return sr_done;
    if (key->length >= linkkeymax)
        return execerror(key->length, strq_exec, 50, key->text);
    if (key->length > 0)
        std::memcpy(rec.key, key->text, size_t(key->length) * sizeof(tunit));
    rec.key[key->length > 0 ? key->length : 0] = 0;
    uint8 text[linktextmax];
    int32 length = 0;
    if (linkrecencode(linktextmax, text, &length, &rec) == 0)
        return sr_done;
    outhidden(ex.out, n->tag, text, length);
    return sr_done;
}

/* Evaluates a hyperlink text into msgbufw (at most linkunits - 1 units);
 * false when it fails (after the message) or does not fit (after [E14]). */
static bool linktextof(node* e)
{
    /* A hyperlink named like a keyword of the language comes as that
     * keyword's token: the hyperlink keeps its own text. */
    if (e->kind == nk_token && e->code != tok_ident && e->code != tok_const)
        return false;
    value v;
    if (execexprnode(e, &v, false) != 0)
        return false;
    return valuetoustr(&v, msgbufw, linkunits) == 0;
}

/* The destination in msgbufw with the "#" an anchor's destination starts
 * with; false, after [E14], when there is no room for it. */
static bool anchordest(void)
{
    if (msgbufw[0] == '#')
        return true;
    int32 len = ustrlen(msgbufw);
    if (len + 1 >= linkunits) {
        execerror(len, strq_exec, 14, msgbufw);
        return false;
    }
    std::memmove(msgbufw + 1, msgbufw, size_t(len + 1) * sizeof(tunit));
    msgbufw[0] = '#';
    return true;
}

/* The text in msgbufw becomes the description's name or destination. */
static void linkset(xtlinkdesc<MORVIT_HOST>* desc, bool dest)
{
    int32 len = ustrlen(msgbufw);
#if MORVIT_HOST == 8
    xthstr s = nullptr;
    if (xt.hstr.newfromunits(msgbufw, 0, len, &s) != 0 || s == nullptr)
        return;
    xthstr* slot = dest ? &desc->dest : &desc->name;
    if (*slot != nullptr)
        xt.hstr.release(*slot);
    *slot = s;
#elif MORVIT_HOST == 7
    if (dest) {
        desc->dest[0] = 0;
        cstrcatustr(desc->dest, int32(sizeof desc->dest), msgbufw);
    } else {
        std::memcpy(desc->name, msgbufw, size_t(len) * sizeof(tunit));
        desc->name[len] = 0;
        desc->namelen = int16(len);
    }
#else
    char* field = dest ? desc->dest : desc->name;
    std::memcpy(field, msgbufw, size_t(len));
    field[len] = 0;
#endif
}

/* A hyperlink item: the document's hyperlink of the id in its data with
 * the name and destination evaluated anew, found or made in the document;
 * the item is queued with the id of that one. Nothing is queued when the
 * host cannot give, find or make the hyperlink. */
static stmtresult exechyperlink(node* n)
{
    if (xt.link.getlink == nullptr || xt.link.findlink == nullptr || xt.link.newlink == nullptr)
        return sr_done;
    const uint8* data = static_cast<const uint8*>(payload(n));
    int32 id = int32(data[0]) << 8 | data[1];
    xtdocref doc = curdocid();
    xtlinkdesc<MORVIT_HOST> desc;
    std::memset(&desc, 0, sizeof desc);
    if (xt.link.getlink(doc, id, &desc) != 0)
        return sr_done;

    /* A text that fails keeps the hyperlink's own; the item goes on. */
    if (n->op1 != nullptr && linktextof(n->op1))
        linkset(&desc, false);
    if (desc.kind != link_page && n->op2 != nullptr && linktextof(n->op2) &&
        (desc.kind != link_anchor || anchordest()))
        linkset(&desc, true);

    int32 found = 0;
    bool have = xt.link.findlink(doc, &desc, &found) == 0 && found > 0;
    if (!have) {
        found = 0;
        have = xt.link.newlink(doc, &desc, &found) == 0 && found > 0;
    }
    if (xt.link.releaselink != nullptr)
        xt.link.releaselink(&desc);
    if (!have || found > 0xFFFF)
        return sr_done;
    const uint8 idbytes[2] = {uint8(found >> 8), uint8(found & 0xFF)};
    outhidden(ex.out, n->tag, idbytes, 2);
    return sr_done;
}

/* A hidden item with data: link markers keyed by a field or a variable
 * and hyperlinks are made anew for the record; any other item is passed
 * on unchanged. */
stmtresult exechiddennode(node* n)
{
    if (n->tag == linkmarkertag) {
        value key;
        if (execsymtext(n->sym, &key))
            return rekeylinkmarker(n, &key);
    } else if (n->tag == hyperlinktag && n->paysize == 2) {
        return exechyperlink(n);
    }
    outhidden(ex.out, n->tag, payload(n), n->paysize);
    return sr_done;
}

/* ---- ask ---- */

/* ask: the query dialog with the prompt and the default answer; the
 * answer becomes the text of `it`. Stop ends the run; `once` asks only for
 * the first record that gets here. */
stmtresult execasknode(node* n)
{
    tunit prompt[askunits];
    tunit answer[askunits];
    value v;
    if (execexprnode(n->op1, &v, false) != 0 || valuetoustr(&v, prompt, askunits) != 0)
        return sr_error;
    answer[0] = 0;
    if (n->op2 != nullptr &&
        (execexprnode(n->op2, &v, false) != 0 || valuetoustr(&v, answer, askunits) != 0))
        return sr_error;
    int16 r = askdialog(prompt, answer, askunits);
    if (r == 1)
        return sr_exit;
    if (r != 0)
        return sr_error;
    symbol* it = ex.it;
    if (it != nullptr && it->value.text != nullptr) {
        int32 len = ustrnlen(answer, askunits);
        if (len > itunits)
            len = itunits;
        std::memcpy(it->value.text, answer, size_t(len) * sizeof(tunit));
        it->vallen = len;
    }
    if (n->op3 != nullptr)
        n->flags |= nf_done;
    return sr_done;
}
