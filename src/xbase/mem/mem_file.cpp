// Reading and writing memory-variable files.
#include "xbase/mem/mem_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "xbase/sys/file_ops.hpp"

namespace xb {

namespace {

// Doubles are written and read as their raw 64-bit patterns through bit_cast, so the host must use
// this layout for the bytes to mean the same number on every machine.
static_assert(std::numeric_limits<double>::is_iec559, "values are stored as IEEE-754 doubles");

constexpr std::size_t kHeaderSize = 32;
// Names reach the writer through MemVars::set, which accepts at most 10 characters, so put_header
// never overwrites byte 10 and its closing zero stays.
constexpr std::size_t kNameField = 11;  // bytes 0-10, the last always 00
constexpr std::size_t kTypeByte = 11;
constexpr std::size_t kLengthLow = 16;  // text length, or number width
constexpr std::size_t kLengthHigh = 17;  // text length, or number decimals
constexpr unsigned char kTextType = 'C' + 128;     // C3
constexpr unsigned char kNumberType = 'N' + 128;   // CE
constexpr unsigned char kDateType = 'D' + 128;     // C4
constexpr unsigned char kLogicalType = 'L' + 128;  // CC
constexpr unsigned char kEndOfFile = 0x1A;
constexpr std::size_t kMaxTextLength = 65534;  // + the closing zero fits the 16-bit length
constexpr double kLastJdn = 5373484;           // 31-12-9999

// Two upper-case hex digits for error messages: 0xCE gives kDigits[12] and kDigits[14], "CE".
std::string hex_byte(unsigned char b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 15]};
}

// ---- writing ----

