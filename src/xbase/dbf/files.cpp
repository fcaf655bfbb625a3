// File helpers with case-blind name lookup.
#include "xbase/dbf/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/file.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "xbase/dbf/dbf_error.hpp"
#include "xbase/sys/file_ops.hpp"

namespace xb {

namespace {

// Only ASCII a-z are folded to upper case; any other byte must match exactly, so "renta15.dbf"
// equals "RENTA15.DBF".
bool same_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// lstat does not follow a final link, so a link counts as present even when its target is gone.
bool exists_as_spelled(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// errno is read first, as building the message may change it.
DbfError sys_error(const std::string& what, const std::string& path) {
  const int err = errno;
  return DbfError(DbfErrc::io, what + " " + path + ": " + std::strerror(err), err, path);
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) sys::file_ops().close(fd);
  }
};

}  // namespace

std::string find_name_nocase(const std::string& dir, std::string_view name) {
  if (name.empty() || name == "." || name == "..") return std::string(name);
  const std::string folder = dir.empty() ? "." : dir;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(folder.c_str()), ::closedir);
  if (!d) return "";
  std::string found;
  // An exact spelling returns at once; otherwise the first case-blind match in readdir order is
  // kept.
  while (const dirent* e = ::readdir(d.get())) {
    std::string_view entry(e->d_name);
    if (entry == name) return std::string(entry);
    if (found.empty() && same_nocase(entry, name)) found = entry;
  }
  return found;
}

std::string resolve_path(const std::string& path) {
  // A path that exists as spelled costs one lstat and comes back unchanged.
  if (path.empty() || exists_as_spelled(path)) return path;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= bound lets a trailing slash yield a final empty part ("a/b/" gives "a", "b", "").
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string out = path[0] == '/' ? "/" : "";
  std::string dir = path[0] == '/' ? "/" : ".";
  bool resolving = true;
  // Example: "data/renta15.dbf" with only "DATA/RENTA15.DBF" on disk finds "DATA", then
  // "RENTA15.DBF" inside it, giving "DATA/RENTA15.DBF", with no "./" prefix.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;  // leading or doubled slashes
    std::string use = part;
    if (resolving) {
      std::string candidate = (dir == "/" ? "/" : dir + "/") + part;
      if (!exists_as_spelled(candidate)) {
        std::string found = find_name_nocase(dir, part);
        if (found.empty()) {
          // With no matching entry there is no folder to search below, so the rest of the path is
          // appended as given.
          resolving = false;
        } else {
          use = found;
        }
      }
      dir = (dir == "/" ? "/" : dir + "/") + use;
    }
    if (!out.empty() && out.back() != '/') out += '/';
    out += use;
  }
  if (path.back() == '/' && !out.empty() && out.back() != '/') out += '/';
  return out;
}

bool file_exists(const std::string& path) {
  // Looked at through the file operations, as every other look at a file the
  // program decides from.
  struct stat st {};
  // stat follows links, so a link whose target is gone reports false here.
  return sys::file_ops().stat(resolve_path(path).c_str(), &st) == 0;
}

