// The mark of a year transfer: written before its renames, erased when it is
// complete, and the start's end of a transfer that a killed station left.
#include "app/shell/transfer_mark.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/sys/file_ops.hpp"

namespace app {

namespace {

constexpr std::size_t kMarkMost = 16;  // more than a mark's line

std::string mark_path(const Session& s) { return xb::resolve_path(s.file(std::string(kTransferMark)).string()); }

std::system_error refused(const std::string& what, const std::string& path) {
  return std::system_error(errno, std::generic_category(), what + " " + path);
}

// The highest family number of a mark's bytes: digits ended by CR LF.
std::optional<long> read_mark(std::string_view bytes) {
  if (bytes.size() < 3 || bytes.size() > 5 || !bytes.ends_with("\r\n")) return std::nullopt;
  long number = 0;
  for (const char c : bytes.substr(0, bytes.size() - 2)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

// Whether `fd` is still the file named `path` (not erased meanwhile by the
// station that held it).
bool still_named(int fd, const std::string& path) {
  struct stat open {}, named {};
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  return ops.fstat(fd, &open) == 0 && ops.stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

TransferMark TransferMark::write(const Session& s, long highest) {
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  const std::string path = mark_path(s);
  const int fd = ops.open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) throw refused("cannot create", path);
  TransferMark mark(path, fd, highest);
  try {
    const std::string line = std::to_string(highest) + "\r\n";
    if (ops.flock(fd, LOCK_EX | LOCK_NB) != 0) throw refused("cannot lock", path);
    const ssize_t written = ops.pwrite(fd, line.data(), line.size(), 0);
    if (written != static_cast<ssize_t>(line.size())) {
      if (written >= 0) errno = EIO;
      throw refused("cannot write", path);
    }
    if (ops.fsync(fd) != 0) throw refused("cannot flush", path);
    if (const int error = xb::sys::sync_folder(s.dir.c_str()); error != 0 && error != EINVAL && error != EROFS) {
      errno = error;
      throw refused("cannot flush the folder of", path);
    }
  } catch (...) {
    mark.erase();
    throw;
  }
  return mark;
}

std::optional<TransferMark> TransferMark::left_by_killed_station(const Session& s) {
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  const std::string path = mark_path(s);
  const int fd = ops.open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
  if (fd < 0) return std::nullopt;
  TransferMark mark(path, fd, 0);
  // Held: a transfer under way at another station. Gone meanwhile: finished there.
  if (ops.flock(fd, LOCK_EX | LOCK_NB) != 0 || !still_named(fd, path)) return std::nullopt;
  char bytes[kMarkMost];
  const ssize_t n = ops.pread(fd, bytes, sizeof bytes, 0);
  const std::optional<long> highest =
      n < 0 ? std::nullopt : read_mark(std::string_view(bytes, static_cast<std::size_t>(n)));
  if (!highest) {
    mark.erase();  // killed while it was written, before any rename
    return std::nullopt;
  }
  mark.highest_ = *highest;
  return mark;
}

TransferMark::TransferMark(TransferMark&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), highest_(other.highest_) {}

TransferMark& TransferMark::operator=(TransferMark&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) xb::sys::file_ops().close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    highest_ = other.highest_;
  }
  return *this;
}

TransferMark::~TransferMark() {
  if (fd_ >= 0) xb::sys::file_ops().close(fd_);
}

void TransferMark::put_tables_in_place(const Session& s) const {
  for (const auto& [work, table] : {std::pair{kFamiliesWork, std::string_view("LISTA15")},
                                    std::pair{kItemsWork, std::string_view("RENTA15")}}) {
    const std::string copy = s.file(std::string(work)).string();
    if (!xb::file_exists(copy)) continue;
    for (std::string_view index : index_files_of(table)) xb::erase_file(s.file(std::string(index)).string());
    xb::rename_file(copy, s.file(std::string(table) + ".DBF").string());
  }
  xb::sys::sync_folder(s.dir.c_str());
}

void TransferMark::finish(Session& s) {
  set_family_counter(s, highest_);
  UNLOCK_ALL(s);
  make_outside_step_marker(s);
  erase();
}

void TransferMark::erase() noexcept {
  if (fd_ < 0) return;
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  ops.unlink(path_.c_str());
  ops.close(fd_);
  fd_ = -1;
}

void make_outside_step_marker(const Session& s) {
  const std::string done = s.file("RENPUENT.POS").string();
  const std::string shipped = s.file("RENPUENT.NEG").string();
  if (!xb::file_exists(done) && xb::file_exists(shipped)) xb::rename_file(shipped, done);
}

}  // namespace app