void put_double(std::string& out, double v) {
  // Bytes go out least significant first whatever the host's byte order, which is the order
  // get_double reads back.
  auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void put_header(std::string& out, const std::string& name, unsigned char type, unsigned char b16,
                unsigned char b17) {
  // The header is appended as 32 zero bytes and then patched, so every byte not set here (the
  // name's tail, bytes 12-15 and 18-31) stays zero.
  std::size_t at = out.size();
  out.append(kHeaderSize, '\0');
  out.replace(at, name.size(), name);
  out[at + kTypeByte] = static_cast<char>(type);
  out[at + kLengthLow] = static_cast<char>(b16);
  out[at + kLengthHigh] = static_cast<char>(b17);
}

// The display width and decimals of a number, which readers ignore: width 10,
// with no decimals for a whole value and 2 otherwise.
std::pair<unsigned char, unsigned char> number_shape(const Decimal& v) {
  // For example 72 gives (10, 0) and 1.5 gives (10, 2); the value itself travels as a double, not
  // through these bytes.
  const bool whole = v.trunc(0) == v;
  return {static_cast<unsigned char>(10), static_cast<unsigned char>(whole ? 0 : 2)};
}

// ---- reading ----

double get_double(std::string_view bytes, std::size_t at) {
  // Rebuilds the little-endian pattern of put_double by shifting in byte 7 first and byte 0 last;
  // the caller has already checked that 8 bytes remain at `at`.
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = (bits << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return std::bit_cast<double>(bits);
}

// Builds messages such as "record 3 (X) at byte 64: ..."; records count from 1, `at` is where the
// record's header starts, and the name is left out when the fault lies in the header or the name
// itself.
[[noreturn]] void corrupt(std::size_t record, std::size_t at, const std::string& name,
                          const std::string& what) {
  std::string where = "record " + std::to_string(record);
  if (!name.empty()) where += " (" + name + ")";
  throw MemError(where + " at byte " + std::to_string(at) + ": " + what, at);
}

// ---- files ----

std::string errno_text(int err) { return std::strerror(err); }

// A failed file operation: the message ends with the system's words, and the
// error keeps the system's number.
MemError sys_fault(const std::string& what, int err) {
  return MemError(what + ": " + errno_text(err), MemError::kNoOffset, err);
}

// Closes the descriptor when the scope ends, so every throw below releases it; release hands it
// back so an explicit close can check its result without a second close.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) sys::file_ops().close(fd);
  }
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

// Writes from offset 0 with pwrite until all bytes are out, resuming after short writes; EINTR
// retries, and a write of 0 bytes is reported as EIO so the loop cannot spin.
void write_all(int fd, std::string_view bytes) {
  const sys::FileOps& ops = sys::file_ops();
  off_t at = 0;
  while (!bytes.empty()) {
    ssize_t n = ops.pwrite(fd, bytes.data(), bytes.size(), at);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      throw sys_fault("cannot write", n == 0 ? EIO : errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
}

}  // namespace

std::string encode_mem(const MemVars& vars) {
  std::string out;
  for (const MemVar& var : vars) {
    if (const auto* text = std::get_if<std::string>(&var.value)) {
      if (text->size() > kMaxTextLength)
        throw MemError(var.name + ": a text of " + std::to_string(text->size()) +
                       " bytes is longer than a memory-variable file holds (" +
                       std::to_string(kMaxTextLength) + ")");
      // The length counts the closing zero: a 299-byte text gives 300, stored as 0x2C in byte 16
      // and 0x01 in byte 17; the 65534 limit keeps it within 16 bits.
      std::size_t len = text->size() + 1;
      put_header(out, var.name, kTextType, static_cast<unsigned char>(len & 0xFF),
                 static_cast<unsigned char>(len >> 8));
      out += *text;
      out.push_back('\0');
    } else if (const auto* number = std::get_if<Decimal>(&var.value)) {
      // Checked before to_double so that every number written is one decode_mem accepts back.
      if (number->abs() >= Decimal(static_cast<long long>(kMemMaxNumber)))
        throw MemError(var.name + ": the number " + number->to_string() +
                       " is too large for a memory-variable file");
      auto [width, decimals] = number_shape(*number);
      put_header(out, var.name, kNumberType, width, decimals);
      put_double(out, number->to_double());
    } else if (const auto* date = std::get_if<Date>(&var.value)) {
      put_header(out, var.name, kDateType, 1, 0);
      put_double(out, static_cast<double>(date->jdn()));
    } else {
      // Only bool is left of the four alternatives, so std::get cannot fail here.
      put_header(out, var.name, kLogicalType, 1, 0);
      out.push_back(std::get<bool>(var.value) ? '\1' : '\0');
    }
  }
  // The end marker is written even for an empty list, which gives a one-byte file.
  out.push_back(static_cast<char>(kEndOfFile));
  return out;
}

MemVars decode_mem(std::string_view bytes, std::string_view name_prefix) {
  MemVars vars;
  std::size_t at = 0;
  // The loop ends at a 1A where a record would start, or at the end of the bytes when the marker
  // is missing; `at` always points at the start of a record.
  for (std::size_t record = 1; at < bytes.size(); ++record) {
    if (static_cast<unsigned char>(bytes[at]) == kEndOfFile) break;
    std::size_t left = bytes.size() - at;
    if (left < kHeaderSize)
      corrupt(record, at, "",
              "the file ends inside the 32-byte record header (" + std::to_string(left) +
                  " bytes left)");
    std::string_view header = bytes.substr(at, kHeaderSize);

    // Name: up to 10 characters closed by a zero byte within bytes 0-10.
    std::size_t len = header.substr(0, kNameField).find('\0');
    // Eleven bytes without a zero mean a name longer than 10 characters.
    if (len == std::string_view::npos)
      corrupt(record, at, "", "the name is not closed by a zero byte within its 11 bytes");
    std::string name(header.substr(0, len));
    if (!is_mem_name(name)) {
      // Bytes outside printable ASCII are shown as <XX> so the message stays readable.
      std::string shown;
      for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        shown += u >= 0x20 && u < 0x7F ? std::string(1, c) : "<" + hex_byte(u) + ">";
      }
      corrupt(record, at, "",
              "\"" + shown +
                  "\" is not a variable name (1 to 10 characters A-Z, 0-9 or _, not "
                  "starting with a digit)");
    }

    auto type = static_cast<unsigned char>(header[kTypeByte]);
    std::size_t value_size = 0;
    switch (type) {
      case kTextType:
        // For example bytes 2C and 01 give 44 + 256 = 300, the text plus its zero.
        value_size = static_cast<unsigned char>(header[kLengthLow]) +
                     256u * static_cast<unsigned char>(header[kLengthHigh]);
        if (value_size == 0)
          corrupt(record, at, name, "a text length of 0 leaves no room for its closing zero");
        break;
      case kNumberType:
      case kDateType:
        value_size = 8;
        break;
      case kLogicalType:
        value_size = 1;
        break;
      default:
        corrupt(record, at, name,
                "unknown type byte " + hex_byte(type) + " (C3, CE, C4 or CC expected)");
    }
    // `left` was at least 32, so value_at never passes the size and the subtraction below cannot
    // wrap.
    std::size_t value_at = at + kHeaderSize;
    if (bytes.size() - value_at < value_size)
      corrupt(record, at, name,
              "its value of " + std::to_string(value_size) + " bytes runs past the end of the file (" +
                  std::to_string(bytes.size()) + " bytes)");

    // An empty prefix matches every name; skipped records still advance `at` by their declared
    // size, so their layout is checked but not their value.
    if (name.starts_with(name_prefix)) {
      std::string_view value = bytes.substr(value_at, value_size);
      switch (type) {
        case kTextType:
          // value_size is at least 1 here, so back() exists; zeros inside the text are kept and
          // only the last byte is dropped.
          if (value.back() != '\0')
            corrupt(record, at, name, "the text is not closed by a zero byte");
          // The name was checked above, so set cannot throw for it; a repeated name overwrites the
          // earlier value in place.
          vars.set(name, std::string(value.substr(0, value_size - 1)));
          break;
        case kNumberType: {
          double v = get_double(bytes, value_at);
          // NaN and infinities fail isfinite; the bound mirrors the one encode_mem applies.
          if (!std::isfinite(v) || std::fabs(v) >= kMemMaxNumber)
            corrupt(record, at, name, "the number is not finite or out of range");
          vars.set(name, Decimal::from_double(v, kMemMaxDecimals));
          break;
        }
        case kDateType: {
          double v = get_double(bytes, value_at);
          // The range test is negated so that NaN, for which every comparison is false, is refused
          // too; fractional day numbers fail the floor test.
          if (!(v >= 0 && v <= kLastJdn) || v != std::floor(v))
            corrupt(record, at, name, "the date is not a day number from 0 to 5373484");
          vars.set(name, Date::from_jdn(static_cast<long>(v)));
          break;
        }
        default:
          // Any nonzero byte reads as true.
          vars.set(name, value[0] != '\0');
          break;
      }
    }
    at = value_at + value_size;
  }
  return vars;
}

MemVars read_mem_file(const std::filesystem::path& path, std::string_view name_prefix) {
  const std::string shown = path.string();
  const sys::FileOps& ops = sys::file_ops();
  Fd f;
  f.fd = ops.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (f.fd < 0) throw sys_fault(shown + ": cannot open", errno);
  struct stat st {};
  if (ops.fstat(f.fd, &st) != 0) throw sys_fault(shown + ": cannot read", errno);
  // Directories and devices are refused before any read.
  if (!S_ISREG(st.st_mode)) throw MemError(shown + ": not a regular file");
  // The size from fstat refuses a large file unread; the loop below checks again because the file
  // can grow while it is being read.
  if (static_cast<std::uintmax_t>(st.st_size) > kMemMaxFileSize)
    throw MemError(shown + ": " + std::to_string(st.st_size) +
                   " bytes is too large for a memory-variable file");

  std::string bytes;
  char buf[8192];
  for (;;) {
    // The length read so far serves as the offset, so each chunk continues where the last ended;
    // EINTR retries.
    ssize_t n = ops.pread(f.fd, buf, sizeof buf, static_cast<off_t>(bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw sys_fault(shown + ": cannot read", errno);
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    if (bytes.size() > kMemMaxFileSize)
      throw MemError(shown + ": too large for a memory-variable file");
  }
  // Decoding faults are rethrown with the path in front, keeping the byte offset.
  try {
    return decode_mem(bytes, name_prefix);
  } catch (const MemError& e) {
    throw MemError(shown + ": " + e.what(), e.offset());
  }
}

namespace {

// What the name of a new file beside the one it replaces adds to that one's name.
constexpr std::string_view kNewFileTag = ".tmp";

}  // namespace

bool unfinished_mem_write(std::string_view entry, std::string_view file) {
  // Example: file "A.MEM" and entry "A.MEM.tmp123-4" leave "123-4"; both sides of the first dash
  // are non-empty digit runs, so true, while "A.MEM.tmp12-" and "A.MEM.tmp1-2-3" give false.
  if (!entry.starts_with(file) || !entry.substr(file.size()).starts_with(kNewFileTag)) return false;
  const std::string_view rest = entry.substr(file.size() + kNewFileTag.size());
  const std::size_t dash = rest.find('-');
  const auto digits = [](std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return dash != std::string_view::npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

void write_mem_file(const std::filesystem::path& path, const MemVars& vars) {
  const std::string bytes = encode_mem(vars);  // a value that cannot be stored stops here
  const std::string shown = path.string();

  const sys::FileOps& ops = sys::file_ops();

  // A new file beside the target: the rename below must not cross file systems.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path tmp;
  Fd f;
  // The name joins the process number and a counter shared by every thread of the process, and
  // O_EXCL refuses a name that exists; on EEXIST the next counter value is tried, up to 100
  // retries, while any other error stops at once.
  for (int attempt = 0; f.fd < 0; ++attempt) {
    tmp = path;
    tmp += std::string(kNewFileTag) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    f.fd = ops.open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // errno is saved at once so that sys_fault reports the open's own error.
    const int err = errno;
    if (f.fd < 0 && (err != EEXIST || attempt >= 100)) throw sys_fault(shown + ": cannot create " + tmp.string(), err);
  }
  try {
    struct stat st {};
    // An existing file's permission bits are copied to the new one; with no file yet, the new file
    // keeps 0666 as narrowed by the umask.
    if (ops.stat(path.c_str(), &st) == 0 && ::fchmod(f.fd, st.st_mode & 07777) != 0)
      throw sys_fault("cannot keep the permissions", errno);
    write_all(f.fd, bytes);
    // Flushed before the rename, so the name never points at data not yet on disk.
    if (ops.fsync(f.fd) != 0) throw sys_fault("cannot flush to disk", errno);
    // Released first, so the Fd destructor does not close it again, whatever close returns.
    if (ops.close(f.release()) != 0) throw sys_fault("cannot close", errno);
    if (ops.rename(tmp.c_str(), path.c_str()) != 0) throw sys_fault("cannot replace the file", errno);
  } catch (const MemError& e) {
    // Removes the new file on every failure after its creation, a failed rename included; the
    // error is rethrown with the path and keeps the system's number.
    ops.unlink(tmp.c_str());
    throw MemError(shown + ": " + e.what(), MemError::kNoOffset, e.sys_error());
  }

  // Make the rename itself durable (best effort: the file is already complete).
  std::filesystem::path dir = path.parent_path();
  // A bare file name has an empty parent, meaning the current directory.
  if (dir.empty()) dir = ".";
  (void)sys::sync_folder(dir.c_str());
}

void save_mem_file(const std::filesystem::path& path, const MemVars& vars,
                   std::string_view pattern) {
  // Only matching variables are written, so "MMEM*" keeps MMEMA and drops X; since the file is
  // replaced whole, unmatched variables are not carried over from the old file either.
  write_mem_file(path, vars.like(pattern));
}

}  // namespace xb
