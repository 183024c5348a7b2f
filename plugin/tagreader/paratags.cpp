/* Paragraph-format codes: the item handlers of *t (tab stops), *p
 * (indents, leading, spacing), *ra and *rb (rules), *d (drop cap), *kt
 * (keep together) and &o (box offset). For now each handler takes the
 * items the list parser hands it and stores nothing. */
#include "tagreader/tagcodes.h"

/* tagtabsitem: *t; A the target tab spec. */
void tagtabsitem(tagctx*, int16, int16, void*, int32) {}

/* tagparaitem: *p; A the target paragraph attributes. */
void tagparaitem(tagctx*, int16, int16, void*, int32) {}

/* tagruleitem: *ra (B 1) and *rb (B 0); A the target. */
void tagruleitem(tagctx*, int16, int16, void*, int32) {}

/* tagdropcapitem: *d; A the target. */
void tagdropcapitem(tagctx*, int16, int16, void*, int32) {}

/* tagkeepitem: *kt; A the target. */
void tagkeepitem(tagctx*, int16, int16, void*, int32) {}

/* tagoitem: &o, the offset of the boxes that follow. */
void tagoitem(tagctx*, int16, int16, void*, int32) {}
