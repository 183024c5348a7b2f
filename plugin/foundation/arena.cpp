/* The arena hands out memory from 4096-byte host blocks listed in a slot
 * table (a host handle that doubles when full). Small requests take a first
 * fit from a candidate slot that only moves forward; large ones get a block
 * of their own from the end of the table. Blocks never move. */
#include "foundation/arena.h"

#include <cstring>

#include "foundation/hostapi.h"
#include "foundation/messages.h"

static constexpr int32 blocksize = 4096;
static constexpr int32 firstslots = 256;

struct blockslot {
    char* start;     /* the block, null when the slot is empty */
    char* next;      /* next free byte */
    int32 left;      /* bytes left in the block */
};

struct arenastate {
    xthandle table;  /* the slot table */
    int32 slots;     /* its number of slots */
    int32 candidate; /* first slot a small request looks at */
};

static arenastate arena;

static blockslot* slotat(int32 i)
{
    return static_cast<blockslot*>(xt.mem.handleaddr(arena.table)) + i;
}

/* Doubles the slot table, the new half empty; false when the host refuses. */
static bool growtable(void)
{
    int32 newslots = arena.slots * 2;
    if (xt.mem.sethandlesize(arena.table, int32(sizeof(blockslot)) * newslots) != 0 ||
        xt.mem.memerror() != 0)
        return false;
    std::memset(slotat(arena.slots), 0, sizeof(blockslot) * size_t(newslots - arena.slots));
    arena.slots = newslots;
    return true;
}

/* A new cleared block in slot i; false when the host has no memory. */
static bool newblock(int32 i)
{
    char* block = static_cast<char*>(xt.mem.newptr(blocksize, 1));
    if (block == nullptr)
        return false;
    blockslot* s = slotat(i);
    s->start = s->next = block;
    s->left = blocksize;
    return true;
}

int16 meminit(void)
{
    arena.slots = firstslots;
    arena.candidate = 0;
    arena.table = xt.mem.newhandle(int32(sizeof(blockslot)) * firstslots, 1);
    if (arena.table == 0)
        return -1;
    return newblock(0) ? 0 : -1;
}

/* A request above the block size: a block of exactly that size in an empty
 * slot from the end of the table. */
static void* memalloclarge(int32 size)
{
    int32 i = arena.slots - 1;
    while (i >= arena.candidate && slotat(i)->start != nullptr)
        i--;
    if (i < arena.candidate) {
        if (!growtable())
            return nullptr;
        i = arena.slots - 1;
    }
    char* block = static_cast<char*>(xt.mem.newptr(size, 1));
    if (block == nullptr)
        return nullptr;
    blockslot* s = slotat(i);
    s->start = block;
    s->next = block + size;
    s->left = 0;
    return block;
}

void* memalloc(int32 size)
{
    if (size < 0) {
        checkfailed("memalloc");
        return nullptr;
    }
    if (arena.table == 0)
        return nullptr;
    if (size > blocksize)
        return memalloclarge(size);
    /* multiples of 8 keep the pointers and 64-bit fields of records made
     * here aligned */
    int32 rounded = (size + 7) & ~7;
    for (int32 i = arena.candidate;; i++) {
        if (i == arena.slots && !growtable())
            return nullptr;
        blockslot* s = slotat(i);
        if (s->start == nullptr) {
            if (!newblock(i))
                return nullptr;
            s = slotat(i);
        } else if (s->left < rounded) {
            arena.candidate = i + 1;
            continue;
        }
        void* p = s->next;
        s->next += rounded;
        s->left -= rounded;
        return p;
    }
}

void memfreeall(void)
{
    if (arena.table == 0)
        return;
    for (int32 i = 0; i < arena.slots; i++)
        if (slotat(i)->start != nullptr)
            xt.mem.disposeptr(slotat(i)->start);
    xt.mem.disposehandle(arena.table);
    arena.table = 0;
    arena.slots = 0;
    arena.candidate = 0;
}
