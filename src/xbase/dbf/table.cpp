// dBase III tables: opening, records, fields, appends and locks.
#include "xbase/dbf/table.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "xbase/dbf/files.hpp"
#include "xbase/sys/file_ops.hpp"
#include "xbase/sys/side_by_side.hpp"

namespace xb {

namespace {

std::string base_name(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// How many times an open takes the file its name holds again after finding,
// once it is locked, that another station renamed or erased it meanwhile.
constexpr int kReopenTries = 100;

// How long an open tries the append lock while another station holds it (its
// appends take microseconds; another program may hold it for as long as it likes).
constexpr std::chrono::milliseconds kAppendLockWait{200};
constexpr std::chrono::microseconds kFirstPause{50};
constexpr std::chrono::microseconds kLongestPause{5000};
// Unlocked reads of the table's end before an open gives up checking it.
constexpr int kUnlockedReadRounds = 1000;

std::uint32_t u32_at(const char* b) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[i]);
  return v;
}

const char* type_name(char t) {
  switch (t) {
    case 'C': return "character";
    case 'N': return "numeric";
    case 'D': return "date";
    case 'L': return "logical";
    default: return "unknown";
  }
}

}  // namespace

// --- opening and closing --------------------------------------------------------

Table Table::create(const std::string& path, const std::vector<FieldDesc>& fields) {
  std::vector<FieldDesc> checked = checked_fields(fields);
  Table t;
  t.path_ = resolve_path(path);
  t.name_ = base_name(t.path_);
  t.mode_ = OpenMode::exclusive;
  // No O_TRUNC: the file is cut only once the exclusive flock shows nobody has it open.
  const sys::FileOps& ops = sys::file_ops();
  // Created or opened by name, then locked: the file emptied is the one the
  // name holds once it is locked (see open_as).
  for (int tries = 1;; ++tries) {
    t.fd_ = ops.open(t.path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (t.fd_ < 0) throw t.io_error("cannot create");
    if (ops.flock(t.fd_, LOCK_EX | LOCK_NB) != 0) {
      bool busy = errno == EWOULDBLOCK;
      DbfError e = busy ? t.error(DbfErrc::refused, t.name_ + " cannot be created: it is open at another station")
                        : t.io_error("cannot lock");
      t.release();
      throw e;
    }
    if (names_file(t.path_, t.fd_)) break;
    if (tries >= kReopenTries) {
      t.release();
      throw t.error(DbfErrc::refused, t.name_ + " is being replaced at another station");
    }
    t.release();
  }
  const std::string header = build_header(checked, 0, today_ymd());
  if (ops.ftruncate(t.fd_, 0) != 0) throw t.io_error("cannot empty");
  t.write_at(header.data(), header.size(), 0);
  t.write_at(&kDbfEndOfFile, 1, header.size());
  t.dated_ = true;
  t.reader_.attach(t.fd_);
  t.layout_ = parse_header(header, t.name_);
  for (int i = 0; i < t.field_count(); ++i) t.by_name_.emplace(t.layout_.fields[static_cast<std::size_t>(i)].name, i + 1);
  t.go_to(0);
  return t;
}

Table Table::open(const std::string& path, OpenMode mode) { return open_as(path, mode, false); }

Table Table::open_for_reading(const std::string& path) { return open_as(path, OpenMode::shared, true); }

Table Table::open_as(const std::string& path, OpenMode mode, bool for_reading) {
  Table t;
  t.path_ = resolve_path(path);
  t.name_ = base_name(t.path_);
  t.mode_ = mode;
  const sys::FileOps& ops = sys::file_ops();
  // Opened by name, then locked: another station may rename a new table over
  // the name (or erase it) in between, and the file locked is then one nobody
  // will open again. The table is the file the name holds once it is locked:
  // otherwise it is opened again.
  struct stat st {};
  for (int tries = 1;; ++tries) {
    if (for_reading) {
      t.fd_ = ops.open(t.path_.c_str(), O_RDONLY | O_CLOEXEC, 0);
      t.read_only_ = t.fd_ >= 0;
    } else {
      t.fd_ = ops.open(t.path_.c_str(), O_RDWR | O_CLOEXEC, 0);
    }
    if (t.fd_ < 0 && !for_reading && (errno == EACCES || errno == EROFS || errno == EPERM)) {
      const int refused = errno;
      t.fd_ = ops.open(t.path_.c_str(), O_RDONLY | O_CLOEXEC, 0);
      t.read_only_ = t.fd_ >= 0;
      if (t.read_only_ && tries == 1)
        t.warn(RepairKind::read_only, 0,
               t.name_ + ": opened for reading only; it cannot be opened for writing: " + std::strerror(refused));
    }
    if (t.fd_ < 0) {
      if (errno == ENOENT) throw t.error(DbfErrc::not_found, "the table " + t.path_ + " does not exist");
      throw t.io_error("cannot open");
    }
    if (ops.fstat(t.fd_, &st) != 0) throw t.io_error("cannot examine");
    if (!S_ISREG(st.st_mode)) throw t.error(DbfErrc::corrupt, t.path_ + " is not a regular file");
    if (ops.flock(t.fd_, (mode == OpenMode::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) throw t.io_error("cannot lock");
      throw t.error(DbfErrc::refused, mode == OpenMode::exclusive
                                           ? t.name_ + " cannot be opened exclusively: it is open at another station"
                                           : t.name_ + " is opened exclusively at another station");
    }
    if (names_file(t.path_, t.fd_)) break;
    if (tries >= kReopenTries) throw t.error(DbfErrc::refused, t.name_ + " is being replaced at another station");
    t.release();
  }
  t.reader_.attach(t.fd_);

  // The header: its length is in bytes 8-9, so read the prefix first.
  const auto size = static_cast<std::uint64_t>(st.st_size);
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kDbfPrefixSize)), '\0');
  t.read_at(head.data(), head.size(), 0);
  if (head.size() == kDbfPrefixSize) {
    const std::size_t hl = static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8);
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size, std::max(hl, kDbfPrefixSize)));
    head.resize(want);
    t.read_at(head.data() + kDbfPrefixSize, want - kDbfPrefixSize, kDbfPrefixSize);
  }
  try {
    t.layout_ = parse_header(head, t.name_);
  } catch (const DbfError& e) {
    throw t.error(e.code(), e.what());  // the message names the file; the error gives its path
  }
  for (int i = 0; i < t.field_count(); ++i) t.by_name_.emplace(t.layout_.fields[static_cast<std::size_t>(i)].name, i + 1);

  // The count, the length and the last byte, read together (and a table whose
  // count lags behind its records repaired).
  t.check_end_on_open();
  t.go_to(1);
  return t;
}

