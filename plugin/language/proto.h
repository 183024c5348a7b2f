/* The parsed prototype: its statement list and the lists of the anchored
 * picture boxes, text boxes and tables captured while it was scanned. The
 * box lists are filled only in the top-level prototype of a run; a text
 * box's own prototype keeps just its statement list. */
#pragma once

struct node;
struct boxrec;

struct proto {
    node* stmts;        /* the statement list (nk_stmtlist) */
    boxrec* pictures;   /* captured picture boxes, newest first */
    boxrec* textboxes;  /* captured text boxes, newest first */
    boxrec* tables;     /* captured tables, newest first */
};
