// The journal of stations of a table: a small file beside it (FAMILIA.DBF has
// FAMILIA.JNL) in which every work area that has the table open keeps one slot,
// so that a station that opens the table can tell that another one was killed
// (or lost its power) while it had the table open, and repair what it may have
// left half done. See docs/formats/journal.md.
//
// A slot is 16 bytes at offset 16 * i; its owner holds an open-file-description
// write lock on byte 1,000,000,000 + i of the journal for as long as its work area
// is open. A slot whose content says "open" while nobody holds its lock belongs
// to a station that ended without closing: the first station to take that lock
// repairs the table and its indexes, then clears the slot.
//
// Errors: a journal that cannot be opened or written (a read-only folder, a full
// disk) never stops the table from opening: the work area runs without one and
// says so in its warnings. Only the repair itself can fail loudly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xb {

class StationJournal {
 public:
  static constexpr int kSlots = 256;
  static constexpr int kSlotSize = 16;
  static constexpr std::int64_t kLockBase = 1'000'000'000;

  // A slot left by a station that ended without closing. Its lock is held by
  // this journal until release_dead().
  struct DeadSlot {
    int slot = 0;
    std::uint32_t pid = 0;       // the process that owned it, for messages
    // It was appending after this many records: what it appended, if anything,
    // lies beyond them (nullopt: no append noted).
    std::optional<std::uint32_t> appending_after;
  };

  // Opens (creating when missing) the journal of the table at `table_path` and
  // claims a free slot. The slots of dead stations met on the way are taken
  // (their locks held) and listed in dead(). Never throws: when the journal
  // cannot be used, active() is false and why() says why.
  static StationJournal open(const std::string& table_path);

  StationJournal() = default;
  StationJournal(StationJournal&& other) noexcept;
  StationJournal& operator=(StationJournal&& other) noexcept;
  StationJournal(const StationJournal&) = delete;
  StationJournal& operator=(const StationJournal&) = delete;
  ~StationJournal();

  bool active() const { return fd_ >= 0; }
  const std::string& why() const { return why_; }
  const std::string& path() const { return path_; }
  const std::vector<DeadSlot>& dead() const { return dead_; }

  // Marks this station's slot open (after the repair of the dead ones).
  void mark_open();
  // Notes, before this station's first append, how many records the table had:
  // the records it adds lie beyond them.
  void note_append(std::uint32_t count_before);
  // The files may disagree (an undo that could not be written): the slot stays
  // marked when this station closes, so that the next station to open repairs.
  void note_damage();
  // Clears the dead slots (after their repair) and releases their locks.
  void release_dead();
  // Clears this station's slot (unless damage was noted) and closes the journal.
  void close() noexcept;

 private:
  bool try_lock(int slot);
  void unlock(int slot) noexcept;
  void write_slot(int slot, const unsigned char* bytes, std::size_t size, std::size_t at);

  int fd_ = -1;
  int slot_ = -1;
  std::uint32_t pid_ = 0;
  bool damaged_ = false;
  std::string path_;
  std::string why_;
  std::vector<DeadSlot> dead_;
};

// The journal's path for a table: the table's name with the extension JNL, in the
// letter case of the table's extension.
std::string journal_path(const std::string& table_path);

}  // namespace xb