bool Table::still_named() const { return fd_ >= 0 && names_file(path_, fd_); }

Table::Table(Table&& o) noexcept { *this = std::move(o); }

Table& Table::operator=(Table&& o) noexcept {
  if (this == &o) return *this;
  try {
    close();  // a table assigned over writes its pending record first
  } catch (...) {  // NOLINT: as in the destructor
  }
  release();
  fd_ = std::exchange(o.fd_, -1);
  reader_ = std::move(o.reader_);
  path_ = std::move(o.path_);
  name_ = std::move(o.name_);
  mode_ = o.mode_;
  read_only_ = o.read_only_;
  layout_ = std::move(o.layout_);
  by_name_ = std::move(o.by_name_);
  rec_ = std::move(o.rec_);
  unread_ = std::exchange(o.unread_, false);
  marks_ = std::move(o.marks_);
  block_ = std::move(o.block_);
  block_first_ = o.block_first_;
  block_records_ = std::exchange(o.block_records_, 0);
  recno_ = o.recno_;
  count_ = o.count_;
  phantom_unknown_ = o.phantom_unknown_;
  eof_ = o.eof_;
  dirty_ = std::exchange(o.dirty_, false);
  dated_ = o.dated_;
  locked_rec_ = std::exchange(o.locked_rec_, 0);
  file_locked_ = std::exchange(o.file_locked_, false);
  guard_ = std::exchange(o.guard_, nullptr);
  warnings_ = std::move(o.warnings_);
  notes_ = std::move(o.notes_);
  return *this;
}

Table::~Table() {
  try {
    close();
  } catch (...) {  // NOLINT: a destructor cannot report; close() does
  }
  release();
}

void Table::close() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (...) {
    release();
    throw;
  }
  release();
}

void Table::close_in_background() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (...) {
    release(true);
    throw;
  }
  release(true);
}

// Closing the descriptor drops its flock and every byte-range lock of this file description.
void Table::release(bool in_background) noexcept {
  reader_.detach();
  if (fd_ >= 0 && in_background) {
    sys::close_in_background(fd_);
  } else if (fd_ >= 0) {
    sys::file_ops().close(fd_);
  }
  fd_ = -1;
  dirty_ = false;
  locked_rec_ = 0;
  file_locked_ = false;
}

// --- low-level file access ----------------------------------------------------

DbfError Table::io_error(const std::string& what) const {
  const int err = errno;
  return DbfError(DbfErrc::io, what + " " + path_ + ": " + std::strerror(err), err, path_);
}

DbfError Table::error(DbfErrc code, const std::string& message) const { return DbfError(code, message, 0, path_); }

