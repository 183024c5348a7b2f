// Tests of the open-file dialog's block: file types parsed from filter
// patterns, the string-table entries the import passes, the prompt cut to
// the build's room, extra types and a table that never overflows.

#include <string>
#include <vector>

#include "foundation/messages.h"
#include "wintest.h"

namespace {

class WinFileDialog : public WinTest {};

std::vector<uint32> types(const filedlgblock* b)
{
    return std::vector<uint32>(b->types, b->types + b->typecount);
}

const char* stringid(uintptr_t id)
{
    return reinterpret_cast<const char*>(id);
}

TEST_F(WinFileDialog, FilterPatternsGiveFileTypes)
{
    struct Case { const char* filter; std::vector<uint32> types; };
    const Case cases[] = {
        {"*.tsv;*.csv;*.txt", {0x767374, 0x767363, 0x747874}},
        {"*", {42}},
        {"*;*", {42, 42}},
        {"*.*", {42}},
        {"*.jpeg;*.gif", {0x65706A, 0x666967}}, // an extension packs its first three characters
        {"txt", {0x747874}},
        {".c", {0x63}},
        {"*.;*.a", {0x61}},                     // an empty extension gives no type
        {" * . t x t ", {0x74, 0x78, 0x74}},    // blanks are skipped, and end an extension
        {"*.t-x", {0x74, 0x78}},
        {"*.\xE9t\xE9", {0xE974E9}},            // letters of Windows Latin count
        {"", {}},
        {";;", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(types(winfiledialogtypes(c.filter, "", 0, nullptr)), c.types);
    }
}

TEST_F(WinFileDialog, ImportRunsBlockFromTheStringTable)
{
    plugresfile = 9;
    const filedlgblock* b = winfiledialogtypes(stringid(20), stringid(19), 0, nullptr);
    EXPECT_EQ(types(b), (std::vector<uint32>{0x767374, 0x767363, 0x747874}));
    EXPECT_STREQ(b->prompt, "Morvit files");
    EXPECT_EQ(b->deftype, 0x54584554u);
    EXPECT_EQ(b->resfile, 9);
    EXPECT_EQ(b->reserved1, 0);
    EXPECT_EQ(b->reserved2, 0);
    EXPECT_STREQ(msgbuf, "*.tsv;*.csv;*.txt"); // the filter was loaded into the shared buffer
    // A missing entry is an empty prompt and no types.
    b = winfiledialogtypes(stringid(18), stringid(18), 0, nullptr);
    EXPECT_STREQ(b->prompt, "");
    EXPECT_EQ(b->typecount, 0);
}

TEST_F(WinFileDialog, PromptIsCutToTheBuildsRoom)
{
    const std::string longprompt(70, 'p');
    const filedlgblock* b = winfiledialogtypes("*", longprompt.c_str(), 0, nullptr);
    size_t room = MORVIT_HOST == 8 ? 59 : 29;
    EXPECT_EQ(std::string(b->prompt), longprompt.substr(0, room));
}

TEST_F(WinFileDialog, ExtraTypesFollowTheFilter)
{
    const uint32 extra[] = {0x54584554, 0x66464947};
    const filedlgblock* b = winfiledialogtypes("*.csv", "", 2, extra);
    EXPECT_EQ(types(b), (std::vector<uint32>{0x767363, 0x747874, 0x66464947}));
    b = winfiledialogtypes("*.csv", "", 5, nullptr);
    EXPECT_EQ(b->typecount, 1);
}

TEST_F(WinFileDialog, TheTableNeverOverflows)
{
    std::string many;
    for (int i = 0; i < 100; i++)
        many += "*.a" + std::to_string(i % 10) + ";";
    const uint32 extra[] = {1, 2, 3};
    const filedlgblock* b = winfiledialogtypes(many.c_str(), "", 3, extra);
    EXPECT_EQ(b->typecount, filedlgmaxtypes);
    EXPECT_EQ(b->types[filedlgmaxtypes - 1], 0x3361u); // "a3": the 64th pattern
    // Each call starts afresh.
    b = winfiledialogtypes("*", "", 0, nullptr);
    EXPECT_EQ(types(b), std::vector<uint32>{42});
}

} // namespace
