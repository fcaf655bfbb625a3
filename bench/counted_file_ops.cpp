/*
 * Counts the runtime's file calls by swapping in a table of entries that each add one to their
 * slot in the process-wide counts and then pass the call on unchanged to the system table.
 * CountedFileOps ties this to an object's lifetime. Its constructor refuses a second live counter,
 * zeroes the counts and puts kCounted in force through an override. Its destructor drops the
 * override, so later calls reach the system table uncounted. counts() reads the totals at any
 * point in between.
 */
#include "counted_file_ops.hpp"

#include <stdexcept>

namespace bench {

namespace {

// The counts of the table in force; one counting table at a time.
FileOpCounts g_counts;
// Set by the constructor and cleared by the destructor; it is what makes a second CountedFileOps
// throw while one is alive.
bool g_counting = false;

// Indexes into FileOpCounts::calls, in the order of kFileOpNames.
enum Op : std::size_t {
  // The numbering must stay in step with kFileOpNames and with the slots of FileOpCounts::calls.
  // For example, kWriteBack is 5, the slot named "sync_file_range".
  kOpen, kClose, kPread, kPwrite, kFsync, kWriteBack, kFtruncate, kRename, kUnlink, kFlock, kLock, kFstat, kStat
};

// Fetched on each call rather than kept, so every counted entry forwards to whatever
// system_file_ops() returns at that moment.
const xb::sys::FileOps& sys() { return xb::sys::system_file_ops(); }
void count(Op op) { ++g_counts.calls[op]; }

int counted_open(const char* path, int flags, mode_t mode) {
  count(kOpen);
  return sys().open(path, flags, mode);
}
int counted_close(int fd) {
  count(kClose);
  return sys().close(fd);
}
ssize_t counted_pread(int fd, void* data, std::size_t size, off_t offset) {
  count(kPread);
  return sys().pread(fd, data, size, offset);
}
ssize_t counted_pwrite(int fd, const void* data, std::size_t size, off_t offset) {
  count(kPwrite);
  return sys().pwrite(fd, data, size, offset);
}
int counted_fsync(int fd) {
  count(kFsync);
  return sys().fsync(fd);
}
int counted_write_back(int fd, off_t offset, off_t length) {
  count(kWriteBack);
  return sys().write_back(fd, offset, length);
}
int counted_ftruncate(int fd, off_t length) {
  count(kFtruncate);
  return sys().ftruncate(fd, length);
}
int counted_rename(const char* from, const char* to) {
  count(kRename);
  return sys().rename(from, to);
}
int counted_unlink(const char* path) {
  count(kUnlink);
  return sys().unlink(path);
}
int counted_flock(int fd, int operation) {
  count(kFlock);
  return sys().flock(fd, operation);
}
int counted_lock(int fd, int cmd, struct flock* lock) {
  count(kLock);
  return sys().lock(fd, cmd, lock);
}
int counted_fstat(int fd, struct stat* st) {
  count(kFstat);
  return sys().fstat(fd, st);
}
int counted_stat(const char* path, struct stat* st) {
  count(kStat);
  return sys().stat(path, st);
}

// Aggregate initialisation is positional, so the entries must follow the field order of
// xb::sys::FileOps exactly, or a count and its forwarded call would go to the wrong operation.
constexpr xb::sys::FileOps kCounted = {
    counted_open,   counted_close, counted_pread, counted_pwrite, counted_fsync, counted_write_back, counted_ftruncate,
    counted_rename, counted_unlink, counted_flock, counted_lock,  counted_fstat, counted_stat,
    true,  // counting: the reads a mapping serves are no calls, as in the program
    true,  // and the index locks kept as the program keeps them
};

}  // namespace

std::uint64_t FileOpCounts::total() const {
  std::uint64_t sum = 0;
  for (std::uint64_t c : calls) sum += c;
  return sum;
}

FileOpCounts& FileOpCounts::operator+=(const FileOpCounts& other) {
  for (std::size_t i = 0; i < calls.size(); ++i) calls[i] += other.calls[i];
  return *this;
}

CountedFileOps::CountedFileOps() {
  // Thrown before any state changes, so the counter already in force keeps its counts and its
  // override.
  if (g_counting) throw std::logic_error("one counting table of file operations at a time");
  g_counting = true;
  g_counts = {};
  override_.emplace(kCounted);
}

CountedFileOps::~CountedFileOps() {
  override_.reset();
  g_counting = false;
}

// Returns a copy, so calls counted after this one do not change the value the caller holds.
FileOpCounts CountedFileOps::counts() const { return g_counts; }

}  // namespace bench
