// The mark of a chain of renames: written whole and on disk before the first
// rename, found unheld by the next start after a kill, erased at the end.
#include "app/shell/pending_mark.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "xbase/dbf/files.hpp"
#include "xbase/sys/file_ops.hpp"

namespace app {

namespace {

constexpr std::size_t kMarkMost = 64;  // more than a mark's line

std::system_error refused(const std::string& what, const std::string& path) {
  return std::system_error(errno, std::generic_category(), what + " " + path);
}

// The line of a mark's bytes: text ended by CR LF, with no other line end.
std::optional<std::string> read_line(std::string_view bytes) {
  if (bytes.size() < 3 || !bytes.ends_with("\r\n")) return std::nullopt;
  const std::string_view line = bytes.substr(0, bytes.size() - 2);
  if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  return std::string(line);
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

PendingMark PendingMark::write(const std::filesystem::path& dir, std::string_view name, std::string_view line) {
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  const std::string path = xb::resolve_path((dir / std::string(name)).string());
  const int fd = ops.open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) throw refused("cannot create", path);
  PendingMark mark(path, fd, std::string(line));
  try {
    const std::string bytes = std::string(line) + "\r\n";
    if (ops.flock(fd, LOCK_EX | LOCK_NB) != 0) throw refused("cannot lock", path);
    const ssize_t written = ops.pwrite(fd, bytes.data(), bytes.size(), 0);
    if (written != static_cast<ssize_t>(bytes.size())) {
      if (written >= 0) errno = EIO;
      throw refused("cannot write", path);
    }
    if (ops.fsync(fd) != 0) throw refused("cannot flush", path);
    if (const int error = xb::sys::sync_folder(dir.c_str()); error != 0 && error != EINVAL && error != EROFS) {
      errno = error;
      throw refused("cannot flush the folder of", path);
    }
  } catch (...) {
    mark.erase();
    throw;
  }
  return mark;
}

PendingMark::Found PendingMark::left_by_killed_station(const std::filesystem::path& dir, std::string_view name,
                                                       const std::function<bool(std::string_view)>& valid) {
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  const std::string path = xb::resolve_path((dir / std::string(name)).string());
  const int fd = ops.open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
  if (fd < 0) return {};
  PendingMark mark(path, fd, {});
  // Held: a chain under way at another station. Gone meanwhile: finished there.
  if (ops.flock(fd, LOCK_EX | LOCK_NB) != 0) return {.mark = std::nullopt, .held = true};
  if (!still_named(fd, path)) return {};
  char bytes[kMarkMost];
  const ssize_t n = ops.pread(fd, bytes, sizeof bytes, 0);
  std::optional<std::string> line =
      n < 0 ? std::nullopt : read_line(std::string_view(bytes, static_cast<std::size_t>(n)));
  if (!line || !valid(*line)) {
    mark.erase();  // killed while it was written, before any rename
    return {};
  }
  mark.line_ = std::move(*line);
  return {.mark = std::move(mark)};
}

PendingMark::PendingMark(PendingMark&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), line_(std::move(other.line_)) {}

PendingMark& PendingMark::operator=(PendingMark&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) xb::sys::file_ops().close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    line_ = std::move(other.line_);
  }
  return *this;
}

PendingMark::~PendingMark() {
  if (fd_ >= 0) xb::sys::file_ops().close(fd_);
}

void PendingMark::erase() noexcept {
  if (fd_ < 0) return;
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  ops.unlink(path_.c_str());
  ops.close(fd_);
  fd_ = -1;
}

}  // namespace app