void Table::write_at(const char* data, std::size_t size, std::uint64_t offset) {
  block_records_ = 0;  // the block read for the deleted marks may be out of date now
  const sys::FileOps& ops = sys::file_ops();
  while (size > 0) {
    ssize_t n = ops.pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;  // nothing written and no reason given
    if (n <= 0) throw io_error("cannot write to");
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
}

std::size_t Table::read_upto(char* data, std::size_t size, std::uint64_t offset) const {
  const sys::FileOps& ops = sys::file_ops();
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ops.pread(fd_, data + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw io_error("cannot read");
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

DbfError Table::ended_early(std::uint64_t offset) const {
  return error(DbfErrc::corrupt, name_ + " ended early (at byte " + std::to_string(offset) + ")");
}

void Table::read_at(char* data, std::size_t size, std::uint64_t offset) const {
  const std::size_t got = read_upto(data, size, offset);
  if (got < size) throw ended_early(offset + got);
}

// Header bytes, through the mapping of the first page where there is one.
void Table::read_head(char* data, std::size_t size, std::uint64_t offset) const {
  if (!reader_.read_head(offset, data, size)) read_at(data, size, offset);
}

std::uint64_t Table::file_size() const {
  struct stat st {};
  if (sys::file_ops().fstat(fd_, &st) != 0) throw io_error("cannot examine");
  return static_cast<std::uint64_t>(st.st_size);
}

void Table::require_open() const {
  if (fd_ < 0) throw error(DbfErrc::closed, "the table " + path_ + " is not open");
}

void Table::require_exclusive(const char* what) const {
  require_open();
  if (mode_ != OpenMode::exclusive)
    throw error(DbfErrc::not_locked, std::string(what) + " needs " + name_ + " opened exclusively");
  if (read_only_) throw error(DbfErrc::read_only, name_ + " is read-only");
}

// --- position -----------------------------------------------------------------

// The header's count, limited to the whole records the file holds.
std::uint32_t Table::refresh_count() const {
  count_ = counted_now();
  return count_;
}

std::uint32_t Table::counted_now() const {
  require_open();
  char b[4];
  read_head(b, 4, 4);
  std::uint32_t declared = 0;
  for (int i = 3; i >= 0; --i) declared = (declared << 8) | static_cast<unsigned char>(b[i]);
  const std::uint64_t size = file_size();
  const std::uint64_t whole =
      size < layout_.header_length ? 0 : (size - layout_.header_length) / layout_.record_length;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(declared, whole));
}

std::uint32_t Table::record_count() { return refresh_count(); }

// In an exclusive open the record is only marked to be read (load_record());
// nobody else can change or cut the file meanwhile, and the count is ours.
void Table::read_current() {
  rec_.resize(layout_.record_length);
  dirty_ = false;
  unread_ = mode_ == OpenMode::exclusive;
  if (!unread_) load_record();
}

// Through the reader's window where it serves. A record's first byte is its
// deleted mark, a space or '*'; a record taken back since it was counted reads
// there as the end mark 1A and zeros (a mapped page past the end of the file),
// so any other first byte is read again with a read call, which finds the end.
void Table::load_record() const {
  unread_ = false;
  const std::uint64_t at = layout_.header_length + static_cast<std::uint64_t>(recno_ - 1) * layout_.record_length;
  if (block_records_ != 0 && recno_ >= block_first_ && recno_ - block_first_ < block_records_) {
    rec_.assign(block_, static_cast<std::size_t>(recno_ - block_first_) * layout_.record_length, layout_.record_length);
    return;
  }
  if (!reader_.read(at, rec_.data(), rec_.size()) || (rec_[0] != ' ' && rec_[0] != '*'))
    read_at(rec_.data(), rec_.size(), at);
}

// Exclusive opens: whether record `recno` (1 .. count) is deleted, from the marks
// known; when its mark is not known yet, the block of records around it is read
// (64 KB) and the marks of all of them noted.
bool Table::mark_deleted(std::uint32_t recno) const {
  const std::size_t bit = 2 * static_cast<std::size_t>(recno - 1);
  if (bit / 64 < marks_.size() && ((marks_[bit / 64] >> (bit % 64)) & 1U) != 0)
    return ((marks_[bit / 64] >> (bit % 64 + 1)) & 1U) != 0;
  const std::uint32_t len = layout_.record_length;
  const std::uint32_t per_block = std::max<std::uint32_t>(1, (std::uint32_t{1} << 16) / len);
  const std::uint32_t first = (recno - 1) / per_block * per_block + 1;
  const std::uint32_t n = std::min(per_block, count_ - first + 1);
  block_records_ = 0;
  block_.resize(static_cast<std::size_t>(n) * len);
  read_at(block_.data(), block_.size(), layout_.header_length + static_cast<std::uint64_t>(first - 1) * len);
  block_first_ = first;
  block_records_ = n;
  for (std::uint32_t i = 0; i < n; ++i)
    note_mark(first + i, block_[static_cast<std::size_t>(i) * len]);
  return block_[static_cast<std::size_t>(recno - first) * len] == '*';
}

// Exclusive opens: the deleted mark of record `recno` as the file holds it now.
void Table::note_mark(std::uint32_t recno, char mark) const {
  if (mode_ != OpenMode::exclusive || recno == 0) return;
  const std::size_t bit = 2 * static_cast<std::size_t>(recno - 1);
  if (bit / 64 >= marks_.size()) marks_.resize(bit / 64 + 1 + marks_.size() / 2, 0);
  std::uint64_t& word = marks_[bit / 64];
  word |= std::uint64_t{1} << (bit % 64);
  const std::uint64_t gone = std::uint64_t{1} << (bit % 64 + 1);
  word = mark == '*' ? (word | gone) : (word & ~gone);
}

void Table::scan(const std::function<void(std::uint32_t, std::string_view)>& visit) {
  scan_parallel([&](int, std::uint32_t recno, std::string_view record) { visit(recno, record); }, 1);
}

void Table::scan_parallel(const std::function<void(int, std::uint32_t, std::string_view)>& visit, int parts) {
  require_open();
  flush();
  const std::uint32_t count = refresh_count();
  const std::size_t len = layout_.record_length;
  const std::uint32_t per_block = static_cast<std::uint32_t>(std::max<std::size_t>(1, (1U << 20) / len));
  // Runs of whole blocks; never more runs than blocks.
  const std::uint32_t blocks = (count + per_block - 1) / per_block;
  const std::uint32_t runs =
      std::max<std::uint32_t>(1, std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(parts, 1)), blocks));
  const std::uint32_t blocks_per_run = (blocks + runs - 1) / runs;
  const auto run = [&](std::uint32_t r) {
    std::string block;
    const std::uint64_t first_block = static_cast<std::uint64_t>(r) * blocks_per_run;
    for (std::uint64_t b = first_block; b < first_block + blocks_per_run && b < blocks; ++b) {
      const auto first = static_cast<std::uint32_t>(b * per_block + 1);
      std::uint32_t n = std::min(per_block, count - first + 1);
      block.resize(static_cast<std::size_t>(n) * len);
      const std::uint64_t at = layout_.header_length + static_cast<std::uint64_t>(first - 1) * len;
      const std::size_t got = read_upto(block.data(), block.size(), at);
      if (got < block.size()) {
        // The file ends inside the block. Records taken back since the count was
        // read (retract_append, by the station that appended them) are gone, as
        // go_to() finds them: the records the table counts now are visited. A
        // record it still counts and the file does not give is a damaged file.
        const std::uint32_t now = counted_now();
        const auto whole = static_cast<std::uint32_t>(got / len);
        if (now >= first + whole) throw ended_early(at + got);
        n = now >= first ? now - first + 1 : 0;
      }
      for (std::uint32_t i = 0; i < n; ++i)
        visit(static_cast<int>(r), first + i, std::string_view(block).substr(static_cast<std::size_t>(i) * len, len));
    }
  };
  sys::run_side_by_side(runs, [&](std::size_t r) { run(static_cast<std::uint32_t>(r)); });
}

