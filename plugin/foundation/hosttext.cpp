/* Host text adaptors: string objects to and from the plug-in's buffers and
 * the converter (hosts 8 and 7), dialog item texts, names of sheets,
 * masters, anchors, colours and fonts, files by name, 8-bit tab-stop
 * characters (hosts 7 and 6), and host 6's length-prefixed strings. */
#include "foundation/hosttext.h"

#include <cstring>

#include "foundation/encodings.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "foundation/ustring.h"

/* ---- string objects and conversion (hosts 8 and 7) ---- */

#if MORVIT_HOST != 6

/* A new object of the text, or none (0) for a null text; the host's result. */
static int32 makehstr(const tunit* text, xthstr* out)
{
    *out = nullptr;
    if (text == nullptr)
        return 0;
    return xt.hstr.newfromunits(text, 0, ustrlen(text), out);
}

static void releasehstr(xthstr s)
{
    if (s != nullptr)
        xt.hstr.release(s);
}

/* Copies an object the host gave into the caller's buffer (when one was
 * given) and releases it; no object leaves the buffer empty. */
static void takehstr(xthstr s, tunit* buf, int32 cap)
{
    if (buf != nullptr && cap > 0) {
        if (s != nullptr)
            ustrfromhstr(buf, cap, s);
        else
            buf[0] = 0;
    }
    releasehstr(s);
}

/* ustrcathstr: appends the object's units after the buffer's string.
 * When the object's length is at least the room (cap - length), cap -
 * length - 1 units are copied and the answer is -1; otherwise all, and 0.
 * The buffer is terminated. An object whose length the host cannot give
 * appends nothing and answers -1. */
int16 ustrcathstr(tunit* buf, int32 cap, xthstr s)
{
    int32 count = 0;
    if (s == nullptr || xt.hstr.length(s, &count) != 0 || count < 0)
        return -1;
    if (buf == nullptr || cap <= 0)
        return -1;
    int32 len = ustrnlen(buf, cap);
    if (len >= cap)
        return -1; /* no NUL within the capacity: nothing can be added */
    int32 room = cap - len;
    int32 n = count;
    int16 result = 0;
    if (count >= room) {
        n = room - 1;
        result = -1;
    }
    if (n > 0 && xt.hstr.copyunits(s, 0, n, buf + len) != 0) {
        buf[len] = 0;
        return -1;
    }
    buf[len + n] = 0;
    return result;
}

/* ustrfromhstr: empties the buffer, then ustrcathstr. */
int16 ustrfromhstr(tunit* buf, int32 cap, xthstr s)
{
    if (buf != nullptr && cap > 0)
        buf[0] = 0;
    return ustrcathstr(buf, cap, s);
}

/* The host converter run: resets the converter error state, sets the
 * bad-argument code for a missing or bad argument, else converts count
 * units with a converter made for convid into a new buffer the caller
 * frees, sets *ok on success and records the host's result. Answers the
 * error state. */
static int32 convertunits(int32 count, const char16_t* units, int32* outsize, char** outbuf,
                          int32 convid, bool* ok)
{
    xt.conv.seterror(0);
    if (count < 1)
        xt.conv.seterror(converr_nounits);
    else if (units == nullptr)
        xt.conv.seterror(converr_nosource);
    else if (outsize == nullptr)
        xt.conv.seterror(converr_nosize);
    else if (outbuf == nullptr)
        xt.conv.seterror(converr_nobuffer);
    else if (ok == nullptr)
        xt.conv.seterror(converr_noflag);
    else {
        *outsize = 0;
        *outbuf = nullptr;
        *ok = false;
        xtconv conv = nullptr;
        int32 result = xt.conv.newconverter(convid, &conv);
        if (result == 0 && conv != nullptr) {
            result = xt.conv.convert(conv, units, count, outsize, outbuf);
            *ok = result == 0 && *outbuf != nullptr;
        }
        if (conv != nullptr)
            xt.conv.release(conv);
        xt.conv.seterror(result);
    }
    return xt.conv.geterror();
}

#if MORVIT_HOST == 8
/* hostconverttext: the host converter run over count units (see
 * convertunits); answers the converter error state, 0 when all went well. */
int32 hostconverttext(int32 count, const char16_t* units, int32* outsize, char** outbuf,
                      int32 convid, bool* ok)
{
    return convertunits(count, units, outsize, outbuf, convid, ok);
}
#endif

