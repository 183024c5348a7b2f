/* Placeholder until the story writer lands. */
#include "tagreader/tagctx.h"

void storysetcharattrs(tagctx*, xtstoryref, bool, bool) {}
void storysetparaattrs(tagctx*, xtstoryref) {}
void storyinsertrun(tagctx*, xtstoryref, bool, bool, int32*, int32, const tunit*) {}
bool storyaddanchor(const tunit*, int32, xtstoryref, int32*) { return false; }
uint16 storymakehyperlink(tagctx*) { return 0; }
bool storysethyperlink(xtstoryref, int32, uint16, int32*) { return false; }
bool storyindexrange(tagctx*, xtstoryref, int32*) { return false; }
bool storyindexpoint(tagctx*, xtstoryref, int32*) { return false; }
void indexserviceinit(void) {}
