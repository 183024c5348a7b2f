/* Text conversions of the host application. The host's own tables do the
 * Windows Latin and UTF-16 work; ICU checks and converts UTF-8. */
#include "app/texts.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <unicode/ustring.h>

#include "host/services/services.h"
#include "win/winstandin.h"

namespace app {

bool readfile(const std::string& path, std::string* out, std::string* why)
{
    /* a read error fails the whole read: a folder opens but cannot be read */
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *why = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    out->clear();
    char buf[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out->append(buf, n);
    bool failed = std::ferror(f) != 0;
    int error = errno;
    std::fclose(f);
    if (failed) {
        out->clear();
        *why = "cannot read " + path + ": " + std::strerror(error);
        return false;
    }
    return true;
}

bool utf8tounits(std::string_view bytes, std::u16string* out)
{
    out->clear();
    if (bytes.empty())
        return true;
    if (bytes.size() > size_t(INT32_MAX))
        return false;
    UErrorCode err = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), int32_t(bytes.size()), &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return false;
    out->resize(size_t(length));
    err = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out->data()), length, nullptr, bytes.data(),
                  int32_t(bytes.size()), &err);
    if (U_FAILURE(err)) {
        out->clear();
        return false;
    }
    return true;
}

std::string latintoutf8(std::string_view bytes)
{
    std::u16string units =
        host::latintounits(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return winutf16toutf8(units);
}

std::string oneline(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        /* a C1 control, U+0080 to U+009F, is C2 80 to C2 9F in UTF-8 */
        bool c1 = c == 0xC2 && i + 1 < text.size() &&
                  static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c1)
            i++;
        if (c1 || (c < 0x20 && c != '\t') || c == 0x7F)
            s += ' ';
        else
            s += char(c);
    }
    return s;
}

}  // namespace app
