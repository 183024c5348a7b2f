// End to end: the plug-in's menu as a user sees it, its items enabled and
// checked by the situation, a command that leads to a dialog, and the
// Alt-key shortcuts typing into the current story, switched off in the ini
// file.
#include "e2etest.h"

namespace {

TEST_F(EndToEnd, MenuItemsFollowTheSituation)
{
    EXPECT_EQ(run(R"(activate
expect menu "&Morvit" "&Import from File..." disabled
expect menu "&Morvit" "&Find Story/SubStory..." disabled
expect menu "&Morvit" "&Preferences" "&Data..." enabled
expect menu "&Morvit" "&Preferences" "&General..." enabled
textbox "text"
expect menu "&Morvit" "&Import from File..." enabled
expect menu "&Morvit" "Imp&ort from Pasteboard" enabled
expect menu "&Morvit" "Import from &Clipboard" disabled
expect menu "&Morvit" "&Make Header/Footer..." disabled
expect menu "&Morvit" "Use &Story as Prototype" unchecked
expect menu "&Morvit" "&Name Story..." unchecked
clipboard "data"
expect menu "&Morvit" "Import from &Clipboard" enabled
owndata story 0x43504941 "70726f740100"
expect menu "&Morvit" "Use &Story as Prototype" checked
owndata box 0x63504941 "6e616d650100"
expect menu "&Morvit" "&Name Story..." checked
masters on
expect menu "&Morvit" "&Make Header/Footer..." enabled
expect menu "&Morvit" "&Import from File..." disabled
masters off
hostmode 2
expect menu "&Morvit" "&Import from File..." disabled
expect menu "&Morvit" "&Find Story/SubStory..." disabled
hostmode 1
picturebox
expect menu "&Morvit" "&Import from File..." disabled
expect menu "&Morvit" "Use &Story as Prototype" disabled
expect menu "&Morvit" "Use &Story as Prototype" unchecked
expect menu "&Morvit" "&Find Story/SubStory..." enabled
expect menu "&Morvit" "&About..." enabled
)"),
              "");
}

TEST_F(EndToEnd, ChoosingItemsRunsTheirCommands)
{
    // A disabled item is an error, not a silent no-op.
    std::string got = run("activate\nmenu \"&Morvit\" \"Import from &Clipboard\"");
    EXPECT_EQ(got.rfind("line 2: menu: ", 0), 0u) << got;
    EXPECT_NE(got.find("disabled"), std::string::npos) << got;
    host::ui::quit();
    host::ui::reset();
    // About opens its dialog modally and OK closes it.
    EXPECT_EQ(run(R"(activate
answer 12
  ok
end
menu "&Morvit" "&About..."
expect dialog 12 opened
expect dialog 12 accepted
expect dialog 12 not open
)"),
              "");
}

TEST_F(EndToEnd, AltKeysTypeOperatorsAndChevrons)
{
    EXPECT_EQ(run(R"(activate
textbox "ab"
select 1 1
hold alt
press "<"
press "="
press ">"
press "\\"
press "|"
expect story "a<=<>>=\u00AB\u00BBb"
hold
press "x"
expect story "a<=<>>=\u00AB\u00BBxb"
)"),
              "");
}

TEST_F(EndToEnd, AltKeysDoNothingWhereTheyDoNotApply)
{
    // Switched off in the ini file: the keys reach the host untranslated.
    EXPECT_EQ(run(R"(ini "vo.ini" "Morvit" "MacKeyShortcuts" "0"
activate
textbox "ab"
select 1 1
hold alt
press "\\"
press "<"
expect story "ab"
)"),
              "");
    host::ui::quit();
    host::ui::reset();
    // On in the ini file; in another host mode the shortcuts do nothing.
    EXPECT_EQ(run(R"(ini "vo.ini" "Morvit" "MacKeyShortcuts" "1"
activate
textbox "ab"
select 2 2
hostmode 2
hold alt
press "\\"
expect story "ab"
hostmode 1
press "\\"
expect story "ab\u00AB"
)"),
              "");
}

} // namespace
