/* The import control: the three import commands and the run that strings
 * the subsystems together (importcmd.cpp, importrun.cpp), and the progress
 * dialog, the per-record callback, the view updates and the closing line
 * (progress.cpp). One static record holds the state of the run; the menu
 * and the header/footer commands read it. */
#pragma once

#include "foundation/hostapi.h"

/* Run states of the import control. */
enum : int32 {
    run_idle = 0,
    run_importing = 1,
    run_stopped = 2,       /* Stop pressed during an import */
    run_hfupdate = 3,      /* header/footer update */
    run_hfstopped = 4,     /* Stop pressed during that update */
    run_finalwait = 5,
    run_waitended = 6,
};

/* Items of the progress dialog. */
enum : int32 {
    progitem_stop = 2,
    progitem_status = 3,
    progitem_bar = 4,
    progitem_percent = 5,
    progitem_record = 6,
    progitem_recordlabel = 7,
};
constexpr int32 progressresid = 21100;
constexpr int32 statustextcap = 128;   /* bytes of each status text, with the NUL */

/* The import-control state, alive while the plug-in is active. The source
 * kind and the data file are importsrc's (executor/settings.h). */
struct importstate {
    int32 runstate;          /* run_... */
    uint16 modifiers;        /* held at the import command (winmodifierkeys) */
    int16 dumprequest;       /* 1: Import from File with Ctrl and Alt held */
    xtboxref target;         /* first box of the current box's chain */
    xtstoryref targettext;
    int32 targetstart, targetend, targetlen;
    xtboxref protobox;       /* first box of the prototype's chain */
    xtstoryref prototext;
    int32 protostart, protoend, protolen;
    int32 datalength;        /* bytes of the data source; 0 when unknown */
    int32 imported;          /* records imported */
    uint32 loopticks;        /* ticks spent in the record loop */
    int32 steps;             /* execrecord calls */
    int32 loops;             /* record loops started */
    uint16 statuspending;
    int32 setupstage;        /* the last stage importinit completed, 0-11 */
    xthandle protomark;      /* 6 bytes: "prot", version 1, 0 */
    xthandle namerecord;     /* 70 bytes: "name", version 1 */
    xtdlgref progress;       /* the progress dialog while a run has it open */
    char importingtext[statustextcap];
    char skippingtext[statustextcap];
};
extern importstate imp;

/* ---- commands (importcmd.cpp) ---- */

/* importcommand (shell.h) prepares a run and calls importrun. */
void importrun(bool dump);
/* The box of the current document with that own data (the record's bytes);
 * 0 when none. */
xtboxref findmarkedbox(uint32 id, xthandle record);
/* 0 copied, -1 no candidate, -2 more than one. */
int32 pasteboardcopy(void);
/* The first and the last box of the chain the box belongs to. */
xtboxref chainfirst(xtboxref box);
xtboxref chainlast(xtboxref box);

/* ---- the run (importrun.cpp) ---- */

/* 0, or -1 after alerting. */
int32 importinit(void);
void importterm(void);
bool chainoverflowed(xtboxref box);
void pumpmessages(void);
void hostupdatebegin(void);
void hostupdateend(void);
/* Answers whether the main window was enabled before. */
bool mainwinenable(bool enable);
int32 docprefget(int32* value /* OUT */);
void docprefset(int32 value);
/* 0: the current box's story, when that box is a text box. */
void hidestoryselection(xtstoryref story);
/* A mark of now (the Windows tick count, in milliseconds), and the ticks
 * since a mark, right across a wrap of the count. */
uint32 tickmark(void);
uint32 ticksince(uint32 mark);

/* ---- progress (progress.cpp) ---- */

void importstatus(const char* text);
void dlgenableitem(int32 item, bool enable);
void importsourcetexts(int32 kind, const char* name);
void progressset(int32 done, int32 total, int32 baritem, int32 percentitem, int32 number,
                 int32 numberitem);
int32 importrecordcb(int32 record, int32 offset);
void importsummary(const char* closing, bool morethanone, bool detail);
void importrefresh(void);
void docviewhide(void);
void docviewshow(void);

/* ---- entry points of dialogs and updates that come later ---- */

/* Refreshes the running headers and footers after a run (nothing yet). */
void hfupdate(void);
