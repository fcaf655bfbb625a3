// Whole reads and writes at file offsets for the index code (internal).
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "xbase/ntx/ntx_error.hpp"

namespace xb::ntx {

inline void write_all(int fd, const unsigned char* data, std::size_t size, std::uint64_t offset,
                      const std::string& path) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw NtxError(NtxError::Kind::io, "index " + path + ": write failed: " + std::strerror(errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
}

// Reads up to `size` bytes; returns how many were there (short at the end of the file).
inline std::size_t read_up_to(int fd, unsigned char* data, std::size_t size, std::uint64_t offset,
                              const std::string& path) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw NtxError(NtxError::Kind::io, "index " + path + ": read failed: " + std::strerror(errno));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace xb::ntx
