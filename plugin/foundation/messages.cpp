/* Messages and alerts: string-list items are fetched through the host's
 * resource service into the shared buffers; every alert is one modal box
 * composed in a 256-byte buffer that is never overrun. */
#include "foundation/messages.h"

#include <cstring>

#include "foundation/hostapi.h"
#include "foundation/hosttext.h"
#include "foundation/ustring.h"
#include "win/windows.h"

// Fetches message texts by list and item number and shows alerts in a modal box. Each fetch ends
// in loadstrqstring, which can leave its buffer untouched, so the callers here store a NUL first
// and a missing item reads as empty. alertsubst and checkfailed compose their text on the stack
// and pass it to alerterror, which counts it once and hands it to alertbox.
char msgbuf[msgbufsize];
tunit msgbufw[msgbufsize];
int16 errorcount;
int16 warningcount;

static const char alertcaption[] = "Morvit Error Alert";
static constexpr int32 culpritmax = 32;

/* The private 8-bit buffer through which msgbufw is fetched. */
static char msgbufw8[msgbufsize];

void cstrappendcut(char* buf, int32 cap, const char* text, int32 count)
{
    int32 len = int32(std::strlen(buf));
    int32 room = cap - 1 - len;
    // With cap 256 and 250 bytes present, room is 5, so a count of 10 copies 5 bytes and the NUL
    // lands at index 255. A full buffer gives room 0 and nothing is copied.
    if (count > room)
        count = room;
    if (count > 0) {
        std::memcpy(buf + len, text, size_t(count));
        len += count;
    }
    buf[len] = 0;
}

void loadstrqstring(char* buf, int16 list, int16 item)
{
#if MORVIT_HOST == 8
    xthstr s = nullptr;
    if (xt.res.getliststring == nullptr || xt.res.getliststring(ownresfile, list, item, &s) != 0 ||
        s == nullptr)
        return;
    cstrfromhstr(buf, msgbufsize, s);
    // Released only after the copy into buf, which is all that outlives this call.
    xt.hstr.release(s);
#else
    if (xt.res.readliststring != nullptr)
        xt.res.readliststring(ownresfile, list, item, buf);
#endif
}

void loadstrqustring(tunit* buf, int32 cap, int16 list, int16 item)
{
    // Fetching through its own buffer leaves a text that getmsg returned in msgbuf intact.
    msgbufw8[0] = 0;
    loadstrqstring(msgbufw8, list, item);
    ustrfromcstr(buf, cap, msgbufw8);
}

char* getmsg(int16 list, int16 item)
{
    msgbuf[0] = 0;
    loadstrqstring(msgbuf, list, item);
    return msgbuf;
}

tunit* getmsgw(int16 list, int16 item)
{
    loadstrqustring(msgbufw, msgbufsize, list, item);
    return msgbufw;
}

int alertbox(const char* text1, const char* text2, const char* text3)
{
    char text[msgbufsize];
    text[0] = 0;
    const char* texts[] = {text1, text2, text3};
    for (const char* t : texts)
        if (t != nullptr)
            cstrappendcut(text, msgbufsize, t, int32(std::strlen(t)));
    if (xt.err.setcursor != nullptr)
        xt.err.setcursor(cursor_standard);
    // GetFocus gives null when this thread has no focus window; the box then has no owner.
    return MessageBoxA(GetFocus(), text, alertcaption, MB_ICONERROR | MB_OK);
}

int16 alerterror(const char* text)
{
    errorcount++;
    alertbox(text, nullptr, nullptr);
    return -1;
}

int16 alertwarning(const char* text)
{
    warningcount++;
    alertbox(text, nullptr, nullptr);
    return -1;
}

int16 alertsubst(int32 culpritlen, const char* culprit, int16 list, int16 item, const char* suffix)
{
    char message[msgbufsize];
    char text[msgbufsize];
    message[0] = 0;
    text[0] = 0;
    loadstrqstring(message, list, item);
    for (const char* m = message; *m != 0; m++) {
        // Without a culprit the "%" stays in the text as it is; with an empty one it is dropped.
        // The culprit goes into text, not message, so a "%" inside it is not replaced again.
        if (*m != '%' || culprit == nullptr) {
            cstrappendcut(text, msgbufsize, m, 1);
            continue;
        }
        if (culpritlen <= 0)
            continue;
        // A culprit of 40 bytes shows as its first 32 and "...", 35 in all.
        int32 n = culpritlen < culpritmax ? culpritlen : culpritmax;
        cstrappendcut(text, msgbufsize, culprit, n);
        if (culpritlen > culpritmax)
            cstrappendcut(text, msgbufsize, "...", 3);
    }
    if (suffix != nullptr)
        cstrappendcut(text, msgbufsize, suffix, int32(std::strlen(suffix)));
    return alerterror(text);
}

int16 checkfailed(const char* name)
{
    char first[msgbufsize];
    char second[msgbufsize];
    char text[msgbufsize];
    first[0] = second[0] = text[0] = 0;
    loadstrqstring(first, strq_general, 1);
    loadstrqstring(second, strq_general, 2);
    cstrappendcut(text, msgbufsize, first, int32(std::strlen(first)));
    // Unlike the texts of alertbox, name must not be null.
    cstrappendcut(text, msgbufsize, name, int32(std::strlen(name)));
    cstrappendcut(text, msgbufsize, second, int32(std::strlen(second)));
    return alerterror(text);
}

void cstrappendchar(char* text, char c)
{
    // Takes no capacity: a text of 5 bytes needs a buffer of at least 7.
    size_t len = std::strlen(text);
    text[len] = c;
    text[len + 1] = 0;
}
