// Tests of the host resource service: registering a table as a resource
// file, resources as new handles, and items of STRQ string lists: as
// string objects (face 8) and into 256-byte buffers, cut at 255 bytes, with
// a missing list or item leaving the buffer untouched and malformed lists
// read only within their bytes.

#include <cstring>
#include <memory>

#include "hosttest.h"
#include "xtapi/xtresource.h"

constexpr uint32 kstrq = 0x51525453; // "STRQ"

// A stored list: E7 03, the items each with its NUL, one closing NUL.
static std::vector<unsigned char> strq(const std::vector<std::string>& items)
{
    std::vector<unsigned char> b = {0xE7, 0x03};
    for (const std::string& i : items) {
        b.insert(b.end(), i.begin(), i.end());
        b.push_back(0);
    }
    b.push_back(0);
    return b;
}

class HostResources : public HostFixture {
protected:
    xtressvc<8> r8 = hosttable<xtressvc<8>>(8, xtif_resource);
    xtressvc<7> r7 = hosttable<xtressvc<7>>(7, xtif_resource);
    xtressvc<6> r6 = hosttable<xtressvc<6>>(6, xtif_resource);
    std::vector<std::vector<unsigned char>> blobs;
    int16 file = -1;

    void SetUp() override
    {
        HostFixture::SetUp();
        blobs = {
            strq({"first", "", "caf\xE9 \x80", std::string(300, 'x'), std::string(255, 'y'), ""}),
            {0xE7, 0x03, 'o', 'n', 'e', 0, 't', 'w', 'o'},  // no NULs at the end
            {0xE7},                                          // cut short
            {0x01, 0x02, 'a', 0, 0},                         // no list mark
            {0xE7, 0x03, 0},                                 // no items
            {1, 2, 3, 4},
        };
        xtresentry table[] = {
            {kstrq, 21000, blobs[0].data(), int32(blobs[0].size())},
            {kstrq, 21001, blobs[1].data(), int32(blobs[1].size())},
            {kstrq, 21002, blobs[2].data(), int32(blobs[2].size())},
            {kstrq, 21003, blobs[3].data(), int32(blobs[3].size())},
            {kstrq, 21004, blobs[4].data(), int32(blobs[4].size())},
            {0x4649475F, 25549, blobs[5].data(), int32(blobs[5].size())},
            {0, 0, nullptr, 0},
            {kstrq, 21005, blobs[0].data(), int32(blobs[0].size())}, // after the end
        };
        ASSERT_EQ(r8.addresources(table, &file), 0);
        blobs[0][2] = 'F'; // the host keeps its own copy
    }
};

TEST_F(HostResources, ListItemsIntoBuffers)
{
    struct itemcase {
        int16 list, item;
        int32 result;
        std::string text;
    };
    const itemcase cases[] = {
        {21000, 1, 0, "first"},
        {21000, 2, 0, ""},
        {21000, 3, 0, "caf\xE9 \x80"},
        {21000, 4, 0, std::string(255, 'x')},  // cut at 255 bytes
        {21000, 5, 0, std::string(255, 'y')},
        {21000, 6, 0, ""},
        {21000, 7, -43, ""},                   // the closing NUL is no item
        {21000, 0, -43, ""},
        {21000, -1, -43, ""},
        {21001, 1, 0, "one"},
        {21001, 2, 0, "two"},                  // cut at the end of the bytes
        {21001, 3, -43, ""},
        {21002, 1, -43, ""},
        {21003, 1, -43, ""},
        {21004, 1, -43, ""},
        {21005, 1, -43, ""},                   // not registered
        {21999, 1, -43, ""},
    };
    for (const itemcase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << "/" << c.item);
        for (auto read : {r8.readliststring, r7.readliststring, r6.readliststring}) {
            char buf[300];
            std::memset(buf, '#', sizeof buf);
            EXPECT_EQ(read(file, c.list, c.item, buf), c.result);
            if (c.result == 0) {
                EXPECT_EQ(std::string(buf), c.text);
                EXPECT_EQ(buf[256], '#') << "nothing past the 256-byte buffer";
            } else {
                EXPECT_EQ(buf[0], '#') << "a missing item leaves the buffer";
            }
        }
        xthstr s = reinterpret_cast<xthstr>(1);
        EXPECT_EQ(r8.getliststring(file, c.list, c.item, &s), c.result);
        if (c.result == 0) {
            std::u16string want;
            for (unsigned char b : c.text)
                want += b == 0x80 ? u'\u20AC' : char16_t(b);
            // the object holds the whole item, not cut
            if (c.list == 21000 && c.item == 4)
                want = std::u16string(300, u'x');
            EXPECT_EQ(host::hstrtext(s), want);
            host::releasehstr(s);
        } else {
            EXPECT_EQ(s, nullptr);
        }
        EXPECT_EQ(r8.reserror(), c.result);
    }
    EXPECT_EQ(host::livestrings(), 0);
    EXPECT_EQ(r7.readliststring(file, 21000, 1, nullptr), -1);
    EXPECT_EQ(r7.readliststring(int16(file + 1), 21000, 1, nullptr), -1);
}

TEST_F(HostResources, ResourcesAsNewHandles)
{
    xthandle h = r7.getresource(file, 0x4649475F, 25549);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(r7.reserror(), 0);
    EXPECT_EQ(host::handlebytes(h), (std::vector<uint8_t>{1, 2, 3, 4}));
    xthandle h2 = r7.getresource(file, 0x4649475F, 25549);
    EXPECT_NE(h2, h); // each call a new handle
    std::vector<uint8_t> list = host::handlebytes(r6.getresource(file, kstrq, 21000));
    EXPECT_EQ(list[2], 'f') << "a copy made at registration";
    EXPECT_EQ(r6.getresource(file, kstrq, 21005), 0u);
    EXPECT_EQ(r6.reserror(), -43);
    EXPECT_EQ(r6.getresource(int16(file + 1), kstrq, 21000), 0u);

    // a second file has its own resources; a closed file has none
    int16 other = -1;
    xtresentry none[] = {{0, 0, nullptr, 0}};
    ASSERT_EQ(r6.addresources(none, &other), 0);
    EXPECT_NE(other, file);
    EXPECT_EQ(r6.getresource(other, kstrq, 21000), 0u);
    r6.closeresources(file);
    EXPECT_EQ(r8.getresource(file, kstrq, 21000), 0u);
    char buf[4] = "abc";
    EXPECT_EQ(r8.readliststring(file, 21000, 1, buf), -43);
    EXPECT_STREQ(buf, "abc");

    // a table with a negative size is refused whole
    int16 bad = -1;
    const unsigned char byte = 0;
    xtresentry negative[] = {{kstrq, 1, &byte, -1}, {0, 0, nullptr, 0}};
    EXPECT_EQ(r8.addresources(negative, &bad), -1);
    EXPECT_EQ(bad, -1);
    EXPECT_EQ(r8.addresources(nullptr, &bad), -1);
}
