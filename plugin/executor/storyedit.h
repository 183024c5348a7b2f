/* Small edits of stories that the output and the shell share: the
 * temporary return around an output range, deleting and reading text,
 * hidden items and their extents, anchored box copies and view updates. */
#pragma once

#include "foundation/base.h"

struct boxrec;

void storyinsertreturn(xtstoryref story, int32 pos);
int32 storyopenrange(xtstoryref story, int32 start, int32 end, bool cut);
void storydeletereturn(xtstoryref story, int32 pos);
void storycloserange(xtstoryref story, bool returninserted, int32 pos, int32 flag);
bool storydelete(xtstoryref story, int32 start, int32 end, int32 a, int32 b);
int32 storyreadbytes(xtstoryref story, int32 pos, int32 count, uint8* out);
int32 storyunitat(xtstoryref story, int32 pos);
bool hiddenitemfind(xtstoryref story, int32* pos, int32 direction, uint32 code, uint32* found,
                    int32 limit);
int32 hiddenitemextent(xtstoryref story, int32 pos, int32 direction, int32 kind);
xtboxref anchorboxcopy(boxrec* rec, int32 a, int32 pos);
/* The current document's first box on or beside the spread (the flag is
 * the host's); 0 when there is none. */
xtboxref firstboxonspread(int32 spread, int32 flag);
void locateinsertion(void);
void refreshdocview(void);
#if MORVIT_HOST == 6
int32 selparaattrs(xtstoryref story, int32 a, paraattrs* out);
#endif