/* cstrcathstr: appends the object's text, converted to Windows Latin by
 * converter 0, after the 8-bit string in buf. When the converted size
 * (NUL included) exceeds the room (cap - length), room - 1 bytes are
 * copied. Terminated; 0 when all fit, -1 when cut or the conversion
 * failed. An empty object appends nothing and answers 0. */
int16 cstrcathstr(char* buf, int32 cap, xthstr s)
{
    int32 count = 0;
    if (s == nullptr || xt.hstr.length(s, &count) != 0 || count < 0)
        return -1;
    if (buf == nullptr || cap <= 0)
        return -1;
    int32 len = int32(strnlen(buf, size_t(cap)));
    if (len >= cap)
        return -1;
    if (count == 0) {
        buf[len] = 0;
        return 0;
    }
    int32 size = 0;
    char* text = nullptr;
    bool ok = false;
    convertunits(count, xt.hstr.units(s), &size, &text, 0, &ok);
    int16 result = -1;
    int32 n = 0;
    if (ok && size >= 1) {
        int32 room = cap - len;
        n = size - 1;
        result = 0;
        if (size > room) {
            n = room - 1;
            result = -1;
        }
        std::memcpy(buf + len, text, size_t(n));
    }
    buf[len + n] = 0;
    if (text != nullptr)
        xt.conv.freebuffer(text);
    return result;
}

/* cstrfromhstr: empties the 8-bit buffer, then cstrcathstr. */
int16 cstrfromhstr(char* buf, int32 cap, xthstr s)
{
    if (buf != nullptr && cap > 0)
        buf[0] = 0;
    return cstrcathstr(buf, cap, s);
}

#endif /* MORVIT_HOST != 6 */

/* ---- dialog item texts ---- */

#if MORVIT_HOST == 6

/* The text as a length-prefixed string in p (256 bytes), or null for none. */
static const unsigned char* makepstr(const tunit* text, unsigned char* p)
{
    if (text == nullptr)
        return nullptr;
    pstrfromcstr(p, pstrmax, 0, reinterpret_cast<const char*>(text));
    return p;
}

/* Copies what the host wrote into p into the caller's buffer, when given. */
static void takepstr(unsigned char* p, tunit* buf, int32 cap)
{
    if (buf != nullptr && cap > 0)
        ustrfrompstr(buf, cap, p);
}

/* dlgsettext: sets a static text item (null clears); the host's result. */
int32 dlgsettext(xtdlgitem item, const tunit* text)
{
    unsigned char p[256];
    return xt.dlg.settext(item, makepstr(text, p));
}

/* dlggettext: the static text item's text into buf; the host's result. */
int32 dlggettext(xtdlgitem item, tunit* buf, int32 cap)
{
    unsigned char p[256] = {0};
    int32 result = xt.dlg.gettext(item, p);
    takepstr(p, buf, cap);
    return result;
}

/* dlgsetedittext: sets an edit field's text; the host's result. */
int32 dlgsetedittext(xtdlgitem item, const tunit* text, int32 a)
{
    unsigned char p[256];
    return xt.dlg.setedittext(item, makepstr(text, p), a);
}

/* dlggetedittext: an edit field's text into buf (or none); the host's result. */
int32 dlggetedittext(xtdlgitem item, tunit* buf, int32 cap, int32 a, int32 b)
{
    unsigned char p[256] = {0};
    int32 result = xt.dlg.getedittext(item, p, a, b);
    takepstr(p, buf, cap);
    return result;
}

/* dlgsetcombotext: sets a combo box's text; the host's result. */
int32 dlgsetcombotext(xtdlgitem item, const tunit* text, int32 a, int32 b)
{
    unsigned char p[256];
    return xt.dlg.setcombotext(item, makepstr(text, p), a, b);
}

/* dlggetcombotext: a combo box's text into buf (or none); the host's result. */
int32 dlggetcombotext(xtdlgitem item, tunit* buf, int32 cap, int32 a, int32 b, int32 c)
{
    unsigned char p[256] = {0};
    int32 result = xt.dlg.getcombotext(item, p, a, b, c);
    takepstr(p, buf, cap);
    return result;
}

#else

/* dlgsettext: sets a static text item (null clears); the host's result. */
int32 dlgsettext(xtdlgitem item, const tunit* text)
{
    xthstr s = nullptr;
    int32 result = makehstr(text, &s);
    if (result != 0)
        return result;
    result = xt.dlg.settext(item, s);
    releasehstr(s);
    return result;
}

/* dlggettext: the static text item's text (at most 256 units from the
 * host) into buf; the host's result. */