std::uint32_t Table::recno() const {
  if (phantom_unknown_) {
    recno_ = refresh_count() + 1;
    phantom_unknown_ = false;
  }
  return recno_;
}

bool Table::go_to(std::uint32_t recno) {
  require_open();
  flush();
  phantom_unknown_ = false;
  if (recno == 0) {
    // The phantom: its number (the count + 1) is read only when asked for, so
    // that a failed seek costs no read of the header.
    phantom_unknown_ = true;
    eof_ = true;
    rec_.assign(layout_.record_length, ' ');
    unread_ = false;
    dirty_ = false;
    return false;
  }
  // Records do not disappear while the table is open elsewhere (emptying needs an
  // exclusive open), so a number already seen needs no fresh count. The one
  // exception is a record taken back by the station that appended it
  // (retract_append): a record cut short is counted again.
  if (recno > count_) refresh_count();
  if (recno >= 1 && recno <= count_) {
    recno_ = recno;
    eof_ = false;
    try {
      read_current();
      return true;
    } catch (const DbfError& e) {
      if (e.code() != DbfErrc::corrupt || refresh_count() >= recno) throw;
    }
  }
  stand_past_end();
  return false;
}

void Table::stand_past_end() {
  recno_ = count_ + 1;
  eof_ = true;
  rec_.assign(layout_.record_length, ' ');
  unread_ = false;
  dirty_ = false;
}

// --- fields -------------------------------------------------------------------

const FieldDesc& Table::field(int n) const {
  if (n < 1 || n > field_count())
    throw error(DbfErrc::bad_argument, "field number " + std::to_string(n) + " is outside 1.." +
                                              std::to_string(field_count()) + " of " + name_);
  return layout_.fields[static_cast<std::size_t>(n - 1)];
}

int Table::field_number(std::string_view name) const {
  auto it = by_name_.find(upper(name));
  return it == by_name_.end() ? 0 : it->second;
}

int Table::require_field(std::string_view name) const {
  int n = field_number(name);
  if (n == 0) throw error(DbfErrc::bad_argument, name_ + " has no field " + std::string(name));
  return n;
}

const FieldDesc& Table::checked_field(int n, char type) const {
  const FieldDesc& f = field(n);
  if (f.type != type)
    throw error(DbfErrc::bad_argument, "field " + f.name + " of " + name_ + " is " + type_name(f.type) +
                                              ", not " + type_name(type));
  return f;
}

std::string_view Table::raw(int n) const {
  const FieldDesc& f = field(n);
  if (unread_) load_record();
  return std::string_view(rec_).substr(layout_.offsets[static_cast<std::size_t>(n - 1)],
                                       static_cast<std::size_t>(f.width));
}

std::span<char> Table::slot(int n) {
  const FieldDesc& f = field(n);
  if (unread_) load_record();
  return std::span<char>(rec_.data() + layout_.offsets[static_cast<std::size_t>(n - 1)],
                         static_cast<std::size_t>(f.width));
}

Decimal Table::number(int n) const {
  checked_field(n, 'N');
  return parse_number(raw(n)).value_or(Decimal());
}

Date Table::date(int n) const {
  checked_field(n, 'D');
  return parse_date(raw(n));
}

bool Table::logical(int n) const {
  checked_field(n, 'L');
  return parse_logical(raw(n));
}

void Table::check_writable(const char* what) const {
  require_open();
  if (read_only_) throw error(DbfErrc::read_only, name_ + " is read-only");
  if (eof_) throw error(DbfErrc::bad_argument, std::string(what) + ": " + name_ + " is past its last record");
  if (mode_ != OpenMode::exclusive && !file_locked_ && locked_rec_ != recno_)
    throw error(DbfErrc::not_locked, std::string(what) + ": record " + std::to_string(recno_) + " of " + name_ +
                                            " is not locked");
}

