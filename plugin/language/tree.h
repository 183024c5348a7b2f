/* The prototype's parse tree: nodes and their kinds, tokens and their codes,
 * the name table of symbols with the built-in ids of the language's words,
 * the parser state the tokenizer, the scanner and the parser share, and the
 * routines that make nodes, names, temporaries and variables. Everything
 * lives in the import-run arena. */
#pragma once

#include "foundation/base.h"

struct symbol;
struct boxrec;

/* ---- nodes ---- */

enum nodekind : int32 {
    nk_token = 0,       /* a token (below) */
    nk_stmtlist = 1,    /* op1 first child, op2 last child */
    nk_paraformat = 2,  /* payload paraformat; length 0 */
    nk_charformat = 3,  /* payload charformat; length 0 */
    nk_literal = 4,     /* payload the text; length = units */
    nk_exprout = 5,     /* op1 an expression put into the text */
    nk_picbox = 6,      /* payload a boxrec pointer; sym link key; op1/op2 hyperlink name/destination */
    nk_textbox = 7,     /* as nk_picbox */
    nk_table = 8,       /* payload a boxrec pointer */
    nk_anchor = 9,      /* payload the anchor's name; tag 0x48595063; sym its symbol */
    nk_hidden = 10,     /* tag the item's code; length 1 */
    nk_hiddendata = 11, /* payload the data bytes; tag the item's code */
    nk_ask = 12,        /* op1 prompt, op2 default, op3 the `once` token */
    nk_if = 13,         /* op1 condition, op2 then-list, op3 else-list or null */
    nk_repeat = 14,     /* op1 loop variable token, op2 count/condition/start, op3 end, op4 body */
    nk_next = 15,
    nk_exit = 16,
    nk_put = 17,        /* op1 value; op2 the mark expression or the target token */
    nk_set = 18,        /* op1 the target (nk_property), op2 the value */
    nk_fields = 19,     /* op1/op2 head and tail of identifier tokens */
    nk_read = 20,
    nk_open = 21,       /* op1 expression */
    nk_property = 22,   /* op1 property token, op2 object-type token or null, op3 selector */
    nk_operator = 23,   /* op1 the operator token, op2-op4 the operands; sym a temporary */
};

/* Node flag bits. 0x1 is the executor's done mark; the parser never sets it. */
enum : uint32 {
    nf_done = 0x1,
    /* tokens */
    nf_numeric = 0x2,   /* a number or a constant the parser made */
    nf_previous = 0x4,  /* written after `previous` */
    nf_next = 0x8,      /* written after `next` */
    /* put */
    nf_styleword = 0x10,
    nf_marked = 0x20,
    nf_hidden = 0x40,
    nf_into = 0x80,
    nf_unstyled = 0x100,
    nf_nonstyled = 0x200,
    nf_quoted = 0x400,
    /* next and exit */
    nf_repeatword = 0x800,
    /* repeat */
    nf_forever = 0x1000,
    nf_count = 0x2000,
    nf_until = 0x4000,
    nf_while = 0x8000,
    nf_with = 0x10000,
    nf_down = 0x20000,
};

/* A node: this header, then the payload of paysize bytes. A new node is
 * zeroed except kind, position, length and payload size. */
struct node {
    node* next;     /* next sibling in a list */
    uint32 flags;
    int32 kind;     /* nodekind */
    int32 code;     /* tokencode of a token; 0 for other kinds */
    node* scan;     /* next in scan order (the flat list) */
    int32 pos;      /* where the node's text begins in the story (units) */
    int32 len;      /* positions the node covers */
    union {
        node* op1;     /* list head, first operand */
        symbol* ident; /* an identifier token's symbol */
    };
    node* op2;
    node* op3;
    node* op4;
    symbol* sym;    /* temporaries, link keys, anchor names */
    uint32 tag;     /* four-character code of hidden items and anchors */
    int32 paysize;  /* payload bytes */
};

/* The payload directly behind the header. */
inline void* payload(node* n) { return n + 1; }
inline const void* payload(const node* n) { return n + 1; }
/* A constant's, a literal's or an anchor's text and its length in units. */
inline tunit* nodetext(node* n) { return static_cast<tunit*>(payload(n)); }
inline const tunit* nodetext(const node* n) { return static_cast<const tunit*>(payload(n)); }
inline int32 nodetextlen(const node* n) { return n->paysize / int32(sizeof(tunit)); }

/* Payload of a paragraph-format node. */
struct paraformat {
    int32 runid;
    paraattrs attrs;
    uint16 tabcount;
    tabentry* tabs;     /* tabcount entries in the arena, or null */
};

