// The host events outside the menu, sent by the host: the answers about
// hidden items and the conversion of own data written on the other platform.
#include <cstring>

#include "shelltest.h"

namespace {

typedef std::vector<uint8_t> bytes;

uint32 get32(const bytes& b, size_t at)
{
    uint32 v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

TEST_F(ShellTest, AnswersWhichHiddenItemsAreThePlugInsWithData)
{
    struct Case {
        int32 event;
        uint32 code;
        int16 answer;
    };
    const int32 first = ev::owndatafirst, last = ev::owndatalast;
    const Case cases[] = {
        {first, 0x41495021, 1},     // the first event always answers 1
        {first, 0, 1},
        {first + 1, 0x41495021, 0}, // header/footer reference, marked text, named sub-story
        {first + 1, 0x41495041, 0},
        {first + 5, 0x41495042, 0},
        {last, 0x41495043, 0},
        {first + 2, 0x41495001, 0},
        {first + 2, 0x414950F3, 0},
        {first + 1, 0x41495024, 1}, // the link-marker pair
        {last, 0x41495044, 1},
        {first + 3, 0x41495020, 1}, // low bits 0 and above 4
        {first + 3, 0x4149502F, 1},
        {first + 4, 0x41495121, 1}, // outside the plug-in's codes
        {first + 4, 0x41494FF1, 1},
        {first + 4, 0x21504941, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event << " code " << std::hex << c.code);
        xtowndataquery q = {c.event, -7, c.code};
        ASSERT_TRUE(host::ui::sendevent(c.event, &q));
        EXPECT_EQ(q.answer, c.answer);
    }
}

// A settings record as the other platform writes it (byte order 1, the
// first record 1 most significant byte first).
bytes foreignsettings()
{
    bytes b(96, 0);
    const uint8_t head[] = {'x', 's', 'e', 't', 2, 0, 0, 1};
    std::memcpy(b.data(), head, sizeof head);
    b[15] = 1;
    return b;
}

TEST_F(ShellTest, ConvertsTheSettingsAndTheStoryNameButNotTheLinkText)
{
    bytes settings = foreignsettings();
    xtowndataevent e = {0x43504941, settings.data(), int32(settings.size())};
    ASSERT_TRUE(host::ui::sendevent(ev::convertowndata, &e));
    EXPECT_EQ(get32(settings, 12), 1u);
    EXPECT_EQ(settings[7], 2);  // now in this platform's order

    // A story name in Mac Roman: "Caf\x8E" is "Café".
    bytes name(70, 0);
    const uint8_t head[] = {'n', 'a', 'm', 'e', 1, 0, 'C', 'a', 'f', 0x8E};
    std::memcpy(name.data(), head, sizeof head);
    e = {0x63504941, name.data(), int32(name.size())};
    ASSERT_TRUE(host::ui::sendevent(ev::convertowndata, &e));
    EXPECT_EQ(name[9], 0xE9);

    // The link text of a box, and other ids, whatever they hold.
    for (uint32 id : {0x64504941u, 0x12345678u}) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        bytes other = foreignsettings();
        e = {id, other.data(), int32(other.size())};
        ASSERT_TRUE(host::ui::sendevent(ev::convertowndata, &e));
        EXPECT_EQ(other, foreignsettings());
    }

    // Data too short to name its record, or none, is left alone.
    bytes shortdata = {'x', 's', 'e'};
    e = {0x43504941, shortdata.data(), 3};
    ASSERT_TRUE(host::ui::sendevent(ev::convertowndata, &e));
    EXPECT_EQ(shortdata, (bytes{'x', 's', 'e'}));
    e = {0x43504941, nullptr, 96};
    EXPECT_TRUE(host::ui::sendevent(ev::convertowndata, &e));
}

}  // namespace
