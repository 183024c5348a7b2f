/* The statement and expression parser, the style fix and parse-error
 * reporting. The parser reads the flat scan list from pstate.head (the
 * current node; consuming moves it on) and builds statement lists and
 * expression trees in the arena. Every routine answers 0, or -1 after the
 * error has been shown; the first error ends the parse. */
#pragma once

#include "language/proto.h"
#include "language/tree.h"

/* ---- statements (parser.cpp) ---- */

/* Statements until a node that starts none (then, else, endif, end, the
 * end of the prototype, ...), which is left current. OUT: the new
 * statement list, null only when it could not be made. */
int16 parsestmtlist(node** list /* OUT */);

/* ---- expressions (expr.cpp) ---- */

/* One expression: comparisons joined by `and` and `or` (grouping to the
 * right). OUT: its tree. */
int16 parseexpr(node** expr /* OUT */);

/* ---- the style fix (stylefix.cpp) ---- */

/* Copies format nodes into conditional and repeated blocks and after them,
 * so literal text keeps the format it has in the prototype whichever
 * branch runs. */
int16 parsestylefix(proto* p);
/* The fix of one statement list. *para and *chr track the paragraph- and
 * character-format nodes in force; on return they hold those in force at
 * the end of the list. */
int16 parsestylefixstmtlist(node* list, node** para /* IN/OUT */, node** chr /* IN/OUT */);
/* Copies the format node and links the copy in: as the first child of the
 * list anchor (athead), or right after the node anchor. The list's tail is
 * never the place of a copy, so it is left alone. 0, or -1 after [P16]. */
int16 copystylenode(const node* n, node* anchor, bool athead);

/* ---- the prototype scanner (scanner.cpp) ---- */

struct proto;

/* Parses [start, end) of the story of the box for an import run: keeps
 * the maximum variable length and the result record, and puts the story's
 * selection back when the parse succeeds (a failure leaves the fault
 * selected). 0 or an error code (already shown). */
int16 parseprototype(int32 maxvarlen, proto* result, xtboxref box, xtstoryref story, int32 start,
                     int32 end);
/* Scans [start, end) of the box's story and parses it into *out; also for
 * the stories of anchored text boxes. The caller's flat list and box being
 * scanned are as they were on every return. 0 or an error code (already
 * shown once, where it happened). */
int16 parsebox(xtboxref box, xtstoryref story, int32 start, int32 end, proto* out);
/* Copies the tab stops of a paragraph-format node's record into the
 * arena and releases the record's tab handle (the caller's copy), whose
 * field it clears: 0, or -1 after [P16]. */
int16 copytabs(node* n);
/* The scan proper: appends [start, end) of the story to the flat scan
 * list, then the end-of-prototype token; errors select in the story of
 * pstate.box. 0 or an error code (already shown). */
int16 scanstory(xtstoryref story, int32 start, int32 end);

/* ---- parse errors (parseerror.cpp) ---- */

/* "[P16]": out of memory, or a prototype nested too deeply; -1. */
int16 parsenomem(void);
/* Selects [pos, pos + len) in the story of the box being scanned and shows
 * the 8-bit message (cut to 255 bytes); -1. */
int16 parseerror(int32 pos, const char* message, int32 len);
/* "[P17]" completed by the item of the list, with the current node's text
 * selected; -1. */
int16 parseexpected(int16 list, int16 item);

/* ---- shared by the parser's files ---- */

/* Nesting the parser accepts: nested blocks, parentheses, operator chains
 * and primaries each take a level. Deeper prototypes are refused with
 * [P16] before the machine's stack could run out. */
constexpr int32 maxparsedepth = 1000;

/* Enters one nesting level: 0, or -1 after [P16] (the level is then not
 * taken). */
int16 parseenter(void);
/* Leaves a level taken by parseenter. */
void parseleave(void);
/* Runs the rule inside one more nesting level; *out is null until the rule
 * sets it. */
int16 parsenested(int16 (*rule)(node** out), node** out /* OUT */);

/* A numeric constant token of one digit, made by the parser; null when out
 * of memory (not reported). */
node* newdigitnode(char digit, int32 pos, int32 len);

/* The token code of node n, or -1 when n is no token (or none). */
inline int32 nodetokcode(const node* n)
{
    return n != nullptr && n->kind == nk_token ? n->code : -1;
}
/* The current node's token code, or -1. */
inline int32 curtokcode(void)
{
    return nodetokcode(pstate.head);
}
/* The token code of the node after the current one, or -1. */
inline int32 nexttokcode(void)
{
    return pstate.head != nullptr ? nodetokcode(pstate.head->scan) : -1;
}
/* Moves the current node on in scan order. */
inline void parseconsume(void)
{
    if (pstate.head != nullptr)
        pstate.head = pstate.head->scan;
}
/* True for the codes that can begin an expression. */
inline bool isexprstart(int32 code)
{
    return (code >= tok_ident && code <= tok_or) || (code >= tok_is && code <= tok_isa);
}