int32 dlggettext(xtdlgitem item, tunit* buf, int32 cap)
{
    xthstr s = nullptr;
    int32 result = xt.dlg.gettext(item, &s);
    takehstr(s, buf, cap);
    return result;
}

/* dlgsetedittext: sets an edit field's text; the host's result. */
int32 dlgsetedittext(xtdlgitem item, const tunit* text, int32 a)
{
    xthstr s = nullptr;
    int32 result = makehstr(text, &s);
    if (result != 0)
        return result;
    result = xt.dlg.setedittext(item, s, a);
    releasehstr(s);
    return result;
}

/* dlggetedittext: an edit field's text into buf (or none); the host's result. */
int32 dlggetedittext(xtdlgitem item, tunit* buf, int32 cap, int32 a, int32 b)
{
    xthstr s = nullptr;
    int32 result = xt.dlg.getedittext(item, &s, a, b);
    takehstr(s, buf, cap);
    return result;
}

/* dlgsetcombotext: sets a combo box's text; the host's result. */
int32 dlgsetcombotext(xtdlgitem item, const tunit* text, int32 a, int32 b)
{
    xthstr s = nullptr;
    int32 result = makehstr(text, &s);
    if (result != 0)
        return result;
    result = xt.dlg.setcombotext(item, s, a, b);
    releasehstr(s);
    return result;
}

/* dlggetcombotext: a combo box's text into buf (or none); the host's result. */
int32 dlggetcombotext(xtdlgitem item, tunit* buf, int32 cap, int32 a, int32 b, int32 c)
{
    xthstr s = nullptr;
    int32 result = xt.dlg.getcombotext(item, &s, a, b, c);
    takehstr(s, buf, cap);
    return result;
}

#endif

/* ---- names ---- */

#if MORVIT_HOST == 8
/* Host 8 keeps a sheet's name as UTF-16 with a length word: at most 63
 * units and a NUL, and the length of what was stored. */
static void storesheetname(const tunit* name, int16* namelen, char16_t* field)
{
    int32 n = name != nullptr ? ustrlen(name) : 0;
    if (n > 63)
        n = 63;
    if (n > 0)
        std::memcpy(field, name, size_t(n) * sizeof(char16_t));
    field[n] = 0;
    *namelen = int16(n);
}
#else
/* Hosts 7 and 6 keep it as 8-bit Windows Latin text of at most 63 bytes. */
static void storesheetname(const tunit* name, char* field)
{
    field[0] = 0;
    if (name != nullptr)
        cstrcatustr(field, 64, name);
}
#endif

/* setsheetname: stores the name into a character style sheet. */
void setsheetname(const tunit* name, charsheet* sheet)
{
#if MORVIT_HOST == 8
    storesheetname(name, &sheet->namelen, sheet->name);
#else
    storesheetname(name, sheet->name);
#endif
}

/* setsheetname: stores the name into a paragraph style sheet. */
void setsheetname(const tunit* name, parasheet* sheet)
{
#if MORVIT_HOST == 8
    storesheetname(name, &sheet->namelen, sheet->name);
#else
    storesheetname(name, sheet->name);
#endif
}

/* The name of master n in the form asked, appended to the emptied
 * buffer: host 8 hands an object, hosts 7 and 6 8-bit text in msgbuf. */
static int32 mastername(xtdocref doc, int32 n, int32 form, tunit* buf, int32 cap)
{
    if (buf != nullptr && cap > 0)
        buf[0] = 0;
#if MORVIT_HOST == 8
    xthstr s = nullptr;
    int32 result = xt.doc.mastername(doc, n, form, &s, nullptr);
    if (s != nullptr) {
        if (buf != nullptr)
            ustrcathstr(buf, cap, s);
        releasehstr(s);
    }
#else
    msgbuf[0] = 0;
    int32 result = xt.doc.mastername(doc, n, form, nullptr, msgbuf);
    msgbuf[msgbufsize - 1] = 0;
    if (result == 0 && buf != nullptr)
        ustrappendcstr(buf, cap, msgbuf);
#endif
    return result;
}

/* getmastername: master n's name as a page's applied master shows it;
 * the host's result. */
int32 getmastername(xtdocref doc, int32 n, tunit* buf, int32 cap)
{
    return mastername(doc, n, mastername_applied, buf, cap);
}

/* getmasteraltname: master n's other name form; the host's result. */
int32 getmasteraltname(xtdocref doc, int32 n, tunit* buf, int32 cap)
{
    return mastername(doc, n, mastername_other, buf, cap);
}

