// One open dBase III table: one open file description of the table file, its
// current record, and the locks this Table holds (docs/formats/dbf.md).
//
// Errors throw DbfError (see dbf_error.hpp); refused locks and appends return false
// or nullopt. Every operation is a single try: waiting and retrying belong to the
// program. The one exception is open(), which tries the append lock for a fraction
// of a second (see there).
//
// Stations. A Table is one station's view of the file: two Table objects on one
// file, in one process or in two, conflict like two workstations, and closing one
// never drops the other's locks. Do not share an open Table across fork().
//
// Positioning. go_to() re-reads the record from disk, so other stations' writes are
// seen; no record survives a move. On a local file system the header's count and
// the records of a walk in file order are read through mappings of the file
// (xb::sys::FileReader), which show other stations' writes as a read call does.
// In an exclusive open nobody else writes the file: a record is read when its
// bytes are first wanted, and deleted() answers from the deleted marks of blocks
// of records read once (a walk that only skips deleted records reads no record). Past the last record is the phantom record
// (recno = record_count() + 1): every field reads blank, 0, the empty date, false.
//
// Writing. The set_* functions change the record buffer; the buffer reaches the
// file when the record is written: on go_to, on any lock or unlock, on append, on
// flush(), commit() and close(). A write needs the record's lock, the file lock or
// an exclusive open (DbfError not_locked otherwise), and no lock is released before
// the pending record is written.
//
// Locks (byte-range locks on the table file, open-file-description locks):
//   record n:  write lock on byte 1,000,000,000 + n
//   file:      write lock on bytes 1,000,000,001 .. 2,000,000,000
//   append:    write lock on byte 1,000,000,000, held while a record is added
// A Table holds at most one record lock: taking one (or appending) first releases
// the record lock it held in this table. While it holds the file lock its record
// locks are granted at once. An exclusive open needs no locks: they all succeed.
// Opening takes flock(LOCK_SH) for a shared open and flock(LOCK_EX) for an
// exclusive one, so an exclusive open fails while any other station has the table.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xbase/dbf/dbf_error.hpp"
#include "xbase/dbf/repair_note.hpp"
#include "xbase/dbf/table_layout.hpp"
#include "xbase/field_desc.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/sys/file_reader.hpp"

namespace xb {

inline constexpr std::int64_t kLockBase = 1'000'000'000;      // append lock; record n is kLockBase + n
inline constexpr std::int64_t kFileLockLength = 1'000'000'000;  // file lock: kLockBase + 1 .. 2,000,000,000
inline constexpr std::uint32_t kMaxRecords = 999'999'999;      // record locks stay below the file lock's end

enum class OpenMode { shared, exclusive };

// The unit in which the kernel copies a write into the file: a write inside one
// such page of the file reaches it whole or not at all.
inline constexpr std::uint64_t kWritePage = 4096;

// Told by Table::flush around a record write that spans a 4096-byte boundary of
// the file: such a write reaches the file page by page, and a process killed
// during it can leave the record's first part new and its rest old. before() gets
// the record's bytes on disk and the bytes about to be written, so that it can
// keep both where a later repair finds them; after() follows once the record is
// written whole. Neither may throw: what they keep is a help to a repair, never
// a condition of the write.
class RecordWriteGuard {
 public:
  virtual void before(std::uint32_t recno, std::string_view old_bytes, std::string_view new_bytes) noexcept = 0;
  virtual void after() noexcept = 0;

 protected:
  ~RecordWriteGuard() = default;
};

// What an append from another table or from a text file did.
struct AppendReport {
  std::uint32_t first_recno = 0;  // first record added (they are consecutive); 0 when none
  std::uint32_t appended = 0;
  std::uint32_t skipped_deleted = 0;    // source records marked deleted
  std::uint32_t skipped_by_condition = 0;
  // Fields present on both sides with different types: never copied ("VALOR: C in the source, N here").
  std::vector<std::string> type_mismatches;
  // Values not copied as they were: a number too wide for its field (left blank), a
  // number text that does not parse (written as 0), an invalid date (left blank).
  std::uint32_t value_problems = 0;
  std::vector<std::string> problems;  // the first kMaxProblemMessages, "record 12, field VALOR: ..."
  static constexpr std::size_t kMaxProblemMessages = 100;
};

class Table {
 public:
  // Creates (or replaces) the table file and returns it opened exclusively with no
  // records. The name is looked up without regard to case, so an existing file of
  // another spelling is the one replaced. Refused (nothing written) while another
  // station has the file open. Fields: C (1-254), N (1-20, decimals 0 or up to
  // width - 2), D (8), L (1); names of 1-10 letters, digits, _; upper-cased.
  static Table create(const std::string& path, const std::vector<FieldDesc>& fields);

