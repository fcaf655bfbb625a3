// The mark of a piece of work under way: written whole under a name of its
// own, linked into place locked, found unheld by the next station after a
// kill, erased once the work is done.
#include "app/shell/pending_mark.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "xbase/dbf/files.hpp"
#include "xbase/sys/file_ops.hpp"

namespace app {

namespace {

// More than any mark's lines: the longest, the earlier files of a list of
// prepared files, names up to 999 families of 9 declarations, 24 bytes each.
constexpr std::size_t kMarkMost = 256 * 1024;
constexpr int kTries = 100;  // names found changed under a lock before a station gives up

std::system_error refused(int error, const std::string& what, const std::string& path) {
  return std::system_error(error, std::generic_category(), what + " " + path);
}
std::system_error refused(const std::string& what, const std::string& path) { return refused(errno, what, path); }

// The lines of a mark's bytes: each ended by CR LF, none holding another line
// end; at least one.
std::optional<std::vector<std::string>> read_lines(std::string_view bytes) {
  if (bytes.empty() || !bytes.ends_with("\r\n")) return std::nullopt;
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    const std::string_view line = bytes.substr(0, end);
    if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    lines.emplace_back(line);
    bytes.remove_prefix(end + 2);
  }
  return lines;
}

// The descriptor of a file closed on every way out.
struct Open {
  int fd = -1;
  ~Open() {
    if (fd >= 0) xb::sys::file_ops().close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

}  // namespace

PendingMark PendingMark::write(const std::filesystem::path& dir, std::string_view name, std::string_view line,
                               Existing existing) {
  const std::string lines[] = {std::string(line)};
  return write(dir, name, lines, existing);
}

namespace {

// The bytes of a mark's lines.
std::string mark_bytes(std::span<const std::string> lines) {
  std::string bytes;
  for (const std::string& l : lines) {
    if (l.find_first_of("\r\n") != std::string::npos) throw std::invalid_argument("a mark's line holds a line end");
    bytes += l + "\r\n";
  }
  if (lines.empty() || bytes.size() > kMarkMost) throw std::invalid_argument("a mark of no line or too long");
  return bytes;
}

// A temporary of the mark `path` holding `bytes`, on disk and locked; its name
// goes when the object ends unless it was taken into place (taken()).
class WrittenTemporary {
 public:
  WrittenTemporary(const std::string& folder, const std::string& path, const std::string& bytes) {
    const xb::sys::FileOps& ops = xb::sys::file_ops();
    xb::remove_abandoned_temporaries(folder, path.substr(path.rfind('/') + 1));
    xb::Temporary temp = xb::create_temporary(path);
    if (temp.fd < 0) throw refused("cannot create", path);
    held_.fd = temp.fd;
    path_ = std::move(temp.path);
    const ssize_t written = ops.pwrite(held_.fd, bytes.data(), bytes.size(), 0);
    if (written != static_cast<ssize_t>(bytes.size()))
      throw refused(written >= 0 ? EIO : errno, "cannot write", path);
    if (ops.fsync(held_.fd) != 0) throw refused("cannot flush", path);
  }
  WrittenTemporary(const WrittenTemporary&) = delete;
  WrittenTemporary& operator=(const WrittenTemporary&) = delete;
  ~WrittenTemporary() {
    if (!path_.empty()) xb::sys::file_ops().unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  // Renamed into place: the name is the mark's now.
  void taken() { path_.clear(); }
  // The descriptor, locked, handed over to the mark.
  int release() { return held_.release(); }

 private:
  Open held_;
  std::string path_;
};

}  // namespace

PendingMark PendingMark::write(const std::filesystem::path& dir, std::string_view name,
                               std::span<const std::string> lines, Existing existing) {
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  const std::string folder = dir.string();
  const std::string path = xb::resolve_path((dir / std::string(name)).string());
  // Written whole and on disk under a name of its own, held from its creation.
  WrittenTemporary temp(folder, path, mark_bytes(lines));

  // Into the folder under its name in one step, refused while the name holds
  // a mark; an unheld one, when it may be replaced, replaced under its lock.
  bool linked = false;
  for (int tries = 1;; ++tries) {
    if (ops.link(temp.path().c_str(), path.c_str()) == 0) {
      linked = true;
      break;
    }
    if (errno != EEXIST) throw refused("cannot link", path);
    Open other{ops.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0)};
    if (other.fd < 0) {
      if (errno == ENOENT && tries < kTries) continue;  // erased meanwhile: linked next time
      throw refused("cannot open", path);
    }
    if (ops.flock(other.fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) throw Taken(true, path);
      throw refused("cannot lock", path);
    }
    if (!xb::names_file(path, other.fd)) {
      if (tries < kTries) continue;
      throw Taken(true, path);
    }
    if (existing == Existing::refuse) throw Taken(false, path);
    if (ops.rename(temp.path().c_str(), path.c_str()) != 0) throw refused("cannot replace", path);
    temp.taken();
    break;
  }
  PendingMark mark(folder, path, temp.release(), {lines.begin(), lines.end()});
  // Linked: the temporary's name goes (the mark keeps its own); a kill just
  // before leaves it, a second name of the mark, which the next writer or
  // finder removes once nobody holds the mark.
  if (linked) ops.unlink(temp.path().c_str());
  temp.taken();
  if (const int error = xb::sys::flush_folder(folder.c_str()); error != 0) {
    mark.erase();
    throw refused(error, "cannot flush the folder of", path);
  }
  return mark;
}

void PendingMark::rewrite(std::span<const std::string> lines) {
  if (fd_ < 0) throw std::logic_error("a mark rewritten after its end");
  WrittenTemporary temp(dir_, path_, mark_bytes(lines));
  // Both the old mark and its replacement are held: no other station acts on
  // the name meanwhile.
  if (xb::sys::file_ops().rename(temp.path().c_str(), path_.c_str()) != 0) throw refused("cannot replace", path_);
  temp.taken();
  xb::sys::file_ops().close(std::exchange(fd_, temp.release()));
  lines_.assign(lines.begin(), lines.end());
  if (const int error = xb::sys::flush_folder(dir_.c_str()); error != 0)
    throw refused(error, "cannot flush the folder of", path_);
}

PendingMark::Found PendingMark::left_by_killed_station(
    const std::filesystem::path& dir, std::string_view name,
    const std::function<bool(std::span<const std::string>)>& valid) {
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  const std::string folder = dir.string();
  const std::string path = xb::resolve_path((dir / std::string(name)).string());
  xb::remove_abandoned_temporaries(folder, path.substr(path.rfind('/') + 1));
  for (int tries = 1;; ++tries) {
    Open found{ops.open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0)};
    if (found.fd < 0) return {.mark = std::nullopt, .held = false, .error = errno == ENOENT ? 0 : errno};
    // Held: work under way at another station.
    if (ops.flock(found.fd, LOCK_EX | LOCK_NB) != 0)
      return {.mark = std::nullopt, .held = errno == EWOULDBLOCK, .error = errno == EWOULDBLOCK ? 0 : errno};
    // Erased meanwhile by the station that held it (its work done), or replaced.
    if (!xb::names_file(path, found.fd)) {
      if (tries < kTries) continue;
      return {.mark = std::nullopt, .held = true};
    }
    std::string bytes(kMarkMost + 1, '\0');
    const ssize_t n = ops.pread(found.fd, bytes.data(), bytes.size(), 0);
    if (n < 0) return {.mark = std::nullopt, .held = false, .error = errno};
    bytes.resize(static_cast<std::size_t>(n));
    std::optional<std::vector<std::string>> lines = read_lines(bytes);
    PendingMark mark(folder, path, found.release(), {});
    if (!lines || bytes.size() > kMarkMost || !valid(*lines)) {
      mark.erase();  // not a mark of the program's: nothing can be finished from it
      return {};
    }
    mark.lines_ = std::move(*lines);
    return {.mark = std::move(mark)};
  }
}

PendingMark::PendingMark(PendingMark&& other) noexcept
    : dir_(std::move(other.dir_)),
      path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      lines_(std::move(other.lines_)) {}

PendingMark& PendingMark::operator=(PendingMark&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) xb::sys::file_ops().close(fd_);
    dir_ = std::move(other.dir_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    lines_ = std::move(other.lines_);
  }
  return *this;
}

PendingMark::~PendingMark() {
  if (fd_ >= 0) xb::sys::file_ops().close(fd_);
}

void PendingMark::complete() {
  if (fd_ < 0) return;
  if (const int error = xb::sys::flush_folder(dir_.c_str()); error != 0)
    throw refused(error, "cannot flush the folder of", path_);
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  if (ops.unlink(path_.c_str()) != 0 && errno != ENOENT) throw refused("cannot erase", path_);
  ops.close(fd_);
  fd_ = -1;
}

void PendingMark::erase() noexcept {
  if (fd_ < 0) return;
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  ops.unlink(path_.c_str());
  ops.close(fd_);
  fd_ = -1;
}

}  // namespace app