/* getanchorname: the name of the hyperlink anchor over start .. end (the
 * host may move *start) into the emptied buffer; the host's result. */
int32 getanchorname(xtstoryref story, int32* start, int32 end, tunit* buf, int32 cap)
{
    int32 pos = start != nullptr ? *start : 0;
    if (buf != nullptr && cap > 0)
        buf[0] = 0;
#if MORVIT_HOST == 6
    char name[256] = {0};
    int32 result = xt.link.anchorname(story, &pos, end, name);
    name[255] = 0;
    if (buf != nullptr)
        ustrfromcstr(buf, cap, name);
#else
    xthfstr f = nullptr;
    int32 result = xt.hfstr.newempty(&f);
    if (f == nullptr)
        return result != 0 ? result : int32(xtnomem);
    if (result == 0) {
        result = xt.link.anchorname(story, &pos, end, f);
        if (buf != nullptr)
            ustrfromhstr(buf, cap, xt.hfstr.string(f));
    }
    xt.hfstr.release(f);
#endif
    if (start != nullptr)
        *start = pos;
    return result;
}

#if MORVIT_HOST == 8

/* A new object of the 8-bit text (at most 255 bytes), or null. */
static xthstr makehstr8(const char* text)
{
    xthstr s = nullptr;
    if (text == nullptr || xt.hstr.newfrombytes(text, 0, int32(strnlen(text, 255)), &s) != 0)
        return nullptr;
    return s;
}

/* findcolorbyname: the id of the document's colour with that 8-bit name,
 * color_none (-4) when there is none. */
int32 findcolorbyname(xtdocref doc, const char* name, int32 arg)
{
    xthstr s = makehstr8(name);
    if (s == nullptr)
        return color_none;
    int32 id = color_none;
    int32 result = xt.color.findbyname(doc, s, arg, &id);
    releasehstr(s);
    return result == 0 ? id : int32(color_none);
}

/* A host call that fills a name into a filled string. */
typedef int32 (*namefill)(xthfstr out, int32 what, int32 a, int32 b);

/* The name the call fills, converted to 8-bit text into buf (256 bytes,
 * emptied first); the call's result. */
static int32 filledname(char* buf, namefill fill, int32 what, int32 a, int32 b)
{
    if (buf != nullptr)
        buf[0] = 0;
    xthfstr f = nullptr;
    int32 result = xt.hfstr.newempty(&f);
    if (f == nullptr)
        return result != 0 ? result : int32(xtnomem);
    if (result == 0) {
        result = fill(f, what, a, b);
        if (result == 0 && buf != nullptr)
            cstrfromhstr(buf, 256, xt.hfstr.string(f));
    }
    xt.hfstr.release(f);
    return result;
}

static int32 fillfontname(xthfstr out, int32 font, int32, int32)
{
    return xt.font.name(int16(font), out);
}

static int32 fillcolorname(xthfstr out, int32 color, int32 a, int32 b)
{
    return xt.color.name(color, a, b, out);
}

/* getfontname: the font's name as 8-bit text into buf (256 bytes). */
int32 getfontname(int16 font, char* buf)
{
    return filledname(buf, fillfontname, font, 0, 0);
}

/* getcolorname: the colour's name as 8-bit text into buf (256 bytes). */
int32 getcolorname(int32 color, int32 a, int32 b, char* buf)
{
    return filledname(buf, fillcolorname, color, a, b);
}

/* findfontbyname: looks the font up by the 8-bit name in the 256-byte
 * buffer; when the host found it, its spelling replaces the name and its
 * id goes to *font (when given). True when found. */
bool findfontbyname(int32 arg, char* name, int32 a, int32 b, int16* font)
{
    xthstr s = makehstr8(name);
    if (s == nullptr)
        return false;
    xthfstr f = nullptr;
    bool found = false;
    if (xt.hfstr.newempty(&f) == 0 && f != nullptr) {
        int16 id = 0;
        found = xt.font.findbyname(arg, s, a, b, &id, f) == 0;
        if (found) {
            cstrfromhstr(name, 256, xt.hfstr.string(f));
            if (font != nullptr)
                *font = id;
        }
    }
    if (f != nullptr)
        xt.hfstr.release(f);
    releasehstr(s);
    return found;
}

/* picfileimport: the record's file as a host object, imported into the
 * box; the object is released whatever the import answers. */