void Table::set_text(int n, std::string_view value) {
  checked_field(n, 'C');
  check_writable("replace");
  put_padded(slot(n), value);
  dirty_ = true;
}

void Table::set_number(int n, const Decimal& value) {
  const FieldDesc& f = checked_field(n, 'N');
  check_writable("replace");
  std::optional<std::string> text = format_number(value, f.width, f.decimals);
  if (!text)
    throw error(DbfErrc::overflow, value.to_string() + " does not fit field " + f.name + " N(" +
                                          std::to_string(f.width) + "," + std::to_string(f.decimals) + ") of " + name_);
  put_padded(slot(n), *text);
  dirty_ = true;
}

void Table::set_date(int n, const Date& value) {
  const FieldDesc& f = checked_field(n, 'D');
  check_writable("replace");
  std::optional<std::string> text = format_date(value);
  if (!text) throw error(DbfErrc::bad_argument, "the date for field " + f.name + " is outside years 1-9999");
  put_padded(slot(n), *text);
  dirty_ = true;
}

void Table::set_logical(int n, std::optional<bool> value) {
  checked_field(n, 'L');
  check_writable("replace");
  put_padded(slot(n), !value ? "?" : (*value ? "T" : "F"));
  dirty_ = true;
}

void Table::set_blank(int n) {
  field(n);
  check_writable("replace");
  put_padded(slot(n), "");
  dirty_ = true;
}

void Table::delete_record() {
  check_writable("delete");
  if (unread_) load_record();
  rec_[0] = '*';
  dirty_ = true;
}

void Table::recall() {
  check_writable("recall");
  if (unread_) load_record();
  rec_[0] = ' ';
  dirty_ = true;
}

void Table::flush() {
  if (!dirty_ || fd_ < 0 || eof_) return;
  // The header's "last update" date, once per open, before the record: the record
  // write is the last of a flush, so a flush that throws has not written the record.
  if (!dated_) {
    const std::string date = header_count_bytes(0, today_ymd()).substr(0, 3);
    write_at(date.data(), date.size(), 1);
    dated_ = true;
  }
  const std::uint64_t at = layout_.header_length + static_cast<std::uint64_t>(recno_ - 1) * layout_.record_length;
  // A record across a page boundary can be torn by a kill: the guard keeps its
  // bytes on disk and the new ones first (read here under the record's lock).
  RecordWriteGuard* guard = at / kWritePage != (at + rec_.size() - 1) / kWritePage ? guard_ : nullptr;
  if (guard != nullptr) {
    std::string old(rec_.size(), ' ');
    read_at(old.data(), old.size(), at);
    guard->before(recno_, old, rec_);
  }
  write_at(rec_.data(), rec_.size(), at);
  if (guard != nullptr) guard->after();
  note_mark(recno_, rec_[0]);
  dirty_ = false;
}

void Table::drop_pending() { dirty_ = false; }

void Table::put_record(std::string_view bytes) {
  check_writable("replacing a record");
  if (bytes.size() != rec_.size())
    throw error(DbfErrc::bad_argument, "a record of " + name_ + " has " + std::to_string(rec_.size()) + " bytes, not " +
                                       std::to_string(bytes.size()));
  unread_ = false;
  rec_.assign(bytes);
  dirty_ = true;
}

void Table::commit() {
  require_open();
  flush();
  if (!read_only_ && sys::file_ops().fsync(fd_) != 0) throw io_error("cannot commit");
}

void Table::start_write_back() {
  require_open();
  flush();
  if (!read_only_) (void)sys::file_ops().write_back(fd_, 0, 0);
}

// --- appending and emptying ---------------------------------------------------

std::optional<std::uint32_t> Table::append_blank() { return append_image(blank_record()); }

// The append lock taken by the caller, released on every way out.
struct Table::AppendLockHold {
  explicit AppendLockHold(Table* table) : t(table) {}
  Table* t;
  AppendLockHold(const AppendLockHold&) = delete;
  AppendLockHold& operator=(const AppendLockHold&) = delete;
  ~AppendLockHold() {
    try {
      t->os_unlock(kLockBase, 1);
    } catch (...) {  // NOLINT: the lock goes with the descriptor at the latest
    }
  }
};

// --- the end of the table: count, length, end mark ------------------------------

// What the end of the table looks like at one moment.
struct Table::EndState {
  std::uint32_t count = 0;  // the header's bytes 4-7
  std::uint64_t size = 0;   // the file's length
  int last = -1;            // its last byte after the header; -1 when there is none
  bool operator==(const EndState&) const = default;
};

