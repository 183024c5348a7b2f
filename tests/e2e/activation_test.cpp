// End to end: the host activates the plug-in through its export, or refuses
// it; what the plug-in registered; its answers to the own-data questions
// and the byte-order conversion of own data; the tear-down at quitting.
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "e2etest.h"

namespace {

// A record of size bytes in hexadecimal: zero but for the given bytes at
// their offsets.
std::string record(int size, std::initializer_list<std::pair<int, std::vector<int>>> parts)
{
    std::vector<int> bytes(size_t(size), 0);
    for (const auto& [at, values] : parts)
        for (size_t k = 0; k < values.size(); k++)
            bytes[size_t(at) + k] = values[k];
    std::string hex;
    char b[4];
    for (int v : bytes) {
        std::snprintf(b, sizeof b, "%02x", v & 0xFF);
        hex += b;
    }
    return hex;
}

TEST_F(EndToEnd, ActivationRegistersEverything)
{
    std::string script = "activate\nexpect numbers 200 14\n";
    for (const char* e : {"shutdown", "disposemenus", "installmenus", "adjustmenus", "command",
                          "convertowndata", "owndatafirst", "owndatalast", "hostnote1",
                          "hostnote2", "noop"})
        script += std::string("expect registered event ") + e + "\n";
    for (int n = 0; n <= 14; n++)
        script += "expect registered dialog " + std::to_string(n) + "\n";
    script += R"(expect registered item 15
expect hooks 1
expect accelerators 1
expect menu "&Morvit" "&About..." enabled
event hostnote1
event hostnote2
event noop
expect no alert
)";
    EXPECT_EQ(run(script), "");
}

TEST_F(EndToEnd, RefusedActivationLeavesNothing)
{
    // The host refuses the plug-in, or is a host of another version.
    EXPECT_EQ(run("refuse on\nactivate refused\nexpect menubar empty\nexpect hooks 0\n"
                  "expect accelerators 0\nrefuse off\nactivate"),
              "");
    host::ui::quit();
    host::ui::reset();
    int other = MORVIT_HOST == 8 ? 7 : 8;
    EXPECT_EQ(run("activate refused\nexpect menubar empty\nexpect hooks 0", other), "");
}

TEST_F(EndToEnd, AnswersTheQuestionsAboutHiddenItems)
{
    EXPECT_EQ(run(R"(activate
query 0 0x41495021 answers 1
query 1 0x41495021 answers 0
query 1 0x41495042 answers 0
query 10 0x41495043 answers 0
query 4 0x41495024 answers 1
query 1 0x41495044 answers 1
query 2 0x41495020 answers 1
query 2 0x41495101 answers 1
query 2 0x00000001 answers 1
)"),
              "");
}

TEST_F(EndToEnd, ConvertsOwnDataFromTheOtherPlatform)
{
    // A story name written on the other platform holds Mac Roman text.
    const std::vector<int> head = {0x6E, 0x61, 0x6D, 0x65, 1, 0};
    std::string name = record(70, {{0, head}, {6, {'C', 'a', 'f', 0x8E}}});
    std::string named = record(70, {{0, head}, {6, {'C', 'a', 'f', 0xE9}}});
    // A settings record with its numbers the other way round.
    std::string foreign = record(96, {{0, {0x78, 0x73, 0x65, 0x74, 2, 0, 1, 1}},
                                      {8, {0, 0, 0, 10, 0, 0, 0, 5, 0, 0, 0, 9}},
                                      {22, {0, 0, 0x10, 0}},
                                      {56, {0, 9, 0, 29, 0, 13, 0, 34}},
                                      {72, {0, 3}}});
    std::string native = record(96, {{0, {0x78, 0x73, 0x65, 0x74, 2, 0, 1, 2}},
                                     {8, {10, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0}},
                                     {22, {0, 0x10, 0, 0}},
                                     {56, {9, 0, 29, 0, 13, 0, 34, 0}},
                                     {72, {3, 0}}});
    // The prototype mark has no numbers; a box's link text is not converted.
    std::string mark = record(6, {{0, {0x70, 0x72, 0x6F, 0x74, 1, 0}}});
    std::string script = "activate\n";
    script += "convert 0x63504941 \"" + name + "\" gives \"" + named + "\"\n";
    script += "convert 0x43504941 \"" + foreign + "\" gives \"" + native + "\"\n";
    script += "convert 0x43504941 \"" + native + "\" gives \"" + native + "\"\n";
    script += "convert 0x43504941 \"" + mark + "\" gives \"" + mark + "\"\n";
    script += "convert 0x64504941 \"" + name + "\" gives \"" + name + "\"\n";
    script += "convert 0x64504941 \"" + foreign + "\" gives \"" + foreign + "\"\n";
    script += "convert 0x43504941 \"7873\" gives \"7873\"\n";
    EXPECT_EQ(run(script), "");
}

TEST_F(EndToEnd, QuittingLeavesNoMenuHookOrAcceleratorTable)
{
    EXPECT_EQ(run(R"(activate
textbox "ab"
quit
expect menubar empty
expect hooks 0
expect accelerators 0
select 1 1
hold alt
press "\\"
expect story "ab"
)"),
              "");
    EXPECT_EQ(winlivemenus(), 0);
}

} // namespace
