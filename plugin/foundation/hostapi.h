/* The host's service groups as the plug-in holds them: one table per group,
 * bound once at activation (hostbind) and read-only afterwards. */
#pragma once

#include "foundation/base.h"
#include "xtapi/xthost.h"
#include "xtapi/xtmemory.h"
#include "xtapi/xtstrings.h"
#include "xtapi/xtmeasure.h"
#include "xtapi/xtresource.h"
#include "xtapi/xterror.h"
#include "xtapi/xtdocument.h"
#include "xtapi/xtbox.h"
#include "xtapi/xtstyles.h"
#include "xtapi/xttext.h"
#include "xtapi/xtdialog.h"
#include "xtapi/xtcolorfont.h"
#include "xtapi/xtfile.h"
#include "xtapi/xtpicture.h"
#include "xtapi/xthyperlink.h"
#include "xtapi/xttext6.h"
#include "xtapi/xthidden.h"
#include "xtapi/xtcommand.h"
#include "xtapi/xttable.h"
#include "xtapi/xtgeometry.h"
#include "xtapi/xtboxrec.h"
#include "xtapi/xtmenu.h"

/* Every table the plug-in binds, gathered in one record. */
struct hostservices {
    const xthostrecord* host;            /* the host's entry-point record */
    xtmemsvc mem;
    xtmeasuresvc<MORVIT_HOST> measure;
    xtressvc<MORVIT_HOST> res;
    xterrsvc err;
    xtdocsvc<MORVIT_HOST> doc;
    xtboxsvc box;
    xtstylesvc<MORVIT_HOST> styles;
    xttextsvc<MORVIT_HOST> text;
    xtdlgsvc<MORVIT_HOST> dlg;
    xtcolorsvc<MORVIT_HOST> color;
    xtfontsvc<MORVIT_HOST> font;
    xtfilesvc<MORVIT_HOST> file;
    xtpicsvc<MORVIT_HOST> pic;
    xtlinksvc<MORVIT_HOST> link;
    xthiddensvc hidden;
    xtcmdsvc cmd;
    xtviewsvc view;                      /* optional: when hasview */
    bool hasview;
    xttablesvc table;
    xtgeomsvc geom;
    xtmenusvc menu;
    xtboxdatasvc boxdata;                /* optional: when hasboxdata */
    bool hasboxdata;
#if MORVIT_HOST != 6
    xthstrsvc hstr;                      /* host string objects */
    xthfstrsvc hfstr;                    /* host strings the host fills */
    xtconvsvc conv;                      /* the text converter */
    xtclasssvc cclass;                   /* character classes */
#else
    xttext6svc text6;                    /* 8-bit text help */
#endif
};

extern hostservices xt;

/* Binds every group through the host's entry-point record; 0, or -1 when
 * the host refused one (activation then fails). */
int16 hostbind(const xthostrecord* host);

/* The plug-in's own resource file, registered with the host at start-up. */
extern int16 ownresfile;

/* Makes the plug-in's resources a resource file of the host's and keeps its
 * reference in ownresfile; 0, or the host's result. */
int16 ownresadd(void);
