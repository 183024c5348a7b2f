// Tests of the plug-in's compiled resources: every string list in its stored
// format with its item count, exact bytes of the items other code depends on,
// and the Windows string-table entries.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "resources/resources.h"

// A linear search that returns the first entry matching both type and id, or null when none does.
// A second entry with the same pair would never be reached this way, so the list test looks for
// duplicates itself.
static const resentry* findresource(uint32_t type, int32_t id)
{
    for (int32_t i = 0; i < resourcecount; ++i)
        if (resourcetable[i].type == type && resourcetable[i].id == id)
            return &resourcetable[i];
    return nullptr;
}

// The items of a stored list, or nothing when the blob is not well formed:
// E7 03, NUL-terminated items, one closing NUL, nothing after it.
static bool splitlist(const resentry& r, std::vector<std::string>& items)
{
    items.clear();
    // Three bytes are the least a list can have: E7 03 00 passes here, skips the loop below and
    // comes out as a valid list of no items.
    if (r.size < 3 || r.data[0] != 0xE7 || r.data[1] != 0x03 || r.data[r.size - 1] != 0)
        return false;
    int32_t pos = 2;
    // The last byte is held back as the closing NUL, so items are sought in front of it. E7 03 61
    // 00 00 has size 5: the item "a" ends at 3, pos becomes 4, which is size - 1, and the list is
    // complete.
    while (pos < r.size - 1) {
        int32_t end = pos;
        while (end < r.size - 1 && r.data[end] != 0)
            ++end;
        if (end == r.size - 1)  // the closing NUL must not end an item
            return false;
        // The explicit length keeps empty items: when end equals pos an empty string is added, and
        // the items after it keep their numbers.
        items.emplace_back(reinterpret_cast<const char*>(r.data + pos), end - pos);
        pos = end + 1;
    }
    return pos == r.size - 1;
}

// Items count from 1. A missing list, a malformed blob and a number out of range all give
// "<missing>", which can't be mistaken for an item stored as an empty string.
static std::string strqitem(int32_t list, size_t item)
{
    const resentry* r = findresource(restype_strq, list);
    std::vector<std::string> items;
    if (r == nullptr || !splitlist(*r, items) || item < 1 || item > items.size())
        return "<missing>";
    return items[item - 1];
}

TEST(Resources, EveryListIsStoredWithItsItemCount)
{
    struct listcase { int32_t id; size_t items; };
    static const listcase lists[] = {
        {21000, 56}, {21001, 2},  {21002, 31}, {21003, 7},  {21004, 6}, {21005, 6},
        {21008, 53}, {21009, 96}, {21010, 4},  {21011, 34}, {21012, 10},
    };
    EXPECT_EQ(resourcetable[resourcecount].data, nullptr);  // the closing entry

    std::set<int32_t> seen;
    for (int32_t i = 0; i < resourcecount; ++i) {
        if (resourcetable[i].type != restype_strq)
            continue;
        EXPECT_TRUE(seen.insert(resourcetable[i].id).second) << "list twice: " << resourcetable[i].id;
    }
    // An equal count here, together with finding each expected id in the loop below, shows that
    // the table holds these lists and no others.
    ASSERT_EQ(seen.size(), std::size(lists));
    for (const listcase& c : lists) {
        SCOPED_TRACE("list " + std::to_string(c.id));
        const resentry* r = findresource(restype_strq, c.id);
        ASSERT_NE(r, nullptr);
        // A list with at least one item needs the two header bytes, that item's NUL and the
        // closing NUL. Checking this first keeps the index size - 2 behind the header.
        ASSERT_GE(r->size, 4);
        EXPECT_EQ(r->data[0], 0xE7);
        EXPECT_EQ(r->data[1], 0x03);
        EXPECT_EQ(r->data[r->size - 2], 0);  // last item's NUL, then the closing NUL
        EXPECT_EQ(r->data[r->size - 1], 0);
        std::vector<std::string> items;
        ASSERT_TRUE(splitlist(*r, items));
        EXPECT_EQ(items.size(), c.items);
    }
}

TEST(Resources, ItemsHoldTheirExactWindowsLatinBytes)
{
    struct itemcase { int32_t list; size_t item; std::string bytes; };
    // Some literals are split after a hex escape because the next letter is a hex digit too: \x91
    // followed directly by the f of "fields" would be read as one longer escape.
    const itemcase cases[] = {
        {21000, 1, "[M1] Uh-oh, the self-consistency check named \x93"},
        {21000, 2, std::string("\x94") + " has failed. Please report the exact circumstances to Re Vudizuda."},
        {21000, 3, ""},  // [M2]: no text, but it keeps [M3] at item 4
        {21000, 4, "[M3] Morvit can't initialize itself properly; most likely, there's not enough memory available."},
        {21003, 1, " Imported "},
        {21003, 7, " per minute."},
        {21005, 1, "\x83"},
        {21005, 2, "end"},
        {21005, 6, ""},
        {21008, 8, "[E8] Morvit can't handle all the fields being named in a \x91" "fields\x92 statement, because there\x92s not enough memory available."},
        {21008, 22, " (This error occurred while importing record number "},
        {21008, 52, "[E52] Invalid \x91" "fit\x92 setting.  Please use \x91" "fithv\x92, \x91" "fitv\x92, \x91" "fith\x92, or \x91" "manual\x92."},
        {21009, 96, "fmt"},
        {21010, 1, "true"},
        {21010, 2, "false"},
        {21010, 3, "\xAB"},
        {21010, 4, "\xBB"},
        {21011, 17, "[P17] Morvit expected to find "},
        {21012, 8, "[T8] This identifier or constant is too long."},
        {21012, 9, ""},
        {21012, 10, ""},
    };
    for (const itemcase& c : cases) {
        SCOPED_TRACE("list " + std::to_string(c.list) + " item " + std::to_string(c.item));
        EXPECT_EQ(strqitem(c.list, c.item), c.bytes);
    }
}

TEST(Resources, StringTableHoldsTheWindowsEntries)
{
    struct entrycase { uint32_t id; const char* text; };
    static const entrycase entries[] = {
        {16, "vo.ini"}, {17, "Morvit"}, {19, "Morvit files"}, {20, "*.tsv;*.csv;*.txt"},
        {21, "MacKeyShortcuts"},
    };
    size_t count = 0;
    while (stringtable[count].text != nullptr)
        ++count;
    // With five entries counted and five different ids found below, each id occurs exactly once,
    // so it doesn't matter that the search keeps the last match.
    EXPECT_EQ(count, std::size(entries));
    for (const entrycase& e : entries) {
        SCOPED_TRACE("entry " + std::to_string(e.id));
        const strentry* found = nullptr;
        for (size_t i = 0; i < count; ++i)
            if (stringtable[i].id == e.id)
                found = &stringtable[i];
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->text, e.text);
    }
}
