// Fuzz target for the index reader: the input is written to a file, opened as
// an index with the key its own header names (so that inputs get past the
// key checks), checked, walked both ways, sought and updated. Any outcome but
// an NtxError, a crash or a walk that does not end is a finding.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "xbase/ntx/ntx_index.hpp"
#include "xbase/ntx/ntx_layout.hpp"

namespace {

std::string temp_path() {
  static std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string p = std::string(dir != nullptr ? dir : "/tmp") + "/fuzz_ntx_XXXXXX";
    const int fd = ::mkstemp(p.data());
    if (fd < 0) std::abort();
    ::close(fd);
    std::atexit([] { ::unlink(path.c_str()); });
    return p;
  }();
  return path;
}

void put(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) std::abort();
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) std::abort();
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string path = temp_path();
  put(path, data, size);

  xb::NtxKeySpec spec{"K", 1, 0};
  if (size >= xb::ntx::kPageSize) {
    const xb::ntx::Header h = xb::ntx::Header::decode(data);
    spec = xb::NtxKeySpec{h.expression, h.key_size, h.decimals};
  }
  try {
    xb::NtxIndex ix = xb::NtxIndex::open(path, xb::NtxOpenMode::shared, spec);
    // A walk needs no more steps than there are items in the file's pages.
    const std::size_t limit = (size / xb::ntx::kPageSize + 1) * (static_cast<std::size_t>(ix.max_items()) + 1);
    std::size_t steps = 0;
    for (bool ok = ix.go_top(); ok && steps < limit; ok = ix.next()) ++steps;
    for (bool ok = ix.go_bottom(); ok && steps < 2 * limit; ok = ix.prev()) ++steps;
    const xb::NtxCheck check = ix.verify();
    const std::string key(static_cast<std::size_t>(ix.key_size()), 'M');
    ix.seek(key.substr(0, 1));
    ix.insert(key, 7);
    ix.remove(key, 7);
    if (check.keys > 0 && ix.go_top()) {
      const std::string first(ix.key());
      const std::uint32_t recno = ix.recno();
      if (!ix.remove(first, recno)) std::abort();  // a checked index finds its own entries
      ix.verify();
    }
  } catch (const xb::NtxError&) {
  }
  return 0;
}