  // Opens an existing table; the name is looked up without regard to case. The header
  // is validated. Positioned on record 1 (phantom when empty).
  // The header's count, the file's length and its last byte are read together under
  // the append lock (tried for up to 0.2 s while another station appends; after
  // that read without it until two reads agree), so that another station's append
  // in progress is never taken for a damaged file. Read under the lock, a count
  // lower than the whole records present, or part of a record after them, is what
  // an interrupted append leaves: it is repaired (the count raised to the whole
  // records, the part cut off, the 1A put back) and warnings() says so. Nothing
  // else is ever written on open. A file shorter than its header's count opens
  // with the whole records present (and says so); appending to it is refused.
  // A file that cannot be opened for writing (its permissions, a read-only file
  // system) opens for reading only: read_only(), and a warning saying why; it is
  // never repaired, and a count lower than its records is reported instead.
  static Table open(const std::string& path, OpenMode mode);
  // Opens the table shared for reading only, whatever its permissions: nothing is
  // ever written to it (an unfinished end is reported as for a file that cannot be
  // written, never repaired); writes and appends throw DbfError(read_only).
  static Table open_for_reading(const std::string& path);

  Table(Table&& other) noexcept;
  Table& operator=(Table&& other) noexcept;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table();  // close(), errors swallowed: call close() to see them

  // Writes the pending record, releases the locks, closes the file.
  void close();
  // close(), the descriptor closed by a thread of its own (sys::close_in_background):
  // for a table whose file was renamed over or erased, whose last close frees the
  // file and need not be waited for. A failed write of the pending record is thrown.
  void close_in_background();
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // Whether the file open is still the one its path names: not renamed over
  // nor erased meanwhile (by another station, or by a step of this one).
  bool still_named() const;
  bool exclusive() const { return mode_ == OpenMode::exclusive; }
  bool read_only() const { return read_only_; }
  // Found when opening: a count lower than the records or part of a record after
  // them, and the repair made ("... repaired: ..."); fewer records than the header
  // says; a file that could only be opened for reading (and why). An append that
  // had to repair the count first adds its own line.
  const std::vector<std::string>& warnings() const { return warnings_; }
  // The same findings as notes, for the program to tell the user: each repair
  // (the count raised, an unfinished record cut off) and each warning (a file
  // shorter than its count, bytes ignored, read only), with this file's path.
  const std::vector<RepairNote>& notes() const { return notes_; }

  // --- structure -------------------------------------------------------------
  int field_count() const { return static_cast<int>(layout_.fields.size()); }
  const std::vector<FieldDesc>& fields() const { return layout_.fields; }
  const FieldDesc& field(int n) const;                 // 1-based
  int field_number(std::string_view name) const;       // any case; 0 when there is none
  std::uint32_t header_length() const { return layout_.header_length; }
  std::uint32_t record_length() const { return layout_.record_length; }

  // --- position --------------------------------------------------------------
  // Records in the table now (re-read from the header: other stations' appends count).
  std::uint32_t record_count();
  // Goes to record n, deleted or not, reading it from disk; 0 or past the end goes to
  // the phantom record. True when on a real record.
  bool go_to(std::uint32_t recno);
  // On the phantom record reached by go_to(0), the count is read when first asked.
  std::uint32_t recno() const;
  bool eof() const { return eof_; }
  bool deleted() const { return !eof_ && (unread_ ? mark_deleted(recno_) : rec_[0] == '*'); }
  // The record bytes as in the buffer (deleted mark first).
  std::string_view record_bytes() const {
    if (unread_) load_record();
    return rec_;
  }
  // Reads every record in record-number order, in large blocks, and hands each to
  // `visit` with its number and bytes (deleted mark first), valid during the call.
  // A pending record is written first; the position stays as it was. Records
  // taken back by the station that appended them while the scan reads (see
  // retract_append) are not visited; a record the table still counts and the
  // file does not give throws DbfError(corrupt), a damaged file.
  void scan(const std::function<void(std::uint32_t recno, std::string_view record)>& visit);
  // The same over the records present now, split into `parts` runs of records
  // read side by side by as many threads: `visit` is called from all of them at
  // once, with the run's number (0 .. parts - 1), each record once, in
  // record-number order within a run. A failed read in any run is thrown once
  // every run has ended.
  void scan_parallel(const std::function<void(int run, std::uint32_t recno, std::string_view record)>& visit,
                     int parts);

