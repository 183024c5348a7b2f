/* Start-up and shut-down of the Windows side: the module-wide values, the
 * preferences file, the registration of the plug-in's resources, and the
 * one integer the plug-in reads from its ini file. */
#include "foundation/winservices.h"

#include "foundation/hosttext.h"
#include "foundation/messages.h"
#include "shell/dllmain.h"

HWND mainwindow;
int16 plugresfile;
int16 prefsfile;

constexpr int32 kininamesize = 64; /* bytes of the ini file and application names */
constexpr int32 kinivaluesize = 16;
constexpr const char* kprefsname = "Morvit.prf";

static struct inistate {
    char ininame[kininamesize];  /* the ini file, a bare name: in the Windows folder */
    char appname[kininamesize];  /* the application name: the ini file's section */
} ws;

int16 wininit(UINT inistrid, UINT appstrid, int16 resfile)
{
    LoadStringA(ownmodule, inistrid, ws.ininame, kininamesize);
    LoadStringA(ownmodule, appstrid, ws.appname, kininamesize);
    plugresfile = resfile;
    mainwindow = xt.doc.mainwindow();

    /* A missing preferences file is no error: the settings then stay in
     * the host's current resource file. */
    int16 current = xt.res.curresfile();
    prefsfile = current;
    int16 ref = 0;
    if (openfilebyname(kprefsname, fileloc_preferences, fileperm_readwrite, &ref) == 0 && ref > 0)
        prefsfile = ref;
    xt.res.useresfile(current);

    if (ownresadd() != 0)
        return 0;
    return xt.res.registerresources(ownresfile, plugresfile) == 0 ? 1 : 0;
}

void winterm(void)
{
    if (prefsfile > 0 && prefsfile != xt.res.curresfile())
        xt.file.close(prefsfile);
    prefsfile = 0;
    if (ownresfile > 0)
        xt.res.closeresources(ownresfile);
    ownresfile = -1;
}

void winuseprefsfile(bool useprefs)
{
    xt.res.useresfile(useprefs && prefsfile > 0 ? prefsfile : plugresfile);
}

/* The text as a decimal integer: blanks skipped, an optional sign, the
 * digits up to the first other character; 0 without digits. Kept within
 * the 32-bit range. */
static int32 decimalvalue(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')
        p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > int64_t(INT32_MAX) + 1)
            v = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        return int32(-v);
    return v > INT32_MAX ? INT32_MAX : int32(v);
}

int32 wingetinivalue(UINT keystrid, int32 def)
{
    if (LoadStringA(ownmodule, keystrid, msgbuf, msgbufsize) == 0)
        return def;
    char deftext[kinivaluesize];
    wsprintfA(deftext, "%ld", LONG(def));
    char value[kinivaluesize];
    GetPrivateProfileStringA(ws.appname, msgbuf, deftext, value, kinivaluesize, ws.ininame);
    value[kinivaluesize - 1] = 0;
    return decimalvalue(value);
}
