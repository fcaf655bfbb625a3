#include "xbase/workarea/station_journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "xbase/sys/file_ops.hpp"

namespace xb {

namespace {

// Slot bytes: 0 state, 1 an append noted (1) or not (0), 2-3 zero, 4-7 pid,
// 8-11 the record count before the last append noted, 12-15 zero.
constexpr unsigned char kFree = 0;
constexpr unsigned char kOpen = 1;
constexpr unsigned char kDamaged = 2;
constexpr std::size_t kOffAppending = 1;
constexpr std::size_t kOffPid = 4;
constexpr std::size_t kOffCountBefore = 8;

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

StationJournal StationJournal::open(const std::string& table_path) {
  StationJournal j;
  j.path_ = journal_path(table_path);
  const auto& ops = sys::file_ops();
  const int fd = ops.open(j.path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    j.why_ = j.path_ + ": " + std::strerror(errno);
    return j;
  }
  j.fd_ = fd;
  j.pid_ = static_cast<std::uint32_t>(getpid());
  std::array<unsigned char, static_cast<std::size_t>(kSlots) * kSlotSize> all{};
  const ssize_t got = ops.pread(fd, all.data(), all.size(), 0);
  if (got < 0) {
    j.why_ = j.path_ + ": " + std::strerror(errno);
    j.close();
    return j;
  }
  for (int i = 0; i < kSlots; ++i) {
    const bool used = all[static_cast<std::size_t>(i) * kSlotSize] != kFree;
    if (!used && j.slot_ >= 0) continue;
    if (!j.try_lock(i)) continue;  // a live station's slot, or one being claimed
    // Read the slot again under its lock: its owner may have closed meanwhile.
    std::array<unsigned char, kSlotSize> s{};
    if (ops.pread(fd, s.data(), s.size(), static_cast<off_t>(i) * kSlotSize) < 0) s.fill(0);
    if (s[0] != kFree) {
      DeadSlot d{i, get_u32(s.data() + kOffPid), std::nullopt};
      if (s[kOffAppending] != 0) d.appending_after = get_u32(s.data() + kOffCountBefore);
      j.dead_.push_back(d);
    } else if (j.slot_ < 0) {
      j.slot_ = i;
    } else {
      j.unlock(i);
    }
  }
  if (j.slot_ < 0) {
    j.why_ = j.path_ + ": every slot is in use";
    j.close();
  }
  return j;
}

StationJournal::StationJournal(StationJournal&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      slot_(std::exchange(other.slot_, -1)),
      pid_(other.pid_),
      damaged_(other.damaged_),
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
void StationJournal::write_slot(int slot, const unsigned char* bytes, std::size_t size, std::size_t at) {
  if (fd_ < 0 || slot < 0) return;
  const off_t offset = static_cast<off_t>(slot) * kSlotSize + static_cast<off_t>(at);
  if (sys::file_ops().pwrite(fd_, bytes, size, offset) != static_cast<ssize_t>(size))
    why_ = path_ + ": " + std::strerror(errno);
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

void StationJournal::release_dead() {
  const std::array<unsigned char, kSlotSize> zero{};
  for (const DeadSlot& d : dead_) {
    write_slot(d.slot, zero.data(), zero.size(), 0);
    unlock(d.slot);
  }
  dead_.clear();
}

void StationJournal::close() noexcept {
  if (fd_ < 0) return;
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
