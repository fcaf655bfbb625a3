// The journal of stations of a table (the .JNL file beside it): claiming a slot
// by its lock byte, finding the dead stations' slots and the bytes that are no
// slot, the write image kept before a record write that spans a page boundary,
// and the clearing of the dead slots once the work area has repaired the table.
#include "xbase/workarea/station_journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "xbase/sys/file_ops.hpp"

namespace xb {

namespace {

// Slot bytes: 0 state, 1 an append noted (1) or not (0), 2-3 zero, 4-7 pid,
// 8-11 the record count before the last append noted, 12-15 zero. A free slot
// is all zeros (state 0).
constexpr unsigned char kOpen = 1;
constexpr unsigned char kDamaged = 2;
constexpr std::size_t kOffAppending = 1;
constexpr std::size_t kOffPid = 4;
constexpr std::size_t kOffCountBefore = 8;
constexpr std::size_t kOffReserved = 12;

// Image header bytes: 0-3 the magic, 4-7 the record number, 8-11 the record
// length, 12-15 zero; the old record bytes follow, then the new ones.
constexpr std::array<unsigned char, 4> kImageMagic = {'R', 'I', 'M', 'G'};
constexpr std::size_t kOffImageRecno = 4;
constexpr std::size_t kOffImageLength = 8;

std::uint32_t get_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void put_u32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

std::string journal_path(const std::string& table_path) {
  const std::size_t slash = table_path.find_last_of('/');
  const std::size_t dot = table_path.find_last_of('.');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = has_ext ? table_path.substr(0, dot) : table_path;
  const bool lower = has_ext && dot + 1 < table_path.size() && table_path[dot + 1] >= 'a' && table_path[dot + 1] <= 'z';
  return stem + (lower ? ".jnl" : ".JNL");
}

std::optional<StationJournal::Slot> StationJournal::read_slot(std::span<const unsigned char, kSlotSize> bytes) {
  if (std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; })) return Slot{};
  const unsigned char state = bytes[0];
  const unsigned char appending = bytes[kOffAppending];
  if ((state != kOpen && state != kDamaged) || appending > 1 || bytes[2] != 0 || bytes[3] != 0 ||
      get_u32(bytes.data() + kOffReserved) != 0) {
    return std::nullopt;
  }
  Slot slot;
  slot.open = true;
  slot.pid = get_u32(bytes.data() + kOffPid);
  const std::uint32_t count = get_u32(bytes.data() + kOffCountBefore);
  if (slot.pid == 0 || (appending == 0 && count != 0)) return std::nullopt;
  if (appending != 0) slot.appending_after = count;
  return slot;
}

StationJournal StationJournal::open(const std::string& table_path, std::uint32_t record_length) {
  StationJournal j;
  j.path_ = journal_path(table_path);
  j.record_length_ = record_length;
  const int fd = sys::file_ops().open(j.path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    j.why_ = j.path_ + ": " + std::strerror(errno);
    return j;
  }
  j.fd_ = fd;
  j.pid_ = static_cast<std::uint32_t>(getpid());
  // A slot's lock is held for a moment by a station claiming or clearing it, so
  // finding every lock held once may be a passing state: looked at again before
  // giving up.
  for (int look = 0; look < kLooks && j.fd_ >= 0 && j.slot_ < 0 && j.dead_.empty(); ++look) j.scan();
  if (j.fd_ >= 0 && j.slot_ < 0 && j.dead_.empty()) {
    j.why_ = j.path_ + ": every slot is in use";
    j.close();
  }
  return j;
}

