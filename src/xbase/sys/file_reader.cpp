// FileReader's reads: the header page mapped when a file is attached, the
// window mapped only after a few reads in a row land near one another, and any
// read the mappings cannot serve answered false for the caller's read call.
#include "xbase/sys/file_reader.hpp"

#include "xbase/sys/file_ops.hpp"

namespace xb::sys {

namespace {

// Reads that miss the window and land within this distance of the one before,
// so many times in a row, make the reader map a window there.
constexpr std::uint64_t kNear = FileReader::kWindowBytes / 4;
constexpr int kNearBeforeMapping = 3;

}  // namespace

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  if (this != &other) {
    head_ = std::move(other.head_);
    window_ = std::move(other.window_);
    fd_ = std::exchange(other.fd_, -1);
    last_ = other.last_;
    near_ = other.near_;
  }
  return *this;
}

void FileReader::attach(int fd) noexcept {
  detach();
  if (fd < 0 || !mapping_allowed(fd)) return;
  if (!head_.map(fd, 0, kHeadBytes)) return;
  fd_ = fd;
}

void FileReader::detach() noexcept {
  head_.unmap();
  window_.unmap();
  fd_ = -1;
  last_ = 0;
  near_ = 0;
}

bool FileReader::read_head(std::uint64_t offset, void* out, std::size_t size) const noexcept {
  if (fd_ < 0 || !file_ops().mapped_reads) return false;
  return head_.copy(offset, out, size);
}

bool FileReader::read(std::uint64_t offset, void* out, std::size_t size) noexcept {
  if (fd_ < 0 || !file_ops().mapped_reads) return false;
  if (window_.covers(offset, size)) {
    if (window_.copy(offset, out, size)) return true;
    window_.unmap();  // the file was cut under it
    near_ = 0;
    return false;
  }
  const std::uint64_t distance = offset > last_ ? offset - last_ : last_ - offset;
  near_ = distance <= kNear ? near_ + 1 : 0;
  last_ = offset;
  if (near_ < kNearBeforeMapping || size > kWindowBytes / 2) return false;
  // A window from a little before the read (a walk may step back) onwards.
  const std::uint64_t start = offset > kNear ? offset - kNear : 0;
  if (!window_.map(fd_, start, kWindowBytes, true)) return false;
  near_ = 0;
  if (window_.copy(offset, out, size)) return true;
  window_.unmap();
  return false;
}

}  // namespace xb::sys