int32 picfileimport(xthandle pf, xtboxref box, int32 a, int32 b, int32 c)
{
    filespec fs{};
    int16 found = picfilegetspec(pf, &fs);
    if (found != 0)
        return found;
    xtfsobj o = nullptr;
    int32 result = xt.file.newspecobj(&fs, &o);
    if (result != 0 || o == nullptr)
        return result != 0 ? result : xtnomem;
    result = xt.pic.importfile(o, box, a, b, c);
    xt.file.releasespecobj(o);
    return result;
}

#endif /* MORVIT_HOST == 8 */

/* ---- opening files ---- */

/* openfilebyname: opens the file of that 8-bit name in the host location
 * with the permission (host 8 takes the name as a string object; hosts 7
 * and 6 without the entry find nothing); the host's result. */
int16 openfilebyname(const char* name, int32 location, int32 perm, int16* ref)
{
    int16 scratch = 0;
    if (ref == nullptr)
        ref = &scratch;
#if MORVIT_HOST == 8
    xthstr s = makehstr8(name);
    if (s == nullptr)
        return xtbadname;
    int32 result = xt.file.openbyname(s, location, perm, ref);
    releasehstr(s);
    return int16(result);
#else
    if (name == nullptr)
        return xtbadname;
    if (xt.file.openbyname == nullptr)
        return xtnotfound;
    return int16(xt.file.openbyname(name, location, perm, ref));
#endif
}

/* openfilespec: opens the file a filespec names (perm 1 read, 2
 * write, 3 both); the host's result. */
int16 openfilespec(const filespec* fs, int32 perm, int16* ref)
{
    int16 scratch = 0;
    if (fs == nullptr)
        return xtbadname;
    return int16(xt.file.openspec(fs, perm, ref != nullptr ? ref : &scratch));
}

/* ---- 8-bit names and tab stops (hosts 7 and 6) ---- */

#if MORVIT_HOST != 8

/* ustrappendcstr: the 8-bit Windows Latin string appended after the
 * buffer's string; 0, or -1 when it does not fit. */
int16 ustrappendcstr(tunit* buf, int32 cap, const char* s)
{
    return ustrcatcstr(buf, cap, s != nullptr ? s : "");
}

/* The 8-bit code of a character for a tab stop, or -1 when it has none:
 * Windows Latin in host 7, the code itself up to 255 in host 6. */
static int32 tabcharcode(int32 c)
{
#if MORVIT_HOST == 6
    return c >= 0 && c <= 255 ? c : -1;
#else
    return unitowinlatin(c);
#endif
}

/* A one-character text of a stop's 8-bit code. */
static void tabchartext(uint8 code, tunit* text)
{
#if MORVIT_HOST == 6
    text[0] = code;
    text[1] = 0;
#else
    char byte = char(code);
    int32 cap = 1;
    bytestounicode(&byte, 1, text, &cap, enc_winlatin);
    text[cap] = 0;
#endif
}

/* tabcharstoustr: the stop's first character (byte 3; an empty text when
 * it is 0) into text1 and its fill character (byte 2) into text2. */
void tabcharstoustr(const tabentry* stop, tunit* text1, tunit* text2)
{
    uint8 first = uint8(stop->fillchars >> 8);
    uint8 fill = uint8(stop->fillchars & 0xFF);
    if (text1 != nullptr) {
        if (first == 0)
            text1[0] = 0;
        else
            tabchartext(first, text1);
    }
    if (text2 != nullptr)
        tabchartext(fill, text2);
}

/* tabsetchars: stores first << 8 | second as 8-bit codes into the stop's
 * character word, '?' for a character without one; answers the second
 * character's encoder result. */
int32 tabsetchars(int32 first, tabentry* stop, int32 second)
{
    int32 a = tabcharcode(first);
    int32 b = tabcharcode(second);
    stop->fillchars = uint16((a < 0 ? '?' : a) << 8 | (b < 0 ? '?' : b));
    return b;
}

/* tabsetchar: stores the align character when it has an 8-bit code and
 * leaves the stop unchanged otherwise; answers the encoder result. */
int32 tabsetchar(int32 c, tabentry* stop)
{
    int32 code = tabcharcode(c);
    if (code >= 0)
        stop->alignchar = uint8(code);
    return code;
}

#endif /* MORVIT_HOST != 8 */

/* ---- length-prefixed strings, item data, hidden data (host 6) ---- */

#if MORVIT_HOST == 6

/* pstrfromcstr: p = the text of s from pos, at most max (and 255) bytes;
 * empty for max < 1, pos outside 0 .. max - 1 or beyond the end of s. */