// Tries the lock of each slot: claims the first free one, takes the dead ones
// and notes the bytes that are no slot (see open()).
void StationJournal::scan() {
  std::array<unsigned char, static_cast<std::size_t>(kSlots) * kSlotSize> all{};
  if (sys::file_ops().pread(fd_, all.data(), all.size(), 0) < 0) {
    why_ = path_ + ": " + std::strerror(errno);
    close();
    return;
  }
  for (int i = 0; i < kSlots; ++i) {
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(i) * kSlotSize;
    const bool blank = std::all_of(first, first + kSlotSize, [](unsigned char b) { return b == 0; });
    if (blank && slot_ >= 0) continue;
    if (!try_lock(i)) continue;  // a live station's slot, or one being claimed or cleared
    // Read the slot again under its lock: its owner may have closed meanwhile.
    const std::optional<Slot> slot = read_slot(read_slot_bytes(i).value_or(std::array<unsigned char, kSlotSize>{}));
    if (!slot) {
      // No slot: nothing says whose it was. Its lock goes back at once, so that
      // a station opening meanwhile finds it too and repairs rather than doing
      // without a slot; it is cleared after the repair (release_dead).
      DeadSlot d;
      d.slot = i;
      d.not_a_slot = true;
      dead_.push_back(d);
      unlock(i);
    } else if (slot->open) {
      DeadSlot d;
      d.slot = i;
      d.pid = slot->pid;
      d.appending_after = slot->appending_after;
      read_image(d);
      dead_.push_back(std::move(d));
    } else if (slot_ < 0) {
      slot_ = i;
    } else {
      unlock(i);
    }
  }
}

StationJournal::StationJournal(StationJournal&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      slot_(std::exchange(other.slot_, -1)),
      pid_(other.pid_),
      damaged_(other.damaged_),
      image_set_(std::exchange(other.image_set_, false)),
      record_length_(other.record_length_),
      path_(std::move(other.path_)),
      why_(std::move(other.why_)),
      dead_(std::move(other.dead_)) {}

StationJournal& StationJournal::operator=(StationJournal&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    slot_ = std::exchange(other.slot_, -1);
    pid_ = other.pid_;
    damaged_ = other.damaged_;
    image_set_ = std::exchange(other.image_set_, false);
    record_length_ = other.record_length_;
    path_ = std::move(other.path_);
    why_ = std::move(other.why_);
    dead_ = std::move(other.dead_);
  }
  return *this;
}

StationJournal::~StationJournal() { close(); }

bool StationJournal::try_lock(int slot) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(kLockBase + slot);
  fl.l_len = 1;
  return sys::file_ops().lock(fd_, F_OFD_SETLK, &fl) == 0;
}

void StationJournal::unlock(int slot) noexcept {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(kLockBase + slot);
  fl.l_len = 1;
  sys::file_ops().lock(fd_, F_OFD_SETLK, &fl);
}

// A failed journal write only weakens what a later repair can know; it never
// stops the work: it is remembered in why().
bool StationJournal::write_slot(int slot, const unsigned char* bytes, std::size_t size, std::size_t at) {
  if (fd_ < 0 || slot < 0) return false;
  return write_at(bytes, size, static_cast<std::int64_t>(slot) * kSlotSize + static_cast<std::int64_t>(at));
}

bool StationJournal::write_at(const void* bytes, std::size_t size, std::int64_t offset) noexcept {
  const ssize_t n = sys::file_ops().pwrite(fd_, bytes, size, static_cast<off_t>(offset));
  if (n == static_cast<ssize_t>(size)) return true;
  if (n >= 0) errno = ENOSPC;  // a short write: the disk is full
  why_ = path_ + ": " + std::strerror(errno);
  return false;
}

std::int64_t StationJournal::image_stride() const {
  const std::int64_t bytes =
      2 * static_cast<std::int64_t>(record_length_) + static_cast<std::int64_t>(kImageHeaderSize);
  return (bytes + kImageBase - 1) / kImageBase * kImageBase;
}

