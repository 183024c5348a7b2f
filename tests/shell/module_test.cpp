// Loading the module keeps its instance and makes its string table known to
// the Windows layer.
#include <gtest/gtest.h>

#include <string>

#include "shell/dllmain.h"

namespace {

TEST(Module, StringTableIsLoadedWithTheModule)
{
    ASSERT_NE(ownmodule, nullptr);
    struct Case { UINT id; const char* text; };
    const Case cases[] = {{16, "vo.ini"}, {17, "Morvit"}, {19, "Morvit files"},
                          {20, "*.tsv;*.csv;*.txt"}, {21, "MacKeyShortcuts"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        char buf[64];
        EXPECT_EQ(LoadStringA(ownmodule, c.id, buf, sizeof buf), int(std::string(c.text).size()));
        EXPECT_STREQ(buf, c.text);
    }
    char buf[64];
    EXPECT_EQ(LoadStringA(ownmodule, 18, buf, sizeof buf), 0);
}

} // namespace
