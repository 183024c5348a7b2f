/* Document files on disk: reading a whole file into a load, and saving
 * through a temporary file beside the target that is renamed over it only
 * once it is complete, so a failed save leaves the old file as it was. */
#include "host/docfile/docfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

namespace host {

static struct docfilestate {
    int32_t failsaves = 0; /* saves still to fail after the write */
} dfs;

void failsaves(int32_t times)
{
    dfs.failsaves = times > 0 ? times : 0;
}

void docfilereset()
{
    dfs = docfilestate{};
}

docload load(const std::string& path)
{
    docload out;
    auto failed = [&](int code) {
        out.error = "cannot read " + path + ": " + std::strerror(code);
        return out;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    std::string text;
    char buf[65536];
    int code = 0;
    try {
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                code = errno; /* a folder, or the disk failing */
                break;
            }
            if (n == 0)
                break;
            text.append(buf, size_t(n));
        }
    } catch (const std::bad_alloc&) {
        code = ENOMEM;
    }
    ::close(fd);
    if (code != 0)
        return failed(code);
    return loadtext(text);
}

/* Writes all the bytes; false with errno set when it cannot. */
static bool writeall(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool save(const document& d, const std::string& path, std::string* error)
{
    auto failed = [&](int code) {
        if (error)
            *error = "cannot write " + path + ": " + std::strerror(code);
        return false;
    };
    std::string text;
    try {
        text = savetext(d);
    } catch (const std::exception&) {
        return failed(ENOMEM);
    }
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return failed(errno);
    /* the new file keeps the old one's permissions */
    struct stat st;
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);
    bool ok = writeall(fd, text) && ::fsync(fd) == 0;
    int code = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && dfs.failsaves > 0) {
        dfs.failsaves--;
        ok = false;
        code = ENOSPC;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return failed(code);
    }
    return true;
}

}  // namespace host
