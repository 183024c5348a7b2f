// Windows-style paths on the Linux file system: the drive C:\ stands for a
// root folder ("/" unless set), names match ignoring case when no exact
// match exists, and a Linux absolute path names its own file.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "win/cp1252.h"
#include "win/pathmap.h"
#include "win/winstandin.h"

namespace {

struct pathstate {
  std::mutex lock;
  std::string root = "/";
};

}  // namespace

static pathstate state;

static bool issep(char c) { return c == '\\' || c == '/'; }

// The process's current folder; "/" when it cannot be had.
static std::string currentfolder() {
  std::vector<char> buf(4096);
  if (getcwd(buf.data(), buf.size()) == nullptr) return "/";
  return buf.data();
}

// Splits at either separator, dropping empty parts and "."; ".." takes the
// part before it away (never above the start).
static std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = i;
    while (j < path.size() && !issep(path[j])) ++j;
    std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    i = j + 1;
  }
  return parts;
}

// Lexically clean absolute Linux path of a folder given by the caller.
static std::string cleanfolder(std::string_view folder) {
  std::string base = !folder.empty() && folder[0] == '/' ? std::string() : currentfolder();
  std::string joined = base + "/" + std::string(folder);
  std::string out;
  for (const std::string& part : components(joined)) out += "/" + part;
  return out.empty() ? "/" : out;
}

static bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

static bool samefolded(const std::string& a, const std::string& b) {
  icu::UnicodeString ua = icu::UnicodeString::fromUTF8(a);
  icu::UnicodeString ub = icu::UnicodeString::fromUTF8(b);
  return ua.foldCase() == ub.foldCase();
}

// The entry of the folder that matches the name ignoring case (the first
// in byte order when several do); empty when none does.
static std::string matchignoringcase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return {};
  std::string best;
  while (dirent* e = readdir(dir)) {
    std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (samefolded(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  closedir(dir);
  return best;
}

// Joins the parts onto a Linux folder, each matched on disk: exactly,
// else ignoring case; from the first part that matches nothing on, the
// parts are kept as given.
static std::string walk(std::string base, const std::vector<std::string>& parts) {
  bool ondisk = true;
  for (const std::string& part : parts) {
    std::string next = (base == "/" ? "" : base) + "/" + part;
    if (ondisk && !exists(next)) {
      std::string found = matchignoringcase(base, part);
      if (found.empty())
        ondisk = false;
      else
        next = (base == "/" ? "" : base) + "/" + found;
    }
    base = next;
  }
  return base;
}

void winsetroot(const std::string& folder) {
  std::string clean = cleanfolder(folder.empty() ? "/" : folder);
  std::lock_guard<std::mutex> hold(state.lock);
  state.root = clean;
}

std::string winroot() {
  std::lock_guard<std::mutex> hold(state.lock);
  return state.root;
}

std::string winlinuxpath(std::string_view path) {
  if (path.empty()) return {};
  std::string root = winroot();
  if (path.size() >= 2 && path[1] == ':') {
    char drive = path[0];
    if (drive != 'C' && drive != 'c') return {};
    return walk(root, components(path.substr(2)));
  }
  if (path.size() >= 2 && path[0] == '\\' && issep(path[1]))
    return {};  // a network path: no such machine here
  if (path[0] == '/') return walk("/", components(path));
  if (path[0] == '\\') return walk(root, components(path));
  return walk(cleanfolder(""), components(path));
}

std::string winwindowspath(std::string_view linuxpath) {
  std::string clean = cleanfolder(linuxpath);
  std::string root = winroot();
  std::string rest;
  if (root == "/") {
    rest = clean.substr(1);
  } else if (clean == root) {
    rest = "";
  } else if (clean.size() > root.size() && clean.compare(0, root.size(), root) == 0 &&
             clean[root.size()] == '/') {
    rest = clean.substr(root.size() + 1);
  } else {
    return clean;  // outside the drive: the Linux path names it
  }
  std::replace(rest.begin(), rest.end(), '/', '\\');
  return "C:\\" + rest;
}

std::string winutf16toutf8(std::u16string_view units) {
  std::string out;
  icu::UnicodeString(units.data(), int32_t(units.size())).toUTF8String(out);
  return out;
}

namespace winpath {

std::string latintoutf8(std::string_view latin) {
  return winutf16toutf8(winlatin::tounits(latin));
}

std::string utf8tolatin(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > utf8.size()) {
      out += '?';
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char t = static_cast<unsigned char>(utf8[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out += char(c > 0xFFFF ? '?' : winlatin::tobyte(char16_t(c)));
    i += len;
  }
  return out;
}

}  // namespace winpath
