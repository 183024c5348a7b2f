/* The text converter (xtconvsvc): converter 0 turns UTF-16 units into a
 * new NUL-terminated Windows Latin buffer, '?' for a character without a
 * byte; the error state holds the result of the last conversion or what the
 * plug-in set. Numbered service of face 8, copied table of face 7. */
#include <cstring>
#include <map>
#include <memory>

#include "host/services/services.h"

using host::group;

struct xtconverter {
    int32 id;
};

namespace {

static struct convstate {
    std::map<xtconverter*, std::unique_ptr<xtconverter>> convs;
    std::map<char*, std::unique_ptr<char[]>> buffers;
    int32 error = 0;
    int32_t baduses = 0;
} cv;

}  // namespace

template <int H>
static int32 newconverter(int32 id, xtconv* out)
{
    bool fail = host::failcall(group::conv, "newconverter", H);
    if (out == nullptr)
        return -1;
    *out = nullptr;
    if (fail)
        return xtnomem;
    if (id != 0)
        return -43;
    auto c = std::make_unique<xtconverter>(xtconverter{id});
    *out = c.get();
    cv.convs[c.get()] = std::move(c);
    return 0;
}

/* Converts count units into a new buffer (*outsize counts its NUL); the
 * result is also the new error state. */
template <int H>
static int32 convert(xtconv c, const char16_t* units, int32 count, int32* outsize, char** outbuf)
{
    int32 r = 0;
    if (host::failcall(group::conv, "convert", H))
        r = xtnomem;
    else if (cv.convs.count(c) == 0)
        r = -43;
    else if (count < 0 || (units == nullptr && count > 0) || outsize == nullptr || outbuf == nullptr)
        r = -1;
    if (r != 0) {
        if (outbuf)
            *outbuf = nullptr;
        if (outsize)
            *outsize = 0;
        cv.error = r;
        return r;
    }
    std::string b = host::unitstolatin(std::u16string_view(units ? units : u"", size_t(count)));
    std::unique_ptr<char[]> buf(new char[b.size() + 1]);
    std::memcpy(buf.get(), b.data(), b.size());
    buf[b.size()] = 0;
    *outbuf = buf.get();
    *outsize = int32(b.size() + 1);
    cv.buffers[buf.get()] = std::move(buf);
    cv.error = 0;
    return 0;
}

template <int H>
static void freebuffer(char* buf)
{
    host::logcall(group::conv, "freebuffer", H);
    if (buf != nullptr && cv.buffers.erase(buf) == 0)
        cv.baduses++;
}

template <int H>
static void release(xtconv c)
{
    host::logcall(group::conv, "release", H);
    if (c != nullptr && cv.convs.erase(c) == 0)
        cv.baduses++;
}

template <int H>
static void seterror(int32 code)
{
    host::logcall(group::conv, "seterror", H);
    cv.error = code;
}

template <int H>
static int32 geterror(void)
{
    host::logcall(group::conv, "geterror", H);
    return cv.error;
}

template <int H>
static const xtconvsvc convsvc = {
    newconverter<H>, /* newconverter */
    convert<H>,      /* convert */
    freebuffer<H>,   /* freebuffer */
    release<H>,      /* release */
    seterror<H>,     /* seterror */
    geterror<H>,     /* geterror */
};

host::servicetable host::convtable(int face)
{
    switch (face) {
    case 8: return {&convsvc<8>, sizeof(xtconvsvc)};
    case 7: return {&convsvc<7>, sizeof(xtconvsvc)};
    default: return {nullptr, 0};
    }
}

void host::converterreset()
{
    cv.convs.clear();
    cv.buffers.clear();
    cv.error = 0;
    cv.baduses = 0;
}

int32_t host::livebuffers()
{
    return int32_t(cv.buffers.size() + cv.convs.size());
}
