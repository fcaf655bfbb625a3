// Output files replaced in one step, and circular text files.
#include "platform/text_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/platform_error.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/sys/file_ops.hpp"

namespace plat {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// The byte that ends a circular file.
constexpr char kEndOfFile = 0x1A;

// Example: ("cannot write", "/d/A.TXT", ENOSPC) gives "cannot write /d/A.TXT: " followed by the
// system's text for ENOSPC.
PlatformError sys_error(const std::string& what, const std::string& path, int err) {
  return PlatformError(path, what + " " + path + ": " + std::strerror(err));
}

std::string folder_of(const std::string& path) {
  // "/data/OUT.TXT" gives "/data/"; a path without a slash gives "".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);  // keeps the "/"
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "/data/" gives an empty name, which both constructors refuse.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One try at an exclusive open-file-description lock on the whole of `fd`
// (however long it grows): 0 when taken, EAGAIN when another description holds
// one, or the errno of the failure.
int lock_whole(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  // A length of 0 covers the file to its end however long it grows; an open-file-description lock
  // needs l_pid 0.
  fl.l_len = 0;
  fl.l_pid = 0;
  for (;;) {
    if (xb::sys::file_ops().lock(fd, F_OFD_SETLK, &fl) == 0) return 0;
    if (errno == EINTR) continue;
    // A conflict may come back as EACCES or as EAGAIN; both become EAGAIN, so callers test one
    // value.
    return errno == EACCES ? EAGAIN : errno;
  }
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(xb::resolve_path(path)) {
  const std::string name = name_of(path_);
  if (name.empty()) throw PlatformError(path_, "cannot create " + path_ + ": no file name");
  // Runs before create_temporary, so the temporary made next is never among the ones it looks at.
  xb::remove_abandoned_temporaries(folder_of(path_), name);
  xb::Temporary temp = xb::create_temporary(path_);
  if (temp.fd < 0) {
    // errno is saved at once, before another call can change it.
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      throw PlatformError(path_, "cannot create " + path_ + ": the folder does not exist");
    }
    throw sys_error("cannot create", path_, err);
  }
  fd_ = temp.fd;
  temp_ = std::move(temp.path);
  buffer_.reserve(kBufferSize);
}

OutputFile::~OutputFile() { abandon(); }

// fd_ is exchanged for -1 so that the moved-from object's destructor closes nothing.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      buffer_(std::move(other.buffer_)),
      written_(other.written_),
      fd_(std::exchange(other.fd_, -1)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    // The object's own uncommitted temporary is removed before it takes over the other's.
    abandon();
    path_ = std::move(other.path_);
    temp_ = std::move(other.temp_);
    buffer_ = std::move(other.buffer_);
    written_ = other.written_;
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void OutputFile::write(std::string_view bytes) {
  if (fd_ < 0) throw PlatformError(path_, "cannot write " + path_ + ": the file is closed");
  buffer_.append(bytes);
  // A single write larger than the buffer is taken whole and flushed at once.
  if (buffer_.size() >= kBufferSize) flush();
}

void OutputFile::write_line(std::string_view line) {
  write(line);
  write("\r\n");
}

void OutputFile::flush() {
  // pwrite at written_ + done does not use the file offset; a partial write continues from where
  // it stopped and EINTR is retried.
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = xb::sys::file_ops().pwrite(fd_, buffer_.data() + done, buffer_.size() - done,
                                                 static_cast<off_t>(written_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      // Abandoned before the throw: the temporary is removed and the object closed, so later
      // writes throw "the file is closed".
      abandon();
      throw sys_error("cannot write", path_, err);
    }
    done += static_cast<std::size_t>(n);
  }
  // written_ advances only once the whole buffer is out, keeping size() equal to written plus
  // buffered bytes.
  written_ += buffer_.size();
  buffer_.clear();
}

void OutputFile::commit() {
  if (fd_ < 0) throw PlatformError(path_, "cannot write " + path_ + ": the file is closed");
  // A failing flush has already abandoned the temporary before it throws.
  flush();
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  // EINVAL and EROFS, from file systems that cannot sync this file, do not fail the commit.
  if (ops.fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    const int err = errno;
    abandon();
    throw sys_error("cannot write", path_, err);
  }
  // Renamed while still held: another writer of the target never takes it for
  // abandoned. The bytes are on disk before the rename, so a close that fails
  // after it leaves the file whole.
  if (ops.rename(temp_.c_str(), path_.c_str()) != 0) {
    const int err = errno;
    // On a failed rename the temporary is removed and the target stays as it was.
    ops.unlink(temp_.c_str());
    ops.close(std::exchange(fd_, -1));
    temp_.clear();
    throw sys_error("cannot replace", path_, err);
  }
  // temp_ is cleared after the rename so that a later abandon, from the destructor, does not
  // unlink a name that is no longer the temporary.
  temp_.clear();
  ops.close(std::exchange(fd_, -1));
}

// Can be called again: a second call finds no descriptor and no temporary.
void OutputFile::abandon() noexcept {
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  if (fd_ >= 0) ops.close(std::exchange(fd_, -1));
  if (!temp_.empty()) {
    ops.unlink(temp_.c_str());
    temp_.clear();
  }
  buffer_.clear();
}

LockedOutputFile::LockedOutputFile(const std::string& path) : path_(xb::resolve_path(path)) { open_named(); }

void LockedOutputFile::open_named() {
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  if (name_of(path_).empty()) throw PlatformError(path_, "cannot create " + path_ + ": no file name");
  // O_NONBLOCK: a FIFO planted under the name must not hang the open.
  fd_ = ops.open(path_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int err = errno;
    if (err == ELOOP) throw PlatformError(path_, "cannot create " + path_ + ": it is a symbolic link");
    if (err == ENOENT || err == ENOTDIR) {
      throw PlatformError(path_, "cannot create " + path_ + ": the folder does not exist");
    }
    throw sys_error("cannot create", path_, err);
  }
  struct stat st {};
  // fstat on the descriptor checks the very file that was opened, not whatever the name holds by
  // then.
  if (ops.fstat(fd_, &st) != 0) {
    const int err = errno;
    release();
    throw sys_error("cannot create", path_, err);
  }
  if (!S_ISREG(st.st_mode)) {
    release();
    throw PlatformError(path_, "cannot create " + path_ + ": it is not a plain file");
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  // O_NONBLOCK is dropped once the checks pass, so later writes block as usual; a failing fcntl is
  // ignored.
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
}

LockedOutputFile::~LockedOutputFile() { release(); }

LockedOutputFile::LockedOutputFile(LockedOutputFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), locked_(std::exchange(other.locked_, false)) {}

LockedOutputFile& LockedOutputFile::operator=(LockedOutputFile&& other) noexcept {
  if (this != &other) {
    release();
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    locked_ = std::exchange(other.locked_, false);
  }
  return *this;
}

bool LockedOutputFile::try_lock() {
  if (fd_ < 0) throw PlatformError(path_, "cannot lock " + path_ + ": the file is closed");
  // Already held: true without touching the lock again.
  if (locked_) return true;
  // A station that replaced the file while this one waited has put a new file
  // under the name, locked: the old one, let go, is no longer the output.
  for (int tries = 0; tries < 100; ++tries) {
    if (const int err = lock_whole(fd_); err != 0) {
      if (err == EAGAIN) return false;
      throw sys_error("cannot lock", path_, err);
    }
    // Still the file under the name: the lock is kept; otherwise the descriptor is closed, which
    // drops its lock, and the name is opened afresh.
    if (xb::names_file(path_, fd_)) {
      locked_ = true;
      return true;
    }
    release();
    open_named();
  }
  return false;
}

void LockedOutputFile::replace(std::string_view bytes) {
  if (fd_ < 0 || !locked_) throw PlatformError(path_, "cannot write " + path_ + ": the file is not locked");
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  // Only the holder of the name's lock writes the new file: one left there is
  // from a station stopped before its rename.
  const std::string fresh = folder_of(path_) + ".~" + name_of(path_);
  ops.unlink(fresh.c_str());
  // O_EXCL after the unlink: the create fails instead of reusing a file made under that name in
  // between.
  const int fd = ops.open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw sys_error("cannot write", path_, errno);
  // Closes and removes the new file and returns the error to throw; fd_ still holds the old locked
  // file, so on any failure the lock stays on the unchanged file.
  const auto fail = [&](int err) {
    ops.close(fd);
    ops.unlink(fresh.c_str());
    return sys_error("cannot write", path_, err);
  };
  // Locked before it takes the name, so that no other station finds it free.
  if (const int err = lock_whole(fd); err != 0) throw fail(err);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Written from offset 0 of the new file, repeating after partial writes and on EINTR.
    const ssize_t n = ops.pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw fail(errno);
    done += static_cast<std::size_t>(n);
  }
  if (ops.fsync(fd) != 0 && errno != EINVAL && errno != EROFS) throw fail(errno);
  if (ops.rename(fresh.c_str(), path_.c_str()) != 0) throw fail(errno);
  // fd_ takes the new file with its lock and locked_ stays true; closing the old descriptor drops
  // the lock it held.
  ops.close(std::exchange(fd_, fd));  // the file replaced, and its lock, let go
}

void LockedOutputFile::release() noexcept {
  // Closing the descriptor drops its open-file-description lock.
  if (fd_ >= 0) xb::sys::file_ops().close(std::exchange(fd_, -1));
  locked_ = false;
}

std::vector<std::string> split_text_lines(std::string_view bytes) {
  // Only one trailing 1A is dropped; a second stays in the last line.
  if (!bytes.empty() && bytes.back() == kEndOfFile) bytes.remove_suffix(1);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Example: "A\r\nB\nC" plus 1A gives "A", "B", "C"; "A\r\n" gives "A"; "" gives no lines; "\n\n"
  // gives two empty lines.
  while (start < bytes.size()) {
    std::size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    std::size_t end = lf;
    // The end > start test keeps an empty line empty; only a CR just before the LF is removed.
    if (end > start && bytes[end - 1] == '\r') --end;
    lines.emplace_back(bytes.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

std::string circular_bytes(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  // An empty list gives the single byte 1A.
  out += kEndOfFile;
  return out;
}

std::optional<std::vector<std::string>> read_circular_file(const std::string& path) {
  const std::string real = xb::resolve_path(path);
  const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file or folder gives nullopt; any other open failure throws.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw sys_error("cannot open", real, errno);
  }
  std::string bytes;
  // The whole file is read in 16 KiB chunks before it is split.
  char chunk[1 << 14];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close() can change it.
      const int err = errno;
      ::close(fd);
      throw sys_error("cannot read", real, err);
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return split_text_lines(bytes);
}

void write_circular_file(const std::string& path, const std::vector<std::string>& lines) {
  // All lines are checked before the OutputFile exists, so a bad line creates no temporary and
  // leaves the old file.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find_first_of("\r\n") != std::string::npos) {
      // Lines are counted from 1 in the message.
      throw PlatformError(path, "cannot write " + path + ": line " + std::to_string(i + 1) + " holds a line break");
    }
  }
  // Should write or commit throw, the destructor abandons the temporary and the old file stays in
  // place.
  OutputFile out(path);
  out.write(circular_bytes(lines));
  out.commit();
}

}  // namespace plat
