// NTX-layout index files (stored under the extension NDX).
//
// One NtxIndex object is one open file description of one index file, with one
// cursor (the index's current entry). Two objects on the same file, in one
// process or in two, behave like two stations: they take their own locks.
//
// Keys are fixed-width byte strings compared as raw bytes (code page 850 byte
// order); equal keys are kept in record-number order, so an entry is the pair
// (key, record number) and the index is ordered by that pair. Numeric keys are
// text made by ntx_numeric_key() (ntx_numeric_key.hpp).
//
// Sharing between stations (see docs/formats/ntx.md):
//   - opening takes flock(LOCK_SH | LOCK_NB) for a shared open and
//     flock(LOCK_EX | LOCK_NB) for an exclusive one; a refusal is NtxError::locked;
//   - in a shared open, every navigation holds a read lock (an open file
//     description lock, F_OFD_SETLKW) on byte 1,000,000,000 of the file while it
//     runs, and every update a write lock on the same byte; a lock taken for one
//     operation is kept for those that follow within a millisecond
//     (xb::sys::LingeringLock), during which nobody else can change the file;
//   - every update bumps the header's 16-bit update counter and, in the same
//     write, our wide counter (header bytes 1016-1023, which does not wrap); a
//     station that finds either counter (or the root or free-page offsets)
//     changed drops its cached pages, and its cursor finds its (key, record
//     number) again;
//   - a rebuild rewrites the same file in place (same inode) under the write lock;
//     begin_rebuild() takes that lock before the caller reads the table and keeps
//     it until rebuild() has written the index.
// An exclusive open takes no byte locks: nobody else can have the file open.
//
// Pages: each object caches up to 8,192 pages (8 MB); once full, it puts out one
// page at a time (CLOCK), never one the running operation uses. Updates keep the
// tree's pages full: a full page first shares its keys with a sibling that has
// room, through their parent, and splits only when neither sibling has room.
// Once warm, navigation and updates allocate no memory (while no other station
// changes the file: reading its header again does).
//
// Crashes: an update that changes several pages writes them in an order that
// leaves, should the process die after any write, every entry that was there
// before still in the tree (at worst twice, or out of order), and the free list
// naming no page in use (see flush() and docs/formats/ntx.md, "After a crash").
//
// Errors: every failure throws xb::NtxError (ntx_error.hpp). A file that is not
// a usable index of the expected key is never changed because of that. An update
// that finds afterwards that the file was deleted while open throws `gone`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/ntx/ntx_error.hpp"
#include "xbase/ntx/ntx_layout.hpp"
#include "xbase/sys/file_reader.hpp"
#include "xbase/sys/lingering_lock.hpp"

namespace xb {

// What the program expects of an index file: its key expression text (stored
// byte for byte in the header), the key size and the key decimals.
struct NtxKeySpec {
  std::string expression;
  int key_size = 0;
  int decimals = 0;
};

enum class NtxOpenMode { shared, exclusive };

// Collects the (key, record number) entries of an index to build. Memory is
// about key size + 20 bytes per entry while building.
class NtxBuilder {
 public:
  explicit NtxBuilder(int key_size);

  void reserve(std::size_t entries);
  // Adds one entry; the key must be exactly key_size() bytes (NtxError::usage otherwise).
  void add(std::string_view key, std::uint32_t recno);
  // Adds one entry and returns its key_size() bytes for the caller to fill in.
  char* add_slot(std::uint32_t recno);
  // Makes room for `entries` entries at once, to be filled by slot() (from
  // several threads, each its own entries).
  void resize(std::size_t entries);
  // Entry i (0-based, below size()): sets its record number and returns its
  // key_size() bytes for the caller to fill in.
  char* slot(std::size_t i, std::uint32_t recno) {
    recnos_[i] = recno;
    return keys_.data() + i * static_cast<std::size_t>(key_size_);
  }

  int key_size() const { return key_size_; }
  std::size_t size() const { return recnos_.size(); }