  // --- reading fields (1-based number or name in any case) ---------------------
  std::string_view raw(int n) const;  // the field's bytes, valid until the next move
  std::string_view raw(std::string_view name) const { return raw(require_field(name)); }
  std::string text(int n) const { return std::string(raw(n)); }  // any type: its bytes
  std::string text(std::string_view name) const { return text(require_field(name)); }
  Decimal number(int n) const;  // N; blank or unreadable (asterisks) is 0
  Decimal number(std::string_view name) const { return number(require_field(name)); }
  Date date(int n) const;  // D; blank or invalid is the empty date
  Date date(std::string_view name) const { return date(require_field(name)); }
  bool logical(int n) const;  // L; "T"/"Y" in either case
  bool logical(std::string_view name) const { return logical(require_field(name)); }

  // --- writing fields (the record must be locked, see above) -------------------
  void set_text(int n, std::string_view value);  // C: cut or padded with blanks
  void set_text(std::string_view name, std::string_view value) { set_text(require_field(name), value); }
  // N: rounded to the field's decimals; DbfError(overflow) when it does not fit.
  void set_number(int n, const Decimal& value);
  void set_number(std::string_view name, const Decimal& value) { set_number(require_field(name), value); }
  void set_date(int n, const Date& value);  // D: "YYYYMMDD", empty date = blanks
  void set_date(std::string_view name, const Date& value) { set_date(require_field(name), value); }
  void set_logical(int n, std::optional<bool> value);  // L: "T", "F", "?" for nullopt
  void set_logical(std::string_view name, std::optional<bool> value) { set_logical(require_field(name), value); }
  void set_blank(int n);  // any type: blanks
  void delete_record();   // the mark "*"
  void recall();          // the mark " "
  // Replaces the whole record buffer (deleted mark first, record_length() bytes):
  // how a record's earlier bytes are put back after a failed write elsewhere.
  void put_record(std::string_view bytes);
  // Writes the pending record now (a no-op when nothing is pending). Today's date
  // goes into the header first (once per open), the record last: when flush()
  // throws, the record on disk is as it was and the change is still pending.
  void flush();
  // The guard told of every record write that spans a 4096-byte boundary of the
  // file (nullptr: none). Not owned; it must outlive its use by this Table.
  void set_write_guard(RecordWriteGuard* guard) { guard_ = guard; }
  // Forgets the change of the current record that has not been written: nothing
  // is written for it (the buffer is read again at the next move).
  void drop_pending();
  // flush() and fsync(): the table's bytes are on disk.
  void commit();
  // flush(), and the writing out of the bytes written so far started without
  // waiting for it: a commit() that follows a long run of writes waits less. It
  // promises nothing; a failure to start is left for commit() to meet.
  void start_write_back();

  // --- appending and emptying ------------------------------------------------
  // Appends a blank record and makes it current and locked (the record lock held
  // before is released). Single try: nullopt while another station holds the append
  // lock or a lock on the new record's number. Order of the writes: the record and the
  // end byte 1A in one write, then the header's count and date, so that a process
  // killed at any instant leaves a table that opens. Under the append lock, before
  // the new number is picked, a count lower than the whole records present is
  // repaired as open() does (and a line added to warnings()), so that no whole record
  // is written over. When a write fails, the header, the length and the end mark
  // are put back as they were before the error is thrown.
  std::optional<std::uint32_t> append_blank();
  // Whether an append would be taken, as the file stands now: open for writing,
  // and the file holding every record its header counts (a file cut short refuses
  // appends with DbfError(cut_short)). For a program to refuse a new record
  // before the user types it; the append itself still checks, under its lock.
  bool takes_appends() const;
  // Takes back record `recno`, appended by this Table, when what had to follow the
  // append failed (its index keys could not be written): under the append lock, and
  // only while it is still the last record. The count goes back first, then the
  // file is cut and ends with 1A again; the record's lock is released and the table
  // goes to the phantom record. False, nothing changed, when another station holds
  // the append lock or has appended since. Needs the record's lock (or the file
  // lock, or an exclusive open).
  bool retract_append(std::uint32_t recno);
  // Exclusive only. Appends the whole records laid end to end in `records` (a
  // multiple of the record length, each with its deleted mark) in one write with
  // the end byte 1A, then the header's count and date once: the bulk form of
  // append_blank and put_record for a table being filled (a work copy made whole
  // before it is put in place). The first record's number is returned; the last
  // one appended becomes current. A count lower than the records present is
  // repaired first, as append_blank does; a failed write puts the header, the
  // length and the end mark back as they were before the error is thrown.
  std::uint32_t append_records(std::string_view records);
  // Exclusive only: count 0, the file cut to header + 1A.
  void zap();
  // Exclusive only. Appends the live records of `source` for which `condition` holds
  // (all when it is empty); fields matched by name, in any case; the others skipped.
  // C values are cut or padded; N values are rounded to the field's decimals; see
  // AppendReport for what is not copied.
  AppendReport append_from(Table& source, const std::function<bool(const Table&)>& condition = {});
  // Exclusive only. One record per line of an SDF text file: the fields cut from the
  // line at their widths in field order; CR LF or LF; text from a 1A byte on ignored;
  // a short line gives blank trailing fields, a long line is cut.
  AppendReport append_sdf(const std::string& text_path);

