/* Placeholder until the story edits land. */
#include "executor/storyedit.h"

void storyinsertreturn(xtstoryref, int32) {}
int32 storyopenrange(xtstoryref, int32, int32, bool) { return 1; }
void storydeletereturn(xtstoryref, int32) {}
void storycloserange(xtstoryref, bool, int32, int32) {}
bool storydelete(xtstoryref, int32, int32, int32, int32) { return false; }
int32 storyreadbytes(xtstoryref, int32, int32, uint8*) { return -1; }
int32 storyunitat(xtstoryref, int32) { return 0; }
bool hiddenitemfind(xtstoryref, int32* pos, int32, uint32, uint32*, int32) { *pos = -1; return false; }
int32 hiddenitemextent(xtstoryref, int32, int32, int32) { return -1; }
xtboxref anchorboxcopy(boxrec*, int32, int32) { return 0; }
void locateinsertion(void) {}
void refreshdocview(void) {}
#if MORVIT_HOST == 6
int32 selparaattrs(xtstoryref, int32, paraattrs*) { return 0; }
#endif
