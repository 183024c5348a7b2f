/* Execution reports: the executor's error messages with the number of the
 * record being imported and the host's result code appended, the warning
 * with a count, and the message for statements this version cannot run. */
#include "executor/exec.h"

#include <cstring>

#include "foundation/encodings.h"
#include "foundation/messages.h"
#include "win/windows.h"

constexpr int16 recordsuffixopen = 22;  /* " (This error occurred ... number " */
constexpr int16 recordsuffixclose = 23; /* ".)" */

/* The decimal text of n into buf (12 bytes at least). */
static void decimal(int32 n, char* buf)
{
    wsprintfA(buf, "%ld", LONG(n));
}

static void appendtext(char* buf, const char* text)
{
    cstrappendcut(buf, msgbufsize, text, int32(std::strlen(text)));
}

/* The record-number suffix while a record is imported, into suffix
 * (msgbufsize bytes). Does not touch the shared message buffers, which
 * may hold the culprit. */
static void recordsuffix(char* suffix)
{
    suffix[0] = 0;
    if (ex.recnum <= 0)
        return;
    char text[msgbufsize];
    char number[12];
    text[0] = 0;
    loadstrqstring(text, strq_exec, recordsuffixopen);
    appendtext(suffix, text);
    decimal(ex.recnum, number);
    appendtext(suffix, number);
    text[0] = 0;
    loadstrqstring(text, strq_exec, recordsuffixclose);
    appendtext(suffix, text);
}

int16 execreport(int16 list, int16 item, const char* culprit, int32 length, int16 hostcode)
{
    char suffix[msgbufsize];
    recordsuffix(suffix);
    if (hostcode != 0) {
        char number[12];
        decimal(hostcode, number);
        appendtext(suffix, " [");
        appendtext(suffix, number);
        appendtext(suffix, "]");
    }
    if (culprit == nullptr)
        length = 0;
    alertsubst(length > 0 ? length : 0, culprit != nullptr ? culprit : "", list, item, suffix);
    return -1;
}

int16 execerror(int32 length, int16 list, int16 item, const tunit* culprit)
{
    /* Characters without a Windows Latin form become "?". */
    char bytes[msgbufsize];
    int32 cap = msgbufsize - 1;
    if (culprit == nullptr || length <= 0)
        cap = 0;
    else
        unicodetobytes(culprit, length, bytes, &cap, enc_winlatin);
    bytes[cap] = 0;
    return execreport(list, item, bytes, cap, 0);
}

void execwarncount(int16 list, int16 item, int32 count)
{
    char message[msgbufsize];
    char text[msgbufsize];
    char number[12];
    message[0] = 0;
    text[0] = 0;
    loadstrqstring(message, list, count == 1 ? item : int16(item + 1));
    decimal(count, number);
    for (const char* m = message; *m != 0; m++) {
        if (*m == '%')
            appendtext(text, number);
        else
            cstrappendcut(text, msgbufsize, m, 1);
    }
    alertwarning(text);
}

int16 execnotyet(const char* text)
{
    char message[msgbufsize];
    char suffix[msgbufsize];
    message[0] = 0;
    if (text != nullptr)
        appendtext(message, text);
    recordsuffix(suffix);
    appendtext(message, suffix);
    alerterror(message);
    return -1;
}
