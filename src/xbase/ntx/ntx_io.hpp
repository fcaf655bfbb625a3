// Whole reads and writes at file offsets for the index code (internal).
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "xbase/ntx/ntx_error.hpp"
#include "xbase/sys/file_ops.hpp"

namespace xb::ntx {

inline void write_all(int fd, const unsigned char* data, std::size_t size, std::uint64_t offset,
                      const std::string& path) {
  const sys::FileOps& ops = sys::file_ops();
  while (size > 0) {
    const ssize_t n = ops.pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      const int err = n == 0 ? EIO : errno;  // nothing written and no reason given
      throw NtxError(NtxError::Kind::io, "index " + path + ": write failed: " + std::strerror(err), err);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
}

// Reads up to `size` bytes; returns how many were there (short at the end of the file).
inline std::size_t read_up_to(int fd, unsigned char* data, std::size_t size, std::uint64_t offset,
                              const std::string& path) {
  const sys::FileOps& ops = sys::file_ops();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ops.pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      throw NtxError(NtxError::Kind::io, "index " + path + ": read failed: " + std::strerror(err), err);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace xb::ntx
