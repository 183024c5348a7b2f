// The shortcut object of CoCreateInstance: loads a Shell Link binary file
// (header, optional item-id list, link information with its local base
// path) or a symbolic link, and answers the target path. Every offset and
// size is checked against the file; a malformed file is not a link.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "win/pathmap.h"
#include "win/winstandin.h"

static constexpr std::size_t kmaxlinkfile = 1 << 20;  // larger is no link
static constexpr std::uint32_t kheadersize = 0x4C;
static constexpr std::uint32_t khasidlist = 0x1;
static constexpr std::uint32_t khaslinkinfo = 0x2;
static constexpr std::uint32_t kvolumeandbase = 0x1;

static std::uint32_t u32at(const std::vector<unsigned char>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

// The NUL-terminated text at [from, end) of the bytes; false when it has
// no NUL before end.
static bool textat(const std::vector<unsigned char>& b, std::size_t from, std::size_t end,
                   std::string* out) {
  for (std::size_t i = from; i < end; ++i)
    if (b[i] == 0) {
      out->assign(reinterpret_cast<const char*>(b.data()) + from, i - from);
      return true;
    }
  return false;
}

// The target of a Shell Link file's bytes (8-bit, as stored); false when
// the bytes are not a link with a local base path.
static bool parselink(const std::vector<unsigned char>& b, std::string* target) {
  if (b.size() < kheadersize || u32at(b, 0) != kheadersize) return false;
  GUID clsid;
  clsid.Data1 = u32at(b, 4);
  clsid.Data2 = std::uint16_t(b[8] | b[9] << 8);
  clsid.Data3 = std::uint16_t(b[10] | b[11] << 8);
  std::memcpy(clsid.Data4, &b[12], 8);
  if (!(clsid == CLSID_ShellLink)) return false;
  std::uint32_t flags = u32at(b, 0x14);
  std::size_t at = kheadersize;
  if (flags & khasidlist) {
    if (at + 2 > b.size()) return false;
    at += 2 + std::size_t(b[at] | b[at + 1] << 8);
  }
  if (!(flags & khaslinkinfo) || at + 28 > b.size()) return false;
  std::size_t infosize = u32at(b, at);
  std::size_t headersize = u32at(b, at + 4);
  std::uint32_t infoflags = u32at(b, at + 8);
  if (infosize < 28 || infosize > b.size() - at || headersize < 28 || headersize > infosize)
    return false;
  if (!(infoflags & kvolumeandbase)) return false;
  std::size_t end = at + infosize;
  std::size_t baseoffset = u32at(b, at + 16);
  std::size_t suffixoffset = u32at(b, at + 24);
  if (baseoffset < headersize || baseoffset >= infosize) return false;
  std::string base, suffix;
  if (!textat(b, at + baseoffset, end, &base) || base.empty()) return false;
  if (suffixoffset >= headersize && suffixoffset < infosize &&
      !textat(b, at + suffixoffset, end, &suffix))
    return false;
  *target = base + suffix;
  return true;
}

// The target of a symbolic link as a Windows path (8-bit); false when the
// path is no symbolic link.
static bool readsymlink(const std::string& lp, std::string* target) {
  struct stat st;
  if (lstat(lp.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  std::vector<char> buf(4096);
  ssize_t n = readlink(lp.c_str(), buf.data(), buf.size());
  if (n <= 0 || std::size_t(n) >= buf.size()) return false;
  std::string to(buf.data(), std::size_t(n));
  if (to[0] != '/') to = lp.substr(0, lp.rfind('/') + 1) + to;
  *target = winpath::utf8tolatin(winwindowspath(to));
  return true;
}

static bool readlinkfile(const std::string& lp, std::string* target) {
  struct stat st;
  if (stat(lp.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || std::size_t(st.st_size) > kmaxlinkfile)
    return false;
  std::ifstream in(lp, std::ios::binary);
  if (!in) return false;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  if (std::size_t(in.gcount()) != bytes.size()) return false;
  return parselink(bytes, target);
}

namespace {

class shelllink final : public IShellLinkA, public IPersistFile {
public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IShellLinkA || iid == IID_IUnknown)
      *out = static_cast<IShellLinkA*>(this);
    else if (iid == IID_IPersistFile)
      *out = static_cast<IPersistFile*>(this);
    else
      return E_NOINTERFACE;
    ++refs_;
    return S_OK;
  }

  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT Load(LPCWSTR path, DWORD /*mode*/) override {
    target_.clear();
    if (path == nullptr) return E_POINTER;
    std::string lp = winlinuxpath(winutf16toutf8(path));
    if (lp.empty()) return E_FAIL;
    // Either reader sets the target only when it succeeds.
    if (!readsymlink(lp, &target_) && !readlinkfile(lp, &target_)) return E_FAIL;
    return S_OK;
  }

  HRESULT GetPath(LPSTR buf, int cap, WIN32_FIND_DATAA* /*data*/, DWORD /*flags*/) override {
    if (buf == nullptr || cap <= 0) return E_INVALIDARG;
    buf[0] = '\0';
    if (target_.empty() || target_.size() >= std::size_t(cap)) return S_FALSE;
    std::memcpy(buf, target_.data(), target_.size() + 1);
    return S_OK;
  }

  HRESULT Resolve(HWND /*owner*/, DWORD /*flags*/) override {
    return target_.empty() ? E_FAIL : S_OK;
  }

private:
  ~shelllink() = default;

  ULONG refs_ = 1;  // the creator's, given up once the interface is handed out
  std::string target_;  // the loaded link's 8-bit Windows path; empty: none (no target is)
};

}  // namespace

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (!(clsid == CLSID_ShellLink) || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  shelllink* link = new (std::nothrow) shelllink;
  if (link == nullptr) return E_FAIL;
  HRESULT hr = link->QueryInterface(iid, out);
  static_cast<IShellLinkA*>(link)->Release();
  return hr;
}
