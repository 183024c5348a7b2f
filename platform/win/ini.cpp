// Private profile strings: values read from ini files on disk. A bare file
// name lies in the Windows folder, a setting of the stand-in whose default
// follows the XDG convention.

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "win/pathmap.h"
#include "win/winstandin.h"

namespace {

struct inistate {
  std::mutex lock;
  std::string folder;  // empty: the default
};

}  // namespace

static inistate state;

static std::string defaultfolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/morvit";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.config/morvit";
}

void winsetwindowsfolder(const std::string& folder) {
  try {
    std::lock_guard<std::mutex> hold(state.lock);
    state.folder = folder;
  } catch (...) {
  }
}

std::string winwindowsfolder() {
  std::lock_guard<std::mutex> hold(state.lock);
  return state.folder.empty() ? defaultfolder() : state.folder;
}

// The Linux path of the ini file name.
static std::string inipath(std::string_view name) {
  if (name.find_first_of("/\\:") == std::string_view::npos)
    return winwindowsfolder() + "/" + std::string(name);
  return winlinuxpath(name);
}

static std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

static bool sameword(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return false;
  }
  return true;
}

// The key's value in the section (trimmed, one pair of matching quotes
// taken off); nothing when the file, the section or the key is missing.
static std::optional<std::string> readvalue(const std::string& path, std::string_view section,
                                            std::string_view key) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  bool insection = false;
  for (std::string line; std::getline(in, line);) {
    std::string_view l = trim(line);
    if (l.empty() || l[0] == ';') continue;
    if (l[0] == '[') {
      size_t close = l.find(']');
      insection = close != std::string_view::npos && sameword(trim(l.substr(1, close - 1)), section);
      continue;
    }
    size_t eq = l.find('=');
    if (!insection || eq == std::string_view::npos || !sameword(trim(l.substr(0, eq)), key))
      continue;
    std::string_view v = trim(l.substr(eq + 1));
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
      v = v.substr(1, v.size() - 2);
    return std::string(v);
  }
  return std::nullopt;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size,
                               LPCSTR file) {
  if (!buf || size == 0) return 0;
  std::optional<std::string> found;
  try {
    if (section && key && file) found = readvalue(inipath(file), trim(section), trim(key));
  } catch (...) {
    found.reset();
  }
  std::string_view value = found ? std::string_view(*found) : std::string_view(def ? def : "");
  return DWORD(winpath::copycut(value, buf, size));
}
