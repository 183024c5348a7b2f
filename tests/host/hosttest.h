// Helpers of the stand-in host's tests: a fixture that resets the host,
// binding a group's table of a face as the plug-in does, and UTF-16 text
// of 8-bit literals.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "host/model/document.h"
#include "xtapi/xthost.h"

// Resets the host before each test.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override { host::reset(); }
    void TearDown() override { host::reset(); }
};

// A fresh host with a new document and one text box holding the text.
class StoryFixture : public HostFixture {
protected:
    host::document* doc = nullptr;
    host::box* box = nullptr;
    host::story* st = nullptr;

    void maketextbox(std::u16string text)
    {
        doc = &host::newdocument();
        box = &host::addtextbox(*doc, std::move(text));
        st = host::findstory(box->story);
    }
};

// The group's table of the face, bound through getinterface; a failed bind
// is a test failure and leaves the table zeroed.
template <class T>
T hosttable(int face, uint32 id)
{
    T t{};
    const xthostrecord* r = host::hostrecord(face);
    EXPECT_NE(r, nullptr);
    if (r != nullptr) {
        EXPECT_EQ(r->getinterface(id, xtapilevel, xtapibuild, &t, int32(sizeof t)), 0)
            << "face " << face << " id " << std::hex << id;
    }
    return t;
}

// The numbered service's table of face 8 or the copied one of face 7.
template <class T>
T hostservice(int face, uint32 svcid, uint32 copycode)
{
    T t{};
    const xthostrecord* r = host::hostrecord(face);
    if (face == 8) {
        const void* p = nullptr;
        EXPECT_EQ(r->getservice(svcid, &p), 0);
        if (p)
            t = *static_cast<const T*>(p);
    } else {
        EXPECT_EQ(r->copyservice(copycode, &t, int32(sizeof t)), 0);
    }
    return t;
}
