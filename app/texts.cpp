/* Text conversions of the host application. The host's own tables do the
 * Windows Latin and UTF-16 work; ICU checks and converts UTF-8. */
#include "app/texts.h"

#include <climits>
#include <fstream>
#include <sstream>

#include <unicode/ustring.h>

#include "host/services/services.h"
#include "win/winstandin.h"

namespace app {

bool readfile(const std::string& path, std::string* out, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "cannot read " + path;
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) {
        *why = "cannot read " + path;
        return false;
    }
    *out = std::move(all).str();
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

std::string unitstoutf8(std::u16string_view units)
{
    return winutf16toutf8(units);
}

std::string oneline(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        s += c == '\r' || c == '\n' ? ' ' : c;
    }
    return s;
}

}  // namespace app
