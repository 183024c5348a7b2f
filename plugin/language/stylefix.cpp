/* The style fix: the scanner records a format node only where a paragraph
 * or a character run begins, so a block that may not run (an `if` branch)
 * or runs again (a `repeat` body) would lose or leak formats. The pass walks
 * every statement list with two trackers of the formats in force and puts
 * copies of format nodes at the head of lists and right after blocks. */
#include <cstring>

#include "foundation/messages.h"
#include "language/parser.h"

int16 copystylenode(const node* n, node* anchor, bool athead)
{
    node* copy = newnode(n->paysize, n->kind, n->pos, n->len);
    if (copy == nullptr)
        return parsenomem();
    std::memcpy(static_cast<void*>(copy), n, sizeof(node) + size_t(n->paysize));
    copy->scan = nullptr;
    if (athead) {
        copy->next = anchor->op1;
        anchor->op1 = copy;
        if (anchor->op2 == nullptr)
            anchor->op2 = copy;
    } else {
        copy->next = anchor->next;
        anchor->next = copy;
    }
    return 0;
}

/* Fixes the block's lists with fresh trackers; on return they hold the
 * formats in force at the block's end (nothing for a block that changes
 * none). */
static int16 fixblock(node* block, node** para /* OUT */, node** chr /* OUT */)
{
    *para = *chr = nullptr;
    if (block->kind == nk_repeat)
        return parsestylefixstmtlist(block->op4, para, chr);
    if (parsestylefixstmtlist(block->op2, para, chr) != 0)
        return -1;
    /* the else-list starts with the formats in force at the end of the then-list */
    if (block->op3 != nullptr)
        return parsestylefixstmtlist(block->op3, para, chr);
    return 0;
}

static int16 fixlist(node* list, node** para, node** chr)
{
    if (list == nullptr || list->kind != nk_stmtlist)
        return checkfailed("parsestylefixstmtlist");
    if (list->op1 != nullptr) {
        if (*chr != nullptr && copystylenode(*chr, list, true) != 0)
            return -1;
        if (*para != nullptr && copystylenode(*para, list, true) != 0)
            return -1;
        *para = *chr = nullptr;
    }
    for (node* n = list->op1; n != nullptr; n = n->next) {
        switch (n->kind) {
        case nk_paraformat:
            *para = n;
            break;
        case nk_charformat:
            *chr = n;
            break;
        case nk_if:
        case nk_repeat: {
            node* blockpara;
            node* blockchr;
            if (fixblock(n, &blockpara, &blockchr) != 0)
                return -1;
            if (n->next != nullptr) {
                /* block, paragraph copy, character copy, next sibling; the
                 * walk then takes the copies as the formats in force */
                if (blockchr != nullptr && copystylenode(blockchr, n, false) != 0)
                    return -1;
                if (blockpara != nullptr && copystylenode(blockpara, n, false) != 0)
                    return -1;
            } else {
                /* a block that changes no format leaves those before it in force */
                if (blockpara != nullptr)
                    *para = blockpara;
                if (blockchr != nullptr)
                    *chr = blockchr;
            }
            break;
        }
        default:
            break;
        }
    }
    return 0;
}

int16 parsestylefixstmtlist(node* list, node** para, node** chr)
{
    if (parseenter() != 0)
        return -1;
    int16 r = fixlist(list, para, chr);
    parseleave();
    return r;
}

int16 parsestylefix(proto* p)
{
    node* para = nullptr;
    node* chr = nullptr;
    if (p == nullptr)
        return checkfailed("parsestylefixstmtlist");
    return parsestylefixstmtlist(p->stmts, &para, &chr);
}