void pstrfromcstr(unsigned char* p, int32 max, int32 pos, const char* s)
{
    if (p == nullptr)
        return;
    p[0] = 0;
    if (s == nullptr || max < 1 || pos < 0 || pos >= max)
        return;
    size_t len = std::strlen(s);
    if (size_t(pos) > len)
        return;
    size_t n = len - size_t(pos);
    if (n > size_t(max))
        n = size_t(max);
    if (n > size_t(pstrmax))
        n = size_t(pstrmax);
    std::memcpy(p + 1, s + pos, n);
    p[0] = uint8(n);
}

/* pstrfrombytes: p = min(count, 255) bytes of src + pos; empty for a
 * count below 1 or a negative position. */
void pstrfrombytes(unsigned char* p, int32 count, int32 pos, const char* src)
{
    if (p == nullptr)
        return;
    p[0] = 0;
    if (src == nullptr || count < 1 || pos < 0)
        return;
    int32 n = count < pstrmax ? count : pstrmax;
    std::memcpy(p + 1, src + pos, size_t(n));
    p[0] = uint8(n);
}

/* pstrcatbytes: appends count bytes of src + pos to p, cut so that p
 * stays at most 255 bytes. */
void pstrcatbytes(int32 count, int32 pos, unsigned char* p, const char* src)
{
    if (p == nullptr || src == nullptr || count < 1 || pos < 0)
        return;
    int32 len = p[0];
    int32 n = count < pstrmax - len ? count : pstrmax - len;
    if (n <= 0)
        return;
    std::memcpy(p + 1 + len, src + pos, size_t(n));
    p[0] = uint8(len + n);
}

/* pstrtocstr: p as a null-terminated string in msgbuf, which it answers. */
char* pstrtocstr(const unsigned char* p)
{
    msgbuf[0] = 0;
    if (p != nullptr)
        xt.text6.pstrtocstr(p, msgbuf);
    return msgbuf;
}

/* hosttextrelease: releases the host's text record; answers value, so a
 * caller can release and answer in one step. */
int32 hosttextrelease(xthtext6 t, int32 value)
{
    if (t != nullptr)
        xt.text6.releasetext(t);
    return value;
}

/* ustrcatpstr: appends the string's bytes after the buffer's string; 0,
 * or -1 when they do not fit (what fit stays). */
int16 ustrcatpstr(tunit* buf, int32 cap, const unsigned char* p)
{
    static const unsigned char empty[1] = {0};
    if (p == nullptr)
        p = empty;
    return ustrcatbytes(buf, cap, reinterpret_cast<const char*>(p + 1), p[0]);
}

/* ustrfrompstr: empties the buffer, then ustrcatpstr. */
int16 ustrfrompstr(tunit* buf, int32 cap, const unsigned char* p)
{
    if (buf != nullptr && cap > 0)
        buf[0] = 0;
    return ustrcatpstr(buf, cap, p);
}

/* itemsetxqbk: stores the 24-byte block as the box's item data (0: the
 * current box); the host's result. */
int16 itemsetxqbk(xtboxref box, const void* block)
{
    if (block == nullptr)
        return -1;
    xthandle h = xt.mem.newhandle(xqbksize, 0);
    if (h == 0)
        return xtnomem;
    std::memcpy(xt.mem.handleaddr(h), block, size_t(xqbksize));
    int16 result = putowndata(ownkind_box, box, xqbkid, h);
    xt.mem.disposehandle(h);
    return result;
}

/* itemgetxqbk: the box's block back into block; *found set when exactly
 * 24 bytes were there (block is untouched otherwise). */
void itemgetxqbk(xtboxref box, void* block, bool* found)
{
    bool got = false;
    xthandle h = getowndata(ownkind_box, box, xqbkid);
    if (h != 0) {
        if (block != nullptr && xt.mem.gethandlesize(h) == xqbksize) {
            std::memcpy(block, xt.mem.handleaddr(h), size_t(xqbksize));
            got = true;
        }
        xt.mem.disposehandle(h);
    }
    if (found != nullptr)
        *found = got;
}

/* hiddendatasize: the size of the hidden data after the text position.
 * The host's scan of hidden items arrives with the story services; until
 * it is bound no hidden data is found, so the size is 0. Answers 0. */
int16 hiddendatasize(int32 pos, uint16* size, xtstoryref story)
{
    (void)pos;
    (void)story;
    if (size != nullptr)
        *size = 0;
    return 0;
}

#endif /* MORVIT_HOST == 6 */
