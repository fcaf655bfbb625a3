// Helpers shared by the index tests: a fresh temporary folder, byte builders
// written straight from the file layout, whole-file reads.
#pragma once

#include "support/temp_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "xbase/ntx/ntx_index.hpp"

namespace ntx_test {

using test_support::TempDir;

using Bytes = std::vector<unsigned char>;

inline void le16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v & 0xFF);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
inline void le32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}
inline void text(Bytes& b, std::size_t at, const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) b[at + i] = static_cast<unsigned char>(s[i]);
}

inline Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void write_file(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline ino_t inode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

using Entry = std::pair<std::string, std::uint32_t>;

// Every entry from the top, forward.
inline std::vector<Entry> walk(xb::NtxIndex& ix) {
  std::vector<Entry> out;
  for (bool ok = ix.go_top(); ok; ok = ix.next()) out.emplace_back(std::string(ix.key()), ix.recno());
  return out;
}

// Every entry from the bottom, backward (returned in forward order).
inline std::vector<Entry> walk_back(xb::NtxIndex& ix) {
  std::vector<Entry> out;
  for (bool ok = ix.go_bottom(); ok; ok = ix.prev()) out.emplace_back(std::string(ix.key()), ix.recno());
  return {out.rbegin(), out.rend()};
}

// The key of the item index by family, person and section (6 characters).
inline const xb::NtxKeySpec kRenta{"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", 6, 0};
// Three items of two families under that key, in key order.
// Keys of 100 bytes: 8 keys a page, 4 at least, so that a few entries make a
// tree of several levels.
inline const xb::NtxKeySpec kWide{"K", 100, 0};
inline constexpr std::size_t kPage = 1024;  // a page of the file

// The 100-byte key of `v`: eight digits, then blanks.
inline std::string key(unsigned v) {
  char k[101];
  std::snprintf(k, sizeof k, "%08u%92s", v, "");
  return std::string(k, 100);
}

inline const std::vector<Entry> kThreeItems = {{"  71A ", 1}, {"  72B ", 3}, {" 121A ", 2}};

inline xb::NtxIndex build(const std::string& path, const xb::NtxKeySpec& spec, const std::vector<Entry>& entries,
                          xb::NtxOpenMode mode = xb::NtxOpenMode::shared) {
  xb::NtxBuilder b(spec.key_size);
  for (const auto& [k, r] : entries) b.add(k, r);
  return xb::NtxIndex::create(path, mode, spec, b);
}

// The type of lock another description would conflict with on the index's lock
// byte (F_UNLCK: none), asked through a description of its own.
inline short lock_held(const std::string& path, short wanted) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock fl {};
  fl.l_type = wanted;
  fl.l_whence = SEEK_SET;
  fl.l_start = 1000000000;
  fl.l_len = 1;
  const int r = ::fcntl(fd, F_OFD_GETLK, &fl);
  ::close(fd);
  return r == 0 ? fl.l_type : -1;
}

// The message of the NtxError that `f` throws, its kind in *kind; "no error".
inline std::string error_of(const std::function<void()>& f, xb::NtxError::Kind* kind) {
  try {
    f();
  } catch (const xb::NtxError& e) {
    *kind = e.kind();
    return e.what();
  }
  return "no error";
}

}  // namespace ntx_test
