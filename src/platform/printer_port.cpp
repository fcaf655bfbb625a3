// The printer port: a spool command, a printer device or a capture file.
#include "platform/printer_port.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/platform_error.hpp"
#include "platform/run_program.hpp"

namespace plat {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Whether `s` begins with `prefix`, ASCII letters compared without regard to case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

// A descriptor closed on every path.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&&) = delete;
  int get() const { return fd_; }
  // Closes now; the errno of a failed close, else 0.
  int close_now() {
    const int fd = std::exchange(fd_, -1);
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

// Writes all of `bytes`; the errno of a failure, else 0.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

PlatformError port_error(const PrinterPort& port, const std::string& what) {
  return PlatformError(port.path, "cannot print to " + port.describe() + ": " + what);
}

// An unnamed scratch file in the temporary folder (gone when closed).
Fd scratch_file(const PrinterPort& port) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  std::string name = (dir / "quirmeda-print-XXXXXX").string();
  Fd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.get() < 0) throw port_error(port, "no temporary file in " + dir.string() + ": " + std::strerror(errno));
  ::unlink(name.c_str());
  return fd;
}

// The first line of what the spool command wrote, for the message (at most 200 bytes).
std::string first_line_of(int fd) {
  char text[200];
  ssize_t n = 0;
  do {
    n = ::pread(fd, text, sizeof text, 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return "";
  std::string_view line(text, static_cast<std::size_t>(n));
  line = line.substr(0, line.find_first_of("\r\n"));
  return std::string(trimmed(line));
}

void send_to_spooler(const PrinterPort& port, std::string_view bytes) {
  if (port.command.empty()) throw port_error(port, "no print command is set");
  Fd input = scratch_file(port);
  if (const int err = write_all(input.get(), bytes); err != 0) {
    throw port_error(port, std::string("cannot keep the print run: ") + std::strerror(err));
  }
  if (::lseek(input.get(), 0, SEEK_SET) != 0) throw port_error(port, std::strerror(errno));
  Fd output = scratch_file(port);
  RunOptions options;
  options.input_fd = input.get();
  options.output_fd = output.get();
  const RunResult r = run_words(port.command, options);
  if (!r.started) throw port_error(port, r.reason);
  if (r.exit_status != 0) {
    std::string message = r.exit_status < 0 ? "the command was stopped"
                                            : "the command failed (exit status " + std::to_string(r.exit_status) + ")";
    const std::string said = first_line_of(output.get());
    if (!said.empty()) message += ": " + said;
    throw port_error(port, message);
  }
}

void send_to_file(const PrinterPort& port, std::string_view bytes, int flags) {
  Fd fd(::open(port.path.c_str(), flags, 0666));
  if (fd.get() < 0) {
    const int err = errno;
    if (err == ENOENT && !(flags & O_CREAT)) throw port_error(port, "there is no such device");
    throw port_error(port, std::strerror(err));
  }
  int err = write_all(fd.get(), bytes);
  const int close_err = fd.close_now();
  if (err == 0) err = close_err;
  if (err != 0) throw port_error(port, std::strerror(err));
}

}  // namespace

PrinterPort PrinterPort::from_setting(std::string_view setting) {
  setting = trimmed(setting);
  PrinterPort port;
  auto rest_after = [&](std::string_view prefix) {
    std::string_view rest = trimmed(setting.substr(prefix.size()));
    if (rest.empty()) {
      throw PlatformError("", "the printer setting \"" + std::string(setting) + "\" names nothing after " +
                                  std::string(prefix));
    }
    return rest;
  };
  if (starts_with_nocase(setting, "capture:")) {
    port.kind = PrinterKind::capture;
    port.path = rest_after("capture:");
  } else if (starts_with_nocase(setting, "device:")) {
    port.kind = PrinterKind::device;
    port.path = rest_after("device:");
  } else if (starts_with_nocase(setting, "spool:")) {
    port.command = split_command(rest_after("spool:"));
  } else if (setting.substr(0, 5) == "/dev/" && split_command(setting).size() == 1) {
    port.kind = PrinterKind::device;
    port.path = setting;
  } else {
    port.command = split_command(setting.empty() ? kDefaultPrinterSetting : setting);
  }
  return port;
}

PrinterPort PrinterPort::from_environment(std::string_view fallback) {
  const char* value = std::getenv(kPrinterEnvironment);
  if (value != nullptr && !trimmed(value).empty()) return from_setting(value);
  return from_setting(fallback);
}

std::string PrinterPort::describe() const {
  switch (kind) {
    case PrinterKind::device:
      return "the printer device " + path;
    case PrinterKind::capture:
      return "the capture file " + path;
    case PrinterKind::spooler:
      break;
  }
  std::string text = "the print command";
  for (const std::string& w : command) text += " " + w;
  return text;
}

bool printer_ready(const PrinterPort& port) {
  if (port.kind != PrinterKind::device) return true;
  Fd fd(::open(port.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return false;  // missing (a USB printer switched off), busy, no reader
  int status = 0;
  if (::ioctl(fd.get(), LPGETSTATUS, &status) != 0) {
    // No printer status from this driver: being able to write is all we can know.
    return errno == ENOTTY || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
  }
  const bool selected = (status & LP_PSELECD) != 0;
  const bool paper_out = (status & LP_POUTPA) != 0;
  const bool no_error = (status & LP_PERRORP) != 0;  // the error line is active low
  return selected && !paper_out && no_error;
}

void send_to_printer(const PrinterPort& port, std::string_view bytes) {
  if (bytes.empty()) return;
  switch (port.kind) {
    case PrinterKind::spooler:
      send_to_spooler(port, bytes);
      return;
    case PrinterKind::device:
      send_to_file(port, bytes, O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
      return;
    case PrinterKind::capture:
      send_to_file(port, bytes, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC);
      return;
  }
}

}  // namespace plat