 private:
  friend class NtxIndex;
  int key_size_;
  std::vector<char> keys_;
  std::vector<std::uint32_t> recnos_;
};

// Facts found by NtxIndex::verify().
struct NtxCheck {
  std::uint64_t keys = 0;
  std::uint64_t pages = 0;       // tree pages
  std::uint64_t free_pages = 0;  // pages on the free list
  int height = 0;                // levels of pages (1: the root is a leaf)
  bool recno_order = true;       // equal keys are in record-number order
};

class NtxIndex {
 public:
  // Opens an existing index file and checks it against `expected`: header
  // fields, key size and decimals, key expression text (same_key_expression),
  // root page and the depth of the tree. Throws NtxError: not_found, locked,
  // needs_rebuild (with the reason), io.
  static NtxIndex open(const std::string& path, NtxOpenMode mode, const NtxKeySpec& expected);

  // Builds the index of `entries` into `path`: creates the file, or rewrites an
  // existing one in place (same inode; other stations holding it open see the
  // new index at their next access). The old content is not read or trusted.
  static NtxIndex create(const std::string& path, NtxOpenMode mode, const NtxKeySpec& spec,
                         NtxBuilder& entries);

  // The first half of a rebuild that no other station can race: opens `path`,
  // creating it when missing (never cutting it), takes the flock as open() does
  // and, in a shared open, the index write lock (waiting for it), which it keeps;
  // then writes a header whose root offset is 0, so that a station that opens
  // the file after this one died knows to rebuild it. The caller reads the table
  // and calls rebuild(entries), which writes the index and releases the lock.
  // Until then the object refuses every other call (NtxError::usage); destroyed
  // without rebuild() it releases the lock and leaves the file unfinished. The
  // old content is not read or trusted, beyond its update counters.
  static NtxIndex begin_rebuild(const std::string& path, NtxOpenMode mode, const NtxKeySpec& spec);

  // begin_rebuild() in two steps, for a caller that must hold the write locks of
  // several index files before it changes any of them, and that must not wait
  // without end for a station that keeps a lock. try_claim() opens the existing
  // file `path` shared and tries the write lock once (a lock that this process
  // only keeps past an operation, xb::sys::LingeringLock, is let go first):
  // nullopt while another station holds the index lock or has the file open
  // exclusively. The object holds the write lock and has written nothing; it
  // refuses every call but mark_unfinished() and rebuild(), and lets go of the
  // lock when destroyed. Throws NtxError: not_found, io.
  static std::optional<NtxIndex> try_claim(const std::string& path, const NtxKeySpec& spec);
  // The second step: writes the header begin_rebuild() writes (root offset 0), so
  // that a station that reads the file from now on takes the index afresh.
  void mark_unfinished();

  // The file's bytes on disk (fsync): for an index written whole into a work file
  // before the file is renamed into place.
  void commit();

  NtxIndex(NtxIndex&&) noexcept;
  NtxIndex& operator=(NtxIndex&&) noexcept;
  NtxIndex(const NtxIndex&) = delete;
  NtxIndex& operator=(const NtxIndex&) = delete;
  ~NtxIndex();

  // Rewrites this index in place from `entries` (same key), under the write
  // lock: its own, or the caller's write hold, or the one begin_rebuild() took
  // (released here, also when the rebuild fails). The cursor goes to EOF.
  void rebuild(NtxBuilder& entries);

  const std::string& path() const { return path_; }
  NtxOpenMode mode() const { return mode_; }
  const std::string& expression() const { return hdr_.expression; }
  int key_size() const { return hdr_.key_size; }
  int decimals() const { return hdr_.decimals; }
  int max_items() const { return hdr_.max_items; }

  // ---- Navigation. Each call returns true when the cursor is on an entry.
  // Walks check the order of keys as they go (docs/formats/ntx.md, "Checks on
  // open"): a page whose keys lie outside its parents' keys around it, or a step
  // that lands on a key below the one it left (above, going back), throws
  // NtxError::needs_rebuild; the cursor then finds its entry again at the next call.

