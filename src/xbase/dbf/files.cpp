// File helpers with case-blind name lookup.
#include "xbase/dbf/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "xbase/dbf/dbf_error.hpp"
#include "xbase/sys/file_ops.hpp"

namespace xb {

namespace {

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

bool exists_as_spelled(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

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
  while (const dirent* e = ::readdir(d.get())) {
    std::string_view entry(e->d_name);
    if (entry == name) return std::string(entry);
    if (found.empty() && same_nocase(entry, name)) found = entry;
  }
  return found;
}

std::string resolve_path(const std::string& path) {
  if (path.empty() || exists_as_spelled(path)) return path;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string out = path[0] == '/' ? "/" : "";
  std::string dir = path[0] == '/' ? "/" : ".";
  bool resolving = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;  // leading or doubled slashes
    std::string use = part;
    if (resolving) {
      std::string candidate = (dir == "/" ? "/" : dir + "/") + part;
      if (!exists_as_spelled(candidate)) {
        std::string found = find_name_nocase(dir, part);
        if (found.empty()) {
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

bool file_exists(const std::string& path) { return exists_as_spelled(resolve_path(path)); }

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
        if (w == 0) errno = EIO;
        throw sys_error("cannot write", target);
      }
      done += w;
    }
    at += n;
  }
  return true;
}

}  // namespace xb
