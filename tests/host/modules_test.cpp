// The plug-in modules: each build loads as a module that exports
// XTActivateCallback and hides everything else.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "win/windows.h"

#include <sstream>
#include <string>

namespace {

TEST(HostModules, EachBuildExportsOnlyTheActivationCallback)
{
    std::stringstream builds(MORVIT_MODULE_HOSTS); // the builds configured, e.g. "8,7,6"
    for (std::string h; std::getline(builds, h, ',');) {
        std::string name = "morvit" + h + ".so";
        SCOPED_TRACE(name);
        std::string path = std::string(MORVIT_MODULES) + "/" + name;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        void* activate = dlsym(module, "XTActivateCallback");
        ASSERT_NE(activate, nullptr);
        // Loading made the module's string table known under its instance.
        HMODULE instance = nullptr;
        ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                       static_cast<LPCSTR>(activate), &instance));
        char text[16];
        EXPECT_EQ(LoadStringA(instance, 16, text, sizeof text), 6);
        EXPECT_STREQ(text, "vo.ini");
        for (const char* hidden : {"_Z7ustrlenPKDs", "_Z7ustrlenPKh", "_Z6getmsgss", "msgbuf", "xt"})
            EXPECT_EQ(dlsym(module, hidden), nullptr) << hidden;
        dlclose(module);
    }
}

} // namespace