Table::EndState Table::read_end() {
  EndState e;
  char b[4];
  read_at(b, sizeof b, 4);
  e.count = u32_at(b);
  e.size = file_size();
  if (e.size > layout_.header_length) {
    // Read without read_at: an unlocked reader may see the file cut since its length was read.
    char c = 0;
    ssize_t n = 0;
    do {
      n = sys::file_ops().pread(fd_, &c, 1, static_cast<off_t>(e.size - 1));
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw io_error("cannot read");
    if (n == 1) e.last = static_cast<unsigned char>(c);
  }
  return e;
}

// An append writes its record and the 1A first and the count after, both under the
// append lock; taking it back lowers the count first and cuts after. So a count,
// length and last byte read while another station appends may show a count lower
// than the records, or part of a record: read under the append lock they show only
// what a station killed halfway (or another program) left, which is repaired here.
//
// The lock is tried again and again for a short while, never waited for with the
// blocking form: another program may hold it for long, even until this station does
// something (a blocking wait would never end then). After that the end is read
// without the lock until two reads in a row agree; such a read may be an append in
// progress, so a count lower than the records or a fragment is then left unsaid and
// unrepaired (the next append repairs it under the lock). A count higher than the
// records is never a step of an append, locked or not.
void Table::check_end_on_open() {
  const short type = read_only_ ? F_RDLCK : F_WRLCK;  // a read lock needs no write access
  const auto deadline = std::chrono::steady_clock::now() + kAppendLockWait;
  std::chrono::microseconds pause = kFirstPause;
  bool locked = false;
  while (!(locked = try_lock(type, kLockBase, 1)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kLongestPause);
  }
  if (locked) {
    const AppendLockHold append_lock{this};
    judge_end(read_end(), true);
    return;
  }
  std::optional<EndState> seen;
  for (int round = 0; round < kUnlockedReadRounds; ++round) {
    if (try_lock(type, kLockBase, 1)) {
      const AppendLockHold append_lock{this};
      judge_end(read_end(), true);
      return;
    }
    EndState now = read_end();
    if (seen && *seen == now) {
      judge_end(now, false);
      return;
    }
    seen = now;
  }
  // Never two equal reads: other stations append without a pause; nothing is said.
}

void Table::judge_end(const EndState& e, bool locked) {
  const std::uint64_t h = layout_.header_length;
  const std::uint64_t len = layout_.record_length;
  const std::uint64_t data = e.size > h ? e.size - h : 0;
  const std::uint64_t whole = data / len;
  const std::uint64_t declared = e.count;
  if (declared > whole) {
    warn(RepairKind::file_short, whole,
         name_ + ": the header counts " + std::to_string(declared) + " records but the file holds only " +
             std::to_string(whole) + "; the records present are read, appending is refused");
    return;
  }
  if (!locked) return;
  const std::uint64_t tail = data % len;
  const bool fragment = tail > 1 || (tail == 1 && e.last != static_cast<unsigned char>(kDbfEndOfFile));
  if (declared == whole && !fragment) return;  // a missing 1A alone is no news
  if (!read_only_) {
    repair_end(e);
    return;
  }
  const std::uint64_t extra = data - declared * len;
  warn(RepairKind::bytes_ignored, extra,
       name_ + ": " + std::to_string(extra) + " bytes after the " + std::to_string(declared) +
           " records the header counts (an interrupted append?); they are ignored and kept");
}

// Under the append lock (or an exclusive open), with a count no higher than the
// whole records: the records' end first, as an append writes it (a fragment of a
// record cut off, the 1A written), then the count of the whole records. Killed
// between, the next open repairs the rest; no whole record is ever cut. The line
// of warnings() says what was found and done; notes() gets a note for each of the
// count and the cut.
void Table::repair_end(const EndState& e) {
  const std::uint64_t h = layout_.header_length;
  const std::uint64_t len = layout_.record_length;
  const std::uint64_t data = e.size > h ? e.size - h : 0;
  const auto whole = static_cast<std::uint32_t>(std::min<std::uint64_t>(data / len, kMaxRecords));
  const std::uint64_t end = h + static_cast<std::uint64_t>(whole) * len;
  const std::uint64_t tail = e.size - std::min(e.size, end);
  const bool marked = tail == 1 && e.last == static_cast<unsigned char>(kDbfEndOfFile);
  const bool fragment = tail > 0 && !marked;

  if (fragment && sys::file_ops().ftruncate(fd_, static_cast<off_t>(end)) != 0) throw io_error("cannot cut");
  if (!marked) write_at(&kDbfEndOfFile, 1, end);
  if (e.count < whole) {
    const std::string count = header_count_bytes(whole, today_ymd()).substr(3);  // bytes 4-7; the date stays
    write_at(count.data(), count.size(), 4);
  }

  std::string found, done;
  if (e.count < whole) {
    found = "the header counted " + std::to_string(e.count) + " records but the file holds " +
            std::to_string(whole) + " whole records";
    done = "the count is now " + std::to_string(whole);
  }
  if (fragment) {
    const std::string bytes = std::to_string(tail) + (tail == 1 ? " byte" : " bytes");
    found += found.empty() ? bytes + " of an unfinished record after the " + std::to_string(whole) + " records"
                           : " and " + bytes + " of an unfinished one";
    done += (done.empty() ? "" : ", ") + std::string("the unfinished record is cut off and the end mark 1A restored");
  } else if (!marked) {
    done += ", the end mark 1A is restored";
  }
  warnings_.push_back(name_ + ": " + found + " (an interrupted append?); repaired: " + done);
  if (e.count < whole) notes_.push_back({path_, RepairKind::count_raised, whole, warnings_.back()});
  if (fragment) notes_.push_back({path_, RepairKind::fragment_cut, tail, warnings_.back()});
}

void Table::warn(RepairKind kind, std::uint64_t number, std::string text) {
  warnings_.push_back(std::move(text));
  notes_.push_back({path_, kind, number, warnings_.back()});
}

bool Table::reads_cut_short() const {
  char count[4];
  read_at(count, sizeof count, 4);
  return file_size() < layout_.header_length + static_cast<std::uint64_t>(u32_at(count)) * layout_.record_length;
}

// Read without the append lock, so as not to keep another station's append
// waiting. Another station taking back an append lowers the count first and cuts
// the file after: a reading across both sees the old count with the new length,
// once; a file cut short reads so every time.
bool Table::takes_appends() const {
  require_open();
  if (read_only_) return false;
  return !(reads_cut_short() && reads_cut_short());
}

std::optional<std::uint32_t> Table::append_image(const std::string& image) {
  require_open();
  if (read_only_) throw error(DbfErrc::read_only, name_ + " is read-only");
  flush();
  if (!os_lock(kLockBase, 1)) return std::nullopt;
  const AppendLockHold append_lock{this};

  // The count under the append lock: nobody else adds a record now. Bytes 1-7 (the
  // date and the count) are kept to be put back should the append fail.
  char head[7];
  read_head(head, sizeof head, 1);
  std::uint32_t declared = u32_at(head + 3);
  std::uint64_t size = file_size();
  // A count lower than the whole records present (a station killed between an
  // append's record and its count): counted before the new number is picked, so
  // that no whole record is written over.
  if (size > layout_.header_length && (size - layout_.header_length) / layout_.record_length > declared) {
    repair_end(read_end());
    read_at(head, sizeof head, 1);
    declared = u32_at(head + 3);
    size = file_size();
  }
  const std::uint64_t end = layout_.header_length + static_cast<std::uint64_t>(declared) * layout_.record_length;
  if (size < end)
    throw error(DbfErrc::cut_short, name_ + ": the header counts " + std::to_string(declared) +
                                           " records but the file is shorter; nothing appended");
  if (declared >= kMaxRecords) throw error(DbfErrc::bad_argument, name_ + " is full");
  const std::uint32_t fresh = declared + 1;

  release_record_lock();
  if (!file_locked_ && !os_lock(kLockBase + fresh, 1)) return std::nullopt;
  try {
    std::string bytes = image;
    bytes += kDbfEndOfFile;
    write_at(bytes.data(), bytes.size(), end);  // the record first ...
    const std::string count = header_count_bytes(fresh, today_ymd());
    write_at(count.data(), count.size(), 1);  // ... then the header's date and count
    dated_ = true;
  } catch (...) {
    undo_append(head, size, end);
    try {
      if (!file_locked_) os_unlock(kLockBase + fresh, 1);
    } catch (...) {  // NOLINT: the lock goes with the descriptor at the latest; the first fault is reported
    }
    throw;
  }
  note_mark(fresh, image[0]);
  locked_rec_ = fresh;
  count_ = fresh;
  recno_ = fresh;
  phantom_unknown_ = false;
  eof_ = false;
  rec_ = image;
  unread_ = false;
  dirty_ = false;
  return fresh;
}

std::uint32_t Table::append_records(std::string_view records) {
  require_exclusive("appending records in bulk");
  if (read_only_) throw error(DbfErrc::read_only, name_ + " is read-only");
  const std::size_t len = layout_.record_length;
  if (records.size() % len != 0)
    throw error(DbfErrc::bad_argument, name_ + ": " + std::to_string(records.size()) +
                                              " bytes are not whole records of " + std::to_string(len));
  flush();
  const auto n = static_cast<std::uint32_t>(records.size() / len);
  if (n == 0) return 0;

  char head[7];
  read_head(head, sizeof head, 1);
  std::uint32_t declared = u32_at(head + 3);
  std::uint64_t size = file_size();
  if (size > layout_.header_length && (size - layout_.header_length) / len > declared) {
    repair_end(read_end());
    read_at(head, sizeof head, 1);
    declared = u32_at(head + 3);
    size = file_size();
  }
  const std::uint64_t end = layout_.header_length + static_cast<std::uint64_t>(declared) * len;
  if (size < end)
    throw error(DbfErrc::cut_short, name_ + ": the header counts " + std::to_string(declared) +
                                           " records but the file is shorter; nothing appended");
  if (static_cast<std::uint64_t>(declared) + n > kMaxRecords) throw error(DbfErrc::bad_argument, name_ + " is full");
  const std::uint32_t first = declared + 1;
  const std::uint32_t last = declared + n;

  release_record_lock();
  try {
    std::string bytes;
    bytes.reserve(records.size() + 1);
    bytes.append(records);
    bytes += kDbfEndOfFile;
    write_at(bytes.data(), bytes.size(), end);  // the records first ...
    const std::string count = header_count_bytes(last, today_ymd());
    write_at(count.data(), count.size(), 1);  // ... then the header's date and count
    dated_ = true;
  } catch (...) {
    undo_append(head, size, end);
    throw;
  }
  for (std::uint32_t i = 0; i < n; ++i) note_mark(first + i, records[i * len]);
  count_ = last;
  recno_ = last;
  phantom_unknown_ = false;
  eof_ = false;
  rec_ = std::string(records.substr(records.size() - len));
  unread_ = false;
  dirty_ = false;
  return first;
}

// The file as it was before an append whose writes failed, as far as the system
// lets it; the append lock is still held, so nobody else has appended meanwhile.
// The header's date and count go back first (a process killed after that leaves
// extra bytes, which the open reports), then the length, then the end mark at the
// old end. Of bytes an earlier interrupted append left past the old end, only the
// length is restored.
void Table::undo_append(const char* head, std::uint64_t size, std::uint64_t end) noexcept {
  const int err = errno;
  block_records_ = 0;
  const sys::FileOps& ops = sys::file_ops();
  (void)ops.pwrite(fd_, head, 7, 1);
  (void)ops.ftruncate(fd_, static_cast<off_t>(size));
  if (size > end) (void)ops.pwrite(fd_, &kDbfEndOfFile, 1, static_cast<off_t>(end));
  errno = err;
}

bool Table::retract_append(std::uint32_t recno) {
  require_open();
  if (read_only_) throw error(DbfErrc::read_only, name_ + " is read-only");
  if (recno == 0 || (mode_ != OpenMode::exclusive && !file_locked_ && locked_rec_ != recno))
    throw error(DbfErrc::not_locked, "taking back record " + std::to_string(recno) + " of " + name_ +
                                            ": it is not locked");
  if (!os_lock(kLockBase, 1)) return false;
  const AppendLockHold append_lock{this};
  char b[4];
  read_head(b, 4, 4);
  std::uint32_t declared = 0;
  for (int i = 3; i >= 0; --i) declared = (declared << 8) | static_cast<unsigned char>(b[i]);
  if (declared != recno) return false;
  // As an append backwards: the count first, then the cut and the end mark.
  const std::uint64_t end = layout_.header_length + static_cast<std::uint64_t>(recno - 1) * layout_.record_length;
  const std::string count = header_count_bytes(recno - 1, today_ymd());
  write_at(count.data(), count.size(), 1);
  dated_ = true;
  if (sys::file_ops().ftruncate(fd_, static_cast<off_t>(end)) != 0) throw io_error("cannot cut");
  write_at(&kDbfEndOfFile, 1, end);
  dirty_ = false;
  if (locked_rec_ == recno) {
    if (!file_locked_) os_unlock(kLockBase + recno, 1);
    locked_rec_ = 0;
  }
  count_ = recno - 1;
  go_to(0);
  return true;
}

void Table::zap() {
  require_exclusive("emptying a table");
  dirty_ = false;
  locked_rec_ = 0;
  // The count first: killed before the cut, the table opens and reports the extra bytes.
  const std::string count = header_count_bytes(0, today_ymd());
  write_at(count.data(), count.size(), 1);
  dated_ = true;
  if (sys::file_ops().ftruncate(fd_, static_cast<off_t>(layout_.header_length)) != 0) throw io_error("cannot cut");
  write_at(&kDbfEndOfFile, 1, layout_.header_length);
  count_ = 0;
  go_to(0);
}

// --- locks --------------------------------------------------------------------

bool Table::os_lock(std::int64_t start, std::int64_t length) {
  if (mode_ == OpenMode::exclusive) return true;
  if (read_only_) throw error(DbfErrc::read_only, name_ + " is read-only: it cannot be locked");
  return try_lock(F_WRLCK, start, length);
}

bool Table::try_lock(short type, std::int64_t start, std::int64_t length) {
  if (mode_ == OpenMode::exclusive) return true;
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  for (;;) {
    if (sys::file_ops().lock(fd_, F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    throw io_error("cannot lock");
  }
}

void Table::os_unlock(std::int64_t start, std::int64_t length) {
  if (mode_ == OpenMode::exclusive || fd_ < 0) return;
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  while (sys::file_ops().lock(fd_, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) throw io_error("cannot unlock");
  }
}

void Table::release_record_lock() {
  if (locked_rec_ == 0) return;
  flush();
  if (!file_locked_) os_unlock(kLockBase + locked_rec_, 1);
  locked_rec_ = 0;
}

bool Table::lock_record(std::uint32_t recno) {
  require_open();
  flush();
  if (locked_rec_ == recno && recno != 0) {
    if (recno == recno_ && !eof_) read_current();
    return true;
  }
  release_record_lock();
  if (recno == 0 || (recno > count_ && recno > refresh_count())) return false;
  if (!file_locked_ && !os_lock(kLockBase + recno, 1)) return false;
  locked_rec_ = recno;
  if (recno == recno_ && !eof_) {
    try {
      read_current();  // see what the previous holder wrote
    } catch (const DbfError& e) {
      // The station that appended it took it back (retract_append) after this
      // one had counted it: the record is gone, as go_to() finds it.
      if (e.code() != DbfErrc::corrupt || refresh_count() >= recno) throw;
      if (!file_locked_) os_unlock(kLockBase + recno, 1);
      locked_rec_ = 0;
      stand_past_end();
      return false;
    }
  }
  return true;
}

bool Table::lock_file() {
  require_open();
  if (file_locked_) return true;
  release_record_lock();
  if (!os_lock(kLockBase + 1, kFileLockLength)) return false;
  file_locked_ = true;
  return true;
}

void Table::unlock_record(std::uint32_t recno) {
  require_open();
  if (recno != 0 && recno == locked_rec_) release_record_lock();
}

void Table::unlock_all() {
  require_open();
  release_record_lock();
  if (file_locked_) {
    flush();
    os_unlock(kLockBase + 1, kFileLockLength);
    file_locked_ = false;
  }
}

}  // namespace xb