bool erase_file(const std::string& path) {
  const std::string real = resolve_path(path);
  if (sys::file_ops().unlink(real.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  throw sys_error("cannot erase", real);
}

bool rename_file(const std::string& from, const std::string& to) {
  const std::string source = resolve_path(from);
  if (!exists_as_spelled(source)) return false;
  const std::string target = resolve_path(to);
  // For example, "a.dbf" to "A.DBF" with only "A.DBF" present: both resolve alike, so nothing is
  // renamed and the spelling stays.
  if (source == target) return true;
  // The rename replaces an existing `to` in one step: a process stopped at any
  // point leaves the old file or the new one under that name, never neither.
  if (sys::file_ops().rename(source.c_str(), target.c_str()) != 0) throw sys_error("cannot rename " + source + " to", target);
  return true;
}

bool copy_file(const std::string& from, const std::string& to) {
  const std::string source = resolve_path(from);
  const sys::FileOps& ops = sys::file_ops();
  Fd in;
  // The source is opened before the target is created, so a missing source leaves `to` untouched.
  in.fd = ops.open(source.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (in.fd < 0) {
    if (errno == ENOENT) return false;
    throw sys_error("cannot open", source);
  }
  const std::string target = resolve_path(to);
  Fd out;
  out.fd = ops.open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out.fd < 0) throw sys_error("cannot create", target);
  std::vector<char> buf(1 << 16);
  off_t at = 0;
  for (;;) {
    ssize_t n = ops.pread(in.fd, buf.data(), buf.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw sys_error("cannot read", source);
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ops.pwrite(out.fd, buf.data() + done, static_cast<std::size_t>(n - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // A zero-byte write sets no errno; EIO gives the error a reason and stops the loop from
        // spinning.
        if (w == 0) errno = EIO;
        throw sys_error("cannot write", target);
      }
      done += w;
    }
    at += n;
  }
  return true;
}

bool names_file(const std::string& path, int fd) {
  const sys::FileOps& ops = sys::file_ops();
  struct stat held {}, named {};
  // This compares device and inode. A failing stat (the name erased) gives false, and a link to
  // the open file counts too.
  return ops.fstat(fd, &held) == 0 && ops.stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

namespace {

bool digits(std::string_view t) { return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos; }

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);  // keeps the "/"
}

// The new temporary `fd` held by its writer. False when another writer found
// it in the moment before the lock and has removed it (or is removing it): the
// writer takes another name. A folder without locks keeps every temporary.
bool hold_temporary(int fd) {
  const sys::FileOps& ops = sys::file_ops();
  // A busy lock means a remover holds it; any other failure, such as a folder without flock, keeps
  // the temporary.
  if (ops.flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
  struct stat st {};
  // A link count of 0 shows that a remover unlinked the name between the create and the lock; a
  // failed fstat counts as held.
  return ops.fstat(fd, &st) != 0 || st.st_nlink > 0;
}

}  // namespace

bool is_temporary_of(std::string_view entry, std::string_view name) {
  // The match is case-exact: for "RENTA15.DBF", ".~RENTA15.DBF.4711.3" matches, while
  // ".~RENTA15.DBF.4711" and ".~RENTA15.DBF.47.3.1" do not.
  if (!entry.starts_with(".~") || entry.substr(2, name.size()) != name) return false;
  const std::string_view rest = entry.substr(2 + name.size());
  if (!rest.starts_with('.')) return false;
  const std::size_t dot = rest.find('.', 1);
  return dot != std::string_view::npos && digits(rest.substr(1, dot - 1)) && digits(rest.substr(dot + 1));
}

Temporary create_temporary(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The process number separates processes and this counter separates the threads of one process;
  // O_EXCL still refuses a name left by an earlier process with the same number.
  static std::atomic<unsigned> counter{0};
  const sys::FileOps& ops = sys::file_ops();
  Temporary t;
  for (int attempt = 0;; ++attempt) {
    t.path = folder_of(path) + ".~" + name + "." + std::to_string(::getpid()) + "." + std::to_string(++counter);
    t.fd = ops.open(t.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (t.fd >= 0) {
      if (hold_temporary(t.fd)) return t;
      ops.close(t.fd);  // removed by another writer: another name
      t.fd = -1;
      errno = EEXIST;
    }
    // EEXIST retries with the next count, up to 100 times; anything else gives fd -1, an empty
    // path and the failing call's errno.
    if (errno != EEXIST || attempt >= 100) {
      const int err = errno;
      t.path.clear();
      errno = err;
      return t;
    }
  }
}

void remove_abandoned_temporaries(const std::string& folder, std::string_view name) noexcept {
  const sys::FileOps& ops = sys::file_ops();
  std::error_code failed;
  // The error_code forms never throw; the first failure to read the folder ends the scan.
  std::filesystem::directory_iterator entry(folder.empty() ? std::string(".") : folder, failed);
  for (; !failed && entry != std::filesystem::directory_iterator(); entry.increment(failed)) {
    if (!is_temporary_of(entry->path().filename().string(), name)) continue;
    const std::string path = entry->path().string();
    // Opened for writing: an exclusive lock on a network folder needs it.
    const int fd = ops.open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    // A link (O_NOFOLLOW) or any entry that cannot be opened is skipped; O_NONBLOCK keeps a FIFO
    // from blocking the open.
    if (fd < 0) continue;
    struct stat locked {};
    // The lock is tried once, so a temporary its writer holds is skipped; one renamed into place
    // or replaced under its name meanwhile fails names_file and stays.
    if (ops.flock(fd, LOCK_EX | LOCK_NB) == 0 && ops.fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
        names_file(path, fd))
      ops.unlink(path.c_str());
    ops.close(fd);
  }
}

}  // namespace xb