/* Payload of a character-format node. */
struct charformat {
    int32 runid;
    charattrs attrs;
};

/* ---- tokens ---- */

enum tokencode : int32 {
    tok_end = 0,          /* end of statement */
    tok_eop = 2,          /* end of the prototype */
    tok_ask = 3, tok_once = 4, tok_with = 5, tok_if = 6, tok_then = 7, tok_else = 8,
    tok_endif = 9, tok_endword = 10, tok_repeat = 11, tok_forever = 12, tok_for = 13,
    tok_times = 14, tok_until = 15, tok_while = 16, tok_down = 17, tok_next = 18,
    tok_exit = 19, tok_put = 20, tok_styled = 21, tok_unstyled = 22, tok_nonstyled = 23,
    tok_quoted = 24, tok_unquoted = 25, tok_marked = 26, tok_hidden = 27, tok_into = 28,
    tok_set = 29, tok_to = 30, tok_this = 31, tok_fields = 32, tok_comma = 33,
    tok_read = 34, tok_open = 35,
    tok_call = 36,        /* function call, made by the parser */
    tok_ident = 38, tok_const = 39,
    /* chunk words */
    tok_char = 40, tok_word = 41, tok_subfield = 42, tok_line = 43, tok_item = 44,
    /* operators */
    tok_lparen = 45, tok_rparen = 46, tok_not = 47, tok_caret = 48, tok_times_op = 49,
    tok_divide = 50, tok_div = 51, tok_mod = 52, tok_plus = 53, tok_minus = 54,
    tok_negate = 55,      /* unary minus, rewritten from tok_minus */
    tok_concat = 56, tok_concatsp = 57, tok_lt = 58, tok_gt = 59, tok_le = 60, tok_ge = 61,
    tok_isin = 62, tok_isnotin = 63, tok_contains = 64, tok_eq = 65, tok_ne = 66,
    tok_and = 67, tok_or = 68,
    tok_is = 71, tok_in = 72, tok_previous = 73, tok_of = 74, tok_the = 75,
    tok_isa = 76,
    tok_emptyname = 78,
};

/* ---- the name table ---- */

/* What a symbol stands for. Kept apart from the value, so a field whose
 * index is 0 is never taken for a name without a value. */
enum symkind : int32 {
    sk_name = 0,       /* nothing yet */
    sk_keyword = 1,    /* a language keyword: value.code */
    sk_field = 2,      /* a field: value.index */
    sk_variable = 3,   /* a variable: value.text */
    sk_builtin = 4,    /* a built-in word of the run: value.text, vallen (shared, read-only) */
};

/* Symbol flag bits. */
enum : uint16 {
    sf_field = 0x1,
    sf_empty = 0x2,    /* the "<>" entry, an empty position of `fields` */
    sf_variable = 0x4,
    sf_global = 0x8,   /* a global setting */
    sf_keyword = 0x10,
};

/* One name of the table (one linked list, newest first); the name's
 * namelen units follow the record. */
struct symbol {
    symbol* next;
    int32 vallen;        /* a variable's text length in units */
    union {
        int32 code;      /* sk_keyword: its tokencode */
        int32 index;     /* sk_field: its field index */
        tunit* text;     /* sk_variable: its text buffer; sk_builtin: its value text */
    } value;
    uint16 flags;
    uint16 builtin;      /* builtinid: 0 or the item of the built-in words' list */
    int32 namelen;       /* units */
    int32 kind;          /* symkind */
};

inline tunit* symname(symbol* s) { return reinterpret_cast<tunit*>(s + 1); }
inline const tunit* symname(const symbol* s) { return reinterpret_cast<const tunit*>(s + 1); }

