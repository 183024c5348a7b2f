/* The open-file dialog's block: its prompt and the file types of a filter
 * pattern such as "*.tsv;*.csv;*.txt", each extension packed into a
 * four-character code, first character in the lowest byte. */
#include "foundation/winservices.h"

#include <cstdint>
#include <cstring>

#include "foundation/messages.h"
#include "shell/dllmain.h"

constexpr uint32 kcodetxt = 0x747874; /* "txt": the code "TEXT" is entered as */

static filedlgblock fdb;

/* A text argument that is a string-table id rather than a string. */
static bool isstringid(const char* arg)
{
    return reinterpret_cast<uintptr_t>(arg) < 0x10000;
}

static UINT stringid(const char* arg)
{
    return UINT(reinterpret_cast<uintptr_t>(arg));
}

/* Characters of a filter pattern: '*', '.', letters and digits. */
static bool isfilterchar(char c)
{
    return c == '*' || c == '.' || IsCharAlphaNumericA(c);
}

static void addtype(uint32 type)
{
    if (fdb.typecount < filedlgmaxtypes)
        fdb.types[fdb.typecount++] = type;
}

/* filter -> pattern { ';' pattern }, pattern -> '*' | ['*'] ['.'] ext.
 * Other characters are skipped; an extension packs its first three
 * characters, the rest of it is passed over; a code of 0 is not added. */
static void parsefilter(const char* s)
{
    size_t i = 0;
    while (s[i] != 0) {
        if (!isfilterchar(s[i])) {
            i++;
            continue;
        }
        if (s[i] == '*' && (s[i + 1] == 0 || s[i + 1] == ';')) {
            addtype(filetype_any);
            i++;
            continue;
        }
        if (s[i] == '*')
            i++;
        if (s[i] == '.')
            i++;
        uint32 code = 0;
        for (int n = 0; n < 3 && s[i] != 0 && isfilterchar(s[i]); n++, i++)
            code |= uint32(uint8(s[i])) << (8 * n);
        while (s[i] != 0 && isfilterchar(s[i]))
            i++;
        if (code != 0)
            addtype(code);
    }
}

const filedlgblock* winfiledialogtypes(const char* filter, const char* prompt, int16 extracount,
                                       const uint32* extratypes)
{
    std::memset(&fdb, 0, sizeof fdb);
    constexpr int32 promptsize = filedlgblock::promptmax + 1;
    if (isstringid(prompt)) {
        LoadStringA(ownmodule, stringid(prompt), fdb.prompt, promptsize);
    } else {
        std::strncpy(fdb.prompt, prompt, size_t(promptsize - 1));
        fdb.prompt[promptsize - 1] = 0;
    }
    fdb.deftype = filetype_text;
    fdb.resfile = plugresfile;

    const char* pattern = filter;
    if (isstringid(filter)) {
        msgbuf[0] = 0;
        LoadStringA(ownmodule, stringid(filter), msgbuf, msgbufsize);
        pattern = msgbuf;
    }
    parsefilter(pattern);

    for (int16 i = 0; extratypes != nullptr && i < extracount; i++)
        addtype(extratypes[i] == filetype_text ? kcodetxt : extratypes[i]);
    return &fdb;
}
