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
// Beyond the slots, each slot has a write-image area: before a record write that
// spans a page boundary of the table (which a kill can tear, Table::flush), the
// owner keeps there the record's bytes on disk and the new ones, and a header
// naming the record; the header is cleared once the record is written. A dead
// slot's image lets the repair tell a torn record and put its old bytes back.
//
// A journal damaged by something else than a station (a disk, a copy, another
// program) holds slots whose bytes break the layout: such bytes are no slot and
// say nothing of any station, so the station that finds them unlocked treats the
// files as possibly disagreeing (the orders are rebuilt) and then clears them,
// each under its lock; a slot whose lock a live station holds is never touched.
//
// Errors: a journal that cannot be opened or written (a read-only folder, a full
// disk) never stops the table from opening: the work area runs without one and
// says so in its warnings. Only the repair itself can fail loudly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/dbf/table.hpp"

namespace xb {

class StationJournal final : public RecordWriteGuard {
 public:
  static constexpr int kSlots = 256;
  static constexpr int kSlotSize = 16;
  static constexpr std::int64_t kLockBase = 1'000'000'000;
  // Slot i's write-image area starts at kImageBase + i * image_stride().
  static constexpr std::int64_t kImageBase = 4096;
  static constexpr std::size_t kImageHeaderSize = 16;

  // What a dead slot's image area held: the record being written and its bytes
  // before and after the write.
  struct RecordImage {
    std::uint32_t recno = 0;
    std::string old_bytes;
    std::string new_bytes;
  };

  // What a slot's bytes say, read by read_slot().
  struct Slot {
    bool open = false;  // state 1 or 2: a station has (or had) the table open
    std::uint32_t pid = 0;
    std::optional<std::uint32_t> appending_after;  // the count noted before its appends
  };
  // Reads one slot's bytes as the layout gives them; nullopt when they break it
  // (bytes that are no slot): a free slot is all zeros; an open one has state 1
  // or 2, the append flag 0 or 1, a process number, zeros in bytes 2-3 and
  // 12-15, and no count without the append flag.
  static std::optional<Slot> read_slot(std::span<const unsigned char, kSlotSize> bytes);

  // A slot left by a station that ended without closing, or (not_a_slot) bytes
  // where a slot should be that are no slot, whose lock nobody held. A dead
  // slot's lock is held by this journal until release_dead(); the lock of bytes
  // that are no slot is taken again there to clear them.
  struct DeadSlot {
    int slot = 0;
    bool not_a_slot = false;     // nothing below is known of it
    std::uint32_t pid = 0;       // the process that owned it, for messages
    // It was appending after this many records: what it appended, if anything,
    // lies beyond them (nullopt: no append noted).
    std::optional<std::uint32_t> appending_after;
    // A record write it had begun and not seen through (nullopt: none, or an
    // image of another record length).
    std::optional<RecordImage> image;
    bool image_marked = false;  // the image header was set (cleared by release_dead)
  };

  // Opens (creating when missing) the journal of the table at `table_path`, whose
  // records are `record_length` bytes, and claims a free slot. The slots of dead
  // stations met on the way are taken (their locks held) and listed in dead(),
  // with their write images, and so are the unlocked bytes that are no slot.
  // When no slot is free but some are listed, the station's own slot is one of
  // them, claimed by release_dead(). Never throws: when the journal cannot be
  // used, active() is false and why() says why.
  static StationJournal open(const std::string& table_path, std::uint32_t record_length);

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
  // After the repair of the dead slots (and, for bytes that are no slot, a
  // rebuild of the orders begun after open()): clears them and their image
  // headers and releases their locks; bytes that are no slot are cleared only
  // when their lock is free and they still are no slot. When the station has no
  // slot yet it keeps one of those cleared (or any free one); when there is
  // none, the journal closes (active() false, why() says so).
  void release_dead();
  // The write image of a record write that spans a page boundary: old and new
  // bytes first, then the header naming the record; after() clears the header.
  // A failed write is remembered in why() and leaves no header set.
  void before(std::uint32_t recno, std::string_view old_bytes, std::string_view new_bytes) noexcept override;
  void after() noexcept override;
  // Bytes between two slots' image areas: room for the header and two records,
  // in whole pages, so that every header starts a page and is written whole.
  std::int64_t image_stride() const;
  // Clears this station's slot (unless damage was noted) and closes the journal.
  void close() noexcept;

 private:
  bool try_lock(int slot);
  void unlock(int slot) noexcept;
  bool write_slot(int slot, const unsigned char* bytes, std::size_t size, std::size_t at);
  bool write_at(const void* bytes, std::size_t size, std::int64_t offset) noexcept;
  std::int64_t image_offset(int slot) const { return kImageBase + slot * image_stride(); }
  void read_image(DeadSlot& d) const;
  bool image_marked(int slot) const;
  void clear_image_header(int slot) noexcept;
  std::optional<std::array<unsigned char, kSlotSize>> read_slot_bytes(int slot) const;
  void scan();
  void clear_and_release(const std::vector<int>& slots, const std::vector<int>& free_slots);
  void claim_free_slot();

  // Looks at the slots before concluding that every one is in use.
  static constexpr int kLooks = 3;
  // Bytes that were no slot cleared at a time, their locks held together.
  static constexpr std::size_t kClearBatch = 16;

  int fd_ = -1;
  int slot_ = -1;
  std::uint32_t pid_ = 0;
  bool damaged_ = false;
  bool image_set_ = false;  // this station's image header is set
  std::uint32_t record_length_ = 0;
  std::string path_;
  std::string why_;
  std::vector<DeadSlot> dead_;
};

// The journal's path for a table: the table's name with the extension JNL, in the
// letter case of the table's extension.
std::string journal_path(const std::string& table_path);

}  // namespace xb