/* Built-in ids: item numbers of the list of the language's built-in words. */
enum builtinid : uint16 {
    bi_none = 0,
    bi_debugtree = 1, bi_debugterse = 2, bi_empty = 3, bi_filetype = 4,
    bi_viewfrequency = 5, bi_startrecord = 6, bi_endrecord = 7, bi_autostart = 8,
    bi_true = 9, bi_false = 10, bi_guillemetleft = 11, bi_guillemetright = 12,
    bi_clipboard = 13, bi_filequoting = 14, bi_filename = 15, bi_fn = 16,
    bi_picture = 17, bi_pic = 18, bi_pictureposition = 19, bi_picpos = 20,
    bi_width = 21, bi_height = 22, bi_xscale = 23, bi_yscale = 24, bi_xoffset = 25,
    bi_yoffset = 26, bi_xmargin = 27, bi_ymargin = 28, bi_tab = 29, bi_return = 30,
    bi_quote = 31, bi_fieldseparator = 32, bi_fldsep = 33, bi_subfieldseparator = 34,
    bi_subfldsep = 35, bi_fieldquote = 36, bi_recordseparator = 37, bi_recsep = 38,
    bi_topleft = 39, bi_center = 40, bi_fit = 41, bi_aspectratiofit = 42, bi_boxfit = 43,
    bi_fithboxv = 44, bi_aspectratiofill = 45, bi_picturefolders = 46,
    bi_ignoremissingpictures = 47, bi_randomfonts = 48, bi_sequentialfonts = 49,
    bi_master = 50, bi_firstmaster = 51, bi_page = 52, bi_spread = 53, bi_length = 54,
    bi_recordnumber = 55, bi_it = 56, bi_offset = 57, bi_defaultisstyled = 58,
    bi_pageinfo = 59, bi_upcase = 60, bi_downcase = 61, bi_wordcase = 62, bi_trim = 63,
    bi_dec2frac = 64, bi_fileexists = 65, bi_worddelimiters = 66, bi_wordcharacters = 67,
    bi_numtochar = 68, bi_chartonum = 69, bi_itemdelimiter = 70, bi_filecontents = 71,
    bi_number = 72, bi_characters = 73, bi_chars = 74, bi_words = 75, bi_items = 76,
    bi_lines = 77, bi_a = 78, bi_an = 79, bi_logical = 80, bi_integer = 81,
    bi_fieldvalue = 82, bi_fieldindex = 83, bi_boxinfo = 84, bi_fileinfo = 85,
    bi_pictureimportoptions = 86, bi_textbox = 87, bi_textframe = 88, bi_picturebox = 89,
    bi_pictureframe = 90, bi_fithv = 91, bi_fitv = 92, bi_fith = 93, bi_manual = 94,
    bi_format = 95, bi_fmt = 96,
};

/* ---- state shared by the tokenizer, the scanner and the parser ---- */

struct proto;

struct parserstate {
    node* head;                 /* the flat scan list; while parsing, the current node */
    node* tail;
    void (*sink)(node* n);      /* where new tokens go: appendtoken */
    tunit openchevron;
    tunit closechevron;
    symbol* emptysym;           /* the "<>" entry */
    int32 tempcount;            /* temporaries of the current statement */
    int32 maxvarlen;            /* a variable's text buffer, in units */
    proto* result;              /* the top-level parse's result */
    xtboxref box;               /* the box whose story is scanned (error selection) */
    symbol* symbols;            /* the name table, newest first */
};

extern parserstate pstate;

/* ---- making nodes, names, temporaries and variables ---- */

/* A zeroed node with its kind, position, length and payload size; null
 * when out of memory. */
node* newnode(int32 paysize, int32 kind, int32 pos, int32 len);
/* The token sink: appends to the flat scan list. */
void appendtoken(node* n);
/* newnode, then appendtoken. */
node* newscannode(int32 paysize, int32 kind, int32 pos, int32 len);
/* Appends a child to a list node, a statement list or the names of
 * `fields` (op1 head, op2 tail, chained through next). */
void appendchild(node* list, node* child);

/* The symbol of the name (case-insensitive), made when new; null only
 * when out of memory. */
symbol* symlookup(int32 len, const tunit* name);
/* symlookup after dropping one open chevron at the start and one close
 * chevron at the end; null for an empty remainder. */
symbol* symlookupstripped(const tunit* name, int32 len);
/* The symbol of the key of a link-marker text of len bytes; null when the
 * text does not decode or its key is empty. */
symbol* linkkeysymbol(const void* text, int32 len);
/* A token of the name: the keyword's code, or an identifier; null for an
 * empty text. */
node* namenode(const tunit* text);
/* Fills a node's hyperlink name and destination from the host's hyperlink
 * of that id; the node is left alone when the host fails. */
void parsehyperlink(node* n, int32 linkid);
/* Gives the node the next temporary of the statement; 0 or -1. */
int16 newtemp(node* n);
/* Makes a name without a value a variable; 0 or -1 (out of memory). */
int16 makevariable(symbol* s);
/* Enters an item of the built-in words' list with its id; true when the
 * symbol exists. */
bool addbuiltin(int32 item);
/* Sets the parser up for a run after the tokenizer's keywords; 0 or -1. */
int16 parseinit(void);
/* Empties the name table and the flat list (the arena is the run's). */
void parsereset(void);