  // First entry whose key begins with `prefix` (a prefix of key_size() bytes is
  // an exact seek; longer prefixes are cut to key_size()). Not found: EOF.
  bool seek(std::string_view prefix);
  // First entry whose key's first prefix.size() bytes are >= prefix (EOF when
  // none); returns whether that entry begins with `prefix`.
  bool seek_soft(std::string_view prefix);
  // The entry (key, recno) itself, or else the first entry after it (EOF when
  // none); returns whether the entry itself was found.
  bool seek_entry(std::string_view key, std::uint32_t recno);
  // Whether the index holds the entry (key, recno), wherever another program
  // put it among equal keys; the cursor does not move.
  bool holds_entry(std::string_view key, std::uint32_t recno);
  bool go_top();
  bool go_bottom();
  // One entry forward; past the last one: EOF (and stays there).
  bool next();
  // One entry back; from EOF: the last entry. Before the first one: BOF is set
  // and the cursor stays on the first entry (returns false).
  bool prev();

  bool eof() const { return at_eof_; }
  bool bof() const { return at_bof_; }
  // The current entry (valid when !eof()).
  std::string_view key() const { return {cur_key_.data(), cur_key_.size()}; }
  std::uint32_t recno() const { return cur_recno_; }

  // ---- Updates (under the write lock in a shared open). After an update that
  // wrote, one fstat of the file: when it was deleted meanwhile (no name left),
  // the lock is released and NtxError::gone thrown (also inside a write hold).

  // Adds the entry (key, recno); the key must be key_size() bytes.
  void insert(std::string_view key, std::uint32_t recno);
  // Removes the entry (key, recno); false when it is not in the index.
  bool remove(std::string_view key, std::uint32_t recno);
  // A record's key changed: removes (old_key, recno) and adds (new_key, recno)
  // under one lock. Returns whether the old entry was there.
  bool replace(std::string_view old_key, std::string_view new_key, std::uint32_t recno);

  // ---- Holding the index lock across many calls (shared opens only; a no-op in
  // an exclusive open). While a Hold lives, the calls of this object take no
  // lock of their own. Updates need a write hold. The index must outlive (and
  // not be moved during) its holds.
  class Hold {
   public:
    Hold(Hold&& other) noexcept : index_(other.index_) { other.index_ = nullptr; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    Hold& operator=(Hold&&) = delete;
    ~Hold();

   private:
    friend class NtxIndex;
    explicit Hold(NtxIndex* index) : index_(index) {}
    NtxIndex* index_;
  };
  [[nodiscard]] Hold hold_read();
  [[nodiscard]] Hold hold_write();

  // Walks the whole tree and the free list and checks them: page offsets inside
  // the file, no page reached twice, every leaf at the same depth, counts within
  // the page, keys in order, free pages that look free. Throws
  // NtxError::needs_rebuild on the first fault.
  NtxCheck verify();

 private:
  struct Page;
  struct Step {
    std::uint32_t offset;
    int index;  // item index on the last step; child index on the steps above it
    Page* page;
  };
  enum class Find { exact, after, none };
  enum class Compare { prefix, entry };

  NtxIndex() = default;
  static NtxIndex open_fd(const std::string& path, NtxOpenMode mode, bool create);
  static void check_spec(const std::string& path, const NtxKeySpec& spec);
  void release();

  // Locking and freshness.
  Hold begin_hold(bool write);
  bool lock_byte(short type);
  bool try_lock_byte(short type);
  void unlock_byte();
  void let_go();
  void begin_read();
  void end_read();
  void begin_write();
  void end_write(bool ok);
  void refresh();
  void load_header();
  void check_linked();
  void next_counters(std::uint16_t* version, std::uint64_t* wide);
  void reset_cache();
  void trim_cache();
  template <class F>
  auto reading(F&& f);
  template <class F>
  auto writing(F&& f);

  // Pages.
  Page* cached(std::uint32_t offset) const;
  Page* take_slot(std::uint32_t offset);
  std::uint32_t evict_one();
  void forget(Page* page);
  Page* load(std::uint32_t offset);
  const unsigned char* free_page_bytes(std::uint32_t offset, unsigned char* raw) const;
  void check_free_list();
  Page* new_page();
  void free_page(Page* page);
  void mark_dirty(Page* page, int depth);
  void flush();
  void write_page(Page* page);
  int find_height();