  // --- locks (single tries) ---------------------------------------------------
  // Releases this Table's record lock, then tries record `recno`. When granted and
  // `recno` is the current record, the record is re-read from disk. False when
  // another station holds it (or its file lock), or `recno` is not a record.
  bool lock_record(std::uint32_t recno);
  // Releases this Table's record lock, then tries the whole table: false while any
  // other station holds a record lock or the file lock.
  bool lock_file();
  void unlock_record(std::uint32_t recno);  // no-op unless held
  void unlock_all();                        // the record lock and the file lock
  bool has_record_lock(std::uint32_t recno) const { return locked_rec_ != 0 && locked_rec_ == recno; }
  bool has_file_lock() const { return file_locked_; }

 private:
  struct AppendLockHold;  // the append lock held for a scope (table.cpp)
  struct EndState;        // the count, the length and the last byte, read together (table.cpp)
  Table() = default;
  int require_field(std::string_view name) const;
  const FieldDesc& checked_field(int n, char type) const;
  std::span<char> slot(int n);
  void check_writable(const char* what) const;
  void require_open() const;
  void require_exclusive(const char* what) const;
  void read_current();
  // Positioned past the last record (the phantom, blank), as after a failed go_to.
  void stand_past_end();
  void load_record() const;
  bool mark_deleted(std::uint32_t recno) const;
  void note_mark(std::uint32_t recno, char mark) const;
  std::uint32_t refresh_count() const;
  // The header's count limited to the whole records of the file, as both stand
  // now; nothing of the table changes (for the scan's threads).
  std::uint32_t counted_now() const;
  void release_record_lock();
  bool os_lock(std::int64_t start, std::int64_t length);
  bool try_lock(short type, std::int64_t start, std::int64_t length);
  EndState read_end();
  void check_end_on_open();
  // The file is shorter than its header's count, at one reading of both.
  bool reads_cut_short() const;
  void judge_end(const EndState& end, bool locked);
  void repair_end(const EndState& end);
  // A line of warnings() and its note.
  void warn(RepairKind kind, std::uint64_t number, std::string text);
  void os_unlock(std::int64_t start, std::int64_t length);
  std::optional<std::uint32_t> append_image(const std::string& image);
  static Table open_as(const std::string& path, OpenMode mode, bool for_reading);
  void undo_append(const char* head, std::uint64_t size, std::uint64_t end) noexcept;
  void write_at(const char* data, std::size_t size, std::uint64_t offset);
  void read_at(char* data, std::size_t size, std::uint64_t offset) const;
  // As read_at, stopping at the file's end: the bytes read.
  std::size_t read_upto(char* data, std::size_t size, std::uint64_t offset) const;
  // The error of a read that found the file's end before what it asked for.
  DbfError ended_early(std::uint64_t offset) const;
  void read_head(char* data, std::size_t size, std::uint64_t offset) const;
  std::uint64_t file_size() const;
  std::string blank_record() const { return std::string(layout_.record_length, ' '); }
  DbfError io_error(const std::string& what) const;
  // An error of this table: file() is its path.
  DbfError error(DbfErrc code, const std::string& message) const;
  // `in_background`: the descriptor closed by sys::close_in_background().
  void release(bool in_background = false) noexcept;

  int fd_ = -1;
  mutable sys::FileReader reader_;  // mappings of the file, where they serve
  std::string path_;
  std::string name_;  // the file name, for messages
  OpenMode mode_ = OpenMode::shared;
  bool read_only_ = false;
  TableLayout layout_;
  std::unordered_map<std::string, int> by_name_;
  mutable std::string rec_;    // the current record
  // Exclusive opens: rec_ not read yet; the deleted marks known (two bits a
  // record: known, deleted) and the last block of records read for them.
  mutable bool unread_ = false;
  mutable std::vector<std::uint64_t> marks_;
  mutable std::string block_;
  mutable std::uint32_t block_first_ = 0;
  mutable std::uint32_t block_records_ = 0;
  mutable std::uint32_t recno_ = 0;
  mutable std::uint32_t count_ = 0;  // last record count seen
  mutable bool phantom_unknown_ = false;  // on the phantom, recno_ not worked out yet
  bool eof_ = true;
  bool dirty_ = false;         // rec_ differs from the file
  bool dated_ = false;         // the header's update date was written by this Table
  std::uint32_t locked_rec_ = 0;
  bool file_locked_ = false;
  RecordWriteGuard* guard_ = nullptr;
  std::vector<std::string> warnings_;
  std::vector<RepairNote> notes_;
};

}  // namespace xb