// The image of dead slot d, read under its lock; an area never written reads
// short and holds none.
void StationJournal::read_image(DeadSlot& d) const {
  if (record_length_ == 0) return;
  const auto& ops = sys::file_ops();
  const std::int64_t at = image_offset(d.slot);
  std::array<unsigned char, kImageHeaderSize> h{};
  if (ops.pread(fd_, h.data(), h.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(h.size())) return;
  if (!std::equal(kImageMagic.begin(), kImageMagic.end(), h.begin())) return;
  d.image_marked = true;
  if (get_u32(h.data() + kOffImageLength) != record_length_ || get_u32(h.data() + 12) != 0) return;
  std::string both(2 * static_cast<std::size_t>(record_length_), ' ');
  const off_t body = static_cast<off_t>(at + static_cast<std::int64_t>(kImageHeaderSize));
  if (ops.pread(fd_, both.data(), both.size(), body) != static_cast<ssize_t>(both.size())) return;
  d.image = RecordImage{get_u32(h.data() + kOffImageRecno), both.substr(0, record_length_),
                        both.substr(record_length_)};
}

void StationJournal::clear_image_header(int slot) noexcept {
  const std::array<unsigned char, kImageMagic.size()> zero{};
  write_at(zero.data(), zero.size(), image_offset(slot));
}

void StationJournal::before(std::uint32_t recno, std::string_view old_bytes, std::string_view new_bytes) noexcept {
  if (fd_ < 0 || slot_ < 0 || record_length_ == 0 || old_bytes.size() != record_length_ ||
      new_bytes.size() != record_length_) {
    return;
  }
  // A header left set by a write that failed must not name the bytes written next.
  if (image_set_) after();
  try {
    std::string both;
    both.reserve(2 * static_cast<std::size_t>(record_length_));
    both.append(old_bytes).append(new_bytes);
    const std::int64_t at = image_offset(slot_);
    if (!write_at(both.data(), both.size(), at + static_cast<std::int64_t>(kImageHeaderSize))) return;
    std::array<unsigned char, kImageHeaderSize> h{};
    std::copy(kImageMagic.begin(), kImageMagic.end(), h.begin());
    put_u32(h.data() + kOffImageRecno, recno);
    put_u32(h.data() + kOffImageLength, record_length_);
    image_set_ = write_at(h.data(), h.size(), at);
  } catch (const std::bad_alloc&) {  // no image: the write goes on without one
  }
}

void StationJournal::after() noexcept {
  if (!image_set_) return;
  clear_image_header(slot_);
  image_set_ = false;
}

void StationJournal::mark_open() {
  std::array<unsigned char, kSlotSize> s{};
  s[0] = damaged_ ? kDamaged : kOpen;
  put_u32(s.data() + kOffPid, pid_);
  write_slot(slot_, s.data(), s.size(), 0);
}

void StationJournal::note_append(std::uint32_t count_before) {
  // Bytes 1-11 in one write: the flag, the pid as it was, the count.
  std::array<unsigned char, kSlotSize> s{};
  s[kOffAppending] = 1;
  put_u32(s.data() + kOffPid, pid_);
  put_u32(s.data() + kOffCountBefore, count_before);
  write_slot(slot_, s.data() + kOffAppending, kOffCountBefore + 4 - kOffAppending, kOffAppending);
}

void StationJournal::note_damage() {
  damaged_ = true;
  const unsigned char state = kDamaged;
  write_slot(slot_, &state, 1, 0);
}

std::optional<std::array<unsigned char, StationJournal::kSlotSize>> StationJournal::read_slot_bytes(int slot) const {
  std::array<unsigned char, kSlotSize> s{};  // past the end of the file: zeros
  if (sys::file_ops().pread(fd_, s.data(), s.size(), static_cast<off_t>(slot) * kSlotSize) < 0) return std::nullopt;
  return s;
}

bool StationJournal::image_marked(int slot) const {
  std::array<unsigned char, kImageMagic.size()> m{};
  return sys::file_ops().pread(fd_, m.data(), m.size(), static_cast<off_t>(image_offset(slot))) ==
             static_cast<ssize_t>(m.size()) &&
         m == kImageMagic;
}

// Zeros the given slots (their locks held, in ascending order), a run of
// neighbours in one write; then keeps the first as this station's own slot when
// it has none yet, and releases the others' locks. `free` are free slots whose
// locks are held too: kept or released likewise.
void StationJournal::clear_and_release(const std::vector<int>& slots, const std::vector<int>& free_slots) {
  static constexpr std::array<unsigned char, static_cast<std::size_t>(kSlots) * kSlotSize> kZeros{};
  for (std::size_t k = 0; k < slots.size();) {
    std::size_t n = 1;
    while (k + n < slots.size() && slots[k + n] == slots[k] + static_cast<int>(n)) ++n;
    write_slot(slots[k], kZeros.data(), n * kSlotSize, 0);
    k += n;
  }
  for (const std::vector<int>* list : {&slots, &free_slots}) {
    for (int i : *list) {
      if (slot_ < 0) {
        slot_ = i;  // this station's own slot from now on
      } else {
        unlock(i);
      }
    }
  }
}

void StationJournal::release_dead() {
  if (fd_ < 0) {
    dead_.clear();
    return;
  }
  // The dead slots, whose locks were held since open().
  std::vector<int> held;
  for (const DeadSlot& d : dead_) {
    if (d.not_a_slot) continue;
    if (d.image_marked) clear_image_header(d.slot);
    held.push_back(d.slot);
  }
  clear_and_release(held, {});
  // Bytes that were no slot, cleared under their lock when they still are none:
  // nobody writes there but to clear them, after a rebuild of its own, so they
  // are the bytes found at open and the rebuild made since covers whatever they
  // hid. A station holding the lock is alive (or clearing them): its slot is
  // left as it is. A few at a time, so that a station opening meanwhile finds
  // most locks free.
  std::vector<int> batch;
  std::vector<int> found_free;  // cleared by another station meanwhile
  for (std::size_t k = 0; k < dead_.size(); ++k) {
    const DeadSlot& d = dead_[k];
    if (d.not_a_slot && try_lock(d.slot)) {
      const auto bytes = read_slot_bytes(d.slot);
      const std::optional<Slot> now = bytes ? read_slot(*bytes) : std::nullopt;
      if (bytes && !now) {
        if (image_marked(d.slot)) clear_image_header(d.slot);
        batch.push_back(d.slot);
      } else if (now && !now->open) {
        found_free.push_back(d.slot);
      } else {
        unlock(d.slot);  // a slot again, of a station that ended since: for the next opener
      }
    }
    if (batch.size() + found_free.size() >= kClearBatch || k + 1 == dead_.size()) {
      clear_and_release(batch, found_free);
      batch.clear();
      found_free.clear();
    }
  }
  dead_.clear();
  if (slot_ < 0) claim_free_slot();
}

// The station has no slot yet (every one it cleared was taken meanwhile): the
// first free one whose lock it gets, or no journal.
void StationJournal::claim_free_slot() {
  for (int look = 0; look < kLooks && slot_ < 0; ++look) {
    for (int i = 0; i < kSlots && slot_ < 0; ++i) {
      if (!try_lock(i)) continue;
      const auto bytes = read_slot_bytes(i);
      const std::optional<Slot> slot = bytes ? read_slot(*bytes) : std::nullopt;
      if (slot && !slot->open) {
        slot_ = i;
      } else {
        unlock(i);
      }
    }
  }
  if (slot_ < 0) {
    why_ = path_ + ": every slot is in use";
    close();
  }
}

void StationJournal::close() noexcept {
  if (fd_ < 0) return;
  after();
  if (slot_ >= 0 && !damaged_) {
    const std::array<unsigned char, kSlotSize> zero{};
    write_slot(slot_, zero.data(), zero.size(), 0);
  }
  // Closing the descriptor drops every lock it holds: the dead slots not
  // released stay marked for the next station to repair.
  sys::file_ops().close(fd_);
  fd_ = -1;
  slot_ = -1;
  dead_.clear();
}

}  // namespace xb
