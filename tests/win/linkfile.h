// Test helpers for files on disk: a temporary folder removed afterwards,
// writing a file, and the bytes of a Shell Link binary file whose link
// information holds a local base path (with an optional item-id list).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testfiles {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class tempfolder {
public:
  tempfolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morvit-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
  }
  ~tempfolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  tempfolder(const tempfolder&) = delete;
  tempfolder& operator=(const tempfolder&) = delete;

  const std::string& path() const { return path_; }
  // The path of a name inside (with '/' separators).
  std::string at(const std::string& rel) const { return path_ + "/" + rel; }

private:
  std::string path_;
};

// Writes the bytes to the path, making the folders above it.
inline void writefile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline void putu16(std::string& b, std::uint16_t v) {
  b += char(v & 0xFF);
  b += char(v >> 8);
}
inline void putu32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}

// A Shell Link file: the 76-byte header, an item-id list of idlistbytes
// bytes when that is not negative, and link information with a volume id
// and the 8-bit local base path (and the common path suffix).
inline std::string shelllinkbytes(const std::string& basepath, int idlistbytes = -1,
                                  const std::string& suffix = "") {
  std::string b;
  putu32(b, 0x4C);                                    // header size
  putu32(b, 0x00021401);                              // the shell link class
  putu16(b, 0);
  putu16(b, 0);
  b += std::string("\xC0\0\0\0\0\0\0\x46", 8);
  putu32(b, (idlistbytes >= 0 ? 0x1u : 0u) | 0x2u);   // flags: id list, link info
  putu32(b, 0x20);                                    // file attributes
  b += std::string(24, '\0');                         // three times
  putu32(b, 1234);                                    // file size
  putu32(b, 0);                                       // icon index
  putu32(b, 1);                                       // show command
  putu16(b, 0);                                       // hot key
  b += std::string(10, '\0');                         // reserved
  if (idlistbytes >= 0) {
    putu16(b, std::uint16_t(idlistbytes));
    b += std::string(std::size_t(idlistbytes), '\x11');
  }
  const std::uint32_t header = 28;
  std::string volume;
  putu32(volume, 16);  // volume id size
  putu32(volume, 3);   // drive type: fixed
  putu32(volume, 0x1234ABCD);
  putu32(volume, 16);  // label offset
  volume += '\0';
  volume.resize(20, '\0');
  std::uint32_t volumeat = header;
  std::uint32_t baseat = volumeat + std::uint32_t(volume.size());
  std::uint32_t suffixat = baseat + std::uint32_t(basepath.size()) + 1;
  std::uint32_t size = suffixat + std::uint32_t(suffix.size()) + 1;
  putu32(b, size);
  putu32(b, header);
  putu32(b, 0x1);  // volume id and local base path
  putu32(b, volumeat);
  putu32(b, baseat);
  putu32(b, 0);    // no network link
  putu32(b, suffixat);
  b += volume;
  b += basepath;
  b += '\0';
  b += suffix;
  b += '\0';
  putu32(b, 0);    // no extra data
  return b;
}

}  // namespace testfiles
