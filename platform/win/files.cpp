// File attributes, the module's file name, Windows Latin to UTF-16, and the
// search for a file along the current folder and an environment variable's
// folder list. Paths pass through the stand-in's path mapping.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win/cp1252.h"
#include "win/pathmap.h"
#include "win/winstandin.h"

namespace {

// Answers questions about files asked with 8-bit Windows paths by turning them into Linux paths
// and asking the system. Attribute queries and the folder search convert text to UTF-8 and map it
// through winlinuxpath before calling stat; a module's name goes the other way, from a Linux path
// to a cut Windows Latin copy. The shared state is the application path, which winsetapppath sets
// and GetModuleFileNameA reads, both under the lock.
struct modulestate {
  std::mutex lock;
  std::string apppath;  // empty: the running executable's
};

}  // namespace

static modulestate state;

// The Linux path of an 8-bit Windows path; empty when it maps to nothing.
static std::string linuxof(LPCSTR path) {
  return winlinuxpath(winpath::latintoutf8(path));
}

DWORD GetFileAttributesA(LPCSTR path) {
  if (path == nullptr || *path == '\0') return INVALID_FILE_ATTRIBUTES;
  std::string lp = linuxof(path);
  struct stat st;
  // A drive other than C maps to an empty path, so D:\x is refused here without asking the system.
  if (lp.empty() || stat(lp.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  DWORD attrs = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  // FILE_ATTRIBUTE_NORMAL is valid only alone, so read-only replaces it on a file but is added to
  // the flag of a folder.
  if (access(lp.c_str(), W_OK) != 0)
    attrs = attrs == FILE_ATTRIBUTE_NORMAL ? FILE_ATTRIBUTE_READONLY : attrs | FILE_ATTRIBUTE_READONLY;
  return attrs;
}

void winsetapppath(const std::string& path) {
  std::lock_guard<std::mutex> hold(state.lock);
  state.apppath = path;
}

// The running executable's path as a Windows path (UTF-8).
static std::string ownexecutable() {
  std::vector<char> buf(4096);
  // readlink writes no NUL, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return winwindowspath(std::string(buf.data(), size_t(n)));
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buf, DWORD size) {
  if (buf == nullptr || size == 0) return 0;
  std::string path;
  if (module == nullptr) {
    {
      std::lock_guard<std::mutex> hold(state.lock);
      path = state.apppath;
    }
    if (path.empty()) path = ownexecutable();
  } else {
    Dl_info info;
    // dladdr accepts an address anywhere inside a module; comparing the base admits only the load
    // address that serves as the handle.
    if (dladdr(module, &info) == 0 || info.dli_fbase != module || info.dli_fname == nullptr ||
        info.dli_fname[0] != '/')
      return 0;
    path = winwindowspath(info.dli_fname);
  }
  if (path.empty()) return 0;
  std::string latin = winpath::utf8tolatin(path);
  DWORD n = DWORD(winpath::copycut(latin, buf, size));
  return latin.size() < size ? n : size;  // cut: the size itself
}

int MultiByteToWideChar(UINT codepage, DWORD /*flags*/, LPCSTR src, int count, LPWSTR dst,
                        int cap) {
  if (src == nullptr || count == 0 || count < -1 || cap < 0) return 0;
  if (codepage != CP_ACP && codepage != 1252) return 0;
  // Each byte gives one unit, so the length is known without converting: "abc" with count -1 needs
  // 4 units, the NUL included.
  size_t n = count == -1 ? std::strlen(src) + 1 : size_t(count);
  if (cap == 0) return int(n);
  if (dst == nullptr || n > size_t(cap)) return 0;
  for (size_t i = 0; i < n; ++i) dst[i] = winlatin::tounit(static_cast<unsigned char>(src[i]));
  return int(n);
}

// The folder and the name joined with one backslash.
static std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  return last == '\\' || last == '/' ? folder + name : folder + "\\" + name;
}

static bool existsat(const std::string& winpath) {
  std::string lp = winlinuxpath(winpath);
  struct stat st;
  return !lp.empty() && stat(lp.c_str(), &st) == 0;
}

int _searchenv_s(LPCSTR file, LPCSTR varname, LPSTR buf, std::size_t size) {
  if (file == nullptr || varname == nullptr || buf == nullptr || size == 0) return EINVAL;
  buf[0] = '\0';
  std::string name = winpath::latintoutf8(file);
  if (name.empty()) return ENOENT;
  std::vector<std::string> candidates;
  std::vector<char> cwd(4096);
  if (getcwd(cwd.data(), cwd.size()) != nullptr)
    candidates.push_back(joined(winwindowspath(cwd.data()), name));
  if (const char* list = std::getenv(varname)) {
    std::string all = list;
    size_t i = 0;
    // With "A;;B" the parts are A, an empty one that is skipped, and B; then i becomes 5, past the
    // size of 4, and the loop ends.
    while (i <= all.size()) {
      size_t j = all.find(';', i);
      if (j == std::string::npos) j = all.size();
      std::string folder = all.substr(i, j - i);
      if (!folder.empty()) candidates.push_back(joined(folder, name));
      i = j + 1;
    }
  }
  for (const std::string& c : candidates) {
    if (!existsat(c)) continue;
    std::string latin = winpath::utf8tolatin(c);
    // The first match decides: if it does not fit with its NUL, the search stops with buf still
    // empty and later folders are not tried.
    if (latin.size() >= size) return ERANGE;
    std::memcpy(buf, latin.data(), latin.size() + 1);
    return 0;
  }
  return ENOENT;
}
