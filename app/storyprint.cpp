/* The story is read in chunks between its items and encoded as it goes, so
 * printing a long story costs no copy of it. */
#include "app/storyprint.h"

#include <algorithm>
#include <string>

namespace app {
namespace {

/* UTF-8 out of UTF-16 units given piecewise; a surrogate pair may be split
 * between pieces, a lone surrogate becomes U+FFFD. */
class utf8writer {
public:
    explicit utf8writer(std::FILE* out) : out_(out) {}

    void unit(char16_t u)
    {
        if (high_ != 0) {
            char16_t h = high_;
            high_ = 0;
            if (u >= 0xDC00 && u < 0xE000) {
                code(0x10000 + ((char32_t(h) - 0xD800) << 10) + (u - 0xDC00));
                return;
            }
            code(0xFFFD);
        }
        if (u >= 0xD800 && u < 0xDC00)
            high_ = u;
        else if (u >= 0xDC00 && u < 0xE000)
            code(0xFFFD);
        else
            code(u == u'\r' ? u'\n' : u);
    }
    /* Ends a pending pair (as a lone surrogate) and writes what is held. */
    bool finish()
    {
        if (high_ != 0) {
            high_ = 0;
            code(0xFFFD);
        }
        flush();
        return ok_;
    }
    void code(char32_t c)
    {
        if (n_ > sizeof buf_ - 4)
            flush();
        if (c < 0x80) {
            buf_[n_++] = char(c);
        } else if (c < 0x800) {
            buf_[n_++] = char(0xC0 | (c >> 6));
            buf_[n_++] = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            buf_[n_++] = char(0xE0 | (c >> 12));
            buf_[n_++] = char(0x80 | ((c >> 6) & 0x3F));
            buf_[n_++] = char(0x80 | (c & 0x3F));
        } else {
            buf_[n_++] = char(0xF0 | (c >> 18));
            buf_[n_++] = char(0x80 | ((c >> 12) & 0x3F));
            buf_[n_++] = char(0x80 | ((c >> 6) & 0x3F));
            buf_[n_++] = char(0x80 | (c & 0x3F));
        }
    }

private:
    void flush()
    {
        if (n_ > 0 && std::fwrite(buf_, 1, n_, out_) != n_)
            ok_ = false;
        n_ = 0;
    }
    std::FILE* out_;
    char buf_[1 << 16];
    size_t n_ = 0;
    char16_t high_ = 0;
    bool ok_ = true;
};

}  // namespace

bool printstory(const host::story& s, std::FILE* out)
{
    constexpr int32 kchunk = 1 << 15;
    std::u16string chunk(size_t(kchunk), u'\0');
    utf8writer w(out);
    std::vector<host::storyitem> items = s.items();
    size_t next = 0;
    const int32 length = s.length();
    for (int32 pos = 0; pos < length;) {
        /* the text up to the next item */
        int32 stop = next < items.size() ? std::min(items[next].pos, length) : length;
        while (pos < stop) {
            int32 n = s.read(pos, std::min(kchunk, stop - pos), chunk.data());
            if (n <= 0) {
                w.finish();
                return false;
            }
            for (int32 k = 0; k < n; k++)
                w.unit(chunk[size_t(k)]);
            pos += n;
        }
        if (next >= items.size() || pos >= length)
            break;
        const host::storyitem& item = items[next++];
        if (item.pos < pos)
            continue;
        if (item.kind == host::posk_anchored) {
            w.unit(0xFFFC);
        }
        pos = item.pos + std::max(item.span, int32(1));
    }
    return w.finish() && std::fflush(out) == 0;
}

}  // namespace app