  // Paths.
  void push(std::vector<Step>& path, std::uint32_t offset, int index);
  void check_within(const Step& step, const unsigned char* low, const unsigned char* high) const;
  void bounds_below(const std::vector<Step>& path, const unsigned char** low, const unsigned char** high) const;
  void descend(std::vector<Step>& path, std::string_view key, std::uint32_t recno, Compare how);
  static bool normalize(std::vector<Step>& path);
  void descend_leftmost(std::vector<Step>& path, std::uint32_t offset);
  void descend_rightmost(std::vector<Step>& path, std::uint32_t offset);
  bool step_forward(std::vector<Step>& path);
  bool step_back(std::vector<Step>& path);
  bool find_entry(std::vector<Step>& path, std::string_view key, std::uint32_t recno);
  void check_step(const unsigned char* from, bool forward) const;

  // Cursor.
  Find ensure_path();
  void set_current_from_path();
  void set_eof();
  bool position_first(std::string_view prefix, bool soft);

  // Tree updates.
  void insert_entry(std::string_view key, std::uint32_t recno);
  bool share_with_sibling(std::size_t level);
  bool remove_entry(std::string_view key, std::uint32_t recno);
  void rebalance(std::vector<Step>& path, std::size_t level);
  void check_key(std::string_view key) const;
  void write_tree(NtxBuilder& entries, std::uint16_t version, std::uint64_t wide_version);

  std::string path_;
  NtxKeySpec spec_;
  NtxOpenMode mode_ = NtxOpenMode::shared;
  int fd_ = -1;
  sys::LingeringLock lock_;  // the lock byte, in a shared open
  sys::FileReader reader_;   // the header page mapped, where that serves
  ntx::Header hdr_;
  // The header page as last read or written: an update rewrites its bytes from
  // the counter to the wide counter in one write, the bytes between as they were.
  std::array<unsigned char, ntx::kPageSize> head_{};
  std::uint64_t file_size_ = 0;  // bytes, including pages allocated but not yet written
  int height_ = 0;
  std::size_t base_ = 0;  // offset of item 0 in a page

  // The page cache: up to kCachePages (ntx_page_cache.cpp) pages in slots that stay
  // where they are, found by page number (offset / 1024) in page_of_ (null when
  // not cached). Once full, a page is put out by CLOCK: never one used by the
  // operation running (op_ stamps every page it reaches), nor one the update
  // running changed or freed.
  std::vector<std::unique_ptr<Page>> slots_;
  std::vector<Page*> page_of_;
  std::vector<std::uint32_t> free_slots_;
  std::size_t hand_ = 0;
  std::uint64_t op_ = 0;
  // The changes not yet written (see flush()): the pages changed, in the order
  // first changed; the pages freed, to be linked into the free list once written;
  // whether a page was taken from the free list.
  std::vector<Page*> dirty_;
  std::vector<Page*> freed_;
  std::vector<Page*> fresh_, grown_, shrunk_;  // scratch of flush()
  bool took_free_ = false;
  // The free list was walked whole (check_free_list()) since the header was read.
  bool free_checked_ = false;
  bool wrote_ = false;       // the update running wrote something
  // The header's update counters were written since this station took the write
  // lock it holds (or since the exclusive open): a change of one page in place
  // needs no header write until the lock is taken anew.
  bool bumped_ = false;
  std::uint64_t epoch_ = 0;  // bumped whenever cached pages are dropped

  int hold_depth_ = 0;
  bool hold_write_ = false;
  bool rebuild_held_ = false;  // the write lock of begin_rebuild(), until rebuild()

  // Cursor.
  std::vector<char> cur_key_;
  std::uint32_t cur_recno_ = 0;
  bool at_eof_ = true;
  bool at_bof_ = false;
  std::vector<Step> trail_;  // path to the current entry
  bool path_valid_ = false;
  std::uint64_t path_epoch_ = 0;

  std::vector<Step> work_;            // scratch path of updates
  std::vector<unsigned char> entry_;  // scratch item going into a page
  std::vector<unsigned char> spill_;  // scratch items of a page split or of two pages sharing keys
};

}  // namespace xb
